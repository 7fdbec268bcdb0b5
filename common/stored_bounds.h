#pragma once
// What the designer can make, as bounds on the sizes a screen file stores:
// a record beyond them raises the archive's exception, so a damaged or
// hostile file gives "Invalid file." and an empty screen instead of values
// no screen can draw (or whose edges overflow an int).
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
