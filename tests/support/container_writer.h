#pragma once
// Test code only: a writer of packaged containers (qpm, qpa) in the format
// that the engine's vfile_mount_container reads (container_format.h), and
// access to the fields of a written container so that tests can damage it.
// Password keys come from the engine's own `password_key` (inline in vfile.h),
// so the writer and the reader cannot derive them differently.
#include <cstdint>
#include <string>
#include <vector>

namespace delvo_test {

struct container_member {
  std::string name;  // relative to the container's folder, as stored
  std::string data;  // the plain bytes
  uint32_t reserved = 0;
};

struct container_spec {
  char kind = 'm';       // 'm' packaged model (member 1 is primary), 'd' packaged data
  std::string password;  // empty: no password; else members are scrambled with its key
  uint8_t member_key[4] = {0x29, 0x84, 0xE1, 0x5C};  // K1
  std::vector<container_member> members;
  // Writes the head's 16-bit words and the directory's numbers big-endian,
  // as a machine of the other byte order would.
  bool other_byte_order = false;
};

// A written container and where its parts lie.
struct container_image {
  std::string bytes;
  uint8_t member_key[4] = {0, 0, 0, 0};  // K1
  uint32_t directory_length = 0;         // L: head and directory
  uint32_t names_at = 0;                 // offset of the names area in the directory
  std::vector<uint32_t> name_offsets;    // of each member in the names area
  std::vector<uint32_t> data_at;         // file offset of each member's data

  // Fields read and written through the scrambling. Head offsets count from
  // the file's start (key K0), directory offsets from the directory's start
  // (file offset 20, key K1). Numbers are little-endian.
  uint16_t head_u16(uint32_t at) const;
  void set_head_u16(uint32_t at, uint16_t value);
  uint8_t directory_byte(uint32_t at) const;
  void set_directory_byte(uint32_t at, uint8_t value);
  uint32_t directory_u32(uint32_t at) const;
  void set_directory_u32(uint32_t at, uint32_t value);
  // Word 0 start, 1 size, 2 name offset, 3 reserved, 4 unused of entry `index`.
  void set_entry_word(int index, int word, uint32_t value);

  void write(const std::string& path) const;
};

container_image build_container(const container_spec& spec);
// build_container and write; returns the image.
container_image write_container(const std::string& path, const container_spec& spec);

}  // namespace delvo_test
