#pragma once
// What the designer can make, as bounds on the sizes a screen file stores:
// a record beyond them raises the archive's exception, so a damaged or
// hostile file gives "Invalid file." and an empty screen instead of values
// no screen can draw (or whose edges overflow an int).
#include <cmath>

#include "platform/framework/afx_exceptions.h"

// A font's height and width: at most 2,184 pixels either way (1,638 points,
// the largest size the font dialog offers).
constexpr int kMaxStoredFontPixels = 2184;
// A control's left and top within +-32,767 and its width and height within
// +-32,767 (the largest window side), so that its edges fit an int.
constexpr int kMaxStoredCoordinate = 32767;

inline void CheckStoredRect(int left, int top, int width, int height) {
  for (int v : {left, top, width, height})
    if (v < -kMaxStoredCoordinate || v > kMaxStoredCoordinate) AfxThrowArchiveException(CArchiveException::badIndex);
}

// A control's id: the designer numbers from 500 up, one at a time; an id
// past 2^30 is no screen's (and 2^31 - 1 overflowed the next id).
constexpr int kMaxStoredControlId = 1 << 30;
inline void CheckStoredControlId(int id) {
  if (id > kMaxStoredControlId) AfxThrowArchiveException(CArchiveException::badIndex);
}

// A range's ends and steps are numbers: NaN or an infinity converts to no
// position.
inline void CheckStoredFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) AfxThrowArchiveException(CArchiveException::badIndex);
}
