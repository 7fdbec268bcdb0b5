// Test code only: packaged containers for the virtual file layer, and their fields.
#include "tests/support/container_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/foundation/container_format.h"

namespace delvo_test {

namespace {

// at() throws when the offset is past the end. The cast to unsigned keeps a byte above 127 from
// widening to a negative number.
uint8_t byte_at(const std::string& b, size_t at) { return static_cast<uint8_t>(b.at(at)); }

}  // namespace

// The four key bytes repeat by offset from the start of the file. The low byte comes first: 0x34,
// 0x12 gives 0x1234.
uint16_t container_image::head_u16(uint32_t at) const {
  auto plain = [&](uint32_t i) { return byte_at(bytes, i) ^ PACKAGED_CONTAINER_HEAD_KEY[i % 4]; };
  return static_cast<uint16_t>(plain(at) | plain(at + 1) << 8);
}

// XOR with the same key byte undoes itself, so this mirrors head_u16.
void container_image::set_head_u16(uint32_t at, uint16_t value) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t plain = static_cast<uint8_t>(value >> (8 * i));
    bytes.at(at + i) = static_cast<char>(plain ^ PACKAGED_CONTAINER_HEAD_KEY[(at + i) % 4]);
  }
}

// Here at counts from the end of the head, and the key position follows that offset, not the one
// in the file.
uint8_t container_image::directory_byte(uint32_t at) const {
  return byte_at(bytes, CONTAINER_HEAD_BYTES + at) ^ member_key[at % 4];
}

void container_image::set_directory_byte(uint32_t at, uint8_t value) {
  bytes.at(CONTAINER_HEAD_BYTES + at) = static_cast<char>(value ^ member_key[at % 4]);
}

uint32_t container_image::directory_u32(uint32_t at) const {
  uint32_t v = 0;
  // Widened before the shift, since a byte shifted by 24 as an int could reach the sign bit.
  for (uint32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(directory_byte(at + i)) << (8 * i);
  return v;
}

void container_image::set_directory_u32(uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) set_directory_byte(at + i, static_cast<uint8_t>(value >> (8 * i)));
}

// Entries follow the fixed part: index 2, word 1 lies two entries and 4 bytes after it.
void container_image::set_entry_word(int index, int word, uint32_t value) {
  set_directory_u32(CONTAINER_DIR_FIXED_BYTES + static_cast<uint32_t>(index) * CONTAINER_ENTRY_BYTES +
                        static_cast<uint32_t>(word) * 4,
                    value);
}

void container_image::write(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A failed build becomes an exception with its reason, so callers never get a half-built image.
container_image build_container(const container_spec& spec) {
  container_image image;
  std::string why;
  if (!build_packaged_container(spec, &image, &why)) throw std::runtime_error(why);
  return image;
}

container_image write_container(const std::string& path, const container_spec& spec) {
  container_image image = build_container(spec);
  image.write(path);
  return image;
}

}  // namespace delvo_test
