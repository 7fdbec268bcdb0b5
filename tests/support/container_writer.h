#pragma once
// Test code only: packaged containers (qpm, qpa) built by the engine's own
// writer (container_writer.h), with access to the fields of a written
// container so that tests can damage it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/container_writer.h"

namespace delvo_test {

using container_member = packaged_member;
struct container_spec : packaged_container_spec {};

// A written container and where its parts lie.
struct container_image : packaged_container {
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
