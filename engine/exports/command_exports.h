#pragma once
// The engine's command exports as a host calls them. Every entry exists
// twice, under two eight-character names whose argument lists differ in order
// and length; all arguments are pointer-sized. A masked argument (a window or
// a text pointer) is combined by exclusive or with ENGINE_INTERFACE_MASK,
// over the full width, by the caller; the engine removes the mask before use.
#include <cstdint>

constexpr intptr_t ENGINE_INTERFACE_MASK = static_cast<intptr_t>(0x5D3A96C1u);

inline intptr_t engine_mask(intptr_t value) { return value ^ ENGINE_INTERFACE_MASK; }
inline intptr_t engine_mask(const void* pointer) { return engine_mask(reinterpret_cast<intptr_t>(pointer)); }

extern "C" {
// Run command text: (reserved, reserved, masked text) and (text, reserved, reserved).
using engine_command_fn = int32_t (*)(intptr_t, intptr_t, intptr_t);
int32_t c4s5w8f9(intptr_t reserved1, intptr_t reserved2, intptr_t masked_text);
int32_t z8w2e4k5(intptr_t text, intptr_t reserved1, intptr_t reserved2);
// Run a tool command into a window.
int32_t e1r2t3y4(intptr_t reserved1, intptr_t text, intptr_t flag, intptr_t masked_window, intptr_t reserved2);
int32_t r1t2y3u4(intptr_t flag, intptr_t reserved1, intptr_t window, intptr_t reserved2, intptr_t masked_text);
// Set the parent window; 1.
int32_t y3m2q9w3(intptr_t reserved1, intptr_t reserved2, intptr_t window, intptr_t reserved3);
int32_t x9d2m4e7(intptr_t window, intptr_t reserved1, intptr_t reserved2, intptr_t reserved3, intptr_t reserved4);
// Show a sketch view in a window.
int32_t f0s0g4c1(intptr_t reserved, intptr_t masked_window, intptr_t view, intptr_t flag, intptr_t extra);
int32_t x6r9u6n3(intptr_t masked_window, intptr_t view, intptr_t extra, intptr_t flag, intptr_t reserved);
// The series of an item of the interactive run: the point count, the
// time-axis and values pointers (const float*) written to the two outputs.
int32_t l3n4u8r9(intptr_t time_axis_out, intptr_t reserved, intptr_t item, intptr_t values_out);
int32_t o4m3i2l1(intptr_t values_out, intptr_t item, intptr_t time_axis_out);
// One entry under two names that does nothing: 0, without starting the engine.
int32_t p3k8d9c1(intptr_t, intptr_t, intptr_t);
int32_t r9n3m2w7(intptr_t, intptr_t, intptr_t);
}
