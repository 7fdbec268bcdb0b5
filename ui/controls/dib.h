#pragma once
// CDIB: the picture object of the screens: a bitmap loaded from a picture
// file of any type the picture loader reads (also from packages), with a
// palette for displays of 256 colours or fewer, drawn stretched to a
// display size or tiled over an area.
#include "platform/framework/afxwin.h"

class CDIB : public CBitmap {
 public:
  CDIB() = default;
  ~CDIB() override { DeleteObject(); }
  // The bitmap, then the palette; the display size becomes -1.
  BOOL DeleteObject();
  // TRUE when a picture was loaded from `file` (null or empty: FALSE).
  BOOL LoadImageFile(const char16_t* file, CDC* dc = nullptr);
  int GetWidth() const { return nDisplayWidth; }
  int GetHeight() const { return nDisplayHeight; }
  int GetBitmapWidth() const { return nBitmapWidth; }
  int GetBitmapHeight() const { return nBitmapHeight; }
  void SetDisplaySize(int width, int height) {
    nDisplayWidth = width;
    nDisplayHeight = height;
  }
  // Stretches the bitmap to the display size at (x, y); 0 without one.
  BOOL Draw(CDC* dc, int x, int y);
  // Copies at display size from (0, 0) of `dc` until an area as large as
  // `rect` is covered; the number of copies drawn.
  int DrawTiled(CDC* dc, const CRect& rect);
  HPALETTE GetPalette() const { return m_palette; }
  // The colour depth the palette was built for (0 without a bitmap).
  int GetPaletteDepth() const { return m_paletteDepth; }

 private:
  void BuildPalette(CDC* dc);

  HPALETTE m_palette = nullptr;
  int m_paletteDepth = 0;
  int nDisplayHeight = -1;
  int nDisplayWidth = -1;
  int nBitmapHeight = -1;
  int nBitmapWidth = -1;
};
