#pragma once
// The engine's programming interface as a host binds it: all 48 exports and
// the interface mask. The engine, Delvo's binding and the test stand-ins
// compile against this one header.
//
// Every function exists twice, under two eight-character names whose
// argument lists differ in order and length (two pairs are one entry under
// both names). Widths are pinned for a 64-bit process:
// - every argument is pointer-sized (intptr_t), whatever it carries: a
//   number, a text, a buffer, a window id; positions a twin ignores take any
//   value;
// - every result is a 32-bit signed integer;
// - a masked argument (a window or a text pointer of the command, tool
//   command and sketch entries) is combined by exclusive or with
//   ENGINE_INTERFACE_MASK over the full width by the caller; the engine
//   removes the mask before use. No other entry takes a masked argument;
// - value offsets (the 1-based position of an element in the value vector)
//   are arrays of int32_t; value outputs are float or double arrays as
//   named; the 32-bit out of the value-by-name entry is an int32_t holding
//   the float's bits;
// - the two out-pointer slots of the interactive series (l3n4u8r9,
//   o4m3i2l1) point at a `const float*` each, which the engine sets;
// - the time argument of the save-state and sensitivity entries points at a
//   float (or is null);
// - the maximum count of the run-data entries (7th argument of b8e4k2l1 and
//   z8e6w2t7, 6th of m3k1q9e4, 5th of m2s0i8e3) is a number; their value and
//   time outputs are float arrays.
//
// Names and texts are UTF-8. A list result is a string list: zero-terminated
// entries back to back and one more zero; the result is the size the whole
// list needs, and a null buffer asks for the size only.
#include <cstdint>

constexpr intptr_t ENGINE_INTERFACE_MASK = static_cast<intptr_t>(0x5D3A96C1u);

inline intptr_t engine_mask(intptr_t value) { return value ^ ENGINE_INTERFACE_MASK; }
inline intptr_t engine_mask(const void* pointer) { return engine_mask(reinterpret_cast<intptr_t>(pointer)); }
template <class T>
inline intptr_t engine_arg(T* pointer) {
  return reinterpret_cast<intptr_t>(pointer);
}

// The missing value as float bits, and the double that stands for it.
constexpr uint32_t ENGINE_NA_FLOAT_BITS = 0xF6800000u;
constexpr uint32_t ENGINE_NA_DOUBLE_HIGH = 0xC6D00000u;  // low word 0: -2^110

// Status word of r8c3s1m2: a code in bits 0-2 and the Flexitune bits.
constexpr int32_t ENGINE_STATUS_CODE_MASK = 7;
constexpr int32_t ENGINE_STATUS_AUTO_ON = 16;
constexpr int32_t ENGINE_STATUS_AUTO_OFF = 32;

extern "C" {
// ---- command text, tool commands, parent window, sketch views ----
using engine_command_fn = int32_t (*)(intptr_t, intptr_t, intptr_t);
int32_t c4s5w8f9(intptr_t reserved1, intptr_t reserved2, intptr_t masked_text);
int32_t z8w2e4k5(intptr_t text, intptr_t reserved1, intptr_t reserved2);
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

// ---- names, attributes, information ----
// Attribute 1-15 of a variable as a string list; -1 for an unknown name.
int32_t r7e6m4w3(intptr_t attribute, intptr_t buffer, intptr_t name, intptr_t length);
int32_t q9d7c8x1(intptr_t buffer, intptr_t length, intptr_t attribute, intptr_t name, intptr_t reserved);
// Names by kind selector (0-13, -1 the workbench variable) and filter.
int32_t z7w6m2n3(intptr_t kind, intptr_t buffer, intptr_t filter, intptr_t length);
int32_t l3w9c7s2(intptr_t filter, intptr_t buffer, intptr_t kind, intptr_t length, intptr_t reserved1,
                 intptr_t reserved2);
// The entry of a string list at a byte position, cut to length - 1.
int32_t o3m2s8d2(intptr_t list, intptr_t position, intptr_t buffer, intptr_t length);
int32_t i2w9q8c3(intptr_t length, intptr_t list, intptr_t position, intptr_t buffer, intptr_t reserved);
// Information text by item number.
int32_t s1w9d4s3(intptr_t item, intptr_t reserved, intptr_t buffer, intptr_t length);
int32_t a9s4m7q3(intptr_t item, intptr_t length, intptr_t reserved, intptr_t buffer);

// ---- current values ----
// By offsets (const int32_t*) into doubles or floats; the count.
int32_t h1k2m3x8(intptr_t reserved, intptr_t count, intptr_t offsets, intptr_t doubles);
int32_t m1w8q9c4(intptr_t offsets, intptr_t reserved, intptr_t count, intptr_t doubles);
int32_t x7c3e2w5(intptr_t count, intptr_t floats, intptr_t offsets, intptr_t reserved);
int32_t l7e4p3w8(intptr_t offsets, intptr_t floats, intptr_t count, intptr_t reserved);
// By name into a double; 1 when written.
int32_t b1l3j9g2(intptr_t reserved1, intptr_t double_out, intptr_t reserved2, intptr_t name);
int32_t i3d7e8h1(intptr_t reserved1, intptr_t reserved2, intptr_t double_out, intptr_t name);
// By name into an int32_t holding the float's bits; 1 when written.
int32_t o0n2e3p5(intptr_t reserved1, intptr_t name, intptr_t reserved2, intptr_t bits_out);
int32_t z8w3m2q6(intptr_t reserved1, intptr_t reserved2, intptr_t name, intptr_t bits_out);
// Value offset (1-based) of a variable element, 0 for none.
int32_t f6e8u2m3(intptr_t reserved1, intptr_t name, intptr_t reserved2, intptr_t reserved3);
int32_t o2s9f4e1(intptr_t reserved1, intptr_t reserved2, intptr_t name, intptr_t reserved3);

// ---- runs: start, step, finish, status, quiet level ----
int32_t c9s8w3e6(intptr_t which, intptr_t mode, intptr_t reserved, intptr_t overwrite);
int32_t m1e3q7p4(intptr_t mode, intptr_t which, intptr_t reserved, intptr_t overwrite);
int32_t v8m2u9w1(intptr_t reserved1, intptr_t steps, intptr_t reserved2, intptr_t reserved3);
int32_t i4d8v3b9(intptr_t reserved1, intptr_t reserved2, intptr_t steps, intptr_t reserved3);
int32_t f8d3x2m1(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t p1z3w5m2(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t r8c3s1m2(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t b4s8w9c2(intptr_t, intptr_t, intptr_t, intptr_t);
int32_t l3n8d0s8(intptr_t reserved1, intptr_t reserved2, intptr_t reserved3, intptr_t level);
int32_t x7m3j2d9(intptr_t reserved1, intptr_t level, intptr_t reserved2, intptr_t reserved3);

// ---- save-state block of a stored run ----
int32_t z8s7g3l2(intptr_t run, intptr_t reserved1, intptr_t time, intptr_t buffer, intptr_t reserved2,
                 intptr_t length);
int32_t a9v7l3j4(intptr_t buffer, intptr_t length, intptr_t time, intptr_t run);
int32_t c8s1g3p8(intptr_t reserved1, intptr_t reserved2, intptr_t buffer, intptr_t length);
int32_t a8e6w2m4(intptr_t buffer, intptr_t reserved1, intptr_t reserved2, intptr_t length);

// ---- run data ----
// Time series of a variable from a run (or the interactive run, or a lookup
// of the current model); an empty variable releases the run.
int32_t b8e4k2l1(intptr_t run, intptr_t time_base, intptr_t reserved1, intptr_t variable, intptr_t reserved2,
                 intptr_t times, intptr_t maximum, intptr_t values);
int32_t m2s0i8e3(intptr_t reserved1, intptr_t variable, intptr_t reserved2, intptr_t times, intptr_t maximum,
                 intptr_t run, intptr_t time_base, intptr_t values);
// Values of a variable at one time across the simulations of a sensitivity run.
int32_t m3k1q9e4(intptr_t variable, intptr_t reserved1, intptr_t values, intptr_t run, intptr_t time,
                 intptr_t maximum, intptr_t reserved2, intptr_t time_base);
int32_t z8e6w2t7(intptr_t variable, intptr_t run, intptr_t values, intptr_t reserved1, intptr_t time,
                 intptr_t time_base, intptr_t maximum, intptr_t reserved2);
}
