// References resolved to the value they name: elements and ranges, the
// kinds of compiled models, lookups behind WITH LOOKUP, constants that data
// use, and texts of any length.
#include <string>

#include "engine/equations/reference_resolve.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

// Each equation serves some test below. The elements of price follow each other in range order,
// and grid runs row by row with the last subscript fastest, so grid[east,b] lies 2 * 2 + 1 = 5
// places after grid[north,a]. The table inside y gets a variable of its own, named #y LOOKUP#, and
// d := c * 2 is what makes c a constant that data use.
const char* const RESOLVE_MODEL =
    "{UTF-8}\n"
    "region : north, south, east ~~|\n"
    "price[region] = 1, 2, 3 ~ Dmnl ~|\n"
    "product : a, b ~~|\n"
    "grid[region, product] = 1, 2; 3, 4; 5, 6; ~ Dmnl ~|\n"
    "x = 2 ~ Dmnl ~|\n"
    "y = WITH LOOKUP(x, ((0,0),(10,20))) ~ Dmnl ~|\n"
    "tab((0,0),(1,1)) ~ Dmnl ~|\n"
    "c = 3 ~ Dmnl ~|\n"
    "d := c * 2 ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class ReferenceResolveTest : public CommandTest {
 protected:
  // A failed load ends the test before its body runs; the joined messages are put in the failure
  // text because the return value alone doesn't tell which equation was refused.
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("r.qmf", settings_section(""), RESOLVE_MODEL)), 1) << [] {
      std::string all;
      for (const shown_message& m : shown_messages()) all += m.text + "\n";
      return all;
    }();
  }
  // Returns the kind of the variable, or 0 when the text names nothing usable. The index is preset
  // to -1, so a caller can tell an index that was set from one left alone.
  int resolve(const std::string& text, int32_t* index, bool ranges = false, int mode = RESOLVE_PLAIN) {
    *index = -1;
    return resolve_variable_reference(current_model, text.c_str(), nullptr, index, ranges, mode);
  }
  // For references that must resolve. A failure is recorded but doesn't stop the test, and the
  // index returned is then the preset -1.
  int32_t index_of(const char* text) {
    int32_t index;
    EXPECT_NE(resolve(text, &index), 0) << text;
    return index;
  }
  // Leaves just the given element selected in the range; a null element passes a count of 0 and so
  // empties the selection.
  void select_only(const char* range, const char* element) {
    const char* args[] = {element};
    ASSERT_EQ(apply_subscript_selection(current_model, range, element ? 1 : 0, element ? args : nullptr), 1);
  }
};

TEST_F(ReferenceResolveTest, ElementsRangesAndKinds) {
  // The first elements serve as bases: the expected indexes in the table are offsets from them, so
  // the test doesn't depend on where the model places its values.
  const int32_t price = index_of("price[north]");
  const int32_t grid = index_of("grid[north,a]");
  // With south selected, grid[region, b] means grid[south,b], which is 1 * 2 + 1 = 3 places after
  // the base.
  select_only("region", "south");
  struct reference_case {
    const char* text;
    bool ranges;
    int kind;
    int32_t index;  // -1: not set
  } cases[] = {
      {"x", false, KIND_CONSTANT, index_of("x")},
      {"price[east]", false, KIND_CONSTANT, price + 2},
      {"\"price\"[ south ]", false, KIND_CONSTANT, price + 1},
      {"grid[east, b]", false, KIND_CONSTANT, grid + 5},
      {"grid[b, east]", false, 0, -1},                    // elements of the wrong families
      {"price[region]", true, KIND_CONSTANT, price + 1},  // the range's selected element
      {"grid[region, b]", true, KIND_CONSTANT, grid + 3},
      {"price[region]", false, 0, -1},                    // ranges not allowed
      {"price", false, 0, -1},                            // too few subscripts
      {"x[north]", false, 0, -1},                         // too many
      {"price[north, south]", false, 0, -1},
      {"price[x]", false, 0, -1},                         // not an element
      {"price[south", false, 0, -1},                      // incomplete
      {"nothing", false, 0, -1},
      {"", false, 0, -1},
      {"tab", false, KIND_LOOKUP, -2},
      {"y", false, KIND_AUXILIARY, -2},
  };
  for (const reference_case& c : cases) {
    int32_t index;
    EXPECT_EQ(resolve(c.text, &index, c.ranges), c.kind) << c.text;
    // A negative expectation skips this comparison. The rows with -2 do resolve, but only their
    // kind is checked.
    if (c.index >= 0) {
      EXPECT_EQ(index, c.index) << c.text;
    }
    if (c.kind == 0) {
      EXPECT_EQ(index, -1) << c.text << ": nothing is set on failure";
    }
  }
}

TEST_F(ReferenceResolveTest, RangeWithoutSelectedElementFails) {
  // The range itself is allowed here, so the empty selection is the one reason left for the
  // failure. Selecting east afterwards makes the same text resolve.
  select_only("region", nullptr);
  int32_t index;
  EXPECT_EQ(resolve("price[region]", &index, true), 0);
  select_only("region", "east");
  EXPECT_EQ(resolve("price[region]", &index, true), KIND_CONSTANT);
  EXPECT_EQ(index, index_of("price[east]"));
}

TEST_F(ReferenceResolveTest, WithLookupStandsForItsTableInLookupMode) {
  int32_t lookup;
  // The table's own name gives the index that y must yield in lookup mode.
  ASSERT_EQ(resolve("#y LOOKUP#", &lookup), KIND_LOOKUP);
  int32_t index;
  EXPECT_EQ(resolve("y", &index, false, RESOLVE_LOOKUPS), KIND_LOOKUP);
  EXPECT_EQ(index, lookup);
  EXPECT_EQ(resolve("y", &index, false, RESOLVE_CHANGE), KIND_AUXILIARY) << "only the lookup mode follows the table";
}

TEST_F(ReferenceResolveTest, ConstantThatDataUseIsRefusedForChanges) {
  int32_t index;
  // The plain mode finds c, which shows that the refusal below comes from the mode and not from
  // the name.
  EXPECT_EQ(resolve("c", &index, false, RESOLVE_PLAIN), KIND_CONSTANT);
  clear_shown_messages();
  EXPECT_EQ(resolve("c", &index, false, RESOLVE_CHANGE), 0);
  EXPECT_TRUE(shown_number(1922));
  // SETVAL changes values: the constant keeps its value.
  float before = value_of("c");
  EXPECT_EQ(run_command_text("SIMULATE>SETVAL|c=9"), 0);
  EXPECT_EQ(value_of("c"), before);
  // No data equation uses x, so the same command succeeds on it.
  EXPECT_EQ(run_command_text("SIMULATE>SETVAL|x=9"), 1);
  EXPECT_EQ(value_of("x"), 9.0f);
}

TEST_F(ReferenceResolveTest, TextsOfAnyLength) {
  int32_t index;
  EXPECT_EQ(resolve(std::string(5000, 'a'), &index), 0);
  EXPECT_EQ(resolve("price[" + std::string(3000, 'n') + "]", &index), 0);
  // The blanks before the closing bracket don't count as part of the element's name, however many
  // there are.
  std::string padded = "price[east" + std::string(1000, ' ') + "]";
  EXPECT_EQ(resolve(padded, &index), KIND_CONSTANT);
  EXPECT_EQ(index, index_of("price[east]"));
}

}  // namespace
