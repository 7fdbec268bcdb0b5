#pragma once
#include <string>
// Shared internals of the memory layers: the raw allocation underneath them
// all, the master pointer slots of handle blocks and the item-block layout.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"

static_assert(std::endian::native == std::endian::little,
              "handle blocks keep 16-bit item sizes in the upper half of a little-endian word");

// Allocation failure messages.
constexpr int MSG_MEM_CALLOC = 202;
constexpr int MSG_MEM_REALLOC = 203;
constexpr int MSG_SCRATCH_ALLOC = 204;
constexpr int MSG_POOL_CREATE = 205;
constexpr int MSG_POOL_ALLOC = 206;
constexpr int MSG_HBLOCK_CREATE = 207;
constexpr int MSG_HBLOCK_OVERFLOW = 208;
constexpr int MSG_HBLOCK_GROW = 209;
constexpr int MSG_CBLOCK_ARRAY_FULL = 210;
constexpr int MSG_CBLOCK_ITEM_SIZE = 211;
constexpr int MSG_CBLOCK_TOO_LARGE = 212;
constexpr int MSG_CBLOCK_GROW = 213;
// The text appended to every fixed internal code.
constexpr int MSG_INTERNAL_SUFFIX = 201;

// Plain allocation under every layer; honours mem_failure_hook. Memory from
// mem_raw_calloc is zeroed, from mem_raw_alloc not.
void* mem_raw_calloc(size_t bytes);
void* mem_raw_alloc(size_t bytes);
void* mem_raw_realloc(void* memory, size_t bytes);
void mem_raw_free(void* memory);

// Sized blocks without a message on failure. `stored` is the size word kept
// before the block; mem_sized_realloc zeroes the grown part.
void* mem_sized_alloc(size_t bytes, uint32_t stored);
// The same, not zeroed: for a block its maker fills whole before anything
// reads it (a chunk read from a file).
void* mem_sized_alloc_unzeroed(size_t bytes, uint32_t stored);
void* mem_sized_realloc(void* block, size_t bytes, uint32_t stored);

// As pool_alloc, not zeroed: for a table its maker writes whole before
// anything reads it.
void* pool_alloc_unzeroed(mem_pool* pool, size_t size, bool may_fail = false);

// Scratch, pool and heap memory is handed out in units of 8 bytes, the
// pointer size of this machine, so that pointers and doubles kept there are
// aligned.
constexpr uint32_t MEM_GRAIN = 8;
constexpr uint64_t mem_round_grain(uint64_t n) { return n == 0 ? MEM_GRAIN : ((n - 1) & ~uint64_t{MEM_GRAIN - 1}) + MEM_GRAIN; }

// ---- master pointer slots ----
// Takes a free slot for `words`; failure is fatal (message 207).
handle_block master_slot_take(uint32_t* words);
// A text that lies inside the block's own array is copied into `keep` first,
// because the array may move while the block grows.
const char* stable_text(handle_block block, const char* text, std::string& keep);
void master_slot_set(handle_block block, uint32_t* words);
void master_slot_release(handle_block block);
void master_slots_free_all();

// ---- handle block header ----
constexpr uint32_t HB_KIND_WORD = 0;
constexpr uint32_t HB_CHECK_WORD = 1;
constexpr uint32_t HB_CAPACITY_WORD = 2;
constexpr uint32_t HB_USED_WORD = HBLOCK_USED_WORD;
constexpr uint32_t HB_STEP_WORD = 4;
constexpr uint32_t HB_DEFAULT_WORDS = 500;
constexpr uint32_t HB_MAX_STEP = 64000;

inline uint8_t hb_kind(const uint32_t* w) { return static_cast<uint8_t>(w[HB_KIND_WORD] >> 16); }
inline bool hb_paged(const uint32_t* w) { return (w[HB_KIND_WORD] >> 24) != 0; }
inline uint32_t hb_kind_word(uint8_t kind, bool paged) {
  return (uint32_t{kind} << 16) | (uint32_t{paged ? 1u : 0u} << 24);
}

// Makes a new array of `capacity` zeroed words with its header filled in;
// null when it cannot be allocated.
uint32_t* hb_new_array(uint32_t capacity, uint8_t kind, bool paged, uint32_t step_words);
// Growth step in words for a step asked for in bytes.
uint32_t hb_step_words(uint32_t step_bytes);
// Initial capacity in words for a size asked for in bytes; 0 when it does not fit.
uint32_t hb_initial_words(uint32_t size_bytes);

// ---- item blocks ----
// The first free item index is kept in word 5; the first item is at word 7.
constexpr uint32_t CB_FREE_HEAD_WORD = 5;
constexpr uint32_t CB_FIRST_ITEM = 7;

// The 16-bit size of item i sits in the upper half of word i - 1.
inline uint32_t cb_size(const uint32_t* w, uint32_t i) { return w[i - 1] >> 16; }
inline void cb_set_size(uint32_t* w, uint32_t i, uint32_t size) {
  w[i - 1] = (w[i - 1] & 0xFFFFu) | (size << 16);
}

// Lays out free items from item `first` to a new end marker at word `end`,
// with a marker item at each page boundary in between, and links them from
// the word `link_at` on. With `dry` nothing is written.
// Returns the size of the largest free item laid out.
uint32_t cb_lay_free_space(uint32_t* w, uint32_t link_at, uint32_t first, uint32_t end, bool dry);

// Forgets that a double free of an item was reported, so that an engine
// started again reports the next one.
void cblock_forget_reports();
