#pragma once
// CThemeUtil: the visual-styles theme for the tab strip, through the theme
// library bound at run time by name ("UxTheme.dll"), every entry looked up
// when it is used. This system has no theme library, so the library never
// loads and every operation reports failure: callers draw the classic look.
// The binding is kept whole so that a theme library could stand in.
#include "platform/framework/afxwin.h"

using HTHEME = void*;
struct MARGINS {
  int cxLeftWidth, cxRightWidth, cyTopHeight, cyBottomHeight;
};

class CThemeUtil {
 public:
  CThemeUtil();
  virtual ~CThemeUtil();
  void Release();
  // 1 when a theme is open afterwards, else 0 (also when one is already).
  int OpenTheme(HWND window, const char16_t* class_list);
  void CloseTheme();
  int GetThemeColor(int part, int state, int property, COLORREF* out);
  int GetThemeEnumValue(int part, int state, int property, int* out);
  int GetThemeInt(int part, int state, int property, int* out);
  int GetThemeMargins(int part, int state, int property, MARGINS* out);
  int GetThemeFilename(int part, int state, int property, char16_t* buffer, int length);
  int DrawThemeBackground(HDC dc, int part, int state, const RECT* rect);
  int GetCurrentThemeName(char16_t* name, int name_length, char16_t* colour, int colour_length, char16_t* size,
                          int size_length);
  // The bitmap named by the path with every "\" and "." made "_", from the
  // theme file; null without one.
  HBITMAP LoadThemeBitmap(const char16_t* resource_path);
  static bool IsThemeVersionSupported();
  // The resource name LoadThemeBitmap asks for.
  static CString ThemeBitmapName(const char16_t* resource_path);

  bool IsLoaded() const { return m_hThemeLib != nullptr; }

 private:
  FARPROC Entry(const char* name) const;
  HMODULE m_hThemeLib = nullptr;
  HMODULE m_hThemeResources = nullptr;
  HTHEME m_hTheme = nullptr;
};
