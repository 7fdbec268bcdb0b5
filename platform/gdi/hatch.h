#pragma once
// The 8x8 cells of the hatch styles, in one place. A cell's set bits draw in
// the brush colour; the rest is background.
namespace gdi {

inline bool hatch_bit(int hatch, int x, int y) {
  switch (hatch) {
    case 0: return y == 7;                      // HS_HORIZONTAL
    case 1: return x == 7;                      // HS_VERTICAL
    case 2: return x == y;                      // HS_FDIAGONAL  "\"
    case 3: return x + y == 7;                  // HS_BDIAGONAL  "/"
    case 4: return x == 7 || y == 7;            // HS_CROSS
    case 5: return x == y || x + y == 7;        // HS_DIAGCROSS
    default: return false;
  }
}

}  // namespace gdi
