// Small string helpers and the stored font and name-and-value records.
#include "common/delvo_utilities.h"

#include <algorithm>

#include "common/stored_bounds.h"
#include "platform/text/casefold.h"

int FormatToCStringArgs(CString* out, const char16_t* format, const CFormatArg* args, size_t count) {
  CString text;
  text.FormatArgs(format, args, count);
  int kept = text.GetLength();
  // Exactly 1023 units pass whole and return 1023. With 1024 the text is shortened and the result
  // is -1, yet the caller still receives the shortened text.
  bool cut = kept > 1023;
  if (cut) {
    kept = 1023;
    // The last unit kept is at index 1022. If it is a high surrogate, its partner lies beyond the
    // cut, so 1022 units are kept instead.
    if (text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;  // no half pair
    text.Truncate(kept);
  }
  if (out) *out = text;
  return cut ? -1 : kept;
}

namespace {

// The scan shared by the wide and the 8-bit searches. `ch` is an int, so a negative value matches
// no element of the unsigned character types used here.
template <class Char>
int find_outside(const Char* text, size_t length, int start, int ch) {
  if (!text || start < 0) return -1;
  bool inside = false;
  for (size_t i = size_t(start); i < length; ++i) {
    // Quotes are tested before the match, so searching for the quote character itself gives -1. In
    // a"b,c",d a comma search from 0 returns 6; from 2 the opening quote goes unseen and the
    // result is 3.
    if (text[i] == Char('"')) {
      inside = !inside;
      continue;
    }
    if (!inside && int(text[i]) == ch) return int(i);
  }
  return -1;
}

}  // namespace

int FindCharOutsideQuotes(const CString* text, int start, char16_t ch) {
  if (!text) return -1;
  return find_outside(text->GetString(), size_t(text->GetLength()), start, ch);
}

int FindNarrowCharOutsideQuotes(const char16_t* text, char ch, int start) {
  if (!text) return -1;
  size_t n = 0;
  while (text[n]) ++n;
  return find_outside(text, n, start, int(static_cast<signed char>(ch)));
}

int FindCharOutsideQuotesA(const char* text, char ch, int start) {
  if (!text) return -1;
  // Bytes compare as they are, so any 8-bit character can be found.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t n = 0;
  while (bytes[n]) ++n;
  return find_outside(bytes, n, start, int(static_cast<unsigned char>(ch)));
}

void ReplaceNoCase(CString* text, const CString& find, const CString& replacement) {
  if (!text || find.IsEmpty()) return;
  // The search runs on folded copies while the gaps are taken from the original, so text outside
  // the matches keeps its case.
  std::u16string folded = plat_fold_utf16(text->view());
  std::u16string key = plat_fold_utf16(find.view());
  std::u16string out;
  size_t from = 0;
  // Simple folding keeps lengths, so positions in the folded copy are
  // positions in the text.
  for (size_t at = folded.find(key); at != std::u16string::npos; at = folded.find(key, from)) {
    out.append(text->view().substr(from, at - from));
    out.append(replacement.view());
    // Continues behind the match in the original text, so inserted text is not searched again.
    // Replacing "ab" by "x" in "abAB" matches at 0 and 2 and gives "xx".
    from = at + key.size();
  }
  out.append(text->view().substr(from));
  *text = CString(std::move(out));
}

INT_PTR CDelvoStringArray::AddUnique(const CString& text) {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i).CompareNoCase(text) == 0) return -1;
  return Add(text);
}

INT_PTR CDelvoStringArray::AddUniqueCase(const CString& text) {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i) == text) return -1;
  return Add(text);
}

namespace {

// Called before the first field is written, so an archive of the wrong direction fails with
// nothing stored.
void must_store(CArchive& ar) {
  if (ar.IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
}
void must_load(CArchive& ar) {
  if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
}

}  // namespace

void WriteLogFont(CArchive& ar, const LOGFONTW& f) {
  must_store(ar);
  ar << int(f.lfHeight) << int(f.lfWidth) << int(f.lfEscapement) << int(f.lfOrientation) << int(f.lfWeight);
  ar << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet << f.lfOutPrecision << f.lfClipPrecision
     << f.lfQuality << f.lfPitchAndFamily;
  // A face name may fill the whole array without a terminator, so the scan is bounded and the
  // length is passed on explicitly.
  size_t n = 0;
  while (n < LF_FACESIZE && f.lfFaceName[n]) ++n;
  ar << CString(f.lfFaceName, int(n));
}

void ReadLogFont(CArchive& ar, LOGFONTW& f) {
  must_load(ar);
  // Everything is read into a local record and assigned last, so an exception on the way leaves
  // the caller's font unchanged.
  LOGFONTW in{};
  int v[5];
  for (int& x : v) ar >> x;
  in.lfHeight = v[0], in.lfWidth = v[1], in.lfEscapement = v[2], in.lfOrientation = v[3], in.lfWeight = v[4];
  // Height and width may be negative, as LOGFONT allows for heights, so both signs are checked;
  // the limits themselves are accepted.
  for (int size : {v[0], v[1]})
    if (size < -kMaxStoredFontPixels || size > kMaxStoredFontPixels)
      AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  ar >> in.lfItalic >> in.lfUnderline >> in.lfStrikeOut >> in.lfCharSet >> in.lfOutPrecision >> in.lfClipPrecision >>
      in.lfQuality >> in.lfPitchAndFamily;
  CString face;
  ar >> face;
  // The field holds 31 units and the terminator; the rest of a longer stored
  // name has been read and is dropped.
  int n = std::min(face.GetLength(), LF_FACESIZE - 1);
  std::copy(face.GetString(), face.GetString() + n, in.lfFaceName);
  in.lfFaceName[n] = 0;
  f = in;
}

void WriteNamedValue(CArchive& ar, const CString& name, float value) {
  must_store(ar);
  ar << name << value;
}

void ReadNamedValue(CArchive& ar, CString& name, float& value) {
  must_load(ar);
  // Locals again, so name and value change together or not at all.
  CString n;
  float v;
  ar >> n >> v;
  name = n;
  value = v;
}
