// Range records, families, sub-ranges, numbered ranges, equivalences and
// mappings built from model texts.
#include "engine/equations/tests/subscript_test_support.h"

namespace {

// Builds small models from text and checks what the range functions read back from the range
// table: element lists, families, positions, mappings and messages. The fixture's build() parses
// the text, clears earlier messages and only then builds the ranges, so errors() holds what the
// range build reported. v() turns a name into the index that records store. The faulty models run
// from one table of cases, and a later test overwrites table words directly to see that the
// readers refuse them.
TEST_F(SubscriptTest, RangeRecordsListElementsInOrder) {
  build("r : a, b, c ~~|\ns : b, c ~~|\n");
  range_record r, s;
  ASSERT_TRUE(symbol_range_record(model, v("r"), &r));
  ASSERT_TRUE(symbol_range_record(model, v("s"), &s));
  EXPECT_EQ(r.elements, (std::vector<int32_t>{v("a"), v("b"), v("c")}));
  EXPECT_EQ(r.family_head, v("r"));
  // A sub-range keeps its own list; its family is r's.
  EXPECT_EQ(s.elements, (std::vector<int32_t>{v("b"), v("c")}));
  EXPECT_EQ(s.family_head, v("r"));
  // Positions count from 0 within the family, not the sub-range: b is the first element of s but
  // has position 1 in r.
  EXPECT_EQ(element_position(model, v("b")), 1);
  EXPECT_EQ(element_position(model, v("c")), 2);
  EXPECT_EQ(family_head_of(model, v("c")), v("r"));
  EXPECT_EQ(hblock_words(model_word_of(model, MDB_RANGE_TABLE))[RANGE_TABLE_MARKER_WORD] & 0xFF, 1u);
  // The selection table reads the same records.
  EXPECT_EQ(range_elements(model, v("s")), s.elements);
  EXPECT_EQ(build_subscript_range_table(model, 0), 1);
  // The streamed errors()[0] is evaluated only when the check fails, so an empty list is not
  // indexed.
  EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(SubscriptTest, SubRangeDefinedBeforeItsFamily) {
  // "aa" sorts before "zz", so the sub-range is built first.
  build("aa : y, z ~~|\nzz : x, y, z ~~|\n");
  EXPECT_EQ(family_head_of(model, v("aa")), v("zz"));
  // y comes first in aa yet gets 1, its place in zz, so positions have to be settled by the family
  // even when the sub-range was built earlier.
  EXPECT_EQ(element_position(model, v("y")), 1);
  EXPECT_EQ(element_position(model, v("z")), 2);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SubscriptTest, NumberedRangesAndNestedRanges) {
  // (p1-p3) stands for p1, p2 and p3, so r has 3 + 1 = 4 elements and w lands at position 4 in t.
  build("r : (p1-p3), q ~~|\nt : r, w ~~|\n");
  EXPECT_EQ(range_element_count(model, v("r")), 4);
  EXPECT_EQ(range_element_at(model, v("r"), 1), v("p2"));
  // t names r: r's elements take its place, and t becomes their family.
  range_record t;
  ASSERT_TRUE(symbol_range_record(model, v("t"), &t));
  EXPECT_EQ(t.elements, (std::vector<int32_t>{v("p1"), v("p2"), v("p3"), v("q"), v("w")}));
  EXPECT_EQ(family_head_of(model, v("r")), v("t"));
  EXPECT_EQ(element_position(model, v("w")), 4);
}

TEST_F(SubscriptTest, EquivalenceSharesTheRecord) {
  build("r : a, b ~~|\ne <-> r ~~|\n");
  // Both variables hold the same index into the range table, not two equal copies of a record.
  EXPECT_EQ(var_record(model, v("e"))[VR_RANGE], var_record(model, v("r"))[VR_RANGE]);
  EXPECT_EQ(range_element_count(model, v("e")), 2);
}

// One faulty model; what only labels the case in a failure text.
struct range_error_case {
  const char* what;
  const char* text;
  const char* expected;  // part of the message shown
};

class RangeErrors : public SubscriptTest, public testing::WithParamInterface<range_error_case> {};

// Passes when at least one message contains the expected part. Further messages are tolerated,
// since one fault may cause several.
TEST_P(RangeErrors, AreReported) {
  build(GetParam().text);
  bool found = false;
  for (const std::string& e : errors()) found |= e.find(GetParam().expected) != std::string::npos;
  EXPECT_TRUE(found) << GetParam().what << ": " << (errors().empty() ? "no message" : errors()[0]);
}

// Expected texts that carry names or counts check the message's arguments too. In "explicit target
// twice" the three entries x, x, y match the three elements a, b, c, so the entry count is right
// and only the repeated x is at fault. "explicit target missed" also repeats x, but looks just for
// the message about y.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeErrors,
    testing::Values(
        range_error_case{"shared element", "r1 : a, b ~~|\nr2 : b, c ~~|\n", "The subscript range r1 shares the element"},
        range_error_case{"positional sizes", "r : a, b, c -> s ~~|\ns : x, y ~~|\n",
                         "cannot be mapped to s by position: they have 3 and 2 elements"},
        range_error_case{"explicit target twice", "r : a, b, c -> (s: x, x, y) ~~|\ns : x, y ~~|\n",
                         "named 2 times"},
        range_error_case{"explicit target missed", "r : a, b -> (s: x, x) ~~|\ns : x, y ~~|\n",
                         "The element y of s is not named"},
        range_error_case{"explicit entry count", "r : a, b -> (s: x) ~~|\ns : x, y ~~|\n",
                         "The mapping has 1 entries but the subscript range has 2"},
        range_error_case{"explicit other family", "r : a, b -> (s: x, k) ~~|\ns : x, y ~~|\nq : k ~~|\n",
                         "The mapping entry k is not from the family of s"},
        range_error_case{"mapping to no range", "r : a, b -> s ~~|\ns = 1 ~~|\n", "The mapping of r does not name"},
        range_error_case{"element twice", "r : a, b, a ~~|\n", "The element a is listed twice"},
        range_error_case{"element already a variable", "r : a, b ~~|\na = 3 ~~|\n",
                         "a is already used as something other"},
        range_error_case{"circular", "r : s, a ~~|\ns : r, b ~~|\n", "Circular definition"},
        range_error_case{"equivalence inside", "r : e, a ~~|\ne <-> s ~~|\ns : x ~~|\n",
                         "defined as an equivalence cannot be used"},
        range_error_case{"equivalence to no range", "e <-> k ~~|\nk = 1 ~~|\n",
                         "The other side of a subscript range equivalence"}));

TEST_F(SubscriptTest, SoundMappingsReportNothing) {
  // Both mappings are one to one: a and b go to p and q by position, and to y and x by the
  // explicit list.
  build("r : a, b -> s, (t: y, x) ~~|\ns : p, q ~~|\nt : x, y ~~|\n");
  range_record r;
  ASSERT_TRUE(symbol_range_record(model, v("r"), &r));
  // mapped lists the target ranges in the order written, not the element pairs.
  EXPECT_EQ(r.mapped, (std::vector<int32_t>{v("s"), v("t")}));
  EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(SubscriptTest, DamagedRecordIndicesAreRefused) {
  build("r : a, b ~~|\n");
  const uint32_t indices[] = {0, 3, 5, 1000000, 0xFFFFFFFFu};
  range_record rec;
  for (uint32_t at : indices) {
    // Only the variable's reference changes while the table stays whole, so the refusal has to
    // come from checking the index.
    var_record(model, v("r"))[VR_RANGE] = at;
    EXPECT_FALSE(symbol_range_record(model, v("r"), &rec)) << at;
    // Without a usable record the count is -1, which differs from an empty range, and an element
    // is 0, which is no variable index.
    EXPECT_EQ(range_element_count(model, v("r")), -1);
    EXPECT_EQ(range_element_at(model, v("r"), 0), 0);
  }
  // A record whose count runs past the table.
  build("r : a, b ~~|\n");
  // The model had to be rebuilt first, because the loop left a damaged index in r.
  uint32_t at = var_record(model, v("r"))[VR_RANGE];
  // The word after the record's start holds its count. Adding to 0x7FFFFFFF overflows a signed
  // 32-bit integer, so a bounds check must not rely on such a sum.
  hblock_words(model_word_of(model, MDB_RANGE_TABLE))[at + 1] = 0x7FFFFFFF;
  EXPECT_FALSE(symbol_range_record(model, v("r"), &rec));
  EXPECT_EQ(range_element_count(model, v("r")), -1);
  EXPECT_EQ(range_element_at(model, v("r"), 0), 0);
}

// Counts and single elements are read from the record in place; every
// position of a long range answers its own element, and only those.
TEST_F(SubscriptTest, ElementsOfALongRangeAreReadByPosition) {
  build("r : (e1-e3000) -> p ~~|\np : (q1-q3000) ~~|\n");
  ASSERT_EQ(range_element_count(model, v("r")), 3000);
  // First, second, middle and last position. Names count from 1 and positions from 0, so position
  // 1499 is e1500.
  for (int32_t position : {0, 1, 1499, 2999}) {
    std::string name = "e";
    name += std::to_string(position + 1);
    EXPECT_EQ(range_element_at(model, v("r"), position), v(name)) << position;
  }
  EXPECT_EQ(range_element_at(model, v("r"), 3000), 0);
  EXPECT_EQ(range_element_at(model, v("r"), -1), 0);
  EXPECT_EQ(range_element_at(model, v("e5"), 0), 0);  // an element is no range
  range_record rec;
  ASSERT_TRUE(symbol_range_record(model, v("r"), &rec));
  EXPECT_EQ(rec.mapped, (std::vector<int32_t>{v("p")}));
  EXPECT_EQ(rec.elements.size(), 3000u);
}

}  // namespace
