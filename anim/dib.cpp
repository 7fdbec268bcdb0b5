/*
 * Holds a bitmap together with a palette that suits its colour depth, and paints it whole or with
 * one colour left out. Both loaders release the old picture, attach the new bitmap and then call
 * BuildPalette, which needs the bitmap in place. Painting goes through temporary memory contexts,
 * from which the bitmap is deselected again before they are deleted.
 */
#include "anim/dib.h"

#include <vector>

#include "anim/animkit_app.h"
#include "common/main_library.h"

CDIB::~CDIB() { DeleteObject(); }

void CDIB::DeleteObject() {
  CBitmap::DeleteObject();
  m_palette.DeleteObject();
}

HBITMAP CDIB::LoadImageHandle(const char16_t* file, CDC* dc) {
  if (!file) return nullptr;
  // From here the old picture is gone, so a failed load leaves the object empty; a null file name
  // returns earlier and keeps it.
  DeleteObject();
  CString name(file);
  HBITMAP bitmap = nullptr;
  CallLoadImage(&name, &bitmap);
  if (!bitmap) return nullptr;
  Attach(make_handle<HGDIOBJ>(handle_id(bitmap)));
  BuildPalette(dc);
  return bitmap;
}

int CDIB::LoadImageFile(const char16_t* file, CDC* dc) { return LoadImageHandle(file, dc) ? 1 : 0; }

int CDIB::LoadResourceBitmap(UINT id, CDC* dc) {
  DeleteObject();
  // As a DIB section, so the picture keeps its colour depth and table.
  HGDIOBJ bitmap = LoadImageW(AnimResourceModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!bitmap) return 0;
  Attach(bitmap);
  BuildPalette(dc);
  return 1;
}

int CDIB::GetWidth() const {
  BITMAP bm{};
  return m_hObject && GetObject(sizeof bm, &bm) ? bm.bmWidth : 0;
}

int CDIB::GetHeight() const {
  BITMAP bm{};
  return m_hObject && GetObject(sizeof bm, &bm) ? bm.bmHeight : 0;
}

void CDIB::BuildPalette(CDC* dc) {
  m_palette.DeleteObject();
  BITMAP bm{};
  if (!m_hObject || !GetObject(sizeof bm, &bm)) return;
  HDC screen = GetDC(nullptr);
  HDC reference = dc && dc->GetSafeHdc() ? dc->GetSafeHdc() : screen;
  // A 24-bit picture has no colour table to copy and gets a halftone palette; at 8 bits or fewer
  // the palette comes from the bitmap's own table.
  if (bm.bmPlanes * bm.bmBitsPixel > 8) {
    m_palette.Attach(make_handle<HGDIOBJ>(handle_id(CreateHalftonePalette(reference))));
    ReleaseDC(nullptr, screen);
    return;
  }
  RGBQUAD table[256] = {};
  HDC memory = CreateCompatibleDC(reference);
  // GetDIBColorTable reads the table of the DIB section selected into a context, hence the
  // temporary one.
  HGDIOBJ old = SelectObject(memory, m_hObject);
  const UINT count = GetDIBColorTable(memory, 0, 256, table);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // 256 entries; those past the bitmap's own table stay black.
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY), 0);
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (UINT i = 0; i < count && i < 256; ++i) {
    // Copied field by field because RGBQUAD stores blue first and PALETTEENTRY red first.
    palette->palPalEntry[i].peRed = table[i].rgbRed;
    palette->palPalEntry[i].peGreen = table[i].rgbGreen;
    palette->palPalEntry[i].peBlue = table[i].rgbBlue;
    palette->palPalEntry[i].peFlags = 0;
  }
  m_palette.CreatePalette(palette);
}

BOOL CDIB::Draw(CDC* cdc, int x, int y) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !m_hObject) return 0;
  HPALETTE old_palette = nullptr;
  if (m_palette.m_hObject) {
    // The palette must be selected and realized before the copy for its colours to take effect on
    // a palette device.
    old_palette = SelectPalette(dc, m_palette, FALSE);
    RealizePalette(dc);
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, m_hObject);
  const BOOL done = BitBlt(dc, x, y, GetWidth(), GetHeight(), memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  if (old_palette) SelectPalette(dc, old_palette, FALSE);
  return done;
}

void CDIB::DrawTransparent(CDC* cdc, CWnd*, int x, int y, COLORREF transparent) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !m_hObject) return;
  const int w = GetWidth(), h = GetHeight();
  HDC picture = CreateCompatibleDC(dc);
  HGDIOBJ old_picture = SelectObject(picture, m_hObject);
  // The mask: 1 where the picture has the transparent colour.
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP mask_bitmap = ::CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old_mask = SelectObject(mask, mask_bitmap);
  // A copy from colour to monochrome sets the bits whose source pixel equals the source context's
  // background colour, which turns this setting into the mask.
  const COLORREF old_back = SetBkColor(picture, transparent);
  BitBlt(mask, 0, 0, w, h, picture, 0, 0, SRCCOPY);
  SetBkColor(picture, old_back);
  // The picture with its transparent pixels black.
  HDC copy = CreateCompatibleDC(dc);
  HBITMAP copy_bitmap = ::CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old_copy = SelectObject(copy, copy_bitmap);
  BitBlt(copy, 0, 0, w, h, picture, 0, 0, SRCCOPY);
  // Going from monochrome to colour, 0 bits take the text colour and 1 bits the background colour.
  // Black and white therefore expand the mask to all zeros or all ones, as the bitwise operations
  // need.
  const COLORREF text = SetTextColor(copy, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(copy, RGB(255, 255, 255));
  BitBlt(copy, 0, 0, w, h, mask, 0, 0, 0x00220326);  // destination AND NOT source
  SetTextColor(copy, text);
  SetBkColor(copy, back);
  // The target's pixels AND the mask, XOR the copy.
  const COLORREF dc_text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF dc_back = SetBkColor(dc, RGB(255, 255, 255));
  // Where the mask is 1 the target pixel T survives and T XOR black is T. Where it is 0 the target
  // turns black, and XOR with the copy gives the picture's pixel.
  BitBlt(dc, x, y, w, h, mask, 0, 0, SRCAND);
  BitBlt(dc, x, y, w, h, copy, 0, 0, SRCINVERT);
  SetTextColor(dc, dc_text);
  SetBkColor(dc, dc_back);
  SelectObject(copy, old_copy);
  ::DeleteObject(copy_bitmap);
  DeleteDC(copy);
  SelectObject(mask, old_mask);
  ::DeleteObject(mask_bitmap);
  DeleteDC(mask);
  SelectObject(picture, old_picture);
  DeleteDC(picture);
}
