// The programming interface's twins called as a host calls them: names by
// kind and filter, string-list entries, information items, current values by
// name and offset, the quiet level, the status word and a stepped run.
#include <cstring>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "engine/foundation/engine_start.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

intptr_t ptr_arg(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The entries of a string list of `size` bytes.
std::vector<std::string> entries(const char* list, int32_t size) {
  std::vector<std::string> out;
  for (int32_t at = 0; at < size - 1 && list[at];) {
    out.emplace_back(list + at);
    at += int32_t(out.back().size()) + 1;
  }
  return out;
}

class InterfaceTwinsTest : public CommandTest {
 protected:
  void SetUp() override {
    // Starting the engine installs its dialogs' links; the tests after this
    // one find the links they had.
    kept_special_links_ = special_links;
    engine_process_attach(&instance);
    ASSERT_EQ(engine_ensure_started(), 1);
    CommandTest::SetUp();
    load_test_model();
  }
  void TearDown() override {
    f8d3x2m1(0, 0, 0, 0);
    message_quiet = 0;
    for (const char* name : {"stepped", "whole"})
      if (int run = find_loaded_run(dir.file(std::string(name) + ".qdf").c_str()); run >= 0) close_loaded_run(run);
    CommandTest::TearDown();
    special_links = kept_special_links_;
  }
  int send(const std::string& text) { return run_command_text(text.c_str()); }

  // Names by both twins; they must agree.
  std::vector<std::string> names(int selector, const char* filter) {
    char a[512] = {}, b[512] = {};
    const int32_t n = z7w6m2n3(selector, ptr_arg(a), ptr_arg(filter), sizeof a);
    EXPECT_EQ(l3w9c7s2(ptr_arg(filter), ptr_arg(b), selector, sizeof b, 7, 7), n);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(z7w6m2n3(selector, 0, ptr_arg(filter), 0), n) << "size-only call";
    return entries(a, n);
  }
  // An attribute by both twins; they must agree. -99 stands for a result
  // that is no list.
  std::vector<std::string> attribute(const char* name, int number, int32_t* result = nullptr) {
    char a[512], b[512];
    std::memset(a, 'x', sizeof a);
    std::memset(b, 'x', sizeof b);
    const int32_t n = r7e6m4w3(number, ptr_arg(a), ptr_arg(name), sizeof a);
    EXPECT_EQ(q9d7c8x1(ptr_arg(b), sizeof b, number, ptr_arg(name), 7), n);
    EXPECT_EQ(r7e6m4w3(number, 0, ptr_arg(name), 0), n) << "size-only call";
    if (result) *result = n;
    if (n < 1) return {"-99"};
    return entries(a, n);
  }
  std::vector<std::string> info(int item) {
    char a[512] = {}, b[512] = {};
    const int32_t n = s1w9d4s3(item, 0, ptr_arg(a), sizeof a);
    EXPECT_EQ(a9s4m7q3(item, sizeof b, 0, ptr_arg(b)), n);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    return entries(a, n);
  }
  int instance = 0;
  special_services kept_special_links_{};
};

using list = std::vector<std::string>;

TEST_F(InterfaceTwinsTest, NamesBySelectorAndFilter) {
  struct row {
    int selector;
    const char* filter;
    list expected;
  };
  const row rows[] = {
      {1, nullptr, {"stock"}},
      {2, "*", {"inflow", "SAVEPER"}},
      {5, "", {"FINAL TIME", "INITIAL TIME", "other rate", "price", "rate", "TIME STEP"}},
      {5, "*RATE", {"other rate", "rate"}},
      {5, "*ti?e*", {"FINAL TIME", "INITIAL TIME", "TIME STEP"}},
      {5, "r?te", {"rate"}},
      {8, nullptr, {"region"}},
      {13, nullptr, {"north", "south"}},
      {12, nullptr, {}},
      {3, nullptr, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.selector);
    EXPECT_EQ(names(r.selector, r.filter), r.expected);
  }
  // Selector 0 holds every value-carrying kind, ranges included; one outside
  // 0-13 counts as 0.
  const list all = names(0, nullptr);
  EXPECT_NE(std::find(all.begin(), all.end(), "region"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "FINAL TIME"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "north"), all.end());
  EXPECT_EQ(names(99, nullptr), all);

  // No match: two zero bytes and 2; one byte of room gets one zero.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(z7w6m2n3(5, ptr_arg(small), ptr_arg("nothing*"), 4), 2);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[1], 0);
  small[0] = small[1] = 'x';
  EXPECT_EQ(z7w6m2n3(5, ptr_arg(small), ptr_arg("nothing*"), 1), 2);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[1], 'x');
  // A short buffer holds the names that fit; the size counts them all.
  char shortish[12];
  std::memset(shortish, 'x', sizeof shortish);
  EXPECT_EQ(z7w6m2n3(5, ptr_arg(shortish), 0, sizeof shortish), z7w6m2n3(5, 0, 0, 0));
  EXPECT_STREQ(shortish, "FINAL TIME");
  EXPECT_EQ(shortish[11], 0);
}

TEST_F(InterfaceTwinsTest, AttributesOfVariablesRangesAndElements) {
  struct row {
    const char* name;
    int number;
    list expected;
  };
  const row rows[] = {
      {"inflow", 1, {"Widget/Month"}},
      {"inflow", 4, {"rate", "stock"}},
      {"stock", 4, {"inflow"}},
      {"stock", 5, {"inflow"}},
      {"rate", 5, {"inflow"}},
      {"stock", 6, {}},
      {"stock", 7, {"inflow"}},
      {"inflow", 6, {"rate", "stock"}},
      {"price", 8, {"[region]"}},
      {"rate", 8, {}},
      {"region", 8, {"region"}},
      {"south", 8, {"region"}},
      {"price", 9, {"[north]", "[south]"}},
      {"region", 9, {"north", "south"}},
      {"north", 9, {"north"}},
      {"region", 5, {"price"}},
      {"stock", 14, {"Level"}},
      {"price", 14, {"Constant"}},
      {"region", 14, {"Subscript Range"}},
      {"north", 14, {"Orphan"}},
      {"rate", 11, {}},
      {"rate", 15, {}},
      // Attributes of ordinary variables only, and numbers outside 1-15.
      {"region", 1, {}},
      {"north", 4, {}},
      {"rate", 0, {}},
      {"rate", 16, {}},
      {"nosuch", 1, {"-99"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
    EXPECT_EQ(attribute(r.name, r.number), r.expected);
  }
  int32_t result = 0;
  attribute("rate", 16, &result);
  EXPECT_EQ(result, 1);
  attribute("nosuch", 3, &result);
  EXPECT_EQ(result, -1);
  const list equation = attribute("inflow", 3);
  ASSERT_EQ(equation.size(), 1u);
  EXPECT_NE(equation[0].find("rate"), std::string::npos) << equation[0];
  EXPECT_EQ(equation[0].find('\n'), std::string::npos);
}

TEST_F(InterfaceTwinsTest, EntriesOfAStringListAreCutToTheBuffer) {
  const char list[] = "alpha\0be\0\0";
  char out[4] = {};
  EXPECT_EQ(o3m2s8d2(ptr_arg(list), 0, ptr_arg(out), sizeof out), 6);
  EXPECT_STREQ(out, "alp");
  EXPECT_EQ(i2w9q8c3(sizeof out, ptr_arg(list), 6, ptr_arg(out), 0), 3);
  EXPECT_STREQ(out, "be");
  EXPECT_EQ(o3m2s8d2(ptr_arg(list), 9, ptr_arg(out), sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(o3m2s8d2(0, 0, ptr_arg(out), sizeof out), 0) << "a null list";
}

TEST_F(InterfaceTwinsTest, InformationItems) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|first&SIMULATE>DATA|a.qdf,b.qdf"), 1);
  EXPECT_EQ(info(5), list{"m.qmf"});
  EXPECT_EQ(info(11), list{"first"});
  EXPECT_EQ(info(13), list{"a.qdf,b.qdf"});
  EXPECT_EQ(info(17), list{"0"});
  EXPECT_EQ(info(23).size(), 3u);
  EXPECT_EQ(info(9), list{});
  const list folder = info(4);
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0].back(), '/');
  // Items outside the table answer with the version.
  for (int item : {2, 25, -1}) {
    char out[8] = {};
    EXPECT_EQ(s1w9d4s3(item, 0, ptr_arg(out), sizeof out), 6);
    EXPECT_STREQ(out, "6.0b");
    char tiny[5] = {};
    EXPECT_EQ(a9s4m7q3(item, sizeof tiny, 0, ptr_arg(tiny)), 6);
    EXPECT_STREQ(tiny, "") << "written only with room for 6 bytes";
  }
}

// Discarding the model leaves an empty one as a started engine has it:
// Time and the control variables, a definition set of its own and a
// workbench variable; the old model's coming run goes with it.
TEST_F(InterfaceTwinsTest, TheEmptyModelHasASetAndAWorkbenchVariable) {
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=0.75"), 1);
  reset_current_model(0);
  EXPECT_TRUE(current_model_is_empty());
  EXPECT_FALSE(run_changes_exist());
  EXPECT_EQ(info(5), list{"?"});
  EXPECT_EQ(info(8), list{}) << "a set of its own, without a file";
  const list workbench = info(21);
  ASSERT_EQ(workbench.size(), 1u);
  EXPECT_FALSE(workbench[0].empty());
}

// Menu command 525 opens the print options.
TEST_F(InterfaceTwinsTest, MenuCommandOpensThePrintOptions) {
  plat_responder_install();
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDOK)},
                                      u"Print Options", 1));
  EXPECT_EQ(do_menu_command(525), 1);
  EXPECT_FALSE(plat_responder_log().empty());
  plat_responder_clear_rules();
  plat_responder_clear_log();
}

TEST_F(InterfaceTwinsTest, ValuesByNameAndOffset) {
  double d = 0;
  int32_t bits = 0;
  EXPECT_EQ(b1l3j9g2(0, ptr_arg(&d), 0, ptr_arg("price[south]")), 1);
  EXPECT_EQ(d, 2.0);
  EXPECT_EQ(i3d7e8h1(0, 0, ptr_arg(&d), ptr_arg("rate")), 1);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(o0n2e3p5(0, ptr_arg("other rate"), 0, ptr_arg(&bits)), 1);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  EXPECT_EQ(f, 0.25f);
  // A name followed by anything else (an expression, a second name) names
  // no element: read as its first name it would give that one's value.
  for (const char* bad : {"nosuch", "price[east]", "region", "", "rate/100", "rate + 1", "price[south] x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(z8w3m2q6(0, 0, ptr_arg(bad), ptr_arg(&bits)), 0);
    EXPECT_EQ(o2s9f4e1(0, 0, ptr_arg(bad), 0), 0);
  }
  EXPECT_EQ(b1l3j9g2(0, 0, 0, ptr_arg("rate")), 0) << "no output";

  // SETVAL reaches the values the next run starts from.
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=0.75"), 1);
  const int32_t rate = f6e8u2m3(0, ptr_arg("rate"), 0, 0);
  ASSERT_GT(rate, 0);
  EXPECT_EQ(o2s9f4e1(0, 0, ptr_arg("rate"), 0), rate);
  const int32_t offsets[] = {rate, 0, 1 << 30, -3};
  double doubles[4];
  float floats[4];
  EXPECT_EQ(h1k2m3x8(0, 4, ptr_arg(offsets), ptr_arg(doubles)), 4);
  EXPECT_EQ(doubles[0], 0.75);
  uint64_t na_bits;
  std::memcpy(&na_bits, &doubles[1], sizeof na_bits);
  EXPECT_EQ(na_bits, uint64_t(ENGINE_NA_DOUBLE_HIGH) << 32);
  EXPECT_EQ(std::memcmp(&doubles[1], &doubles[2], sizeof(double)), 0);
  EXPECT_EQ(m1w8q9c4(ptr_arg(offsets), 0, 4, ptr_arg(doubles)), 4);
  EXPECT_EQ(l7e4p3w8(ptr_arg(offsets), ptr_arg(floats), 4, 0), 4);
  EXPECT_EQ(floats[0], 0.75f);
  for (int i = 1; i < 4; ++i) {
    uint32_t b;
    std::memcpy(&b, &floats[i], sizeof b);
    EXPECT_EQ(b, ENGINE_NA_FLOAT_BITS);
  }
  EXPECT_EQ(x7c3e2w5(0, ptr_arg(floats), ptr_arg(offsets), 0), 0) << "nothing asked";
  EXPECT_EQ(x7c3e2w5(2, 0, ptr_arg(offsets), 0), 0) << "no output";
}

// Control values given by equations read as the run computes them, before
// a run and after one, as the numbers do.
TEST_F(InterfaceTwinsTest, ControlValuesGivenByEquationsReadAsComputed) {
  ASSERT_EQ(load(write_model("controls.qmf", settings_section(""),
                             "{UTF-8}\nstock = INTEG(1, 100) ~~|\nFINAL TIME = INITIAL TIME + 3 ~~|\n"
                             "INITIAL TIME = start ~~|\nstart = 1 ~~|\nSAVEPER = TIME STEP * 4 ~~|\n"
                             "TIME STEP = 1 / 2 ~~|\n")),
            1);
  const struct {
    const char* name;
    float value;
  } controls[] = {{"INITIAL TIME", 1}, {"FINAL TIME", 4}, {"TIME STEP", 0.5f}, {"SAVEPER", 2}};
  for (const char* when : {"before a run", "after a run"}) {
    SCOPED_TRACE(when);
    if (*when == 'a') {
      ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("controls") + "&MENU>RUN"), 1);
    }
    for (const auto& control : controls) {
      int32_t bits = 0;
      float value = 0;
      EXPECT_EQ(o0n2e3p5(0, ptr_arg(control.name), 0, ptr_arg(&bits)), 1) << control.name;
      std::memcpy(&value, &bits, sizeof value);
      EXPECT_EQ(value, control.value) << control.name;
    }
  }
}

TEST_F(InterfaceTwinsTest, QuietLevelAndStatusWord) {
  EXPECT_EQ(l3n8d0s8(0, 0, 0, 3), 3);
  EXPECT_EQ(message_quiet, 3);
  EXPECT_EQ(x7m3j2d9(0, 1, 0, 0), 1);
  EXPECT_EQ(message_quiet, 1);
  // An idle engine after a call has released its scratch memory.
  z8w2e4k5(ptr_arg("MENU>REDO_GRAPHS"), 0, 0);
  EXPECT_EQ(r8c3s1m2(0, 0, 0, 0), 0);
  EXPECT_EQ(b4s8w9c2(0, 0, 0, 0), 0);
  menu_busy_count = 1;
  EXPECT_EQ(r8c3s1m2(0, 0, 0, 0), 3);
  menu_busy_count = 0;
}

// A stepped run: started open after its initial values, stepped, finished
// with its run file written; it equals the run made in one go.
TEST_F(InterfaceTwinsTest, AStepppedRunEqualsAWholeRun) {
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("whole") + "&MENU>RUN"), 1);
  ASSERT_EQ(send("SIMULATE>RUNNAME|" + dir.file("stepped")), 1);
  EXPECT_EQ(v8m2u9w1(0, 1, 0, 0), -2) << "no run under way";
  EXPECT_EQ(f8d3x2m1(0, 0, 0, 0), -1);
  ASSERT_EQ(c9s8w3e6(0, 0, 0, 1), 1) << delvo_test::shown_errors_text(LEVEL_ERROR);
  EXPECT_EQ(r8c3s1m2(0, 0, 0, 0) & ENGINE_STATUS_CODE_MASK, 1);
  double time = -1;
  EXPECT_EQ(b1l3j9g2(0, ptr_arg(&time), 0, ptr_arg("Time")), 1);
  EXPECT_EQ(time, 0.0);
  EXPECT_EQ(v8m2u9w1(0, 3, 0, 0), 1);
  EXPECT_EQ(i3d7e8h1(0, 0, ptr_arg(&time), ptr_arg("Time")), 1);
  EXPECT_EQ(time, 3.0);
  EXPECT_EQ(b4s8w9c2(0, 0, 0, 0), 1);
  EXPECT_EQ(c9s8w3e6(0, 0, 0, 1), 0) << "one run at a time";
  EXPECT_EQ(i4d8v3b9(0, 0, -1, 0), 0) << "to the end";
  EXPECT_EQ(v8m2u9w1(0, 1, 0, 0), 0) << "nothing left";
  EXPECT_EQ(p1z3w5m2(0, 0, 0, 0), 1);
  EXPECT_EQ(run_phase, 0);
  EXPECT_EQ(r8c3s1m2(0, 0, 0, 0), 0);
  EXPECT_EQ(f8d3x2m1(0, 0, 0, 0), -1);
  EXPECT_EQ(info(10).front().find("stepped"), std::string::npos) << "after the kept run";
  const list displayed = info(10);
  ASSERT_EQ(displayed.size(), 2u);

  const int whole = open_run_file(dir.file("whole.qdf").c_str());
  const int stepped = open_run_file(dir.file("stepped.qdf").c_str());
  ASSERT_GE(whole, 0);
  ASSERT_GE(stepped, 0);
  EXPECT_EQ(run_series(stepped, "stock"), run_series(whole, "stock"));
  EXPECT_EQ(run_series(stepped, "stock").size(), 11u);
}

}  // namespace

namespace {

class InterfaceRunDataTest : public InterfaceTwinsTest {
 protected:
  // A whole run of the test model under `name`.
  void run_as(const char* name) {
    ASSERT_EQ(send(std::string("SIMULATE>RUNNAME|") + dir.file(name) + "&MENU>RUN"), 1)
        << delvo_test::shown_errors_text(LEVEL_ERROR);
  }
  std::string run_file(const char* name) { return dir.file(std::string(name) + ".qdf"); }
  std::vector<uint8_t> saved_state(const char* run, const float* time) {
    const std::string file = run_file(run);
    const int32_t size = z8s7g3l2(ptr_arg(file.c_str()), 0, ptr_arg(time), 0, 0, 0);
    if (size <= 0) return {};
    std::vector<uint8_t> block(size_t(size), 0xEE);
    EXPECT_EQ(a9v7l3j4(ptr_arg(block.data()), size, ptr_arg(time), ptr_arg(file.c_str())), size);
    EXPECT_EQ(z8s7g3l2(ptr_arg(file.c_str()), 0, ptr_arg(time), ptr_arg(block.data()), 0, size - 1), 0) << "one byte short";
    return block;
  }
};

TEST_F(InterfaceRunDataTest, SeriesFromARunFileCountsCutsAndReleases) {
  run_as("whole");
  const std::string file = run_file("whole");
  float times[32], values[32];
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), 0, 0, ptr_arg("stock"), 0, 0, 0, 0), 11) << "N = 0 counts";
  EXPECT_EQ(m2s0i8e3(0, ptr_arg("stock"), 0, ptr_arg(times), 3, ptr_arg(file.c_str()), ptr_arg(""), ptr_arg(values)), 3);
  EXPECT_EQ(times[2], 2.0f);
  EXPECT_EQ(values[0], 10.0f);
  EXPECT_EQ(values[1], 15.0f);
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), ptr_arg("Time"), 0, ptr_arg("price[south]"), 0, ptr_arg(times), 32, ptr_arg(values)), 1);
  EXPECT_EQ(values[0], 2.0f);
  // No series of that name: the payoff as one point at the last saved time.
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), 0, 0, ptr_arg("payoff"), 0, ptr_arg(times), 32, ptr_arg(values)), 1);
  EXPECT_EQ(times[0], 10.0f);
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), 0, 0, ptr_arg("nosuch"), 0, ptr_arg(times), 32, ptr_arg(values)), 0);
  EXPECT_EQ(b8e4k2l1(ptr_arg(dir.file("missing.qdf").c_str()), 0, 0, ptr_arg("stock"), 0, ptr_arg(times), 32, ptr_arg(values)), 0);
  // Without a run name: nothing outside a run or Flexitune.
  EXPECT_EQ(b8e4k2l1(0, 0, 0, ptr_arg("stock"), 0, ptr_arg(times), 32, ptr_arg(values)), 0);
  // An empty variable releases a run that no displayed run holds.
  ASSERT_GE(find_loaded_run(file.c_str()), 0);
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), 0, 0, ptr_arg(""), 0, 0, 0, 0), 0);
  EXPECT_GE(find_loaded_run(file.c_str()), 0) << "displayed";
  ASSERT_EQ(send("SPECIAL>CLEARRUNS"), 1);
  EXPECT_EQ(b8e4k2l1(ptr_arg(file.c_str()), 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_LT(find_loaded_run(file.c_str()), 0);
  // A sensitivity entry on an ordinary run.
  const float at = 5;
  EXPECT_EQ(m3k1q9e4(ptr_arg("stock"), 0, ptr_arg(values), ptr_arg(file.c_str()), ptr_arg(&at), 32, 0, 0), 0);
  EXPECT_EQ(z8e6w2t7(ptr_arg("stock"), ptr_arg(file.c_str()), ptr_arg(values), 0, ptr_arg(&at), 0, 0, 0), 0);
}

// A state saved from a run and restored makes the next run continue from it.
TEST_F(InterfaceRunDataTest, ASavedStateRestoredMakesTheNextRunContinue) {
  run_as("whole");
  const float at = 4;
  const std::vector<uint8_t> block = saved_state("whole", &at);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(block[8], 0xEE) << "the third word is left as it was";
  ASSERT_EQ(c8s1g3p8(0, 0, ptr_arg(block.data()), int32_t(block.size())), 1);
  EXPECT_EQ(value_of("Time"), 4.0f);
  run_as("resumed");
  const int whole = open_run_file(run_file("whole").c_str());
  const int resumed = open_run_file(run_file("resumed").c_str());
  const std::vector<float> full = run_series(whole, "stock");
  const std::vector<float> rest = run_series(resumed, "stock");
  ASSERT_EQ(rest.size(), 7u);
  EXPECT_EQ(std::vector<float>(full.begin() + 4, full.end()), rest);
  // The run after that starts at INITIAL TIME again.
  run_as("again");
  const int again = open_run_file(run_file("again").c_str());
  EXPECT_EQ(run_series(again, "stock"), full);
}

TEST_F(InterfaceRunDataTest, DamagedOrForeignStateBlocksChangeNothing) {
  run_as("whole");
  const std::vector<uint8_t> block = saved_state("whole", nullptr);
  ASSERT_FALSE(block.empty());
  ASSERT_EQ(send("SIMULATE>SETVAL|rate=0.75"), 1);
  // Cut at every length: each part is checked before it is read.
  for (size_t n = 0; n < block.size(); ++n)
    ASSERT_EQ(a8e6w2m4(ptr_arg(block.data()), 0, 0, int32_t(n)), 0) << n;
  // Wrong counts, version, identity or trailing signature.
  for (size_t at : {size_t(0), size_t(4), size_t(20), size_t(88), size_t(92), size_t(96), size_t(100),
                    block.size() - 1}) {
    std::vector<uint8_t> bad = block;
    bad[at] ^= 0x5A;
    EXPECT_EQ(c8s1g3p8(0, 0, ptr_arg(bad.data()), int32_t(bad.size())), 0) << at;
  }
  EXPECT_EQ(c8s1g3p8(0, 0, 0, 1000), 0) << "no block";
  EXPECT_EQ(value_of("rate"), 0.75f) << "the working values kept";
  // A time the run does not have, and a run of another model.
  const float beyond = 50;
  EXPECT_TRUE(saved_state("whole", &beyond).empty());
  ASSERT_EQ(load(write_model("other.qmf", settings_section(""),
                             "{UTF-8}\nx = 1 ~~|\nFINAL TIME = 3 ~~|\nINITIAL TIME = 0 ~~|\n"
                             "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")), 1);
  EXPECT_TRUE(saved_state("whole", nullptr).empty());
  EXPECT_EQ(c8s1g3p8(0, 0, ptr_arg(block.data()), int32_t(block.size())), 0);
}

}  // namespace

namespace {

// Delvo's run kinds as its core object drives them through the twins.
class DelvoSequencesTest : public InterfaceTwinsTest {
 protected:
  int32_t status() { return b4s8w9c2(0, 0, 0, 0); }
  // A command through the command twin, which ends as every engine call.
  int cmd(const std::string& text) { return z8w2e4k5(ptr_arg(text.c_str()), 0, 0); }
  std::vector<float> stock_of(const char* name) {
    const int run = open_run_file(dir.file(std::string(name) + ".qdf").c_str());
    if (run < 0) return {};
    std::vector<float> values = run_series(run, "stock");
    close_loaded_run(run);
    return values;
  }
  void TearDown() override {
    end_interactive_run();
    InterfaceTwinsTest::TearDown();
  }
};

TEST_F(DelvoSequencesTest, IntervalRunsRunToTheEndAndFlexitune) {
  ASSERT_EQ(cmd("SIMULATE>RUNNAME|" + dir.file("whole") + "&MENU>RUN"), 1);
  const std::vector<float> whole = stock_of("whole");

  // Kind 1: an interval of 4 steps per call while the status is 1, until
  // the run reaches its end, which the finish then writes.
  ASSERT_EQ(cmd("SIMULATE>RUNNAME|" + dir.file("intervals")), 1);
  ASSERT_EQ(status(), 0);
  ASSERT_EQ(m1e3q7p4(0, 0, 0, 1), 1);
  int last = 1;
  int intervals = 1;
  while (status() == 1 && last == 1) {
    for (int i = 0; i < 4 && last == 1; ++i) last = i4d8v3b9(0, 0, 1, 0);
    ++intervals;
  }
  EXPECT_EQ(last, 0) << "the run reached its end";
  EXPECT_EQ(intervals, 4);
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(p1z3w5m2(0, 0, 0, 0), 1);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(stock_of("intervals"), whole);

  // Kind 2: started and continued by the save step (1 here) until a result
  // other than 1, then stopped.
  ASSERT_EQ(cmd("SIMULATE>RUNNAME|" + dir.file("to_end")), 1);
  ASSERT_EQ(m1e3q7p4(0, 0, 0, 1), 1);
  int steps = 0;
  while (i4d8v3b9(0, 0, 1, 0) == 1) ++steps;
  EXPECT_EQ(steps, 9);
  if (status() == 1) {
    EXPECT_EQ(p1z3w5m2(0, 0, 0, 0), 1);
  }
  EXPECT_EQ(stock_of("to_end"), whole);

  // Kind 6: Flexitune started by command; its status carries the automatic
  // setting; the stop finds no stepped run and ends it by STOPSIM.
  ASSERT_EQ(cmd("SIMULATE>RUNNAME|" + dir.file("tuned")), 1);
  ASSERT_EQ(z8w2e4k5(ptr_arg("MENU>FLEXITUNE|O"), 0, 0), 1);
  ASSERT_EQ(z8w2e4k5(ptr_arg("FLEXITUNE>GO"), 0, 0), 1);
  ASSERT_EQ(z8w2e4k5(ptr_arg("FLEXITUNE>AUTO|1"), 0, 0), 1);
  EXPECT_EQ(status(), ENGINE_STATUS_AUTO_ON);
  ASSERT_EQ(z8w2e4k5(ptr_arg("FLEXITUNE>AUTO|0"), 0, 0), 1);
  EXPECT_EQ(status(), ENGINE_STATUS_AUTO_OFF);
  EXPECT_EQ(m1e3q7p4(0, 0, 0, 1), 0) << "no stepped run while Flexitune is on";
  EXPECT_EQ(i4d8v3b9(0, 0, 1, 0), 2) << "the prepared run does not step";
  ASSERT_EQ(z8w2e4k5(ptr_arg("SPECIAL>STOPSIM"), 0, 0), 1);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(stock_of("tuned"), whole);
}

// The finish twin ends Flexitune as STOPSIM does: the last re-run written.
TEST_F(DelvoSequencesTest, TheFinishTwinEndsFlexitune) {
  ASSERT_EQ(cmd("SIMULATE>RUNNAME|" + dir.file("tuned") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO&FLEXITUNE>AUTO|1"), 1);
  ASSERT_EQ(cmd("SIMULATE>SETVAL|rate=0"), 1);
  EXPECT_EQ(f8d3x2m1(0, 0, 0, 0), 1);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(stock_of("tuned"), std::vector<float>(11, 10.0f));
  EXPECT_EQ(value_of("rate"), 0.5f) << "the model's own value for the next run";
}

}  // namespace
