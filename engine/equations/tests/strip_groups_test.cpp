// Scalar blocks of one shape run as strips (interp_strips.h) against the
// same list run block by block: every cell must come out equal bit for bit
// and the group_faults must be reported for the same cells in the same order.
// The lists are hand-assembled so that each case puts one rule of the
// grouping to the test: a block that reads a cell of the group before the
// block writing it has run, a cell every repetition reads that an earlier
// column writes, a non-finite value in the middle of a group.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/equations/interp_strips.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/tests/interp_asm.h"

namespace {

// Value cell `slot` of the test arena as a code operand.
std::string value_cell(uint32_t slot) { return std::to_string(test_arena::VALUES + slot); }

struct group_case {
  const char* name;
  // The code of each block, in the list's order.
  std::function<std::vector<std::string>()> blocks;
  // Initial values of the value cells that differ from the default.
  std::function<void(test_arena&)> values;
};

constexpr uint32_t GROUP_REPS = 16;
// The value and rate cells, compared after each pass.
constexpr uint32_t KEPT_CELLS = test_arena::RESULTS - test_arena::VALUES;

// x_k = s_k / (1 + s_k) - 0.5, then f_k = s_k / d * (1 + 0.1 * x_k): the
// links of a chain of stocks, two shapes in turn, the second reading what
// the first wrote in the same repetition.
std::vector<std::string> group_chain_links() {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < GROUP_REPS; ++k) {
    const std::string s = value_cell(1 + k), x = value_cell(20 + k), f = value_cell(40 + k);
    out.push_back("TARGET " + x + "; LOAD " + s + "; CONST 1; LOAD " + s + "; ADD; DIV; CONST 0.5; SUB");
    out.push_back("TARGET " + f + "; LOAD " + s + "; LOAD " + value_cell(60) + "; DIV; CONST 1; CONST 0.1; LOAD " + x +
                  "; MUL; ADD; MUL");
  }
  return out;
}

const group_case GROUP_CASES[] = {
    {"OneShape",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k)
         out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST 2; MUL; CONST 1; ADD");
       return out;
     },
     nullptr},
    {"TwoShapesInTurn", group_chain_links, nullptr},
    // Each block reads what the block before it wrote: one after another,
    // every block sees the new value.
    {"ReadsTheRepetitionBefore",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k)
         out.push_back("TARGET " + value_cell(21 + k) + "; LOAD " + value_cell(20 + k) + "; CONST 2; MUL; CONST 1; ADD");
       return out;
     },
     nullptr},
    // The second column reads the cell the first column of the NEXT
    // repetition writes: one after another it sees the old value.
    {"ReadsALaterRepetitionsCell",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k) {
         out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST 3; MUL");
         out.push_back("TARGET " + value_cell(40 + k) + "; LOAD " + value_cell(21 + k) + "; CONST 1; ADD");
       }
       return out;
     },
     nullptr},
    // Every repetition's second block reads cell 59, which the first
    // repetition's first block writes.
    {"CellEveryRepetitionReadsWrittenFirst",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k) {
         out.push_back("TARGET " + value_cell(k == 0 ? 59 : 20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST 3; MUL");
         out.push_back("TARGET " + value_cell(40 + k) + "; LOAD " + value_cell(59) + "; LOAD " + value_cell(1 + k) + "; ADD");
       }
       return out;
     },
     nullptr},
    // A block that reads its own cell, with a non-finite value in the next
    // column: the strip is run again block by block, and must not add twice.
    {"ReadsItsOwnCellBeforeAFault",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k) {
         out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(20 + k) + "; CONST 1; ADD");
         out.push_back("TARGET " + value_cell(40 + k) + "; CONST 1; LOAD " + value_cell(1 + k) + "; DIV");
       }
       return out;
     },
     [](test_arena& a) { a.value(1 + 9) = 0; }},
    // Non-finite values in both columns of the chain, the first in a later
    // repetition than the second: reported in the list's order.
    {"NonFiniteValuesInTwoColumns", group_chain_links,
     [](test_arena& a) {
       a.value(1 + 11) = -1;  // x = -1 / 0
       a.value(60) = 0;       // every f = s / 0
       a.value(1 + 0) = 0;    // except the first: 0 / 0
     }},
    // The constants differ from block to block: not one shape.
    {"ConstantsDiffer",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k)
         out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST " + std::to_string(k + 1) +
                       "; MUL");
       return out;
     },
     nullptr},
    // Element offsets before the target and a load, as code reaching into
    // a subscripted variable writes them: each block's own, folded into the
    // cells it writes and reads.
    {"OffsetsInEachBlock",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k)
         out.push_back("ADD_OFFSET " + std::to_string(k) + "; TARGET " + value_cell(20) + "; LOAD " +
                       value_cell(1 + k) + "; ADD_OFFSET " + std::to_string(k) + "; LOAD " + value_cell(40) +
                       "; MUL");
       return out;
     },
     nullptr},
    // Choices inside a repeated shape: both parts computed, each block
    // taking its own.
    {"ChoicesInEachBlock",
     [] {
       std::vector<std::string> out;
       for (uint32_t k = 0; k < GROUP_REPS; ++k)
         out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST 8; GT; IF >e; LOAD " +
                       value_cell(1 + k) + "; JUMP >f; e: CONST 1; LOAD " + value_cell(1 + k) + "; DIV; f:");
       return out;
     },
     [](test_arena& a) { a.value(1 + 3) = 0; }},
};

const group_case& case_named(const std::string& name) {
  for (const group_case& c : GROUP_CASES)
    if (name == c.name) return c;
  ADD_FAILURE() << name;
  return GROUP_CASES[0];
}

struct group_fault {
  uint32_t target;
  int32_t element;
};
std::vector<group_fault> group_faults;
bool group_throw_at_fault = false;
struct group_abandoned {};

void record_group_fault() {
  group_faults.push_back({current_target, current_element});
  if (group_throw_at_fault) throw group_abandoned{};
}

struct group_outcome {
  std::vector<uint32_t> cells;
  std::vector<group_fault> group_faults;
  bool group_abandoned = false;
  uint32_t last_target = 0;  // the cell the list computed last
};

class StripGroupsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    fast_segment_runs = true;
    segment_lists[SEG_AUX].clear();
    segment_lists_changed();
    interp_services.fpe_handler = nullptr;
    fault_trap_armed = false;
    group_throw_at_fault = false;
  }

  // How the list runs: block by block, through its derived form, or through
  // a derived form whose groups were kept as words and taken back.
  enum run_way { PLAIN, FAST, KEPT };

  // The groups of the current lists as words.
  static std::vector<uint32_t> groups_words() {
    std::vector<uint32_t> words;
    strip_groups_words(find_kept_strip_groups(interp_arena), words);
    return words;
  }

  static bool take_words(const std::vector<uint32_t>& words, kept_strip_groups& taken) {
    const uint32_t* at = words.data();
    return take_strip_groups_words(interp_arena, segment_lists, at, words.data() + words.size(), taken) &&
           at == words.data() + words.size();
  }

  group_outcome run(const group_case& c, run_way way) {
    test_arena arena;
    for (uint32_t slot = 1; slot < 64; ++slot) arena.value(slot) = 0.25f * float(slot) + 1;
    if (c.values) c.values(arena);
    std::vector<uint32_t>& list = segment_lists[SEG_AUX];
    list.clear();
    for (const std::string& code : c.blocks()) {
      uint32_t block = arena.add_verified({}, code);
      EXPECT_NE(block, 0u) << code;
      list.push_back(block);
    }
    segment_lists_changed();
    fast_segment_runs = way != PLAIN;
    if (way == KEPT) {
      kept_strip_groups taken;
      EXPECT_TRUE(take_words(groups_words(), taken)) << c.name;
      use_kept_strip_groups(std::move(taken), interp_arena.size);
    }
    group_faults.clear();
    interp_services.fpe_handler = record_group_fault;
    fault_trap_armed = true;
    group_outcome out;
    // Twice, the cells kept after each: the second run takes the form the
    // first derived.
    for (int pass = 0; pass < 2; ++pass) {
      try {
        run_segment_list(SEG_AUX);
      } catch (const group_abandoned&) {
        out.group_abandoned = true;
      }
      if (way == KEPT && pass == 0) {
        EXPECT_TRUE(strip_groups_from_record) << c.name;
      }
      for (uint32_t at = test_arena::VALUES; at < test_arena::RESULTS; ++at) out.cells.push_back(arena.word(at));
    }
    out.last_target = current_target;
    out.group_faults = group_faults;
    return out;
  }

  void expect_equal(const group_case& c) {
    const group_outcome plain = run(c, PLAIN);
    for (run_way way : {FAST, KEPT}) expect_equal(c, plain, run(c, way));
  }

  void expect_equal(const group_case& c, const group_outcome& plain, const group_outcome& fast) {
    EXPECT_EQ(fast.group_abandoned, plain.group_abandoned) << c.name;
    EXPECT_EQ(fast.last_target, plain.last_target) << c.name;
    for (size_t i = 0; i < plain.cells.size(); ++i)
      EXPECT_EQ(fast.cells[i], plain.cells[i]) << c.name << ": pass " << i / KEPT_CELLS << ", cell " << i % KEPT_CELLS;
    ASSERT_EQ(fast.group_faults.size(), plain.group_faults.size()) << c.name;
    for (size_t i = 0; i < plain.group_faults.size(); ++i) {
      EXPECT_EQ(fast.group_faults[i].target, plain.group_faults[i].target) << c.name << ": fault " << i;
      EXPECT_EQ(fast.group_faults[i].element, plain.group_faults[i].element) << c.name << ": fault " << i;
    }
  }
};

TEST_F(StripGroupsTest, GroupsRunAsTheBlocksOneAfterAnother) {
  for (const group_case& c : GROUP_CASES) expect_equal(c);
}

TEST_F(StripGroupsTest, AFaultThatAbandonsTheRunStopsAtTheSameBlock) {
  group_throw_at_fault = true;
  for (const group_case& c : GROUP_CASES) expect_equal(c);
}

// Where groups form: a group holds the repetitions from its first block up
// to the first that reads a cell too early or writes one twice, and only
// when at least STRIP_GROUP_MIN_REPS of them fit.
TEST_F(StripGroupsTest, GroupsEndAtTheFirstRepetitionThatDoesNotFit) {
  struct found {
    size_t at;
    size_t blocks;
  };
  struct extent_case {
    const char* name;
    std::function<std::vector<std::string>()> blocks;
    std::vector<found> groups;
  };
  // Each block writes cell 20 + k from cell 1 + k, but the one of
  // repetition `late` reads what an earlier block of its column wrote.
  auto reading_back_at = [](uint32_t late) {
    return [late] {
      std::vector<std::string> out;
      for (uint32_t k = 0; k < GROUP_REPS; ++k)
        out.push_back("TARGET " + value_cell(20 + k) + "; LOAD " + value_cell(k == late ? 20 : 1 + k) + "; CONST 2; MUL");
      return out;
    };
  };
  const extent_case cases[] = {
      {"OneShape", case_named("OneShape").blocks, {{0, GROUP_REPS}}},
      {"TwoShapesInTurn", group_chain_links, {{0, 2 * GROUP_REPS}}},
      {"ReadsTheRepetitionBefore", case_named("ReadsTheRepetitionBefore").blocks, {}},
      {"ReadsBackAtTheNinth", reading_back_at(9), {{0, 9}}},
      // Too few before it; from the second block on the cell it reads is
      // written before the group.
      {"ReadsBackAtTheSeventh", reading_back_at(7), {{1, GROUP_REPS - 1}}},
      {"OffsetsInEachBlock", case_named("OffsetsInEachBlock").blocks, {{0, GROUP_REPS}}},
      // The tenth block writes the cell the first one wrote.
      {"WritesACellTwice",
       [] {
         std::vector<std::string> out;
         for (uint32_t k = 0; k < GROUP_REPS; ++k)
           out.push_back("TARGET " + value_cell(k == 9 ? 20 : 20 + k) + "; LOAD " + value_cell(1 + k) + "; CONST 2; MUL");
         return out;
       },
       {{0, 9}}},
  };
  for (const extent_case& c : cases) {
    test_arena arena;
    for (std::vector<uint32_t>& other : segment_lists) other.clear();
    std::vector<uint32_t>& list = segment_lists[SEG_AUX];
    for (const std::string& code : c.blocks()) list.push_back(arena.add_verified({}, code));
    segment_lists_changed();
    const kept_strip_groups kept = find_kept_strip_groups(interp_arena);
    const auto& groups = kept.lists[SEG_AUX];
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].at, c.groups[i].at) << c.name << ": group " << i;
      EXPECT_EQ(strip_group_blocks(*groups[i].group), c.groups[i].blocks) << c.name << ": group " << i;
    }
  }
}

// Kept groups are taken back only when every cell they name lies in the
// arena, every target among the cells code may write, every operand is a
// node made before and the groups fit the lists they are taken for.
TEST_F(StripGroupsTest, KeptGroupsThatDoNotFitAreRefused) {
  test_arena arena;
  for (std::vector<uint32_t>& other : segment_lists) other.clear();
  std::vector<uint32_t>& list = segment_lists[SEG_AUX];
  for (const std::string& code : group_chain_links()) list.push_back(arena.add_verified({}, code));
  segment_lists_changed();
  const std::vector<uint32_t> words = groups_words();
  kept_strip_groups taken;
  ASSERT_TRUE(take_words(words, taken));
  // The words of the chain's group: the lists before it hold no group, then
  // its list's count, its position, period and repetitions, then the first
  // column's node count, root and first node (kind, instruction, constant,
  // three operands, how its cells are read, first cell, cell count).
  const size_t group = size_t(SEG_AUX) + 1, first_node = group + 5;
  ASSERT_EQ(words[group - 1], 1u);
  ASSERT_EQ(words[group + 1], 2u) << "period";
  struct damage {
    const char* name;
    std::function<void(std::vector<uint32_t>&)> apply;
  };
  const damage damages[] = {
      {"cut short", [](std::vector<uint32_t>& w) { w.pop_back(); }},
      {"a group past the list's end", [&](std::vector<uint32_t>& w) { w[group] = uint32_t(list.size()) - 4; }},
      {"period 0", [&](std::vector<uint32_t>& w) { w[group + 1] = 0; }},
      {"too few repetitions", [&](std::vector<uint32_t>& w) { w[group + 2] = STRIP_GROUP_MIN_REPS - 1; }},
      {"a root past the nodes", [&](std::vector<uint32_t>& w) { w[group + 4] = w[group + 3]; }},
      {"an unknown kind of node", [&](std::vector<uint32_t>& w) { w[first_node] = 9; }},
      {"a cell read from past the arena",
       [&](std::vector<uint32_t>& w) {
         w[first_node + 6] = 0;  // read cell by cell
         w[first_node + 8] = GROUP_REPS;
         w.insert(w.begin() + ptrdiff_t(first_node) + 9, GROUP_REPS, test_arena::SIZE);
       }},
      {"a consecutive read past the arena",
       [&](std::vector<uint32_t>& w) {
         w[first_node + 6] = 1;
         w[first_node + 7] = test_arena::SIZE - 2;
       }},
      {"an operand not made before",
       [&](std::vector<uint32_t>& w) {
         // The first column's second node (a constant) uses the first one.
         w[first_node + 9 + 3] = 1;
       }},
      {"a target outside the cells code writes",
       [&](std::vector<uint32_t>& w) {
         // The first column's targets follow its nodes: those of the
         // pressure, which has seven.
         size_t at = first_node;
         for (uint32_t node = 0; node < w[group + 3]; ++node) at += 9 + w[at + 8];
         w[at] = test_arena::CODE;
       }},
  };
  for (const damage& d : damages) {
    std::vector<uint32_t> damaged = words;
    d.apply(damaged);
    EXPECT_FALSE(take_words(damaged, taken)) << d.name;
  }
}

}  // namespace
