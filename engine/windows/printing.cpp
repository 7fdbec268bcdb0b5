// Printer contexts, print documents, text print jobs and printed outputs.
#include "engine/windows/printing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/error.h"
#include "platform/win32/memory.h"
#include "platform/win32/printing.h"

namespace {

// Opens printer contexts and runs the one print job they share. For text, open_text_printer resets
// `job` and gfx_new_print_page starts the document and its pages as lines arrive;
// print_output_record instead swaps a printer context into the output's record and lets its
// callbacks prepare and draw a single page. close_printer ends both kinds, going by the job's
// flags to know what is still open. Because `job` and the printer resolution are globals, two jobs
// cannot run side by side.
constexpr int MSG_PAGE_NUMBER = 720;
constexpr int MSG_END_DOC_FAILED = 721;
constexpr int MSG_DOC_NOT_STARTED = 722;
constexpr int MSG_PRINTING = 723;
constexpr int MSG_SETTINGS_NOT_SAVED = 724;
constexpr int MSG_NO_DEVICE_MODE = 725;
constexpr int MSG_ORIENTATION_NOT_APPLIED = 726;
constexpr int MSG_OUTPUT_NOT_PRINTED = 727;
constexpr int PRINT_LOCK_MS = 5000;
// The print font of texts and the stamp font among the settings' fonts.
constexpr int TEXT_PRINT_FONT = 3;
constexpr int STAMP_FONT = 7;

// The one print job.
struct print_job {
  // Pages started so far; the number in a text page's header.
  int pages = 0;
  std::string title;
  std::string date_stamp;
  int printable_width = 0;  // text width between one-inch margins
  // Set once StartDocW has succeeded and cleared by close_printer.
  bool doc_started = false;
  // True between StartPage and EndPage, so that close_printer can end a page left open.
  bool page_open = false;
};
print_job job;

std::u16string wide(const char* text) { return utf8_counted_to_wide(text, -1); }
// The pointer belongs to `s`, so the string has to outlive its use; callers keep it in a named
// variable for that.
LPCWSTR w(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }

// Name, driver and port of the printer to open: the given or chosen one
// from "PrinterPorts", else the default printer of "windows"/"device".
struct printer_names {
  std::string name, driver, port;
};

// "winspool,Ne00:,15,45" gives four parts. There is at least one part, an empty one for an empty
// text, so callers may read parts[0] unchecked.
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    size_t comma = text.find(',', at);
    std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    parts.push_back(part);
    if (comma == std::string::npos) break;
    at = comma + 1;
    while (at < text.size() && text[at] == ' ') ++at;  // spaces after commas
  }
  return parts;
}

// The two profile entries are laid out differently: a "PrinterPorts" value begins with the driver
// and then the port, while "device" begins with the printer's name. A wanted printer without an
// entry falls through to the default one.
printer_names find_printer(const char* wanted) {
  printer_names p;
  char buffer[512];
  if (wanted && *wanted &&
      utf8_get_profile_string("PrinterPorts", wanted, "", buffer, sizeof buffer) > 0) {
    std::vector<std::string> parts = split_commas(buffer);
    p.name = wanted;
    p.driver = parts[0];
    p.port = parts.size() > 1 ? parts[1] : "";
    return p;
  }
  if (utf8_get_profile_string("windows", "device", "", buffer, sizeof buffer) > 0) {
    std::vector<std::string> parts = split_commas(buffer);
    p.name = parts[0];
    p.driver = parts.size() > 1 ? parts[1] : "";
    p.port = parts.size() > 2 ? parts[2] : "";
    return p;
  }
  // No default in the profile yet: the system names its default printer.
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  // With this flag PrintDlgW shows no dialog and only fills in the default printer's two memory
  // handles, which the caller has to free.
  pd.Flags = PD_RETURNDEFAULT;
  if (PrintDlgW(&pd)) {
    if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
      // The DEVNAMES offsets count characters from the start of the block, not bytes.
      auto text = [&](WORD offset) {
        std::u16string w16(reinterpret_cast<const char16_t*>(names) + offset);
        char out[512];
        wide_to_utf8_buffer(w16, out, sizeof out);
        return std::string(out);
      };
      p.driver = text(names->wDriverOffset);
      p.name = text(names->wDeviceOffset);
      p.port = text(names->wOutputOffset);
      GlobalUnlock(pd.hDevNames);
    }
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
  }
  return p;
}

// Without a name there is no printer, and null is returned. A null `mode` opens the device with
// its own defaults.
HDC create_printer_dc(const printer_names& p, const DEVMODEW* mode) {
  if (p.name.empty()) return nullptr;
  std::u16string driver = wide(p.driver.c_str()), name = wide(p.name.c_str()), port = wide(p.port.c_str());
  return CreateDCW(w(driver), w(name), w(port), mode);
}

void set_printer_resolution(HDC dc) {
  int x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
  // A context that reports no resolution counts as 72 dots per inch, which keeps the margins and
  // line positions from collapsing to zero.
  gfx_printer_dpi_x = x < 1 ? 72 : x;
  gfx_printer_dpi_y = y < 1 ? 72 : y;
}

// The header line of a new text page: title (or the stamp text), the date
// stamp after it, the page number at the right margin.
void print_page_header(gfx_context* c) {
  const print_settings s = current_print_settings();
  // Half an inch down, inside the one-inch top margin, so the header stays above the first text
  // line. At 600 dots per inch it starts at x 600, y 300.
  const int inch_x = gfx_printer_dpi_x, y = gfx_printer_dpi_y / 2;
  const char* title = !job.title.empty() ? job.title.c_str() : s.stamp_text;
  int x = inch_x;
  if (title && *title) {
    gfx_text_at(c, inch_x, y, 'L', 'T', title, nullptr);
    // The date starts past the title, the width of one "W" and another inch; without a title it
    // takes the left margin.
    x = inch_x + gfx_text_width(c, title) + gfx_text_width(c, "W") + inch_x;
  }
  if (s.date_stamp && !job.date_stamp.empty()) gfx_text_at(c, x, y, 'L', 'T', job.date_stamp.c_str(), nullptr);
  std::string number = format_text(message_text(MSG_PAGE_NUMBER), job.pages);
  gfx_text_at(c, inch_x + job.printable_width, y, 'R', 'T', number.c_str(), nullptr);
}

void start_text_page(gfx_context* c) {
  // The document is started by the first page, so a job that never prints a line leaves no empty
  // document.
  if (!job.doc_started && !start_print_doc(c)) return;
  if (job.page_open) {
    // Every page gets its font: the description is kept across the page end.
    font_desc kept = c->font_desc_current;
    EndPage(c->dc);
    if (c->font) {
      // The font is selected out of the context first, because GDI does not delete a font that is
      // still in use there.
      SelectObject(c->dc, GetStockObject(DEVICE_DEFAULT_FONT));
      DeleteObject(c->font);
      c->font = HFONT{};
    }
    std::memset(&c->font_desc_current, 0, sizeof c->font_desc_current);
    StartPage(c->dc);
    gfx_set_font(c, &kept, nullptr, 0, -1, 0, nullptr);
  } else {
    StartPage(c->dc);
    job.page_open = true;
  }
  SetBkMode(c->dc, TRANSPARENT);
  // Counted before the header is printed, as the header shows this number.
  ++job.pages;
  print_page_header(c);
  c->page_line = 0;
}

}  // namespace

// Windows goes on printing while this answers nonzero: code 0, no error, gives 1 and any error
// code gives 0, which stops the job.
int abort_print_proc(HDC, int code) { return code == 0 ? 1 : 0; }

// Serves three uses. With `parent` it shows the printer's set-up and returns null; with
// `printer_name` alone it tries the printer, takes over its resolution, stores the name as chosen
// and returns null as well. With neither it returns a ready printer context, a new one or `c` with
// a new device context. So null means failure only in the last use.
gfx_context* open_printer_context(gfx_context* c, const char* orientation, const char* printer_name, HWND parent,
                                  bool quiet) {
  gfx_forget_marker_font();
  const print_settings s = current_print_settings();
  printer_names p = find_printer(printer_name && *printer_name ? printer_name : s.printer_name);
  HDC dc = nullptr;
  if (orientation || parent) {
    // The context's present printer device goes before another is opened; both handles are cleared
    // so that a failed opening leaves null instead of a deleted handle.
    if (c && c->ref_dc && c->device_kind != GFX_SCREEN) {
      DeleteDC(c->ref_dc);
      c->dc = c->ref_dc = nullptr;
    }
    std::u16string name = wide(p.name.c_str());
    HANDLE printer{};
    bool opened = !p.name.empty() && OpenPrinterW(const_cast<LPWSTR>(w(name)), &printer, nullptr);
    DEVMODEW mode{};
    bool have_mode = opened && DocumentPropertiesW(parent, printer, const_cast<LPWSTR>(w(name)), &mode, nullptr,
                                                   DM_OUT_BUFFER) == IDOK;
    if (parent) {
      if (!have_mode) {
        if (opened) ClosePrinter(printer);
        report_numbered(LEVEL_RECOVER, MSG_NO_DEVICE_MODE);
        return nullptr;
      }
      LONG answer = DocumentPropertiesW(parent, printer, const_cast<LPWSTR>(w(name)), &mode, &mode,
                                        DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
      // A cancelled set-up counts as saved: nothing is written and no message follows.
      bool saved = answer != IDOK || DocumentPropertiesW(parent, printer, const_cast<LPWSTR>(w(name)), nullptr, &mode,
                                                         DM_IN_BUFFER | DM_UPDATE) >= 0;
      ClosePrinter(printer);
      if (!saved) report_numbered(LEVEL_RECOVER, MSG_SETTINGS_NOT_SAVED);
      return nullptr;
    }
    if (have_mode) {
      // The driver heeds dmOrientation only when its bit in dmFields is set.
      mode.dmFields |= DM_ORIENTATION;
      // Only the first letter counts, and anything but L means portrait.
      mode.dmOrientation = (orientation[0] == 'L' || orientation[0] == 'l') ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      dc = create_printer_dc(p, &mode);
    } else {
      if (!quiet) report_numbered(LEVEL_ERROR, MSG_ORIENTATION_NOT_APPLIED);
      // The job still goes ahead in the printer's own orientation; only a message tells of it, and
      // `quiet` drops that.
      dc = create_printer_dc(p, nullptr);
    }
    if (opened) ClosePrinter(printer);
    if (!dc && !quiet) progress_status(0, "%s", "");
  } else {
    dc = create_printer_dc(p, nullptr);
  }
  if (dc) set_printer_resolution(dc);
  if (printer_name) {
    // The device was opened only for its resolution.
    if (dc) DeleteDC(dc);
    set_chosen_printer(printer_name);
    return nullptr;
  }
  if (!dc) return nullptr;
  if (c) {
    c->dc = c->ref_dc = dc;
  } else {
    c = gfx_open_window(HWND{}, dc, dc);
    if (!c) {
      // No context took over the device, so it is released here.
      DeleteDC(dc);
      return nullptr;
    }
  }
  c->acquisition = GFX_GIVEN;
  c->device_kind = GFX_PRINTER;
  gfx_apply_colour_mode(c);
  return c;
}

// An output may choose its own orientation only while the setting is 0, the printer's default.
// Reopening replaces the device context, so this has to come before start_print_doc: a document
// begun on the old one would be lost.
void prepare_printer_context(gfx_context* c, const char* orientation) {
  if (!c) return;
  if (c->device_kind == GFX_PRINTER && !c->echo && current_print_settings().orientation == 0)
    open_printer_context(c, orientation, nullptr, HWND{}, true);
  // A failed reopening leaves c->dc null, hence the test.
  if (c->dc) SetBkMode(c->dc, TRANSPARENT);
}

// Starts the document but no page; StartPage is left to the caller, and page_open is cleared to
// match.
int start_print_doc(gfx_context* c) {
  if (!c || !c->dc) return 0;
  static const std::u16string name = u"Trevik";
  DOCINFOW doc{sizeof(DOCINFOW), w(name), nullptr, nullptr, 0};
  // The abort procedure is set before the document starts, so that it covers the whole job. Both
  // calls report failure with zero or less.
  if (SetAbortProc(c->dc, reinterpret_cast<ABORTPROC>(abort_print_proc)) <= 0 || StartDocW(c->dc, &doc) <= 0) {
    progress_status(0, "%s", "");
    report_numbered(LEVEL_RECOVER, MSG_DOC_NOT_STARTED);
    return 0;
  }
  job.doc_started = true;
  job.page_open = false;
  progress_status(0, "%s", message_text(MSG_PRINTING));
  return 1;
}

void close_printer(gfx_context* c, bool end_page) {
  if (!c || !c->dc) {
    report_message(LEVEL_INTERNAL, "%s", "close_printer");
    return;
  }
  bool ended = true;
  DWORD error = 0;
  if (job.doc_started) {
    // The flag covers pages recorded in `job`; `end_page` is for a caller that started its page
    // without recording it.
    if (end_page || job.page_open) EndPage(c->dc);
    if (EndDoc(c->dc) <= 0) {
      ended = false;
      // Read at once, before closing the context makes further system calls that could replace the
      // error.
      error = GetLastError();
    }
  }
  job.doc_started = job.page_open = false;
  // The context goes before the report, which may leave this call.
  gfx_close(c);
  gfx_forget_marker_font();
  progress_status(0, "%s", "");
  if (!ended) report_numbered(LEVEL_RECOVER, MSG_END_DOC_FAILED, int(error));
}

// The date and time as the stamps show them, in English whatever the system's language.
std::string print_timestamp_of(const std::tm& when) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // ctime's weekday, month and day, as its first ten characters.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d", days[((when.tm_wday % 7) + 7) % 7],
                months[((when.tm_mon % 12) + 12) % 12], when.tm_mday);
  int hour = when.tm_hour;
  const char* half = hour < 12 ? "AM" : "PM";
  // The hour after midnight and after noon is 12 on a 12-hour clock.
  hour %= 12;
  // 0:07 becomes 12:07AM, 12:30 stays 12:30PM and 13:05 becomes 1:05PM.
  if (hour == 0) hour = 12;
  char rest[48];
  std::snprintf(rest, sizeof rest, ", %d %d:%2.2d%s", when.tm_year + 1900, hour, when.tm_min, half);
  return std::string(text) + rest;
}

std::string make_print_timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return print_timestamp_of(local);
}

// Still valid after close_printer, which clears only the flags; the count returns to zero when the
// next job has opened its printer.
int print_job_pages() { return job.pages; }

namespace {

// The user may ask to see the print options before each job; false when
// they were cancelled.
bool print_options_accepted(output_record* record) {
  // With the setting off the dialog is not opened at all. Callers ask this before they open the
  // printer, because the dialog can change the printer and the orientation.
  return !current_print_settings().ask_dialog || print_options_dialog(record) != 0;
}

gfx_context* open_text_printer_now(const char* title, const font_desc* font) {
  const print_settings s = current_print_settings();
  // Text is opened in portrait for every setting but landscape, the printer's default included.
  gfx_context* c = open_printer_context(nullptr, s.orientation == 1 ? "L" : "P", nullptr, HWND{}, false);
  if (!c) return nullptr;
  // The job is reset only once the printer is open, so a failed opening leaves the earlier job's
  // page count.
  job = print_job{};
  job.title = title ? title : "";
  c->device_kind = GFX_PRINTER;
  job.date_stamp = make_print_timestamp();
  SetBkMode(c->dc, TRANSPARENT);
  // The font comes before the measuring below, which needs its line height.
  gfx_set_font(c, font ? font : &engine_settings.fonts[TEXT_PRINT_FONT], nullptr, 0, -1, 0, nullptr);
  const int line_height = std::max(1, c->line_height);
  // One inch is kept free on each side: 5100 dots at 600 per inch leave 3900. In the same way a
  // height of 6600 with lines of 100 gives (6600 - 1200) / 100 = 54 lines a page.
  job.printable_width = GetDeviceCaps(c->dc, HORZRES) - 2 * gfx_printer_dpi_x;
  c->lines_per_page = std::max(1, (GetDeviceCaps(c->dc, VERTRES) - 2 * gfx_printer_dpi_y) / line_height);
  c->page_line = c->lines_per_page;  // the first line starts a page
  return c;
}

}  // namespace

gfx_context* open_text_printer(const char* title, const font_desc* font, output_record* record) {
  if (!print_options_accepted(record)) return nullptr;
  return open_text_printer_now(title, font);
}

// Prints one line of a text job, or a part of one, and starts a page first when needed. A leading
// form feed forces a new page, a negative `x` centres the text, and a start at or past the right
// margin prints nothing. Lines are not wrapped. With `advance` false the next call goes on in the
// same line.
void gfx_new_print_page(gfx_context* c, const char* text, int length, int x, bool advance) {
  if (!c || !c->dc) return;
  if (!text) length = 0;
  if (length > 0 && text[0] == '\f') {
    ++text;
    --length;
    start_text_page(c);
  } else if (c->page_line >= c->lines_per_page) {
    start_text_page(c);
  }
  if (length > 0 && x < job.printable_width) {
    const int inch_x = gfx_printer_dpi_x;
    const int y = gfx_printer_dpi_y + c->page_line * std::max(1, c->line_height);
    // The text is given by its length and need not end there, while the drawing calls take a
    // terminated string.
    std::string line(text, size_t(length));
    if (x < 0) {
      gfx_text_at(c, inch_x + (job.printable_width - gfx_text_width(c, line.c_str())) / 2, y, 'L', 'T',
                  line.c_str(), nullptr);
    } else {
      // Tabs go to stops every tab width of average characters.
      const int stop = std::max(1, c->ave_width) * std::max(1, gfx_tab_width);
      const int start = inch_x + x;
      int at_x = start;
      size_t from = 0;
      for (;;) {
        size_t tab = line.find('\t', from);
        std::string part = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        if (!part.empty()) {
          gfx_text_at(c, at_x, y, 'L', 'T', part.c_str(), nullptr);
          at_x += gfx_text_width(c, part.c_str());
        }
        if (tab == std::string::npos) break;
        // Moves to the next stop strictly to the right. With stops every 80 dots from 600, a
        // position of 650 goes to 680, and 680 itself goes on to 760.
        at_x = start + ((at_x - start) / stop + 1) * stop;
        from = tab + 1;
      }
    }
  }
  // A call without text still counts a line, which is how a blank one is made.
  if (advance) ++c->page_line;
}

void print_page_stamp(gfx_context* c) {
  if (!c || !c->dc) return;
  const print_settings s = current_print_settings();
  // Set first, because the position and the gap below use this font's line height and character
  // width.
  gfx_set_font(c, &engine_settings.fonts[STAMP_FONT], nullptr, 0, -1, 0, nullptr);
  // The stamp is placed from the printable area's own corner, so a shift left by earlier drawing
  // has to be undone.
  SetViewportOrgEx(c->dc, 0, 0, nullptr);
  const int printable_h = GetDeviceCaps(c->dc, VERTRES);
  const int limit = printable_h - gfx_cm_to_pixels(c, 0.1, 0);
  const int min_left = gfx_cm_to_pixels(c, 0.3, 1);
  int baseline, x;
  if (s.stamp_at_bottom) {
    baseline = limit;
    x = min_left;
  } else {
    // One stamp line below the output, but not lower than the limit: height 3000, top 600 and a
    // line of 50 give 3650.
    baseline = std::min(limit, c->fixed_height + c->page_top + c->line_height);
    x = std::max(min_left, c->page_left);
  }
  if (s.stamp_text) {
    gfx_text_at(c, x, baseline, 'L', 'B', s.stamp_text, nullptr);
    // The date follows two average characters after the text; without a text it starts at the left
    // position itself.
    x += gfx_text_width(c, s.stamp_text) + 2 * c->ave_width;
  }
  if (s.date_stamp) gfx_text_at(c, x, baseline, 'L', 'B', make_print_timestamp().c_str(), nullptr);
}

int print_output_record(output_record* record, bool quiet) {
  if (!record) return 0;
  // Cancelled options print nothing, and that is no failure.
  if (!print_options_accepted(record)) return 0;
  gfx_context* c = open_text_printer_now(nullptr, &engine_settings.fonts[TEXT_PRINT_FONT]);
  int printed = 0;
  if (c) {
    // Printing goes on when the lock is not obtained in time; `locked` makes sure that only a lock
    // really held is given back.
    bool locked = record->drawable && lock_output(record, PRINT_LOCK_MS, false);
    gfx_context* kept = record->context;
    record->printing = 1;
    // For the length of the job the record's callbacks draw into the printer's context instead of
    // the output's own.
    record->context = c;
    // The output is put back as it was whatever the printer reports.
    auto restore = [&] {
      record->context = kept;
      record->printing = 0;
      if (locked) unlock_output(record);
    };
    try {
      // The document is not started here: prepare has to have done it, or no page is begun. c->dc
      // is tested after prepare because prepare_printer_context can leave it null.
      if (record->prepare && record->prepare(record) && c->dc && job.doc_started && StartPage(c->dc) > 0) {
        job.page_open = true;
        ++job.pages;
        print_page_stamp(c);
        // The origin moves to the output's place on the page, so draw can work from 0, 0. The
        // stamp comes before this, as it resets the origin.
        SetViewportOrgEx(c->dc, c->page_left, c->page_top, nullptr);
        if (record->draw) record->draw(record);
        SetViewportOrgEx(c->dc, 0, 0, nullptr);
        printed = EndPage(c->dc) > 0 ? 1 : 0;
        // Cleared here so that close_printer does not end the page a second time; if draw throws,
        // the flag is still set and close_printer ends the page.
        job.page_open = false;
      }
    } catch (...) {
      // The record gets its own context back before the printer's is closed, so it does not point
      // to a closed one. The exception then goes on to the caller.
      restore();
      close_printer(c, false);
      throw;
    }
    restore();
    close_printer(c, false);
  }
  if (!printed && !quiet) report_numbered(LEVEL_RECOVER, MSG_OUTPUT_NOT_PRINTED);
  return printed;
}
