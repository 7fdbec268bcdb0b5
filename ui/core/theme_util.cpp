/*
 * Draws and queries visual styles through library entries looked up by name at each call, so a
 * missing library or entry becomes a plain failure result. The constructor loads the library;
 * OpenTheme then opens a theme for a window and loads the theme's own file, from which the bitmaps
 * come. CloseTheme gives up the theme and its file, and Release gives up the library too.
 */
#include "ui/core/theme_util.h"

#include "platform/win32/loader.h"

CThemeUtil::CThemeUtil() {
  if (IsThemeVersionSupported()) m_hThemeLib = LoadLibraryW(u"UxTheme.dll");
}

CThemeUtil::~CThemeUtil() { Release(); }

void CThemeUtil::Release() {
  // The theme goes first because its closing entry is looked up in the library freed next. The
  // handles are nulled, so the destructor can follow an explicit Release.
  CloseTheme();
  if (m_hThemeLib) FreeLibrary(m_hThemeLib);
  m_hThemeLib = nullptr;
}

bool CThemeUtil::IsThemeVersionSupported() { return true; }

FARPROC CThemeUtil::Entry(const char* name) const {
  return m_hThemeLib ? GetProcAddress(m_hThemeLib, name) : nullptr;
}

int CThemeUtil::OpenTheme(HWND window, const char16_t* class_list) {
  // An open theme is never replaced: a caller must use CloseTheme before opening another, or the
  // old handle would be lost.
  if (!m_hThemeLib || !window || m_hTheme) return 0;
  auto active = reinterpret_cast<BOOL (*)()>(Entry("IsThemeActive"));
  if (!active || !active()) return 0;
  auto open = reinterpret_cast<HTHEME (*)(HWND, const char16_t*)>(Entry("OpenThemeData"));
  if (!open || !(m_hTheme = open(window, class_list))) return 0;
  char16_t file[260] = {}, colour[260] = {}, size[260] = {};
  auto name = reinterpret_cast<long (*)(char16_t*, int, char16_t*, int, char16_t*, int)>(Entry("GetCurrentThemeName"));
  if (name && name(file, 260, colour, 260, size, 260) == 0) {
    if (m_hThemeResources) FreeLibrary(m_hThemeResources);
    // Loaded as a data file, the theme file serves only for its resources and none of its code
    // runs.
    m_hThemeResources = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m_hThemeResources) return 1;
  }
  // A theme whose file cannot be named or loaded is not kept, so an open theme has its bitmaps at
  // hand.
  CloseTheme();
  return 0;
}

void CThemeUtil::CloseTheme() {
  if (m_hTheme) {
    if (auto close = reinterpret_cast<long (*)(HTHEME)>(Entry("CloseThemeData"))) close(m_hTheme);
  }
  m_hTheme = nullptr;
  if (m_hThemeResources) FreeLibrary(m_hThemeResources);
  m_hThemeResources = nullptr;
}

// Forms a whole method body, with the caller supplying the last semicolon. A result of 1 means the
// entry was found and called; the entry's own result code is not passed on.
#define DELVO_THEME_CALL(name, type, ...)                           \
  if (!m_hTheme) return 0;                                          \
  auto entry = reinterpret_cast<type>(Entry(name));                 \
  if (!entry) return 0;                                             \
  entry(m_hTheme, __VA_ARGS__);                                     \
  return 1

int CThemeUtil::GetThemeColor(int part, int state, int property, COLORREF* out) {
  DELVO_THEME_CALL("GetThemeColor", long (*)(HTHEME, int, int, int, COLORREF*), part, state, property, out);
}
int CThemeUtil::GetThemeEnumValue(int part, int state, int property, int* out) {
  DELVO_THEME_CALL("GetThemeEnumValue", long (*)(HTHEME, int, int, int, int*), part, state, property, out);
}
int CThemeUtil::GetThemeInt(int part, int state, int property, int* out) {
  DELVO_THEME_CALL("GetThemeInt", long (*)(HTHEME, int, int, int, int*), part, state, property, out);
}
int CThemeUtil::GetThemeMargins(int part, int state, int property, MARGINS* out) {
  DELVO_THEME_CALL("GetThemeMargins", long (*)(HTHEME, HDC, int, int, int, const RECT*, MARGINS*), nullptr, part,
                   state, property, nullptr, out);
}
int CThemeUtil::GetThemeFilename(int part, int state, int property, char16_t* buffer, int length) {
  DELVO_THEME_CALL("GetThemeFilename", long (*)(HTHEME, int, int, int, char16_t*, int), part, state, property, buffer,
                   length);
}
int CThemeUtil::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect) {
  // The last argument is the clipping rectangle; null draws without one.
  DELVO_THEME_CALL("DrawThemeBackground", long (*)(HTHEME, HDC, int, int, const RECT*, const RECT*), dc, part, state,
                   rect, nullptr);
}

// Needs the library but no open theme, unlike the calls above.
int CThemeUtil::GetCurrentThemeName(char16_t* name, int name_length, char16_t* colour, int colour_length,
                                    char16_t* size, int size_length) {
  auto entry =
      reinterpret_cast<long (*)(char16_t*, int, char16_t*, int, char16_t*, int)>(Entry("GetCurrentThemeName"));
  if (!entry) return 0;
  entry(name, name_length, colour, colour_length, size, size_length);
  return 1;
}

// For example, "Blue\Tab.bmp" becomes "Blue_Tab_bmp"; a null path gives an empty name.
CString CThemeUtil::ThemeBitmapName(const char16_t* resource_path) {
  CString name(resource_path ? resource_path : u"");
  name.Replace(u'\\', u'_');
  name.Replace(u'.', u'_');
  return name;
}

HBITMAP CThemeUtil::LoadThemeBitmap(const char16_t* resource_path) {
  if (!m_hThemeResources) return nullptr;
  // Building the name allocates, and running out of memory there is reported as null like a
  // missing bitmap.
  try {
    return LoadBitmapW(m_hThemeResources, ThemeBitmapName(resource_path));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
