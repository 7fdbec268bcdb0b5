/*
 * Holds a picture as a GDI bitmap with a palette and draws it stretched or tiled. Loading drops
 * the old picture, takes over the new bitmap, sets both sizes from it and builds the palette.
 * Drawing then stretches from the bitmap size to the display size, which a caller may have changed
 * in between.
 */
#include "ui/controls/dib.h"

#include <vector>

#include "platform/win32/gdi.h"
#include "ui/controls/control_services.h"

BOOL CDIB::DeleteObject() {
  const BOOL had = CBitmap::DeleteObject();
  if (m_palette) {
    ::DeleteObject(m_palette);
    m_palette = nullptr;
  }
  m_paletteDepth = 0;
  nDisplayHeight = -1;
  nDisplayWidth = -1;
  return had;
}

BOOL CDIB::LoadImageFile(const char16_t* file, CDC* dc) {
  if (!file || !*file) return FALSE;
  // The old picture goes before the new one is read, so a failed load leaves the object without a
  // bitmap.
  DeleteObject();
  HBITMAP bitmap = ControlServices().LoadImage(CString(file));
  if (!bitmap) return FALSE;
  Attach(make_handle<HGDIOBJ>(handle_id(bitmap)));
  BITMAP info{};
  GetObject(sizeof(info), &info);
  nBitmapWidth = nDisplayWidth = info.bmWidth;
  nBitmapHeight = nDisplayHeight = info.bmHeight;
  BuildPalette(dc);
  return TRUE;
}

void CDIB::BuildPalette(CDC* dc) {
  BITMAP info{};
  GetObject(sizeof(info), &info);
  m_paletteDepth = info.bmPlanes * info.bmBitsPixel;
  HDC screen = ::GetDC(nullptr);
  if (m_paletteDepth > 8) {
    m_palette = CreateHalftonePalette(screen);
    ::ReleaseDC(nullptr, screen);
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc ? dc->GetSafeHdc() : screen);
  // GetDIBColorTable reads the colours of the bitmap selected into the DC, so the selection has to
  // come first.
  HGDIOBJ old = ::SelectObject(memory, m_hObject);
  RGBQUAD colours[256] = {};
  const UINT count = GetDIBColorTable(memory, 0, 256, colours);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  std::vector<BYTE> bytes(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  // Entries past the bitmap's own colours stay black, because the buffer starts zeroed.
  for (UINT i = 0; i < count && i < 256; ++i)
    palette->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  m_palette = CreatePalette(palette);
}

BOOL CDIB::Draw(CDC* dc, int x, int y) {
  if (!m_hObject || !dc) return 0;
  HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
  if (!memory) return 0;
  HGDIOBJ old_bitmap = ::SelectObject(memory, m_hObject);
  HPALETTE old_palette = m_palette ? SelectPalette(dc->GetSafeHdc(), m_palette, FALSE) : nullptr;
  if (m_palette) RealizePalette(dc->GetSafeHdc());
  const BOOL result = StretchBlt(dc->GetSafeHdc(), x, y, nDisplayWidth, nDisplayHeight, memory, 0, 0, nBitmapWidth,
                                 nBitmapHeight, SRCCOPY);
  if (old_palette) SelectPalette(dc->GetSafeHdc(), old_palette, FALSE);
  ::SelectObject(memory, old_bitmap);
  ::DeleteDC(memory);
  return result;
}

int CDIB::DrawTiled(CDC* dc, const CRect& rect) {
  // The display size is -1 without a picture, and a step of zero or less would keep the loops from
  // ending.
  if (nDisplayWidth <= 0 || nDisplayHeight <= 0 || rect.Width() <= 0) return 0;
  int drawn = 0;
  // A 100 x 50 area with 40 x 30 copies takes x 0, 40, 80 and y 0, 30: six copies.
  for (int y = 0; y < rect.Height(); y += nDisplayHeight)
    for (int x = 0; x < rect.Width(); x += nDisplayWidth) {
      Draw(dc, x, y);
      ++drawn;
    }
  return drawn;
}
