// The symbol table: name normalisation and hashing, lookup, insertion with
// its buckets and overflow groups, reuse of deleted records, the creation
// question, rehashing, and the sorted variable list through purge and compaction.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/tests/model_db_test_support.h"

namespace {

class SymtabTest : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    model = model_create("test", 0);
  }
  uint32_t buckets() const { return model_word_of(model, MDB_BUCKET_COUNT); }
  uint32_t bucket_of(const std::string& name) const {
    std::string copy = name;
    return name_hash(copy.data(), buckets());
  }
};

TEST_F(SymtabTest, NameHashNormalisesInPlace) {
  struct hash_case {
    const char* written;
    const char* normal;
  } cases[] = {
      {"stock level", "stock level"},
      {"  stock   level  ", "stock level"},
      {"stock_level", "stock level"},
      {"_stock__level_", "stock level"},
      {"\tstock\t_ level", "stock level"},
      {"..stock level", "stock level"},
      {"...stock level", "stock level"},
      {".group", ".group"},
      {"stock\\_level", "stock\\_level"},
      {"a _\t", "a"},
  };
  for (const auto& c : cases) {
    std::string text = c.written;
    name_hash(text.data(), 100);
    EXPECT_STREQ(text.c_str(), c.normal) << c.written;
  }
}

TEST_F(SymtabTest, NameHashFoldsCaseAndTheTopBits) {
  struct value_case {
    const char* name;
    uint32_t hash;
  } cases[] = {
      {"ab", 1106},
      {"AB", 1106},
      {"initial time", 17262277},
      {"Final Time Of The Model", 209462140},  // long enough to fold the top four bits back
      {"\xC3\xA9", 3257},                       // e acute is hashed as the bytes of E acute
  };
  for (const auto& c : cases) {
    std::string text = c.name;
    EXPECT_EQ(name_hash(text.data(), 0xFFFFFFFFu), c.hash) << c.name;
    text = c.name;
    EXPECT_EQ(name_hash(text.data(), 197), c.hash % 197) << c.name;
  }
}

TEST_F(SymtabTest, NameVariantsFindTheSameVariable) {
  int32_t stock = symtab_insert(model, "Stock Level");
  ASSERT_NE(stock, 0);
  EXPECT_STREQ(var_name(model, stock), "Stock Level");
  for (const char* variant : {"Stock Level", "stock_level", "STOCK LEVEL", "  stock   level ", "..Stock Level",
                              "_stock__level_", "stock\tlevel"}) {
    EXPECT_EQ(symtab_lookup(model, variant), stock) << variant;
    EXPECT_EQ(symtab_insert(model, variant), stock) << variant;
  }
  EXPECT_EQ(symtab_lookup(model, "stock\\_level"), 0) << "an escaped underscore stays an underscore";
  EXPECT_EQ(symtab_lookup(model, "stock levels"), 0);
  EXPECT_EQ(symtab_insert(model, "   "), 0) << "a name of blanks names nothing";
  EXPECT_EQ(variable_count(model), 3);
}

// Names the insertion's comparison takes as equal must hash alike, or one
// is found only when both forms happen to share a bucket.
TEST_F(SymtabTest, NamesTakenAsEqualShareTheirKey) {
  struct pair_case {
    const char* what;
    const char* a;
    const char* b;
  } cases[] = {
      {"quoted", "\"birth rate\"", "Birth Rate"},
      {"single quotes", "'x y'", "X Y"},
      {"closing quote on the other side", "abc\"", "\"abc\""},
      {"doubled closing quote", "\"ab\"\"", "ab\""},
      {"escaped underscore", "a\\_b", "a\\ b"},
      {"accented case", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
      {"long s weighs as s", "\xC5\xBFtock", "STOCK"},
      {"dotted capital I weighs as i", "\xC4\xB0x", "ix"},
      {"capital theta symbol weighs as theta", "\xCF\xB4", "\xCE\xB8"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(name_compare_qu(c.a, c.b), 0) << c.what;
    EXPECT_EQ(name_key(c.a), name_key(c.b)) << c.what;
  }
  // The key adds an ASCII character by its upper-case entry: that holds for
  // every character that weighs as it only while the tables keep an ASCII
  // character's weight within ASCII and of its own case, and no other
  // character weighs as "_" or a quote.
  const uint16_t* upper = lang_upper_table();
  const uint16_t* weights = lang_sort_table();
  for (int c = 1; c < 128; ++c) {
    EXPECT_LT(weights[c], 128) << c;
    if (weights[c] < 128) {
      EXPECT_EQ(upper[weights[c]], upper[c]) << c;
    }
  }
  for (int c = 128; c < LANG_CHAR_COUNT; ++c)
    EXPECT_TRUE(weights[c] != '_' && weights[c] != '"' && weights[c] != '\'') << c;
}

// A rebuilt table finds every kind of name a model keeps, by its written
// form and by a form the insertion takes as equal: the plain names it keys
// in one pass and those it keys by the whole rule.
TEST_F(SymtabTest, ARebuiltTableFindsEveryKindOfName) {
  struct name_case {
    const char* name;
    const char* equal_form;
  } cases[] = {
      {"Stock 12", "stock_12"},
      {"a\\_b", "A\\_B"},
      {"\"birth rate\"", "Birth Rate"},
      {"'x y'", "X Y"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
      {"\xC5\xBFtock", "STOCK"},
      {"x.y", "X.Y"},
      {"rate\"", "\"rate\""},
      {"a b c", "A_B_C"},
      {"x\\_", "X\\_"},
      {"y\\_z w", "Y\\_Z_W"},
  };
  std::vector<int32_t> made;
  for (const auto& c : cases) {
    made.push_back(symtab_insert(model, c.name));
    ASSERT_NE(made.back(), 0) << c.name;
  }
  const int32_t count = variable_count(model);
  symtab_rehash(model);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(symtab_lookup(model, cases[i].name), made[i]) << cases[i].name;
    // The insertion's comparison also takes a quoted form as the plain one.
    EXPECT_EQ(symtab_insert(model, cases[i].equal_form), made[i]) << cases[i].name;
  }
  EXPECT_EQ(variable_count(model), count) << "no equal form made a record of its own";
}

TEST_F(SymtabTest, EqualFormsOfANameFindOneRecordInAnyBucket) {
  // Enough names that their quoted and folded forms fall into many buckets.
  std::vector<std::pair<std::string, int32_t>> made;
  for (int i = 0; i < 300; ++i) {
    std::string name = "stock " + std::to_string(i);
    made.emplace_back(name, symtab_insert(model, name.c_str()));
  }
  int32_t count = variable_count(model);
  for (const auto& [name, index] : made) {
    EXPECT_EQ(symtab_insert(model, ("\"" + name + "\"").c_str()), index) << name;
    EXPECT_EQ(symtab_insert(model, ("'" + name + "'").c_str()), index) << name;
    EXPECT_EQ(symtab_insert(model, ("\xC5\xBF" + name.substr(1)).c_str()), index) << name;
    EXPECT_EQ(symtab_lookup(model, ("\xC5\xBF" + name.substr(1)).c_str()), index) << name;
  }
  EXPECT_EQ(variable_count(model), count) << "no form made a record of its own";
  symtab_rehash(model);
  for (const auto& [name, index] : made) EXPECT_EQ(symtab_lookup(model, name.c_str()), index) << name;
}

TEST_F(SymtabTest, NewRecordsStartWithMissingValuesInTheRootGroup) {
  int32_t x = symtab_insert(model, "x");
  const uint32_t* record = var_record(model, x);
  EXPECT_EQ(record[VR_RANGE], NA_BITS);
  EXPECT_EQ(record[VR_INCREMENT], NA_BITS);
  EXPECT_EQ(record[VR_GROUP], model_word_of(model, MDB_ROOT_GROUP));
  EXPECT_EQ(record[VR_EQUATION], 0u);
  EXPECT_EQ(var_kind_of(model, x), 0);
}

TEST_F(SymtabTest, RehashesWhenTheCountReaches96) {
  ASSERT_EQ(variable_count(model), 2);
  std::vector<int32_t> made;
  for (int i = 0; variable_count(model) < 95; ++i) made.push_back(symtab_insert(model, ("v" + std::to_string(i)).c_str()));
  EXPECT_EQ(buckets(), 100u);
  made.push_back(symtab_insert(model, "last one"));
  EXPECT_EQ(variable_count(model), 96);
  EXPECT_EQ(buckets(), 197u);
  EXPECT_EQ(model_parts_of(model)->hash.size(), 197u);
  EXPECT_EQ(model_word_of(model, MDB_OVERFLOW_CAPACITY), 197u);
  EXPECT_GE(model_word_of(model, MDB_OVERFLOW_NEXT), 197u / 3 + 1) << "groups start after the chain heads";
  for (size_t i = 0; i + 1 < made.size(); ++i)
    EXPECT_EQ(symtab_lookup(model, ("v" + std::to_string(i)).c_str()), made[i]);
  EXPECT_EQ(symtab_lookup(model, "LAST_ONE"), made.back());
  EXPECT_EQ(symtab_lookup(model, "Time"), symtab_lookup(model, "time"));
}

TEST_F(SymtabTest, AFifthNameInAChainOpensALinkedGroup) {
  // Six fresh names of one free bucket: one for the bucket, four fill a
  // group of the chain, the sixth opens the next group.
  model_parts* parts = model_parts_of(model);
  uint32_t bucket = 0;
  std::vector<std::string> names;
  for (uint32_t b = 0; b < buckets() && names.size() < 6; ++b) {
    if (parts->hash[b] != 0) continue;
    names.clear();
    for (int i = 0; i < 5000 && names.size() < 6; ++i) {
      std::string name = "n" + std::to_string(i);
      if (bucket_of(name) == b) names.push_back(name);
    }
    bucket = b;
  }
  ASSERT_EQ(names.size(), 6u);
  std::vector<int32_t> made;
  for (const std::string& name : names) made.push_back(symtab_insert(model, name.c_str()));

  EXPECT_EQ(parts->hash[bucket], made[0]);
  int32_t first_group = parts->overflow[bucket / 3];
  ASSERT_GE(first_group, static_cast<int32_t>(buckets() / 3 + 1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(parts->overflow[first_group + k], made[1 + k]);
  int32_t second_group = parts->overflow[first_group + 4];
  ASSERT_EQ(second_group, first_group + 5);
  EXPECT_EQ(parts->overflow[second_group], made[5]);
  EXPECT_EQ(parts->overflow[second_group + 1], 0);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(symtab_lookup(model, names[i].c_str()), made[i]);
}

TEST_F(SymtabTest, OverflowArrayGrowsWhenGroupsRunOut) {
  // Many names in few chains use up the 100 ints of the array.
  std::vector<std::pair<std::string, int32_t>> made;
  for (int i = 0; i < 90; ++i) {
    std::string name = "g" + std::to_string(i);
    made.emplace_back(name, symtab_insert(model, name.c_str()));
  }
  for (const auto& [name, index] : made) EXPECT_EQ(symtab_lookup(model, name.c_str()), index) << name;
  const model_parts* parts = model_parts_of(model);
  EXPECT_EQ(parts->overflow.size(), model_word_of(model, MDB_OVERFLOW_CAPACITY));
  EXPECT_LE(model_word_of(model, MDB_OVERFLOW_NEXT), model_word_of(model, MDB_OVERFLOW_CAPACITY));
}

TEST_F(SymtabTest, DeletedRecordsAreFoundAgainAndReused) {
  int32_t x = symtab_insert(model, "x");
  var_kind_of(model, x) = KIND_DELETED;
  var_flags_of(model, x) |= VF_CLASSIFIED;
  EXPECT_EQ(symtab_insert(model, "X"), x) << "a deleted record still holding its name comes back";
  EXPECT_EQ(var_flags_of(model, x) & VF_CLASSIFIED, 0);
  var_kind_of(model, x) = KIND_AUXILIARY;  // classified again, so the purge keeps it

  int32_t y = symtab_insert(model, "y");
  var_kind_of(model, y) = KIND_DELETED;
  symtab_purge_deleted(model);
  EXPECT_EQ(var_record(model, y)[VR_NAME], 0u);
  EXPECT_EQ(symtab_lookup(model, "y"), 0);
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_FLAGS) & 1, 1);
  int32_t count = variable_count(model);

  int32_t z = symtab_insert(model, "z");
  EXPECT_EQ(z, y) << "the purged record is reused";
  EXPECT_EQ(variable_count(model), count);
  EXPECT_STREQ(var_name(model, z), "z");
  EXPECT_EQ(var_kind_of(model, z), 0);
  expect_list_sorted();

  int32_t w = symtab_insert(model, "w");
  EXPECT_NE(w, z) << "with no deleted record left a new one is made";
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_FLAGS) & 1, 0);
}

TEST_F(SymtabTest, CreationAsksWhenTheSettingSaysSo) {
  std::vector<std::string> asked;
  int answer = 0;
  question_responder = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };
  symbol_creation_setting = 1;
  int32_t count = variable_count(model);
  EXPECT_EQ(symtab_insert(model, "fresh name"), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "fresh name is a new name. Create it?");
  EXPECT_EQ(symtab_lookup(model, "fresh name"), 0);
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_FLAGS) & 1, 1) << "the refused record waits for reuse";

  answer = 1;
  int32_t made = symtab_insert(model, "fresh name");
  EXPECT_NE(made, 0);
  EXPECT_EQ(variable_count(model), count + 1) << "the refused record was taken again";
  EXPECT_EQ(symtab_insert(model, "fresh name"), made);
  EXPECT_EQ(asked.size(), 2u) << "existing names never ask";

  building_subscript_ranges = 1;
  EXPECT_NE(symtab_insert(model, "element one"), 0);
  building_subscript_ranges = 0;
  symbol_creation_setting = -1;
  EXPECT_EQ(symtab_insert(model, "silent"), 0);
  EXPECT_EQ(asked.size(), 2u) << "-1 refuses without asking, ranges being built create freely";
  expect_list_sorted();
}

TEST_F(SymtabTest, ListStaysSortedThroughPurgeAndCompaction) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("name " + std::to_string(i * 7919 % 1000));
  std::mt19937 shuffle_seed(5);
  std::shuffle(names.begin(), names.end(), shuffle_seed);
  std::vector<int32_t> made;
  for (const std::string& name : names) made.push_back(symtab_insert(model, name.c_str()));
  expect_list_sorted();

  // Some go by kind, some by flag; some lose only their equations.
  for (size_t i = 0; i < made.size(); i += 3) var_kind_of(model, made[i]) = KIND_DELETED;
  for (size_t i = 1; i < made.size(); i += 7) var_flags_of(model, made[i]) |= VF_DELETE;
  model_byte_of(model, MDB_BYTE_STATE_167) = 3;
  symtab_purge_deleted(model);
  expect_list_sorted();
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_STATE_167), 1);
  for (size_t i = 0; i < made.size(); ++i) {
    bool gone = i % 3 == 0 || i % 7 == 1;
    EXPECT_EQ(symtab_lookup(model, names[i].c_str()), gone ? 0 : made[i]) << names[i];
  }

  // New names take the purged records and the list stays in order.
  for (int i = 0; i < 25; ++i) symtab_insert(model, ("later " + std::to_string(i)).c_str());
  expect_list_sorted();

  // A scrambled list (more than ten entries, so the quicksort runs) is put
  // back in order.
  int32_t* list = variable_list(model);
  std::shuffle(list, list + variable_count(model), shuffle_seed);
  compact_variable_list(model);
  expect_list_sorted();
}

TEST_F(SymtabTest, PurgeFreesEquationsOfFlaggedVariables) {
  int32_t x = symtab_insert(model, "x");
  expr_build b;
  expr_add_number(&b, 2.0f);
  uint32_t first = expr_store(model, &b, 0);
  uint32_t second = expr_store(model, &b, 0);
  expr_link_to_variable(model, x, first);
  expr_link_to_variable(model, x, second);
  EXPECT_EQ(expr_record(model, first)[EXPR_NEXT], second);
  var_flags_of(model, x) |= VF_FREE_EQUATIONS;
  symtab_purge_deleted(model);
  EXPECT_EQ(var_record(model, x)[VR_EQUATION], 0u);
  EXPECT_EQ(symtab_lookup(model, "x"), x) << "the variable itself stays";
  // The freed items are taken again by the next records of their size.
  EXPECT_EQ(expr_store(model, &b, 0), first);
}

TEST_F(SymtabTest, RepeatedNamesInTheListAreReported) {
  int32_t a = symtab_insert(model, "a");
  int32_t b = symtab_insert(model, "b");
  var_record(model, b)[VR_NAME] = var_record(model, a)[VR_NAME];  // as a damaged file could have it
  const int32_t* list = variable_list(model);
  int32_t position = static_cast<int32_t>(std::find(list, list + variable_count(model), b) - list);
  onesort(model, position);
  EXPECT_TRUE(message_shown("Repeated in onesort"));
}

TEST_F(SymtabTest, NumberedRanges) {
  int32_t a3 = symtab_insert(model, "a3");
  std::vector<int32_t> out;
  EXPECT_EQ(numbered_name_range(model, "a1", "a5", &out), 5);
  ASSERT_EQ(out.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(var_name(model, out[i]), ("a" + std::to_string(i + 1)).c_str());
    EXPECT_EQ(symtab_lookup(model, ("a" + std::to_string(i + 1)).c_str()), out[i]);
  }
  EXPECT_EQ(out[2], a3) << "an existing name is taken as it is";
  EXPECT_EQ(numbered_name_range(model, "x10", "x12", nullptr), 3);
  EXPECT_EQ(symtab_lookup(model, "x11"), 0) << "without a list nothing is created";

  struct refused_case {
    const char* first;
    const char* last;
  } refused[] = {{"a5", "a1"}, {"a1", "a1"}, {"a1", "b5"}, {"a", "a5"}, {"a1", "a99999999999"}};
  for (const auto& c : refused) EXPECT_EQ(numbered_name_range(model, c.first, c.last, nullptr), 0) << c.first << c.last;
}

TEST_F(SymtabTest, ClearVariableFlags) {
  int32_t x = symtab_insert(model, "x");
  var_flags_of(model, x) = VF_SELECTED | VF_CLASSIFIED | VF_DELETE;
  clear_variable_flags(model, VF_SELECTED | VF_DELETE);
  EXPECT_EQ(var_flags_of(model, x), VF_CLASSIFIED);
}

}  // namespace
