// The lookup editor's dialog (template 175): the list of rows beside the
// plot, the range boxes, the buttons. Enter moves between the edits and
// Escape leaves delete mode; neither closes the dialog, which ends only
// through OK and, outside Flexitune, Cancel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/lookup_editor_clipboard.h"
#include "engine/windows/lookup_editor_points.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/lookup_editor_store.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Runs the editor's dialog on the shared lookup_editor state, which holds the points, the ranges,
// the remembered reference curve and the first visible row. Notifications pass through command,
// which ignores them while writing_boxes is set. Row edits and the new-point boxes take effect
// when they lose the focus, and their changes go through change_lookup_point; the range boxes also
// react while the user types or picks an entry. Commands that replace the whole set of points
// assign the vectors and then refresh the rows.
constexpr int MSG_TITLE = 779;
constexpr int MSG_OK_LIVE = 780;
constexpr int MSG_RESET = 781;
constexpr int MSG_DELETE_OFF = 783;
constexpr int MSG_DELETE_ON = 784;
constexpr int MSG_Y_WITHOUT_POINT = 785;
constexpr int MSG_TOO_FEW_POINTS = 786;
constexpr int TEXT_LIMIT = 19;
constexpr int PAGE_STEP = 10;
const int HIDDEN_AT_START[] = {815, 828, 825, 810, 821};

// Set while the editor writes into its own boxes: their notifications are
// not the user's.
bool writing_boxes = false;

std::string item_text(int id, int limit = TEXT_LIMIT) {
  char buffer[64] = "";
  // The added one leaves room for the terminating zero, and the buffer's size caps whatever limit
  // is passed.
  utf8_get_dlg_item_text(lookup_editor.dialog, id, buffer, std::min<int>(limit + 1, sizeof buffer));
  return buffer;
}

// "%g" of a text; false when it holds no number or NA.
bool read_value(const std::string& text, double* value) {
  // Read as a float, the type in which the points are held. Text after the number is ignored, so
  // "12abc" gives 12, and on failure the caller's value stays as it was.
  float v = 0;
  if (std::sscanf(text.c_str(), "%g", &v) != 1 || is_na(v)) return false;
  *value = v;
  return true;
}

void set_item(int id, const char* text) {
  writing_boxes = true;
  utf8_set_dlg_item_text(lookup_editor.dialog, id, text);
  // The modified flag is cleared because command applies a row edit only when it is set; text
  // written by the program must not come back as the user's input.
  SendDlgItemMessageW(lookup_editor.dialog, id, EM_SETMODIFY, 0, 0);
  writing_boxes = false;
}

void show_g(int id, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  set_item(id, text);
}

void focus_and_select(int id) {
  HWND item = GetDlgItem(lookup_editor.dialog, id);
  if (!item) return;
  SetFocus(item);
  SendMessageW(item, EM_SETSEL, 0, -1);
}

// The y edit of the row showing point i (the first or last row when the
// point lies above or below the visible rows).
void focus_row_of(int i) {
  // With first_row 20, point 5 gives -15 and so lands on row 0.
  const int row = std::clamp(i - lookup_editor.first_row, 0, LE_ROWS - 1);
  focus_and_select(LE_Y_ROW0 + row);
}

void rescale_flagged() {
  if (lookup_editor.range_flags) autoscale_lookup_range(true);
}

void x_row_left(int row) {
  lookup_editor_state& e = lookup_editor;
  // A row past the last point makes a new point. An x that passes a neighbour is deleted and
  // inserted again, so that the points stay in x order; otherwise the point moves in place. With x
  // values 1, 2, 3, typing 5 over the 2 takes the second way, while typing 3 moves it in place,
  // since equal values do not count as passing.
  const int i = e.first_row + row;
  HWND pane = lookup_pane();
  double v = 0;
  if (!read_value(item_text(LE_X_ROW0 + row), &v)) {
    // Text without a number is dropped: the point's own x returns, or the row goes blank if it has
    // no point.
    if (i < e.count()) show_g(LE_X_ROW0 + row, e.x[size_t(i)]);
    else set_item(LE_X_ROW0 + row, "");
    return;
  }
  int at = i;
  if (i >= e.count()) {
    // The typed text is removed first, because the new point may belong in another row.
    set_item(LE_X_ROW0 + row, "");
    at = change_lookup_point(pane, nullptr, 0, v, 0, LE_INSERT, false);
  } else if ((i + 1 < e.count() && v > e.x[size_t(i) + 1]) || (i > 0 && v < e.x[size_t(i) - 1])) {
    // Saved before the delete, after which index i need no longer mean this point.
    const double y = e.y[size_t(i)];
    change_lookup_point(pane, nullptr, i, 0, 0, LE_DELETE, false);
    at = change_lookup_point(pane, nullptr, 0, v, y, LE_INSERT, false);
  } else {
    at = change_lookup_point(pane, nullptr, i, v, e.y[size_t(i)], LE_MOVE, false);
  }
  rescale_flagged();
  // The point may have changed rows, so the focus follows the index that the change returned.
  focus_row_of(at);
}

void y_row_left(int row) {
  lookup_editor_state& e = lookup_editor;
  const int i = e.first_row + row;
  if (i >= e.count()) {
    // Emptying the box also clears its modified flag before the message takes the focus, so the
    // same text is not reported twice.
    set_item(LE_Y_ROW0 + row, "");
    report_in_dialog(MSG_Y_WITHOUT_POINT);
    return;
  }
  double v = 0;
  if (!read_value(item_text(LE_Y_ROW0 + row), &v)) {
    show_g(LE_Y_ROW0 + row, e.y[size_t(i)]);
    return;
  }
  change_lookup_point(lookup_pane(), nullptr, i, e.x[size_t(i)], v, LE_MOVE, false);
  rescale_flagged();
  // Leaving this edit again without typing then changes nothing.
  SendDlgItemMessageW(e.dialog, LE_Y_ROW0 + row, EM_SETMODIFY, 0, 0);
}

void new_point_left() {
  double x = 0, y = 0;
  // Runs when either box is left, so the first one filled just waits until the other holds a
  // number too.
  if (!read_value(item_text(LE_NEW_X), &x) || !read_value(item_text(LE_NEW_Y), &y)) return;
  change_lookup_point(lookup_pane(), nullptr, 0, x, y, LE_INSERT, false);
  // Both boxes are emptied, or the next loss of focus would insert the same point again.
  set_item(LE_NEW_X, "");
  set_item(LE_NEW_Y, "");
  rescale_flagged();
}

bool modified(int id) { return SendDlgItemMessageW(lookup_editor.dialog, id, EM_GETMODIFY, 0, 0) != 0; }

// A range box changed (`code` its notification).
void range_edited(int id, int code) {
  lookup_editor_state& e = lookup_editor;
  const bool is_x = id == LE_X_MIN || id == LE_X_MAX;
  const bool is_max = id == LE_X_MAX || id == LE_Y_MAX;
  // References to the limits of the chosen axis, so the code below serves all four boxes.
  float& low = is_x ? e.x_min : e.y_min;
  float& high = is_x ? e.x_max : e.y_max;
  std::string text;
  // At this notification the box's edit field does not yet show the new choice, so the text is
  // taken from the list entry.
  if (code == CBN_SELCHANGE) {
    const LRESULT sel = SendDlgItemMessageW(e.dialog, id, CB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    char16_t buffer[64] = {};
    if (SendDlgItemMessageW(e.dialog, id, CB_GETLBTEXTLEN, WPARAM(sel), 0) >= 63) return;
    SendDlgItemMessageW(e.dialog, id, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(buffer));
    for (char16_t* p = buffer; *p; ++p) text += char(*p < 128 ? *p : '?');
  } else {
    text = item_text(id);
  }
  float value = 0;
  // Unreadable text becomes a value on the wrong side of the opposite limit: with low at 0, a bad
  // maximum becomes -10.
  if (std::sscanf(text.c_str(), "%g", &value) != 1) value = is_max ? low - 10 : high + 10;
  const int other = is_x ? (is_max ? LE_X_MIN : LE_X_MAX) : (is_max ? LE_Y_MIN : LE_Y_MAX);
  const std::string other_text = item_text(other, 40);
  bool pending = false;
  float pending_value = 0;
  // A leading "?" marks a limit that was refused earlier and is still waiting for its partner; the
  // number is read from behind it.
  if (!other_text.empty() && other_text[0] == '?') pending = std::sscanf(other_text.c_str() + 1, "%g", &pending_value) == 1;
  // A limit must keep low below high, or fit the waiting partner. With a range of 0 to 10, a
  // minimum of 20 is refused and its box shows "?20|10" once left. A maximum of 30 is then
  // accepted, and because 20 lies below 30 the waiting minimum is applied too, giving 20 to 30.
  const bool accepted = is_max ? (value > low || (pending && value > pending_value))
                               : (value < high || (pending && value < pending_value));
  if (accepted) {
    (is_max ? high : low) = value;
    if (pending && (is_max ? pending_value < value : pending_value > value)) {
      (is_max ? low : high) = pending_value;
      show_g(other, pending_value);
    }
    redraw_lookup_pane();
  } else if (code == CBN_KILLFOCUS) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "?%g|%g", double(value), double(high));
    set_item(id, shown);
  }
}

void set_delete_mode(int on) {
  lookup_editor.delete_mode = on;
  utf8_set_dlg_item_text(lookup_editor.dialog, LE_DELETE_MODE, message_text(on ? MSG_DELETE_ON : MSG_DELETE_OFF));
}

// Enter: on to the next edit.
void enter_pressed() {
  HWND focus = GetFocus();
  const int id = focus ? GetDlgCtrlID(focus) : 0;
  int next = 0;
  // The path runs from x to y in one row, then to x in the next; the last y leads to the new-point
  // boxes, which alternate. Moving the focus also makes the edit just left apply its value.
  if (id >= LE_X_ROW0 && id < LE_X_ROW0 + LE_ROWS) next = id - LE_X_ROW0 + LE_Y_ROW0;
  else if (id == LE_NEW_X) next = LE_NEW_Y;
  else if (id >= LE_Y_ROW0 && id < LE_Y_ROW0 + LE_ROWS - 1) next = id - LE_Y_ROW0 + 1 + LE_X_ROW0;
  else if (id == LE_Y_ROW0 + LE_ROWS - 1 || id == LE_NEW_Y) next = LE_NEW_X;
  if (next) focus_and_select(next);
}

void scrolled(WPARAM wparam) {
  lookup_editor_state& e = lookup_editor;
  const int n = e.count();
  int first = e.first_row;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: first = std::max(0, first - 1); break;
    case SB_LINEDOWN:
      if (first + LE_ROWS < n) ++first;
      break;
    case SB_PAGEUP: first = std::max(0, first - PAGE_STEP); break;
    // The outer maximum keeps the position when there are fewer points than rows and n - LE_ROWS
    // is negative. With four points more than rows, a page down from 0 stops at 4.
    case SB_PAGEDOWN: first = std::max(first, std::min(first + PAGE_STEP, n - LE_ROWS)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = std::clamp(scroll_thumb_position(wparam, 0, n), 0, std::max(0, n - LE_ROWS)); break;
    default: return;
  }
  if (first == e.first_row) return;
  e.first_row = first;
  SetScrollPos(GetDlgItem(e.dialog, LE_SCROLL), SB_CTL, first, TRUE);
  show_lookup_rows();
}

void reset_to_base() {
  lookup_editor_state& e = lookup_editor;
  std::vector<float> x, y;
  // Read into local vectors, so a failed read leaves the edited points untouched.
  if (!read_base_lookup(e.record, &x, &y)) return;
  e.x = std::move(x);
  e.y = std::move(y);
  refresh_lookup_rows(true);
}

void fill_range_box(int id, std::initializer_list<const char*> entries) {
  for (const char* entry : entries)
    utf8_send_dlg_item_message(lookup_editor.dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
}

void init_dialog(HWND dialog) {
  lookup_editor_state& e = lookup_editor;
  // Must come first, because the helpers called below reach the dialog through this field.
  e.dialog = dialog;
  utf8_set_window_text(dialog, format_text(message_text(MSG_TITLE), e.name.c_str()).c_str());
  for (int id : HIDDEN_AT_START)
    if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, SW_HIDE);
  utf8_set_dlg_item_text(dialog, LE_COMMENT1, e.comment[0].c_str());
  utf8_set_dlg_item_text(dialog, LE_COMMENT2, e.comment[1].c_str());
  // The third line shows the units when the lookup has no third comment line.
  utf8_set_dlg_item_text(dialog, LE_COMMENT3, e.comment[2].empty() ? e.units.c_str() : e.comment[2].c_str());
  // In live mode the Cancel button takes the points back to the base lookup instead of closing,
  // hence the other captions.
  if (lookup_live_active()) {
    utf8_set_dlg_item_text(dialog, LE_OK, message_text(MSG_OK_LIVE));
    utf8_set_dlg_item_text(dialog, LE_CANCEL, message_text(MSG_RESET));
  }
  set_delete_mode(0);
  // Filling the boxes may send notifications, which must not be taken for range changes by the
  // user.
  writing_boxes = true;
  fill_range_box(LE_X_MIN, {"-1", "0"});
  fill_range_box(LE_Y_MIN, {"-1", "0"});
  fill_range_box(LE_X_MAX, {"0.1", "1.0", "10", "100"});
  fill_range_box(LE_Y_MAX, {"0.1", "1.0", "10", "100"});
  show_lookup_range();
  writing_boxes = false;
  e.first_row = 0;
  show_lookup_rows();
  update_lookup_scroll_bar();
}

void command(WPARAM wparam) {
  lookup_editor_state& e = lookup_editor;
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (writing_boxes) return;
  if (id >= LE_X_ROW0 && id < LE_X_ROW0 + LE_ROWS) {
    // Only modified edits are applied. Text written with "%g" has six digits, so passing through
    // an untouched row could otherwise turn 0.12345678 into 0.123457.
    if (code == EN_KILLFOCUS && modified(id)) x_row_left(id - LE_X_ROW0);
    return;
  }
  if (id >= LE_Y_ROW0 && id < LE_Y_ROW0 + LE_ROWS) {
    if (code == EN_KILLFOCUS && modified(id)) y_row_left(id - LE_Y_ROW0);
    return;
  }
  switch (id) {
    case LE_NEW_X:
    case LE_NEW_Y:
      if (code == EN_KILLFOCUS) new_point_left();
      return;
    case LE_X_MIN:
    case LE_X_MAX:
    case LE_Y_MIN:
    case LE_Y_MAX:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_KILLFOCUS) {
        writing_boxes = true;
        range_edited(id, code);
        writing_boxes = false;
      }
      return;
    // The dialog manager sends IDOK for Enter and IDCANCEL for Escape; the visible buttons have
    // their own ids, LE_OK and LE_CANCEL.
    case IDOK: enter_pressed(); return;
    case IDCANCEL:
      if (e.delete_mode) set_delete_mode(0);
      return;
    case LE_OK:
      // With fewer than two points the dialog stays open, and in live mode this button is the only
      // way out.
      if (e.count() < 2) report_in_dialog(MSG_TOO_FEW_POINTS);
      else EndDialog(e.dialog, 1);
      return;
    case LE_CANCEL:
      if (!lookup_live_active()) EndDialog(e.dialog, 0);
      else reset_to_base();
      return;
    case LE_DELETE_MODE: set_delete_mode(!e.delete_mode); return;
    case LE_REMOVE_ALL:
      e.x.clear();
      e.y.clear();
      refresh_lookup_rows(false);
      return;
    case LE_FORGET_REF:
      e.ref_x.clear();
      e.ref_y.clear();
      redraw_lookup_pane();
      return;
    case LE_REMEMBER_REF:
      if (e.count() > 0) {
        e.ref_x = e.x;
        e.ref_y = e.y;
        redraw_lookup_pane();
      }
      return;
    case LE_RESTORE_REF:
      // Does nothing until a curve has been remembered. The points are copied, so the same
      // reference can be restored again later.
      if (!e.ref_x.empty()) {
        e.x = e.ref_x;
        e.y = e.ref_y;
        refresh_lookup_rows(true);
      }
      return;
    case LE_RESCALE: autoscale_lookup_range(false); return;
    case LE_COPY: copy_lookup_picture(); return;
    case LE_PASTE: paste_lookup_points(); return;
    case LE_PRINT: print_lookup_plot(); return;
    default: return;
  }
}

}  // namespace

void report_in_dialog(int number) {
  // Shown at the error level; the recovery point is caught here, so the
  // dialog stays open.
  run_with_error_recovery([&] { report_numbered(LEVEL_RECOVER, number); });
}

extern "C" INT_PTR lookup_ed_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return 0;
      init_dialog(dialog);
      return 1;
    case WM_COMMAND: command(wparam); return 1;
    case WM_VSCROLL: scrolled(wparam); return 1;
    default: return 0;
  }
}
