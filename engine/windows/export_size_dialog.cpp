// The export size dialog: the picture's size chosen from the size the
// output would export at, the window's size, or typed in centimetres or
// inches.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

namespace {

// Asks for a picture's width and height and stores them in the context as pixels. ask_export_size
// works out the two proposed sizes in the user's unit and puts them in the shared values, which
// the dialog procedure shows and copies into the edits. OK parses the edits back into pixels at
// the same resolution, and only then is the context changed. The values must be filled before the
// dialog opens, as the procedure reads nothing else.
constexpr int EXPORT_SIZE_TEMPLATE = 163;
constexpr int ID_UNITS = 590, ID_EXPORT_SIZE = 587, ID_WINDOW_SIZE = 589, ID_WIDTH = 591, ID_HEIGHT = 588;
constexpr int MSG_WIDTH_NOT_NUMBER = 731, MSG_HEIGHT_NOT_NUMBER = 732;
constexpr int MSG_CENTIMETRES = 733, MSG_INCHES = 734, MSG_EXPORT_SIZE = 735, MSG_WINDOW_SIZE = 736;

// What the dialog shows and gives back: sizes in the shown unit, the
// resolution that turns them into pixels, the entered size in pixels.
struct export_size_values {
  double export_w = 0, export_h = 0, window_w = 0, window_h = 0;
  bool metric = false;
  int dpi_x = 96, dpi_y = 96;
  int result_w = 0, result_h = 0;
  bool filling = false;  // edits are being filled, not typed into
};
export_size_values values;

void fill_edits(HWND dialog, double w, double h) {
  // Both edits send EN_CHANGE while being set. The flag keeps the procedure from clearing the size
  // button that caused the filling.
  values.filling = true;
  utf8_set_dlg_item_text(dialog, ID_WIDTH, format_text("%.2g", w).c_str());
  utf8_set_dlg_item_text(dialog, ID_HEIGHT, format_text("%.2g", h).c_str());
  values.filling = false;
}

// A level-8 message that must leave the dialog open: shown, never unwound.
void report_staying(int number) {
  try {
    report_numbered(LEVEL_RECOVER, number);
  } catch (const engine_recovery&) {
  }
}

// The number typed into `id` in pixels, or false.
bool read_size(HWND dialog, int id, int dpi, int* pixels) {
  char text[64] = {};
  utf8_get_dlg_item_text(dialog, id, text, sizeof text);
  double value = 0;
  char extra = 0;
  // The "%c" catches anything after the number: "12 cm" converts two items and is refused, while
  // "12 " converts one and passes. Zero, negative and non-finite values and those above 10000 are
  // refused too.
  if (std::sscanf(text, "%lg %c", &value, &extra) != 1 || !std::isfinite(value) || value <= 0 || value > 1e4)
    return false;
  // Goes through centimetres in either unit: 10 cm at 96 dpi is 10 / 2.54 * 96 = 377.95, so 378
  // pixels.
  double cm = values.metric ? value : value * 2.54;
  *pixels = int(std::lround(cm / 2.54 * dpi));
  // A positive size can still round to nothing: 0.001 inches at 96 dpi gives 0 pixels and is
  // refused.
  return *pixels > 0;
}

// The inverse of read_size: 960 pixels at 96 dpi are 10 inches or 25.4 cm. The max keeps a
// resolution of 0 from dividing by zero.
double shown(int pixels, int dpi, bool metric) {
  double inches = double(pixels) / std::max(1, dpi);
  return metric ? inches * 2.54 : inches;
}

}  // namespace

INT_PTR exsize_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      utf8_set_dlg_item_text(dialog, ID_UNITS, message_text(values.metric ? MSG_CENTIMETRES : MSG_INCHES));
      utf8_set_dlg_item_text(dialog, ID_EXPORT_SIZE,
                             format_text(message_text(MSG_EXPORT_SIZE), values.export_w, values.export_h).c_str());
      utf8_set_dlg_item_text(dialog, ID_WINDOW_SIZE,
                             format_text(message_text(MSG_WINDOW_SIZE), values.window_w, values.window_h).c_str());
      CheckDlgButton(dialog, ID_WINDOW_SIZE, BST_CHECKED);
      fill_edits(dialog, values.window_w, values.window_h);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == ID_EXPORT_SIZE || id == ID_WINDOW_SIZE) {
        // The two buttons are set by hand as a pair because typing must be able to leave both
        // unchecked, which marks a size of the user's own.
        CheckDlgButton(dialog, ID_EXPORT_SIZE, id == ID_EXPORT_SIZE ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, ID_WINDOW_SIZE, id == ID_WINDOW_SIZE ? BST_CHECKED : BST_UNCHECKED);
        if (id == ID_EXPORT_SIZE)
          fill_edits(dialog, values.export_w, values.export_h);
        else
          fill_edits(dialog, values.window_w, values.window_h);
        return TRUE;
      }
      if ((id == ID_WIDTH || id == ID_HEIGHT) && code == EN_CHANGE) {
        if (!values.filling) {
          CheckDlgButton(dialog, ID_EXPORT_SIZE, BST_UNCHECKED);
          CheckDlgButton(dialog, ID_WINDOW_SIZE, BST_UNCHECKED);
        }
        return TRUE;
      }
      if (id == IDOK) {
        // Width is checked first, and a refusal returns without EndDialog, so the user can correct
        // the entry. A width already stored does no harm when the height fails, as the caller uses
        // the results only after IDOK.
        if (!read_size(dialog, ID_WIDTH, values.dpi_x, &values.result_w)) {
          report_staying(MSG_WIDTH_NOT_NUMBER);
          return TRUE;
        }
        if (!read_size(dialog, ID_HEIGHT, values.dpi_y, &values.result_h)) {
          report_staying(MSG_HEIGHT_NOT_NUMBER);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

int ask_export_size(gfx_context* c, output_record* record) {
  const print_settings s = current_print_settings();
  // Starts from defaults so that no size or result of an earlier dialog remains.
  values = export_size_values{};
  values.metric = s.metric;
  // Sizes are measured at the copy's resolution: the printer's when copies
  // are measured there, else the screen's.
  values.dpi_x = gfx_dpi(c, 1);
  values.dpi_y = gfx_dpi(c, 0);
  RECT client{};
  // Without a window the rectangle stays zero, so the window size is offered as 0, which read_size
  // refuses on OK.
  if (record->window) GetClientRect(record->window, &client);
  int window_w = client.right, window_h = client.bottom;
  if (c->device_kind != GFX_SCREEN) {
    // The client area is in screen pixels. For another device it is rescaled to keep its physical
    // size: 960 pixels on a 96 dpi screen become 6000 at 600 dpi, 10 inches both times.
    window_w = window_w * values.dpi_x / std::max(1, gfx_dpi(nullptr, 1));
    window_h = window_h * values.dpi_y / std::max(1, gfx_dpi(nullptr, 0));
  }
  values.export_w = shown(c->fixed_width, values.dpi_x, s.metric);
  values.export_h = shown(c->fixed_height, values.dpi_y, s.metric);
  values.window_w = shown(window_w, values.dpi_x, s.metric);
  values.window_h = shown(window_h, values.dpi_y, s.metric);
  INT_PTR answer = lang_dialog_box(EXPORT_SIZE_TEMPLATE, record->window, exsize_proc, 0);
  // A cancel, or a dialog that ended in another way, leaves the context's size as it was.
  if (answer != IDOK) return 0;
  c->fixed_width = values.result_w;
  c->fixed_height = values.result_h;
  return 1;
}
