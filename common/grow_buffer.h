#pragma once
// Growable buffers: a block with a small header (marker, capacity, length
// last asked for) in front of the data, whose capacity grows in steps of
// 1024 bytes and never shrinks. Callers hold the data pointer (null is an
// empty buffer), keep it across calls and free it with FreeGrowBuffer.
#include <cstdint>

constexpr uint32_t GROW_BUFFER_MARKER = 0x47534442;

// The buffer holding at least `length` bytes: the same one when it is
// already big enough, else a larger one with the contents kept. Null when
// the memory cannot be had (the old buffer then stays valid).
void* GrowBuffer(void* buffer, int length);
void FreeGrowBuffer(void* buffer);
// The capacity and the length last asked for (0 for null).
uint32_t GrowBufferCapacity(const void* buffer);
uint32_t GrowBufferLength(const void* buffer);

// New heap copies, freed with free(): null gives the empty string.
char16_t* DupWideString(const char16_t* text);
char* DupNarrowString(const char* text);
