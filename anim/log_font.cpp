/*
 * Saves, loads and copies a Windows font description field by field in a fixed layout, and tests
 * whether a file exists, with an optional message.
 */
#include "anim/log_font.h"

#include <cstdint>

#include "anim/animkit_app.h"
#include "platform/win32/files.h"

// Five 32-bit numbers, eight single bytes and the face name; ReadLogFont must keep to the same
// order.
void WriteLogFont(CArchive& ar, const LOGFONTW& f) {
  ar << int32_t(f.lfHeight) << int32_t(f.lfWidth) << int32_t(f.lfEscapement) << int32_t(f.lfOrientation)
     << int32_t(f.lfWeight) << BYTE(f.lfItalic) << BYTE(f.lfUnderline) << BYTE(f.lfStrikeOut) << BYTE(f.lfCharSet)
     << BYTE(f.lfOutPrecision) << BYTE(f.lfClipPrecision) << BYTE(f.lfQuality) << BYTE(f.lfPitchAndFamily)
     << CString(f.lfFaceName);
}

void ReadLogFont(CArchive& ar, LOGFONTW& f) {
  int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  ar >> height >> width >> escapement >> orientation >> weight;
  ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet >> f.lfOutPrecision >> f.lfClipPrecision >>
      f.lfQuality >> f.lfPitchAndFamily;
  CString face;
  ar >> face;
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  // The array has 32 places, so a longer name is cut to 31 and the rest is zeroed. "Arial" fills
  // five places and leaves 27 zeros.
  const int n = face.GetLength() < 31 ? face.GetLength() : 31;
  for (int i = 0; i < 32; ++i) f.lfFaceName[i] = i < n ? face[i] : u'\0';
}

int CopyLogFont(const LOGFONTW& source, LOGFONTW& target) {
  target = source;
  return 1;
}

bool CheckFileValid(const char16_t* file, int report) {
  if (!file) return false;
  // A folder has attributes too and counts as valid.
  if (GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return true;
  if (report == 1) {
    CString text = AnimResourceString(62000);
    text.Replace(u"%1", file);
    AfxMessageBox(text, MB_OK);
  }
  return false;
}
