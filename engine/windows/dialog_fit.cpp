// Fitting engine dialogs to the engine's dialog fonts (see dialog_fit.h).
#include "engine/windows/dialog_fit.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/font_dialog.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi_text.h"

namespace {

// The settings' font records of the three dialog fonts.
font_desc& dialog_font_record() { return engine_settings.fonts[14]; }
font_desc& small_dialog_font_record() { return engine_settings.fonts[16]; }
font_desc& fallback_font_record() { return engine_settings.fonts[15]; }

// Fonts made for dialogs live until the engine ends; the fallback font may
// be made again.
struct made_font {
  HFONT font = nullptr;
  font_desc from{};  // the record it was made from: a changed record makes it again
};
made_font dialog_font, small_dialog_font, fallback_font;
// While the user is asked for a fallback font, a dialog that does not fit
// either (the font dialog itself) gives up instead of asking again.
bool asking_for_fallback = false;
bool closed_by_fitting = false;

// A dialog answers WM_GETFONT with the font it was made with, not the one a
// fit gave it: the fonts given are kept here, so that a page fitted to its
// parent's font (the wizard's pages) gets the font the parent shows. A page
// had been left at the template's font inside a wizard fitted to a smaller
// one, a third wider than the wizard and cut by it.
std::vector<std::pair<HWND, HFONT>> fitted_fonts;

void remember_fitted(HWND dialog, HFONT font) {
  std::erase_if(fitted_fonts, [&](const auto& entry) { return entry.first == dialog || !IsWindow(entry.first); });
  fitted_fonts.emplace_back(dialog, font);
}

HFONT shown_font(HWND window) {
  for (const auto& entry : fitted_fonts)
    if (entry.first == window && IsWindow(window)) return entry.second;
  return HFONT(SendMessageW(window, WM_GETFONT, 0, 0));
}

HFONT font_of(const font_desc& record, made_font& made) {
  if (!record.face[0]) return nullptr;
  if (made.font && std::memcmp(&made.from, &record, sizeof record) != 0) {
    DeleteObject(made.font);
    made.font = nullptr;
  }
  if (!made.font) {
    made.font = create_font_from_spec(nullptr, &record, 0);
    made.from = record;
  }
  return made.font;
}

void forget(made_font& made) {
  if (made.font) DeleteObject(made.font);
  made.font = nullptr;
}

void measure(HDC dc, HFONT font, int* width, int* height) {
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  if (old) SelectObject(dc, old);
  *width = tm.tmAveCharWidth > 0 ? int(tm.tmAveCharWidth) : 1;
  *height = tm.tmHeight > 0 ? int(tm.tmHeight) : 1;
}

struct fitting {
  RECT window, client;
  int w0, h0;
};

// The window's rectangle for a font of average width w1 and height h1.
RECT scaled_window(const fitting& f, int w1, int h1) {
  const int nonclient_w = (f.window.right - f.window.left) - f.client.right;
  const int nonclient_h = (f.window.bottom - f.window.top) - f.client.bottom;
  return RECT{f.window.left, f.window.top,
              f.window.left + nonclient_w + (w1 + 1) * f.client.right / f.w0 + 1,
              f.window.top + nonclient_h + h1 * f.client.bottom / f.h0 + 1};
}

bool on_screen(const RECT& r) {
  const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) + 5;
  const int bottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) + 5;
  return r.right <= right && r.bottom <= bottom;
}

}  // namespace

void rescale_dialog_children(HWND parent, HFONT font, int w0, int h0, int w1, int h1) {
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  const int w1p = w1 + 1;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindow(child, GW_CHILD)) rescale_dialog_children(child, font, w0, h0, w1, h1);
    char16_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    const std::u16string name = cls;
    RECT r;
    GetWindowRect(child, &r);
    if (name == u"ComboBox") {
      // A combo box is measured with its list dropped down.
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (GetComboBoxInfo(child, &info) && info.hwndList) {
        RECT list;
        GetWindowRect(info.hwndList, &list);
        if (list.bottom > r.bottom && !IsWindowVisible(info.hwndList)) r.bottom = r.bottom + (list.bottom - list.top);
      }
    }
    const int left = w1p * (r.left - origin.x) / w0, top = h1 * (r.top - origin.y) / h0;
    const int width = w1p * (r.right - r.left) / w0 + 1, height = h1 * (r.bottom - r.top) / h0 + 1;
    MoveWindow(child, left, top, width, height, TRUE);
    if (name == u"Edit") {
      const LRESULT margins = SendMessageW(child, EM_GETMARGINS, 0, 0);
      SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
      SendMessageW(child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, margins);
    } else {
      SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
      if (name == u"ComboBox") {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(child, &info) && info.hwndItem)
          SendMessageW(info.hwndItem, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
      }
    }
  }
}

HFONT fit_dialog_to_font(HWND dialog, int mode) {
  fitting f{};
  GetWindowRect(dialog, &f.window);
  GetClientRect(dialog, &f.client);
  HDC dc = GetDC(dialog);
  measure(dc, HFONT(SendMessageW(dialog, WM_GETFONT, 0, 0)), &f.w0, &f.h0);
  HFONT font = nullptr;
  if (mode == -4) font = font_of(small_dialog_font_record(), small_dialog_font);
  else if (mode > 0) font = shown_font(GetParent(dialog));
  else font = font_of(dialog_font_record(), dialog_font);
  if (!font) {
    ReleaseDC(dialog, dc);
    return nullptr;
  }
  int w1 = 0, h1 = 0;
  measure(dc, font, &w1, &h1);
  RECT wanted = scaled_window(f, w1, h1);
  const bool resizing = mode >= 0 || mode == -4;
  if (!on_screen(wanted) && mode <= 0) {
    // The fallback font, and when that does not fit either, a smaller one
    // the user chooses.
    for (int attempt = 0;; ++attempt) {
      font = font_of(fallback_font_record(), fallback_font);
      if (font) {
        measure(dc, font, &w1, &h1);
        wanted = scaled_window(f, w1, h1);
        if (on_screen(wanted)) break;
      }
      // Alone, the dialog may start over with a small fallback font the
      // user confirms; inside another dialog it gives up after asking. The
      // open-dialog count stays its owner's.
      if (asking_for_fallback) {
        report_numbered(LEVEL_RECOVER, 1861);
        ReleaseDC(dialog, dc);
        closed_by_fitting = true;
        EndDialog(dialog, 0);
        return nullptr;
      }
      const bool alone = engine_modal_count <= 1 && attempt == 0;
      if (alone) {
        forget(fallback_font);
        fallback_font_record().size = 7;
      } else {
        report_numbered(LEVEL_RECOVER, 1860);
      }
      asking_for_fallback = true;
      const bool chosen = select_font_dialog(&fallback_font_record(), 0) != 0;
      asking_for_fallback = false;
      if (chosen && alone) {
        forget(fallback_font);  // made again from the chosen record
        continue;
      }
      if (chosen) report_numbered(LEVEL_RECOVER, 1861);
      ReleaseDC(dialog, dc);
      closed_by_fitting = true;
      EndDialog(dialog, 0);
      return nullptr;
    }
  }
  ReleaseDC(dialog, dc);
  if (resizing)
    SetWindowPos(dialog, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(dialog, WM_SETFONT, WPARAM(font), TRUE);
  remember_fitted(dialog, font);
  rescale_dialog_children(dialog, font, f.w0, f.h0, w1, h1);
  return font;
}

bool fit_dialog_or_close(HWND dialog, int mode) {
  closed_by_fitting = false;
  fit_dialog_to_font(dialog, mode);
  const bool closed = closed_by_fitting;
  closed_by_fitting = false;
  return !closed;
}
