// The verifier refuses code the interpreters could not run safely, and the
// interpreter stops a block at an invalid opcode instead of reading operand
// words as instructions.
#include <gtest/gtest.h>

#include <string>

#include "engine/equations/interpreter.h"
#include "engine/equations/tests/interp_asm.h"
#include "engine/windows/ui_services.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(InterpVerifyTest, RefusesUnsoundCode) {
  struct refusal {
    const char* what;
    std::vector<uint32_t> counts;
    std::string code;
  } cases[] = {
      {"unknown opcode", {}, "TARGET 20; CONST 1; WORD 2"},
      {"jump outside the block", {}, "TARGET 20; CONST 1; JUMP 50"},
      {"jump into an operand", {}, "TARGET 20; CONST 0; IF 1; CONST 1; CONST 2"},
      {"backward jump", {}, "TARGET 20; CONST 1; JUMP -4"},
      {"load outside the arena", {}, "TARGET 20; LOAD 70000"},
      {"target outside the cells", {}, "TARGET 5; CONST 1"},
      {"lookup number out of range", {}, "TARGET 20; CONST 1; LOOKUP 4"},
      {"loop the block does not have", {}, "TARGET 20; INDEX 0 200 1; LOAD 17"},
      {"offset beyond the arena", {3}, "TARGET 20; INDEX 0 200 100000; LOAD 17"},
      {"stack underflow", {}, "TARGET 20; ADD"},
      {"no value", {}, "TARGET 20"},
      {"no target", {}, "CONST 1"},
      {"vector instruction in a block", {}, "TARGET 20; CONST 1; SELECT_TEST"},
      {"service the run lacks", {}, "TARGET 20; RANDOM_0_1"},
      {"value where a lookup belongs", {}, "TARGET 20; CONST 0; CONST 1; CONST 2; LOOKUP_AREA"},
      {"paths that join with different stacks", {}, "TARGET 20; CONST 0; IF 2; CONST 1; CONST 2"},
      {"loop entry into an unverified block", {}, "LOOP_ENTRY 0 0 0 0 0 0 0 0 600"},
      {"selection outside a selection block", {}, "TARGET 20; VECTOR 0 0 0 CONST 1; CONST 1; CONST 1; SELECT 0 END; CONST 1"},
      // Values taken where a lookup, a text or a descriptor lies.
      {"sum of a lookup and a value", {}, "TARGET 20; LOOKUP_REF 0; CONST 1; ADD"},
      {"negated text", {}, "TARGET 20; TEXT 200; NEG"},
      {"descriptor compared", {}, "TARGET 20; CONST 1; VECTOR_REF 0 17; LT"},
      {"body ends on a lookup", {}, "TARGET 20; CONST 1; LOOKUP_REF 0"},
      {"lookup under sixty values taken as a value",
       {},
       "TARGET 20; LOOKUP_REF 0; " + repeat("CONST 1; ", 60) + repeat("ADD; ", 60)},
      {"paths that join with a lookup on one", {}, "TARGET 20; CONST 0; IF >other; LOOKUP_REF 0; JUMP >join; other: CONST 1; join: CONST 2; ADD"},
      {"target in a vector body", {}, "TARGET 20; VECTOR 0 0 0 TARGET 20; CONST 1 END; LOAD 96"},
      {"load after an offset beyond the arena", {}, "TARGET 20; ADD_OFFSET 70000; LOAD 17"},
      {"target after an offset beyond the cells", {}, "TARGET 20; ADD_OFFSET 200; TARGET 20; CONST 1"},
      {"value-only instruction of a service", {}, "TARGET 20; CONST 1; SAVE_MARK_8"},
  };
  for (const auto& c : cases) {
    test_arena arena;
    arena.add_data({0, 1, 2});  // a map at word 200
    uint32_t block = arena.add_block(c.counts, c.code);
    ASSERT_NE(block, 0u) << c.what;
    EXPECT_FALSE(arena.verify(block)) << c.what;
  }
}

// Sound code is taken whatever kinds of cells lie under the values an
// instruction takes, however deep the stack, and wherever paths join.
TEST(InterpVerifyTest, AcceptsSoundCode) {
  struct sound {
    const char* what;
    std::vector<uint32_t> counts;
    std::string code;
  } cases[] = {
      {"values only", {}, "TARGET 20; LOAD 17; CONST 2; MUL; LOAD 18; ADD"},
      {"a lookup above fifty values", {},
       "TARGET 20; " + repeat("CONST 1; ", 50) + "LOOKUP_REF 0; CONST 1; CONST 2; LOOKUP_AREA; " + repeat("ADD; ", 50)},
      {"a lookup under sixty values", {},
       "TARGET 20; LOOKUP_REF 0; " + repeat("CONST 1; ", 60) + repeat("ADD; ", 59) + "LOOKUP_FORWARD"},
      {"paths that join with the same lookup", {},
       "TARGET 20; LOOKUP_REF 0; CONST 0; IF >other; CONST 1; JUMP >join; other: CONST 2; join: LOOKUP_FORWARD"},
      {"a text and a value", {}, "TARGET 20; TEXT 200; CONST 1; MESSAGE"},
      {"a vector body's own loads", {}, "TARGET 20; VECTOR 0 0 1 3 VLOAD_NA 17 END; LOAD 96"},
      {"an indexed load and target", {3}, "TARGET 20; INDEX 0 200 1; TARGET 20; INDEX 0 200 2; LOAD 17"},
  };
  for (const auto& c : cases) {
    test_arena arena;
    arena.add_data({0, 1, 2});  // a map at word 200
    uint32_t block = arena.add_block(c.counts, c.code);
    ASSERT_NE(block, 0u) << c.what;
    clear_shown_messages();
    EXPECT_TRUE(arena.verify(block)) << c.what << ": "
                                     << (shown_messages().empty() ? "" : shown_messages().back().text);
  }
}

// A simultaneous list may name only verified blocks, whatever the order
// they were verified in: here the third block first, then the first and the
// fourth, the second and the fifth never.
TEST(InterpVerifyTest, ListsNameOnlyVerifiedBlocks) {
  test_arena arena;
  uint32_t blocks[5];
  for (uint32_t i = 0; i < 5; ++i) blocks[i] = arena.add_block({}, "TARGET " + std::to_string(20 + i) + "; CONST 1");
  for (uint32_t i : {2, 0, 3}) ASSERT_TRUE(arena.verify(blocks[i])) << i;
  const struct {
    uint32_t block;
    bool accepted;
  } cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, false}};
  clear_shown_messages();
  for (const auto& c : cases) {
    uint32_t list = arena.add_data({blocks[c.block], 0});
    uint32_t set = arena.add_block({}, "SIMULTANEOUS " + std::to_string(list));
    EXPECT_EQ(arena.verify(set), c.accepted) << "block " << c.block;
  }
}

TEST(InterpVerifyTest, StackDepthLimit) {
  test_arena arena;
  // 99 values at once fit; the 100th does not.
  uint32_t fits = arena.add_block({}, "TARGET 20; " + repeat("CONST 1; ", 99) + repeat("ADD; ", 98));
  EXPECT_TRUE(arena.verify(fits));
  EXPECT_EQ(arena.check().max_depth, 99);
  clear_shown_messages();
  uint32_t deep = arena.add_block({}, "TARGET 20; " + repeat("CONST 1; ", 100) + repeat("ADD; ", 99));
  EXPECT_FALSE(arena.verify(deep));
  ASSERT_FALSE(shown_messages().empty());
  // A model error (message 752), not an internal fault.
  EXPECT_EQ(shown_messages().back().level, 5);
  // A vector body has a stack of its own with the same limit.
  uint32_t vector = arena.add_block(
      {}, "TARGET 20; VECTOR 0 0 0 " + repeat("CONST 1; ", 100) + repeat("ADD; ", 99) + " END; LOAD 96");
  EXPECT_FALSE(arena.verify(vector));
}

TEST(InterpVerifyTest, InvalidOpcodeStopsTheBlock) {
  test_arena arena;
  arena.value(4) = -1;
  // Word 2 is no instruction; behind it, CONST's operand 3 would read as
  // another CONST if the interpreter stepped over one word at a time.
  uint32_t block = arena.add_block({}, "TARGET 20; CONST 1; WORD 2; CONST 3; ADD");
  EXPECT_FALSE(arena.verify(block));
  clear_shown_messages();
  interpret_code_block(block);
  EXPECT_EQ(arena.value(4), -1) << "nothing is stored";
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("Unrecognized interpreter command"), std::string::npos);
}

TEST(InterpVerifyTest, AssemblerNamesEveryOpcodeOnce) {
  for (int op = 1; op < 256; ++op)
    if (opcode_valid(uint32_t(op))) {
      EXPECT_EQ(opcode_by_name(opcode_name(uint32_t(op))), op);
    }
  std::vector<uint32_t> out;
  std::string error;
  EXPECT_FALSE(assemble_code("CONST 1; FROB", out, &error));
  EXPECT_NE(error.find("FROB"), std::string::npos);
}

}  // namespace
