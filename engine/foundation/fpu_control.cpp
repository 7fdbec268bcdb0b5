// Floating-point status: flags only, the exceptions never unmasked.
#include "engine/foundation/fpu_control.h"

#include <cfenv>

namespace {
constexpr int WATCHED_FAULTS = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
bool faults_watched = false;
}  // namespace

void fpu_reset() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

void fpu_trap_errors() {
  // Flags are sticky, so one left by earlier work would otherwise be reported as a fault raised
  // since watching began.
  std::feclearexcept(FE_ALL_EXCEPT);
  faults_watched = true;
}

// Flags already raised stay set; only their reporting stops.
void fpu_mask_all() { faults_watched = false; }

bool fpu_errors_watched() { return faults_watched; }

int fpu_faults_raised() { return faults_watched ? std::fetestexcept(WATCHED_FAULTS) : 0; }
