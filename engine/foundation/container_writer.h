#pragma once
// The writer of packaged containers (qpm, qpa) in the layout the reader
// (vfile_container.cpp) takes: what the model builder packages a model
// with, and what the tests build their containers from. It keeps where each
// part of the image lies, so that a caller can find a field again.
#include <cstdint>
#include <string>
#include <vector>

struct packaged_member {
  std::string name;  // relative to the container's folder, as stored
  std::string data;  // the plain bytes
  uint32_t reserved = 0;
};

struct packaged_container_spec {
  char kind = 'm';       // 'm' packaged model (member 1 is primary), 'd' packaged data
  std::string password;  // empty: no password; else members are scrambled with its key
  uint8_t member_key[4] = {0x29, 0x84, 0xE1, 0x5C};  // K1
  std::vector<packaged_member> members;
  // Writes the head's 16-bit words and the directory's numbers big-endian,
  // as a machine of the other byte order would.
  bool other_byte_order = false;
};

struct packaged_container {
  std::string bytes;
  uint8_t member_key[4] = {0, 0, 0, 0};  // K1
  uint32_t directory_length = 0;         // L: head and directory
  uint32_t names_at = 0;                 // offset of the names area in the directory
  std::vector<uint32_t> name_offsets;    // of each member in the names area
  std::vector<uint32_t> data_at;         // file offset of each member's data
};

// The image of a container holding the members asked for; false (and `why`)
// when the directory would not fit its 16-bit length.
bool build_packaged_container(const packaged_container_spec& spec, packaged_container* image, std::string* why);
