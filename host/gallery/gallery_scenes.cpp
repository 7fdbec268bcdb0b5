// The gallery's scenes: fixed windows built from the layer's standard
// controls and the engine's own windows, painted and copied out as images.
#include "host/gallery/gallery_scenes.h"

#include "host/gallery/gallery_buttons.h"
#include "host/gallery/gallery_animations.h"
#include "host/gallery/gallery_every_control.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/gdi/png.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/input.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int CONTROLS_WIDTH = 440;
constexpr int CONTROLS_HEIGHT = 300;
constexpr int TEMPLATE_LIST_CHOICE = 240;

LRESULT gallery_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Registers the window class on the first call only, since a second registration of the same name
// would fail. The static keeps the first answer, so a failure stays a failure for the rest of the
// process.
bool gallery_class() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = gallery_proc;
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // is added so that index 0 is not taken for "no brush".
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"DelvoGallery";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

// Makes one visible child control. For a child window the menu argument carries the control's id,
// which is how GetDlgItem finds it later. The font is sent afterwards because a control made this
// way starts with the system font, not the dialog one. The result is null when the window could
// not be made.
HWND child(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, HWND parent,
           int id, DWORD ex_style = 0) {
  HWND hwnd = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  if (hwnd) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return hwnd;
}

// Fills the window `w` with the controls at fixed positions in its 440 x 300 client area. The
// parent destroys them with itself, so the handles are kept only where a control needs more setup.
// Id 1 must stay on the Simulate button: gallery_controls_image looks it up to place the tooltip.
void fill_controls(HWND w) {
  child(u"Button", u"Run", BS_GROUPBOX, 8, 4, 200, 132, w, 100);
  child(u"Button", u"&Simulate", BS_DEFPUSHBUTTON | WS_TABSTOP, 18, 24, 80, 24, w, 1);
  child(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 24, 80, 24, w, 2);
  HWND check = child(u"Button", u"Save every step", BS_AUTOCHECKBOX | WS_TABSTOP, 18, 56, 170, 18, w, 101);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  // WS_GROUP starts the radio group here; RK4 follows without it and so belongs to the same group.
  // BM_SETCHECK sets just the button it is sent to, so Euler must be left unchecked for the
  // picture to show one choice.
  child(u"Button", u"Euler", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 18, 78, 80, 18, w, 102);
  HWND rk4 = child(u"Button", u"RK4", BS_AUTORADIOBUTTON, 110, 78, 80, 18, w, 103);
  SendMessageW(rk4, BM_SETCHECK, BST_CHECKED, 0);
  HWND off = child(u"Button", u"Disabled", BS_PUSHBUTTON | WS_DISABLED, 18, 102, 80, 24, w, 104);
  (void)off;

  child(u"Static", u"Run name:", SS_LEFT, 8, 146, 70, 16, w, 105);
  HWND name = child(u"Edit", u"baseline", ES_AUTOHSCROLL | WS_TABSTOP, 80, 144, 128, 20, w, 106,
                    WS_EX_CLIENTEDGE);
  // Selects from character 0 up to, not including, 4: "base" of "baseline".
  SendMessageW(name, EM_SETSEL, 0, 4);
  child(u"Edit", u"Population grows with births\r\nand shrinks with deaths.",
        ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP, 8, 172, 200, 52, w, 107, WS_EX_CLIENTEDGE);
  child(u"Edit", u"read only", ES_READONLY, 8, 232, 96, 20, w, 108, WS_EX_CLIENTEDGE);

  // LBS_NOINTEGRALHEIGHT keeps the list at the 110 pixels asked for; without it the box would
  // shrink to a whole number of rows.
  HWND list = child(u"ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 222, 8, 206,
                    110, w, 109, WS_EX_CLIENTEDGE);
  for (const char16_t* s : {u"Births", u"Birth rate", u"Deaths", u"Death rate", u"Population", u"Net flow",
                            u"Initial population", u"Time to adjust"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Positions count from zero and the list does not sort, so 2 is "Deaths".
  SendMessageW(list, LB_SETCURSEL, 2, 0);

  // The height of 120 covers the list when dropped down, not only the closed field; a small value
  // here would leave no room for the items.
  HWND combo = child(u"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 222, 126, 206, 120, w, 110);
  for (const char16_t* s : {u"Euler", u"Difference", u"RK2", u"RK4", u"RK4 auto", u"RK2 auto"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Position 3, counted from zero in the order added, is "RK4".
  SendMessageW(combo, CB_SETCURSEL, 3, 0);
  HWND editable = child(u"ComboBox", nullptr, CBS_DROPDOWN | WS_TABSTOP, 222, 156, 206, 120, w, 111);
  for (const char16_t* s : {u"Month", u"Year", u"Day"})
    SendMessageW(editable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Fills the edit part by its text; no list row is selected by this.
  SetWindowTextW(editable, u"Month");

  HWND bar = child(u"ScrollBar", nullptr, SBS_HORZ, 222, 190, 206, 16, w, 112);
  // In order: size, mask, minimum 0, maximum 100, page 20, position 30, track position. With a
  // page of 20 the last position the thumb can reach is 100 - 20 + 1 = 81, so 30 is in range.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  child(u"Static", u"FINAL TIME = 100", SS_CENTER | SS_SUNKEN, 222, 214, 206, 18, w, 113);
}

}  // namespace

// Builds the window, lets its messages settle, shows the tooltip, then takes one picture of both
// windows. The window is destroyed before returning; the image belongs to the caller.
cairo_surface_t* gallery_controls_image() {
  if (!gallery_class()) return nullptr;
  register_window_classes();
  RECT frame{0, 0, CONTROLS_WIDTH, CONTROLS_HEIGHT};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Grows the wanted client area by the caption and borders. The left and top edges become
  // negative, so the window's size below is taken as right minus left and bottom minus top.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND w = CreateWindowExW(0, u"DelvoGallery", u"Population model - run settings", style, 40, 40,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  fill_controls(w);
  pump_until_idle();
  // A tooltip shown on request below the default button, with the pointer
  // resting away from the window (a tip keeps clear of the pointer, and an
  // earlier scene may have left it over the window).
  SetCursorPos(0, 0);
  HWND target = GetDlgItem(w, 1);
  tooltip_show(tooltip_window(), "Runs the model from INITIAL TIME to FINAL TIME", target, 0);
  pump_until_idle();
  UpdateWindow(w);
  // The tooltip is a window of its own, so it is passed along to appear in the picture, and it is
  // hidden only after the picture is taken.
  cairo_surface_t* image = plat_window_image(w, tooltip_window());
  tooltip_hide(1);
  DestroyWindow(w);
  pump_until_idle();
  return image;
}

namespace {

// Fills the dialog once, at WM_INITDIALOG; FALSE for other messages leaves them to the default
// handling. TRUE at the end lets the system set the first focus.
INT_PTR gallery_dialog_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  utf8_set_window_text(dialog, "Choose a variable");
  utf8_set_dlg_item_text(dialog, 1658, "The variable to show in the graph:");
  for (const char* s : {"Births", "Birth rate", "Deaths", "Population", "Initial population"})
    utf8_send_dlg_item_message(dialog, 1660, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Selects by position, the fourth row, so it has to come after the rows are added.
  SendDlgItemMessageW(dialog, 1660, LB_SETCURSEL, 3, 0);
  return TRUE;
}

}  // namespace

// Loads the language file only if no earlier scene has done so; 1 is the loader's success answer.
// A dialog that could not be made stays null, which gallery_dialog_picture turns into a null
// image.
cairo_surface_t* gallery_engine_dialog_image() {
  if (!lang_file_loaded() && lang_file_load(0, nullptr) != 1) return nullptr;
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_LIST_CHOICE, gallery_dialog_proc, nullptr, &dialog, 0);
  return gallery_dialog_picture(dialog);
}

// Takes over the dialog: it is destroyed here, so the caller must not use the handle afterwards.
// The last pump clears the messages left by the closing before another scene starts.
cairo_surface_t* gallery_dialog_picture(HWND dialog) {
  if (!dialog) return nullptr;
  ShowWindow(dialog, SW_SHOW);
  pump_until_idle();
  UpdateWindow(dialog);
  cairo_surface_t* image = plat_window_image(dialog);
  DestroyWindow(dialog);
  pump_until_idle();
  return image;
}

// Draws the scenes in table order. A scene that fails is reported and the rest still run, so one
// call names each failure; the result is true only if all of them, and the PDF at the end,
// succeeded.
bool gallery_write(const std::string& folder) {
  struct scene {
    const char* file;
    cairo_surface_t* (*make)();
  } scenes[] = {{"controls.png", gallery_controls_image},
                {"engine_dialog.png", gallery_engine_dialog_image},
                {"charts.png", gallery_charts_image},
                {"grid.png", gallery_grid_image},
                {"common_controls.png", gallery_common_controls_image},
                {"command_buttons.png", gallery_command_buttons_image},
                {"every_control.png", gallery_every_control_image},
                {"animations.png", gallery_animations_image},
                {"engine_graph_window.png", gallery_engine_graph_image},
                {"engine_text_output.png", gallery_engine_text_image},
                {"engine_grid_output.png", gallery_engine_grid_image},
                {"lookup_editor.png", gallery_lookup_editor_image},
                {"print_options.png", gallery_print_options_image},
                {"export_dialog.png", gallery_export_dialog_image},
                {"variable_chooser.png", gallery_variable_chooser_image},
                {"sensitivity_dialog.png", gallery_sensitivity_dialog_image},
                {"save_list_dialog.png", gallery_save_list_dialog_image},
                {"constant_change.png", gallery_constant_change_image},
                {"lookup_change.png", gallery_lookup_change_image},
                {"run_selection.png", gallery_run_selection_image}};
  bool ok = true;
  for (const scene& s : scenes) {
    cairo_surface_t* image = s.make();
    std::string path = folder + "/" + s.file;
    if (!image) {
      std::fprintf(stderr, "delvo-gallery: could not draw %s\n", path.c_str());
      ok = false;
    } else if (!save_png(image, path)) {
      std::fprintf(stderr, "delvo-gallery: could not write %s\n", path.c_str());
      ok = false;
    }
    // Each scene hands over a new surface, released here whether or not it could be written.
    if (image) cairo_surface_destroy(image);
  }
  if (!gallery_print_engine_outputs(folder + "/engine_outputs.pdf")) {
    std::fprintf(stderr, "delvo-gallery: could not print the engine's outputs\n");
    ok = false;
  }
  return ok;
}
