// Expression records: the node-code table, navigation past pass-through
// nodes, the builder, the bounds checks a loaded record must pass, and the
// byte-order conversion.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/tests/model_db_test_support.h"

namespace {

using ExprTest = ModelDbTest;

// The node `number` of a built record.
const expr_node* node_at(const std::vector<uint32_t>& words, int32_t number) {
  // Nodes follow the header without gaps, so a node's number gives its place directly. The number
  // is not tested against the record, and the pointer is good only while the vector keeps its
  // storage.
  return words.data() + EXPR_HEADER_WORDS + number * EXPR_NODE_WORDS;
}

TEST_F(ExprTest, NodeCodeTable) {
  struct text_case {
    uint32_t code;
    const char* text;
  } cases[] = {
      {NC_NOT, ":NOT:"},        {NC_LEVEL_ROOT, "="},   {NC_CONSTANT_EQ_ROOT, "=="},
      {NC_TEST_INPUT_ROOT, ":TEST INPUT:"}, {NC_NOT_EQUAL, "<>"}, {NC_INTEG, "INTEG"},
      {NC_IGNORE, ":IGNORE:"},  {NC_GROUP, "***************"},  {NC_RANGE_EQUIVALENCE, "<->"},
      {NC_NEW_LINE, "\n"},      {NC_TAB, "\t"},         {NC_BLANK, " "},
      {NC_AT_LEAST_ONCE, ":AT LEAST ONCE:"},            {NC_DATA_ROOT, ""},
      {NC_NUMBER, ""},          {7, ""},                {254, ""},
      {255, ""},                {70000, ""},
  };
  // Codes without a text, among them ones above 255, must give an empty string and not null, which
  // EXPECT_STREQ tells apart.
  for (const auto& c : cases) EXPECT_STREQ(node_code_text(c.code), c.text) << c.code;
  EXPECT_EQ(node_code_class(NC_ADD), NODE_STRUCTURE);
  EXPECT_EQ(node_code_class(NC_IGNORE), NODE_PASSTHROUGH);
  EXPECT_EQ(node_code_class(NC_COMMENT), NODE_PASSTHROUGH);
  EXPECT_EQ(node_code_class(NC_REFERENCE), NODE_SYMBOL);
  EXPECT_EQ(node_code_class(NC_NUMBER), NODE_VALUE);
  EXPECT_EQ(node_token_form(NC_VECTOR_CALL), TOKEN_INDEX);
  EXPECT_EQ(node_token_form(NC_DATA_CALL_163), TOKEN_OPERAND);
  EXPECT_STREQ(node_code_name(NC_INTEG), "NC_INTEG");
}

TEST_F(ExprTest, PassThroughNodesAreInvisibleToWalkers) {
  // node 0: "(" whose child is a comment (sibling offset 2) in front of a
  // reference; node 2 is never reached.
  expr_build b;
  int32_t paren = expr_add_node(&b, NC_PAREN, 0);
  int32_t comment = expr_add_node(&b, NC_COMMENT, 0);
  // Takes number 2 and is linked from nowhere, so the comment's sibling is two nodes on and a
  // walker that simply stepped to the next node would be caught.
  expr_add_number(&b, 9.0f);
  int32_t reference = expr_add_symbol(&b, NC_REFERENCE, 44);
  int32_t ignore = expr_add_node(&b, NC_IGNORE, 0);
  int32_t number = expr_add_number(&b, 3.0f);
  int32_t dead_end = expr_add_node(&b, NC_COMMENT, 0);
  expr_set_child(&b, paren, comment);
  expr_set_sibling(&b, comment, reference);
  expr_set_sibling(&b, reference, ignore);
  expr_set_sibling(&b, ignore, number);
  expr_set_sibling(&b, number, dead_end);
  ASSERT_FALSE(b.failed);
  std::vector<uint32_t> words = expr_build_words(&b, 0);

  // Links are kept as distances: the comment is node 1 and the reference node 3, hence 2.
  EXPECT_EQ(node_sibling_offset(node_at(words, comment)), 2);
  EXPECT_EQ(node_first_child(node_at(words, paren)), node_at(words, reference));
  EXPECT_EQ(node_next_sibling(node_at(words, reference)), node_at(words, number)) << ":IGNORE: is passed too";
  EXPECT_EQ(node_next_sibling(node_at(words, number)), nullptr) << "a pass-through node without a sibling ends the walk";
  EXPECT_EQ(skip_passthrough_nodes(node_at(words, dead_end)), nullptr);
  // The two skipping functions differ here: skip_passthrough_nodes would go on from :IGNORE: to
  // the number, skip_group_nodes stays on it.
  EXPECT_EQ(skip_group_nodes(node_at(words, ignore)), node_at(words, ignore)) << "group skipping passes comments only";
  EXPECT_EQ(skip_group_nodes(node_at(words, comment)), node_at(words, reference));
  EXPECT_EQ(node_first_child(node_at(words, reference)), nullptr) << "a symbol's second word is no child";

  // The span counts bytes, not words. On a sound record the checked walks must give the same nodes
  // as the unchecked ones above.
  expr_span span{words.data(), static_cast<uint32_t>(words.size() * 4)};
  EXPECT_TRUE(expr_check_record(span.record, span.size_bytes));
  EXPECT_EQ(node_first_child_in(span, node_at(words, paren)), node_at(words, reference));
  EXPECT_EQ(node_next_sibling_in(span, node_at(words, reference)), node_at(words, number));
  EXPECT_EQ(node_next_sibling_in(span, node_at(words, number)), nullptr);
}

TEST_F(ExprTest, DamagedRecordsAreRefusedAndCheckedWalksStayInside) {
  expr_build b;
  int32_t add = expr_add_node(&b, NC_ADD, 0);
  int32_t left = expr_add_number(&b, 1.0f);
  int32_t right = expr_add_text(&b, "it's");
  expr_set_child(&b, add, left);
  expr_set_sibling(&b, add, right);
  // Kept unchanged as the source of a new copy for each damage case. Its nodes are add, left and
  // right at words 0, 2 and 4 behind the header, and the text comes after them.
  const std::vector<uint32_t> good = expr_build_words(&b, 0);
  const uint32_t good_bytes = static_cast<uint32_t>(good.size() * 4);
  ASSERT_TRUE(expr_check_record(good.data(), good_bytes));
  EXPECT_STREQ(node_text(node_at(good, right)), "it's");

  struct damage_case {
    const char* what;
    uint32_t word;   // word of the record to overwrite
    // A node's first word holds the code in its low half and the sibling distance in its high
    // half, so NC_ADD | (40u << 16) keeps the code and damages only the link. The second word is
    // the child link or, for a text node, the text offset.
    uint32_t value;
    // "it's" takes five bytes with its NUL, so a record four bytes shorter loses the end of the
    // text. A node takes eight bytes, so four behind the header cannot hold the root.
    uint32_t size;   // record size to check with
  } cases[] = {
      {"child beyond the record", EXPR_HEADER_WORDS + 1, 50, good_bytes},
      {"child pointing backwards", EXPR_HEADER_WORDS + 1, 0xFFFFFFFFu, good_bytes},
      {"sibling beyond the record", EXPR_HEADER_WORDS, NC_ADD | (40u << 16), good_bytes},
      {"sibling pointing backwards", EXPR_HEADER_WORDS + 2, NC_NUMBER | (0xFFFFu << 16), good_bytes},
      {"text offset beyond the record", EXPR_HEADER_WORDS + 5, 4000, good_bytes},
      {"text offset into its own node", EXPR_HEADER_WORDS + 5, 0, good_bytes},
      {"text cut off before its end", 0, 0, good_bytes - 4},
      {"no room for the root", 0, 0, EXPR_HEADER_BYTES + 4},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> words = good;
    // Word 0 means that nothing is overwritten; those cases damage the record by its size alone.
    if (c.word) words[c.word] = c.value;
    EXPECT_FALSE(expr_check_record(words.data(), c.size)) << c.what;
    expr_span span{words.data(), c.size};
    // The checked walks never hand out a node outside the record.
    for (const expr_node* n : {node_first_child_in(span, expr_root(words.data())),
                               node_next_sibling_in(span, expr_root(words.data()))})
      if (n) {
        EXPECT_TRUE(expr_node_inside(span, n)) << c.what;
      }
  }
  EXPECT_FALSE(expr_check_record(nullptr, 100));
}

TEST_F(ExprTest, BuilderRefusesLinksThatDoNotPointForward) {
  expr_build b;
  int32_t first = expr_add_node(&b, NC_ADD, 0);
  int32_t second = expr_add_number(&b, 1.0f);
  // Node 1 is given node 0 as its child. Links may only lead to higher numbers, which keeps a walk
  // along them from running in a circle.
  expr_set_child(&b, second, first);
  EXPECT_TRUE(b.failed);
  EXPECT_TRUE(message_shown("EXB1113"));

  expr_build symbol_child;
  int32_t reference = expr_add_symbol(&symbol_child, NC_REFERENCE, 44);
  int32_t number = expr_add_number(&symbol_child, 1.0f);
  expr_set_child(&symbol_child, reference, number);
  EXPECT_TRUE(symbol_child.failed) << "a symbol node carries its operand, not a child";

  model = model_create("m", 0);
  // A failed build is not stored and gives 0, the same offset for which expr_record returns null.
  EXPECT_EQ(expr_store(model, &b, 0), 0u);
}

TEST_F(ExprTest, StoredRecordsLinkToTheirVariable) {
  model = model_create("m", 0);
  int32_t x = symtab_insert(model, "x");
  expr_build b;
  int32_t root = expr_add_node(&b, NC_CONSTANT_ROOT, 0);
  int32_t left = expr_add_symbol(&b, NC_REFERENCE, x);
  int32_t value = expr_add_text(&b, "label");
  expr_set_child(&b, root, left);
  expr_set_sibling(&b, root, value);
  std::string tokens;
  token_add_index(&tokens, NC_REFERENCE, x);
  uint32_t token_string = token_store(model, tokens);
  // One build may be stored more than once. The two records differ in their token string: the
  // first carries the offset just stored, the second 0.
  uint32_t first = expr_store(model, &b, token_string);
  uint32_t second = expr_store(model, &b, 0);
  expr_link_to_variable(model, x, first);
  // Linking a second record leaves VR_EQUATION at the first and hangs the new one behind it, so
  // the order of these two calls is the order of the chain.
  expr_link_to_variable(model, x, second);
  EXPECT_EQ(var_record(model, x)[VR_EQUATION], first);
  EXPECT_EQ(expr_next_record(expr_record(model, first)), second);
  EXPECT_EQ(expr_token_string(expr_record(model, first)), token_string);
  EXPECT_TRUE(expr_check_store_record(model, first));
  // Header of 16 bytes, three nodes of 8 and "label" with its NUL make 46; the record may be
  // larger.
  EXPECT_GE(expr_record_bytes(model, first), 16u + 3 * 8 + 6);
  EXPECT_STREQ(node_text(node_next_sibling(expr_root(expr_record(model, first)))), "label");
  EXPECT_EQ(expr_record(model, 0), nullptr);
  EXPECT_EQ(expr_record(model, 0x7FFFFFFF), nullptr);
  EXPECT_FALSE(expr_check_store_record(model, 0x7FFFFFFF));

  expr_free_variable_equations(model, x);
  EXPECT_EQ(var_record(model, x)[VR_EQUATION], 0u);
}

// The bytes of a record as a machine of the other byte order wrote them.
std::vector<uint32_t> as_other_byte_order(const std::vector<uint32_t>& words, size_t nodes) {
  std::vector<uint32_t> other = words;
  // Swaps the two bytes of a 16-bit half: 0x0011 becomes 0x1100.
  auto swap16 = [](uint32_t half) { return ((half & 0xFFu) << 8) | (half >> 8 & 0xFFu); };
  for (size_t i = 0; i < EXPR_HEADER_WORDS; ++i) other[i] = __builtin_bswap32(words[i]);
  for (size_t n = 0; n < nodes; ++n) {
    // The code and the sibling distance are separate 16-bit values, so each half is swapped where
    // it stands: 0x00020011 becomes 0x02001100. Swapping the whole word would give 0x11000200,
    // with the two values exchanged. The second word is one 32-bit value and is swapped whole.
    uint32_t head = words[EXPR_HEADER_WORDS + 2 * n];
    other[EXPR_HEADER_WORDS + 2 * n] = swap16(head & 0xFFFFu) | swap16(head >> 16) << 16;
    other[EXPR_HEADER_WORDS + 2 * n + 1] = __builtin_bswap32(words[EXPR_HEADER_WORDS + 2 * n + 1]);
  }
  return other;
}

TEST_F(ExprTest, RecordsOfTheOtherByteOrderConvertBack) {
  expr_build b;
  int32_t root = expr_add_node(&b, NC_AUXILIARY_ROOT, 0);
  int32_t left = expr_add_symbol(&b, NC_REFERENCE, 60);
  int32_t times = expr_add_node(&b, NC_MULTIPLY, 0);
  int32_t a = expr_add_number(&b, 2.5f);
  int32_t c = expr_add_symbol(&b, NC_REFERENCE, 0x01020304);
  expr_set_child(&b, root, left);
  expr_set_sibling(&b, root, times);
  expr_set_child(&b, times, a);
  expr_set_sibling(&b, times, c);
  std::vector<uint32_t> words = expr_build_words(&b, 0x0A0B0C0D);
  // Like the other marker values here it has four different bytes, so a word left unswapped or
  // swapped only in part cannot compare equal.
  words[EXPR_FIELD_8] = 0x11223344;
  std::vector<uint32_t> other = as_other_byte_order(words, 5);
  ASSERT_TRUE(expr_swap_record(other.data(), static_cast<uint32_t>(other.size() * 4)));
  EXPECT_EQ(other, words);

  // Made anew because expr_swap_record worked in place and left the first copy in this machine's
  // order.
  other = as_other_byte_order(words, 5);
  // Written in the other byte order so that the conversion reads it as 100, far past the five
  // nodes, and must refuse the record instead of following the link.
  other[EXPR_HEADER_WORDS + 1] = __builtin_bswap32(100);  // a child far outside
  EXPECT_FALSE(expr_swap_record(other.data(), static_cast<uint32_t>(other.size() * 4)));
}

}  // namespace
