#pragma once
// Whether the processor's vector instructions may be used, as the C library
// found when the program started. Asking the compiler's own check instead
// links its start-up probe into the engine library, which asks the
// processor again at every load: each question leaves a virtual machine,
// about a third of a millisecond of a headless run.
#include <sys/platform/x86.h>

inline bool cpu_has_avx2() { return CPU_FEATURE_ACTIVE(AVX2); }
inline bool cpu_has_fma() { return CPU_FEATURE_ACTIVE(FMA); }
