// Showing windows safely, modal operations, the wrapping static text and
// the about box.
#include "engine/windows/small_dialogs.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/foundation/engine_state.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/small_drawing.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace {
// The font of each static text (the class's four extra bytes hold no handle).
std::unordered_map<HWND, HFONT>& text_fonts() {
  // Built on the first call, so no message can reach the map before it exists.
  static std::unordered_map<HWND, HFONT> fonts;
  return fonts;
}
constexpr int ID_ABOUT_MARK = 302, ID_BANNER = 304, ID_TRANSLATION = 1736;
constexpr const char* TRANSLATION_PLACEHOLDER = "About translation information";
}  // namespace

BOOL show_window_safe(HWND window, int show) { return window ? ShowWindow(window, show) : FALSE; }

int run_modal_operation(int (*operation)(void* data), void* data) {
  // Both are counts, not flags, so an operation that starts another keeps them raised until the
  // outermost one returns. A null operation gives 0 and still clears the status line.
  ++engine_modal_count;
  ++engine_call_nesting;
  const int result = operation ? operation(data) : 0;
  --engine_call_nesting;
  --engine_modal_count;
  progress_status(0, "");
  return result;
}

LRESULT ctext_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      text_fonts()[hwnd] = engine_colours.device_default_font;
      return 0;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets, and Windows may later give the same handle
      // to a new window, which would then find a stale font here. Only the entry goes; the font
      // itself is not deleted.
      text_fonts().erase(hwnd);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_SETFONT:
      text_fonts()[hwnd] = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(text_fonts()[hwnd]);
    case WM_SETTEXT:
      // Invalidating first is enough: the repaint comes with a later WM_PAINT, after
      // DefWindowProcW has stored the new text.
      InvalidateRect(hwnd, nullptr, TRUE);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_PAINT: {
      gfx_context* c = gfx_begin_paint(hwnd);
      if (!c) {
        // Without this the update region would stay and Windows would go on sending WM_PAINT.
        ValidateRect(hwnd, nullptr);
        return 0;
      }
      SetBkMode(c->dc, TRANSPARENT);
      HFONT font = text_fonts()[hwnd];
      HGDIOBJ old = font ? SelectObject(c->dc, font) : nullptr;
      // One byte more than the text, for the terminator. The resize then cuts to what was really
      // read, and a negative answer counts as empty.
      std::string text(size_t(utf8_window_text_length(hwnd)) + 1, '\0');
      text.resize(size_t(std::max(0, utf8_get_window_text(hwnd, text.data(), int(text.size())))));
      RECT client;
      GetClientRect(hwnd, &client);
      // Centred line by line, and as a block in the height when it fits:
      // the wrapping of names, with the control's own font.
      gfx_text_box(c, &client, 1, text.c_str(), nullptr, HWND{}, 0, true);
      // The font leaves the context before it closes, so that its owner can delete it.
      if (old) SelectObject(c->dc, old);
      gfx_close(c);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

INT_PTR empty_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      if (GetDlgItem(dialog, ID_ABOUT_MARK)) {
        char banner[256];
        utf8_set_dlg_item_text(dialog, ID_BANNER, format_engine_banner(banner, sizeof banner));
      }
      char text[128] = {};
      if (GetDlgItem(dialog, ID_TRANSLATION)) {
        utf8_get_dlg_item_text(dialog, ID_TRANSLATION, text, sizeof text);
        // Only the exact placeholder is cleared; a template with a real translation note keeps it.
        if (std::string(text) == TRANSLATION_PLACEHOLDER) utf8_set_dlg_item_text(dialog, ID_TRANSLATION, "");
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) EndDialog(dialog, IDOK);
      return TRUE;
  }
  return FALSE;
}
