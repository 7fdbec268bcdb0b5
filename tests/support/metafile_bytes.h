#pragma once
// Picture files for tests, recorded with the platform's own metafile
// writers: whatever `draw` paints into a fresh recording context comes back
// as the file's bytes.
#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/metafile.h"

namespace delvo_test {

// An enhanced metafile whose frame is `frame` (0.01 mm units).
template <typename Draw>
std::string recorded_emf(const RECT& frame, Draw draw) {
  HDC dc = CreateEnhMetaFileW(HDC{}, nullptr, &frame, nullptr);
  draw(dc);
  HENHMETAFILE mf = CloseEnhMetaFile(dc);
  std::string bytes(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
  GetEnhMetaFileBits(mf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(mf);
  return bytes;
}

// An old-style metafile, without a placeable header.
template <typename Draw>
std::string recorded_wmf(Draw draw) {
  HDC dc = CreateMetaFileW(nullptr);
  draw(dc);
  HMETAFILE mf = CloseMetaFile(dc);
  std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
  GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  return bytes;
}

// A drawing that fills `width` x `height` with one colour.
inline auto solid_fill(COLORREF colour, int width, int height) {
  return [=](HDC dc) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  };
}

}  // namespace delvo_test
