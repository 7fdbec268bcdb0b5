// Generated code compared with golden texts of small equations, the forms
// that generation refuses, and equations made from their shape's words
// compared with the walk's.
#include "engine/equations/tests/codegen_test_support.h"
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"

namespace {

const char* const GOLDEN_MODEL =
    "a = 1 ~~|\n"
    "b = 2 ~~|\n"
    "r : r1, r2, r3 ~~|\n"
    "s : s1, s2 ~~|\n"
    "tab[r]( (0,0),(1,10) ), ( (0,0),(1,20) ), ( (0,0),(1,30) ) ~~|\n"
    "cond = IF THEN ELSE(a > 0, 1, 2) ~~|\n"
    "both = a :AND: b ~~|\n"
    "either = a :OR: b + 1 ~~|\n"
    "lev = INTEG(a * 2, b) ~~|\n"
    "x[r] = tab[r](a) ~~|\n"
    "y[s] = SUM(x[r!]) ~~|\n"
    "n = ELMCOUNT(r) ~~|\n"
    "q = ZIDZ(a, b) ~~|\n";

// Slots after compilation: V2 a, V3 b, V1 the level; the golden texts name
// cells by slot, so they follow the compile pass's slot order.
struct golden_case {
  const char* variable;
  const char* code;
};

TEST_F(CodegenTest, GoldenCode) {
  build(GOLDEN_MODEL);
  auto cell_text = [&](const char* name) { return "V" + std::to_string(slot(name)); };
  std::string A = cell_text("a"), B = cell_text("b"), X = cell_text("x");
  const golden_case cases[] = {
      // The first skip lands behind the jump's skip word, the second behind
      // the else-value.
      {"cond", "LOAD A\nCONST 0\nGT\nIF 4\nCONST 1\nJUMP 2\nCONST 2\n"},
      // The short-cut skips the code of an unsubscripted reference: 2 words.
      {"both", "LOAD A\nAND 2\nLOAD B\n"},
      {"either", "LOAD A\nOR 5\nLOAD B\nCONST 1\nADD\n"},
      // The subscript offsets the lookup number by the element.
      {"x", "LOAD A\nINDEX 0 M# 1\nLOOKUP 0\n"},
      // The vector block runs before the expression that reads its slot.
      {"y", "VECTOR 0 0 1 3\nVINDEX 0 M# 1\nLOAD X\nEND\nLOAD VR0\n"},
      {"n", "CONST 3\n"},
      {"q", "LOAD B\nDIV_OR_ZERO 3\nLOAD A\nRDIV\n"},
  };
  for (const golden_case& c : cases) {
    std::vector<equation_code> code = generate(c.variable);
    ASSERT_EQ(code.size(), 1u) << c.variable;
    ASSERT_NE(code[0].block, 0u) << c.variable << "\n" << all_errors();
    std::string text = code_block_text(pool, code[0].block);
    // Header and target are checked apart; the body is the golden part.
    size_t body = text.find('\n', text.find("TARGET")) + 1;
    std::string expected = c.code;
    for (auto [from, to] : {std::pair{"A\n", A + "\n"}, {"B\n", B + "\n"}, {"X\n", X + "\n"},
                            {"M#", "M" + std::to_string(var_record(model, v("r"))[VR_SLOT])}})
      for (size_t at; (at = expected.find(from)) != std::string::npos;) expected.replace(at, std::string(from).size(), to);
    EXPECT_EQ(text.substr(body), expected) << c.variable;
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(CodegenTest, HeadersAndTargets) {
  build(GOLDEN_MODEL);
  std::string r_map = "M" + std::to_string(var_record(model, v("r"))[VR_SLOT]);
  std::string s_map = "M" + std::to_string(var_record(model, v("s"))[VR_SLOT]);
  std::string x = code_of("x");
  EXPECT_EQ(x.substr(0, x.find("LOAD")),
            "LOOPS 3\nINDEX 0 " + r_map + " 1\nTARGET V" + std::to_string(slot("x")) + "\n");
  std::string y = code_of("y");
  EXPECT_EQ(y.substr(0, y.find("VECTOR")),
            "LOOPS 2\nINDEX 0 " + s_map + " 1\nTARGET V" + std::to_string(slot("y")) + "\n");
}

TEST_F(CodegenTest, IntegIsTwoBlocks) {
  build(GOLDEN_MODEL);
  std::vector<equation_code> code = generate("lev");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_TRUE(code[0].two_part);
  std::string level = std::to_string(slot("lev"));
  // The dynamic block computes the rate, the initial block the value.
  EXPECT_EQ(code_block_text(pool, code[0].block),
            "LOOPS\nTARGET R" + level + "\nLOAD V" + std::to_string(slot("a")) + "\nCONST 2\nMUL\n");
  EXPECT_EQ(code_block_text(pool, code[0].init_block),
            "LOOPS\nTARGET V" + level + "\nLOAD V" + std::to_string(slot("b")) + "\n");
}

TEST_F(CodegenTest, ElmcountOfAnElementIsOne) {
  build("r : r1, r2 ~~|\nn = ELMCOUNT(r) ~~|\n");
  // The compile pass refuses this form in a model text, so the tree is
  // changed after it.
  for (const equation_view& eq : variable_equations(model, v("n"))) {
    ASSERT_EQ(node_code(eq.right), NC_ELMCOUNT);
    const_cast<uint32_t*>(eq.right)[1] = static_cast<uint32_t>(v("r1"));
  }
  std::string text = code_of("n");
  EXPECT_NE(text.find("CONST 1\n"), std::string::npos) << text;
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("Bad elmcount"), std::string::npos);
}

// Forms a run cannot compute are refused with a numbered message, and their
// blocks are never filed.
TEST_F(CodegenTest, RefusedForms) {
  build("a = 1 ~~|\nb = 2 ~~|\nt = a = b ~~|\nm = a < b ~~|\nz = RANDOM UNIFORM(0, 1, 1) ~~|\n");
  // A test-condition "=" (no run knows its truth).
  for (const equation_view& eq : variable_equations(model, v("t"))) {
    ASSERT_EQ(node_code(eq.right), NC_EQUAL);
    const_cast<uint32_t*>(eq.right)[0] = (eq.right[0] & 0xFFFF0000u) | NC_CONDITION_EQUAL;
  }
  std::vector<equation_code> code = generate("t");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].block, 0u);
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors().back().find("compares a test input with ="), std::string::npos) << all_errors();

  // A comparison with a test-condition marker (kind 136).
  clear_shown_messages();
  var_kind_of(model, v("b")) = 136;
  code = generate("m");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].block, 0u);
  EXPECT_NE(all_errors().find("compares with a test condition"), std::string::npos) << all_errors();

  // Code that fails verification: this run binds no random numbers.
  clear_shown_messages();
  code = generate("z");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].block, 0u);
  EXPECT_NE(all_errors().find("The code made for z is not sound"), std::string::npos) << all_errors();
}

TEST_F(CodegenTest, VectorFunctionSlots) {
  // 32 vector functions fill the 32 result slots; a 33rd is refused.
  std::string sum = "SUM(k[r!])";
  std::string sums = sum;
  for (int i = 1; i < 32; ++i) sums += " + " + sum;
  build("r : r1, r2 ~~|\nk[r] = 1, 2 ~~|\nt = " + sums + " ~~|\nu = " + sums + " + " + sum + " ~~|\n");
  std::vector<equation_code> code = generate("t");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_NE(code_block_text(pool, code[0].block).find("VECTOR 0 31 1 2"), std::string::npos);
  run(code[0].block);
  EXPECT_FLOAT_EQ(cell("t"), 32 * 3);

  code = generate("u");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].block, 0u);
  EXPECT_NE(all_errors().find("Too many vector functions"), std::string::npos) << all_errors();
  EXPECT_EQ(all_errors().find("TMPC1022"), std::string::npos) << all_errors();
}

// Each shape comes three times or more (the first is noted, the second
// compared, the rest copied), its equations naming other variables of
// other kinds and other numbers; among them equations no shape holds
// (calls, subscripts, lookups), which the walk makes every time.
const char* const SHAPES_MODEL =
    "d1 = 2 ~~|\n"
    "d2 = 3 ~~|\n"
    "d3 = 4.5 ~~|\n"
    "d4 = 0.25 ~~|\n"
    "s1 = INTEG(src - f1, 1) ~~|\n"
    "s2 = INTEG(f1 - f2, 2) ~~|\n"
    "s3 = INTEG(f2 - f3, d3 * 2) ~~|\n"
    "s4 = INTEG(f3 - f4, 4) ~~|\n"
    "f1 = s1 / d1 * (1 + 0.1 * p1) ~~|\n"
    "f2 = s2 / d2 * (1 + 0.2 * p2) ~~|\n"
    "f3 = s3 / d3 * (1 + 0.3 * p3) ~~|\n"
    "f4 = s4 / d4 * (1 + 0.4 * p4) ~~|\n"
    "p1 = s1 / (1 + s1) - 0.5 ~~|\n"
    "p2 = s2 / (1 + s2) - 0.5 ~~|\n"
    "p3 = s3 / (1 + s3) - 0.7 ~~|\n"
    "p4 = s4 / (1 + s4) - 0.5 ~~|\n"
    // The same tree over variables of other kinds.
    "q1 = d1 / s1 * (1 + 0.1 * Time) ~~|\n"
    "q2 = p1 / f2 * (2 + 0.1 * d2) ~~|\n"
    "q3 = d2 / d3 * (3 + 0.1 * d4) ~~|\n"
    "q4 = f4 / p3 * (1 + 0.1 * s2) ~~|\n"
    "src = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n"
    "g1 = -s1 ^ 2 + (f1 >= p1) * (:NOT: d1) ~~|\n"
    "g2 = -s2 ^ 2 + (f2 >= p2) * (:NOT: d2) ~~|\n"
    "g3 = -s3 ^ 3 + (f3 >= p3) * (:NOT: d3) ~~|\n"
    "g4 = -d4 ^ 2 + (Time >= s4) * (:NOT: p4) ~~|\n"
    "r : r1, r2, r3 ~~|\n"
    "x[r] = s1 * 2 ~~|\n"
    "y[r] = x[r] + d1 ~~|\n"
    "tab( (0,0),(10,10) ) ~~|\n"
    "h1 = IF THEN ELSE(s1 > 1, f1, p1) ~~|\n"
    "h2 = tab(s2) + 1 ~~|\n"
    "h3 = IF THEN ELSE(s3 > 1, f3, p3) ~~|\n"
    "h4 = IF THEN ELSE(s4 > 1, f4, p4) ~~|\n"
    "i1 = INITIAL(s1 * 2 + d1) ~~|\n"
    "i2 = INITIAL(s2 * 2 + d2) ~~|\n"
    "i3 = INITIAL(f3 * 5 + p3) ~~|\n"
    "i4 = INITIAL(s4 * 2 + d4) ~~|\n";

// What a generation made: the pool's words, the filed equations, the lists
// and the verified starts.
struct generation {
  std::vector<uint32_t> words;
  std::vector<uint32_t> filed;
  std::vector<uint32_t> lists;
  std::vector<uint32_t> verified;
  int32_t state_index = 0;
};

class CodeShapesTest : public CodegenTest {
 protected:
  void TearDown() override {
    code_shape_cache = true;
    flexitune_state = 0;
    game_state = 0;
    CodegenTest::TearDown();
  }

  generation generate_whole(bool shapes) {
    code_shape_cache = shapes;
    const uint64_t copies = code_shape_copies;
    generation g;
    EXPECT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
    copied = code_shape_copies - copies;
    g.words = pool.words;
    for (const equation_code& c : generated_equations())
      g.filed.insert(g.filed.end(), {uint32_t(c.variable), c.record, c.root, c.block, c.init_block, c.two_part});
    for (const std::vector<uint32_t>& list : segment_lists) {
      g.lists.push_back(uint32_t(list.size()));
      g.lists.insert(g.lists.end(), list.begin(), list.end());
    }
    g.verified = pool.check.verified.starts();
    g.state_index = next_state_index;
    return g;
  }

  // The copies' code, records filed, lists, verified blocks and state
  // slots are the walk's.
  static void expect_same_code(const generation& copies, const generation& walked) {
    EXPECT_EQ(copies.words, walked.words);
    EXPECT_EQ(copies.filed, walked.filed);
    EXPECT_EQ(copies.lists, walked.lists);
    EXPECT_EQ(copies.verified, walked.verified);
    EXPECT_EQ(copies.state_index, walked.state_index);
  }

  uint64_t copied = 0;
};

TEST_F(CodeShapesTest, CopiedShapesGiveTheWalksWords) {
  build(SHAPES_MODEL);
  if (HasFatalFailure()) return;
  // Flexitune's hold and the game's are part of a shape's code.
  const struct {
    int32_t flexitune;
    int32_t game;
  } states[] = {{0, 0}, {1, 0}, {0, 1}};
  for (const auto& state : states) {
    SCOPED_TRACE(state.flexitune * 2 + state.game);
    flexitune_state = state.flexitune;
    game_state = state.game;
    const generation walked = generate_whole(false);
    EXPECT_EQ(copied, 0u);
    const generation copied_shapes = generate_whole(true);
    // The shapes were taken: the levels, flows, pressures, the trees over
    // other kinds and the initial values each from the third on.
    EXPECT_GE(copied, 5u);
    expect_same_code(copied_shapes, walked);
  }
}

// A longer chain of links: now and then the store hands a link's record an
// item larger than the record, and the slack (nodes of zero words) ends
// the record. It is no part of the shape: those records are copied too.
TEST_F(CodeShapesTest, RecordsEndingInSlackAreCopied) {
  constexpr int links = 60;
  std::string text = "src = 10 ~~|\n";
  for (int i = 0; i < links; ++i) {
    const std::string n = std::to_string(i), in = i == 0 ? "src" : "f" + std::to_string(i - 1);
    text += "s" + n + " = INTEG(" + in + " - f" + n + ", " + std::to_string(1 + i % 7) + ") ~~|\n";
    text += "f" + n + " = s" + n + " / d" + n + " * (1 + 0.1 * p" + n + ") ~~|\n";
    text += "p" + n + " = s" + n + " / (1 + s" + n + ") - 0.5 ~~|\n";
    text += "d" + n + " = " + std::to_string(2 + i % 5) + " ~~|\n";
  }
  build(text);
  if (HasFatalFailure()) return;
  size_t ending_in_slack = 0;
  for (int i = 0; i < links; ++i)
    for (const char* name : {"s", "f", "p"})
      for (const equation_view& view : variable_equations(model, v(name + std::to_string(i)))) {
        const uint32_t* end = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(view.span.record) +
                                                                view.span.size_bytes);
        ending_in_slack += end[-1] == 0 && end[-2] == 0;
      }
  ASSERT_GT(ending_in_slack, 0u);
  const generation walked = generate_whole(false);
  const generation copied_shapes = generate_whole(true);
  // All but the first two of each of the three shapes of the links and
  // the first level, which names a constant.
  EXPECT_EQ(copied, uint64_t{3 * links - 7});
  expect_same_code(copied_shapes, walked);
}

// The generator's record test (its walk of the list, each reference of a
// copy) takes what model_record_at takes, at the first page's records, the
// one crossing its end, the later pages' starts and the used count's edge.
TEST(CodegenRecordTest, RecordWithinIsRecordAt) {
  uint32_t words[HBLOCK_USED_WORD + 1] = {};
  for (uint32_t used : {0u, 59u, 60u, 61u, 16380u, 16384u, 16396u, 16400u, 40000u, 0x80000010u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(used);
    words[HBLOCK_USED_WORD] = used;
    for (uint32_t at = 0; at < 3 * HBLOCK_PAGE_WORDS; ++at)
      ASSERT_EQ(model_record_within(used, at), model_record_at(words, int32_t(at))) << at;
    for (uint32_t at : {0x7FFFFFF0u, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFCu})
      ASSERT_EQ(model_record_within(used, at), model_record_at(words, int32_t(at))) << at;
  }
}

}  // namespace
