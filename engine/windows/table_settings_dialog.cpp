// The conversion dialog of a table: the layout of the table (area, names,
// times, subscripts, skipped lines, fill value), the replacement entries,
// and previews of one column and one row of the table as it will be read.
#include "engine/windows/table_settings_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/import/table_convert.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"

namespace {

// Edits a table_settings record beside previews of the table it applies to.
// run_table_settings_dialog puts the caller's table and settings into the shared `state`, and
// tab2qdf_proc works on them. fill_settings_dialog copies the fields into the controls, and
// read_settings_dialog checks the controls and copies them back before OK, save and apply go on.
// Replacement entries take another path: they change in the settings at once. Apply resets the
// working cells from their sources, runs the entries in list order and redraws both previews. Rows
// and columns are 1-based on screen and 0-based in the settings.
enum control_id : int {
  ID_WHOLE_TABLE = 1535,
  ID_GO_COLUMN = 1536,
  ID_LAST_COLUMN = 1537,
  ID_SKIP_COLUMNS = 1538,
  ID_COLUMN_LIST = 1539,
  ID_COLUMN_NUMBER = 1540,
  ID_NEXT_COLUMN = 1541,
  ID_PREVIOUS_COLUMN = 1542,
  ID_FIRST_COLUMN = 1543,
  ID_INPUT_NAME = 1544,
  ID_LOAD = 1545,
  ID_FILL = 1546,
  ID_GO_ROW = 1547,
  ID_LAST_ROW = 1548,
  ID_SKIP_ROWS = 1549,
  ID_ROW_LIST = 1550,
  ID_ROW_NUMBER = 1551,
  ID_NEXT_ROW = 1552,
  ID_PREVIOUS_ROW = 1553,
  ID_FIRST_ROW = 1554,
  ID_SAVE = 1555,
  ID_STRIP_QUOTES = 1556,
  ID_IN_ROWS = 1557,
  ID_MODE_START_STEP = 1558,
  ID_MODE_TIME_LINE = 1559,
  ID_MODE_LABEL = 1560,
  ID_IN_COLUMNS = 1561,
  ID_TIME_STEP = 1562,
  ID_LABEL_NAMES = 1563,
  ID_TIME_START = 1564,
  ID_TIME_LABEL = 1565,
  ID_ADD_ENTRY = 1566,
  ID_APPLY = 1567,
  ID_REMOVE_ENTRY = 1568,
  ID_ENTRY = 1569,
  ID_EDIT_ENTRY = 1570,
  ID_ENTRIES = 1571,
  ID_MOVE_ENTRY = 1572,
  ID_TIME_LINE = 1573,
  ID_LABEL_SUBSCRIPTS = 1575,
  ID_NAMES_FROM_FILE = 1576,
  ID_NAME_LINE = 1577,
  ID_NAMES_FILE = 1578,
  ID_FIRST_SUBSCRIPT = 1580,
};

constexpr int MSG_INVALID = 187;
constexpr int MSG_APPLY_ERRORS = 188;
constexpr int MSG_SAVE_TITLE = 189;
constexpr int MSG_SAVE_FAILED = 190;
constexpr int MSG_LOAD_TITLE = 191;
constexpr int MSG_LOAD_FAILED = 192;
constexpr int MSG_REPLACE_ENTRY = 193;
constexpr int MSG_BAD_ENTRY = 194;
constexpr int MSG_COLUMN = 195, MSG_ROWS = 196, MSG_ROW = 197, MSG_COLUMNS = 198;
constexpr int MSG_GO_ROW = 199, MSG_GO_COLUMN = 200;
constexpr int PREVIEW_ROWS = 100;

// There is one instance, so one dialog runs at a time. The pointers belong to the caller of
// run_table_settings_dialog and must stay valid until it returns.
struct dialog_state {
  cell_table* table = nullptr;
  table_settings* settings = nullptr;
  const char* input_name = "";
  int32_t column = 0, row = 0;  // previewed, 0-based
  int move_from = -1;           // the entry chosen with the move button
  // Set while the program itself writes the controls: changing an edit control's text raises
  // EN_CHANGE, which would otherwise count as the user's edit.
  bool filling = false;
};
dialog_state state;

// A level-8 message that leaves the dialog open.
void report_staying(int number, const char* argument = nullptr) {
  // The recovery exception is caught here so that it does not unwind through the dialog procedure
  // and the platform code that called it.
  try {
    report_numbered(LEVEL_RECOVER, number, argument);
  } catch (const engine_recovery&) {
  }
}

std::string item_text(HWND dialog, int id) {
  char text[1024] = {};
  utf8_get_dlg_item_text(dialog, id, text, sizeof text);
  std::string s = text;
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  // Blanks and tabs are cut at both ends: for "  12 " a is 2 and the last other character is at 3,
  // which gives "12". Text of blanks alone has already returned as empty.
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
void set_text(HWND dialog, int id, const std::string& text) { utf8_set_dlg_item_text(dialog, id, text.c_str()); }
// Shows 0 as "1"; a negative value, meaning not set, leaves the control empty.
void set_number(HWND dialog, int id, int32_t zero_based) {
  set_text(dialog, id, zero_based >= 0 ? std::to_string(zero_based + 1) : std::string());
}
void set_float(HWND dialog, int id, float v) {
  char text[64] = "";
  // NA shows as an empty control; typed_float refuses empty text, so the reader's NA default comes
  // back.
  if (!is_na(v)) std::snprintf(text, sizeof text, "%g", double(v));
  set_text(dialog, id, text);
}

// A whole number of 1 or more typed into a control, else 0.
int32_t typed_number(HWND dialog, int id) {
  std::string text = item_text(dialog, id);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be the number, so "12a" gives 0. strtol answers an overflow with LONG_MAX,
  // which the upper limit rejects. Empty and invalid text both give 0; a caller that must tell
  // them apart looks at item_text.
  return !text.empty() && *end == 0 && v >= 1 && v < 0x7FFFFFFF ? static_cast<int32_t>(v) : 0;
}
bool typed_float(HWND dialog, int id, float* out) {
  std::string text = item_text(dialog, id);
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // On failure *out stays untouched, and callers rely on this to keep the NA they preset.
  if (text.empty() || *end != 0 || is_na(v)) return false;
  *out = v;
  return true;
}
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

int32_t table_rows() { return static_cast<int32_t>(state.table->rows.size()); }
int32_t table_columns() { return state.table->column_count; }
const char* cell_text(int32_t row, int32_t column) {
  if (row < 0 || row >= table_rows()) return nullptr;
  const auto& r = state.table->rows[static_cast<size_t>(row)];
  // Rows can differ in length, so the column is checked against the row's own size. Null means
  // there is no such cell.
  return column >= 0 && static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)].working : nullptr;
}

std::string preview_line(int32_t index, const char* text) {
  char head[32];
  // Pads the 1-based number to three digits: index 0 gives "001| " and index 11 gives "012| ". A
  // missing cell shows as "--".
  std::snprintf(head, sizeof head, "%3.3d| ", index + 1);
  return head + std::string(text ? text : "--");
}

void show_column(HWND dialog) {
  utf8_send_dlg_item_message(dialog, ID_COLUMN_LIST, LB_RESETCONTENT, 0, 0);
  for (int32_t r = 0; r < table_rows() && r < PREVIEW_ROWS; ++r)
    utf8_send_dlg_item_message(dialog, ID_COLUMN_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(preview_line(r, cell_text(r, state.column)).c_str()));
  // A table of 101 rows shows 100 values and then this line. The row preview has no such limit.
  if (table_rows() > PREVIEW_ROWS)
    utf8_send_dlg_item_message(dialog, ID_COLUMN_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>("Further values suppressed"));
  set_text(dialog, ID_COLUMN_NUMBER, std::to_string(state.column + 1));
}

void show_row(HWND dialog) {
  utf8_send_dlg_item_message(dialog, ID_ROW_LIST, LB_RESETCONTENT, 0, 0);
  // Gives 0 for an empty table, where state.row is 0 but there is no row to read.
  int32_t width = state.row < table_rows() ? static_cast<int32_t>(state.table->rows[static_cast<size_t>(state.row)].size()) : 0;
  for (int32_t c = 0; c < width; ++c)
    utf8_send_dlg_item_message(dialog, ID_ROW_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(preview_line(c, cell_text(state.row, c)).c_str()));
  set_text(dialog, ID_ROW_NUMBER, std::to_string(state.row + 1));
}

// The time line runs the way the series do, and subscript lines cross it. In rows the labels are
// therefore row, columns and column; in columns they are column, rows and row.
void show_orientation_labels(HWND dialog, bool in_rows) {
  set_text(dialog, ID_MODE_TIME_LINE, message_text(in_rows ? MSG_ROW : MSG_COLUMN));
  set_text(dialog, ID_LABEL_NAMES, message_text(in_rows ? MSG_COLUMNS : MSG_ROWS));
  set_text(dialog, ID_LABEL_SUBSCRIPTS, message_text(in_rows ? MSG_COLUMN : MSG_ROW));
}

void fill_entries(HWND dialog) {
  utf8_send_dlg_item_message(dialog, ID_ENTRIES, LB_RESETCONTENT, 0, 0);
  // List positions equal indices into replacements; the remove, edit and move buttons depend on
  // it.
  for (const std::string& e : state.settings->replacements)
    utf8_send_dlg_item_message(dialog, ID_ENTRIES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
}

// The entry typed into 1569 added as a replacement entry; false (with 194)
// when it does not pass the check.
bool add_pending_entry(HWND dialog) {
  std::string entry = item_text(dialog, ID_ENTRY);
  // Nothing pending counts as success, so OK and apply can call this without a test of their own.
  if (entry.empty()) return true;
  if (!apply_replacement_file(state.table, entry.c_str(), 1)) {
    report_staying(MSG_BAD_ENTRY);
    win_set_focus(GetDlgItem(dialog, ID_ENTRY));
    return false;
  }
  // New entries go to the end and so are applied last. The box is emptied below so that the next
  // OK or apply does not add the same entry again.
  state.settings->replacements.push_back(entry);
  state.settings->modified = 1;
  set_text(dialog, ID_ENTRY, "");
  fill_entries(dialog);
  return true;
}

void fail_at(HWND dialog, int id) {
  report_staying(MSG_INVALID);
  HWND item = GetDlgItem(dialog, id);
  win_set_focus(item);
  // Selects the whole text, so that typing replaces the rejected value.
  utf8_send_dlg_item_message(dialog, id, EM_SETSEL, 0, -1);
}

bool list_text(const std::string& text) {
  // Checks the characters, not the structure: "3,5-8" passes, "3;5" does not, and an empty text
  // passes as no skipped lines.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '-' && c != ' ') return false;
  return true;
}

}  // namespace

void fill_settings_dialog(HWND dialog) {
  const table_settings& s = *state.settings;
  // Must be set before the first control is written and reset after the last; left on, it would
  // make the dialog ignore the user's edits.
  state.filling = true;
  set_text(dialog, ID_TIME_LABEL, s.time_label);
  set_text(dialog, ID_SKIP_ROWS, s.skipped_rows);
  set_text(dialog, ID_SKIP_COLUMNS, s.skipped_columns);
  set_text(dialog, ID_NAMES_FILE, s.names_file);
  set_float(dialog, ID_TIME_START, s.time_start);
  set_float(dialog, ID_TIME_STEP, s.time_step);
  set_float(dialog, ID_FILL, s.fill_value);
  set_number(dialog, ID_FIRST_ROW, s.first_row);
  set_number(dialog, ID_FIRST_COLUMN, s.first_column);
  set_number(dialog, ID_LAST_ROW, s.last_row);
  set_number(dialog, ID_LAST_COLUMN, s.last_column);
  set_number(dialog, ID_TIME_LINE, s.time_line);
  set_number(dialog, ID_NAME_LINE, s.name_line);
  for (int i = 0; i < TABLE_SUBSCRIPT_LINES; ++i) set_number(dialog, ID_FIRST_SUBSCRIPT + i, s.subscript_lines[i]);
  // The box shows the opposite of explicit_area, and read_settings_dialog inverts it again.
  check(dialog, ID_WHOLE_TABLE, !s.explicit_area);
  check(dialog, ID_MODE_LABEL, s.time_mode == 0);
  check(dialog, ID_MODE_TIME_LINE, s.time_mode == 1);
  check(dialog, ID_MODE_START_STEP, s.time_mode == 2);
  check(dialog, ID_IN_ROWS, s.orientation == 0);
  check(dialog, ID_IN_COLUMNS, s.orientation == 1);
  check(dialog, ID_NAMES_FROM_FILE, (s.flags & TABLE_NAMES_FROM_FILE) != 0);
  check(dialog, ID_STRIP_QUOTES, (s.flags & TABLE_STRIP_QUOTES) != 0);
  show_orientation_labels(dialog, s.orientation == 0);
  fill_entries(dialog);
  state.filling = false;
}

// Returns 0, or the id of the first control that does not pass, for fail_at to focus. Everything
// is gathered in locals first, so a failed check leaves the settings as they were.
int read_settings_dialog(HWND dialog) {
  table_settings& s = *state.settings;
  bool explicit_area = !checked(dialog, ID_WHOLE_TABLE);
  int mode = checked(dialog, ID_MODE_START_STEP) ? 2 : checked(dialog, ID_MODE_TIME_LINE) ? 1 : 0;
  int32_t last_row = table_rows() - 1, last_column = table_columns() - 1;

  int32_t first_row = typed_number(dialog, ID_FIRST_ROW), first_column = typed_number(dialog, ID_FIRST_COLUMN);
  // With the whole table chosen, a missing first row or column becomes 0; with an explicit area it
  // is an error.
  if (!first_row && explicit_area) return ID_FIRST_ROW;
  if (!first_column && explicit_area) return ID_FIRST_COLUMN;
  first_row = first_row ? first_row - 1 : 0;
  first_column = first_column ? first_column - 1 : 0;
  // An empty control gives -1, which is below first_row and so falls into the branch. In a table
  // of 50 rows a typed 60 becomes 59 and does too: an error for an explicit area, else replaced by
  // 49.
  int32_t lr = typed_number(dialog, ID_LAST_ROW) - 1;
  if (lr < first_row || lr > last_row) {
    if (explicit_area) return ID_LAST_ROW;
    lr = last_row;
  }
  int32_t lc = typed_number(dialog, ID_LAST_COLUMN) - 1;
  if (lc < first_column) {
    if (explicit_area) return ID_LAST_COLUMN;
    lc = last_column;
  }
  std::string label = item_text(dialog, ID_TIME_LABEL);
  if (label.empty()) return ID_TIME_LABEL;
  int32_t time_line = typed_number(dialog, ID_TIME_LINE);
  // Needed in the time-line mode alone; in the other modes an empty control is stored as 0 further
  // down.
  if (!time_line && mode == 1) return ID_TIME_LINE;
  float start = na_value(), step = na_value();
  // typed_float stands first so that a valid number is read in all modes, while a missing one
  // matters in mode 2. Swapping the operands would lose the value in the other modes.
  if (!typed_float(dialog, ID_TIME_START, &start) && mode == 2) return ID_TIME_START;
  if (!typed_float(dialog, ID_TIME_STEP, &step) && mode == 2) return ID_TIME_STEP;
  int32_t name_line = typed_number(dialog, ID_NAME_LINE);
  if (!name_line) return ID_NAME_LINE;
  std::string names_file = item_text(dialog, ID_NAMES_FILE);
  bool from_file = checked(dialog, ID_NAMES_FROM_FILE);
  if (from_file && names_file.empty()) return ID_NAMES_FILE;
  int32_t subscripts[TABLE_SUBSCRIPT_LINES];
  for (int i = 0; i < TABLE_SUBSCRIPT_LINES; ++i) {
    // Separates an empty control, stored as -1, from one whose text is not a valid number.
    bool given = !item_text(dialog, ID_FIRST_SUBSCRIPT + i).empty();
    subscripts[i] = typed_number(dialog, ID_FIRST_SUBSCRIPT + i) - 1;
    if (given && subscripts[i] < 0) return ID_FIRST_SUBSCRIPT + i;
    // Subscript lines must be filled without gaps. With 2, empty, 4 the values are 1, -1, 3; at i
    // = 2 the empty control before it is reported, so the focus lands where the number is missing.
    if (given && i > 0 && subscripts[i - 1] < 0) return ID_FIRST_SUBSCRIPT + i - 1;
  }
  float fill = na_value();
  // Empty means no fill value and stays NA; text that is not a number is an error.
  if (!item_text(dialog, ID_FILL).empty() && !typed_float(dialog, ID_FILL, &fill)) return ID_FILL;
  std::string skip_rows = item_text(dialog, ID_SKIP_ROWS), skip_columns = item_text(dialog, ID_SKIP_COLUMNS);
  if (!list_text(skip_rows)) return ID_SKIP_ROWS;
  if (!list_text(skip_columns)) return ID_SKIP_COLUMNS;

  s.first_row = first_row;
  s.first_column = first_column;
  s.last_row = lr;
  s.last_column = lc;
  s.time_label = label;
  s.time_line = time_line ? time_line - 1 : 0;
  s.time_start = start;
  s.time_step = step;
  s.name_line = name_line - 1;
  s.names_file = names_file;
  for (int i = 0; i < TABLE_SUBSCRIPT_LINES; ++i) s.subscript_lines[i] = subscripts[i];
  s.fill_value = fill;
  s.skipped_rows = skip_rows;
  s.skipped_columns = skip_columns;
  s.explicit_area = explicit_area ? 1 : 0;
  s.time_mode = static_cast<uint8_t>(mode);
  s.orientation = checked(dialog, ID_IN_COLUMNS) ? 1 : 0;
  // Built anew from the two check boxes. A further flag bit would need a control here and in
  // fill_settings_dialog to survive the dialog.
  s.flags = static_cast<uint8_t>((from_file ? TABLE_NAMES_FROM_FILE : 0) |
                                 (checked(dialog, ID_STRIP_QUOTES) ? TABLE_STRIP_QUOTES : 0));
  return 0;
}

INT_PTR tab2qdf_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (!fit_dialog_or_close(dialog, 0)) return FALSE;
    set_text(dialog, ID_INPUT_NAME, state.input_name);
    fill_settings_dialog(dialog);
    // Set before the previews are drawn, since both read their position from `state`.
    state.column = state.row = 0;
    show_column(dialog);
    show_row(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wparam), code = HIWORD(wparam);
  table_settings& s = *state.settings;
  // Handled by notification code ahead of the switch, so typing into an edit control gets here
  // whatever its id.
  if (code == EN_CHANGE) {
    if (state.filling) return TRUE;
    s.modified = 1;
    // Typing a bound means an explicit area, so the whole-table box is switched off; the lines
    // below let typed times, lines and names choose their mode in the same way.
    if (id == ID_LAST_COLUMN || id == ID_FIRST_COLUMN || id == ID_LAST_ROW || id == ID_FIRST_ROW)
      check(dialog, ID_WHOLE_TABLE, false);
    // CheckDlgButton changes one button and leaves its group alone, so all three are set.
    auto mode = [&](int chosen) {
      check(dialog, ID_MODE_LABEL, chosen == ID_MODE_LABEL);
      check(dialog, ID_MODE_TIME_LINE, chosen == ID_MODE_TIME_LINE);
      check(dialog, ID_MODE_START_STEP, chosen == ID_MODE_START_STEP);
    };
    if (id == ID_TIME_STEP || id == ID_TIME_START) mode(ID_MODE_START_STEP);
    if (id == ID_TIME_LINE) mode(ID_MODE_TIME_LINE);
    if (id == ID_NAME_LINE) check(dialog, ID_NAMES_FROM_FILE, false);
    if (id == ID_NAMES_FILE) check(dialog, ID_NAMES_FROM_FILE, true);
    return TRUE;
  }
  switch (id) {
    case IDOK: {
      // Text still in the entry box is added first, so that OK does not drop it. If it is refused,
      // the dialog stays open with the text in place.
      if (!add_pending_entry(dialog) || !item_text(dialog, ID_ENTRY).empty()) return TRUE;
      if (int bad = read_settings_dialog(dialog)) {
        fail_at(dialog, bad);
        return TRUE;
      }
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      // Returns 0 but undoes nothing: changes to the entries, and settings stored by load, save or
      // apply, remain in the caller's record.
      EndDialog(dialog, 0);
      return TRUE;
    case ID_GO_COLUMN:
    case ID_GO_ROW: {
      const char* answer = ask_user_text(message_text(id == ID_GO_ROW ? MSG_GO_ROW : MSG_GO_COLUMN), "");
      // No answer, or text that is not a number, gives 0, which passes neither test below; the
      // preview is then redrawn at its old position.
      int n = answer ? std::atoi(answer) : 0;
      if (id == ID_GO_ROW && n >= 1 && n <= table_rows()) state.row = n - 1;
      // Columns have no upper limit here or in the next-column case; beyond the table the preview
      // shows "--".
      if (id == ID_GO_COLUMN && n >= 1) state.column = n - 1;
      id == ID_GO_ROW ? show_row(dialog) : show_column(dialog);
      return TRUE;
    }
    case ID_NEXT_COLUMN:
      ++state.column;
      show_column(dialog);
      return TRUE;
    case ID_PREVIOUS_COLUMN:
      if (state.column > 0) --state.column;
      show_column(dialog);
      return TRUE;
    case ID_NEXT_ROW:
      if (state.row + 1 < table_rows()) ++state.row;
      show_row(dialog);
      return TRUE;
    case ID_PREVIOUS_ROW:
      if (state.row > 0) --state.row;
      show_row(dialog);
      return TRUE;
    case ID_LOAD: {
      const char* file = file_dialog_for_file_type(message_text(MSG_LOAD_TITLE), "", FT_FRM);
      if (!file) return TRUE;
      if (!read_table_settings(file, &s)) {
        report_staying(MSG_LOAD_FAILED, file);
        return TRUE;
      }
      // Brings the controls in line with the loaded settings; otherwise the next read would
      // overwrite them with the old texts.
      fill_settings_dialog(dialog);
      return TRUE;
    }
    case ID_SAVE: {
      // The controls are checked and stored first, because the file is written from the settings
      // and not from the dialog.
      if (int bad = read_settings_dialog(dialog)) {
        fail_at(dialog, bad);
        return TRUE;
      }
      const char* file = file_dialog(message_text(MSG_SAVE_TITLE), "", FD_SAVE_CONFIRM, 0, 0, 0, 0, nullptr,
                                     extension_of_type(FT_FRM));
      // A null file name means no file was chosen, which is not reported as a failure.
      if (file && !write_table_settings(file, s)) report_staying(MSG_SAVE_FAILED);
      return TRUE;
    }
    case ID_ADD_ENTRY:
      add_pending_entry(dialog);
      return TRUE;
    case ID_APPLY: {
      if (!add_pending_entry(dialog)) return TRUE;
      if (int bad = read_settings_dialog(dialog)) {
        fail_at(dialog, bad);
        return TRUE;
      }
      // Starts again from the source cells, so that an apply does not build on the result of the
      // last one and removed entries lose their effect.
      for (auto& row : state.table->rows)
        for (cell_pair& cell : row) cell.working = cell.source;
      // The counter is compared before and after, so errors from the entries lead to one closing
      // message however many there were.
      uint32_t before = message_level_counts[LEVEL_ERROR];
      for (const std::string& e : s.replacements) apply_replacement_file(state.table, e.c_str(), 0);
      if (message_level_counts[LEVEL_ERROR] != before) report_staying(MSG_APPLY_ERRORS);
      show_column(dialog);
      show_row(dialog);
      return TRUE;
    }
    // Editing moves an entry from the list into the entry box. Adding it again puts it at the end,
    // so its old place in the order is lost.
    case ID_REMOVE_ENTRY:
    case ID_EDIT_ENTRY: {
      auto at = static_cast<int>(utf8_send_dlg_item_message(dialog, ID_ENTRIES, LB_GETCURSEL, 0, 0));
      if (at < 0 || static_cast<size_t>(at) >= s.replacements.size()) return TRUE;
      if (id == ID_EDIT_ENTRY) {
        // The box already holds text that would be overwritten; an answer other than yes leaves
        // both the box and the list alone.
        if (!item_text(dialog, ID_ENTRY).empty() && ask_yes_no("%s", message_text(MSG_REPLACE_ENTRY)) != 1)
          return TRUE;
        // Must come before the erase, which destroys the string read here.
        set_text(dialog, ID_ENTRY, s.replacements[static_cast<size_t>(at)]);
      }
      s.replacements.erase(s.replacements.begin() + at);
      s.modified = 1;
      fill_entries(dialog);
      return TRUE;
    }
    case ID_MOVE_ENTRY:
      // First half of a move: remembers the current entry, and the next selection in the list
      // names its destination. With no entry selected the value is -1 and no move is pending.
      state.move_from = static_cast<int>(utf8_send_dlg_item_message(dialog, ID_ENTRIES, LB_GETCURSEL, 0, 0));
      return TRUE;
    case ID_ENTRIES:
      if (code == LBN_SELCHANGE && state.move_from >= 0) {
        auto to = static_cast<int>(utf8_send_dlg_item_message(dialog, ID_ENTRIES, LB_GETCURSEL, 0, 0));
        int from = state.move_from;
        // Reset before the range checks, so that a move that cannot be done does not stay pending.
        state.move_from = -1;
        if (from < static_cast<int>(s.replacements.size()) && to >= 0 && to < static_cast<int>(s.replacements.size())) {
          std::string entry = s.replacements[static_cast<size_t>(from)];
          s.replacements.erase(s.replacements.begin() + from);
          // The entry ends at exactly position `to` in either direction. Moving 0 to 2 in A B C D
          // erases to B C D and inserts to B C A D; moving 3 to 1 gives A D B C. For the last
          // position this inserts at the end of the shortened list.
          s.replacements.insert(s.replacements.begin() + to, entry);
          s.modified = 1;
          fill_entries(dialog);
        }
      }
      return TRUE;
    case ID_IN_ROWS:
    case ID_IN_COLUMNS:
      check(dialog, ID_IN_ROWS, id == ID_IN_ROWS);
      check(dialog, ID_IN_COLUMNS, id == ID_IN_COLUMNS);
      // The labels follow at once; s.orientation itself waits for read_settings_dialog.
      show_orientation_labels(dialog, id == ID_IN_ROWS);
      s.modified = 1;
      return TRUE;
    case ID_MODE_LABEL:
    case ID_MODE_TIME_LINE:
    case ID_MODE_START_STEP:
    case ID_WHOLE_TABLE:
    case ID_NAMES_FROM_FILE:
    case ID_STRIP_QUOTES:
      // Notes the change; the state of the button is picked up later by read_settings_dialog.
      s.modified = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

int run_table_settings_dialog(cell_table* table, table_settings* settings, const char* input_name) {
  // Starts from defaults, so that no position or pending move is left over from an earlier run.
  state = dialog_state{};
  state.table = table;
  state.settings = settings;
  state.input_name = input_name ? input_name : "";
  INT_PTR answer = lang_dialog_box(TABLE_SETTINGS_TEMPLATE, nullptr, tab2qdf_proc, 0);
  // Drops the caller's pointers, which may not outlive this call.
  state = dialog_state{};
  // Results other than 1, such as cancel or a dialog that failed to run, are reported as 0.
  return answer == 1 ? 1 : 0;
}
