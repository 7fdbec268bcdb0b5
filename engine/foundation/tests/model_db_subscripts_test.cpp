// Subscript selection over the range records of a model: the table of
// families, the selection commands and their errors.
#include <string>
#include <vector>

#include "engine/foundation/tests/model_db_test_support.h"

namespace {

// Drives subscript selection on a small range table written by hand, with region as the head of a
// family and coast as a sub-range of it. The selection lives in the VF_SELECTED flags of the
// element variables, which selected() reads back as text. Tests build the table of families first
// and then apply commands; a command queued earlier waits for that build.
class SubscriptSelectionTest : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    model = model_create("m", 0);
    table = hblock_create(16, 0, false);
    hblock_alloc(table, 1, false);  // the marker item at word 5
    model_set_block(model, MDB_RANGE_TABLE, table);
    // region must come before coast: it gives south slot 1 and east slot 2, which coast then finds
    // already set.
    region = range("region", {"north", "south", "east"});
    // A sub-range shares the family of region and heads nothing.
    coast = range("coast", {"south", "east"});
    // Word 0 of a record names the family head. range() wrote coast itself there, and this
    // replaces it with region.
    hblock_words(table)[var_record(model, coast)[VR_RANGE]] = static_cast<uint32_t>(region);
    x = symtab_insert(model, "x");
  }

  // A range with its record (head itself, n elements, no mappings).
  int32_t range(const char* name, std::vector<const char*> elements) {
    int32_t r = symtab_insert(model, name);
    // The size is in bytes but the result is used as a word index: region takes 4 * (3 + 3) = 24
    // bytes, six words from at.
    uint32_t at = hblock_alloc(table, static_cast<uint32_t>(4 * (3 + elements.size())), false);
    std::vector<uint32_t> record = {static_cast<uint32_t>(r), static_cast<uint32_t>(elements.size()), 0};
    for (size_t i = 0; i < elements.size(); ++i) {
      int32_t e = symtab_insert(model, elements[i]);
      // Only the first range to name an element sets its record and slot, so south keeps slot 1
      // although it stands first in coast.
      if (var_kind_of(model, e) != KIND_ELEMENT) {
        var_kind_of(model, e) = KIND_ELEMENT;
        var_record(model, e)[VR_RANGE] = at;
        var_record(model, e)[VR_SLOT] = static_cast<uint32_t>(i);
      }
      record.push_back(static_cast<uint32_t>(e));
    }
    for (size_t i = 0; i < record.size(); ++i) hblock_words(table)[at + i] = record[i];
    var_kind_of(model, r) = KIND_RANGE;
    var_record(model, r)[VR_RANGE] = at;
    return r;
  }

  std::string selected() {
    std::string names;
    // Names come out in the order of region's record, whatever order they were selected in, each
    // followed by a blank.
    for (int32_t e : range_elements(model, region))
      if (var_flags_of(model, e) & VF_SELECTED) names += std::string(var_name(model, e)) + " ";
    return names;
  }

  int apply(const char* command, std::vector<const char*> arguments) {
    return apply_subscript_selection(model, command, static_cast<int32_t>(arguments.size()), arguments.data());
  }

  handle_block table = 0;
  int32_t region = 0, coast = 0, x = 0;
};

TEST_F(SubscriptSelectionTest, TableListsFamilyHeads) {
  // The result counts families, not ranges, so coast adds nothing. Mode 0 leaves the selection as
  // it is.
  EXPECT_EQ(build_subscript_range_table(model, 0), 1);
  const auto& entries = model_parts_of(model)->subscript_ranges;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].range, region);
  EXPECT_EQ(entries[0].element_count, 3);
  EXPECT_EQ(entries[0].selected_count, 0);
  EXPECT_EQ(selected(), "");

  build_subscript_range_table(model, 1);
  EXPECT_EQ(selected(), "north ") << "a family with nothing selected gets its first element";
  EXPECT_EQ(model_parts_of(model)->subscript_ranges[0].selected_count, 1);
}

TEST_F(SubscriptSelectionTest, SelectionCommands) {
  build_subscript_range_table(model, 0);
  struct command_case {
    const char* command;
    std::vector<const char*> arguments;
    const char* after;
  } cases[] = {
      {"+region", {"south"}, "south "},
      {"+region", {"coast"}, "south east "},
      {"-region", {"EAST"}, "south "},
      {"region", {"north"}, "north "},
      {"region", {"region"}, "north south east "},
      {"-region", {"coast", "north"}, ""},
  };
  // The rows share one selection and must run in this order: south, then coast adds east, then
  // EAST is removed whatever its case, then the unsigned command replaces south with north.
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.command, c.arguments), 1) << c.command;
    EXPECT_EQ(selected(), c.after) << c.command << " " << c.arguments[0];
  }
  // The last row removed all three elements, and the count kept in the table must follow the flags
  // down to 0.
  EXPECT_EQ(model_parts_of(model)->subscript_ranges[0].selected_count, 0);
}

TEST_F(SubscriptSelectionTest, SelectionErrors) {
  build_subscript_range_table(model, 0);
  struct error_case {
    const char* command;
    std::vector<const char*> arguments;
    const char* message;
  } cases[] = {
      {"+x", {"north"}, "\"x\" is not a subscript range"},
      {"nothing", {"north"}, "\"nothing\" is not a subscript range"},
      {"+region", {"x"}, "\"x\" is not a subscript"},
      {"+region", {"nowhere"}, "Unknown subscript or element name"},
  };
  for (const auto& c : cases) {
    // Old messages would satisfy the check below, so each row starts with none.
    clear_shown_messages();
    EXPECT_EQ(apply(c.command, c.arguments), 0) << c.command;
    EXPECT_TRUE(message_shown(c.message)) << c.message;
  }
  clear_shown_messages();
  // The table holds a single family, so index 1 names no entry.
  EXPECT_EQ(open_subscript_dialog(1, model_parts_of(model)->info, model), 0);
  EXPECT_TRUE(message_shown("There is no such subscript range"));

  // The choice among ranges names the range; with none there is no choice.
  std::string offered;
  text_responder = [&](const char* prompt, const char* default_text) -> const char* {
    offered = std::string(prompt) + "|" + default_text;
    return "region";
  };
  EXPECT_EQ(apply("?Pick one", {}), 0) << "the element dialog needs the engine's windows";
  // The call returns 0 here and also when no range exists, so the recorded prompt is what proves
  // the choice was offered. The "?" is taken off and the rest is the prompt.
  EXPECT_EQ(offered, "Pick one|region");
  // Detaching the block makes the rebuild find no ranges, which leads to the other message.
  model_word_of(model, MDB_RANGE_TABLE) = 0;
  build_subscript_range_table(model, 0);
  clear_shown_messages();
  EXPECT_EQ(apply("?Pick one", {}), 0);
  EXPECT_TRUE(message_shown("No subscript range matches"));
  model_word_of(model, MDB_RANGE_TABLE) = table;
}

TEST_F(SubscriptSelectionTest, PendingCommandsRunAfterTheTable) {
  const char* arguments[] = {"east"};
  // No table has been built yet, so the command can only wait; the build below runs it and empties
  // the list.
  queue_subscript_selection(model, "region", 1, arguments);
  build_subscript_range_table(model, 2);
  EXPECT_EQ(selected(), "east ");
  EXPECT_TRUE(model_parts_of(model)->pending_selections.empty());
}

TEST_F(SubscriptSelectionTest, RecordsThatDoNotFitTheTableAreSkipped) {
  // Word 1 of the record is its element count. This one runs far past the block, so region is
  // skipped, and coast cannot take its place because it heads no family.
  hblock_words(table)[var_record(model, region)[VR_RANGE] + 1] = 0x7FFFFFFF;  // element count
  EXPECT_EQ(build_subscript_range_table(model, 1), 0);
  EXPECT_TRUE(range_elements(model, region).empty());
  // Now the position of the record itself lies outside the table, so not even its count can be
  // read.
  var_record(model, region)[VR_RANGE] = 0xFFFFFFF0u;
  EXPECT_TRUE(range_elements(model, region).empty());
}

}  // namespace
