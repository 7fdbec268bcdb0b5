#pragma once
// Every fixed value of the packaged container format (qpm and qpa files),
// shared by the engine's reader (vfile_container.cpp), the text
// input's refusal of containers given as text (text_input.cpp) and the
// writer (container_writer.cpp). Nothing else may spell them.
//
// What the format's keys are: scrambling, not security. Every byte of a
// container is XORed with a 4-byte key, and every key follows from the file
// itself or from this header: the head key K0 is a constant of the format,
// the member key K1 is stored in the (K0-scrambled) head, and the password
// key is a 32-bit hash of the password whose expected value anyone can
// recover by XORing the stored password check with the constant check value
// below (and then try passwords offline). The password gate only keeps
// casual users from opening a model in the product; it protects no data.
// The names below say what each value is (an obfuscation key, a scrambling
// key, a check), never a "secret".
//
// File layout (all numbers little-endian):
//   head       20 bytes at 0, scrambled with K0 (byte i XOR K0[i % 4]):
//              signature[8], directory length L (u16, head included),
//              member count N (u16), member key K1[4], byte-order word (u16, 17),
//              format version (u16, 0x0505)
//   directory  L - 20 bytes at 20, scrambled with K1 (byte j XOR K1[j % 4]):
//              check word (u32) at 0, kind letter at 8, password flag at 9,
//              password check (4 bytes) at 10, marker byte at 23, N entries of
//              five u32 (start, size, name offset, reserved, unused) at 28,
//              then the names area (NUL-terminated names, relative to the
//              container's folder)
//   members    byte p of a member XOR K[p % 4], K the password key when the
//              password flag is set, else K1
#include <cstdint>

// ---- the head ----
constexpr uint8_t PACKAGED_CONTAINER_SIGNATURE[8] = {'D', 'V', 'S', 'P', 'K', 'G', 0x0D, 0x1A};
// K0: the fixed key the head is scrambled with.
constexpr uint8_t PACKAGED_CONTAINER_HEAD_KEY[4] = {0x5A, 0xC3, 0x96, 0x3E};

constexpr uint32_t CONTAINER_HEAD_BYTES = 20;
constexpr uint32_t CONTAINER_HEAD_SIGNATURE_AT = 0;
constexpr uint32_t CONTAINER_HEAD_DIRECTORY_LENGTH_AT = 8;  // u16
constexpr uint32_t CONTAINER_HEAD_MEMBER_COUNT_AT = 10;     // u16
constexpr uint32_t CONTAINER_HEAD_MEMBER_KEY_AT = 12;       // K1, 4 bytes
constexpr uint32_t CONTAINER_HEAD_BYTE_ORDER_AT = 16;       // u16
constexpr uint32_t CONTAINER_HEAD_VERSION_AT = 18;          // u16
constexpr uint16_t CONTAINER_BYTE_ORDER_WORD = 17;
constexpr uint16_t CONTAINER_FORMAT_VERSION = 0x0505;

// ---- the directory (offsets from its own start, file offset 20) ----
constexpr uint32_t CONTAINER_DIR_CHECK_WORD_AT = 0;      // u32
constexpr uint32_t CONTAINER_DIR_KIND_AT = 8;            // 'm' or 'd'
constexpr uint32_t CONTAINER_DIR_PASSWORD_FLAG_AT = 9;   // non-zero: a password is asked
constexpr uint32_t CONTAINER_DIR_PASSWORD_CHECK_AT = 10; // 4 bytes
constexpr uint32_t CONTAINER_DIR_MARKER_AT = 23;
constexpr uint32_t CONTAINER_DIR_FIXED_BYTES = 28;       // the entries start here
constexpr uint32_t CONTAINER_ENTRY_BYTES = 20;           // start, size, name offset, reserved, unused
constexpr uint32_t CONTAINER_ENTRY_START_AT = 0;
constexpr uint32_t CONTAINER_ENTRY_SIZE_AT = 4;
constexpr uint32_t CONTAINER_ENTRY_NAME_AT = 8;
constexpr uint32_t CONTAINER_ENTRY_RESERVED_AT = 12;
// The smallest directory length: the head and the directory's fixed part.
constexpr uint32_t CONTAINER_MIN_DIRECTORY_LENGTH = CONTAINER_HEAD_BYTES + CONTAINER_DIR_FIXED_BYTES;

// The fixed 32-bit value the directory begins with (a check that the member
// key descrambled it, nothing more).
constexpr uint32_t CONTAINER_CHECK_WORD = 0x6C9E2B47u;
// The fixed byte at directory offset 23.
constexpr uint8_t CONTAINER_MARKER_BYTE = 0xA5;
// The stored password check XORed with the password key gives this value
// (little-endian). An obfuscation check: it tells a right password from a
// wrong one, and so lets anyone test passwords against the file.
constexpr uint32_t CONTAINER_PASSWORD_CHECK_VALUE = 0x3B17D0C9u;

constexpr char CONTAINER_KIND_MODEL = 'm';  // qpm: a packaged model, primary member 1
constexpr char CONTAINER_KIND_DATA = 'd';   // qpa: packaged data, primary the first model member

// ---- the password key (an obfuscation key derived from the password) ----
// PJW (ELF) hash of the password's UTF-8 bytes from this starting value.
constexpr uint32_t CONTAINER_PASSWORD_KEY_SEED = 0x1D5E7A93u;

// The hash itself; `password_key` (vfile.h) is the engine's interface to it
// and the container writer of the tests uses the same function, so reader and
// writer cannot differ.
constexpr uint32_t container_password_hash(const char* password) {
  uint32_t h = CONTAINER_PASSWORD_KEY_SEED;
  for (const char* p = password; p && *p; ++p) {
    h = (h << 4) + static_cast<uint8_t>(*p);
    if (uint32_t g = h >> 28) h = h ^ (g << 28) ^ (g << 4);
  }
  return h;
}

// Byte i (0..7) of the signature as it is stored in a container file.
constexpr uint8_t packaged_container_stored_signature(int i) {
  return static_cast<uint8_t>(PACKAGED_CONTAINER_SIGNATURE[i] ^ PACKAGED_CONTAINER_HEAD_KEY[i % 4]);
}
