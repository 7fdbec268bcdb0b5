// Test code only: writes packaged containers for the virtual file layer.
#include "tests/support/container_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/foundation/container_format.h"
#include "engine/foundation/vfile.h"

namespace delvo_test {

namespace {

void put_u16(std::string& b, size_t at, uint16_t v, bool big_endian) {
  b[at] = static_cast<char>(big_endian ? v >> 8 : v);
  b[at + 1] = static_cast<char>(big_endian ? v : v >> 8);
}

void put_u32(std::string& b, size_t at, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * (big_endian ? 3 - i : i)));
}

uint8_t byte_at(const std::string& b, size_t at) { return static_cast<uint8_t>(b.at(at)); }

}  // namespace

uint16_t container_image::head_u16(uint32_t at) const {
  auto plain = [&](uint32_t i) { return byte_at(bytes, i) ^ PACKAGED_CONTAINER_HEAD_KEY[i % 4]; };
  return static_cast<uint16_t>(plain(at) | plain(at + 1) << 8);
}

void container_image::set_head_u16(uint32_t at, uint16_t value) {
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t plain = static_cast<uint8_t>(value >> (8 * i));
    bytes.at(at + i) = static_cast<char>(plain ^ PACKAGED_CONTAINER_HEAD_KEY[(at + i) % 4]);
  }
}

uint8_t container_image::directory_byte(uint32_t at) const {
  return byte_at(bytes, CONTAINER_HEAD_BYTES + at) ^ member_key[at % 4];
}

void container_image::set_directory_byte(uint32_t at, uint8_t value) {
  bytes.at(CONTAINER_HEAD_BYTES + at) = static_cast<char>(value ^ member_key[at % 4]);
}

uint32_t container_image::directory_u32(uint32_t at) const {
  uint32_t v = 0;
  for (uint32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(directory_byte(at + i)) << (8 * i);
  return v;
}

void container_image::set_directory_u32(uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) set_directory_byte(at + i, static_cast<uint8_t>(value >> (8 * i)));
}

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

container_image build_container(const container_spec& spec) {
  container_image image;
  std::memcpy(image.member_key, spec.member_key, 4);
  const bool be = spec.other_byte_order;
  const uint32_t count = static_cast<uint32_t>(spec.members.size());

  std::string names;
  for (const auto& m : spec.members) {
    image.name_offsets.push_back(static_cast<uint32_t>(names.size()));
    names += m.name;
    names += '\0';
  }
  image.names_at = CONTAINER_DIR_FIXED_BYTES + count * CONTAINER_ENTRY_BYTES;
  uint32_t directory_bytes = image.names_at + static_cast<uint32_t>(names.size());
  image.directory_length = CONTAINER_HEAD_BYTES + directory_bytes;
  if (image.directory_length > 0xFFFF) throw std::runtime_error("container directory too long");

  uint32_t at = image.directory_length;
  for (const auto& m : spec.members) {
    image.data_at.push_back(at);
    at += static_cast<uint32_t>(m.data.size());
  }

  // The head.
  std::string head(CONTAINER_HEAD_BYTES, '\0');
  std::memcpy(head.data() + CONTAINER_HEAD_SIGNATURE_AT, PACKAGED_CONTAINER_SIGNATURE, 8);
  put_u16(head, CONTAINER_HEAD_DIRECTORY_LENGTH_AT, static_cast<uint16_t>(image.directory_length), be);
  put_u16(head, CONTAINER_HEAD_MEMBER_COUNT_AT, static_cast<uint16_t>(count), be);
  std::memcpy(head.data() + CONTAINER_HEAD_MEMBER_KEY_AT, spec.member_key, 4);
  put_u16(head, CONTAINER_HEAD_BYTE_ORDER_AT, CONTAINER_BYTE_ORDER_WORD, be);
  put_u16(head, CONTAINER_HEAD_VERSION_AT, CONTAINER_FORMAT_VERSION, be);
  for (uint32_t i = 0; i < CONTAINER_HEAD_BYTES; ++i) head[i] ^= static_cast<char>(PACKAGED_CONTAINER_HEAD_KEY[i % 4]);

  // The directory. Members are scrambled with the password key when there
  // is a password, else with K1.
  uint8_t data_key[4];
  std::memcpy(data_key, spec.member_key, 4);
  std::string directory(directory_bytes, '\0');
  put_u32(directory, CONTAINER_DIR_CHECK_WORD_AT, CONTAINER_CHECK_WORD, be);
  directory[CONTAINER_DIR_KIND_AT] = spec.kind;
  if (!spec.password.empty()) {
    password_key(spec.password.c_str(), data_key);
    directory[CONTAINER_DIR_PASSWORD_FLAG_AT] = 1;
    std::string check(4, '\0');
    put_u32(check, 0, CONTAINER_PASSWORD_CHECK_VALUE, false);
    for (int i = 0; i < 4; ++i)
      directory[CONTAINER_DIR_PASSWORD_CHECK_AT + i] = static_cast<char>(static_cast<uint8_t>(check[i]) ^ data_key[i]);
  }
  directory[CONTAINER_DIR_MARKER_AT] = static_cast<char>(CONTAINER_MARKER_BYTE);
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = CONTAINER_DIR_FIXED_BYTES + i * CONTAINER_ENTRY_BYTES;
    put_u32(directory, entry + CONTAINER_ENTRY_START_AT, image.data_at[i], be);
    put_u32(directory, entry + CONTAINER_ENTRY_SIZE_AT, static_cast<uint32_t>(spec.members[i].data.size()), be);
    put_u32(directory, entry + CONTAINER_ENTRY_NAME_AT, image.name_offsets[i], be);
    put_u32(directory, entry + CONTAINER_ENTRY_RESERVED_AT, spec.members[i].reserved, be);
  }
  std::memcpy(directory.data() + image.names_at, names.data(), names.size());
  for (uint32_t j = 0; j < directory_bytes; ++j) directory[j] ^= static_cast<char>(spec.member_key[j % 4]);

  image.bytes = head + directory;
  for (const auto& m : spec.members) {
    std::string data = m.data;
    for (size_t p = 0; p < data.size(); ++p) data[p] ^= static_cast<char>(data_key[p % 4]);
    image.bytes += data;
  }
  return image;
}

container_image write_container(const std::string& path, const container_spec& spec) {
  container_image image = build_container(spec);
  image.write(path);
  return image;
}

}  // namespace delvo_test
