// The print options dialog (template 186): the page stamp, orientation,
// printed size in inches or centimetres, what to print, the printer from
// the profile's list, and whether to ask before each job.
#include "engine/windows/print_options_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/window_classes.h"
#include "engine/windows/output_record.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/sketch_print.h"
#include "engine/windows/sketch_record.h"
#include "engine/windows/text_view.h"
#include "engine/windows/utf8_layer.h"
#include "platform/files/file_io.h"

namespace {

// Fills the dialog from the engine's settings block, stores the controls back on OK and writes the
// result to the settings file. print_options_dialog leaves the output in shown_output, since the
// dialog procedure gets no parameter for it; open_dialog then chooses which controls apply to that
// kind of output. store_dialog runs only for OK, so cancelling leaves the settings block alone.
// Sizes are kept in inches and converted only for display.
constexpr int TEMPLATE_PRINT_OPTIONS = 186;
// Room for the text without its terminator; dialog_text adds one byte for that.
constexpr int TEXT_BYTES = 512;

// Control ids of the dialog template; they have to agree with the template, since each control is
// reached by its id alone.
enum : int {
  ID_ALL_VIEWS = 950, ID_SELECTION = 951, ID_FIXED_HEIGHT = 952, ID_FIXED_WIDTH = 953, ID_DATE_STAMP = 954,
  ID_FULL_PAGE = 955, ID_AS_DRAWN = 956, ID_STAMP_UNDER = 958, ID_HEIGHT = 959, ID_UNIT = 960,
  ID_LANDSCAPE = 961, ID_PRINTER_DEFAULT = 962, ID_STAMP_BOTTOM = 963, ID_PERCENT = 964, ID_PORTRAIT = 965,
  ID_PRINTERS = 966, ID_ASK = 967, ID_SET_UP = 968, ID_CUSTOM = 969, ID_STAMP_TEXT = 970, ID_TITLE = 971,
  ID_SCALED = 972, ID_WHOLE = 973, ID_WIDTH = 974,
};

// The output the open dialog is about, null for the general set-up. print_options_dialog sets it
// and puts the earlier value back.
output_record* shown_output = nullptr;

std::string dialog_text(HWND dialog, int id) {
  char buffer[TEXT_BYTES + 1] = {};
  utf8_get_dlg_item_text(dialog, id, buffer, sizeof buffer);
  return buffer;
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// Six significant digits without trailing zeros: 8.5 inches shown in centimetres, 8.5 * 2.54,
// reads "21.59".
std::string format_g(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Reads a "%g" number; false when the text is not one.
bool read_g(const std::string& text, double* out) {
  const char* start = text.c_str();
  while (*start == ' ') ++start;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  // Only a text with no number at its start fails; what follows the number is ignored, so "50%"
  // reads as 50. On failure `out` keeps its value.
  if (end == start) return false;
  *out = v;
  return true;
}

// The default printer's name: the profile's "device" of "windows" up to
// its first comma.
std::string default_printer_name() {
  char device[512] = {};
  utf8_get_profile_string("windows", "device", "", device, sizeof device);
  std::string name = device;
  // "Laser,winspool,Ne00:" becomes "Laser"; a value without a comma is kept whole, and a missing
  // one gives an empty name.
  if (const size_t comma = name.find(','); comma != std::string::npos) name.resize(comma);
  return name;
}

// Every key of the profile's "PrinterPorts".
std::vector<std::string> printer_port_names() {
  std::vector<char> keys(8192, '\0');
  // A null key asks for the names of all keys in the section. They come one after the other, each
  // ended by a zero byte, and an empty name ends the list; the zero-filled buffer ends the loop at
  // once when there are none.
  utf8_get_profile_string("PrinterPorts", nullptr, "", keys.data(), int(keys.size()));
  std::vector<std::string> out;
  for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) out.emplace_back(k);
  return out;
}

// The message text is itself the format, so message `n` may take one string and nothing else.
// Longer results are cut to the buffer.
std::string message_with(int n, const char* text) {
  char out[600];
  std::snprintf(out, sizeof out, message_text(n), text);
  return out;
}

// The custom size's fields follow the custom-size choice.
void size_choice_changed(HWND dialog) {
  const bool custom = checked(dialog, ID_CUSTOM);
  for (int id : {ID_WIDTH, ID_HEIGHT, ID_FIXED_WIDTH, ID_FIXED_HEIGHT}) enable(dialog, id, custom);
  // store_dialog reads these two boxes whatever the size choice, so they are cleared here;
  // otherwise a full-page choice would be stored together with a fixed width.
  if (!custom) check(dialog, ID_FIXED_WIDTH, false), check(dialog, ID_FIXED_HEIGHT, false);
}

// The settings block owns these strings: the old one is freed and a new one allocated. An empty
// text is stored as null, and mem_calloc's extra zero byte ends the copy.
void set_own_text(char** field, const std::string& text) {
  if (*field) mem_free(*field);
  *field = nullptr;
  if (text.empty()) return;
  *field = static_cast<char*>(mem_calloc(text.size() + 1));
  std::memcpy(*field, text.data(), text.size());
}

// A sketch view's part: its size whole and selected (none), all views,
// its title; the zoom becomes the scale.
void open_sketch_part(HWND dialog, output_record* out, int* percent) {
  const sketch_fields* sk = sketch_of(out);
  const double unit = engine_settings.size_centimeter[0] ? 2.54 : 1;
  // At least 1, so that the divisions below cannot divide by zero. With 96 dots per inch an extent
  // 960 wide gives 10 inches, or 25.4 centimetres.
  const double dpi = std::max(1, gfx_dpi(nullptr, 1));
  const double w = std::max(0, sk->extent[2] - sk->extent[0]) / dpi * unit;
  const double h = std::max(0, sk->extent[3] - sk->extent[1]) / dpi * unit;
  char text[600];
  std::snprintf(text, sizeof text, message_text(660), w, h);
  utf8_set_dlg_item_text(dialog, ID_WHOLE, text);
  // The surface keeps no selection.
  std::snprintf(text, sizeof text, message_text(661), 0.0, 0.0);
  utf8_set_dlg_item_text(dialog, ID_SELECTION, text);
  check(dialog, ID_WHOLE, true);
  enable(dialog, ID_SELECTION, false);
  // A zoom of zero or below is ignored, and the caller's 100 stays.
  if (sk->zoom > 0 && sk->zoom != 100) *percent = sk->zoom;
  const model_parts* parts = sk->model ? model_parts_of(sk->model) : nullptr;
  if (parts && !parts->sketch_views.empty()) {
    std::snprintf(text, sizeof text, message_text(662), int(parts->sketch_views.size()));
    utf8_set_dlg_item_text(dialog, ID_ALL_VIEWS, text);
  }
  if (engine_settings.print_title && *engine_settings.print_title) {
    utf8_set_dlg_item_text(dialog, ID_TITLE, engine_settings.print_title);
  } else {
    format_sketch_print_title(out, text, sizeof text);
    utf8_set_dlg_item_text(dialog, ID_TITLE, text);
  }
  // A sketch gets no choice of stamp position, but the buttons keep the state open_dialog gave
  // them, and store_dialog reads that back unchanged.
  enable(dialog, ID_STAMP_UNDER, false);
  enable(dialog, ID_STAMP_BOTTOM, false);
}

void open_dialog(HWND dialog) {
  engine_settings_block& s = engine_settings;
  utf8_set_dlg_item_text(dialog, ID_STAMP_TEXT, s.print_text ? s.print_text : "");
  check(dialog, ID_DATE_STAMP, s.print_options[0] != 0);
  check(dialog, ID_ASK, s.print_options[1] != 0);
  check(dialog, s.print_options[3] ? ID_STAMP_BOTTOM : ID_STAMP_UNDER, true);
  // Any stored value other than 1 or 2 shows as the printer's default.
  check(dialog, s.print_options[2] == 1 ? ID_LANDSCAPE : s.print_options[2] == 2 ? ID_PORTRAIT : ID_PRINTER_DEFAULT, true);
  const uint8_t bits = s.size_options[2];
  // Either fixed side means a custom size. Otherwise the first match wins, as drawn before full
  // page, and with neither bit the scaled choice is shown: 8 gives full page, 16 or 0 gives
  // scaled.
  if (bits & 3) {
    check(dialog, ID_CUSTOM, true);
    check(dialog, ID_FIXED_WIDTH, bits & 1);
    check(dialog, ID_FIXED_HEIGHT, bits & 2);
  } else {
    check(dialog, bits & 4 ? ID_AS_DRAWN : bits & 8 ? ID_FULL_PAGE : ID_SCALED, true);
  }
  const double unit = s.size_centimeter[0] ? 2.54 : 1;
  utf8_set_dlg_item_text(dialog, ID_WIDTH, format_g(s.print_dimensions[0] * unit).c_str());
  utf8_set_dlg_item_text(dialog, ID_HEIGHT, format_g(s.print_dimensions[1] * unit).c_str());
  utf8_set_dlg_item_text(dialog, ID_UNIT, s.size_centimeter[0] ? "cm" : "in");
  int percent = 100;
  output_record* out = shown_output;
  if (!out) {
    for (int id : {ID_WHOLE, ID_SELECTION, ID_ALL_VIEWS, ID_PERCENT}) enable(dialog, id, false);
  } else if (out->kind == OUTPUT_KIND_SKETCH) {
    open_sketch_part(dialog, out, &percent);
  } else {
    check(dialog, ID_WHOLE, true);
    // Everything that depends on the output's kind is switched off first; the branches below
    // switch back on what a graph or a text can use.
    for (int id : {ID_WHOLE, ID_SELECTION, ID_PERCENT, ID_TITLE, ID_ALL_VIEWS}) enable(dialog, id, false);
    if (out->kind == OUTPUT_KIND_GRAPH || out->kind == OUTPUT_KIND_BAR_GRAPH) {
      enable(dialog, ID_PERCENT, true);
      utf8_set_dlg_item_text(dialog, ID_WHOLE, message_text(666));
    } else if (out->kind == OUTPUT_KIND_TEXT) {
      const text_view* view = out->window ? text_view_of(out->window) : nullptr;
      // An empty selection has equal ends and leaves the choice on the whole text.
      if (view && view->selection_end > view->selection_start) {
        enable(dialog, ID_WHOLE, true), enable(dialog, ID_SELECTION, true);
        // CheckDlgButton does not clear the other buttons of a group, so the whole-output button
        // set above is cleared by hand.
        check(dialog, ID_WHOLE, false), check(dialog, ID_SELECTION, true);
      }
    }
  }
  utf8_set_dlg_item_text(dialog, ID_PERCENT, std::to_string(percent).c_str());
  const std::string def = default_printer_name();
  utf8_send_dlg_item_message(dialog, ID_PRINTERS, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(message_with(668, def.c_str()).c_str()));
  // Entry 0 is the default printer and the named ones start at 1. store_dialog turns the position
  // back into a name by counting the same way, so the list must keep the order of insertion. A
  // stored printer that is not found selects entry 0.
  int selected = 0, index = 1;
  for (const std::string& name : printer_port_names()) {
    utf8_send_dlg_item_message(dialog, ID_PRINTERS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (s.printer_name && name == s.printer_name) selected = index;
    ++index;
  }
  SendDlgItemMessageW(dialog, ID_PRINTERS, CB_SETCURSEL, WPARAM(selected), 0);
  // Last, because it reads the size choice made above and enables the custom fields to match it.
  size_choice_changed(dialog);
}

void store_dialog(HWND dialog) {
  engine_settings_block& s = engine_settings;
  // The printer: the first entry is the system's default.
  const int chosen = int(SendDlgItemMessageW(dialog, ID_PRINTERS, CB_GETCURSEL, 0, 0));
  std::string printer;
  if (chosen > 0) {
    const std::vector<std::string> names = printer_port_names();
    // The names are read again here, so the position is checked against the new list; past its end
    // the name stays empty, which means the default printer.
    if (size_t(chosen - 1) < names.size()) printer = names[size_t(chosen - 1)];
  }
  // A null stored name compares as empty. Setting the printer and listing the fonts again are
  // skipped when the choice is the same.
  if (printer != (s.printer_name ? s.printer_name : "")) {
    set_chosen_printer(printer.c_str());
    enumerate_font_faces();
  }
  s.print_options[0] = checked(dialog, ID_DATE_STAMP);
  s.print_options[1] = checked(dialog, ID_ASK);
  s.print_options[3] = checked(dialog, ID_STAMP_BOTTOM);
  s.print_options[2] = checked(dialog, ID_PRINTER_DEFAULT) ? 0 : checked(dialog, ID_LANDSCAPE) ? 1 : 2;
  s.print_range = checked(dialog, ID_ALL_VIEWS) ? 2 : checked(dialog, ID_SELECTION) ? 1 : 0;
  // The size choice packed into bits: a custom size with only the width fixed gives 1, both sides
  // fixed 3, full page 8.
  s.size_options[2] = uint8_t((checked(dialog, ID_FIXED_WIDTH) ? 1 : 0) | (checked(dialog, ID_FIXED_HEIGHT) ? 2 : 0) |
                              (checked(dialog, ID_AS_DRAWN) ? 4 : 0) | (checked(dialog, ID_FULL_PAGE) ? 8 : 0) |
                              (checked(dialog, ID_SCALED) ? 16 : 0));
  // Under another size choice the earlier scale is kept. A scale outside 1 to 10000 or an
  // unreadable one becomes 100, and a fraction is cut off: 150.7 gives 150.
  if (checked(dialog, ID_SCALED)) {
    double percent = 100;
    print_scale_percent = read_g(dialog_text(dialog, ID_PERCENT), &percent) && percent >= 1 && percent <= 10000
                              ? int32_t(percent)
                              : 100;
  }
  const double unit = s.size_centimeter[0] ? 2.54 : 1;
  double v;
  // An unreadable number leaves the stored size as it was. With centimetres shown, 21.59 is stored
  // as 8.5.
  if (read_g(dialog_text(dialog, ID_WIDTH), &v)) s.print_dimensions[0] = float(v / unit);
  if (read_g(dialog_text(dialog, ID_HEIGHT), &v)) s.print_dimensions[1] = float(v / unit);
  set_own_text(&s.print_text, dialog_text(dialog, ID_STAMP_TEXT));
  // The title field is switched off for graphs, texts and the other outputs that are not sketches;
  // the stored title must then survive an OK.
  if (IsWindowEnabled(GetDlgItem(dialog, ID_TITLE))) set_own_text(&s.print_title, dialog_text(dialog, ID_TITLE));
}

// A text as one field of a settings line: in double quotes when it holds a
// blank; a double quote, which a field cannot hold, becomes a single one.
std::string settings_field(const char* text) {
  std::string t = text ? text : "";
  // Line breaks become blanks so that the value stays on its settings line, and that blank also
  // brings the quotes. An empty or null text is written as a pair of quotes, which keeps the field
  // present.
  for (char& ch : t)
    if (ch == '"' || ch == '\r' || ch == '\n') ch = ch == '"' ? '\'' : ' ';
  return t.find_first_of(" \t") == std::string::npos && !t.empty() ? t : "\"" + t + "\"";
}

}  // namespace

INT_PTR print_options_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // When the dialog cannot be fitted, nothing is filled in.
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      open_dialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_SCALED: case ID_AS_DRAWN: case ID_FULL_PAGE: case ID_CUSTOM:
          size_choice_changed(dialog);
          return TRUE;
        case ID_SET_UP: {
          // The set-up of the printer the list shows, the system's default
          // for the first entry; what the user accepts becomes the
          // printer's own settings.
          const int chosen = int(SendDlgItemMessageW(dialog, ID_PRINTERS, CB_GETCURSEL, 0, 0));
          const std::vector<std::string> names = printer_port_names();
          const std::string printer =
              chosen > 0 && size_t(chosen - 1) < names.size() ? names[size_t(chosen - 1)] : default_printer_name();
          // Given a parent window, the call shows the printer's own set-up and returns null, so
          // there is no context to close. It does not store the printer as chosen; that waits for
          // OK, while settings accepted in the set-up stay even if this dialog is cancelled.
          open_printer_context(nullptr, nullptr, printer.c_str(), dialog, false);
          return TRUE;
        }
        case IDOK:
          store_dialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}

int print_options_dialog(output_record* output) {
  output_record* before = shown_output;
  shown_output = output;
  const INT_PTR result = lang_dialog_box(TEMPLATE_PRINT_OPTIONS, nullptr, print_options_proc, 0);
  shown_output = before;
  // Anything but the 1 from OK counts as cancelled, a dialog that failed to open included.
  if (result != 1) return 0;
  // Without a settings file the new values hold in memory only.
  const std::string file = last_settings_file();
  if (!file.empty()) write_print_settings(file);
  return 1;
}

// The print range, the scale percentage and the print title are not among the keys written.
bool write_print_settings(const std::string& path) {
  const engine_settings_block& s = engine_settings;
  char line[160];
  std::vector<std::pair<std::string, std::string>> keys;
  std::snprintf(line, sizeof line, "%d %d %d %d", s.print_options[0], s.print_options[1], s.print_options[2],
                s.print_options[3]);
  keys.emplace_back("print_options", line);
  std::snprintf(line, sizeof line, "%d %d %d %d", s.size_options[0], s.size_options[1], s.size_options[2],
                s.size_options[3]);
  keys.emplace_back("size_options", line);
  std::snprintf(line, sizeof line, "%g %g", double(s.print_dimensions[0]), double(s.print_dimensions[1]));
  keys.emplace_back("print_dimensions", line);
  keys.emplace_back("printer_name", settings_field(s.printer_name));
  keys.emplace_back("print_text_hndl", settings_field(s.print_text));
  std::snprintf(line, sizeof line, "%d %d", s.size_centimeter[0], s.size_centimeter[1]);
  keys.emplace_back("size_centimeter", line);
  return write_settings_keys(path, keys);
}
