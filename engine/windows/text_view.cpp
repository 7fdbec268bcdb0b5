// Text output windows: appending keeps a line index beside the buffer, so
// painting and scrolling a long output never scan it from the start; one
// invalidation serves a burst of appends.
#include "engine/windows/text_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/output_window.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/memory.h"

// Keeps a growing text with the offsets of its line starts and shows, selects, copies, saves and
// prints it in an output window. Appending only grows the text and sets a flag; the next paint
// turns the flag into a scroll position and draws the visible rows. The view lives in the tail of
// an output record, whose lock keeps printing and closing apart, and the window is tied to that
// record at WM_CREATE. A name picked with the mouse becomes the workbench variable on release.
// This hook, when set, supplies the export path in place of the file dialog.
const char* (*text_view_save_name)(HWND owner) = nullptr;

namespace {

constexpr int MSG_SAVE_FAILED = 1742;
constexpr int MSG_SAVE_TITLE = 1741;
constexpr int MSG_NOT_PRINTED = 727;
constexpr int TEXT_FILE_TYPE = 25;

// The save dialog of text outputs: text files only, overwriting confirmed.
const char* ask_save_name(int title) {
  // A set of file types is a bit mask: type 25 is bit 25, or 0x2000000.
  const uint32_t text_files = uint32_t{1} << TEXT_FILE_TYPE;
  return file_dialog(message_text(title), "", 3, text_files, 0, text_files, 0, nullptr, "txt");
}
constexpr UINT NOTIFY_PRESS = WM_USER + 1;
// Counted in average character widths. Drawing, hit testing and the selection rectangle all use it
// and must agree, or the highlight would drift from the text after a tab. draw_text_output goes by
// gfx_tab_width instead.
constexpr int DEFAULT_TAB_WIDTH = 8;
constexpr int TEXT_LOCK_MS = 5000;

int32_t line_count(const text_view* v) { return static_cast<int32_t>(v->line_starts.size()); }

int32_t line_start(const text_view* v, int32_t line) {
  // One past the last line gives the end of the text, so line_length can ask for line + 1 without
  // a special case for the last line.
  if (line >= line_count(v)) return static_cast<int32_t>(v->text.size());
  return v->line_starts[size_t(line)];
}

// Bytes of the line without its "\n" (and a "\r" before it).
int32_t line_length(const text_view* v, int32_t line) {
  // For "ab\r\n" at offset 0 the next line starts at 4, so `end` is 3, the "\n"; the "\r" before
  // it moves it to 2 and the length is 2.
  int32_t start = line_start(v, line), end = line_start(v, line + 1) - 1;
  if (end > start && v->text[size_t(end - 1)] == '\r') --end;
  return end > start ? end - start : 0;
}

// The line holding byte `offset`.
int32_t line_of_offset(const text_view* v, int32_t offset) {
  auto it = std::upper_bound(v->line_starts.begin(), v->line_starts.end(), offset);
  return it == v->line_starts.begin() ? 0 : static_cast<int32_t>(it - v->line_starts.begin()) - 1;
}

// Measures with the view's own font selected, since the window's context comes with the system
// font. It has to run again if the font changes.
void measure_font(text_view* v) {
  HDC dc = GetDC(v->window);
  HGDIOBJ old = v->font_handle ? SelectObject(dc, v->font_handle) : nullptr;
  TEXTMETRICW metrics{};
  win_get_text_metrics(dc, &metrics);
  // Line height and average width are divisors later on, so neither may be 0.
  v->line_height = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
  v->average_width = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
  SIZE m{0, 0};
  utf8_text_extent(dc, "M", 1, &m);
  // Kept in a byte by the record it belongs to.
  v->scroll_unit = (5 * m.cx) & 0xFF;
  // on_hscroll divides the window's width by this unit, so a 0 left by the mask is raised to 1.
  if (v->scroll_unit <= 0) v->scroll_unit = 1;
  if (old) SelectObject(dc, old);
  ReleaseDC(v->window, dc);
}

int visible_lines_of(const text_view* v) {
  RECT client;
  GetClientRect(v->window, &client);
  // Counts whole lines: 100 pixels at 16 per line give 6, and the cut-off seventh is drawn by
  // paint in addition.
  return client.bottom / v->line_height;
}

void append_line(text_view* v, const char* line, size_t length) {
  const int32_t used = static_cast<int32_t>(v->text.size());
  // Reserves TEXT_GROWTH bytes beyond the need, so a long series of appends moves the buffer
  // seldom. A move is harmless to the index, which holds offsets and not pointers.
  if (size_t(used) + length + 2 > size_t(v->buffer_size)) {
    v->buffer_size = static_cast<int32_t>(used + length + TEXT_GROWTH);
    v->text.reserve(size_t(v->buffer_size));
  }
  // Must be the size before the text grows, for that is where the new line begins. Offsets are
  // 32-bit, so the text has to stay below 2 GB.
  v->line_starts.push_back(used);
  v->text.append(line, length);
  v->text.push_back('\n');
}

void invalidate_once(text_view* v) {
  // The flag stays set until paint clears it, so ten appends before the next paint cause one
  // invalidation.
  if (v->repaint_pending || !v->window) return;
  v->repaint_pending = true;
  InvalidateRect(v->window, nullptr, TRUE);
}

void set_vertical_bar(text_view* v) {
  const int32_t lines = line_count(v);
  // first_line takes over the position that set_scroll_bar returns, so the drawn text and the bar
  // agree after the line count or window height has changed.
  int32_t top = set_scroll_bar(v->window, SB_VERT, 0, lines, v->visible_lines, v->first_line);
  if (top < 0) top = 0;
  v->first_line = top;
}

void draw_line(HDC dc, const text_view* v, int32_t line, int y) {
  const char* text = v->text.data() + line_start(v, line);
  const int32_t length = line_length(v, line);
  const int tab_step = v->average_width * DEFAULT_TAB_WIDTH;
  // Starts left of the window by the scrolled distance, which shifts the whole line including its
  // tab stops.
  int x = -v->scroll_unit * v->horizontal;
  int32_t i = 0;
  while (i < length) {
    int32_t run = i;
    while (run < length && text[run] != '\t') ++run;
    if (run > i) {
      utf8_text_out(dc, x, y, text + i, run - i);
      // The run's measured width, not its byte count, moves x on to the next run.
      SIZE size{0, 0};
      utf8_text_extent(dc, text + i, run - i, &size);
      x += size.cx;
    }
    if (run < length) {
      const int origin = -v->scroll_unit * v->horizontal;
      // Goes to the next stop, measured from the scrolled line start. With a step of 64 and origin
      // 0, x = 20 goes to 64, while x = 64, already on a stop, goes a whole step to 128.
      x = origin + ((x - origin) / tab_step + 1) * tab_step;
      ++run;
    }
    i = run;
  }
}

// Pixel rectangle of the bytes [from, to) of one line.
RECT part_rect(HDC dc, const text_view* v, int32_t line, int32_t from, int32_t to) {
  const int32_t start = line_start(v, line);
  const char* text = v->text.data() + start;
  const int tab_step = v->average_width * DEFAULT_TAB_WIDTH;
  const int origin = -v->scroll_unit * v->horizontal;
  RECT r;
  r.top = (line - v->first_line) * v->line_height;
  r.bottom = r.top + v->line_height;
  // Both edges are measured from the start of the line and not from each other, because the width
  // of a tab depends on where it begins.
  r.left = origin + text_width_with_tabs(dc, text, from - start, tab_step);
  r.right = origin + text_width_with_tabs(dc, text, to - start, tab_step);
  return r;
}

void invert_selection(HDC dc, const text_view* v) {
  int32_t from = v->selection_start, to = v->selection_end;
  // During a drag to the left the end lies before the start. Only the local copies are swapped,
  // since the view still needs the direction.
  if (from > to) std::swap(from, to);
  if (from == to) return;
  const int32_t last_visible = v->first_line + v->visible_lines;
  // Includes the partly visible row, as paint does; the lines above the window are skipped in the
  // loop.
  for (int32_t line = line_of_offset(v, from); line <= line_of_offset(v, to) && line <= last_visible; ++line) {
    if (line < v->first_line) continue;
    const int32_t start = line_start(v, line), end = start + line_length(v, line);
    // Cuts the selection to this line's text. Of a selection over three lines the first gives its
    // tail, the middle one its whole text and the last its head.
    RECT r = part_rect(dc, v, line, from > start ? from : start, to < end ? to : end);
    InvertRect(dc, &r);
  }
}

// An empty BeginPaint and EndPaint pair clears the update region. Without it the system would send
// WM_PAINT again at once, over and over, for a window that cannot be drawn now.
void validate(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}

// Works off the flags left by appends and size changes, then draws the rows and inverts the
// selection. Once begin_output_paint has succeeded, each way out has to pass end_output_draw.
void paint(text_view* v) {
  output_record* r = v->record;
  // Refused while the output prints or is built elsewhere: it paints later.
  if (!begin_output_paint(r, v->window)) {
    validate(v->window);
    return;
  }
  if (!r->context) {
    end_output_draw(r);
    validate(v->window);
    return;
  }
  HDC dc = r->context->dc;
  // Cleared before the text is drawn, so an append from here on asks for a paint of its own.
  v->repaint_pending = false;
  HGDIOBJ old = v->font_handle ? SelectObject(dc, v->font_handle) : nullptr;
  if (v->scroll_to_end) {
    v->scroll_to_end = false;
    v->visible_lines = visible_lines_of(v);
    const int32_t lines = line_count(v);
    // Puts the last line at the bottom: 100 lines with 30 visible start at 70, and a text that
    // fits starts at 0.
    int32_t top = lines > v->visible_lines ? lines - v->visible_lines : 0;
    v->first_line = top;
    // A jump to the end drops the selection.
    v->selection_start = v->selection_end = 0;
    set_scroll_bar(v->window, SB_VERT, 0, lines, v->visible_lines, top);
  }
  // Layout waits until painting because lines and window height may change many times before it;
  // here they are counted once.
  if (v->relayout) {
    v->relayout = false;
    v->visible_lines = visible_lines_of(v);
    set_vertical_bar(v);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, engine_colours.window_text);
  const int32_t lines = line_count(v);
  // The "<=" draws one row more than fits whole, which fills the strip at the bottom of the
  // window.
  for (int32_t line = v->first_line, row = 0; line < lines && row <= v->visible_lines; ++line, ++row)
    draw_line(dc, v, line, row * v->line_height);
  // Comes after the text because it inverts the pixels already drawn.
  invert_selection(dc, v);
  if (old) SelectObject(dc, old);
  if (r->hatched) gfx_hatch_window(v->window, r->context);
  end_output_draw(r);
}

void scroll_to(text_view* v, int32_t line) {
  const int32_t lines = line_count(v);
  // The upper limit goes first and 0 second: 10 lines in a window of 30 give -20 here, which the
  // next line raises to 0.
  if (line > lines - v->visible_lines) line = lines - v->visible_lines;
  if (line < 0) line = 0;
  const int32_t delta = v->first_line - line;
  if (delta == 0) return;
  v->first_line = line;
  // A step of one line moves the pixels and repaints just the uncovered strip. With a selection,
  // or over a longer way, the whole window is drawn again.
  if ((delta == 1 || delta == -1) && v->selection_start == v->selection_end)
    ScrollWindow(v->window, 0, delta * v->line_height, nullptr, nullptr);
  else
    InvalidateRect(v->window, nullptr, TRUE);
  set_scroll_position(v->window, SB_VERT, v->first_line, lines);
}

void on_vscroll(text_view* v, WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case SB_LINEUP: scroll_to(v, v->first_line - 1); break;
    case SB_LINEDOWN:
      if (v->first_line + v->visible_lines < line_count(v)) scroll_to(v, v->first_line + 1);
      break;
    // A page is one line less than the window shows, so with 30 visible lines the old top line
    // stays in view at the bottom.
    case SB_PAGEUP: scroll_to(v, v->first_line - (v->visible_lines - 1)); break;
    case SB_PAGEDOWN: scroll_to(v, v->first_line + (v->visible_lines - 1)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_to(v, scroll_thumb_position(wparam, 0, line_count(v))); break;
    default: break;
  }
}

void on_hscroll(text_view* v, WPARAM wparam) {
  RECT client;
  GetClientRect(v->window, &client);
  // The horizontal position counts steps of scroll_unit pixels, so the page is expressed in those
  // steps too.
  const int page = client.right / v->scroll_unit;
  int32_t h = v->horizontal;
  switch (LOWORD(wparam)) {
    case SB_LINELEFT: h -= 1; break;
    case SB_LINERIGHT: h += 1; break;
    case SB_PAGELEFT: h -= page - 1; break;
    case SB_PAGERIGHT: h += page - 1; break;
    case SB_THUMBPOSITION: h = static_cast<int16_t>(HIWORD(wparam)); break;
    default: return;
  }
  if (h < 0) h = 0;
  if (h == v->horizontal) return;
  const int delta = v->horizontal - h;
  v->horizontal = h;
  if (delta == 1 || delta == -1)
    ScrollWindow(v->window, delta * v->scroll_unit, 0, nullptr, nullptr);
  else
    InvalidateRect(v->window, nullptr, TRUE);
  SetScrollPos(v->window, SB_HORZ, h, TRUE);
}

// The byte under a point of the client area.
int32_t offset_at(text_view* v, int x, int y) {
  // A point above the window counts as the first visible row, one below the text as the last line,
  // and an empty text gives offset 0. A drag with the mouse captured does reach such points.
  int32_t line = v->first_line + (y < 0 ? 0 : y / v->line_height);
  if (line >= line_count(v)) line = line_count(v) - 1;
  if (line < 0) return 0;
  HDC dc = GetDC(v->window);
  HGDIOBJ old = v->font_handle ? SelectObject(dc, v->font_handle) : nullptr;
  const int32_t start = line_start(v, line);
  // Adding the scrolled distance turns the window's x into a distance from the line's start. The
  // fit stops at a whole character, so the offset does not fall inside a UTF-8 sequence.
  int fit = utf8_text_fit_count(dc, x + v->scroll_unit * v->horizontal, v->average_width * DEFAULT_TAB_WIDTH,
                                v->text.data() + start, line_length(v, line));
  if (old) SelectObject(dc, old);
  ReleaseDC(v->window, dc);
  return start + fit;
}

void select_name_at(text_view* v, int x, int y) {
  // Without text `selecting` stays false, so the moves and the release that follow change nothing.
  if (line_count(v) == 0) return;
  const int32_t offset = offset_at(v, x, y);
  int32_t start = offset, end = offset;
  word_bounds_at(v->text.c_str(), offset, -1, &start, &end);
  v->selection_start = start;
  v->selection_end = end;
  // A drag extends the selection from the start of the name and not from the pressed character.
  v->selection_anchor = start;
  v->selecting = true;
  InvalidateRect(v->window, nullptr, TRUE);
}

bool put_on_clipboard(HWND owner, const std::u16string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // Clipboard data must be a movable block; the extra unit is the closing null.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  bool ok = false;
  if (block) {
    auto* out = static_cast<char16_t*>(GlobalLock(block));
    memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    // Once SetClipboardData succeeds the system owns the block, and freeing it here would destroy
    // the clipboard's data. Only a refused block is still ours.
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

// Command 492: nothing while frozen or while the output cannot be had;
// otherwise the output is unlinked and its owner (or the view) frees it.
void close_view(text_view* v) {
  output_record* r = v->record;
  if (v->frozen) return;
  if (!lock_output(r, TEXT_LOCK_MS, true)) return;
  // Both flags are cleared while the lock is held, so nobody holding the lock sees the output half
  // closed. The lock is given back before the record is detached.
  v->drawable = false;
  r->drawable = 0;
  unlock_output(r);
  detach_output_record(r, true);
  // Either way the view and its record may be gone afterwards, so callers must not touch them once
  // close_view has returned.
  if (v->close_action)
    v->close_action(v);
  else
    free_text_view(v);
}

// A view in the tail of a new output record of kind 0.
text_view* new_view(const char* title, const font_desc* font) {
  output_record* r = new_output_record(sizeof(text_view), OUTPUT_KIND_TEXT);
  if (!r) return nullptr;
  // The view is built inside the record's own memory, which was asked for with sizeof(text_view).
  // It is therefore never deleted by itself; delete_view runs the destructor and frees the record.
  auto* v = new (output_tail(r)) text_view;
  v->record = r;
  v->title = title ? title : "";
  if (font) {
    // Copied, so the caller's font record need not outlive the call.
    v->font = *font;
    v->has_font = true;
  }
  set_output_title(r, v->title.c_str());
  r->draw = draw_text_output;
  return v;
}

void delete_view(text_view* v) {
  // The record is fetched first and freed last, because the view lies inside it.
  output_record* r = v->record;
  if (v->font_handle) DeleteObject(v->font_handle);
  v->~text_view();
  free_output_record(r);
}

// What every new window needs once it exists.
void finish_open(text_view* v) {
  v->record->window = v->window;
  HDC dc = GetDC(v->window);
  // The font needs the window's device context, so it is made here and not in new_view.
  // measure_font must follow it, and visible_lines_of divides by the line height found there.
  if (v->has_font) v->font_handle = create_font_from_spec(dc, &v->font, 0);
  ReleaseDC(v->window, dc);
  measure_font(v);
  SetScrollRange(v->window, SB_VERT, 0, 0, FALSE);
  SetScrollRange(v->window, SB_HORZ, 0, 0, FALSE);
  v->visible_lines = visible_lines_of(v);
  RECT client{};
  GetClientRect(v->window, &client);
  v->record->client_width = client.right;
  v->record->client_height = client.bottom;
  // Comes last: by now the font, the measurements and the client size that drawing relies on are
  // set.
  set_output_drawable(v->record);
}

// Bytes from 0x80 up count as name characters, so names with letters outside ASCII are not cut
// inside a UTF-8 sequence.
bool name_char(unsigned char c) { return (lang_class_table()[c] & 0x20) != 0 || c >= 0x80; }

}  // namespace

text_view* text_view_of(HWND window) {
  output_record* r = output_of_window(window);
  // The kind is checked before the cast, since the tail of another kind of output holds another
  // type. A window not yet tied to a record gives null.
  return r && r->kind == OUTPUT_KIND_TEXT ? static_cast<text_view*>(output_tail(r)) : nullptr;
}

text_view* open_text_view(const char* title, HWND parent, RECT r, const font_desc* font) {
  text_view* v = new_view(title, font);
  if (!v) return nullptr;
  const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE;
  // The record travels as the creation parameter, and text_proc ties it to the window at
  // WM_CREATE, before this call returns and v->window is set.
  v->window = utf8_create_window(0, "Trevik_text", v->title.c_str(), style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, v->record);
  if (!v->window) {
    delete_view(v);
    return nullptr;
  }
  finish_open(v);
  return v;
}

text_view* open_hosted_text_view(const char* title, const font_desc* font) {
  text_view* v = new_view(title, font);
  if (!v) return nullptr;
  v->window = create_output_window(v->record, u"Trevik_text", v->title.c_str(), 0, 0, 0, 0, WS_VSCROLL | WS_HSCROLL);
  if (!v->window) {
    delete_view(v);
    return nullptr;
  }
  finish_open(v);
  return v;
}

// Cuts the text at "\n" and stores each piece as a line of its own. A final "\n" opens no further
// line: "a\n" gives one line and "a\n\n" two. An append never continues the previous line. The
// result is the size of the whole text in bytes, 0 for a null view.
int text_view_append(text_view* v, const std::string& text, int scroll_to_end) {
  if (!v) return 0;
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    append_line(v, text.data() + from, nl - from);
    from = nl + 1;
  }
  // Only flags are set here; paint moves to the end or lays out again when it next runs.
  if (scroll_to_end)
    v->scroll_to_end = true;
  else
    v->relayout = true;
  invalidate_once(v);
  return static_cast<int>(v->text.size());
}

int text_view_vprintf(int, text_view* v, int scroll_to_end, const char* format, va_list args) {
  if (!v || !format) return 0;
  return text_view_append(v, format_text_v(format, args), scroll_to_end);
}

int text_view_printf(int size_hint, text_view* v, int scroll_to_end, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int used = text_view_vprintf(size_hint, v, scroll_to_end, format, args);
  va_end(args);
  return used;
}

int32_t text_view_line_count(const text_view* v) { return v ? line_count(v) : 0; }

std::u16string text_view_copy_text(const text_view* v) {
  int32_t from = v->selection_start, to = v->selection_end;
  if (from > to) std::swap(from, to);
  // An empty selection stands for the whole text.
  if (from == to) {
    from = 0;
    to = static_cast<int32_t>(v->text.size());
  }
  std::string part;
  part.reserve(size_t(to - from) + size_t(line_count(v)));
  for (int32_t i = from; i < to; ++i) {
    char c = v->text[size_t(i)];
    // A "\n" without "\r" before it gets one, as clipboard text expects, while an existing pair
    // stays as it is: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (c == '\n' && (i == 0 || v->text[size_t(i - 1)] != '\r')) part.push_back('\r');
    part.push_back(c);
  }
  return plat_utf8_to_utf16(part);
}

int text_view_save(const text_view* v, const char* path) {
  // A null path takes the same way as a file that cannot be opened: a message and the result 0.
  FILE* file = path ? fopen(path, "w") : nullptr;
  if (!file) {
    report_numbered(LEVEL_RECOVER, MSG_SAVE_FAILED, path ? path : "");
    return 0;
  }
  fwrite(v->text.data(), 1, v->text.size(), file);
  fclose(file);
  return 1;
}

// Narrows down in steps: first the field between tabs or line ends, without its outer spaces, then
// a "#...#" or quoted token around the position, and otherwise the run of name characters with its
// subscripts. The result is the range from `start` up to but not including `end`, and it can be
// empty. A negative limit means that the text ends at its null.
void word_bounds_at(const char* text, int32_t position, int32_t limit, int32_t* start, int32_t* end) {
  const int32_t length = limit >= 0 ? limit : static_cast<int32_t>(strlen(text));
  if (position > length) position = length;
  // The end of the text counts as a field end, so the scan to the right stops at `length`.
  auto field_end = [&](int32_t i) { return i >= length || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'; };
  int32_t field_from = position;
  while (field_from > 0 && !field_end(field_from - 1)) --field_from;
  int32_t field_to = position;
  while (!field_end(field_to)) ++field_to;
  while (field_from < field_to && text[field_from] == ' ') ++field_from;
  while (field_to > field_from && text[field_to - 1] == ' ') --field_to;
  // A position in the trimmed spaces moves to the nearer end of the field, so a click on the
  // padding still finds the name beside it.
  if (position < field_from) position = field_from;
  if (position > field_to) position = field_to;
  // A "#...#" token, or a quoted name, taken whole.
  for (char mark : {'#', '"'}) {
    // Offset of the mark that opened the current token, or -1 between tokens.
    int32_t open = -1;
    for (int32_t i = field_from; i < field_to; ++i) {
      // A quote after a backslash belongs to the name and neither opens nor closes it.
      if (text[i] != mark || (mark == '"' && i > field_from && text[i - 1] == '\\')) continue;
      if (open < 0) {
        open = i;
      } else {
        // Both marks belong to the token, so a click on either of them takes it whole.
        if (position >= open && position <= i) {
          *start = open;
          *end = i + 1;
          return;
        }
        // The pair is used up, and the next mark opens a new one. In "a" b "c" the b between the
        // quoted names is thus not taken for quoted text.
        open = -1;
      }
    }
  }
  int32_t from = position, to = position;
  while (from > field_from && name_char(static_cast<unsigned char>(text[from - 1]))) --from;
  while (to < field_to && name_char(static_cast<unsigned char>(text[to]))) ++to;
  // A name starts at a starting character: leading continuation-only
  // characters (digits, "_", "$") before it are not part of it.
  while (from < to && !(lang_class_table()[static_cast<unsigned char>(text[from])] & 0x10) &&
         static_cast<unsigned char>(text[from]) < 0x80)
    ++from;
  while (to > from && text[to - 1] == ' ') --to;
  // Subscripts belong to the name, also after one space. In "pop [a]" the name ends at 3, the
  // bracket opens at 4 and closes at 6, so the range ends at 7. The closing bracket must lie in
  // the same field.
  if (to < field_to && (text[to] == '[' || (text[to] == ' ' && to + 1 < field_to && text[to + 1] == '['))) {
    if (text[to] == ' ') ++to;
    int32_t close = to + 1;
    while (close < field_to && text[close] != ']') ++close;
    if (close < field_to) to = close + 1;
  }
  *start = from;
  *end = to;
}

void free_text_view(text_view* v) {
  if (!v) return;
  if (HWND window = v->window) {
    // The links between view, record and window are cut before the window is destroyed. Otherwise
    // its WM_DESTROY would find the view again and enter close_view for a view that is already
    // being freed.
    v->window = nullptr;
    v->record->window = nullptr;
    set_output_of_window(window, nullptr);
    // The window may already be gone when the owner frees the view later.
    if (IsWindow(window)) destroy_output_window(window);
  }
  delete_view(v);
}

int text_view_print(text_view* v) {
  if (!v) return 0;
  output_record* r = v->record;
  char title[512] = "";
  // The window's present title goes first, as it may have changed since opening; the stored one
  // serves when it is empty.
  if (v->window) utf8_get_window_text(v->window, title, sizeof title);
  if (!*title) snprintf(title, sizeof title, "%s", v->title.c_str());
  // From here each way out has to release the lock, and after the printer is opened the context
  // must be closed as well.
  if (!lock_output(r, TEXT_LOCK_MS, false)) return 0;
  gfx_context* c = open_text_printer(title, v->has_font ? &v->font : nullptr, r);
  if (!c) {
    unlock_output(r);
    report_numbered(LEVEL_RECOVER, MSG_NOT_PRINTED);
    return 0;
  }
  if (!start_print_doc(c)) {
    gfx_close(c);
    unlock_output(r);
    return 0;
  }
  r->printing = 1;
  // The title stands between two blank lines at the head of the printout.
  gfx_new_print_page(c, "", 0, 0, true);
  gfx_new_print_page(c, title, int(strlen(title)), -1, true);
  gfx_new_print_page(c, "", 0, 0, true);
  int32_t from_line = 0, to = static_cast<int32_t>(v->text.size());
  int32_t sel_from = std::min(v->selection_start, v->selection_end);
  int32_t sel_to = std::max(v->selection_start, v->selection_end);
  const print_settings s = current_print_settings();
  // A selection limits the printout unless the settings use the dialog and what_to_print is 0.
  // Printing begins with the whole first line: a selection from 12 to 20 in a line starting at 10
  // prints the bytes from 10 to 20.
  if (sel_from != sel_to && !(s.ask_dialog && s.what_to_print == 0)) {
    from_line = line_of_offset(v, sel_from);
    to = sel_to;
  }
  for (int32_t line = from_line; line < line_count(v) && line_start(v, line) < to; ++line) {
    const int32_t start = line_start(v, line);
    // Cuts the last line at the end of the selection; the other lines keep their full length.
    const int32_t length = std::min(line_length(v, line), to - start);
    gfx_new_print_page(c, v->text.data() + start, length, 0, true);
  }
  close_printer(c, true);
  r->printing = 0;
  unlock_output(r);
  // Painting was refused during the printing, so the window is drawn anew now.
  InvalidateRect(v->window, nullptr, TRUE);
  return 1;
}

// Draws the text from the first visible line into whatever context the record holds, with the gfx
// calls and without the selection. Unlike paint it draws only lines that fit the height whole, and
// it shortens text that is too wide.
void draw_text_output(output_record* record) {
  gfx_context* c = record ? record->context : nullptr;
  if (!c || record->kind != OUTPUT_KIND_TEXT) return;
  auto* v = static_cast<text_view*>(output_tail(record));
  gfx_set_font(c, v->has_font ? &v->font : &engine_settings.fonts[3], nullptr, 0, -1, 0, nullptr);
  // A size fixed by the context goes before the size of the window.
  const int width = c->fixed_width > 0 ? c->fixed_width : record->client_width;
  const int height = c->fixed_height > 0 ? c->fixed_height : record->client_height;
  const int line_height = std::max(1, c->line_height);
  const int stop = std::max(1, c->ave_width) * std::max(1, gfx_tab_width);
  for (int32_t line = v->first_line, y = 0; line < line_count(v) && y + line_height <= height;
       ++line, y += line_height) {
    std::string text(v->text.data() + line_start(v, line), size_t(line_length(v, line)));
    int x = 0;
    size_t from = 0;
    // Handles one field between tabs per round and ends at the last field, at a cut, or when the
    // next stop lies outside the width.
    for (;;) {
      size_t tab = text.find('\t', from);
      std::string part = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
      // A field that does not fit loses characters from its end (whole
      // UTF-8 sequences) and ends the line.
      bool cut = false;
      while (!part.empty() && x + gfx_text_width(c, part.c_str()) > width) {
        cut = true;
        // Steps back over continuation bytes (10xxxxxx) to the first byte of the last character.
        // In "aé" that goes from index 2 to 1, and both bytes of the "é" are dropped together.
        size_t n = part.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80) --n;
        part.resize(n);
      }
      if (!part.empty()) gfx_text_at(c, x, y, 'L', 'T', part.c_str(), nullptr);
      if (cut || tab == std::string::npos) break;
      x += gfx_text_width(c, part.c_str());
      x = (x / stop + 1) * stop;
      if (x >= width) break;
      from = tab + 1;
    }
  }
}

LRESULT text_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // Messages that arrive before this, such as WM_NCCREATE, find no view and go to DefWindowProcW
    // below.
    set_output_of_window(hwnd, static_cast<output_record*>(create->lpCreateParams));
    return 0;
  }
  text_view* v = text_view_of(hwnd);
  if (!v) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_DESTROY:
      // close_view does nothing for a frozen view, but a window being destroyed has to let go of
      // its view in any case.
      v->frozen = false;
      close_view(v);
      return 0;
    case WM_PAINT:
      paint(v);
      return 0;
    case WM_SIZE:
      v->record->client_width = LOWORD(lparam);
      v->record->client_height = HIWORD(lparam);
      // The visible line count depends on the new height; paint works it out again.
      v->relayout = true;
      if (!v->text.empty()) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_VSCROLL:
      on_vscroll(v, wparam);
      return 0;
    case WM_HSCROLL:
      on_hscroll(v, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      if (HWND notify = v->record->notify_window ? v->record->notify_window : GetParent(hwnd))
        SendMessageW(notify, NOTIFY_PRESS, reinterpret_cast<WPARAM>(hwnd), lparam);
      // With the capture set, moves and the release still arrive when the pointer leaves the
      // window during a drag.
      SetCapture(hwnd);
      select_name_at(v, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_MOUSEMOVE:
      if (v->selecting && (wparam & MK_LBUTTON)) {
        int32_t offset = offset_at(v, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        // Mouse moves within one character leave the end where it is and cause no repaint.
        if (offset != v->selection_end) {
          // Starts from the anchor each time, so the selection can shrink or turn round while
          // dragging; its end may then lie before its start until the release.
          v->selection_start = v->selection_anchor;
          v->selection_end = offset;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      // The release goes to the parent when hosted, otherwise to the notify window if there is
      // one. It is posted and not sent, so this handler goes on with the view without waiting for
      // the receiver.
      if (current_print_settings().hosted) {
        if (HWND parent = GetParent(hwnd)) PostMessageW(parent, WM_LBUTTONUP, reinterpret_cast<WPARAM>(hwnd), -1);
      } else if (v->record->notify_window) {
        PostMessageW(v->record->notify_window, OUTPUT_NOTIFY_RELEASE, reinterpret_cast<WPARAM>(hwnd), lparam);
      }
      if (v->selecting) {
        v->selecting = false;
        // The substring below needs the ends in order, which a drag to the left has reversed.
        if (v->selection_start > v->selection_end) std::swap(v->selection_start, v->selection_end);
        // The selected name becomes the workbench variable.
        if (v->selection_end > v->selection_start) {
          const std::string name = v->text.substr(size_t(v->selection_start),
                                                  size_t(v->selection_end - v->selection_start));
          select_workbench_variable(name.c_str(), 0, int(name.size()), 0, 0, 1);
        }
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case OUTPUT_CMD_FREEZE:
          // Freezing makes close_view do nothing until it is lifted; appending, scrolling and
          // painting do not look at it.
          v->frozen = true;
          InvalidateRect(hwnd, nullptr, TRUE);
          return 0;
        case OUTPUT_CMD_UNFREEZE: v->frozen = false; return 0;
        case OUTPUT_CMD_TOGGLE_FROZEN: v->frozen = !v->frozen; return 0;
        case OUTPUT_CMD_EXPORT:
        case OUTPUT_CMD_EXPORT_AS:
          // The hook replaces the dialog entirely when set. A null or empty path means that no
          // file was chosen, and nothing is written.
          if (const char* path = text_view_save_name ? text_view_save_name(hwnd) : ask_save_name(MSG_SAVE_TITLE))
            if (*path) text_view_save(v, path);
          return 0;
        case OUTPUT_CMD_COPY: put_on_clipboard(hwnd, text_view_copy_text(v)); return 0;
        case OUTPUT_CMD_PRINT: return text_view_print(v);
        case OUTPUT_CMD_CLOSE: close_view(v); return 0;
        default: break;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a system command itself, so they are masked off
      // before the comparison.
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        close_view(v);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
