// The workbench variable: chosen after loading, chosen from text with
// elements, ranges, groups and parentheses, and the selection list.
#include <algorithm>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/workbench.h"
#include "engine/simulation/tool_windows.h"

namespace {

// Each case starts by writing and loading this small model, then drives the workbench with command
// text or direct calls and compares the variable's name, the selection list and the recorded
// window messages. The steps inside a case build on each other, since a failed or group choice is
// judged by the variable that an earlier step left in place. The panel case replaces the shared
// panel links with recorders and puts the kept ones back at its end. The last case builds and
// loads its own file, in which each variable is hidden.
const char* const WORKBENCH_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "product : a, b ~~|\n"
    "cost[region, product] = 1 ~~|\n"
    "unused = 2 ~~|\n"
    "********************************************************\n"
    "\t.Costs\n"
    "********************************************************~\n"
    "\t\tThe costs.\n"
    "\t|\n"
    "member one = 3 ~~|\n"
    "member two = 4 ~~|\n"
    "FINAL TIME = 1 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

class WorkbenchTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("w.qmf", settings_section(""), WORKBENCH_MODEL)), 1);
    clear_shown_messages();
  }
};

TEST_F(WorkbenchTest, FirstVisibleVariableAfterLoading) {
  int32_t first = 0;
  // Works out the expected variable separately from the engine: the first in list order that has
  // one of the accepted kinds and is not hidden. Flag 0x2000 is the one that AllHiddenReports2049
  // sets on each variable.
  for (int32_t i = 0; i < variable_count(current_model) && !first; ++i) {
    int32_t v = variable_list(current_model)[i];
    uint8_t kind = var_kind_of(current_model, v);
    if ((kind == 5 || kind == 8 || kind == 11 || kind == 17 || (kind >= 22 && kind <= 24)) &&
        !(var_flags_of(current_model, v) & 0x2000))
      first = v;
  }
  ASSERT_NE(first, 0);
  EXPECT_EQ(workbench.variable, first);
  EXPECT_EQ(settings().workbench_variable, workbench_variable_name(-1));
}

TEST_F(WorkbenchTest, ChosenFromText) {
  struct choice_case {
    const char* text;
    int result;
    const char* name;  // the workbench variable's name afterwards
  };
  // The order of the rows matters: "nosuch" and "Costs" expect "unused" because the row before
  // them chose it. An element given alone goes to the position of its own range, so b, an element
  // of product, gives cost[?,b], with ? for the subscript left open.
  const choice_case cases[] = {
      {"cost[north]", 1, "cost[north,?]"},
      {"cost[b]", 1, "cost[?,b]"},
      {"cost[region, a]", 1, "cost[region,a]"},
      {"(cost[south, b])", 1, "cost[south,b]"},
      {"cost", 1, "cost[?,?]"},
      {"<unused>", 1, "unused"},
      {"nosuch", 0, "unused"},
      {"Costs", 1, "unused"},  // a group fills the list and keeps the variable
  };
  for (const choice_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run_command_text((std::string("SPECIAL>SETWBITEM|") + c.text).c_str()), c.result);
    EXPECT_EQ(workbench_variable_name(-1), c.name);
  }
  // Reads the list that the last row, the group Costs, left behind, so no other selection may come
  // between.
  bool member_listed = false;
  for (const panel_list_entry& e : panel_long_list) member_listed |= e.name == "member one" && e.selected;
  EXPECT_TRUE(member_listed);
  // The callback window hears of every change of the workbench variable.
  clear_posted_window_messages();
  // The log was emptied just before, so whatever it holds after the next call comes from that
  // selection and not from the rows above.
  set_callback_window(42);
  EXPECT_EQ(select_workbench_variable("cost[a]", 0, -1, 0, 0, 0), 1);
  ASSERT_FALSE(posted_window_messages().empty());
  EXPECT_EQ(posted_window_messages().back().window, 42u);
  // The registered window is kept outside the fixture and would otherwise stay set for later
  // tests.
  set_callback_window(0);
  // VARSELECT: the list of the model's variables; a cancelled choice fails.
  list_responder = [](const char*, const std::vector<std::string>& names) {
    // The responder answers with the position of the chosen name in the offered list.
    return int(std::find(names.begin(), names.end(), "member two") - names.begin());
  };
  EXPECT_EQ(run_command_text("SPECIAL>VARSELECT|Pick one"), 1);
  EXPECT_EQ(workbench_variable_name(-1), "member two");
  // Without a responder the choice counts as cancelled, and the variable chosen before must
  // survive it.
  list_responder = nullptr;
  EXPECT_EQ(run_command_text("SPECIAL>VARSELECT|Pick one"), 0);
  EXPECT_EQ(workbench_variable_name(-1), "member two");
  // No name clears it.
  EXPECT_EQ(run_command_text("SPECIAL>SETWBITEM|"), 1);
  EXPECT_EQ(workbench_variable_name(-1), "");
}

TEST_F(WorkbenchTest, ListsByRangePatternAndGroup) {
  EXPECT_EQ(select_workbench_variable("region", 0, -1, 1, 0, 0), 1);  // cost alone uses region
  ASSERT_EQ(panel_long_list.size(), 1u);
  EXPECT_EQ(panel_long_list[0].name, "cost");
  // The pattern matches without regard to case and takes an underscore for a space, so MEMBER_*
  // finds "member one" and "member two".
  EXPECT_EQ(fill_variables_matching(current_model, "MEMBER_*", false, false), 2);
  EXPECT_EQ(fill_variables_matching(current_model, "zz*", false, false), 0);
  EXPECT_TRUE(shown_number(2050));
  EXPECT_GE(fill_variables_by_kind(current_model, 23), 4);
  // The symbol table holds the group under its name with the leading dot, while SETWBITEM above
  // takes it without.
  int32_t group = symtab_lookup(current_model, ".Costs");
  ASSERT_GT(group, 0);
  std::vector<int32_t> members;
  EXPECT_GE(group_members(current_model, group, &members), 2);
}

// What the stand-in control panel was told.
struct panel_stand_in {
  std::vector<std::string> shown;
  bool first_filter = false;
  int made_inactive = 0;
};
// The recording lambdas capture nothing, so what they are told goes into this object at namespace
// scope; the test resets it before use.
panel_stand_in workbench_panel;

TEST_F(WorkbenchTest, PanelListFollowsTheSelectionList) {
  const panel_list_services kept = panel_list_links;
  workbench_panel = {};
  panel_list_links.show = [](const std::vector<panel_list_entry>& entries, bool first_filter) {
    workbench_panel.shown.clear();
    for (const panel_list_entry& e : entries) workbench_panel.shown.push_back(e.name);
    workbench_panel.first_filter = first_filter;
  };
  panel_list_links.make_inactive = [] { ++workbench_panel.made_inactive; };

  EXPECT_EQ(fill_variables_matching(current_model, "MEMBER_*", false, false), 2);
  EXPECT_EQ(workbench_panel.shown, (std::vector<std::string>{"member one", "member two"}));
  EXPECT_TRUE(workbench_panel.first_filter) << "a pattern list is a list of every kind";
  // Returns the number of entries, and the false given here reaches the panel as first_filter,
  // where the pattern list above passed true.
  EXPECT_EQ(fill_panel_long_list({"x"}, false), 1);
  EXPECT_FALSE(workbench_panel.first_filter);
  // Emptied: the panel's list goes inactive once, however often it is
  // emptied, until it was filled again; the engine's list is empty each time.
  EXPECT_EQ(fill_panel_long_list({}, false), 0);
  EXPECT_EQ(fill_panel_long_list({}, false), 0);
  EXPECT_EQ(workbench_panel.made_inactive, 1);
  EXPECT_TRUE(panel_long_list.empty());
  fill_panel_long_list({"x"}, false);
  fill_panel_long_list({}, false);
  EXPECT_EQ(workbench_panel.made_inactive, 2);
  // Loading a model empties it.
  fill_panel_long_list({"x"}, false);
  // The list was filled again just before, so this load brings the third change to inactive, after
  // one for the two empty fills in a row and one for the refill and emptying.
  ASSERT_EQ(load(dir.file("w.qmf")), 1);
  EXPECT_EQ(workbench_panel.made_inactive, 3);
  panel_list_links = kept;
}

TEST_F(WorkbenchTest, AllHiddenReports2049) {
  std::vector<model_builder::build_error> errors;
  model_db built = model_builder::build_model_from_text(WORKBENCH_MODEL, "h.qmf", &errors, nullptr, {true});
  ASSERT_NE(built, 0u);
  // The flags are set before the file is written, so they travel with it and the load finds no
  // variable it may choose.
  for (int32_t i = 0; i < variable_count(built); ++i) var_flags_of(built, variable_list(built)[i]) |= 0x2000;
  std::string error;
  ASSERT_TRUE(model_builder::write_model_file(built, dir.file("h.qmf"), settings_section(""), &error)) << error;
  model_free(built);
  clear_shown_messages();
  load(dir.file("h.qmf"));
  EXPECT_TRUE(shown_number(2049));
  // SetUp had already chosen a variable from the visible model, so the empty name shows that the
  // load did not leave the old choice standing.
  EXPECT_EQ(workbench_variable_name(-1), "");
}

}  // namespace
