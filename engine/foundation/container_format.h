#pragma once
// Fixed values of the packaged model container format that its writer and its
// readers share. The 20-byte head of a container is stored XORed with the head
// key (byte i with key byte i mod 4), so the bytes a container file really
// begins with are the signature scrambled that way.
#include <cstdint>

constexpr uint8_t PACKAGED_CONTAINER_SIGNATURE[8] = {'D', 'V', 'S', 'P', 'K', 'G', 0x0D, 0x1A};
constexpr uint8_t PACKAGED_CONTAINER_HEAD_KEY[4] = {0x5A, 0xC3, 0x96, 0x3E};

// Byte i (0..7) of the signature as it is stored in a container file.
constexpr uint8_t packaged_container_stored_signature(int i) {
  return static_cast<uint8_t>(PACKAGED_CONTAINER_SIGNATURE[i] ^ PACKAGED_CONTAINER_HEAD_KEY[i % 4]);
}
