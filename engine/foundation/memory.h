#pragma once
// The engine's memory layers: sized blocks, per-call scratch memory, pools
// freed as a whole, heaps with free lists on a pool, and handle blocks:
// relocatable arrays of 32-bit words reached through a stable 32-bit handle,
// whose items are addressed by word index so the arrays can grow and be
// written to files as they are. Every allocation failure is fatal (level 9).
#include <cstddef>
#include <cstdint>

// ---- sized blocks: a hidden 32-bit size word before the block ----
void* mem_calloc(size_t size);
void* mem_alloc_try(size_t size);
void* mem_realloc(void* block, size_t size);
void mem_free(void* block);
void* mem_clone_sized(const void* record);  // first word of the record is its size
uint32_t mem_block_size(const void* block);  // the rounded size kept in the hidden word

// Rounds a request up to a multiple of 4: ((n - 1) & ~3) + 4.
constexpr uint32_t mem_round4(uint32_t n) { return n == 0 ? 4 : ((n - 1) & ~3u) + 4; }

// Test seam: when set, every allocation underneath the memory layers asks it
// first and fails when it answers true (the request's size in bytes).
extern bool (*mem_failure_hook)(size_t bytes);

// Allocation failures report at level 9 (engine_recovery is thrown) with these
// arguments: 202, 203, 204 and 206 the rounded size; 205 the chunk size asked
// for; 207 the size asked for; 208, 209, 211, 212 and 213 the size asked for
// and the handle; 210 the size asked for.

// ---- scratch memory: lives until the next release at the end of an engine call ----
// Scratch, pool and heap memory is zeroed and 8-byte aligned.
void* scratch_alloc(size_t size);
// Frees every chunk unless engine_call_nesting is nonzero; then sets it to -10000.
void scratch_release_all();
// Frees every chunk whatever the nesting counter says (shutdown).
void scratch_release_forced();
char* scratch_strdup(const char* text);
char16_t* scratch_utf8_to_wide(const char* text);
char* scratch_wide_to_utf8(const char16_t* text);
int32_t scratch_chunk_count();

// ---- pools ----
struct mem_pool;
mem_pool* pool_create(uint32_t chunk_size);
void* pool_alloc(mem_pool* pool, size_t size, bool may_fail = false);
void pool_destroy(mem_pool* pool);
char* pool_strdup(mem_pool* pool, const char* text);
// The engine's global pool, made on first use; freed by free_memory_globals.
mem_pool* engine_global_pool();
// The global pool is also the engine's shared work pool: reset_work_pool
// frees it with everything in it and makes it anew, with a zeroed 12-byte
// list head at work_pool_head (null until the first reset).
void reset_work_pool();
extern void* work_pool_head;
// The engine's global sized buffer (from mem_calloc); freed by free_memory_globals.
extern void* engine_global_buffer;

// ---- heaps ----
struct mem_heap;
mem_heap* heap_create(uint32_t size);
void* heap_alloc(mem_heap* heap, size_t size);
void heap_free(mem_heap* heap, void* block);
void* heap_realloc(mem_heap* heap, void* block, size_t size);
void heap_destroy(mem_heap* heap);

// ---- handle blocks ----
// A handle is a 32-bit index of a master pointer slot; 0 is no block.
using handle_block = uint32_t;

constexpr uint32_t HBLOCK_CHECK = 0xBF4C37A1u;
constexpr uint32_t HBLOCK_HEADER_WORDS = 5;
constexpr uint32_t HBLOCK_PAGE_WORDS = 16384;
constexpr uint8_t HBLOCK_KIND_ITEMS = 'C';
constexpr uint8_t HBLOCK_KIND_PAGED_ITEMS = 'H';

// The word of a block's header that holds its used length in words.
constexpr uint32_t HBLOCK_USED_WORD = 3;

// The master pointer slots, pages of 50 reached through a directory. Only
// memory_hblock.cpp changes them; they are here so that the look-up below,
// which the passes over a model make millions of times, is inline.
namespace hblock_masters {
constexpr uint32_t SLOTS_PER_PAGE = 50;
struct master_page {
  uint32_t* slots[SLOTS_PER_PAGE];
  master_page* next;
};
extern master_page** page_directory;
extern uint32_t page_count;
}  // namespace hblock_masters

// Current address of the block's words; valid until the block next grows.
inline uint32_t* hblock_words(handle_block block) {
  if (block == 0) return nullptr;
  uint32_t at = block - 1;
  uint32_t page = at / hblock_masters::SLOTS_PER_PAGE;
  if (page >= hblock_masters::page_count) return nullptr;
  return hblock_masters::page_directory[page]->slots[at % hblock_masters::SLOTS_PER_PAGE];
}
// Byte address of word `index` of the block.
inline char* hblock_at(handle_block block, uint32_t index) {
  return reinterpret_cast<char*>(hblock_words(block) + index);
}

handle_block hblock_create(uint32_t size_bytes, uint32_t step_bytes, bool paged);
handle_block cblock_create(uint32_t size_bytes, uint32_t step_bytes, bool paged);
uint32_t hblock_alloc(handle_block block, uint32_t size_bytes, bool paged);
uint32_t hblock_truncate(handle_block block, uint32_t index);
uint32_t hblock_add_string(handle_block block, const char* text);
handle_block hblock_clone(handle_block block);
void hblock_destroy(handle_block block);
// Adopts an array of words read from a file (header included) as a block.
// The array must come from mem_calloc or mem_realloc and passes to the block.
// Returns 0, leaving the array to the caller, when its header does not hold:
// check value, capacity within the array, used mark or free-list head in range.
handle_block hblock_adopt(uint32_t* words);

// The largest item request: items keep their size in 16 bits and never cross
// a 16384-word page, and this is the most a page can hold. Larger requests
// are refused with message 211.
constexpr uint32_t CBLOCK_MAX_ITEM_BYTES = 65527;

uint32_t cblock_alloc_item(handle_block block, uint32_t size_bytes, bool free_growth, uint32_t page);
void cblock_free_item(handle_block block, uint32_t index);
uint32_t cblock_item_size(handle_block block, uint32_t index);  // the 16-bit size field
uint32_t cblock_add_string(handle_block block, const char* text, uint32_t extra);
uint32_t cblock_replace_string(handle_block block, uint32_t index, const char* text, uint32_t extra);
uint32_t cblock_array_alloc(handle_block* blocks, int32_t count, uint32_t size, int32_t current,
                            int32_t* page_counter, int32_t* out_block);

// Frees the master pointer pages (and any block arrays still held in them),
// the global pool and buffer, and all scratch memory.
void free_memory_globals();
