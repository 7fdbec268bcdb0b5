#pragma once
// Shared internals of the chunk file routines and the model file loader and
// writer: the checked chunk reader, the chunk image check, and the byte-order
// conversion of block layouts.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/foundation/chunk_file.h"

// Handle blocks are written and read as their word arrays: the format is
// little-endian and so is every machine this engine is built for.
static_assert(std::endian::native == std::endian::little, "chunk files store the block words as they are held");

// Messages of the chunk files and the model files.
enum chunk_message : int {
  MSG_CHUNK_OPEN = 1688,
  MSG_CHUNK_HEADER_WRITE = 1689,
  MSG_CHUNK_HEADER_READ = 1690,
  MSG_MODEL_WRITE = 1691,
  MSG_MODEL_VERSION = 1692,
  MSG_MODEL_NOT_BINARY = 1693,
  MSG_MODEL_NOT_MODEL = 1694,
  MSG_CHUNK_DAMAGED = 1695,
  MSG_CHUNK_HEAD_SHORT = 1696,
  MSG_CHUNK_DATA_SHORT = 1697,
  MSG_PASSWORD_PROMPT = 1698,
  MSG_CHUNK_SIGNATURE = 1699,
  MSG_MODEL_DAMAGED = 1700,
  MSG_SIZED_BLOCK = 1701,
  MSG_FOREIGN_CONVERSION = 1702,
  MSG_CHUNK_NO_MEMORY = 2548,
  MSG_CHUNK_REPAIRED = 2547,
};

// Bytes from the current position to the end of the file; -1 when the file
// cannot be positioned.
int64_t vfile_bytes_left(int slot);

// How the contents of a block read from a file of the other byte order are
// converted. Item blocks convert each item that is in use; plain blocks their
// used words.
enum chunk_layout : uint8_t {
  LAYOUT_WORDS,        // 32-bit words (the default for records of unknown layout)
  LAYOUT_BYTES,        // texts and bytes: left alone
  LAYOUT_EXPRESSIONS,  // expression records, node by node
  LAYOUT_TOKENS,       // token strings, operand by operand
  LAYOUT_SKETCH_ITEMS, // sketch objects: a 16-bit field, the code byte and a byte, then words
  LAYOUT_MODEL,        // the model database block: header words and variable records
};

struct chunk_read_how {
  bool foreign = false;           // the file is of the other byte order
  chunk_layout layout = LAYOUT_WORDS;
  bool signature = true;          // word 1 must be the block signature (not for the protected block)
};
// Reads a chunk; 0 after reporting its message. A foreign chunk is converted
// to this machine's order before it is checked.
handle_block read_chunk_as(int slot, const chunk_read_how& how);

// The fault of a chunk image of `length` words (header included, capacity set
// to `length`), as a message number, or 0 when it is sound: the kind and
// paging, the used length, and for item blocks the free-item chain (strictly
// increasing, inside the block, ending in the end marker at the last word)
// and every item's size prefix (items follow each other up to the end marker).
int chunk_image_fault(const uint32_t* words, uint32_t length);

// Makes a block from an array that passed chunk_image_fault (the array passes
// to the block); 0 when the memory layer refuses it (the array is then freed).
handle_block chunk_adopt(uint32_t* words);

// Writes the used words of a block, its header's length word set to the used
// length; the signature word is written as held. 1 when whole.
int write_block_words(const uint32_t* words, uint32_t used, int slot);

// Reads a sized block into `out` (length word included); false after its
// message. A foreign block has its length word and its 32-bit words converted.
bool read_sized_into(int slot, bool foreign, std::vector<uint8_t>& out);

// The text at byte `offset` of the protected block; null when it does not
// end inside the block's used words.
const char* protected_block_text(handle_block block, uint32_t offset);

// ---- byte order ----
inline uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
void swap_words_in_place(uint8_t* bytes, uint64_t count_words);
void swap_half_in_place(uint8_t* bytes);  // one 16-bit field
// Converts the header words of a chunk read from a foreign file: the reserved
// 16-bit field of word 0 (its kind and paging bytes are bytes), and words 1..4.
void swap_chunk_head(uint32_t* head);
// Converts the contents of a block read from a foreign file (its header
// already converted) according to its layout: for item blocks the free-item
// chain (a link beyond the block cuts the chain there), every item's size
// prefix and the contents of each item in use.
void swap_block_contents(uint32_t* words, uint32_t length, chunk_layout layout);
// A 128-byte sketch-view record.
void swap_sketch_view_record(uint8_t* record);
