#pragma once
// Element loops as vectors: a block over the elements of subscripted
// variables whose instructions are all element-wise (loads, constants,
// arithmetic and the pure built-ins, element offsets from the block's own
// loop counters, exception masks) runs each instruction across a strip of
// elements at a time instead of entering the interpreter once per element.
// Every element sees the same float operations in the same order as in the
// block interpreter; a block that reads any cell it writes keeps the
// per-element path, so no element can see another's new value early.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/equations/run_arena.h"

struct strip_block;
struct strip_block_deleter {
  void operator()(strip_block* b) const;
};
using strip_block_ptr = std::unique_ptr<strip_block, strip_block_deleter>;

// The strip form of the code_block at `block` (verified code), or null when
// the block is not element-wise. The element addresses are computed here,
// from the arena's element maps and masks as they are now.
strip_block_ptr prepare_strip_block(const run_arena& ar, uint32_t block);

// Runs every element of the block and stores its value; a non-finite value
// is reported as the block interpreter reports it, the elements before it
// stored and those after it not.
void run_strip_block(const strip_block& b);

// Scalar blocks as strips. Scalar blocks of one shape (the same code but for
// the cells they read and write) that the list runs one after another, or
// in a pattern of a few shapes repeated (all the links of a chain of stocks:
// the pressure, then the flow of each link), run as strips: each shape of the
// pattern is a column whose elements are its blocks. A strip runs each
// column in the pattern's order over up to 64 repetitions, so the group only
// forms where that order gives every block the values it reads one after
// another: a block reads a cell of the group only after the block writing
// it, in an earlier column, and no cell is written twice. A strip with a
// non-finite value runs its blocks again one after another through the
// block interpreter, so the fault is reported where and as that reports it
// (what the strip stored before is written again with the same values, as
// nothing read it before it was written).
struct strip_group;
struct strip_group_deleter {
  void operator()(strip_group* g) const;
};
using strip_group_ptr = std::unique_ptr<strip_group, strip_group_deleter>;

// The marks of the arena's writable cells that preparing groups keeps
// (sized to the arena by the first preparation that needs them; all clear
// between preparations).
struct strip_group_marks {
  std::vector<uint8_t> cells;  // per cell: the column writing it and whether a block read it so far
};

// Fewer repetitions than this stay in the scalar stream.
constexpr size_t STRIP_GROUP_MIN_REPS = 8;
// The longest pattern looked for.
constexpr uint32_t STRIP_GROUP_MAX_PERIOD = 8;

// A key of a scalar block's shape: blocks that differ only in the cells they
// read and write, in the lookup they name and in element offsets have equal
// keys; 0 for a block that can never be part of a group. Equal keys are
// only a hint: blocks are found alike by their words (below).
uint64_t scalar_block_shape(const run_arena& ar, uint32_t block);

// A scalar block's shape as its words, found from one block: another block
// has that shape exactly when its words equal these everywhere but at its
// own positions (the cells it loads, its target, its element offsets).
struct scalar_shape_words {
  const uint32_t* first = nullptr;  // the block's words after its loop count
  uint32_t length = 0;              // up to and including its end; 0 when no group can hold it
  // Per word: all ones where the word is the shape's, 0 where it is the
  // block's own; 0 past the end up to a multiple of four.
  std::vector<uint32_t> shared;
};
void scalar_shape_words_of(const run_arena& ar, uint32_t block, scalar_shape_words& out);
// How many of the first `count` blocks from `blocks` on, in turn, have
// their shape again `period` places later: the blocks are compared word
// for word with the shapes of the first `period` of them, which `shapes`
// receives (by place in the period; only they are walked).
size_t scalar_shapes_repeating(const run_arena& ar, const uint32_t* blocks, size_t count, uint32_t period,
                               scalar_shape_words* shapes);

// The group of the first `reps` repetitions of `period` blocks from
// `blocks` (whose shapes repeat that often) that can run as strips, or null
// when fewer than STRIP_GROUP_MIN_REPS can; *taken says how many
// repetitions it holds. `alike` says every block was found to have the
// shape of its column's first block (scalar_shapes_repeating), so their words are
// not compared again.
strip_group_ptr prepare_strip_group(const run_arena& ar, const uint32_t* blocks, size_t reps, uint32_t period,
                                    strip_group_marks& marks, size_t* taken, bool alike = false);

// Runs every block of the group, as the blocks one after another would.
void run_strip_group(const strip_group& g);
// The number of blocks the group runs.
size_t strip_group_blocks(const strip_group& g);

// A prepared group as words (kept with the run's code), and the group those
// words give back over the `period * reps` blocks from `blocks` (at most
// `blocks_left` of them), read from `at` on and moved past them; null when
// the words do not make a group whose cells lie in the arena.
void strip_group_words(const strip_group& g, std::vector<uint32_t>& out);
// How many words strip_group_words appends for the group.
size_t strip_group_word_count(const strip_group& g);
strip_group_ptr strip_group_from_words(const run_arena& ar, const uint32_t* blocks, size_t blocks_left,
                                       const uint32_t*& at, const uint32_t* end);
// Notes which columns of a group given back by its words end in
// Flexitune's hold, from its blocks' code as it is now (the words do not
// say); false when a block is no longer one a group can hold.
bool strip_group_read_holds(const run_arena& ar, strip_group& g);

// The groups of the segment lists found when the run's code was made, kept
// with it (interp_fast.cpp): each list's groups in order, with the position
// of the group's first block in the list.
struct kept_strip_groups {
  struct placed {
    size_t at = 0;
    strip_group_ptr group;
  };
  std::vector<placed> lists[SEG_COUNT];
};
// The groups of the current segment lists over `ar`, and as words.
kept_strip_groups find_kept_strip_groups(const run_arena& ar);
void strip_groups_words(const kept_strip_groups& groups, std::vector<uint32_t>& out);
// How many words strip_groups_words appends for `groups` (the room a
// record reserves for them before its other words go in).
size_t strip_groups_word_count(const kept_strip_groups& groups);
// The groups those words give for `lists` over `ar`, read from `at` on;
// false when they are not sound groups of these lists.
bool take_strip_groups_words(const run_arena& ar, const std::vector<uint32_t> (&lists)[SEG_COUNT],
                             const uint32_t*& at, const uint32_t* end, kept_strip_groups& out);
// The next derivation of each segment list takes its groups from `groups`
// in place of finding them, while the lists and the verified code stay
// as they are now and the arena keeps `arena_size` words.
void use_kept_strip_groups(kept_strip_groups&& groups, uint32_t arena_size);
// Whether the last derivation of a list took its groups from kept ones.
extern bool strip_groups_from_record;
