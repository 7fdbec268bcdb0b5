// Element names of variables and the labels of the bar-type tools, on a
// model loaded through the command language.
#include <string>
#include <vector>

#include "engine/analysis/labels_elements.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/workbench.h"

namespace {

// Two elements of region times three of product give cost six elements, so the order of its names
// shows which subscript runs fastest. The variable unused has no subscripts and can take the
// workbench without narrowing cost.
const char* const ELEMENTS_MODEL =
    "{UTF-8}\n"
    "region : north, south ~~|\n"
    "product : a, b, c ~~|\n"
    "cost[region, product] = 1 ~~|\n"
    "unused = 2 ~~|\n"
    "FINAL TIME = 1 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// Copies the strings, so the result stays valid after scratch_release_all. A null array gives an
// empty list whatever the count says.
std::vector<std::string> texts(char** array, int count) {
  std::vector<std::string> out;
  for (int i = 0; array && i < count; ++i) out.push_back(array[i]);
  return out;
}

class LabelsElementsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("e.qmf", settings_section(""), ELEMENTS_MODEL)), 1);
    // Drops whatever the load reported, so that a test expecting no messages sees only its own.
    clear_shown_messages();
  }
  void TearDown() override {
    scratch_release_all();
    CommandTest::TearDown();
  }
  int32_t symbol(const char* name) { return symtab_lookup(current_model, name); }
  std::vector<std::string> element_names(const char* variable, int mode = ELEMENTS_PROPER) {
    // Starts null, so a call that stores no array reads back as an empty list through texts.
    char** names = nullptr;
    int n = variable_element_names(current_model, symbol(variable), &names, mode);
    return texts(names, n);
  }
};

TEST_F(LabelsElementsTest, ElementNamesLastSubscriptFastest) {
  ASSERT_EQ(select_workbench_variable("unused", 0, -1, -2, 0, 0), 1);
  EXPECT_EQ(element_names("cost"), (std::vector<std::string>{"cost[north,a]", "cost[north,b]", "cost[north,c]",
                                                              "cost[south,a]", "cost[south,b]", "cost[south,c]"}));
  EXPECT_EQ(element_names("cost", ELEMENTS_ALL).size(), 6u);
  EXPECT_EQ(element_names("unused"), std::vector<std::string>{"unused"});
  // The workbench variable's choice of a family stands in for its range.
  ASSERT_EQ(select_workbench_variable("cost[south]", 0, -1, -2, 0, 0), 1);
  // With south chosen in the workbench only product is still free, so 1 * 3 names come back in
  // place of the 2 * 3 above.
  EXPECT_EQ(element_names("cost"), (std::vector<std::string>{"cost[south,a]", "cost[south,b]", "cost[south,c]"}));
  EXPECT_EQ(variable_element_names(current_model, 0, nullptr, ELEMENTS_PROPER), 0);
}

TEST_F(LabelsElementsTest, BarLabels) {
  // A prefix, a label and a suffix join to a full element name: "cost[" + "north" + ",b]" is
  // cost[north,b]. Subscripts that are fixed go into the prefix or suffix while others are free;
  // when all are fixed, as in cost[south,c], they stay in the label.
  struct label_case {
    const char* reference;  // null: the workbench variable "cost[north]"
    int count;
    const char* prefix;
    const char* suffix;
    std::vector<std::string> labels;  // with the last label naming the ranges
    const char* range;                // "" for none
    std::vector<int32_t> numbers;
  } cases[] = {
      {nullptr, 3, "cost[north,", "]", {"a", "b", "c", "product"}, "product", {1, 2, 3}},
      {"cost[region, b]", 2, "cost[", ",b]", {"north", "south", "region"}, "region", {1, 2}},
      {"cost[region,product]",
       6,
       "cost[",
       "]",
       {"north,a", "north,b", "north,c", "south,a", "south,b", "south,c", "region,product"},
       "",
       {}},
      {"cost[south,c]", 1, "cost[", "]", {"south,c", "south,c"}, "", {}},
      {"unused", 1, "", "", {"unused", "unused"}, "", {}},
  };
  // Has to come before the loop, because the case with a null reference takes its variable from
  // the workbench.
  ASSERT_EQ(select_workbench_variable("cost[north]", 0, -1, -2, 0, 0), 1);
  for (const label_case& c : cases) {
    SCOPED_TRACE(c.reference ? c.reference : "workbench");
    char* prefix = nullptr;
    char* suffix = nullptr;
    char** labels = nullptr;
    // Starts at -1, which no case expects, so an expected 0 shows that the call did write the
    // range.
    int32_t range = -1;
    int32_t* numbers = nullptr;
    int n = subscript_label_lists(c.reference, &prefix, &suffix, &labels, &range, &numbers);
    // Stops on a wrong count, since the checks below read n + 1 labels and n numbers.
    ASSERT_EQ(n, c.count);
    EXPECT_STREQ(prefix, c.prefix);
    EXPECT_STREQ(suffix, c.suffix);
    // One label more than the count is read: for cost[region, b] n is 2 and the third label is
    // region.
    EXPECT_EQ(texts(labels, n + 1), c.labels);
    // A range symbol is expected only where exactly one subscript is free; with two free or none
    // the range is 0.
    EXPECT_EQ(range, *c.range ? symbol(c.range) : 0);
    // A null numbers array counts as the empty list that the cases without a range expect.
    EXPECT_EQ(numbers ? std::vector<int32_t>(numbers, numbers + n) : std::vector<int32_t>{}, c.numbers);
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(LabelsElementsTest, BadReferencesReportAndGiveNothing) {
  struct bad_case {
    const char* reference;
    int message;
  } cases[] = {
      {"nosuch", 2124},
      {"cost[north]", 2125},
      {"cost[north, zz]", 2125},
      {"cost[north, unused]", 2126},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.reference);
    // Cleared for each case, so that a message left by the case before cannot satisfy the check.
    clear_shown_messages();
    char** labels = nullptr;
    EXPECT_EQ(subscript_label_lists(c.reference, nullptr, nullptr, &labels, nullptr, nullptr), 0);
    EXPECT_EQ(labels, nullptr);
    EXPECT_TRUE(shown_number(c.message));
    // Under a recovery point the report returns there.
    EXPECT_EQ(run_with_error_recovery([&] { subscript_label_lists(c.reference, nullptr, nullptr, &labels, nullptr, nullptr); }),
              LEVEL_RECOVER);
  }
  // Without a workbench variable there is nothing to label, and nothing is said.
  workbench = {};
  // The last bad reference left its reports behind, and the check below wants an empty list.
  clear_shown_messages();
  EXPECT_EQ(subscript_label_lists(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
