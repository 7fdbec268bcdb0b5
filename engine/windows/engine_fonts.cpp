// Fonts made from the engine's font records, and the character set of a face.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/windows/engine_dialogs.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/printing.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"

namespace {

struct face_entry {
  std::string face;
  BYTE charset;
  BYTE kind;  // 4 TrueType, 2 a printer's face, 0 another screen face
};
// Sorted by face name (byte order), as the binary search needs.
std::vector<face_entry> face_table;
// The character sets found by asking the platform for faces the table does
// not list, kept so that a face is asked for once, not at every font a
// paint makes (sorted as the table; cleared with it).
std::vector<face_entry> asked_faces;

std::vector<face_entry>::iterator find_face(std::vector<face_entry>& faces, const char* face) {
  return std::lower_bound(faces.begin(), faces.end(), face,
                          [](const face_entry& e, const char* name) { return e.face < name; });
}

int first_family_charset(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  *reinterpret_cast<int*>(data) = font->lfCharSet;
  return 0;  // the first family is enough
}

}  // namespace

void font_face_table_add(const char* face, BYTE charset) { font_face_table_add_kind(face, charset, 0); }

void font_face_table_add_kind(const char* face, BYTE charset, BYTE kind) {
  if (!face) return;
  auto at = std::lower_bound(face_table.begin(), face_table.end(), face,
                             [](const face_entry& e, const char* name) { return e.face < name; });
  if (at != face_table.end() && at->face == face) return;
  face_table.insert(at, face_entry{face, charset, kind});
}

int font_face_kind(const char* face) {
  if (!face) return -1;
  auto at = std::lower_bound(face_table.begin(), face_table.end(), face,
                             [](const face_entry& e, const char* name) { return e.face < name; });
  return at != face_table.end() && at->face == face ? at->kind : -1;
}

std::vector<std::string> font_face_names() {
  std::vector<std::string> out;
  for (const face_entry& e : face_table) out.push_back(e.face);
  return out;
}

int font_callback(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM printer) {
  const std::string face = plat_utf16_to_utf8(font->lfFaceName);
  // Enumeration always goes on; a face already listed keeps its entry.
  font_face_table_add_kind(face.c_str(), font->lfCharSet, (type & TRUETYPE_FONTTYPE) ? 4 : printer ? 2 : 0);
  return 1;
}

void enumerate_font_faces() {
  face_table.clear();
  asked_faces.clear();
  // The printer's families first, so that a face only the printer offers
  // is known as a printer face; then every face of the screen.
  if (gfx_context* printer = open_printer_context(nullptr, nullptr, nullptr, HWND{}, true)) {
    EnumFontFamiliesW(printer->dc, nullptr, font_callback, 1);
    gfx_close(printer);
  }
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(dc, nullptr, font_callback, 0);
  ReleaseDC(nullptr, dc);
}

void font_face_table_clear() {
  face_table.clear();
  asked_faces.clear();
}

BYTE font_charset(HDC dc, const char* face) {
  if (!face) return 0;
  auto at = std::lower_bound(face_table.begin(), face_table.end(), face,
                             [](const face_entry& e, const char* name) { return e.face < name; });
  if (at != face_table.end() && at->face == face) return at->charset;
  auto asked = find_face(asked_faces, face);
  if (asked != asked_faces.end() && asked->face == face) return asked->charset;

  // Without a context the main window's is used and given back afterwards.
  HWND released = nullptr;
  bool taken = false;
  if (!dc) {
    released = engine_main_window;
    dc = GetDC(released);
    taken = true;
  }
  int charset = 0;
  std::u16string wide = plat_utf8_to_utf16(face);
  EnumFontFamiliesW(dc, wide.c_str(), first_family_charset, reinterpret_cast<LPARAM>(&charset));
  if (taken) ReleaseDC(released, dc);
  asked_faces.insert(asked, face_entry{face, static_cast<BYTE>(charset), 0});
  return static_cast<BYTE>(charset);
}

HFONT create_font_from_spec(HDC dc, const font_desc* record, int scale) {
  if (!record) return nullptr;
  if (!dc) dc = engine_screen.dc;
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  LOGFONTW font{};
  if (scale != 0 && scale != 100)
    font.lfHeight = -(dpi * record->size * scale / 7200);
  else
    font.lfHeight = -(dpi * record->size / 72);
  font.lfWeight = (record->style & FONT_BOLD) ? 700 : 400;
  font.lfItalic = (record->style & FONT_ITALIC) ? 1 : 0;
  font.lfUnderline = (record->style & FONT_UNDERLINE) ? 1 : 0;
  font.lfStrikeOut = (record->style & FONT_STRIKE_OUT) ? 1 : 0;
  std::u16string face = plat_utf8_to_utf16(std::string(record->face, strnlen(record->face, FONT_FACE_BYTES)));
  if (face.size() > LF_FACESIZE - 1) face.resize(LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), font.lfFaceName);
  font.lfCharSet = font_charset(dc, record->face);
  if (record->style & (FONT_TURN_90 | FONT_TURN_270)) {
    int angle = (record->style & FONT_TURN_270) ? 2700 : 900;
    font.lfEscapement = font.lfOrientation = angle;
  }
  return CreateFontIndirectW(&font);
}

int32_t window_pos_packed(HWND hwnd, HWND parent) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  POINT corner{rect.left, rect.top};
  if (parent) ScreenToClient(parent, &corner);
  return static_cast<int32_t>((static_cast<uint32_t>(corner.y) << 16) + static_cast<uint32_t>(corner.x));
}
