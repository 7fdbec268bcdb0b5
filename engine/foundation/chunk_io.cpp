// Reading and writing chunks: the memory image of a handle block, checked
// against the file before anything is allocated for it and against its own
// layout before it becomes a block.
#include <algorithm>
#include <cstring>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"

namespace {

// The largest block the memory layer makes (its size in bytes fits 32 bits).
constexpr uint32_t CHUNK_MAX_WORDS = 0x3FFFFFFFu;
// vfile_read and vfile_write move at most this many bytes at a time.
constexpr uint64_t IO_PIECE = 1u << 30;

bool read_all(int slot, void* buffer, uint64_t count) {
  auto* at = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    auto piece = static_cast<int32_t>(std::min(count, IO_PIECE));
    if (vfile_read(slot, at, piece) != piece) return false;
    at += piece;
    count -= static_cast<uint64_t>(piece);
  }
  return true;
}

bool write_all(int slot, const void* buffer, uint64_t count) {
  const auto* at = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    auto piece = static_cast<int32_t>(std::min(count, IO_PIECE));
    if (vfile_write(slot, at, piece) != piece) return false;
    at += piece;
    count -= static_cast<uint64_t>(piece);
  }
  return true;
}

handle_block fail(int message) {
  report_numbered(LEVEL_ERROR, message);
  return 0;
}

}  // namespace

int64_t vfile_bytes_left(int slot) {
  int64_t position = vfile_seek(slot, 0, 1);
  if (position < 0) return -1;
  int64_t end = vfile_seek(slot, 0, 2);
  if (end < 0 || vfile_seek(slot, position, 0) != position) return -1;
  return end > position ? end - position : 0;
}

handle_block chunk_adopt(uint32_t* words) {
  handle_block block = hblock_adopt(words);
  if (!block) mem_free(words);
  return block;
}

handle_block read_chunk_as(int slot, const chunk_read_how& how) {
  uint32_t head[HBLOCK_HEADER_WORDS];
  if (vfile_read(slot, head, CHUNK_HEAD_BYTES) != static_cast<int32_t>(CHUNK_HEAD_BYTES))
    return fail(MSG_CHUNK_HEAD_SHORT);
  if (how.foreign) swap_chunk_head(head);
  if (how.signature && head[1] != HBLOCK_CHECK) return fail(MSG_CHUNK_SIGNATURE);
  uint32_t length = head[2];
  if (length < HBLOCK_HEADER_WORDS || length > CHUNK_MAX_WORDS || head[3] < HBLOCK_HEADER_WORDS ||
      head[3] > length)
    return fail(MSG_CHUNK_DAMAGED);
  // The whole chunk must be in the file before anything is allocated for it.
  uint64_t data_bytes = uint64_t{length} * 4 - CHUNK_HEAD_BYTES;
  int64_t left = vfile_bytes_left(slot);
  if (left < 0 || data_bytes > static_cast<uint64_t>(left)) return fail(MSG_CHUNK_DATA_SHORT);

  // The head and the data read below fill the block whole.
  auto* words = static_cast<uint32_t*>(mem_sized_alloc_unzeroed(uint64_t{length} * 4, static_cast<uint32_t>(uint64_t{length} * 4)));
  if (!words) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_NO_MEMORY, static_cast<unsigned>(length * 4));
    return 0;
  }
  std::memcpy(words, head, sizeof head);
  if (!read_all(slot, words + HBLOCK_HEADER_WORDS, data_bytes)) {
    mem_free(words);
    return fail(MSG_CHUNK_DATA_SHORT);
  }
  if (how.foreign) swap_block_contents(words, length, how.layout);
  if (int fault = chunk_image_fault(words, length)) {
    mem_free(words);
    return fail(fault);
  }
  // The protected block's signature word holds its check word; the block is
  // registered like any other and keeps the check word afterwards.
  uint32_t check = words[HB_CHECK_WORD];
  words[HB_CHECK_WORD] = HBLOCK_CHECK;
  handle_block block = chunk_adopt(words);
  if (!block) return fail(MSG_CHUNK_DAMAGED);
  hblock_words(block)[HB_CHECK_WORD] = check;
  return block;
}

handle_block read_chunk(int handle) { return read_chunk_as(handle, chunk_read_how{}); }

int write_block_words(const uint32_t* words, uint32_t used, int slot) {
  uint32_t head[HBLOCK_HEADER_WORDS];
  std::memcpy(head, words, sizeof head);
  head[HB_CAPACITY_WORD] = used;
  if (!write_all(slot, head, CHUNK_HEAD_BYTES)) return 0;
  return write_all(slot, words + HBLOCK_HEADER_WORDS, (uint64_t{used} - HBLOCK_HEADER_WORDS) * 4) ? 1 : 0;
}

int write_chunk(handle_block block, int handle) {
  if (!block) return 1;
  uint32_t* w = hblock_words(block);
  if (!w) return 0;
  if (w[HB_CHECK_WORD] != HBLOCK_CHECK) {
    w[HB_CHECK_WORD] = HBLOCK_CHECK;
    if (w[HB_CAPACITY_WORD] == 0) w[HB_CAPACITY_WORD] = w[HB_USED_WORD];
    if (w[HB_USED_WORD] > w[HB_CAPACITY_WORD]) w[HB_USED_WORD] = w[HB_CAPACITY_WORD];
    report_numbered(LEVEL_INTERNAL, MSG_CHUNK_REPAIRED);
  }
  // Never more than the array really holds, whatever the header says.
  uint32_t used = std::min({w[HB_USED_WORD], w[HB_CAPACITY_WORD], mem_block_size(w) / 4});
  if (used < HBLOCK_HEADER_WORDS) return 0;
  return write_block_words(w, used, handle);
}

// ---- sized blocks ----

bool read_sized_into(int slot, bool foreign, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t length_bytes[4];
  if (vfile_read(slot, length_bytes, 4) != 4) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_DATA_SHORT);
    return false;
  }
  uint32_t length = get_le32(length_bytes);
  if (foreign) length = swap32(length);
  if (length < SIZED_BLOCK_MIN || length > SIZED_BLOCK_MAX) {
    report_numbered(LEVEL_ERROR, MSG_SIZED_BLOCK);
    return false;
  }
  int64_t left = vfile_bytes_left(slot);
  if (left < 0 || length - 4 > static_cast<uint64_t>(left)) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_DATA_SHORT);
    return false;
  }
  out.resize(length);
  put_le32(out.data(), length);
  if (!read_all(slot, out.data() + 4, length - 4)) {
    out.clear();
    report_numbered(LEVEL_ERROR, MSG_CHUNK_DATA_SHORT);
    return false;
  }
  if (foreign) swap_words_in_place(out.data() + 4, (length - 4) / 4);
  return true;
}

void* read_sized_block(int handle) {
  std::vector<uint8_t> bytes;
  if (!read_sized_into(handle, false, bytes)) return nullptr;
  void* block = mem_alloc_try(bytes.size());
  if (!block) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_NO_MEMORY, static_cast<unsigned>(bytes.size()));
    return nullptr;
  }
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

int write_sized_block(const void* block, int handle) {
  if (!block) return 0;
  uint32_t length = get_le32(static_cast<const uint8_t*>(block));
  if (length < SIZED_BLOCK_MIN || length > SIZED_BLOCK_MAX) return 0;
  return write_all(handle, block, length) ? 1 : 0;
}
