// The context pool, contexts over windows and paints, colour mode, brushes,
// fonts and measuring.
#include "engine/windows/gfx_context.h"

#include <cstring>
#include <string>

#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/window_classes.h"

// Hands out drawing contexts from a fixed pool and keeps each one's colour mode, brush, font and
// metrics. A context is taken by gfx_open_window or gfx_begin_paint, used, and returned by
// gfx_close, which undoes the acquisition recorded in it. Text is measured on ref_dc, which may
// differ from the drawing dc, so fonts are selected into both. Tab widths depend on the average
// character width that gfx_set_font reads back, so a font should be set before tabbed text is
// measured.
int gfx_printer_dpi_x = 300, gfx_printer_dpi_y = 300;
int gfx_tab_width = 5;

namespace {

gfx_context pool[GFX_POOL_SIZE];
// Counts the slots that have ever been used and never goes down; once it reaches the pool size,
// only the search for a freed slot is left.
int handed_out = 0;

// Created on first use and kept from then on; callers must not delete it.
HDC screen_dc() {
  static HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  return dc;
}

// Reads whatever font is selected in ref_dc, so it must run after the new font has been selected
// there.
void read_metrics(gfx_context* c) {
  TEXTMETRICW tm{};
  GetTextMetricsW(c->ref_dc, &tm);
  c->line_height = tm.tmHeight;
  c->ascent = tm.tmAscent;
  c->descent = tm.tmDescent;
  c->ave_width = tm.tmAveCharWidth;
  c->title_gap = 2 * tm.tmAveCharWidth;
  c->overhang = tm.tmOverhang;
}

// Width of a run of UTF-16 text with tab stops every `stop` pixels.
int tabbed_width(HDC dc, const std::u16string& text, int start_x, int stop) {
  int x = start_x;
  size_t at = 0;
  // A tab as the last character leaves `at` equal to the size; that last pass adds no text and
  // ends the loop.
  while (at <= text.size()) {
    const size_t tab = text.find(u'\t', at);
    const size_t end = tab == std::u16string::npos ? text.size() : tab;
    if (end > at) {
      SIZE sz{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data() + at), int(end - at), &sz);
      x += sz.cx;
    }
    if (tab == std::u16string::npos) break;
    // A tab always moves on, even from exactly on a stop. With stops every 30 pixels, an offset of
    // 29 goes to 30, and an offset of 30 goes to (30 / 30 + 1) * 30 = 60.
    if (stop > 0) x = start_x + ((x - start_x) / stop + 1) * stop;
    at = tab + 1;
  }
  return x - start_x;
}

// Both factors are at least 1, so a context without a font, whose ave_width is still 0, gets a
// positive stop: 5 pixels with a tab width of 5.
int tab_stop(const gfx_context* c) { return std::max(1, c->ave_width) * std::max(1, gfx_tab_width); }

}  // namespace

gfx_context* gfx_pool_take() {
  gfx_context* slot = nullptr;
  if (handed_out < GFX_POOL_SIZE) {
    // Slots never used go first, so a slot just closed is not reused until all 30 have been handed
    // out once.
    slot = &pool[handed_out++];
  } else {
    for (gfx_context& c : pool)
      if (!c.in_use) {
        slot = &c;
        break;
      }
  }
  if (!slot) {
    report_message(10, "%s", "DCC43327");
    return nullptr;
  }
  // Everything starts at zero, which also means GFX_SCREEN, GFX_GIVEN and no echo until the opener
  // says otherwise.
  std::memset(static_cast<void*>(slot), 0, sizeof *slot);
  slot->in_use = 1;
  // The device context comes with a brush of its own (white on a new one),
  // not the hollow one: the first gfx_set_brush must select its brush even
  // when that is the hollow one.
  slot->brush_colour = GFX_BRUSH_OF_DC;
  return slot;
}

int gfx_pool_in_use() {
  int n = 0;
  for (const gfx_context& c : pool) n += c.in_use;
  return n;
}

// A `given` device context stays the caller's, while one from GetDC is released by gfx_close. A
// separate `reference` is borrowed: closing deselects the font from it but does not release it.
gfx_context* gfx_open_window(HWND window, HDC given, HDC reference) {
  gfx_context* c = gfx_pool_take();
  if (!c) return nullptr;
  c->window = window;
  if (given) {
    c->dc = given;
    c->acquisition = GFX_GIVEN;
  } else {
    c->dc = GetDC(window);
    c->acquisition = GFX_GETDC;
  }
  c->ref_dc = reference ? reference : c->dc;
  gfx_apply_colour_mode(c);
  return c;
}

// Meant for handling WM_PAINT. The paint record lives in the slot, because EndPaint in gfx_close
// needs it.
gfx_context* gfx_begin_paint(HWND window) {
  gfx_context* c = gfx_pool_take();
  if (!c) return nullptr;
  c->window = window;
  c->dc = c->ref_dc = BeginPaint(window, &c->paint);
  c->acquisition = GFX_PAINT;
  gfx_apply_colour_mode(c);
  return c;
}

// Objects are deselected and deleted before the device goes back. A null or already closed context
// is ignored.
void gfx_close(gfx_context* c) {
  if (!c || !c->in_use) return;
  HGDIOBJ default_font = GetStockObject(DEVICE_DEFAULT_FONT);
  if (c->font) {
    SelectObject(c->dc, default_font);
    if (c->ref_dc != c->dc) SelectObject(c->ref_dc, default_font);
    DeleteObject(c->font);
  }
  if (c->brush) {
    SelectObject(c->dc, GetStockObject(NULL_BRUSH));
    DeleteObject(c->brush);
  }
  // The printer kinds own ref_dc, which is deleted whatever the acquisition says; the acquisition
  // decides only for the others.
  if (c->device_kind == GFX_PRINTER_MEASURED || c->device_kind == GFX_PRINTER) {
    if (c->ref_dc) DeleteDC(c->ref_dc);
  } else if (c->acquisition == GFX_GETDC) {
    ReleaseDC(c->window, c->dc);
  } else if (c->acquisition == GFX_REF_GETDC) {
    ReleaseDC(c->window, c->ref_dc);
  } else if (c->acquisition == GFX_PAINT) {
    EndPaint(c->window, &c->paint);
  }
  // Clearing in_use is what frees the slot, so this comes last.
  std::memset(static_cast<void*>(c), 0, sizeof *c);
}

// Decodes one options byte: bits 0-1 the mode (1 colour, 2 monochrome, 0 or 3 ask the device),
// bits 2-3 the pen style, bits 4-7 the display flags. It reads device_kind and echo, so call it
// again after changing either.
void gfx_apply_colour_mode(gfx_context* c) {
  const uint8_t* opts = engine_settings.graphics_options;
  uint8_t b = c->device_kind == GFX_PRINTER ? opts[1]
              : c->echo                      ? opts[2]
              : c->device_kind == GFX_PRINTER_MEASURED ? opts[1]
                                                       : opts[0];
  int mode = b & 3;
  if (mode == 0 || mode == 3) {
    HDC ref = c->ref_dc ? c->ref_dc : screen_dc();
    // NUMCOLORS is -1 on devices with more than 8 bits per pixel, so that value must not pass for
    // "at most 2 colours".
    const bool mono = GetDeviceCaps(ref, PLANES) <= 1 && GetDeviceCaps(ref, BITSPIXEL) <= 1 &&
                      GetDeviceCaps(ref, NUMCOLORS) <= 2 && GetDeviceCaps(ref, NUMCOLORS) != -1;
    mode = mono ? 2 : 1;
  }
  c->colour = mode == 1;
  const int style_bits = (b >> 2) & 3;
  // Colour uses pen styles only when the bits are 1, monochrome unless they are 2. Bits of 0 thus
  // give solid pens in colour and styled ones in monochrome.
  c->pen_style = c->colour ? style_bits == 1 : style_bits != 2;
  c->display_flags[0] = (b >> 5) & 1;
  // This flag is inverted: it is set when bit 4 is clear.
  c->display_flags[1] = !((b >> 4) & 1);
  c->display_flags[2] = (b >> 6) & 1;
  c->display_flags[3] = (b >> 7) & 1;
}

void gfx_set_brush(gfx_context* c, int32_t colour) {
  if (!c || colour == c->brush_colour) return;
  HBRUSH made{};
  if (colour == -1) {
    SelectObject(c->dc, GetStockObject(NULL_BRUSH));
  } else {
    made = CreateSolidBrush(COLORREF(colour));
    SelectObject(c->dc, made);
  }
  // The old brush is deleted only now that another one is selected in its place. For a hollow
  // brush c->brush stays null, as the stock object is not owned.
  if (c->brush) DeleteObject(c->brush);
  c->brush = made;
  c->brush_colour = colour;
}

int gfx_set_font(gfx_context* c, const font_desc* desc, const font_desc* override_desc, int override_flags,
                 int32_t colour, int32_t scale, const void* no_scale) {
  if (!c) return 0;
  // The request is built in layers: the description (or the current font when null), then the
  // fields picked by the override flags, then an explicit colour other than -1.
  font_desc want = desc ? *desc : c->font_desc_current;
  if (override_desc) {
    if (override_flags & GFX_FONT_COLOUR) want.colour = override_desc->colour;
    if (override_flags & GFX_FONT_SIZE) want.size = override_desc->size;
    if (override_flags & GFX_FONT_STYLE) want.style = override_desc->style;
    if (override_flags & GFX_FONT_FACE) std::memcpy(want.face, override_desc->face, sizeof want.face);
  }
  if (colour != -1) want.colour = colour;
  if (no_scale) scale = 0;
  const font_desc& cur = c->font_desc_current;
  // Nothing is remade when everything matches. An empty face never matches, and after a failed
  // creation c->font is null, so the next call tries again.
  if (c->font && want.colour == cur.colour && want.size == cur.size && want.style == cur.style && want.face[0] &&
      std::strncmp(want.face, cur.face, sizeof want.face) == 0 && scale == c->font_scale)
    return 0;
  c->font_desc_current = want;
  c->font_scale = scale;
  HFONT made = create_font_from_spec(c->ref_dc, &want, scale);
  HGDIOBJ selected = made ? make_handle<HGDIOBJ>(handle_id(made)) : GetStockObject(DEVICE_DEFAULT_FONT);
  SelectObject(c->ref_dc, selected);
  // The new font goes into both device contexts before the old one is deleted, since a selected
  // font must not be deleted.
  if (c->ref_dc != c->dc) SelectObject(c->dc, selected);
  if (c->font) DeleteObject(c->font);
  c->font = made;
  if (c->colour) SetTextColor(c->dc, COLORREF(want.colour < 0 ? 0 : want.colour));
  read_metrics(c);
  return 1;
}

// Measures the text as one run; tabs and line ends get no special treatment here.
int gfx_text_width(gfx_context* c, const char* text) {
  if (!c || !text) return 0;
  const std::u16string w = utf8_counted_to_wide(text, -1);
  SIZE sz{};
  GetTextExtentPoint32W(c->ref_dc, reinterpret_cast<LPCWSTR>(w.data()), int(w.size()), &sz);
  return sz.cx;
}

int gfx_text_offset_at_x(gfx_context* c, const char* text, int x) {
  if (!c || !text) return 0;
  const char* end = std::strchr(text, '\n');
  const std::string line(text, end ? size_t(end - text) : std::strlen(text));
  // The longest prefix, whole characters only, whose width stays within x.
  size_t fit = 0, at = 0;
  // Each prefix is measured whole, from the start of the line, because tab stops depend on what
  // precedes them. Steps skip UTF-8 continuation bytes: for "aé" (3 bytes) the result can be 0, 1
  // or 3, never 2.
  while (at < line.size()) {
    size_t next = at + 1;
    while (next < line.size() && (uint8_t(line[next]) & 0xC0) == 0x80) ++next;
    const std::u16string w = utf8_counted_to_wide(line.data(), int(next));
    if (tabbed_width(c->ref_dc, w, 0, tab_stop(c)) > x) break;
    fit = next;
    at = next;
  }
  return int(fit);
}

// Returns the x where the text ends. Stops are counted from the text's own start, not from the
// window's edge.
int gfx_tabbed_text_end(gfx_context* c, int x, const char* text, int length) {
  if (!c || !text) return x;
  return x + tabbed_width(c->ref_dc, utf8_counted_to_wide(text, length), 0, tab_stop(c));
}

// A null context means the screen. An unset screen resolution counts as 96.
int gfx_dpi(const gfx_context* c, int horizontal) {
  const bool printer = c && (c->device_kind == GFX_PRINTER || c->device_kind == GFX_PRINTER_MEASURED);
  if (printer) return horizontal ? gfx_printer_dpi_x : gfx_printer_dpi_y;
  return horizontal ? (engine_screen.dpi_x > 0 ? engine_screen.dpi_x : 96)
                    : (engine_screen.dpi_y > 0 ? engine_screen.dpi_y : 96);
}

int gfx_cm_to_pixels(const gfx_context* c, double cm, int horizontal) {
  // Truncates to whole pixels: 1 cm at 300 dpi is 118.11, so 118. The small addition keeps a
  // product that falls just short of a whole number from losing a pixel.
  return int(cm * gfx_dpi(c, horizontal) / 2.54 + 1e-9);
}

// Width and height are in and out: the caller's values stay where no setting replaces them, as for
// screen and echo contexts without a fixed size.
void gfx_page_size(const gfx_context* c, int* width, int* height) {
  if (!c || !width || !height) return;
  if (c->fixed_width && c->fixed_height) {
    *width = c->fixed_width;
    *height = c->fixed_height;
    return;
  }
  if (c->echo || c->device_kind == GFX_SCREEN) return;
  const int printable_w = GetDeviceCaps(c->ref_dc, HORZRES), printable_h = GetDeviceCaps(c->ref_dc, VERTRES);
  const uint8_t flags = engine_settings.size_options[2];
  const int dx = gfx_dpi(c, 1), dy = gfx_dpi(c, 0);
  // The first matching flag wins: scaling by percent (800 at 50 gives 400, and 5 or less changes
  // nothing), then the full page, then separate dimensions. The full page is the printable area
  // less one inch each way: 2400 pixels at 300 dpi give 2100.
  if (flags & 0x10) {
    const int percent = print_scale_percent;
    if (percent > 5) {
      *width = *width * percent / 100;
      *height = *height * percent / 100;
    }
  } else if (flags & 0x08) {
    *width = printable_w - dx;
    *height = printable_h - dy;
  } else {
    // The dimensions are in inches, since they are multiplied by dots per inch. Each has its own
    // flag, so one can be set while the other keeps the caller's value.
    if ((flags & 0x01) && engine_settings.print_dimensions[0] > 0)
      *width = int(engine_settings.print_dimensions[0] * dx);
    if ((flags & 0x02) && engine_settings.print_dimensions[1] > 0)
      *height = int(engine_settings.print_dimensions[1] * dy);
  }
  if (*width > printable_w) *width = printable_w;
  if (*height > printable_h) *height = printable_h;
}
