// The plug-in's pictures and fonts on their own: a picture of 8 bits a
// pixel or fewer gets a palette of its own colour table, a picture object
// without a bitmap draws nothing, and a font description read back from its stored
// form equals what was written, its face name cut to 31 characters.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "anim/dib.h"
#include "anim/log_font.h"
#include "platform/win32/palette.h"

namespace {

// The plug-in's own pictures of 4 and 8 bits a pixel (a light of the
// bars, a band of the counter): 256 entries, the picture's colour table
// first and black past it.
TEST(AnimPictures, APicturesPaletteIsItsColourTableAtEightBitsOrFewer) {
  for (UINT id : {418u, 402u}) {
    SCOPED_TRACE(id);
    CDIB picture;
    ASSERT_EQ(picture.LoadResourceBitmap(id, nullptr), 1);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture.m_hObject);
    RGBQUAD table[256] = {};
    const UINT count = GetDIBColorTable(memory, 0, 256, table);
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_EQ(count, id == 418 ? 16u : 256u);
    std::vector<uint32_t> expected(256, 0);
    for (UINT i = 0; i < count; ++i)
      expected[i] = uint32_t(table[i].rgbRed) << 16 | uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue;
    ASSERT_EQ(GetPaletteEntries(picture.m_palette, 0, 0, nullptr), 256u);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(GetPaletteEntries(picture.m_palette, 0, 256, entries), 256u);
    std::vector<uint32_t> made(256);
    for (int i = 0; i < 256; ++i)
      made[size_t(i)] = uint32_t(entries[i].peRed) << 16 | uint32_t(entries[i].peGreen) << 8 | entries[i].peBlue;
    EXPECT_EQ(made, expected);
    // A second picture into the same object frees the first.
    HGDIOBJ first = picture.m_hObject;
    ASSERT_EQ(picture.LoadResourceBitmap(417, nullptr), 1);
    if (picture.m_hObject != first) {
      EXPECT_EQ(GetObjectType(first), 0u);
    }
  }
}

TEST(AnimPictures, APictureWithoutABitmapDrawsNothing) {
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(screen, 16, 8);
  HDC into = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(into, target);
  RECT all{0, 0, 16, 8};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(into, &all, grey);
  DeleteObject(grey);
  CDC dc;
  dc.Attach(into);
  CDIB empty;
  EXPECT_EQ(empty.Draw(&dc, 2, 2), 0);
  empty.DrawTransparent(&dc, nullptr, 2, 2, RGB(255, 255, 255));
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.Draw(nullptr, 0, 0), 0);
  dc.Detach();
  int painted = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) painted += GetPixel(into, x, y) != RGB(128, 128, 128);
  EXPECT_EQ(painted, 0);
  SelectObject(into, old);
  DeleteDC(into);
  DeleteObject(target);
}

TEST(AnimFonts, AFontReadsBackAndItsFaceNameIsCutTo31Characters) {
  const struct {
    const char16_t* face;
    const char16_t* read;
  } rows[] = {
      {u"Arial", u"Arial"},
      {u"", u""},
      {u"A face name of exactly 31 chars", u"A face name of exactly 31 chars"},
      {u"A face name forty characters long, cut!!", u"A face name forty characters lo"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(CString(r.face).ToUtf8());
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      // The stored form holds a face name of any length.
      ar << int32_t(-13) << int32_t(7) << int32_t(900) << int32_t(450) << int32_t(700) << BYTE(1) << BYTE(0)
         << BYTE(1) << BYTE(2) << BYTE(3) << BYTE(4) << BYTE(5) << BYTE(34) << CString(r.face);
      ar.Close();
    }
    file.SeekToBegin();
    LOGFONTW font{};
    {
      CArchive ar(&file, CArchive::load);
      ReadLogFont(ar, font);
      ar.Close();
    }
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWidth, 7);
    EXPECT_EQ(font.lfEscapement, 900);
    EXPECT_EQ(font.lfOrientation, 450);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(font.lfCharSet, 2);
    EXPECT_EQ(font.lfOutPrecision, 3);
    EXPECT_EQ(font.lfClipPrecision, 4);
    EXPECT_EQ(font.lfQuality, 5);
    EXPECT_EQ(font.lfPitchAndFamily, 34);
    EXPECT_EQ(CString(font.lfFaceName), CString(r.read));
    // Written again and read back, the description is the same in every
    // field; a copy is too.
    CMemFile again;
    {
      CArchive ar(&again, CArchive::store);
      WriteLogFont(ar, font);
      ar.Close();
    }
    again.SeekToBegin();
    LOGFONTW back{}, copy{};
    {
      CArchive ar(&again, CArchive::load);
      ReadLogFont(ar, back);
      ar.Close();
    }
    EXPECT_EQ(CopyLogFont(back, copy), 1);
    for (const LOGFONTW* f : {&back, &copy}) {
      EXPECT_EQ(std::memcmp(f, &font, offsetof(LOGFONTW, lfFaceName)), 0);
      EXPECT_EQ(CString(f->lfFaceName), CString(font.lfFaceName));
    }
  }
}

}  // namespace
