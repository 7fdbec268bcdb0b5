// Every built-in function with a state or a time dependence, each with a
// dependant, read by every route a value reaches a user by: a plain run's
// table is the measure, and the run held in memory, games of even and
// uneven intervals, a game stepped back, a game continued from its file, a
// run resumed from a stored run, TEST and the engine's value by name (what
// a host's value display reads) must show the same figures to the last digit
// the table prints, with and without a data variable in the model, under
// every integration method the row allows, before the first step, after the
// run and in every state of a game. A new function is one new row.
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_start.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

// Named: the test programs are built in batches of files, whose own
// helpers live in unnamed namespaces of the same unit.
namespace family_routes {

// The row's function is x; its inputs are a level growing by `inflow`, an
// inflow that steps up at time 2, and a lookup over the first time unit.
const char* const FAMILY_BASE =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~~|\n"
    "inflow = 1 + STEP(2, 2) ~~|\n"
    "outflow = IF THEN ELSE(Time >= 3, 2, 0) ~~|\n"
    "prof( (0,1),(1,1) ) ~~|\n"
    "dependant = 2 * x + 1 ~~|\n"
    "FINAL TIME = 6 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 0.5 ~~|\n";

// What a model with data adds: a data variable read from a data run, and
// what uses it.
const char* const FAMILY_DATA = "obs ~~|\nobserved = obs + x ~~|\n";

// The integration methods by their SIMULATE>INTEGTYPE digit, and how far
// each holds the routes that stop a run and start it again.
enum route_hold {
  // Every route shows the run's figures.
  HOLDS_ALL,
  // An adaptive method chooses its steps from the steps before, within the
  // run: a game's interval and a resumed run start that choice afresh, so
  // their figures are the run's up to the first time they stop; after it,
  // TEST and the value by name are held to the route's own table.
  HOLDS_TO_FIRST_STOP,
  // The difference method saves each time before its auxiliaries are
  // computed there, so its table shows an auxiliary one step late, while
  // TEST and the value by name give it at the time itself, and a game's
  // interval or a resumed run computes the auxiliaries of the time it starts
  // at before saving it: only the run held in memory and its file agree;
  // the other routes are taken (they must run) without being compared.
  HOLDS_RUN_ONLY,
};
struct method {
  char digit;
  const char* name;
  route_hold hold;
};
const method METHODS[] = {{'0', "Euler", HOLDS_ALL},          {'1', "RK4Auto", HOLDS_TO_FIRST_STOP},
                          {'2', "Difference", HOLDS_RUN_ONLY}, {'3', "RK2", HOLDS_ALL},
                          {'4', "RK2Auto", HOLDS_TO_FIRST_STOP}, {'5', "RK4", HOLDS_ALL}};
constexpr unsigned EVERY_METHOD = 0x3F;
// Functions with no level of their own: the methods differ only in how they
// carry the base's level.
constexpr unsigned EULER_AND_RK4 = 1u << 0 | 1u << 5;

// How a game stepped back (BACKUP to 2.5 and played on) shows the run.
enum step_back {
  // Taken, and the figures are the run's.
  STEPS_BACK,
  // Refused (616): a game cannot step back over the records of functions
  // with queues and stages, which the run file does not hold for each time.
  NO_STEP_BACK_OVER_RECORDS,
  // Taken, but the draws after it go on from the random states the later
  // time left (the game's file keeps the states of its last interval only),
  // so from 2.5 on the figures are new draws: TEST and the value by name are
  // held to the game's own table there.
  NEW_DRAWS_AFTER_STEP_BACK,
};
const step_back RECORDS_NOT_STEPPED_BACK = NO_STEP_BACK_OVER_RECORDS;
const step_back NEW_DRAWS = NEW_DRAWS_AFTER_STEP_BACK;

struct family_row {
  const char* name;
  const char* equations;  // x, and what x needs besides the base
  step_back back = STEPS_BACK;
  unsigned methods = EVERY_METHOD;
};

const family_row ROWS[] = {
    // Smoothing and delays as cascades and chains of levels.
    {"SMOOTH", "x = SMOOTH(stock, 3) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"SMOOTHI", "x = SMOOTHI(stock, 3, 4) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"SMOOTH3", "x = SMOOTH3(stock, 3) ~~|\n"},
    {"SMOOTH3I", "x = SMOOTH3I(stock, 3, 4) ~~|\n"},
    {"SMOOTH N", "x = SMOOTH N(stock, 3, 4, 2) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY1", "x = DELAY1(inflow, 3) ~~|\n"},
    {"DELAY1I", "x = DELAY1I(inflow, 3, 4) ~~|\n"},
    {"DELAY3", "x = DELAY3(inflow, 3) ~~|\n"},
    {"DELAY3I", "x = DELAY3I(inflow, 2, 7) ~~|\n"},
    {"DELAY N", "x = DELAY N(inflow, 3, 4, 2) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY FIXED", "x = DELAY FIXED(inflow, 2, 4) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY MATERIAL", "x = DELAY MATERIAL(inflow, 2, 3, 0) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY INFORMATION", "x = DELAY INFORMATION(inflow, 2, 3) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY PIPELINE", "x = DELAY PIPELINE(inflow, 2, 1, 0) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY VARIABLE", "x = DELAY VARIABLE(inflow, 1 + Time / 4, 1) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY CONSTANT", "x = DELAY CONSTANT(inflow, 2, 1) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY PROFILE", "x = DELAY PROFILE(prof, inflow, 2, 1, 0) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"DELAY CONVEYOR", "x = DELAY CONVEYOR(inflow, 2, 0.1, prof, 3, 2) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"TREND", "x = TREND(stock, 2, 0.1) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"FORECAST", "x = FORECAST(stock, 2, 3) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    // Queues and conveyors, and the queries on them.
    {"QUEUE FIFO", "x = QUEUE FIFO(inflow, outflow, prof, 3, 2) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"QUEUE AGE OLDEST", "q = QUEUE FIFO(inflow, outflow, prof, 3, 2) ~~|\nx = QUEUE AGE OLDEST(q) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE QUANTITY AGED",
     "q = QUEUE FIFO(inflow, outflow, prof, 3, 2) ~~|\nx = QUEUE QUANTITY AGED(q, 0, 100) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE AGE AVERAGE", "q = QUEUE FIFO(inflow, outflow, prof, 3, 2) ~~|\nx = QUEUE AGE AVERAGE(q, 1) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE ATTRIBUTE", "x = QUEUE ATTRIBUTE(inflow, outflow, 2, 0.1, prof, prof, 3, 1, 2) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE VALUE MIN",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2 + Time, 0.1, prof, prof, 3, 1, 2) ~~|\nx = QUEUE VALUE MIN(c) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE VALUE MAX",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2 + Time, 0.1, prof, prof, 3, 1, 2) ~~|\nx = QUEUE VALUE MAX(c) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE VALUE AVERAGE",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2 + Time, 0.1, prof, prof, 3, 1, 2) ~~|\n"
     "x = QUEUE VALUE AVERAGE(c, 2) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE QUANTITY VALUED",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2 + Time, 0.1, prof, prof, 3, 1, 2) ~~|\n"
     "x = QUEUE QUANTITY VALUED(c, 0, 3) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE UNITS FOR BUDGET",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2 + Time, 0.1, prof, prof, 3, 1, 2) ~~|\n"
     "x = QUEUE UNITS FOR BUDGET(c, 5) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"QUEUE AGE OLDEST of a conveyor",
     "c = QUEUE ATTRIBUTE(inflow, outflow, 2, 0.1, prof, prof, 3, 1, 2) ~~|\nx = QUEUE AGE OLDEST(c) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    // Releases and accumulations with records of their own.
    {"RELEASE BATCH", "x = RELEASE BATCH(inflow, 3, 1, 0, 0, 0) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"RELEASE EVEN", "x = RELEASE EVEN(inflow, 2, 1, 1) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"RELEASE PROFILE",
     "r : r1, r2, r3 ~~|\nshares[r] = 1, 2, 1 ~~|\nheld[r] = 1, 0, 2 ~~|\n"
     "x = RELEASE PROFILE(inflow, shares[r1], held[r1], 3, 0) ~~|\n",
     RECORDS_NOT_STEPPED_BACK},
    {"DISCOUNTED SUM", "x = DISCOUNTED SUM(inflow, 0.1, 1, 0, 0) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    {"RATE OF RETURN", "x = RATE OF RETURN(inflow - 8 * PULSE(0, 1), 0, 0, 1) ~~|\n", RECORDS_NOT_STEPPED_BACK},
    // Sampling, simultaneous sets, levels.
    {"SAMPLE IF TRUE", "x = SAMPLE IF TRUE(MODULO(Time, 2) = 0, stock, 5) ~~|\n"},
    {"SIMULTANEOUS", "x = SIMULTANEOUS(0.5 * x + 1, 1) ~~|\n"},
    {"SIMULTANEOUS set of two", "x = SIMULTANEOUS((y + 2 / y) / 2, 1) ~~|\ny = SIMULTANEOUS(x, 1) ~~|\n"},
    {"INTEG from a level", "x = INTEG(inflow, stock) ~~|\n"},
    {"ACTIVE INITIAL", "x = ACTIVE INITIAL(stock * 2, 7) ~~|\n"},
    {"inside an expression", "x = SMOOTH(SMOOTH3(stock, 3), 2) + 1 ~~|\n", RECORDS_NOT_STEPPED_BACK},
    // Random numbers from a seed of their own.
    {"RANDOM 0 1", "x = RANDOM 0 1() ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM UNIFORM", "x = RANDOM UNIFORM(0, 10, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM NORMAL", "x = RANDOM NORMAL(-5, 5, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM EXPONENTIAL", "x = RANDOM EXPONENTIAL(0, 10, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM GAMMA", "x = RANDOM GAMMA(0, 10, 2, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM POISSON", "x = RANDOM POISSON(0, 10, 3, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM TRIANGULAR", "x = RANDOM TRIANGULAR(0, 10, 0, 3, 10, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM WEIBULL", "x = RANDOM WEIBULL(0, 10, 2, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM BETA", "x = RANDOM BETA(0, 1, 2, 3, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM BINOMIAL", "x = RANDOM BINOMIAL(0, 10, 0.5, 10, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM NEGATIVE BINOMIAL", "x = RANDOM NEGATIVE BINOMIAL(0, 10, 0.5, 3, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"RANDOM LOOKUP", "x = RANDOM LOOKUP(prof, 0, 1, 0, 1, 3) ~~|\n", NEW_DRAWS, EULER_AND_RK4},
    {"a random stream summed", "x = INTEG(RANDOM UNIFORM(0, 1, 5), 0) ~~|\n", NEW_DRAWS},
    // Lookups along time.
    {"a lookup of Time", "tbl( (0,0),(3,6),(6,0) ) ~~|\nx = tbl(Time) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"WITH LOOKUP", "x = WITH LOOKUP(Time, ((0,0),(3,6),(6,0))) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP FORWARD", "tbl( (0,0),(3,6),(6,0) ) ~~|\nx = LOOKUP FORWARD(tbl, Time) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP BACKWARD", "tbl( (0,0),(3,6),(6,0) ) ~~|\nx = LOOKUP BACKWARD(tbl, Time) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP EXTRAPOLATE", "tbl( (0,0),(2,6) ) ~~|\nx = LOOKUP EXTRAPOLATE(tbl, Time) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP AREA", "tbl( (0,0),(3,6),(6,0) ) ~~|\nx = LOOKUP AREA(tbl, 0, Time) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP SLOPE", "tbl( (0,0),(3,6),(6,0) ) ~~|\nx = LOOKUP SLOPE(tbl, Time, 0) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"LOOKUP INVERT", "tbl( (0,0),(6,3) ) ~~|\nx = LOOKUP INVERT(tbl, Time / 2) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    // Functions of time.
    {"PULSE", "x = PULSE(1.5, 1) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"STEP", "x = STEP(3, 2.5) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"RAMP", "x = RAMP(2, 1, 4) ~~|\n", STEPS_BACK, EULER_AND_RK4},
    {"PULSE TRAIN", "x = PULSE TRAIN(1, 0.5, 2, 5) ~~|\n", STEPS_BACK, EULER_AND_RK4},
};

// A table as a run prints it: the rows by their Time text, each a column's
// text by its heading.
struct table_rows {
  std::vector<std::string> times;
  std::map<std::string, std::map<std::string, std::string>> rows;
};

table_rows parse_table(const std::string& text) {
  table_rows out;
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> head;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (head.empty()) {
      head = cells;
      continue;
    }
    if (cells.empty()) continue;
    out.times.push_back(cells[0]);
    auto& row = out.rows[cells[0]];
    for (size_t i = 1; i < head.size() && i < cells.size(); ++i) row[head[i]] = cells[i];
  }
  return out;
}

std::string time_text(float t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(t));
  return text;
}

// The bounds a value shown as `shown` lies within: half a unit of the
// shown text's last digit either side.
struct shown_bounds {
  bool missing = false;
  double low = 0, high = 0;
};

shown_bounds bounds_of(const std::string& shown) {
  shown_bounds b;
  const double value = std::strtod(shown.c_str(), nullptr);
  if (is_na(float(value)) || shown == time_text(na_value())) {
    b.missing = true;
    return b;
  }
  if (value == 0) return b;
  // Six significant digits: the last one printed is 10^(e - 5) for a value
  // of exponent e.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 5);
  b.low = value - unit / 2;
  b.high = value + unit / 2;
  return b;
}

std::string number_text(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

intptr_t arg(const void* p) { return reinterpret_cast<intptr_t>(p); }

// TEST's verdict on `name` against what the table shows.
bool test_sees(const std::string& name, const std::string& shown) {
  const shown_bounds b = bounds_of(shown);
  auto test = [&](const std::string& condition) {
    const std::string text = "TEST>" + name + condition;
    return z8w2e4k5(arg(text.c_str()), 0, 0) == 1;
  };
  if (b.missing) return test("<-1e30");
  if (b.low == b.high) return test("=0");
  return test(">=" + number_text(b.low)) && test("<=" + number_text(b.high));
}

// The engine's value by name (what a host's value display and --get read)
// against what the table shows; the value read, for the failure's text.
bool name_reads(const std::string& name, const std::string& shown, std::string* read) {
  double value = 0;
  if (b1l3j9g2(0, arg(&value), 0, arg(name.c_str())) != 1) {
    *read = "(not read)";
    return false;
  }
  const float f = float(value);
  *read = is_na(f) ? "NA" : number_text(value);
  const shown_bounds b = bounds_of(shown);
  if (b.missing) return is_na(f);
  if (b.low == b.high) return value == 0;
  return !is_na(f) && value >= b.low && value <= b.high;
}

class FamilyRoutesTest : public CommandTest {
 protected:
  void SetUp() override {
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    game_interval = 0;
  }
  void TearDown() override {
    end_game();
    CommandTest::TearDown();
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }
  std::string errors() { return delvo_test::shown_errors_text(LEVEL_ERROR); }

  // The data run the models with data read: obs over the whole game.
  void make_data_run() {
    ASSERT_EQ(load(write_model("source.qmf", settings_section(""),
                               "{UTF-8}\nobs = 100 + 2 * Time ~~|\nFINAL TIME = 6 ~~|\nINITIAL TIME = 0 ~~|\n"
                               "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
              1);
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("observed") + "&MENU>RUN"), 1) << errors();
  }

  // Loads the row's model afresh, with its data run and method.
  bool prepare(bool data, char method_digit) {
    if (load(model_path) != 1) return false;
    if (data && send("SIMULATE>DATA|" + dir.file("observed.qdf")) != 1) return false;
    return send(std::string("SIMULATE>INTEGTYPE|") + method_digit) == 1;
  }

  // The table a route is held to at `time`: the run's up to the route's
  // horizon, its own after it.
  const table_rows& measure_at(const std::string& time, const table_rows& own) const {
    return std::strtod(time.c_str(), nullptr) <= double(horizon) + 1e-6 ? reference : own;
  }

  // TEST and the value by name of x and its dependant (and with data, what
  // uses the data) against the row at `time` of the table they are held to.
  void check_reads(const char* state, const std::string& time, const table_rows& own = {}) {
    if (!reads_held) return;
    SCOPED_TRACE(state);
    const table_rows& measure = measure_at(time, own);
    auto row = measure.rows.find(time);
    ASSERT_NE(row, measure.rows.end()) << "the table shows no Time " << time;
    for (const char* name : {"x", "dependant", "observed"}) {
      auto cell = row->second.find(name);
      if (cell == row->second.end()) continue;
      // Data are read only while a run goes on: before a run, what reads a
      // data variable has nothing to read.
      if (no_data_before_run && std::string(name) == "observed") {
        EXPECT_TRUE(test_sees(name, time_text(na_value())));
        continue;
      }
      // By name first: TEST's computation must not be what the read finds.
      // Outside a game the value by name is what the working copies hold
      // (the hosts' value displays show the last run's figures after it),
      // not the start of the coming run that TEST computes: it is held to
      // the table in games only.
      std::string read;
      if (game_state != 0) {
        EXPECT_TRUE(name_reads(name, cell->second, &read))
            << name << " by name at Time " << time << " reads " << read << ", shown as " << cell->second;
      }
      EXPECT_TRUE(test_sees(name, cell->second))
          << "TEST>" << name << " at Time " << time << ", shown as " << cell->second;
    }
  }

  // The rows of `run`'s table from `from` to the route's horizon equal the
  // run's rows of those times; the table holds every saved time from `from`.
  void check_table(const char* route, const std::string& run, float from = 0) {
    SCOPED_TRACE(route);
    const table_rows got = parse_table(run_table_text(dir.file(run).c_str()));
    std::vector<std::string> expected;
    for (const std::string& t : reference.times)
      if (std::strtod(t.c_str(), nullptr) >= double(from) - 1e-6) expected.push_back(t);
    EXPECT_EQ(got.times, expected) << route << ": the saved times";
    for (const std::string& t : expected) {
      auto row = got.rows.find(t);
      if (row == got.rows.end() || std::strtod(t.c_str(), nullptr) > double(horizon) + 1e-6) continue;
      for (const auto& [column, shown] : reference.rows.at(t)) {
        auto cell = row->second.find(column);
        if (cell == row->second.end()) continue;
        EXPECT_EQ(cell->second, shown) << column << " at Time " << t;
      }
    }
  }

  // Plays on the game under way by intervals (the last repeated to the
  // end), reading x at every state.
  void play_on(const std::string& run, const std::vector<float>& intervals, float stop_at = 1e9f) {
    for (size_t i = 0; game_state != 3 && game_stored_time() < stop_at; ++i) {
      const float interval = intervals[std::min(i, intervals.size() - 1)];
      ASSERT_EQ(send("GAME>GAMEINTERVAL|" + number_text(interval) + "&GAME>GAMEON"), 1)
          << "at " << game_stored_time() << ": " << errors();
      if (i == 0 && hold == HOLDS_TO_FIRST_STOP) horizon = std::min(horizon, game_stored_time());
      check_reads("after GAMEON", time_text(game_stored_time()),
                  parse_table(run_table_text(dir.file(run).c_str())));
    }
  }

  // Plays a game of the current model into `run`.
  void play(const char* route, const std::string& run, const std::vector<float>& intervals, float stop_at = 1e9f) {
    SCOPED_TRACE(route);
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>GAME"), 1) << errors();
    check_reads("the game's first point", time_text(game_stored_time()));
    play_on(run, intervals, stop_at);
  }

  // Each route from its start: held to the run as far as the method holds.
  void start_route() { horizon = hold == HOLDS_RUN_ONLY ? -1.0f : 1e9f; }

  void check_row(const family_row& row, bool data, const method& m) {
    SCOPED_TRACE(std::string(row.name) + (data ? ", with data" : "") + ", " + m.name);
    hold = m.hold;
    const std::string text = std::string(FAMILY_BASE) + row.equations + (data ? FAMILY_DATA : "");
    model_path = write_model("family.qmf", settings_section(""), text.c_str());
    clear_shown_messages();
    // The measure: a plain run's table, read back from its file.
    ASSERT_TRUE(prepare(data, m.digit)) << errors();
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("made") + "&MENU>RUN"), 1) << errors();
    reference = parse_table(run_table_text(dir.file("made").c_str()));
    ASSERT_EQ(reference.times.size(), 13u) << run_table_text(dir.file("made").c_str());

    // Before the first step of a model just loaded, after a run, and the
    // same run held in memory as a host's scratch run is.
    reads_held = hold != HOLDS_RUN_ONLY;
    no_data_before_run = data;
    horizon = 1e9f;
    ASSERT_TRUE(prepare(data, m.digit));
    check_reads("before any run", reference.times.front());
    hold_run_named(dir.file("held").c_str());
    ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("held") + "&MENU>RUN"), 1) << errors();
    check_table("a run held in memory", "held");
    // Nothing else is to read the held run by its name.
    drop_held_run();
    clear_displayed_runs();
    check_reads("after a run", reference.times.front());
    no_data_before_run = false;

    // Games: intervals of one time unit; of three steps, one step, the rest.
    start_route();
    play("a game by intervals of 1", "even", {1});
    check_table("a game by intervals of 1", "even");
    end_game();
    start_route();
    play("a game by uneven intervals", "uneven", {1.5f, 0.5f, 4});
    check_table("a game by uneven intervals", "uneven");
    {
      SCOPED_TRACE("a game stepped back to 2.5");
      clear_shown_messages();
      const int taken = send("GAME>BACKUP|2.5");
      if (row.back == NO_STEP_BACK_OVER_RECORDS) {
        EXPECT_EQ(taken, 0);
        EXPECT_TRUE(shown_number(616)) << errors();
        clear_shown_messages();
      } else {
        ASSERT_EQ(taken, 1) << errors();
        if (row.back == NEW_DRAWS_AFTER_STEP_BACK) horizon = std::min(horizon, 2.0f);
        check_reads("stepped back", "2.5", parse_table(run_table_text(dir.file("uneven").c_str())));
        play_on("uneven", {1});
        check_table("a game stepped back to 2.5 and played on", "uneven");
      }
    }
    end_game();
    // A game ended at 3 and continued from its run file by an engine that
    // loaded the model afresh.
    start_route();
    play("a game to be continued", "continued", {1}, 3);
    end_game();
    ASSERT_TRUE(prepare(data, m.digit));
    {
      SCOPED_TRACE("a game continued from its run file");
      ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("continued") + "&GAME>RELOAD&MENU>GAME"), 1) << errors();
      check_reads("continued", time_text(game_stored_time()),
                  parse_table(run_table_text(dir.file("continued").c_str())));
      play_on("continued", {1});
      check_table("a game continued from its run file", "continued");
    }
    end_game();

    // A run resumed at 2.5 from a run stored there (a game played to 2.5).
    ASSERT_TRUE(prepare(data, m.digit));
    {
      SCOPED_TRACE("a run resumed at 2.5 from a run stored there");
      start_route();
      play("a game to 2.5", "half", {2.5f}, 2.5f);
      end_game();
      ASSERT_TRUE(prepare(data, m.digit));
      ASSERT_EQ(send("SIMULATE>BASED|" + dir.file("half") + "&SIMULATE>RESUME|1|2.5&SIMULATE>RUNNAME|" +
                     dir.file("resumed") + "&MENU>RUN"),
                1)
          << errors();
      if (hold == HOLDS_TO_FIRST_STOP) horizon = 2.5f;
      check_table("a run resumed at 2.5", "resumed", 2.5f);
      EXPECT_EQ(send("SIMULATE>BASED|&SIMULATE>RESUME|0"), 1);
    }
    EXPECT_EQ(errors(), "");
  }

  table_rows reference;
  route_hold hold = HOLDS_ALL;
  float horizon = 1e9f;  // the last time a route is held to the run's table
  bool reads_held = true;
  bool no_data_before_run = false;
  std::string model_path;
  int instance = 0;
};

// One method a test, so that the methods' failures read apart.
class EveryRouteTest : public FamilyRoutesTest, public ::testing::WithParamInterface<method> {};

TEST_P(EveryRouteTest, ShowsTheRunsFigures) {
  const method& m = GetParam();
  make_data_run();
  for (const family_row& row : ROWS)
    if (row.methods & (1u << (m.digit - '0')))
      // With data under Euler: the data reach the functions alike under
      // every method.
      for (bool data : {false, true})
        if (!data || m.digit == '0') check_row(row, data, m);
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryRouteTest, ::testing::ValuesIn(METHODS),
                         [](const ::testing::TestParamInfo<method>& info) { return std::string(info.param.name); });

// Figures worked by hand, by the routes where they went wrong: a
// simultaneous set solved from its initial guesses (x = 0.5 x + 1 halves its
// distance to 2 each round: 1, 1.5, 1.75 ... 1.99805 after nine rounds, the
// first that moves it by no more than a thousandth of its value, then
// 1.99902 and 1.99951 as each time starts from the last; the two-member set
// takes the mean of y and 2 / y on its way to the square root of 2); a discounted sum of 1 a month at no discount in steps of half
// a month, 0.5 at 0 (its first step) and one more each month, and a rate of
// return of -1 in the first month and 1 after (-1 + 0.5 f = 0 at 1, -1 + f
// + 0.5 f^2 = 0 at 2, f = 1 / (1 + r)), whatever the game's intervals; and
// the queries on a queue started with 3 entered 2 time units ago, 5 coming
// in a step (its oldest 2 old, 3 of any age, its first unit 2 old; a step
// later 3 old, 8 and 3) at a game's first point and after an interval.
TEST_F(FamilyRoutesTest, FiguresWorkedByHand) {
  struct worked {
    const char* what;
    const char* equations;
    const char* controls;
    std::vector<float> intervals;  // none: a plain run
    const char* column;
    std::vector<std::string> shown;  // from Time 0 on
  };
  const char* const HALF_STEPS = "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 0.5 ~~|\n";
  const char* const WHOLE_STEPS = "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  const char* const RETURN = "inflow = 1 ~~|\nx = RATE OF RETURN(inflow - 2 * PULSE(0, 1), 0, 0, 1) ~~|\n";
  const char* const DISCOUNT = "inflow = 1 ~~|\nx = DISCOUNTED SUM(inflow, 0, 1, 0, 0) ~~|\n";
  const std::string na = time_text(na_value());
  const worked rows[] = {
      {"a simultaneous equation", "x = SIMULTANEOUS(0.5 * x + 1, 1) ~~|\n", WHOLE_STEPS, {}, "x",
       {"1.99805", "1.99902", "1.99951"}},
      {"a simultaneous set of two", "x = SIMULTANEOUS((y + 2 / y) / 2, 1) ~~|\ny = SIMULTANEOUS(x, 1) ~~|\n",
       WHOLE_STEPS, {}, "y", {"1.41421", "1.41421", "1.41421"}},
      {"a discounted sum in a run", DISCOUNT, HALF_STEPS, {}, "x", {"0.5", "1.5", "2.5", "3.5", "4.5"}},
      {"a discounted sum in a game by 1", DISCOUNT, HALF_STEPS, {1}, "x", {"0.5", "1.5", "2.5", "3.5", "4.5"}},
      {"a discounted sum in a game by 4", DISCOUNT, HALF_STEPS, {4}, "x", {"0.5", "1.5", "2.5", "3.5", "4.5"}},
      {"a rate of return in a run", RETURN, HALF_STEPS, {}, "x", {na, "-0.5", "0.366025", "0.739908", "0.885936"}},
      {"a rate of return in a game by 1", RETURN, HALF_STEPS, {1}, "x",
       {na, "-0.5", "0.366025", "0.739908", "0.885936"}},
  };
  for (const worked& w : rows) {
    SCOPED_TRACE(w.what);
    ASSERT_EQ(load(write_model("worked.qmf", settings_section(""),
                               (std::string("{UTF-8}\n") + w.equations + w.controls).c_str())),
              1);
    clear_shown_messages();
    if (w.intervals.empty()) {
      ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("worked") + "&MENU>RUN"), 1) << errors();
    } else {
      ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("worked") + "&MENU>GAME&GAME>GAMEINTERVAL|" +
                     number_text(w.intervals[0])),
                1);
      while (game_state != 3) ASSERT_EQ(send("GAME>GAMEON"), 1) << errors();
      end_game();
    }
    const table_rows table = parse_table(run_table_text(dir.file("worked").c_str()));
    std::vector<std::string> column;
    for (const std::string& t : table.times) column.push_back(table.rows.at(t).at(w.column));
    EXPECT_EQ(column, w.shown);
    EXPECT_EQ(errors(), "") << "every set settled";
  }

  ASSERT_EQ(load(write_model("queue.qmf", settings_section(""),
                             "{UTF-8}\nprof( (0,1),(1,1) ) ~~|\ninflow = 5 ~~|\n"
                             "outflow = IF THEN ELSE(Time >= 3, 4, 0) ~~|\n"
                             "qf = QUEUE FIFO(inflow, outflow, prof, 3, 2) ~~|\nqage = QUEUE AGE OLDEST(qf) ~~|\n"
                             "qaged = QUEUE QUANTITY AGED(qf, 0, 100) ~~|\nqavg = QUEUE AGE AVERAGE(qf, 1) ~~|\n"
                             "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("queued") + "&MENU>GAME&GAME>GAMEINTERVAL|1"), 1) << errors();
  for (const auto& [name, shown] : {std::pair{"qage", "2"}, {"qaged", "3"}, {"qavg", "2"}})
    EXPECT_TRUE(test_sees(name, shown)) << name << " at the game's first point";
  ASSERT_EQ(send("GAME>GAMEON"), 1);
  for (const auto& [name, shown] : {std::pair{"qage", "3"}, {"qaged", "8"}, {"qavg", "3"}})
    EXPECT_TRUE(test_sees(name, shown)) << name << " after an interval";
}

}  // namespace family_routes
