// Builds packaged containers: the head scrambled with the format's key, the
// directory with the member key, the members with the member key or the
// password's.
#include "engine/foundation/container_writer.h"

#include <cstring>

#include "engine/foundation/container_format.h"
#include "engine/foundation/vfile.h"

namespace {

// Builds a complete container image in memory from a spec. All offsets are worked out first,
// because the head and directory hold lengths and positions of parts that come after them. Head
// and directory are then filled in plain form and only afterwards XORed with their repeating
// 4-byte keys, and the member data is appended last. The offsets kept in the image are the ones
// written to the directory, so both describe the same layout.
void put_u16(std::string& b, size_t at, uint16_t v, bool big_endian) {
  b[at] = static_cast<char>(big_endian ? v >> 8 : v);
  b[at + 1] = static_cast<char>(big_endian ? v : v >> 8);
}

void put_u32(std::string& b, size_t at, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * (big_endian ? 3 - i : i)));
}

}  // namespace

bool build_packaged_container(const packaged_container_spec& spec, packaged_container* image, std::string* why) {
  *image = packaged_container{};
  std::memcpy(image->member_key, spec.member_key, 4);
  const bool be = spec.other_byte_order;
  const uint32_t count = static_cast<uint32_t>(spec.members.size());

  std::string names;
  for (const auto& m : spec.members) {
    // The offset counts from the start of the names area, not of the file: names "ab" and "c" get
    // 0 and 3, as each ends in a zero byte.
    image->name_offsets.push_back(static_cast<uint32_t>(names.size()));
    names += m.name;
    names += '\0';
  }
  image->names_at = CONTAINER_DIR_FIXED_BYTES + count * CONTAINER_ENTRY_BYTES;
  const uint32_t directory_bytes = image->names_at + static_cast<uint32_t>(names.size());
  image->directory_length = CONTAINER_HEAD_BYTES + directory_bytes;
  // Both numbers go into 16-bit head fields, where a larger value would lose its upper bits.
  if (image->directory_length > 0xFFFF || count > 0xFFFF) {
    if (why) *why = "the container's directory is too long (too many members or too long names)";
    return false;
  }

  // The 64-bit sum cannot wrap at 4 GB, so the check after the loop sees the true size; offsets
  // cut to 32 bits before it are given up with the false return.
  uint64_t at = image->directory_length;
  for (const auto& m : spec.members) {
    image->data_at.push_back(static_cast<uint32_t>(at));
    at += m.data.size();
  }
  if (at > 0xFFFFFFFFu) {
    if (why) *why = "the container would be larger than 4 GB";
    return false;
  }

  // The head.
  std::string head(CONTAINER_HEAD_BYTES, '\0');
  std::memcpy(head.data() + CONTAINER_HEAD_SIGNATURE_AT, PACKAGED_CONTAINER_SIGNATURE, 8);
  put_u16(head, CONTAINER_HEAD_DIRECTORY_LENGTH_AT, static_cast<uint16_t>(image->directory_length), be);
  put_u16(head, CONTAINER_HEAD_MEMBER_COUNT_AT, static_cast<uint16_t>(count), be);
  std::memcpy(head.data() + CONTAINER_HEAD_MEMBER_KEY_AT, spec.member_key, 4);
  put_u16(head, CONTAINER_HEAD_BYTE_ORDER_AT, CONTAINER_BYTE_ORDER_WORD, be);
  put_u16(head, CONTAINER_HEAD_VERSION_AT, CONTAINER_FORMAT_VERSION, be);
  // The member key was copied into the head above, so undoing this XOR is what gives a reader the
  // key to the directory.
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
    // The check value is laid out little-endian whatever the container's byte order. Its four
    // bytes are XORed with the password's key here and once more with the member key when the
    // whole directory is scrambled.
    std::string check(4, '\0');
    put_u32(check, 0, CONTAINER_PASSWORD_CHECK_VALUE, false);
    for (int i = 0; i < 4; ++i)
      directory[CONTAINER_DIR_PASSWORD_CHECK_AT + i] = static_cast<char>(static_cast<uint8_t>(check[i]) ^ data_key[i]);
  }
  directory[CONTAINER_DIR_MARKER_AT] = static_cast<char>(CONTAINER_MARKER_BYTE);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = CONTAINER_DIR_FIXED_BYTES + i * CONTAINER_ENTRY_BYTES;
    put_u32(directory, entry + CONTAINER_ENTRY_START_AT, image->data_at[i], be);
    put_u32(directory, entry + CONTAINER_ENTRY_SIZE_AT, static_cast<uint32_t>(spec.members[i].data.size()), be);
    put_u32(directory, entry + CONTAINER_ENTRY_NAME_AT, image->name_offsets[i], be);
    put_u32(directory, entry + CONTAINER_ENTRY_RESERVED_AT, spec.members[i].reserved, be);
  }
  std::memcpy(directory.data() + image->names_at, names.data(), names.size());
  for (uint32_t j = 0; j < directory_bytes; ++j) directory[j] ^= static_cast<char>(spec.member_key[j % 4]);

  image->bytes = head + directory;
  image->bytes.reserve(at);
  for (const auto& m : spec.members) {
    const size_t start = image->bytes.size();
    image->bytes += m.data;
    // The key restarts at each member's first byte, so a member can be unscrambled without the
    // ones before it: its byte 5 uses data_key[1].
    for (size_t p = 0; p < m.data.size(); ++p) image->bytes[start + p] ^= static_cast<char>(data_key[p % 4]);
  }
  return true;
}
