// The model's protected block: a chunk whose signature word holds a check
// word. The check (a hash of the PJW family over a password or over the
// block's data) guards against damage and casual editing only; it is no
// security, since everything it is made from is in the file.
#include <algorithm>
#include <cstring>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int LEVEL_PROTECTED_TEXT = 6;
constexpr uint32_t DATA_BYTE_OFFSET = HBLOCK_HEADER_WORDS * 4;

bool password_protected(const uint32_t* w) {
  return w[HB_USED_WORD] > HBLOCK_HEADER_WORDS && reinterpret_cast<const uint8_t*>(w)[DATA_BYTE_OFFSET] != 0;
}

uint32_t data_checksum(const uint32_t* w) {
  uint32_t words = w[HB_USED_WORD] - HBLOCK_HEADER_WORDS;
  if (words > PROTECTED_CHECK_ALL_WORDS) words = PROTECTED_CHECK_LONG_WORDS;
  return protected_check_hash(reinterpret_cast<const uint8_t*>(w + HBLOCK_HEADER_WORDS), words * 4);
}

uint32_t text_hash(const char* text) {
  return protected_check_hash(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
}

bool check_word_matches(const uint32_t* w) {
  if (!password_protected(w)) return data_checksum(w) == w[HB_CHECK_WORD];
  const char* password = ask_user_text(message_text(MSG_PASSWORD_PROMPT), "");
  return password && text_hash(password) == w[HB_CHECK_WORD];
}

}  // namespace

uint32_t protected_check_hash(const uint8_t* bytes, uint32_t count) {
  uint32_t h = PROTECTED_CHECK_SEED;
  for (uint32_t i = 0; i < count; ++i) {
    h = h * 16 + bytes[i];
    if (h >= 0x10000000u) h = (h & 0xF0000000u) ^ ((h >> 28) * 16) ^ h;
  }
  return h;
}

uint32_t protected_check_word(handle_block block, const char* password) {
  const uint32_t* w = hblock_words(block);
  if (!w || w[HB_USED_WORD] < HBLOCK_HEADER_WORDS) return 0;
  if (password_protected(w)) return text_hash(password ? password : "");
  return data_checksum(w);
}

// The text at byte `offset` of the block, or null when it does not end inside
// the block's used words.
const char* protected_block_text(handle_block block, uint32_t offset) {
  const uint32_t* w = hblock_words(block);
  if (!w || offset < DATA_BYTE_OFFSET) return nullptr;
  uint64_t end = uint64_t{w[HB_USED_WORD]} * 4;
  if (offset >= end) return nullptr;
  const char* text = reinterpret_cast<const char*>(w) + offset;
  return std::memchr(text, 0, end - offset) ? text : nullptr;
}

handle_block read_protected_block(int handle, model_db model) {
  chunk_read_how how;
  how.layout = LAYOUT_BYTES;
  how.signature = false;
  handle_block block = read_chunk_as(handle, how);
  if (!block) return 0;
  if (!check_word_matches(hblock_words(block))) {
    hblock_destroy(block);
    return 0;
  }
  uint32_t offset = hblock_words(model) ? model_word_of(model, MDB_PROTECTED_TEXT) : 0;
  if (offset != 0) {
    // A text that does not end inside the block is left to the model checks.
    if (const char* text = protected_block_text(block, offset)) report_message(LEVEL_PROTECTED_TEXT, "%s", text);
  }
  return block;
}

int write_protected_block(handle_block block, int handle) {
  const uint32_t* w = hblock_words(block);
  if (!w) return 0;
  uint32_t used = std::min(w[HB_USED_WORD], mem_block_size(w) / 4);
  if (used < HBLOCK_HEADER_WORDS) return 0;
  return write_block_words(w, used, handle);
}
