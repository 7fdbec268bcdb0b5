// Element names, slot owners, units texts and the marked-name mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// A model whose variable "m" has two dimensions, families r (a0, a1) and
// s (b0, b1, b2), with a descriptor and range records made by hand, as the
// compile pass would leave them.
struct two_dimension_model {
  model_db model = 0;
  int32_t m = 0;
  two_dimension_model() {
    std::vector<model_builder::build_error> errors;
    model = model_builder::build_model_from_text(
        "r : a0, a1 ~ ~ |\ns : b0, b1, b2 ~ ~ |\nm[r, s] = 1 ~ ~ |\nk = 2 ~ ~ |\n", "names.mdl", &errors);
    m = model_builder::find_variable(model, "m");
    int32_t r = model_builder::find_variable(model, "r");
    int32_t s = model_builder::find_variable(model, "s");
    // Range table: (head, n, 0, elements...) per range.
    handle_block table = hblock_create(256, 256, false);
    // Writes one range record and stores its word index in the range's variable. For r the words
    // are r, 2, 0, a0, a1, which takes 20 bytes. The allocation is sized in bytes but its result
    // is used as a word index, and hblock_words is asked again after it, so no pointer is held
    // across the allocation.
    auto add_range = [&](int32_t range, std::vector<const char*> names) {
      std::vector<uint32_t> words{static_cast<uint32_t>(range), static_cast<uint32_t>(names.size()), 0};
      for (const char* n : names) words.push_back(static_cast<uint32_t>(model_builder::find_variable(model, n)));
      uint32_t at = hblock_alloc(table, static_cast<uint32_t>(words.size() * 4), false);
      for (size_t i = 0; i < words.size(); ++i) hblock_words(table)[at + i] = words[i];
      var_record(model, range)[VR_RANGE] = at;
    };
    add_range(r, {"a0", "a1"});
    add_range(s, {"b0", "b1", "b2"});
    model_set_block(model, MDB_RANGE_TABLE, table);
    // The words agree with each other: sizes 2 and 3 in d[2] and d[3], their product 6 in d[1],
    // strides 3 and 1 in d[10] and d[11], and the families r and s in d[18] and d[19]. Changing a
    // range above means changing these too.
    std::vector<uint32_t> d(27, 0);
    d[1] = 6;
    d[2] = 2;
    d[3] = 3;
    d[10] = 3;
    d[11] = 1;
    d[18] = static_cast<uint32_t>(r);
    d[19] = static_cast<uint32_t>(s);
    d[26] = 2;
    handle_block store = model_word_of(model, MDB_DESCRIPTORS);
    // 108 bytes are the 27 words of d, so the two numbers must change together.
    uint32_t at = hblock_alloc(store, 108, false);
    for (size_t i = 0; i < d.size(); ++i) hblock_words(store)[at + i] = d[i];
    var_record(model, m)[VR_DESCRIPTOR] = at;
    // Slots: m takes 1..6, k takes 7.
    var_kind_of(model, m) = KIND_CONSTANT;
    var_record(model, m)[VR_SLOT] = 1;
    int32_t k = model_builder::find_variable(model, "k");
    var_record(model, k)[VR_SLOT] = 7;
  }
  // Frees the model even when an ASSERT leaves the test early.
  ~two_dimension_model() { model_free(model); }
};

TEST(RenderNamesTest, ElementNamesSplitTheElementNumberByStride) {
  two_dimension_model fixture;
  ASSERT_NE(fixture.m, 0);
  // The strides are 3 and 1, so element 5 is 1 * 3 + 2, giving a1 and b2, and element 3 is 1 * 3 +
  // 0, giving a1 and b0. For element 7 the first index is 2, past the two elements of r, while the
  // remainder 1 still names b1.
  EXPECT_STREQ(element_name(fixture.model, fixture.m, 5), "m[a1,b2]");
  EXPECT_STREQ(element_name(fixture.model, fixture.m, 0), "m[a0,b0]");
  EXPECT_STREQ(element_name(fixture.model, fixture.m, 3), "m[a1,b0]");
  // Past the last element the first family runs out.
  EXPECT_STREQ(element_name(fixture.model, fixture.m, 7), "m[?,b1]");
}

TEST(RenderNamesTest, SlotOwners) {
  two_dimension_model fixture;
  // m starts at slot 1, so slot 4 is its element 3, which is a1 and b0. k has no descriptor and
  // appears without subscripts.
  EXPECT_STREQ(value_offset_name(fixture.model, 4), "m[a1,b0]");
  EXPECT_STREQ(value_offset_name(fixture.model, 7), "k");
  // message_text can give null, and a std::string must not be made from null, so a missing message
  // is compared as an empty text.
  std::string unknown = message_text(558) ? message_text(558) : "";
  EXPECT_EQ(value_offset_name(fixture.model, 99), unknown);
  // Slot 1 belongs to m among the values; the lookup and text searches must not claim it for m and
  // answer with the message for an unknown owner.
  EXPECT_EQ(lookup_offset_name(fixture.model, 1), unknown);
  EXPECT_EQ(text_offset_name(fixture.model, 1), unknown);
}

TEST(RenderNamesTest, ElementNamesNeverOverrunTheirBuffer) {
  std::string long_name(600, 'v');
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text(long_name + " = 1 ~ ~ |\n", "long.mdl", &errors);
  ASSERT_NE(model, 0u);
  const char* name = element_name(model, model_builder::find_variable(model, long_name), 0);
  // One byte of the buffer is needed for the terminating zero. The name has to stay longer than
  // the buffer, because substr would otherwise return it whole and no cut would be tested.
  EXPECT_EQ(std::string(name), long_name.substr(0, ELEMENT_NAME_BUFFER_BYTES - 1));
  model_free(model);
}

TEST(RenderNamesTest, UnitsEntries) {
  struct units_case {
    const char* units;
    const char* text;
  };
  // The parentheses around a product below the line and the 1 above an otherwise empty one must
  // survive, as the units would read differently without them.
  const units_case cases[] = {
      {"widget", "widget"},
      {"widget/Month", "widget/Month"},
      {"widget/(Month*person)", "widget/(Month*person)"},
      {"1/Month", "1/Month"},
  };
  for (const auto& c : cases) {
    std::vector<model_builder::build_error> errors;
    model_db model = model_builder::build_model_from_text(std::string("x = 1 ~ ") + c.units + " ~ |\n", "units.mdl", &errors);
    ASSERT_NE(model, 0u) << c.units;
    uint32_t units = var_record(model, model_builder::find_variable(model, "x"))[VR_UNITS];
    EXPECT_EQ(units_entry_text(model, units), c.text) << c.units;
    // The same entry is rendered twice, once returned as a string and once sent through the output
    // routine, and both must agree.
    render_capture capture;
    print_units(model, units);
    EXPECT_EQ(capture.text(), c.text);
    // Entry 0 and an entry far past the table give an empty text instead of a read out of range.
    EXPECT_EQ(units_entry_text(model, 0), "");
    EXPECT_EQ(units_entry_text(model, 0x7FFFFFF0u), "");
    model_free(model);
  }
}

TEST(RenderNamesTest, MarkedNamesComeFromTheNameTable) {
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text("x = 1 ~ ~ |\n", "marked.mdl", &errors);
  const char* names[] = {"first", "second"};
  {
    // While the scope lives, the number passed is a position in names, counted from 0, and not a
    // variable: 1 gives "second", and 2 is past the end and gives "error".
    render_marked_names scope(names, 2);
    EXPECT_STREQ(variable_display_name(model, 1, NAME_QUOTES_KEEP), "second");
    EXPECT_STREQ(variable_display_name(model, 2, NAME_QUOTES_KEEP), "error");
  }
  // Leaving the scope clears the global, and names come from the model again.
  EXPECT_EQ(display_marked_name, nullptr);
  EXPECT_STREQ(variable_display_name(model, model_builder::find_variable(model, "x"), NAME_QUOTES_KEEP), "x");
  model_free(model);
}

}  // namespace
