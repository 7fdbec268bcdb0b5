// The lookup editor's plot as a picture: copied to the clipboard as an
// enhanced metafile with the numbers as text beside it, or printed on a page.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/lookup_editor_clipboard.h"
#include "engine/windows/lookup_editor_plot.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/printing.h"
#include "engine/windows/ui_services.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/metafile.h"

namespace {

// Draws the lookup plot with its labels for two outputs that share draw_picture: an enhanced
// metafile on the clipboard and a printed page. Copying settles the size, records the drawing
// through a borrowed device context, and only then opens the clipboard to hand over picture and
// text. Printing goes through an output record that carries prepare_page and draw_page as
// callbacks. Both read the points and the dialog from the shared lookup_editor.
constexpr int MSG_PICTURE_SIZE = 776;
constexpr double PICTURE_CM = 8.0;
constexpr double PICTURE_INCHES = 3.1496062;
constexpr double CM_PER_INCH = 2.54;

// The picture's size in cm: 8 by 8, or what the user answers when the
// settings ask for the size on copying.
void picture_size(double* width, double* height) {
  *width = *height = PICTURE_CM;
  if (engine_settings.size_options[1] != 1) return;
  const bool inches = engine_settings.size_centimeter[0] == 0;
  // Proposal and answer are in the unit the settings choose; 3.1496062 inches times 2.54 is again
  // 8 cm.
  const double proposal = inches ? PICTURE_INCHES : PICTURE_CM;
  char text[64];
  std::snprintf(text, sizeof text, "%gx%g", proposal, proposal);
  const char* answer = ask_user_text(message_text(MSG_PICTURE_SIZE), text);
  float w = 0, h = 0;
  // A cancelled, malformed, non-positive or over-1000 answer falls back to the proposal for both
  // sides; !(w > 0) also catches NaN.
  if (!answer || std::sscanf(answer, "%gx%g", &w, &h) != 2 || !(w > 0) || !(h > 0) || w > 1000 || h > 1000) {
    w = h = float(proposal);
  }
  *width = inches ? w * CM_PER_INCH : w;
  *height = inches ? h * CM_PER_INCH : h;
}

void draw_picture(HWND dialog, gfx_context* c, int width, int height, int half) {
  RECT rect{0, 0, width, height};
  // The labels come first because they get the rectangle by address, and the plot then uses it as
  // that call leaves it.
  draw_lookup_labels(dialog, c, &rect);
  draw_lookup_plot(lookup_plot_target{c->dc, rect, false, half});
}

int prepare_page(output_record* record) {
  gfx_context* c = record->context;
  // The printed picture is 8 by 8 cm whatever the size settings say, as picture_size is not asked
  // here.
  const int side_x = gfx_cm_to_pixels(c, PICTURE_CM, 1), side_y = gfx_cm_to_pixels(c, PICTURE_CM, 0);
  return open_graph_target(record, c, 0, 0, side_x, side_y);
}

void draw_page(output_record* record) {
  gfx_context* c = record->context;
  draw_picture(lookup_editor.dialog, c, c->fixed_width, c->fixed_height, lookup_printer_half(c));
}

HGLOBAL global_text(const std::string& text) {
  // The clipboard takes movable global memory, and the extra byte holds the closing zero. The
  // caller owns the block until SetClipboardData accepts it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return nullptr;
  if (void* at = GlobalLock(block)) {
    std::memcpy(at, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
  }
  return block;
}

}  // namespace

std::string lookup_points_text() {
  const lookup_editor_state& e = lookup_editor;
  std::string text;
  char value[32];
  for (float v : e.x) {
    // %g keeps six significant digits, so 1234567 becomes 1.23457e+06. The last value of a row
    // gets a tab too.
    std::snprintf(value, sizeof value, "%g\t", double(v));
    text += value;
  }
  text += "\r\n";
  for (float v : e.y) {
    std::snprintf(value, sizeof value, "%g\t", double(v));
    text += value;
  }
  return text;
}

void copy_lookup_picture() {
  HWND dialog = lookup_editor.dialog;
  double width_cm = 0, height_cm = 0;
  picture_size(&width_cm, &height_cm);
  gfx_context* c = gfx_open_window(dialog, nullptr, nullptr);
  if (!c) return;
  c->echo = GFX_ECHO_METAFILE;
  const int width = std::max(1, gfx_cm_to_pixels(c, width_cm, 1)), height = std::max(1, gfx_cm_to_pixels(c, height_cm, 0));
  // The frame is in hundredths of a millimetre: 8 cm becomes 8000.
  const RECT frame{0, 0, int(width_cm * 1000), int(height_cm * 1000)};
  static const char16_t description[] = u"Trevik\0\0";
  HDC metafile_dc = CreateEnhMetaFileW(c->dc, nullptr, &frame, reinterpret_cast<LPCWSTR>(description));
  HENHMETAFILE picture = nullptr;
  if (metafile_dc) {
    // The drawing goes through c->dc, so the metafile's context is lent to it and the window's put
    // back before gfx_close gets c.
    HDC window_dc = c->dc;
    c->dc = metafile_dc;
    SetWindowExtEx(metafile_dc, width, height, nullptr);
    SetBkMode(metafile_dc, TRANSPARENT);
    draw_picture(dialog, c, width, height, 2);
    c->dc = window_dc;
    picture = CloseEnhMetaFile(metafile_dc);
  }
  gfx_close(c);
  if (!OpenClipboard(dialog)) {
    if (picture) DeleteEnhMetaFile(picture);
    return;
  }
  EmptyClipboard();
  // Once SetClipboardData succeeds the system owns the handle; only a refused one is deleted here,
  // and the text block below follows the same rule.
  if (picture && !SetClipboardData(CF_ENHMETAFILE, reinterpret_cast<HANDLE>(picture))) DeleteEnhMetaFile(picture);
  if (HGLOBAL text = global_text(lookup_points_text()))
    if (!SetClipboardData(CF_TEXT, text)) GlobalFree(text);
  CloseClipboard();
}

void print_lookup_plot() {
  output_record* record = new_output_record(0, OUTPUT_KIND_GRAPH);
  if (!record) return;
  record->prepare = prepare_page;
  record->draw = draw_page;
  // Without a printer nothing happens: no message in the editor's way.
  print_output_record(record, true);
  free_output_record(record);
}
