// The compile pass on sound models: kinds, slots, descriptors, uses, values.
#include "engine/equations/tests/compile_test_support.h"

#include "engine/equations/compile_internal.h"

#include <algorithm>

// Each test builds a small model from text, runs the compile pass on it and reads the model's own
// records back: variable kinds, value slots, subscript descriptors, user lists and messages. The
// fixture's compile puts the four control variables in front of the text, so they and Time take up
// slots too. Slots tie the checks together: levels come first, other variables after them, and the
// value and kind of an element are found at its variable's first slot plus the element's offset.
// One model is unsound on purpose, and the last test changes a compiled model in place.
TEST_F(CompileTest, EmptyModelCompilesSilently) {
  compile("");
  EXPECT_TRUE(errors().empty()) << all_errors();
  EXPECT_TRUE(compiled());
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_COMPILE_STATE), 1);
  EXPECT_EQ(kind("FINAL TIME"), KIND_CONSTANT);
  EXPECT_EQ(kind("INITIAL TIME"), KIND_CONSTANT);
  EXPECT_EQ(kind("TIME STEP"), KIND_CONSTANT);
  EXPECT_EQ(kind("SAVEPER"), KIND_AUXILIARY);
  EXPECT_EQ(kind("Time"), KIND_TIME_BASE);
  // Time holds slot 0; the others follow in name order.
  EXPECT_EQ(model_word_of(model, MDB_LEVEL_SLOTS), 1u);
  // Five slots in all: Time is counted with the levels although its kind is KIND_TIME_BASE, and
  // the four control variables make up the rest.
  EXPECT_EQ(model_word_of(model, MDB_OTHER_SLOTS), 4u);
  EXPECT_EQ(slot("Time"), 0u);
  EXPECT_EQ(slot("FINAL TIME"), 1u);
  EXPECT_EQ(slot("INITIAL TIME"), 2u);
  EXPECT_EQ(slot("SAVEPER"), 3u);
  EXPECT_EQ(slot("TIME STEP"), 4u);
  const std::vector<float>& values = model_parts_of(model)->values;
  ASSERT_EQ(values.size(), 5u);
  // The constants have their numbers as soon as the model is compiled. Time and SAVEPER get theirs
  // in a run, so their slots hold NA until then.
  EXPECT_TRUE(is_na(values[0]));
  EXPECT_EQ(values[1], 100.0f);
  EXPECT_EQ(values[2], 0.0f);
  EXPECT_TRUE(is_na(values[3]));
  EXPECT_EQ(values[4], 1.0f);
  EXPECT_EQ(slot_kind("SAVEPER"), KIND_AUXILIARY);
  EXPECT_EQ(slot_kind("TIME STEP"), KIND_CONSTANT);
  // SAVEPER uses TIME STEP; INITIAL TIME is used by Time's own equation.
  EXPECT_EQ(variable_users(model, v("TIME STEP")), std::vector<int32_t>{v("SAVEPER")});
  EXPECT_EQ(variable_users(model, v("INITIAL TIME")), std::vector<int32_t>{v("Time")});
  // Time takes the single unit of TIME STEP.
  EXPECT_EQ(var_record(model, v("Time"))[VR_UNITS], var_record(model, v("TIME STEP"))[VR_UNITS]);
  EXPECT_EQ(message_error_limit, 0u);
  EXPECT_EQ(message_warning_limit, 0u);
}

TEST_F(CompileTest, ScalarKindsSlotsAndUses) {
  // The text covers seven kinds. The flows depend on stock and stock on the flows, which is no
  // circular definition because a level carries its value over from the step before.
  compile(
      "stock = INTEG(inflow - outflow, 10) ~ w ~ |\n"
      "inflow = rate * stock ~ w ~ |\n"
      "outflow = stock / delay ~ w ~ |\n"
      "rate = 0.1 ~ w ~ |\n"
      "delay == 4 ~ w ~ |\n"
      "start = INITIAL(stock) ~ w ~ |\n"
      "shown = start + tab(stock) ~ w ~ |\n"
      "tab( [(0,0)-(10,10)], (5,1), (0,0), (10,2) ) ~ w ~ |\n"
      "label :IS: 'hello' ~ w ~ |\n");
  EXPECT_TRUE(compiled()) << all_errors();
  EXPECT_EQ(kind("stock"), KIND_LEVEL);
  EXPECT_EQ(kind("inflow"), KIND_AUXILIARY);
  EXPECT_EQ(kind("rate"), KIND_CONSTANT);
  EXPECT_EQ(kind("delay"), KIND_CONSTANT_EQ);
  EXPECT_EQ(kind("start"), KIND_INITIAL);
  EXPECT_EQ(kind("tab"), KIND_LOOKUP);
  EXPECT_EQ(kind("label"), KIND_TEXT);
  EXPECT_EQ(slot("stock"), 1u);
  EXPECT_EQ(model_word_of(model, MDB_LEVEL_SLOTS), 2u);
  // Time has slot 0 and stock slot 1, so the level part is two slots long and 2 is the lowest slot
  // a constant can get.
  EXPECT_GE(slot("rate"), 2u);
  EXPECT_EQ(value("rate"), 0.1f);
  EXPECT_EQ(value("delay"), 4.0f);
  EXPECT_TRUE(is_na(value("inflow")));
  EXPECT_EQ(slot_kind("stock"), KIND_LEVEL);
  EXPECT_EQ(slot_kind("start"), KIND_INITIAL);
  EXPECT_EQ(model_word_of(model, MDB_LOOKUP_COUNT), 1u);
  EXPECT_EQ(model_parts_of(model)->compile.text_slot_count, 1u);

  // The order of the users is left open, so both lists are sorted before they are compared. shown
  // belongs in the list although it names stock only as the argument of tab.
  std::vector<int32_t> users = variable_users(model, v("stock"));
  std::sort(users.begin(), users.end());
  std::vector<int32_t> expected{v("inflow"), v("outflow"), v("start"), v("shown")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(users, expected);

  // The lookup's points, sorted by x, and its user in the record's head node.
  lookup_record r;
  lookup_record_decode(model_parts_of(model)->lookup_records.data(), &r);
  ASSERT_EQ(r.point_count, 3);
  // The block is read as 32-bit floats, and x_index and y_index are offsets in words, so the x
  // values and the y values form two separate runs. The text gives (5,1) before (0,0), so each y
  // has to move along with its x.
  const float* words = reinterpret_cast<const float*>(hblock_words(lookup_value_block()));
  EXPECT_EQ(std::vector<float>(words + r.x_index, words + r.x_index + 3), (std::vector<float>{0, 5, 10}));
  EXPECT_EQ(std::vector<float>(words + r.y_index, words + r.y_index + 3), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(r.users[1], slot("shown"));
  EXPECT_EQ(r.users[2], 1u);
}

TEST_F(CompileTest, SubscriptedConstantsAndKinds) {
  // :EXCEPT: takes r2 out of the range-wide equation of mixed. Without it mixed[r2] would have two
  // equations and the model would not compile.
  compile(
      "r : r1, r2, r3 ~ ~ |\n"
      "s : s1, s2 ~ ~ |\n"
      "t : t1, t2 ~ ~ |\n"
      "list[r] = 1, 2, 3 ~ w ~ |\n"
      "table[s, r] = 1, 2, 3; 4, 5, 6; ~ w ~ |\n"
      "cube[t, s, r] = 7 ~ w ~ |\n"
      "mixed[r] :EXCEPT: [r2] = list[r] * 2 ~ w ~ |\n"
      "mixed[r2] = 5 ~ w ~ |\n"
      "out[s] = SUM(table[s, r!]) + cube[t1, s, r1] + mixed[r1] ~ w ~ |\n");
  EXPECT_TRUE(compiled()) << all_errors();
  EXPECT_EQ(variable_element_count(model, v("list")), 3u);
  EXPECT_EQ(variable_element_count(model, v("table")), 6u);
  EXPECT_EQ(variable_element_count(model, v("cube")), 12u);
  subscript_descriptor d;
  ASSERT_TRUE(read_subscript_descriptor(model, var_record(model, v("cube"))[VR_DESCRIPTOR], &d));
  EXPECT_EQ(d.dimensions, 3);
  // The last subscript varies fastest: r has stride 1, s has 3 and t has 3 * 2 = 6. cube[t2, s1,
  // r3] therefore lies at 1 * 6 + 0 * 3 + 2 = 8.
  EXPECT_EQ(d.strides[0], 6u);
  EXPECT_EQ(d.strides[2], 1u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(value("list", i), float(i + 1));
  // Rows of the text follow s and columns follow r, so table[s2, r1] lies at 1 * 3 + 0 = 3 and
  // holds 4.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(value("table", i), float(i + 1)) << i;
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(value("cube", i), 7.0f);
  // The element defined by its own equation is a constant; the rest computed.
  EXPECT_EQ(kind("mixed"), KIND_AUXILIARY);
  // A variable has one kind for all its elements. This flag says that they differ, so the kind of
  // a single element has to be taken from its slot.
  EXPECT_TRUE(var_flags_of(model, v("mixed")) & CF_MIXED_ELEMENTS);
  EXPECT_EQ(slot_kind("mixed", 0), KIND_AUXILIARY);
  EXPECT_EQ(slot_kind("mixed", 1), KIND_CONSTANT);
  EXPECT_EQ(value("mixed", 1), 5.0f);
  EXPECT_EQ(slot_kind("mixed", 2), KIND_AUXILIARY);
}

TEST_F(CompileTest, SubscriptedLookupsAndMappings) {
  compile(
      "r : r1, r2 -> q ~ ~ |\n"
      "q : q1, q2 ~ ~ |\n"
      "tab[r]( (0,0), (1,1) ) ~ w ~ |\n"
      "tab[r2]( (2,0), (0,3), (1,1) ) ~ w ~ |\n"
      "in[r] = 1, 2 ~ w ~ |\n"
      "y[r] = tab[r](in[r]) ~ w ~ |\n");
  // r2 is defined twice: once by the range-wide equation, once on its own.
  ASSERT_FALSE(compiled());
  std::string all = all_errors();
  // The message must name the one element that clashes, not the whole lookup.
  EXPECT_NE(all.find("tab[r2] is defined by more than one equation"), std::string::npos) << all;
}

TEST_F(CompileTest, TimeBasesTakeNumbersOrConstants) {
  compile(
      "start = 3 ~ w ~ |\n"
      "clock = TIME BASE(start, 2) ~ w ~ |\n"
      "use = clock ~ w ~ |\n");
  ASSERT_TRUE(compiled()) << all_errors();
  EXPECT_EQ(kind("clock"), KIND_TIME_BASE);
  // The record words are integers that hold the bits of a float. Converting the word instead of
  // casting its bits would give 1077936128 for 3.0.
  EXPECT_EQ(std::bit_cast<float>(var_record(model, v("clock"))[VR_RANGE]), 3.0f);
  EXPECT_EQ(std::bit_cast<float>(var_record(model, v("clock"))[VR_INCREMENT]), 2.0f);
}

TEST_F(CompileTest, BuilderCanCompileItsModels) {
  std::vector<model_builder::build_error> problems;
  model_builder::build_options options;
  options.compile = true;
  // This goes past the fixture's compile, so the control text has to be added here. Storing the
  // result in the fixture's model lets TearDown free it.
  model = model_builder::build_model_from_text(std::string(CONTROL_TEXT) + "a = 2 ~ w ~ |\nb = a ~ w ~ |\n", "t.mdl",
                                               &problems, nullptr, options);
  ASSERT_NE(model, 0u);
  EXPECT_TRUE(compiled());
  EXPECT_EQ(value("a"), 2.0f);
}

// A pass checks each chain once and hands the views out again; a chain whose
// head moved, or a store told of a change, is checked anew.
TEST_F(CompileTest, CheckedEquationsFollowChangesWithinAPass) {
  compile("a = 2 ~ w ~ |\nb = a + 1 ~ w ~ |\n");
  ASSERT_TRUE(compiled()) << all_errors();
  // The scope has to be open before the first request, since the test is about what is handed out
  // again within one pass.
  equation_check_scope checked(model);
  bool sound = false;
  equation_list first = variable_equations(model, v("b"), &sound);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(sound);
  // This pointer and the reference to head below reach into the model's own storage, so nothing
  // may be added to the model while they are in use.
  uint32_t* words = expr_record_mut(model, first[0].record);
  const uint32_t root = words[EXPR_HEADER_WORDS];
  uint32_t& head = var_record(model, v("b"))[VR_EQUATION];
  const uint32_t record = head;
  struct change_case {
    const char* what;
    bool damage;       // a sibling offset that leaves the record
    bool unlink;       // the variable's first record taken away
    bool told;         // the store told of the change
    size_t expected;   // views handed out
    bool whole;
  } cases[] = {
      {"a damaged root, the store told", true, false, true, 0, false},
      {"the root mended, the chain unlinked", false, true, false, 0, true},
      {"the chain linked again", false, false, false, 1, true},
  };
  // The order of the cases matters, as each starts from what the one before left behind. The last
  // one puts the root and the head back, so TearDown frees an undamaged model.
  for (const change_case& c : cases) {
    // The low 16 bits of the root stay and the high 16 become 0x7FFF, an offset past the end of
    // the record. The head does not move here, so only expr_store_changed can bring about a new
    // check.
    words[EXPR_HEADER_WORDS] = c.damage ? (root & 0xFFFFu) | (0x7FFFu << 16) : root;
    // Going to 0 and back moves the head, which is enough for a new check without telling the
    // store. A variable without a record gives no views but still counts as sound.
    head = c.unlink ? 0 : record;
    if (c.told) expr_store_changed();
    equation_list views = variable_equations(model, v("b"), &sound);
    EXPECT_EQ(views.size(), c.expected) << c.what;
    EXPECT_EQ(sound, c.whole) << c.what;
  }
}
