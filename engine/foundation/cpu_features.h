#pragma once
// Whether the processor's vector instructions may be used, as the C library
// found when the program started. Asking the compiler's own check instead
// links its start-up probe into the engine library, which asks the
// processor again at every load: each question leaves a virtual machine,
// about a third of a millisecond of a headless run.
// The header's two inline functions return C's _Bool, which clang does not
// know in C++ (GCC takes it as an extension): it reads them as bool.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

inline bool cpu_has_avx2() { return CPU_FEATURE_ACTIVE(AVX2); }
inline bool cpu_has_fma() { return CPU_FEATURE_ACTIVE(FMA); }
// The 512-bit instructions on 32-bit, 16-bit and byte lanes and on doubles.
inline bool cpu_has_avx512bw() {
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512DQ) &&
         CPU_FEATURE_ACTIVE(AVX512VL);
}
