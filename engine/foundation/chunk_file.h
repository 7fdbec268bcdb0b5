#pragma once
// Chunk files: the container of run files and binary model files. A file is a
// 164-byte header followed by sections, most of them chunks; a chunk is the
// memory image of one handle block (its used words, the header's length word
// equal to the used length), so a model or a run is stored as the engine
// holds it and read back by reading the words into a new block.
//
// Everything read from a file is checked before it is used or allocated for:
// chunk lengths against the rest of the file, the free-item chain and the
// item sizes of item blocks against the block. A damaged file fails with its
// numbered message and leaves nothing behind.
#include <cstdint>

#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"

// ---- the file header ----
constexpr uint32_t CHUNK_FILE_HEADER_BYTES = 164;
constexpr uint8_t CHUNK_FILE_START[3] = {0x7F, 0xF7, 0x17};
constexpr uint16_t CHUNK_FORMAT_ID = 101;
constexpr uint16_t CHUNK_FORMAT_VERSION = 300;      // written
constexpr uint16_t CHUNK_FORMAT_VERSION_OLD = 400;  // also read

// Byte offsets of the header fields (offsets 88 to 163 are 32-bit fields).
enum chunk_header_field : uint32_t {
  CFH_KIND = 3,            // "H" binary model; run kinds "R", "S", "P", "A" (also small)
  CFH_STAMP = 4,           // 76 bytes: the model's stamp line
  CFH_FORMAT = 80,         // int16: CHUNK_FORMAT_ID
  CFH_VERSION = 82,        // int16: CHUNK_FORMAT_VERSION
  CFH_FILE_HANDLE = 84,    // in memory: the open file of a model loaded in mode 0
  CFH_VALUES = 88,         // file offset of the value vector
  CFH_LOOKUPS = 92,        // file offset of the lookup records
  CFH_TEXT_STORE = 96,     // file offset of the text store (after the lookups)
  CFH_MODEL_END = 100,     // file offset of the end of the model part
  CFH_EXTRA_TEXT = 104,    // file offset of the extra text section of "P" runs, else 0
  CFH_TEXT_SECTION = 108,  // file offset of a binary model's text section, 0 none
  CFH_LARGEST_LOOKUP = 112,  // largest word 8 over the lookup records
  CFH_EXTRA_CHUNK = 152,   // non-zero: an extra chunk follows the header
};
constexpr char CHUNK_KIND_MODEL = 'H';

// ---- chunks ----
constexpr uint32_t CHUNK_HEAD_BYTES = 20;  // the handle block header, words 0..4
// Sized blocks: an int32 total length n (length word included), then n - 4 bytes.
constexpr uint32_t SIZED_BLOCK_MIN = 5;
constexpr uint32_t SIZED_BLOCK_MAX = 16777216;

// Little-endian field codecs over byte arrays.
inline uint32_t get_le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Opens a chunk file. mode -1 probes: reads 3 bytes and, when they are the
// start bytes, seeks back to 0. mode 0 opens for reading and reads the header
// into `header`. A positive mode creates the file (a memory file from mode 2
// on) and writes `header` with its start bytes set. Without a path the given
// handle is used (and a file that is no chunk file is left open to its
// owner). Returns the handle, -1 on failure (messages 1688, 1689, 1690), -2
// without a message when the file is no chunk file. A file in the other byte
// order is converted in place (convert_foreign_file) unless `handle` is -2.
int open_chunk_file(const char* path, uint8_t* header, int mode, int handle);

// Reads the chunk at the current position into a new handle block; 0 on
// failure (messages 1695, 1696, 1697, 1699, 2548).
handle_block read_chunk(int handle);
// Writes the used words of the block as a chunk (length word = used length;
// the block keeps its spare room). A block whose signature is damaged is
// repaired first (message 2547 at level 10). A null block writes nothing.
// 1 when written whole, 0 otherwise.
int write_chunk(handle_block block, int handle);

// A sized block (from mem_alloc_try; its first word is its length), or null
// (messages 1697, 1701, 2548). Free it with mem_free.
void* read_sized_block(int handle);
// 1 when the block's length word is within bounds and the block written whole.
int write_sized_block(const void* block, int handle);

// ---- the protected block ----
// The model keeps one chunk whose signature word is a check word instead:
// the hash of a password when its first data byte is non-zero, else a
// checksum of its data. Both are an integrity and obfuscation check, not
// security: everything needed to recompute them is in the file.
//
// The hash's starting value, shared by every writer and reader of the format.
constexpr uint16_t PROTECTED_CHECK_SEED = 0x3A5C;
// The checksum covers at most this many data words when a block holds more
// than PROTECTED_CHECK_ALL_WORDS.
constexpr uint32_t PROTECTED_CHECK_ALL_WORDS = 8000;
constexpr uint32_t PROTECTED_CHECK_LONG_WORDS = 7994;

uint32_t protected_check_hash(const uint8_t* bytes, uint32_t count);
// The check word a writer stores for the block as it is now: the hash of
// `password` when the block is password protected, else the data checksum.
uint32_t protected_check_word(handle_block block, const char* password);
// Reads the protected block and verifies its check word (asking for the
// password with message 1698 when the block is protected). 0 on a mismatch or
// a cancelled password, without a message. On success the block keeps its
// check word in word 1, and the text at the model's word 31 byte offset, when
// non-zero, is reported at level 6.
handle_block read_protected_block(int handle, model_db model);
// Writes a protected block as it is held (check word kept). 1 when whole.
int write_protected_block(handle_block block, int handle);

// ---- chunk images in memory ----
// The chunk image of a block: its byte count when `buffer` is null, else the
// bytes copied (0 when the buffer is too small or the block is null).
uint32_t hblock_serialize_copy(handle_block block, void* buffer, uint32_t capacity);
// A new block from a chunk image: the bytes used, or 0 (nothing made) when
// the image is damaged or does not fit `size`.
uint32_t hblock_from_serialized(const void* buffer, uint32_t size, handle_block* out);

// ---- files of the other byte order ----
// Converts the open file `handle` (whose header, read as is, is `header`)
// into a native file of the same name: the whole converted file is written
// under the first free name "temp%3.3d.tmp" beside it and then renamed over
// the original in one step. Returns the handle of the re-opened file (its
// header read into `header`), or -1 (message 1702; the original is kept).
// `handle` is closed either way.
int convert_foreign_file(int handle, uint8_t* header, const char* path);
// The temporary name the conversion of `path` would use now, or "" when all
// 1000 are taken.
const char* foreign_conversion_temp_name(const char* path);
// Converts the run data that follows a run file's model part, reading from
// `from` (positioned behind the model part) and writing to `to` (behind the
// converted model part; `header` is the converted header, whose offsets it
// may update); above 0 on success. Set by the run file layer; while it is
// null, run files of the other byte order are refused.
extern int (*foreign_run_data_converter)(int from, int to, const uint8_t* header);
