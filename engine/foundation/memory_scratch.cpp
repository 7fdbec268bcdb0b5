// Scratch memory: bump allocation in a chain of chunks, all freed at once at
// the end of an engine call unless a caller holds it with the nesting counter.
#include <cstring>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/scratch_generation.h"
#include "engine/foundation/scratch_mark.h"
#include "engine/foundation/report.h"
#include "platform/text/unicode.h"

namespace {

struct scratch_chunk {
  uint32_t remaining;
  uint32_t unused;
  scratch_chunk* next;
};
static_assert(sizeof(scratch_chunk) % MEM_GRAIN == 0);

constexpr uint32_t SCRATCH_DATA = 2000;
// Below 33 bytes per chunk skipped, a request moves the search start past the
// chunks it had to skip: they are nearly full.
constexpr uint32_t SCRATCH_SKIP_RATE = 33;
constexpr int32_t SCRATCH_RELEASED = -10000;

scratch_chunk* chain_head = nullptr;
scratch_chunk* chain_current = nullptr;
int32_t chain_count = 0;
uint32_t release_generation = 0;
// Releases of every chunk: a mark taken before one stands for nothing.
uint32_t whole_releases = 0;

char* chunk_data(scratch_chunk* chunk) { return reinterpret_cast<char*>(chunk + 1); }

// Frees a detached chain, checking it against the chunk count.
void free_chain(scratch_chunk* chunk, int32_t count) {
  bool overrun = false;
  while (chunk) {
    if (count <= 0 && !overrun) {
      report_message(LEVEL_INTERNAL, "Scratch memory allocation problem - tried to free too many blocks");
      overrun = true;
    }
    scratch_chunk* next = chunk->next;
    mem_raw_free(chunk);
    --count;
    chunk = next;
  }
  if (count > 0) report_message(LEVEL_INTERNAL, "Left over blocks in scratch memory");
}

}  // namespace

void* scratch_alloc(size_t size) {
  if (engine_call_nesting < 0) engine_call_nesting += -SCRATCH_RELEASED;
  if (size > 0xFFFFFFFFu - sizeof(scratch_chunk) - MEM_GRAIN) {
    report_numbered(LEVEL_FATAL, MSG_SCRATCH_ALLOC, static_cast<unsigned>(0xFFFFFFFFu));
    return nullptr;
  }
  uint32_t rounded = static_cast<uint32_t>(mem_round_grain(size));

  scratch_chunk* last = nullptr;
  uint32_t passed = 0;
  for (scratch_chunk* chunk = chain_current ? chain_current : chain_head; chunk; chunk = chunk->next) {
    if (chunk->remaining >= rounded) {
      char* memory = chunk_data(chunk) + SCRATCH_DATA - chunk->remaining;
      chunk->remaining -= rounded;
      if (rounded < SCRATCH_SKIP_RATE * passed) chain_current = chunk;
      return memory;
    }
    last = chunk;
    ++passed;
  }

  bool large = rounded > SCRATCH_DATA;
  uint32_t data = large ? rounded : SCRATCH_DATA;
  auto* chunk = static_cast<scratch_chunk*>(mem_raw_calloc(sizeof(scratch_chunk) + data));
  if (!chunk) {
    report_numbered(LEVEL_FATAL, MSG_SCRATCH_ALLOC, static_cast<unsigned>(rounded));
    return nullptr;
  }
  chunk->remaining = large ? 0 : SCRATCH_DATA - rounded;
  if (large) {
    // A chunk of its own goes to the front, out of the way of the searches.
    chunk->next = chain_head;
    chain_head = chunk;
    if (!chain_current) chain_current = chunk;
  } else if (last) {
    chunk->next = last->next;
    last->next = chunk;
  } else {
    chain_head = chain_current = chunk;
  }
  ++chain_count;
  return chunk_data(chunk);
}

void scratch_release_all() {
  if (engine_call_nesting != 0) return;
  scratch_chunk* chain = chain_head;
  int32_t count = chain_count;
  chain_head = chain_current = nullptr;
  chain_count = 0;
  ++release_generation;
  ++whole_releases;
  engine_call_nesting = SCRATCH_RELEASED;
  free_chain(chain, count);
}

// Frees all scratch memory whatever the nesting counter says: shutdown.
void scratch_release_forced() {
  scratch_chunk* chain = chain_head;
  int32_t count = chain_count;
  chain_head = chain_current = nullptr;
  chain_count = 0;
  ++release_generation;
  ++whole_releases;
  free_chain(chain, count);
}

scratch_mark scratch_mark_now() {
  scratch_mark mark;
  mark.head = chain_head;
  mark.current = chain_current;
  for (scratch_chunk* chunk = chain_head; chunk; chunk = chunk->next) mark.tail = chunk;
  mark.count = chain_count;
  mark.generation = whole_releases;
  return mark;
}

void scratch_release_to(scratch_mark* mark) {
  // Everything went already (a release or shutdown since the mark).
  if (mark->generation != whole_releases) {
    *mark = scratch_mark_now();
    return;
  }
  auto* head = static_cast<scratch_chunk*>(mark->head);
  auto* tail = static_cast<scratch_chunk*>(mark->tail);
  // Chunks of their own went to the front, new chunks after the tail.
  while (chain_head && chain_head != head) {
    scratch_chunk* next = chain_head->next;
    mem_raw_free(chain_head);
    --chain_count;
    chain_head = next;
  }
  scratch_chunk* after = tail ? tail->next : chain_head;
  if (tail) tail->next = nullptr;
  else chain_head = nullptr;
  while (after) {
    scratch_chunk* next = after->next;
    mem_raw_free(after);
    --chain_count;
    after = next;
  }
  chain_current = static_cast<scratch_chunk*>(mark->current);
  if (chain_count != mark->count) report_message(LEVEL_INTERNAL, "Left over blocks in scratch memory");
  // Holders of scratch pointers see that memory went.
  ++release_generation;
}

int32_t scratch_chunk_count() { return chain_count; }
uint32_t scratch_generation() { return release_generation; }

char* scratch_strdup(const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  auto* copy = static_cast<char*>(scratch_alloc(length + 1));
  if (copy) memcpy(copy, text, length + 1);
  return copy;
}

char16_t* scratch_utf8_to_wide(const char* text) {
  if (!text) return nullptr;
  size_t length = strlen(text);
  std::u16string wide = plat_utf8_to_utf16(std::string_view(text, length));
  // Every input byte gives at most one UTF-16 unit; the reserve covers that.
  size_t reserve = 2 * length + 2;
  if (reserve < 2 * (wide.size() + 1)) reserve = 2 * (wide.size() + 1);
  auto* copy = static_cast<char16_t*>(scratch_alloc(reserve));
  if (copy) memcpy(copy, wide.data(), 2 * wide.size());
  return copy;
}

char* scratch_wide_to_utf8(const char16_t* text) {
  if (!text) return nullptr;
  size_t length = plat_wcslen(text);
  std::string narrow = plat_utf16_to_utf8(std::u16string_view(text, length));
  // Every UTF-16 unit gives at most three bytes; the reserve covers that.
  size_t reserve = (3 * length + 1 + 3) & ~size_t{3};
  if (reserve < narrow.size() + 1) reserve = narrow.size() + 1;
  auto* copy = static_cast<char*>(scratch_alloc(reserve));
  if (copy) memcpy(copy, narrow.data(), narrow.size());
  return copy;
}
