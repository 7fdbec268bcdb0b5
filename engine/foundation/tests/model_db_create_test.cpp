// Creating and freeing a model: the symbols of a new model, the time
// equation, the stores, the side record, the special variables, the stamp
// line, the kind table and the checks on record indices.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/foundation/expr.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/tests/model_db_test_support.h"

namespace {

using ModelCreateTest = ModelDbTest;

TEST_F(ModelCreateTest, TheTimeEquationModelHoldsSixSymbols) {
  // The root group's name is a dot plus the file name, without folder and extension and in lower
  // case.
  model = model_create("C:\\Models\\My Model.QMF", 1);
  EXPECT_EQ(variable_count(model), 6);
  std::vector<std::string> names = list_names();
  // The order ignores case: "Time" comes before "TIME STEP" as its shorter prefix, while plain
  // byte order would put the capitals first.
  std::vector<std::string> expected = {".my model", "FINAL TIME", "INITIAL TIME", "SAVEPER", "Time", "TIME STEP"};
  EXPECT_EQ(names, expected) << "the list is in name order";

  int32_t time = symtab_lookup(model, "Time");
  ASSERT_EQ(time, static_cast<int32_t>(MDB_FIRST_RECORD)) << "Time is the first record";
  EXPECT_EQ(var_kind_of(model, time), KIND_TIME_BASE);
  EXPECT_EQ(var_flags_of(model, time), VF_CLASSIFIED);
  // Descriptor 5 is the first item of the descriptor store, the scalar one, which Time and INITIAL
  // TIME share.
  EXPECT_EQ(var_record(model, time)[VR_DESCRIPTOR], 5u);
  // Record words are 32-bit integers; real values are stored in them as their bit pattern, so they
  // are cast by bits and not converted.
  EXPECT_EQ(std::bit_cast<float>(var_record(model, time)[VR_RANGE]), 0.0f);
  EXPECT_EQ(std::bit_cast<float>(var_record(model, time)[VR_INCREMENT]), 1.0f);
  uint32_t comment = var_record(model, time)[VR_COMMENT];
  // A record keeps only an index for its comment; the text lies in the model's comment store.
  EXPECT_STREQ(hblock_at(model_word_of(model, MDB_COMMENTS), comment), "Internally defined simulation time.");
  int32_t initial_time = symtab_lookup(model, "INITIAL TIME");
  EXPECT_EQ(var_record(model, initial_time)[VR_DESCRIPTOR], 5u);

  int32_t root = symtab_lookup(model, ".my model");
  EXPECT_EQ(model_word_of(model, MDB_ROOT_GROUP), static_cast<uint32_t>(root));
  EXPECT_EQ(var_kind_of(model, root), KIND_GROUP);
  EXPECT_EQ(var_record(model, root)[VR_GROUP], static_cast<uint32_t>(root)) << "the root group is its own group";

  // Time = INTEG(1, INITIAL TIME)
  const uint32_t* record = expr_record(model, var_record(model, time)[VR_EQUATION]);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(expr_next_record(record), 0u);
  // The links pair operands and don't nest as in a plain tree. The top node's child is the left
  // side, Time, and its sibling is INTEG; INTEG's child is the rate, 1, and its sibling the
  // starting value, INITIAL TIME.
  const expr_node* top = expr_root(record);
  EXPECT_EQ(node_code(top), NC_LEVEL_ROOT);
  const expr_node* left = node_first_child(top);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(node_code(left), NC_REFERENCE);
  EXPECT_EQ(node_symbol(left), time);
  const expr_node* integ = node_next_sibling(top);
  ASSERT_NE(integ, nullptr);
  EXPECT_EQ(node_code(integ), NC_INTEG);
  const expr_node* rate = node_first_child(integ);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(node_code(rate), NC_NUMBER);
  EXPECT_EQ(node_number(rate), 1.0f);
  const expr_node* start = node_next_sibling(integ);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(node_code(start), NC_REFERENCE);
  EXPECT_EQ(node_symbol(start), initial_time);
  EXPECT_TRUE(expr_check_store_record(model, var_record(model, time)[VR_EQUATION]));
}

TEST_F(ModelCreateTest, WithoutTheTimeEquationOnlyTimeAndTheRootGroup) {
  model = model_create(nullptr, 0);
  // Without a name the root group is just the dot. Looking up "TIME" below finds Time, since
  // lookup ignores case.
  EXPECT_EQ(list_names(), (std::vector<std::string>{".", "Time"}));
  int32_t time = symtab_lookup(model, "TIME");
  EXPECT_EQ(var_record(model, time)[VR_EQUATION], 0u);
  // A lookup that finds nothing gives 0, which is no valid record index; an equation word of 0
  // likewise means there is none.
  EXPECT_EQ(symtab_lookup(model, "INITIAL TIME"), 0);
}

TEST_F(ModelCreateTest, TheHeaderAndStoresOfANewModel) {
  model = model_create("plain", 0);
  EXPECT_EQ(model_word_of(model, MDB_BUCKET_COUNT), 100u);
  EXPECT_EQ(model_word_of(model, MDB_OVERFLOW_NEXT), 34u);
  EXPECT_EQ(model_word_of(model, MDB_OVERFLOW_CAPACITY), 100u);
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_STATE_172), 2);
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_STATE_173), 0);
  model_parts* parts = model_parts_of(model);
  ASSERT_NE(parts, nullptr);
  // A 16-bit value stored low byte first: 300 is 0x2C followed by 0x01.
  EXPECT_EQ(parts->info[82] | parts->info[83] << 8, 300);
  EXPECT_EQ(parts->variable_list.size(), 10u);
  // The scalar descriptor is the first item of its store and covers one element.
  const uint32_t* descriptors = hblock_words(model_word_of(model, MDB_DESCRIPTORS));
  // The item starts at word 5, behind the store's header, and its second word holds the element
  // count.
  EXPECT_EQ(descriptors[5 + 1], 1u);
  for (uint32_t word : {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_NAMES, MDB_UNITS})
    EXPECT_NE(hblock_words(model_word_of(model, word)), nullptr) << word;
  // A handle that belongs to no model gives null, so callers can use this to test for one.
  EXPECT_EQ(model_parts_of(model + 1000), nullptr);
}

TEST_F(ModelCreateTest, RecordsNeverCrossAPage) {
  model = model_create("big", 0);
  // Enough records to pass the first 16384-word page.
  for (int i = 0; i < 1100; ++i) symtab_insert(model, ("v" + std::to_string(i)).c_str());
  int32_t records = 0;
  // A record takes 16 words and must lie within one page. One placed at 16380 would run to 16395,
  // over the boundary at 16384, so the walk has to step over such a gap exactly as insertion did.
  for_each_record_slot(model, [&](int32_t index) {
    ++records;
    EXPECT_TRUE(model_valid_index(model, index)) << index;
    EXPECT_EQ(index / HBLOCK_PAGE_WORDS, (index + 15) / HBLOCK_PAGE_WORDS) << index;
  });
  EXPECT_EQ(records, variable_count(model));
  EXPECT_NE(symtab_lookup(model, "v1099"), 0);
  EXPECT_STREQ(var_name(model, symtab_lookup(model, "v1050")), "v1050");
  EXPECT_FALSE(model_valid_index(model, 16380)) << "the gap before the page boundary holds no record";

  // The look over the records meets the same places, in the same order, and
  // stops at the first it accepts.
  std::vector<int32_t> slots, looked;
  for_each_record_slot(model, [&](int32_t index) { slots.push_back(index); });
  // Refusing every record makes the search run to the end and return false, which lets its whole
  // path be compared with the plain walk.
  EXPECT_FALSE(any_variable_record_where(model, [&](int32_t index, const uint32_t* record) {
    EXPECT_EQ(record, var_record(model, index));
    looked.push_back(index);
    return false;
  }));
  EXPECT_EQ(looked, slots);
  const int32_t last = symtab_lookup(model, "v1099");
  int32_t met = 0;
  EXPECT_TRUE(any_variable_record_where(model, [&](int32_t index, const uint32_t*) {
    ++met;
    return index == last;
  }));
  // The count is the position of the accepted record plus one, so no record after it was visited.
  EXPECT_EQ(met, static_cast<int32_t>(std::find(slots.begin(), slots.end(), last) - slots.begin()) + 1);
}

TEST_F(ModelCreateTest, IndicesAndNamesAreCheckedBeforeUse) {
  model = model_create("m", 0);
  int32_t time = symtab_lookup(model, "Time");
  // time + 1 points inside a record; time + 1600 keeps the 16-word spacing but lies far beyond
  // this model's two records; -16 checks that a negative index is refused and not taken as a huge
  // unsigned one.
  for (int32_t bad : {0, 5, 43, time + 1, time + 16 * 100, -16})
    EXPECT_FALSE(model_valid_index(model, bad)) << bad;
  // An index without a record gives an empty text, not null, so the result can be used as a string
  // directly.
  EXPECT_STREQ(var_name(model, 0), "");
  // A name index that points outside the name store gives no name.
  var_record(model, time)[VR_NAME] = 0x7FFFFFF0u;
  EXPECT_STREQ(var_name(model, time), "");
}

TEST_F(ModelCreateTest, AdoptedBlocksOwnOnlyTheStoresSetForThem) {
  model_db source = model_create("m", 1);
  handle_block copy = hblock_clone(source);
  // The clone's header words still name the source's stores, as the words of
  // a block read from a file name nothing of this process.
  ASSERT_EQ(model_adopt(copy), copy);
  ASSERT_NE(model_parts_of(copy), nullptr);
  handle_block names = hblock_clone(model_word_of(source, MDB_NAMES));
  // Setting a store through model_set_block is what makes the model its owner. The remaining
  // header words still hold the source's handles, and if model_free followed those too, the source
  // would lose its stores.
  model_set_block(copy, MDB_NAMES, names);
  model_free(copy);
  EXPECT_EQ(hblock_words(names), nullptr) << "a store set for the model is freed with it";
  EXPECT_NE(hblock_words(model_word_of(source, MDB_EQUATIONS)), nullptr) << "other words are left alone";
  EXPECT_EQ(model_parts_of(copy), nullptr);
  model = source;
}

TEST_F(ModelCreateTest, SpecialVariablesAreCached) {
  model = model_create("m", 1);
  // SUM is added by hand, as a new model has no such symbol; names that are absent are cached as
  // 0. The cache is one global structure of record indices, so it fits only the model it was last
  // filled from.
  int32_t sum = symtab_insert(model, "SUM");
  cache_special_variables(model);
  EXPECT_EQ(special_vars.sum, sum);
  EXPECT_EQ(special_vars.prod, 0);
  EXPECT_EQ(special_vars.vmax, 0);
  EXPECT_EQ(special_vars.time, symtab_lookup(model, "Time"));
  EXPECT_EQ(special_vars.initial_time, symtab_lookup(model, "INITIAL TIME"));
  EXPECT_EQ(special_vars.final_time, symtab_lookup(model, "FINAL TIME"));
  EXPECT_EQ(special_vars.time_step, symtab_lookup(model, "TIME STEP"));
  EXPECT_EQ(special_vars.saveper, symtab_lookup(model, "SAVEPER"));
}

TEST_F(ModelCreateTest, StampLine) {
  model = model_create("C:\\dir\\Plant.qmf", 0);
  // The stamp is text inside the side record and is rewritten in place, so this pointer shows each
  // new stamp; `line` takes a copy to compare with later.
  const char* stamp = reinterpret_cast<const char*>(model_parts_of(model)->info + 4);
  set_model_stamp(model, "C:\\dir\\sub/Plant.qmf");
  std::string line = stamp;
  // Must hold before the substr below, whose start would wrap around for a line under 16
  // characters. Those 16 are the 7 of ") From " and the 9 of "Plant.qmf"; both kinds of slash end
  // the folder part.
  ASSERT_GE(line.size(), 20u);
  EXPECT_EQ(line.front(), '(');
  EXPECT_EQ(line.substr(line.size() - 16), ") From Plant.qmf");
  EXPECT_STREQ(text_after_stamp(stamp), "Plant.qmf");

  // Stamped again with the same name at once: runs tell models apart by the
  // stamp alone, so the two must differ.
  set_model_stamp(model, "Plant.qmf");
  EXPECT_NE(std::string(stamp), line);
  EXPECT_STREQ(text_after_stamp(stamp), "Plant.qmf");

  set_model_stamp(model, nullptr);
  EXPECT_STREQ(text_after_stamp(stamp), "Plant.qmf") << "the old stamp's name is kept";
  // Clears the old stamp so that no earlier name is left to fall back on; what remains is the
  // model's own name, which is kept in lower case.
  std::memset(model_parts_of(model)->info + 4, 0, 76);
  set_model_stamp(model, "");
  EXPECT_STREQ(text_after_stamp(stamp), "plant.qmf") << "else the model's own name";

  set_model_stamp(model, std::string(200, 'n').c_str());
  // The field has 76 bytes, so a long name is cut to leave room for the terminator.
  EXPECT_EQ(std::strlen(stamp), 75u);
  // Text without the " From " part, like null, yields an empty name.
  EXPECT_STREQ(text_after_stamp("(no name)"), "");
  EXPECT_STREQ(text_after_stamp(nullptr), "");
}

TEST_F(ModelCreateTest, KindTable) {
  const kind_table_row* rows = kind_table();
  // Rows 0 and 13 carry negative kinds, entries that stand beside the real kinds, and their places
  // in the table are fixed.
  EXPECT_EQ(rows[0].kind, -1);
  EXPECT_STREQ(rows[0].name, "All");
  EXPECT_EQ(rows[13].kind, -2);
  EXPECT_STREQ(rows[13].name, "Orphan");
  EXPECT_STREQ(kind_display_name(KIND_RANGE), "Subscript Range");
  EXPECT_STREQ(kind_display_name(KIND_TIME_BASE), "Time Base");
  // A kind without a display name gives an empty text, not null.
  EXPECT_STREQ(kind_display_name(KIND_ELEMENT), "");
}

}  // namespace
