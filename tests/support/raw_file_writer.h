#pragma once
// Raw bytes of binary files for tests: patching a written file at an offset,
// cutting it short, finding the sections of a binary model file by walking
// it, and making the byte-swapped copy of a native model file (the fixture of
// a file written on a machine of the other byte order).
//
// The walker and the swapper are written here from the file layout alone and
// share no code with the engine's reader, so that a fault in one shows up as
// a difference from the other. They throw std::runtime_error on a file they
// cannot walk.
#include <cstdint>
#include <string>
#include <vector>

namespace delvo_test {

std::string read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const std::string& bytes);
// Overwrites bytes of a file at `offset` (the file does not grow).
void patch_file(const std::string& path, uint64_t offset, const std::string& bytes);
void patch_file_u32(const std::string& path, uint64_t offset, uint32_t value);
void patch_file_u16(const std::string& path, uint64_t offset, uint16_t value);
void truncate_file(const std::string& path, uint64_t size);

uint32_t bytes_u32(const std::string& bytes, uint64_t at);
uint16_t bytes_u16(const std::string& bytes, uint64_t at);
void put_bytes_u32(std::string& bytes, uint64_t at, uint32_t value);
void put_bytes_u16(std::string& bytes, uint64_t at, uint16_t value);

// What a section holds, for its byte-order conversion.
enum class section_content {
  header,
  words,          // 32-bit words (raw arrays, and chunks of records)
  bytes,          // texts and bytes
  model_block,    // the database chunk
  expressions,    // chunk of expression records
  tokens,         // chunk of token strings
  sketch_items,   // chunk of sketch objects
  sketch_records, // 128-byte sketch-view records
  sized,          // a sized block of 32-bit words
};

struct file_section {
  std::string name;  // "header", "database", "names", "view 0 items", "equations", ...
  uint64_t offset;
  uint64_t size;
  bool chunk;        // a chunk (its 20-byte block header first)
  section_content content;
};

// The sections of a native binary model file (or of the model part of a run
// file), in file order; the text section (when header offset 108 is set)
// comes last as "text".
std::vector<file_section> map_model_file(const std::string& bytes);
const file_section& find_section(const std::vector<file_section>& sections, const std::string& name);

// The same file as a machine of the other byte order would have written it.
std::string byte_swapped_model_file(const std::string& bytes);

}  // namespace delvo_test
