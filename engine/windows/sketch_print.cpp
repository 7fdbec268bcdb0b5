// Printing and copying sketch views (see sketch_print.h). The view is drawn
// once, at zoom 100 from the corner of its content, into an enhanced
// metafile; that picture goes on the clipboard or is played onto the pages.
#include "engine/windows/sketch_print.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_view.h"
#include "engine/windows/sketch_window.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/metafile.h"
#include "platform/win32/printing.h"

namespace {

// Prints and copies meet in print_or_copy_sketch, which alters the record's zoom, scroll and font
// flag, records the drawing, and puts the record back before it returns. For a print, print_scale
// picks one factor for both directions and print_pages lays the picture out on one page or
// several. print_all_sketch_views runs that same path once per named view, sharing a single
// printer job through all_views_job. It also changes the global print range and title, so both
// have to be put back when its loop ends.
constexpr int MSG_NOTHING_TO_PRINT = 1321;
constexpr int MSG_TOO_SMALL = 1322;
constexpr int MSG_NO_COPY = 1647;
constexpr int MSG_TITLE = 665;
constexpr int TITLE_FONT = 1;   // among the print fonts
constexpr int FOOTER_FONT = 7;
constexpr int SCREEN_DPI = 96;

// What printing or copying changes on the record, put back afterwards.
struct kept_view {
  int32_t scroll_x, scroll_y, client_width, client_height, zoom;
  uint8_t fixed_font;
  explicit kept_view(output_record* r) {
    const sketch_fields* sk = sketch_of(r);
    scroll_x = sk->scroll_x, scroll_y = sk->scroll_y, zoom = sk->zoom, fixed_font = sk->fixed_font;
    client_width = r->client_width, client_height = r->client_height;
  }
  // Has to run on every way out once the record has been changed. The repaint is asked for last,
  // so the window draws with the user's zoom and scroll again.
  void restore(output_record* r) const {
    sketch_fields* sk = sketch_of(r);
    sk->scroll_x = scroll_x, sk->scroll_y = scroll_y, sk->zoom = zoom, sk->fixed_font = fixed_font;
    r->client_width = client_width, r->client_height = client_height;
    if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  }
};

std::string current_view_name(const sketch_fields* sk) {
  if (!sk->view) return "";
  const char* name = reinterpret_cast<const char*>(sk->view->header + SV_NAME);
  // A name may fill all 52 bytes with no terminator, so its length is bounded by the field.
  return std::string(name, strnlen(name, SV_NAME_BYTES));
}

// The title with the "View:" rule: a title naming a view ("view:" in any
// case) names the current one.
std::string page_title(const char* title, const sketch_fields* sk) {
  std::string t = title;
  std::string lower = t;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const size_t at = lower.find("view:");
  if (at == std::string::npos) return t;
  // Lowering the case keeps the length, so the offset found in the copy also fits the original.
  // The title keeps its own spelling of the word and loses whatever followed it: "Plant VIEW: old"
  // with the current view "Main" gives "Plant VIEW: Main".
  return t.substr(0, at + 5) + " " + current_view_name(sk);
}

// The uniform scale of a printed picture of w x h pixels on the page.
double print_scale(const print_settings& s, gfx_context* c, int w, int h) {
  const int page_w = GetDeviceCaps(c->dc, HORZRES), page_h = GetDeviceCaps(c->dc, VERTRES);
  const int dpi_x = gfx_dpi(c, 1), dpi_y = gfx_dpi(c, 0);
  double sx = 0, sy = 0;
  // The fit bits win over the percentage, and the percentage over the sizes in inches. Example: a
  // page of 4800 x 6600 pixels at 600 dpi and a picture of 6000 x 3000 give 4200 / 6000 = 0.7 and
  // 6000 / 3000 = 2. Without bit 8 the 2 is capped at 1, and the smaller factor, 0.7, is used.
  if (s.size_flags & (4 | 8)) {
    // A half-inch margin each way; only a full page may enlarge.
    sx = double(page_w - dpi_x) / w;
    sy = double(page_h - dpi_y) / h;
    if (!(s.size_flags & 8)) sx = std::min(sx, 1.0), sy = std::min(sy, 1.0);
  } else if (s.size_flags & 16) {
    // A percentage of 5 or less leaves both factors at zero, which ends in the scale of 1 at the
    // bottom.
    if (s.percent > 5) sx = s.percent / 100.0;
  } else {
    if (s.size_flags & 1) sx = s.width_inches * dpi_x / w;
    if (s.size_flags & 2) sy = s.height_inches * dpi_y / h;
  }
  // A factor that is zero or negative counts as not given. With only a width or a height set, that
  // one scales both directions, so the proportions hold; with both set, the smaller keeps the
  // picture inside both.
  if (sx > 0 && sy > 0) return std::min(sx, sy);
  if (sx > 0) return sx;
  if (sy > 0) return sy;
  return 1;
}

// Plays the picture (w x h picture pixels) at `scale` with its point
// (ox, oy) at (x, y) of the page, clipped to `clip`.
void play_part(HDC dc, HENHMETAFILE picture, int w, int h, double scale, int ox, int oy, int x, int y,
               const RECT& clip) {
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  // The whole picture is always placed, shifted so that the wanted part falls at (x, y), and the
  // clip hides the rest. With w 8000, scale 0.5, ox 3000 and x 300, it runs from -1200 to 2800,
  // which is the full 4000 pixels.
  const RECT into{x - int(ox * scale), y - int(oy * scale), x + int((w - ox) * scale), y + int((h - oy) * scale)};
  PlayEnhMetaFile(dc, picture, &into);
  RestoreDC(dc, saved);
}

// The document must already be started on the context; this only starts and ends pages.
void print_pages(output_record* record, gfx_context* c, HENHMETAFILE picture, int w, int h, double scale) {
  const int page_w = GetDeviceCaps(c->dc, HORZRES), page_h = GetDeviceCaps(c->dc, VERTRES);
  const int inch_x = gfx_dpi(c, 1), inch_y = gfx_dpi(c, 0);
  const int printed_w = int(w * scale), printed_h = int(h * scale);
  if (printed_w < 1 || printed_h < 1) {
    report_numbered(LEVEL_RECOVER, MSG_TOO_SMALL);
    return;
  }
  if (printed_w <= page_w - inch_x && printed_h <= page_h - inch_y) {
    // One page, the picture in its middle.
    const int x = (page_w - printed_w) / 2, y = (page_h - printed_h) / 2;
    StartPage(c->dc);
    // The texts go down before the picture, which therefore covers them where the two meet.
    print_sketch_page_texts(c, record);
    play_part(c->dc, picture, w, h, scale, 0, 0, x, y, RECT{x, y, x + printed_w, y + printed_h});
    EndPage(c->dc);
    return;
  }
  // Tiles between half-inch margins; centred in a direction that fits.
  const int room_w = page_w - inch_x, room_h = page_h - inch_y;
  const int x0 = printed_w <= room_w ? (page_w - printed_w) / 2 : inch_x / 2;
  const int y0 = printed_h <= room_h ? (page_h - printed_h) / 2 : inch_y / 2;
  // Steps are in picture pixels, not page pixels. Rounding down makes neighbouring tiles overlap
  // by less than a pixel instead of leaving a gap: a room of 4200 at scale 0.9 gives 4666, which
  // prints as 4199.4. The minimum of 1 keeps the loops moving at very large scales.
  const int step_x = std::max(1, int(room_w / scale)), step_y = std::max(1, int(room_h / scale));
  bool first = true;
  for (int oy = 0; oy < h; oy += step_y) {
    for (int ox = 0; ox < w; ox += step_x) {
      StartPage(c->dc);
      if (first) print_sketch_page_texts(c, record);
      first = false;
      // The last column and row are clipped to what is left of the picture. With w 10000 and steps
      // of 4666, the third column starts at 9332 and is 668 * 0.9, so 601 pixels wide.
      const RECT clip{x0, y0, x0 + std::min(room_w, int((w - ox) * scale)),
                      y0 + std::min(room_h, int((h - oy) * scale))};
      play_part(c->dc, picture, w, h, scale, ox, oy, x0, y0, clip);
      EndPage(c->dc);
    }
  }
}

// While every view is printed, the job they all go into: one document, so a
// printer that writes a file per job keeps every view's pages.
gfx_context* all_views_job = nullptr;

}  // namespace

void format_sketch_print_title(output_record* record, char* out, int size) {
  if (!out || size <= 0) return;
  const sketch_fields* sk = sketch_of(record);
  const char* own = output_title(record);
  const std::string view = "View: " + current_view_name(sk);
  // Message 665 serves as the format and receives two strings, the output's title and then the
  // view text. A result longer than the buffer is cut and still terminated.
  std::snprintf(out, size_t(size), message_text(MSG_TITLE), own && *own ? own : "Sketch", view.c_str());
}

void print_sketch_page_texts(gfx_context* c, output_record* record) {
  if (!c || !c->dc) return;
  const sketch_fields* sk = sketch_of(record);
  // The context's font may have been made on another device (the picture's
  // metafile) or a page before: each page's texts get theirs anew.
  if (c->font) {
    // A font cannot be deleted while it is selected into a device context, so a stock font takes
    // its place first.
    SelectObject(c->dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(c->font);
    c->font = HFONT{};
  }
  std::memset(&c->font_desc_current, 0, sizeof c->font_desc_current);
  const print_settings s = current_print_settings();
  const uint8_t kind = c->device_kind;
  // The device kind is changed only for these texts and put back on the last line; a return added
  // in between would leave the context with the wrong kind.
  c->device_kind = GFX_PRINTER_MEASURED;
  SetBkMode(c->dc, TRANSPARENT);
  const int page_w = GetDeviceCaps(c->dc, HORZRES), page_h = GetDeviceCaps(c->dc, VERTRES);
  // Title and footer sit a quarter inch from the edge, inside the half-inch margin that
  // print_pages keeps around a tiled picture.
  const int quarter_x = gfx_dpi(c, 1) / 4, quarter_y = gfx_dpi(c, 0) / 4;
  if (engine_settings.print_title && *engine_settings.print_title) {
    gfx_set_font(c, &engine_settings.fonts[TITLE_FONT], nullptr, 0, -1, 0, nullptr);
    const std::string title = page_title(engine_settings.print_title, sk);
    gfx_text_at(c, page_w / 2, quarter_y, 'C', 'T', title.c_str(), nullptr);
  }
  gfx_set_font(c, &engine_settings.fonts[FOOTER_FONT], nullptr, 0, -1, 0, nullptr);
  // The line height belongs to the footer font, so this must follow the gfx_set_font call above.
  const int y = page_h - quarter_y - c->line_height;
  int x = quarter_x;
  if (s.stamp_text) {
    gfx_text_at(c, x, y, 'L', 'T', s.stamp_text, nullptr);
    x += gfx_text_width(c, s.stamp_text) + 2 * c->ave_width;
  }
  if (s.date_stamp) gfx_text_at(c, x, y, 'L', 'T', make_print_timestamp().c_str(), nullptr);
  c->device_kind = kind;
}

int print_or_copy_sketch(output_record* record, int mode) {
  if (!record || record->kind != OUTPUT_KIND_SKETCH) return 0;
  sketch_fields* sk = sketch_of(record);
  const print_settings s = current_print_settings();
  // Leaves before anything is changed. print_all_sketch_views calls back with the print range set
  // to 0, so the nested call prints a single view.
  if (mode == 0 && s.what_to_print == 2) return print_all_sketch_views(record);
  const int32_t area_w = sk->extent[2] - sk->extent[0], area_h = sk->extent[3] - sk->extent[1];
  if (!sk->view || area_w <= 0 || area_h <= 0) {
    report_numbered(LEVEL_RECOVER, MSG_NOTHING_TO_PRINT);
    return 0;
  }
  // Carries out any waiting paint now, while the record still holds the user's zoom and scroll.
  if (sk->surface) UpdateWindow(sk->surface);
  // The surface keeps no selection: printing the selection prints nothing.
  const bool whole = mode == 2 || s.what_to_print != 1;
  if (!whole) {
    report_numbered(LEVEL_RECOVER, MSG_TOO_SMALL);
    return 0;
  }
  // Taken after the early returns; from here on, each return needs kept.restore first.
  const kept_view kept(record);
  sk->zoom = 100;
  sk->fixed_font = 1;
  // Scrolling to the minimum corner brings the content to the origin: with extent[0] at -40, a
  // point at x = -40 lands on pixel 0.
  sk->scroll_x = sk->extent[0];
  sk->scroll_y = sk->extent[1];

  const bool copying = mode == 2;
  gfx_context* c = nullptr;
  int w = area_w, h = area_h;
  if (copying && !s.copy_at_printer_resolution) {
    c = gfx_open_window(sk->surface, nullptr, nullptr);
  } else if (!copying && all_views_job) {
    c = all_views_job;
    // Sketch units count as 1/96 inch: a width of 960 at 600 dpi becomes 6000 pixels. The product
    // is taken in 64 bits so that a large view does not overflow.
    w = int(int64_t(area_w) * gfx_dpi(c, 1) / SCREEN_DPI);
    h = int(int64_t(area_h) * gfx_dpi(c, 0) / SCREEN_DPI);
  } else {
    // Orientation 1 forces landscape, 0 chooses it when the content is wider than high, and other
    // values give portrait.
    const bool landscape = s.orientation == 1 || (s.orientation == 0 && area_w > area_h);
    c = open_printer_context(nullptr, landscape ? "L" : "P", nullptr, HWND{}, true);
    if (c) {
      c->device_kind = copying ? GFX_PRINTER_MEASURED : GFX_PRINTER;
      w = int(int64_t(area_w) * gfx_dpi(c, 1) / SCREEN_DPI);
      h = int(int64_t(area_h) * gfx_dpi(c, 0) / SCREEN_DPI);
    }
  }
  if (!c) {
    kept.restore(record);
    return 0;
  }
  // While this is set, draw_sketch_metafile renders metafile pictures through a bitmap instead of
  // playing them directly. It is cleared again before the pages are printed.
  c->echo = GFX_ECHO_METAFILE;
  gfx_apply_colour_mode(c);
  const double scale = copying ? 1 : print_scale(s, c, w, h);

  // The picture's frame in 0.01 mm, from the device's size in millimetres.
  HDC reference = c->ref_dc ? c->ref_dc : c->dc;
  const int res_x = std::max(1, GetDeviceCaps(reference, HORZRES));
  const int res_y = std::max(1, GetDeviceCaps(reference, VERTRES));
  // Example: a device 200 mm and 4800 pixels wide with w = 6000 gives 200 * 100 * 6000 / 4800 =
  // 25000, a frame of 250 mm.
  const RECT frame{0, 0, int(int64_t(GetDeviceCaps(reference, HORZSIZE)) * 100 * w / res_x),
                   int(int64_t(GetDeviceCaps(reference, VERTSIZE)) * 100 * h / res_y)};
  static const char16_t description[] = u"Trevik\0\0";
  HDC metafile_dc = CreateEnhMetaFileW(reference, nullptr, &frame, reinterpret_cast<LPCWSTR>(description));
  HENHMETAFILE picture{};
  if (metafile_dc) {
    // The drawing code writes to the context's dc, so the metafile's dc stands in for it during
    // the drawing. The real one must be back before the context prints or is closed.
    HDC drawing_dc = c->dc;
    c->dc = metafile_dc;
    SetBkMode(metafile_dc, TRANSPARENT);
    draw_sketch(record, c);
    SelectObject(metafile_dc, GetStockObject(NULL_BRUSH));
    c->dc = drawing_dc;
    picture = CloseEnhMetaFile(metafile_dc);
  }
  int done = 0;
  if (picture && copying) {
    if (OpenClipboard(record->window)) {
      EmptyClipboard();
      done = SetClipboardData(CF_ENHMETAFILE, reinterpret_cast<HANDLE>(picture)) != nullptr;
      CloseClipboard();
    }
    // Once SetClipboardData succeeds the system owns the handle, so it is deleted here only when
    // the clipboard did not take it.
    if (!done) DeleteEnhMetaFile(picture);
    gfx_close(c);
  } else if (picture) {
    c->echo = 0;
    // The shared job has its document started already; starting it again for each view would break
    // up the single document.
    if (c == all_views_job || start_print_doc(c)) {
      print_pages(record, c, picture, w, h, scale);
      done = 1;
    }
    DeleteEnhMetaFile(picture);
    if (c != all_views_job) close_printer(c, false);
  } else {
    if (copying)
      gfx_close(c);
    else if (c != all_views_job)
      close_printer(c, false);
  }
  kept.restore(record);
  return done;
}

int print_all_sketch_views(output_record* record) {
  if (!record || record->kind != OUTPUT_KIND_SKETCH) return 0;
  sketch_fields* sk = sketch_of(record);
  model_parts* parts = sk->model ? model_parts_of(sk->model) : nullptr;
  if (!parts) return 0;
  engine_settings_block& settings = engine_settings;
  const uint8_t range = settings.print_range;
  // Making a view current drops the pending title: each view's pages keep it.
  const std::string title = settings.print_title ? settings.print_title : "";
  auto put_title = [&] {
    if (settings.print_title) mem_free(settings.print_title);
    settings.print_title = nullptr;
    if (title.empty()) return;
    // The block is zeroed and one byte longer than the text, which supplies the terminator that
    // the memcpy leaves out.
    settings.print_title = static_cast<char*>(mem_calloc(title.size() + 1));
    std::memcpy(settings.print_title, title.c_str(), title.size());
  };
  const int before = sk->view_index;
  settings.print_range = 0;
  int printed = 0;
  const int count = int(parts->sketch_views.size());
  gfx_context* job = nullptr;
  bool refused = false;
  for (int v = 0; v < count && !refused; ++v) {
    // A view whose name is empty is skipped.
    if (parts->sketch_views[size_t(v)].record[SV_NAME] == 0) continue;
    // Comes before the extents are read below, since those belong to the view that is current.
    make_sketch_view_current(record, v, 0, false, 1, false);
    put_title();
    if (!job) {
      // The first view printed decides the paper's orientation for them all.
      const print_settings s = current_print_settings();
      const int32_t area_w = sk->extent[2] - sk->extent[0], area_h = sk->extent[3] - sk->extent[1];
      const bool landscape = s.orientation == 1 || (s.orientation == 0 && area_w > area_h);
      job = open_printer_context(nullptr, landscape ? "L" : "P", nullptr, HWND{}, true);
      if (job) job->device_kind = GFX_PRINTER;
      if (!job || !start_print_doc(job)) {
        if (job) close_printer(job, false);
        job = nullptr;
        refused = true;
        // The loop ends through its own condition, so the view, title and range are still restored
        // below.
        continue;
      }
      all_views_job = job;
    }
    printed += print_or_copy_sketch(record, 0);
  }
  // Cleared before the job is closed, so that a later single print cannot pick up a closed
  // context.
  all_views_job = nullptr;
  if (job) close_printer(job, false);
  if (before >= 0) make_sketch_view_current(record, before, 0, false, 1, true);
  put_title();
  // The user's choice of what to print stays for the next print.
  settings.print_range = range;
  if (sk->surface) InvalidateRect(sk->surface, nullptr, TRUE);
  return printed > 0 ? 1 : 0;
}

int print_sketch(output_record* record) {
  if (!record) return 0;
  if (!print_options_dialog(record)) return 0;
  return print_or_copy_sketch(record, 0);
}

int copy_sketch(output_record* record) {
  if (!record) return 0;
  if (!current_print_settings().hosted) {
    report_numbered(LEVEL_RECOVER, MSG_NO_COPY);
    return 0;
  }
  // Mode 2 ignores the choice of what to print, so a copy takes the whole current view even when a
  // selection or all views are set for printing.
  return print_or_copy_sketch(record, 2);
}
