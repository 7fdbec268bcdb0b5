// Run control: menu commands, a run through the command exports into a run
// file and its table, the displayed-run list, the command summary, and the
// trust rule for compiled-model libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "tests/support/started_engine.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/run_looks.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_control_library.h"
#include "engine/windows/ui_services.h"
#include "platform/registry/registry.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* POPULATION_TEXT =
    "Population = INTEG(births, 100) ~ Person ~ |\n"
    "births = Population * birth rate ~ Person/Month ~ |\n"
    "birth rate = 0.1 ~ 1/Month ~ |\n"
    "FINAL TIME = 4 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
    "SAVEPER = 1 ~ Month ~ |\nTIME STEP = 0.5 ~ Month ~ |\n";

class RunControlTest : public delvo_test::started_engine_test<> {
 protected:
  void SetUp() override {
    started_engine_test::SetUp();
    if (HasFatalFailure()) return;
    clear_displayed_runs();
    clear_shown_messages();
  }
  void TearDown() override {
    question_responder = nullptr;
    flexitune_state = 0;
    clear_displayed_runs();
    started_engine_test::TearDown();
  }
};

TEST_F(RunControlTest, MenuNumbersWithoutARunAction) {
  struct {
    int32_t id;
    int result;
  } cases[] = {{0, 1}, {499, 1}, {596, 1}, {-501, 1}, {510, 1}, {518, 1}, {593, 1}, {520, 1},
               // A run needs a loaded model: the empty model is refused.
               {501, 0}, {500, 0}};
  for (const auto& c : cases) EXPECT_EQ(do_menu_command(c.id), c.result) << c.id;
  EXPECT_TRUE(displayed_runs().empty());
}

TEST_F(RunControlTest, RunCommandsAreRefusedInTheInteractiveMode) {
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(POPULATION_TEXT, "pop")), 1);
  flexitune_state = 1;
  for (int32_t id : {500, 501, 534, 538, 539, 542, 579}) EXPECT_EQ(do_menu_command(id), 0) << id;
  flexitune_state = 0;
  EXPECT_FALSE(std::filesystem::exists(folder.file("Current.qdf")));
}

// The road of a run: load, name, run, and the table holds what the run file
// saved, row by row.
TEST_F(RunControlTest, ARunThroughTheCommandExportWritesItsRunFile) {
  std::string model = write_model(POPULATION_TEXT, "pop");
  std::string text = "SPECIAL>LOADMODEL|" + model;
  ASSERT_EQ(c4s5w8f9(0, 0, engine_mask(text.c_str())), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|first"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.file("first.qdf")));
  ASSERT_EQ(displayed_runs().size(), 1u);
  EXPECT_EQ(displayed_runs()[0], "first.qdf");
  EXPECT_EQ(run_command_summary(), "sim first");
  // The run file keeps that summary in its comment block.
  std::ifstream run_bytes(folder.file("first.qdf"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(run_bytes), std::istreambuf_iterator<char>()};
  EXPECT_NE(bytes.find("sim first"), std::string::npos);

  std::string table = run_table_text("first");
  ASSERT_FALSE(table.empty());
  int run = open_run_file("first");
  ASSERT_GE(run, 0);
  model_db run_model = loaded_run_model(run);
  int32_t population_slot = static_cast<int32_t>(var_record(run_model, symtab_lookup(run_model, "Population"))[VR_SLOT]);
  std::vector<float> saved(16);
  int32_t count = read_run_slot_series(run, population_slot, saved.data(), 16);
  ASSERT_EQ(count, 5);

  std::istringstream lines(table);
  std::string header;
  std::getline(lines, header);
  std::vector<std::string> names;
  std::stringstream split(header);
  for (std::string name; std::getline(split, name, '\t');) names.push_back(name);
  ASSERT_EQ(names.front(), "Time");
  auto column = std::find(names.begin(), names.end(), "Population") - names.begin();
  ASSERT_LT(static_cast<size_t>(column), names.size());
  int row = 0;
  for (std::string line; std::getline(lines, line); ++row) {
    std::vector<std::string> cells;
    std::stringstream cells_of(line);
    for (std::string cell; std::getline(cells_of, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), names.size());
    EXPECT_EQ(cells[0], format_text("%g", static_cast<double>(row)));
    EXPECT_EQ(cells[static_cast<size_t>(column)], format_text("%g", static_cast<double>(saved[static_cast<size_t>(row)])));
  }
  EXPECT_EQ(row, 5);
  EXPECT_EQ(saved[0], 100.0f);
  // Shutting down after a run frees the loaded run and the model.
  EXPECT_EQ(engine_shutdown(0), 1);
  EXPECT_EQ(current_model, 0u);
}

// The table made for a length request serves the text request, but never
// outlives a new run into the same file.
TEST_F(RunControlTest, ATableIsMadeAgainWhenItsRunIsRunAgain) {
  ASSERT_TRUE(load_and_run(POPULATION_TEXT, "pop", "again"));
  std::string first = run_table_text("again");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(run_table_text("again"), first);
  EXPECT_EQ(run_table_text("again"), first);  // made again, and kept
  ASSERT_EQ(send("SIMULATE>SETVAL|birth rate=0.2"), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|again"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  std::string second = run_table_text("again");
  EXPECT_NE(second, first);
  EXPECT_NE(second.find("\n0\t0.2\t20\t"), std::string::npos) << second;
}

// Every cell of the table is what printf's "%g" makes of the saved value,
// over values of many sizes and signs and a table longer than one piece of
// the writer; the pieces a host gets join to the same text, and a host that
// stops the writing gets a failure.
TEST_F(RunControlTest, TheTableIsWhatPrintfMakesOfTheSavedSeries) {
  ASSERT_TRUE(load_and_run("region : north, south ~~|\n"
                           "Stock[region] = INTEG(Stock[region] * Rate[region], Start[region]) ~ Unit ~ |\n"
                           "Start[region] = 1.5e-06, 3.1e+07 ~ Unit ~ |\n"
                           "Rate[region] = 0.9, -0.75 ~ 1/Month ~ |\n"
                           "Ratio = 1 / (3 + Time) - 0.125 ~ Dmnl ~ |\n"
                           "FINAL TIME = 20 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                           "SAVEPER = TIME STEP ~ Month ~ |\nTIME STEP = 0.015625 ~ Month ~ |\n",
                           "sizes", "sizes"));
  int run = open_run_file("sizes");
  ASSERT_GE(run, 0);
  model_db run_model = loaded_run_model(run);
  auto slot_of = [&](const char* name) {
    return static_cast<int32_t>(var_record(run_model, symtab_lookup(run_model, name))[VR_SLOT]);
  };
  // The saved columns in the table's order: variables by name, elements in
  // their range's order.
  const struct {
    const char* header;
    int32_t slot;
  } columns[] = {{"Time", 0},
                 {"FINAL TIME", slot_of("FINAL TIME")},
                 {"INITIAL TIME", slot_of("INITIAL TIME")},
                 {"Rate[north]", slot_of("Rate")},
                 {"Rate[south]", slot_of("Rate") + 1},
                 {"Ratio", slot_of("Ratio")},
                 {"SAVEPER", slot_of("SAVEPER")},
                 {"Start[north]", slot_of("Start")},
                 {"Start[south]", slot_of("Start") + 1},
                 {"Stock[north]", slot_of("Stock")},
                 {"Stock[south]", slot_of("Stock") + 1},
                 {"TIME STEP", slot_of("TIME STEP")}};
  const int32_t rows = 1281;
  std::vector<std::vector<float>> values;
  std::string expected;
  for (const auto& c : columns) {
    expected += (values.empty() ? "" : "\t") + std::string(c.header);
    values.emplace_back(rows);
    ASSERT_EQ(read_run_slot_series(run, c.slot, values.back().data(), rows), rows) << c.header;
  }
  expected += "\n";
  for (int32_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < values.size(); ++c)
      expected += (c ? "\t" : "") + format_text("%g", static_cast<double>(values[c][static_cast<size_t>(r)]));
    expected += "\n";
  }
  ASSERT_EQ(run_saved_time_count(run), rows);
  ASSERT_GT(expected.size(), size_t{1} << 16);

  struct pieces {
    std::string text;
    int count = 0;
    int stop_at = 0;
  } host;
  auto keep = [](void* context, const char* text, size_t length) {
    auto* p = static_cast<pieces*>(context);
    p->text.append(text, length);
    return ++p->count != p->stop_at;
  };
  ASSERT_TRUE(write_run_table("sizes", keep, &host));
  EXPECT_GT(host.count, 1);
  EXPECT_EQ(host.text, expected);
  EXPECT_EQ(run_table_text("sizes"), expected);
  // A length request keeps the table; the writer hands the kept one out.
  EXPECT_EQ(run_table_length("sizes"), static_cast<int64_t>(expected.size()));
  host = pieces{};
  ASSERT_TRUE(write_run_table("sizes", keep, &host));
  EXPECT_EQ(host.text, expected);
  host = pieces{};
  host.stop_at = 1;
  EXPECT_FALSE(write_run_table("sizes", keep, &host));
  EXPECT_EQ(host.count, 1);
  EXPECT_FALSE(write_run_table("no such run", keep, &host));
}

// A column shorter than the run (a data variable whose data run ends
// sooner) leaves its cells empty from there on, while the constants on
// either side of it (the run keeps one value of each) fill every row, and
// the rows before its end go eight at a time as far as they reach: the
// same table from the run file and from the run held in memory.
TEST_F(RunControlTest, AColumnEndingSoonerLeavesItsCellsEmpty) {
  ASSERT_TRUE(load_and_run("d = 0.5 + Time ~ Unit ~ |\n"
                           "FINAL TIME = 6 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                           "SAVEPER = 0.5 ~ Month ~ |\nTIME STEP = 0.5 ~ Month ~ |\n",
                           "source", "source"));
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" +
                 write_model("d ~ Unit ~ |\n"
                             "a1 = 1.5 ~ Unit ~ |\na2 = -2 ~ Unit ~ |\na3 = 3e+07 ~ Unit ~ |\na4 = 0 ~ Unit ~ |\n"
                             "a5 = 1e-05 ~ Unit ~ |\nk = 7 ~ Unit ~ |\ny = d * k + Time ~ Unit ~ |\n"
                             "FINAL TIME = 9 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                             "SAVEPER = 0.5 ~ Month ~ |\nTIME STEP = 0.25 ~ Month ~ |\n",
                             "uses")),
            1);
  ASSERT_EQ(send("SIMULATE>DATA|source"), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|uses"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  int run = open_run_file("uses");
  ASSERT_GE(run, 0);
  model_db run_model = loaded_run_model(run);
  // The columns in the table's order: Time, then the variables by name.
  const char* names[] = {"Time", "a1", "a2", "a3", "a4", "a5", "d", "FINAL TIME", "INITIAL TIME", "k", "SAVEPER",
                         "TIME STEP", "y"};
  const int32_t rows = run_saved_time_count(run);
  std::string expected;
  std::vector<std::vector<float>> values;
  std::vector<int32_t> counts;
  for (const char* name : names) {
    expected += (values.empty() ? "" : "\t") + std::string(name);
    values.emplace_back(static_cast<size_t>(rows));
    counts.push_back(read_run_slot_series(
        run, static_cast<int32_t>(var_record(run_model, symtab_lookup(run_model, name))[VR_SLOT]), values.back().data(), rows));
  }
  close_loaded_run(run);
  expected += "\n";
  ASSERT_LT(counts[6], counts[0]) << "the data column ends sooner";
  ASSERT_GT(counts[6], 8) << "rows laid out eight at a time come before its end";
  for (int32_t r = 0; r < counts[0]; ++r) {
    for (size_t c = 0; c < values.size(); ++c) {
      if (c) expected += "\t";
      if (r < counts[c]) expected += format_text("%g", static_cast<double>(values[c][static_cast<size_t>(r)]));
    }
    expected += "\n";
  }
  EXPECT_EQ(run_table_text("uses"), expected);
  hold_run_named("held");
  ASSERT_EQ(send("SIMULATE>RUNNAME|held"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.file("held.qdf")));
  EXPECT_EQ(take_run_table_text("held"), expected);
}

// A run that saves its start and its end (a table of two rows, written a
// column at a time) gives what printf makes of its saved values: long and
// short names, subscripts, constants, numbers with an exponent, and a data
// series whose data end before the run does (its second cell blank); the
// same table from the run file and from the run held in memory.
TEST_F(RunControlTest, ATableOfTwoRowsIsWhatPrintfMakesOfTheSavedValues) {
  ASSERT_TRUE(load_and_run("d = 0.5 + Time ~ Unit ~ |\n"
                           "FINAL TIME = 0 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                           "SAVEPER = 0.5 ~ Month ~ |\nTIME STEP = 0.5 ~ Month ~ |\n",
                           "source", "source"));
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" +
                 write_model("d ~ Unit ~ |\n"
                             "region : north, south, east ~~|\n"
                             "A name of more than sixteen bytes = Time * 2.5 ~ Unit ~ |\n"
                             "Big = 1e+20 + Time * 1e+19 ~ Unit ~ |\n"
                             "k = 7 ~ Unit ~ |\n"
                             "Level[region] = INTEG(Rate[region], -1.25) ~ Unit ~ |\n"
                             "Rate[region] = 0.5, -3e-07, 12345.7 ~ Unit/Month ~ |\n"
                             "Small = 1.5e-06 * (1 + Time) ~ Unit ~ |\n"
                             "y = d * k + Time ~ Unit ~ |\n"
                             "Zero = 0 * Time ~ Unit ~ |\n"
                             "FINAL TIME = 9 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                             "SAVEPER = 9 ~ Month ~ |\nTIME STEP = 0.25 ~ Month ~ |\n",
                             "ends")),
            1);
  ASSERT_EQ(send("SIMULATE>DATA|source"), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|ends"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  int run = open_run_file("ends");
  ASSERT_GE(run, 0);
  float times[16];
  ASSERT_EQ(read_run_slot_series(run, 0, times, 16), 2) << "two saved times";
  model_db run_model = loaded_run_model(run);
  // The columns in the table's order, each with its variable's element.
  const struct {
    const char* header;
    const char* variable;
    int32_t element;
  } columns[] = {{"Time", "Time", 0},
                 {"A name of more than sixteen bytes", "A name of more than sixteen bytes", 0},
                 {"Big", "Big", 0},
                 {"d", "d", 0},
                 {"FINAL TIME", "FINAL TIME", 0},
                 {"INITIAL TIME", "INITIAL TIME", 0},
                 {"k", "k", 0},
                 {"Level[north]", "Level", 0},
                 {"Level[south]", "Level", 1},
                 {"Level[east]", "Level", 2},
                 {"Rate[north]", "Rate", 0},
                 {"Rate[south]", "Rate", 1},
                 {"Rate[east]", "Rate", 2},
                 {"SAVEPER", "SAVEPER", 0},
                 {"Small", "Small", 0},
                 {"TIME STEP", "TIME STEP", 0},
                 {"y", "y", 0},
                 {"Zero", "Zero", 0}};
  std::string lines[3];
  for (const auto& c : columns) {
    const bool first = &c == columns;
    lines[0] += (first ? "" : "\t") + std::string(c.header);
    float values[2] = {};
    const std::string name = c.variable;
    if (name == "d") {
      // Its data run has the first time only.
      lines[1] += "\t0.5";
      lines[2] += "\t";
      continue;
    }
    const int32_t slot = name == "Time" ? 0
                                        : static_cast<int32_t>(var_record(run_model, symtab_lookup(run_model, c.variable))[VR_SLOT]) +
                                              c.element;
    ASSERT_EQ(read_run_slot_series(run, slot, values, 2), 2) << c.header;
    for (int r = 0; r < 2; ++r) lines[r + 1] += (first ? "" : "\t") + format_text("%g", static_cast<double>(values[r]));
  }
  close_loaded_run(run);
  const std::string expected = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
  EXPECT_NE(expected.find("e+20\t"), std::string::npos) << expected;
  EXPECT_EQ(run_table_text("ends"), expected);
  hold_run_named("held");
  ASSERT_EQ(send("SIMULATE>RUNNAME|held"), 1);
  ASSERT_EQ(send("MENU>RUN"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.file("held.qdf")));
  EXPECT_EQ(take_run_table_text("held"), expected);
}

// The run just made is looked at (its times, its table) with the model it
// was made from, not with the model its file carries read back; once that
// model is gone, the file's own is read, and the table is the same text.
TEST_F(RunControlTest, TheTableOfTheRunJustMadeIsTheTableOfItsFile) {
  ASSERT_TRUE(load_and_run("region : north, south ~~|\n"
                           "Stock[region] = INTEG(Flow[region], Start[region]) ~ Unit ~ |\n"
                           "Start[region] = 3, 4 ~ Unit ~ |\n"
                           "Flow[region] = Stock[region] * 0.25 + Time ~ Unit/Month ~ |\n"
                           "FINAL TIME = 3 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                           "SAVEPER = 1 ~ Month ~ |\nTIME STEP = 0.5 ~ Month ~ |\n",
                           "fresh", "fresh"));
  bool lent = false;
  int run = open_run_file_for_look("fresh", &lent);
  ASSERT_GE(run, 0);
  EXPECT_TRUE(lent);
  close_loaded_run(run);
  const std::string made = take_run_table_text("fresh");
  EXPECT_LT(find_loaded_run("fresh"), 0);
  EXPECT_NE(made.find("\tStock[north]\tStock[south]\t"), std::string::npos) << made;

  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + write_model(POPULATION_TEXT, "other")), 1);
  run = open_run_file_for_look("fresh", &lent);
  ASSERT_GE(run, 0);
  EXPECT_FALSE(lent);
  EXPECT_EQ(take_run_table_text("fresh"), made);
}

// The header names every saved element by its own variable's subscripts,
// where variables of different ranges and shapes lie among scalars in the
// list: each takes its own ranges, not its neighbour's.
TEST_F(RunControlTest, TheHeaderNamesEachElementByItsOwnSubscripts) {
  ASSERT_TRUE(load_and_run("pair : p1, p2 ~~|\n"
                           "trio : t1, t2, t3 ~~|\n"
                           "Alpha[pair] = 1, 2 ~ Unit ~ |\n"
                           "Beta = 3 ~ Unit ~ |\n"
                           "Gamma[trio] = 4, 5, 6 ~ Unit ~ |\n"
                           "Delta[pair, trio] = Alpha[pair] * Gamma[trio] ~ Unit ~ |\n"
                           "Epsilon = Beta + Time ~ Unit ~ |\n"
                           "Zeta[trio] = Gamma[trio] + Epsilon ~ Unit ~ |\n"
                           "FINAL TIME = 1 ~ Month ~ |\nINITIAL TIME = 0 ~ Month ~ |\n"
                           "SAVEPER = 1 ~ Month ~ |\nTIME STEP = 1 ~ Month ~ |\n",
                           "shapes", "shapes"));
  const std::string table = run_table_text("shapes");
  const std::string header = table.substr(0, table.find('\n'));
  EXPECT_EQ(header,
            "Time\tAlpha[p1]\tAlpha[p2]\tBeta\tDelta[p1,t1]\tDelta[p1,t2]\tDelta[p1,t3]\tDelta[p2,t1]"
            "\tDelta[p2,t2]\tDelta[p2,t3]\tEpsilon\tFINAL TIME\tGamma[t1]\tGamma[t2]\tGamma[t3]\tINITIAL TIME"
            "\tSAVEPER\tTIME STEP\tZeta[t1]\tZeta[t2]\tZeta[t3]");
  // The second row: Delta[p2,t3] is 2 * 6, Zeta[t3] is 6 + 3 + 1.
  EXPECT_NE(table.find("\n1\t1\t2\t3\t4\t5\t6\t8\t10\t12\t4\t"), std::string::npos) << table;
  EXPECT_NE(table.find("\t6\t0\t1\t1\t8\t9\t10\n"), std::string::npos) << table;
}

TEST_F(RunControlTest, RunsArePlacedAfterTheKeptOnes) {
  kept_run_count = 1;
  EXPECT_EQ(add_displayed_run("a.qdf", 0, 1), 1);   // RUN into an empty list
  EXPECT_EQ(add_displayed_run("b.qdf", 0, 1), 1);   // RUN: after the kept run
  EXPECT_EQ(add_displayed_run("c.qdf", 1, 1), 1);   // RUN1: first
  EXPECT_EQ(add_displayed_run("B.QDF", 0, 1), 1);   // the same run again keeps its place
  EXPECT_EQ(displayed_runs(), (std::vector<std::string>{"c.qdf", "a.qdf", "B.QDF"}));
  kept_run_count = 0;
  EXPECT_EQ(add_displayed_run("d.qdf", 0, 1), 1);   // nothing kept: at the end
  EXPECT_EQ(displayed_runs().back(), "d.qdf");
}

TEST_F(RunControlTest, ASeventeenthRunIsRefused) {
  for (int i = 0; i < MAX_DISPLAYED_RUNS; ++i) ASSERT_EQ(add_displayed_run(format_text("r%d", i).c_str(), -2, 1), 1);
  EXPECT_EQ(add_displayed_run("one too many", -2, 0), 0);
  EXPECT_EQ(displayed_runs().size(), 16u);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("16"), std::string::npos);
}

TEST_F(RunControlTest, CommandSummary) {
  run_options o;
  o.run_name = "base";
  EXPECT_EQ(run_settings_command_text(o), "sim base");
  o.change_files = "a.cin";
  o.payoff_definition = "payoff.qpd";
  o.data_files = "data.qdf";
  o.base_run = "old";
  o.resume = 1;
  o.kalman = 1;
  EXPECT_EQ(run_settings_command_text(o), "sim base -c a.cin -p payoff.qpd -d data.qdf -s old -k ");
  o.resume = 0;
  o.optimise = 1;
  o.optimiser_control = "optimise.qoc";
  EXPECT_EQ(run_settings_command_text(o), "sim base -c a.cin -o optimise.qoc -p payoff.qpd -d data.qdf -b old -k ");
}

// A compiled-model library is native code named by the model: only trusted
// folders (the engine's, the model's, or those the user's settings list) load
// without asking, after links are resolved.
TEST_F(RunControlTest, CompiledModelLibrariesLoadOnlyFromTrustedFolders) {
  std::string model = write_model(POPULATION_TEXT, "pop");
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + model), 1);
  EXPECT_EQ(compiled_model_library_name(1, 0), "pop_sim.dll");
  EXPECT_EQ(compiled_model_library_name(0, 1), "pop_asim");

  // No library at all: the interpreter runs the model.
  EXPECT_STREQ(bind_compiled_model(0), message_text(2053));

  delvo_test::temp_dir elsewhere;
  elsewhere.write("libpop_sim.so", "not a library");
  std::filesystem::create_symlink(elsewhere.file("libpop_sim.so"), folder.file("libpop_sim.so"));
  EXPECT_FALSE(library_path_trusted(folder.file("libpop_sim.so"))) << "a link out of the model's folder";

  std::vector<std::string> asked;
  question_responder = [&](const std::string& q) {
    asked.push_back(q);
    return 0;
  };
  EXPECT_STREQ(bind_compiled_model(0), message_text(2054));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("libpop_sim.so"), std::string::npos);
  EXPECT_EQ(compiled_model.library, nullptr);

  // Said yes: the file is tried, and a file that is no library fails to load.
  question_responder = [&](const std::string&) { return 1; };
  EXPECT_STREQ(bind_compiled_model(0), message_text(2054));
  EXPECT_EQ(compiled_model.library, nullptr);

  // A folder the user's settings allow needs no question.
  ASSERT_TRUE(plat_reg_set_string("HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL", "TrustedFolders",
                                  "/nowhere;" + elsewhere.path()));
  EXPECT_TRUE(library_path_trusted(folder.file("libpop_sim.so")));
  asked.clear();
  question_responder = [&](const std::string& q) {
    asked.push_back(q);
    return 0;
  };
  bind_compiled_model(0);
  EXPECT_TRUE(asked.empty());
}

TEST_F(RunControlTest, AFileInTheModelsFolderIsTrusted) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  std::string model = write_model(POPULATION_TEXT, "pop");
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + model), 1);
  folder.write("libpop_sim.so", "x");
  EXPECT_TRUE(library_path_trusted(folder.file("libpop_sim.so")));
  std::filesystem::create_directories(folder.file("sub"));
  folder.write("sub/libpop_sim.so", "x");
  EXPECT_TRUE(library_path_trusted(folder.file("sub/libpop_sim.so")));
  EXPECT_FALSE(library_path_trusted(folder.file("missing.so")));
}

// A bound library runs the segments in place of the model's code, for the run
// it was bound for only: its initial value of 100 and rate of 3 are what the
// run saves, and without the library the model's own 0 and 1 are.
TEST_F(RunControlTest, ABoundCompiledModelRunsInPlaceOfTheCode) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  std::string model = write_model(
      "stock = INTEG(1, 0) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "bound");
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + model), 1);
  // The library names the model by its date-and-file stamp.
  set_model_stamp(current_model, model.c_str());
  std::string identity(reinterpret_cast<const char*>(model_parts_of(current_model)->info + 4));
  ASSERT_FALSE(identity.empty());
  delvo_test::scoped_env description{"DELVO_TEST_MODEL_DESC", "(" + identity.substr(1)};
  std::string slots;
  for (const char* name : {"FINAL TIME", "INITIAL TIME", "SAVEPER", "TIME STEP"}) {
    int32_t v = model_builder::find_variable(current_model, name);
    ASSERT_NE(v, 0) << name;
    slots += (slots.empty() ? "" : ",") + std::to_string(var_record(current_model, v)[VR_SLOT]);
  }
  delvo_test::scoped_env control_slots{"DELVO_TEST_CONTROL_SLOTS", slots};
  std::filesystem::copy_file(engine_folder() + "libCompiledModelTest.so", folder.file("libbound_sim.so"));

  auto saved_stock = [&](const std::string& run) {
    EXPECT_EQ(send("SIMULATE>RUNNAME|" + folder.file(run) + "&MENU>RUN"), 1);
    int index = open_run_file(folder.file(run).c_str());
    std::vector<float> values(8);
    int n = index < 0 ? 0 : read_run_slot_series(index, 1, values.data(), int32_t(values.size()));
    values.resize(size_t(n > 0 ? n : 0));
    if (index >= 0) close_loaded_run(index);
    return values;
  };
  EXPECT_EQ(saved_stock("compiled"), (std::vector<float>{100, 103, 106, 109, 112}));
  EXPECT_EQ(compiled_model.library, nullptr) << "the library goes with its run";

  std::filesystem::remove(folder.file("libbound_sim.so"));
  EXPECT_EQ(saved_stock("interpreted"), (std::vector<float>{0, 1, 2, 3, 4}));
}

// A library whose initial segment leaves TIME STEP at 0 cannot step: the run
// ends at once with the TIME STEP message and a failure, and the run files
// of earlier runs stay as they were.
TEST_F(RunControlTest, ACompiledModelLeavingTimeStepAtZeroEndsTheRun) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  std::string model = write_model(
      "stock = INTEG(1, 0) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "stepless");
  ASSERT_EQ(send("SPECIAL>LOADMODEL|" + model), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + folder.file("earlier") + "&MENU>RUN"), 1);
  std::string earlier = folder.file("earlier.qdf");
  ASSERT_TRUE(std::filesystem::exists(earlier));
  const auto earlier_size = std::filesystem::file_size(earlier);

  set_model_stamp(current_model, model.c_str());
  std::string identity(reinterpret_cast<const char*>(model_parts_of(current_model)->info + 4));
  delvo_test::scoped_env description{"DELVO_TEST_MODEL_DESC", "(" + identity.substr(1)};
  std::string slots;
  for (const char* name : {"FINAL TIME", "INITIAL TIME", "SAVEPER", "TIME STEP"}) {
    int32_t v = model_builder::find_variable(current_model, name);
    ASSERT_NE(v, 0) << name;
    slots += (slots.empty() ? "" : ",") + std::to_string(var_record(current_model, v)[VR_SLOT]);
  }
  delvo_test::scoped_env control_slots{"DELVO_TEST_CONTROL_SLOTS", slots};
  delvo_test::scoped_env control_values{"DELVO_TEST_CONTROL_VALUES", "4,0,1,0"};
  std::filesystem::copy_file(engine_folder() + "libCompiledModelTest.so", folder.file("libstepless_sim.so"));

  clear_shown_messages();
  EXPECT_EQ(send("SIMULATE>RUNNAME|" + folder.file("earlier") + "&MENU>RUN"), 0);
  bool told = false;
  for (const shown_message& m : shown_messages()) told = told || m.text.find(message_text(1071)) != std::string::npos;
  EXPECT_TRUE(told) << "the TIME STEP message";
  EXPECT_TRUE(std::filesystem::exists(earlier));
  EXPECT_EQ(std::filesystem::file_size(earlier), earlier_size) << "the earlier run is kept";
  EXPECT_EQ(compiled_model.library, nullptr);
}

}  // namespace
