// Font objects, text metrics and measurement, and the font list.
#include <algorithm>
#include <cstring>

#include "platform/gdi/font_metrics.h"
#include "platform/gdi/recording.h"
#include "platform/gdi/stock.h"
#include "platform/text/casefold.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

using namespace gdi;

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFONT{};
  }
  auto f = std::make_unique<font>();
  // The description is copied, so the caller's structure need not outlive the call.
  f->log = *lf;
  // The face holds at most 31 units and a terminator, whatever was passed.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  const uint32_t id = insert(std::move(f));
  // An id of zero means the object table took no font; the caller then gets a null handle.
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HFONT>(id);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strike_out);
  lf.lfCharSet = BYTE(charset);
  lf.lfOutPrecision = BYTE(out_precision);
  lf.lfClipPrecision = BYTE(clip_precision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch_and_family);
  // The structure starts zeroed, so stopping at 31 units leaves the terminator in place, and a
  // null face leaves the name empty.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC h, LPTEXTMETRICW tm) {
  dc* d = get_dc(h);
  font_instance f;
  if (!d || !tm || !current_instance(*d, f)) return FALSE;
  *tm = text_metrics(f);
  // The metrics come in device units, which equal logical ones under MM_TEXT; in other modes
  // heights and widths are converted separately, since the two axes may scale differently.
  if (d->st.map_mode != MM_TEXT) {
    for (LONG* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
      *v = height_to_logical(d->st, *v);
    tm->tmAveCharWidth = width_to_logical(d->st, tm->tmAveCharWidth);
    tm->tmMaxCharWidth = width_to_logical(d->st, tm->tmMaxCharWidth);
  }
  return TRUE;
}

int GetTextFaceW(HDC h, int count, LPWSTR out) {
  dc* d = get_dc(h);
  if (!d) return 0;
  const font* f = get<font>(d->st.font);
  // A context whose font id no longer finds a font reports the system font's name.
  if (!f) f = get<font>(stock_object(SYSTEM_FONT));
  const char16_t* name = f->log.lfFaceName;
  int n = 0;
  while (n < LF_FACESIZE - 1 && name[n]) ++n;
  // A null buffer asks for the size with terminator, while a copy returns the units written
  // without it. "Arial" gives 6 for a null buffer; a buffer of 4 receives "Ari" and returns 3.
  if (!out) return n + 1;
  if (count <= 0) return 0;
  const int k = std::min(n, count - 1);
  std::memcpy(out, name, size_t(k) * sizeof(char16_t));
  out[k] = 0;
  return k;
}

// Longest text measured at once, in UTF-16 units.
constexpr int max_text_units = 32767;

BOOL GetTextExtentExPointW(HDC h, LPCWSTR text, int count, int max_extent, int* fit, int* extents, SIZE* size) {
  dc* d = get_dc(h);
  font_instance f;
  // Null text is accepted with a count of zero, which gives zero width and the font's height.
  if (!d || count < 0 || count > max_text_units || (!text && count > 0) || !current_instance(*d, f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<text_char> chars = decode_units(text, count);
  int x = 0, fitted = 0;
  for (const text_char& c : chars) {
    x += f.advance(c.c);
    // Both units of a surrogate pair report the extent after the pair, so
    // a fit count never ends between them.
    for (int k = 0; k < c.units; ++k) {
      // The running width stays in device units and each total is converted anew, so rounding does
      // not pile up from character to character.
      const int logical = width_to_logical(d->st, x);
      if (extents) extents[c.unit + k] = logical;
      // The count grows only while every earlier unit has fitted. Under MM_TEXT, advances of 10,
      // 12 and 8 give extents 10, 22 and 30, and a limit of 25 fits two.
      if (fit && logical <= max_extent && fitted == c.unit + k) ++fitted;
    }
  }
  if (fit) *fit = fitted;
  if (size) *size = SIZE{width_to_logical(d->st, x), height_to_logical(d->st, f.height)};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, SIZE* size) {
  if (!size) return FALSE;
  // The limit of 0 has no effect, since no fit count is requested.
  return GetTextExtentExPointW(h, text, count, 0, nullptr, nullptr, size);
}

namespace {

// The Windows faces we offer, sorted.
constexpr const char16_t* listed_faces[] = {u"Arial",         u"Courier",    u"Courier New", u"MS Sans Serif",
                                            u"MS Shell Dlg",  u"Segoe UI",   u"Small Fonts", u"System",
                                            u"Times New Roman"};

// A face the device offers of its own (the enumeration's font type) and
// its metrics' pitch bit.
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr BYTE TMPF_DEVICE = 0x08;

// The faces of a context: the system's, then on a printer context the
// printer's own (device faces), each once.
std::vector<std::pair<std::u16string, DWORD>> faces_of(HDC h) {
  std::vector<std::pair<std::u16string, DWORD>> out;
  for (const char16_t* name : listed_faces) out.push_back({name, TRUETYPE_FONTTYPE});
  const dc* d = h ? get_dc(h) : nullptr;
  if (d && d->rec)
    for (const std::u16string& name : d->rec->device.device_faces) {
      // The search covers the names added so far, so a printer face repeating a system face or
      // another printer face, in any letter case, is left out.
      const bool listed = std::any_of(out.begin(), out.end(), [&](const auto& f) {
        return plat_equal_nocase(std::u16string_view(f.first), std::u16string_view(name));
      });
      // Longer names are skipped because enumerate copies the name into a fixed array without
      // checking its length.
      if (!listed && !name.empty() && name.size() < LF_FACESIZE) out.push_back({name, DEVICE_FONTTYPE});
    }
  return out;
}

// Calls proc once for each face matching family; a null or empty family matches all. The result is
// the callback's last one, or 1 if no face matched.
int enumerate(HDC h, const char16_t* family, FONTENUMPROCW proc, LPARAM data, bool ex) {
  if (!proc) return 0;
  int result = 1;
  for (const auto& [face_name, type] : faces_of(h)) {
    const char16_t* name = face_name.c_str();
    if (family && family[0] && !plat_equal_nocase(std::u16string_view(family), std::u16string_view(name))) continue;
    ENUMLOGFONTEXW elf{};
    LOGFONTW& lf = elf.elfLogFont;
    for (int i = 0; name[i]; ++i) lf.lfFaceName[i] = elf.elfFullName[i] = name[i];
    std::memcpy(elf.elfStyle, u"Regular", sizeof u"Regular");
    std::memcpy(elf.elfScript, u"Western", sizeof u"Western");
    // A negative height asks for an em of 12 units. It serves only to realize the font, and the
    // resulting cell height replaces it below.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    font_instance f;
    TEXTMETRICW tm{};
    if (make_instance(lf, nullptr, f)) tm = text_metrics(f);
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfPitchAndFamily = BYTE((f.fam == family::mono ? FIXED_PITCH : VARIABLE_PITCH) |
                               (f.fam == family::serif ? FF_ROMAN : f.fam == family::mono ? FF_MODERN : FF_SWISS));
    (void)ex;
    if (type == DEVICE_FONTTYPE) tm.tmPitchAndFamily = BYTE((tm.tmPitchAndFamily & ~TMPF_TRUETYPE) | TMPF_DEVICE);
    // The font description is the first member of the zeroed elf, so a callback may treat this
    // pointer as the larger structure and read the full name, style and script. A zero result ends
    // the enumeration.
    result = proc(&lf, &tm, type, data);
    if (!result) break;
  }
  return result;
}

}  // namespace

int EnumFontFamiliesW(HDC h, LPCWSTR family, FONTENUMPROCW proc, LPARAM data) {
  return enumerate(h, family, proc, data, false);
}

int EnumFontFamiliesExW(HDC h, LOGFONTW* pattern, FONTENUMPROCW proc, LPARAM data, DWORD) {
  // Only the default and ANSI charsets are offered; for another the callback is not called, and 1
  // is returned as for a list without matches.
  if (pattern && pattern->lfCharSet != DEFAULT_CHARSET && pattern->lfCharSet != ANSI_CHARSET) return 1;
  return enumerate(h, pattern ? pattern->lfFaceName : nullptr, proc, data, true);
}

SIZE plat_dialog_base_units(HFONT hf) {
  const font* f = get<font>(handle_id(hf));
  if (!f) f = get<font>(stock_object(SYSTEM_FONT));
  font_instance fi;
  // These fixed units stand in when no font can be realized, so callers never get a zero base to
  // divide by.
  if (!f || !make_instance(f->log, nullptr, fi)) return SIZE{8, 16};
  // The average width of the 52 letters, rounded, and the cell height.
  int w = 0;
  for (char32_t c = 'A'; c <= 'Z'; ++c) w += fi.advance(c);
  for (char32_t c = 'a'; c <= 'z'; ++c) w += fi.advance(c);
  // Adding half of 52 rounds to nearest: a sum of 390 averages 7.5 and gives 8, while 389 gives 7.
  return SIZE{(w + 26) / 52, fi.height};
}

LONG GetDialogBaseUnits() {
  const SIZE s = plat_dialog_base_units(make_handle<HFONT>(stock_object(SYSTEM_FONT)));
  // Width goes in the low word and height in the high word, so 8 by 16 gives 0x00100008.
  return LONG(uint32_t(s.cx & 0xFFFF) | uint32_t(s.cy) << 16);
}
