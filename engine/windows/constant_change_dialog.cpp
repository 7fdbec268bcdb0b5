// The constant change dialog (template 152): one line per changeable
// element with its working value, the value edited in a field laid over the
// line's right end, a filter by name pattern. Changes go straight into the
// working copies of the coming run; the loaded model is never written.
#include "engine/windows/constant_change_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/equations/compile_internal.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_wildcard.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/dialog_children.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/long_list.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {

// Lists changeable constants, texts or Game variables and lets the user edit one at a time.
// open_list prepares the controls and fill_constant_list writes the lines; nothing but its text
// links a line to its element, so begin_edit splits the line and resolves the name to a slot
// again. end_edit stores the typed value and rewrites the line, while drop_edit leaves it as it
// was. The routines share one state object, in which edit_slot tells whether an edit is running;
// both opening functions reset it before the dialog is created. cnst_change_proc routes the
// messages.
constexpr int TEMPLATE_CONSTANT_CHANGE = 152;
constexpr int ID_FILTER_BUTTON = 417, ID_FILTER = 418, ID_LIST = 419, ID_REFRESH = 420, ID_VALUE = 421,
              ID_GRIP = 467, ID_INFORMATION = 515;
constexpr int MSG_CHANGE = 619, MSG_SET = 625, MSG_KEEP_CHANGE = 1015, MSG_NOT_A_NUMBER = 1016,
              MSG_CHANGING = 1017, MSG_GAME_TITLE = 1018;
constexpr uint16_t FLAG_CHANGEABLE = 0x0002;
// Set between blanks by text_line and searched for by split_line, so the two must agree.
constexpr const char* TEXT_MARK = ":IS:";

// Mode 0 a host's modeless list, 1 constants and texts, 2 Game variables.
struct constant_dialog_state {
  int mode = 0;
  int32_t show = 0;        // the variable to show, 0 all
  // edit_text tells whether the number counts value slots or text slots. Zero is a valid slot, so
  // a test for an edit must be >= 0.
  int32_t edit_slot = -1;  // value or text slot being edited, -1 none
  bool edit_text = false;
  // Kept when an edit ends, so that finish_edit_state can select the line again.
  int edit_line = -1;
  std::string edit_start;  // the edit field's text when the edit began
  bool stale = false;
};
constant_dialog_state state;

std::string number_text(double value) {
  char buffer[64];
  // Six significant digits: 1234567 is listed as 1.23457e+06, and that text is also what the edit
  // field starts from.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}
std::string value_line(const std::string& name, double value) { return name + "=" + number_text(value); }
std::string text_line(const std::string& name, const char* text) {
  return name + " " + TEXT_MARK + " " + (text ? text : "");
}

void add_line(HWND dialog, const std::string& line) {
  SendDlgItemMessageW(dialog, ID_LIST, LL_ADD, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

std::string line_at(HWND dialog, int index) {
  const LRESULT length = SendDlgItemMessageW(dialog, ID_LIST, LL_TEXT_LENGTH, WPARAM(index), 0);
  if (length < 0) return {};
  std::string text(size_t(length) + 1, '\0');
  SendDlgItemMessageW(dialog, ID_LIST, LL_GET_TEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(size_t(length));
  return text;
}
int selected_line(HWND dialog) { return int(SendDlgItemMessageW(dialog, ID_LIST, LL_SELECTION, 0, 0)); }

std::string item_text(HWND dialog, int id) {
  char buffer[4096] = {};
  utf8_get_dlg_item_text(dialog, id, buffer, int(sizeof buffer));
  return buffer;
}

// A line's reference and its value part: a text line parts at " :IS: ", a
// value line at its last "=".
void split_line(const std::string& line, std::string* name, std::string* value) {
  const size_t mark = line.find(std::string(" ") + TEXT_MARK);
  if (mark != std::string::npos) {
    *name = line.substr(0, mark);
    // For "x :IS: hello" mark is 1 and from becomes 6, the blank before the text, which is then
    // skipped. Only one blank is skipped, so further ones belong to the text.
    size_t from = mark + 1 + std::string(TEXT_MARK).size();
    if (from < line.size() && line[from] == ' ') ++from;
    *value = from < line.size() ? line.substr(from) : "";
    return;
  }
  // The last sign counts, so a name may itself contain one: "a=b=3" gives "a=b" and "3". Without a
  // sign the whole line is the name.
  const size_t equals = line.rfind('=');
  *name = equals == std::string::npos ? line : line.substr(0, equals);
  *value = equals == std::string::npos ? "" : line.substr(equals + 1);
}

uint8_t slot_kind(model_db model, int64_t slot) {
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  return slot >= 0 && size_t(slot) < kinds.size() ? kinds[size_t(slot)] : 0;
}

// The lines of one variable in the dialog's mode; the count added.
int list_variable_lines(const run_working_copies& copies, int32_t variable, HWND dialog) {
  model_db model = current_model;
  if (!model_valid_index(model, variable)) return 0;
  const uint8_t kind = var_kind_of(model, variable);
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  const uint32_t count = variable_element_count(model, variable);
  int added = 0;
  auto add_values = [&](uint8_t wanted) {
    for (uint32_t offset = 0; offset < count; ++offset) {
      const int64_t slot = int64_t(first) + offset;
      // Each element is tested on its own, so a variable with mixed elements lists only the wanted
      // ones. The size test keeps a slot beyond the copies from being read.
      if (slot_kind(model, slot) != wanted || size_t(slot) >= copies.values.size()) continue;
      add_line(dialog, value_line(element_reference_name(model, variable, offset), double(copies.values[size_t(slot)])));
      ++added;
    }
  };
  if (state.mode == 2) {
    if (kind == KIND_AUXILIARY) add_values(KIND_GAME);
    return added;
  }
  // A constant needs no flag, the other three kinds do; even then add_values lists just those of
  // their elements whose slot kind is constant.
  if (kind == KIND_CONSTANT ||
      ((kind == KIND_DATA || kind == KIND_LEVEL || kind == KIND_AUXILIARY) &&
       (var_flags_of(model, variable) & FLAG_CHANGEABLE))) {
    add_values(KIND_CONSTANT);
  } else if (kind == KIND_TEXT && model_parts_of(model)->compile.text_slot_count > 0) {
    for (uint32_t offset = 0; offset < count; ++offset) {
      const char* text = working_text(int32_t(first + offset));
      if (!text) continue;
      add_line(dialog, text_line(element_reference_name(model, variable, offset), text));
      ++added;
    }
  }
  return added;
}

// A host's list: the A FUNCTION OF auxiliaries, with their number when the
// equation gives one.
void list_function_of_lines(int32_t variable, const std::string& pattern, HWND dialog) {
  model_db model = current_model;
  if (var_kind_of(model, variable) != KIND_AUXILIARY) return;
  const equation_list equations = variable_equations(model, variable);
  // Only the first equation decides; the test for an empty list must come before it is read.
  if (equations.empty() || equations[0].code != NC_FUNCTION_OF_ROOT) return;
  const char* name = var_name(model, variable);
  if (!pattern.empty() && !wildcard_match(name, pattern.c_str())) return;
  const expr_node* right = equations[0].right;
  // A number on the right gives a line such as "name=5"; anything else gives the bare name, which
  // split_line reads as having an empty value.
  add_line(dialog, right && node_code(right) == NC_NUMBER ? value_line(name, double(node_number(right))) : name);
}

void fill_constant_list(HWND dialog, const char* pattern_text) {
  std::string pattern = pattern_text ? pattern_text : "";
  for (char& c : pattern) c = char(toupper(static_cast<unsigned char>(c)));
  // Emptied before the checks below, so that no old lines remain when there is no model or no
  // working copies.
  SendDlgItemMessageW(dialog, ID_LIST, LL_RESET, 0, 0);
  model_db model = current_model;
  const run_working_copies* copies = run_changes();
  if (!model) return;
  const std::vector<int32_t>& variables = model_parts_of(model)->variable_list;
  // This mode reads the model's equations alone and so comes before the test for working copies.
  if (state.mode == 0) {
    for (int32_t v : variables)
      if (model_valid_index(model, v)) list_function_of_lines(v, pattern, dialog);
    return;
  }
  if (!copies) return;
  if (state.show) {
    EnableWindow(GetDlgItem(dialog, ID_FILTER), FALSE);
    // A dialog opened for one variable closes with 0 when that variable has no line to show.
    if (list_variable_lines(*copies, state.show, dialog) == 0) EndDialog(dialog, 0);
    return;
  }
  for (int32_t v : variables) {
    if (!model_valid_index(model, v)) continue;
    if (!pattern.empty() && !wildcard_match(var_name(model, v), pattern.c_str())) continue;
    list_variable_lines(*copies, v, dialog);
  }
}

// The edit field beside the selected line, at the list's right edge.
void place_value_field(HWND dialog, int line) {
  HWND list = GetDlgItem(dialog, ID_LIST), field = GetDlgItem(dialog, ID_VALUE);
  if (!list || !field) return;
  RECT list_rect, field_rect;
  GetWindowRect(list, &list_rect);
  GetWindowRect(field, &field_rect);
  const int width = field_rect.right - field_rect.left, height = field_rect.bottom - field_rect.top;
  // In screen coordinates: with the list's right edge at 500, a field 80 wide and a 17-pixel
  // scroll bar, the field starts at 401, clear of the bar. The row's offset is added after the
  // conversion to client coordinates.
  POINT at{list_rect.right - width - GetSystemMetrics(SM_CXVSCROLL) - 2, list_rect.top + 1};
  ScreenToClient(dialog, &at);
  at.y += int(SendMessageW(list, LL_ROW_OFFSET, WPARAM(line), 0));
  SetWindowPos(field, HWND_TOP, at.x, at.y, width, height, 0);
}

void show_ok_text(HWND dialog, int message) { utf8_set_dlg_item_text(dialog, IDOK, message_text(message)); }

void finish_edit_state(HWND dialog) {
  // Cleared before the field is hidden: hiding it or moving the focus away sends EN_KILLFOCUS, and
  // with a slot still set the handler could store the text through end_edit.
  state.edit_slot = -1;
  state.edit_text = false;
  ShowWindow(GetDlgItem(dialog, ID_VALUE), SW_HIDE);
  show_ok_text(dialog, MSG_CHANGE);
  // In mode 0 Cancel only serves a running edit, so it is enabled for that time alone.
  if (state.mode == 0) EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  if (state.edit_line >= 0) SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(state.edit_line), 0);
  SetFocus(GetDlgItem(dialog, ID_LIST));
}

// The value part of a line into the edit field.
void take_line_value(HWND dialog, int line) {
  std::string name, value;
  split_line(line_at(dialog, line), &name, &value);
  utf8_set_dlg_item_text(dialog, ID_VALUE, value.c_str());
  state.edit_start = value;
}

void begin_edit(HWND dialog) {
  const int line = selected_line(dialog);
  if (line < 0 || !current_model) return;
  const std::string text = line_at(dialog, line);
  std::string name, value;
  split_line(text, &name, &value);
  // The name is looked up in the current model each time. A line that does not resolve, or has the
  // wrong kind for the mode, leaves slot at -1 and no edit begins.
  const variable_slot v = resolve_reference_slot(current_model, name.c_str());
  int32_t slot = -1;
  bool is_text = false;
  if (state.mode == 2) {
    if (v.slot >= 0 && slot_kind(current_model, v.slot) == KIND_GAME) slot = v.slot;
  } else if (state.mode == 1) {
    // A text uses its place instead of its value slot, because that is the number end_edit hands
    // to set_working_text.
    if (v.kind == KIND_TEXT && v.place >= 0) {
      slot = int32_t(v.place);
      is_text = true;
    } else if (v.slot >= 0 && v.kind == KIND_CONSTANT) {
      slot = v.slot;
    }
  } else if (v.variable > 0 && v.slot >= 0) {
    slot = v.slot;
  }
  if (slot < 0) return;
  state.edit_slot = slot;
  state.edit_text = is_text;
  state.edit_line = line;
  show_ok_text(dialog, MSG_SET);
  if (state.mode == 0) EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
  place_value_field(dialog, line);
  ShowWindow(GetDlgItem(dialog, ID_VALUE), SW_SHOW);
  const std::string changing = format_text(message_text(MSG_CHANGING), text.c_str());
  utf8_set_dlg_item_text(dialog, ID_INFORMATION, changing.c_str());
  utf8_set_dlg_item_text(dialog, ID_VALUE, value.c_str());
  state.edit_start = value;
  SetFocus(GetDlgItem(dialog, ID_VALUE));
  // Selects everything, so that typing replaces the old value.
  SendDlgItemMessageW(dialog, ID_VALUE, EM_SETSEL, 0, -1);
}

void report_in_dialog(int number, const char* argument) {
  try {
    // The recovery exception is swallowed here so that end_edit can still return the focus to the
    // field.
    report_numbered(LEVEL_RECOVER, number, argument);
  } catch (const engine_recovery&) {
  }
}

// A whole number in the C form and nothing after it but blanks; NA,
// infinities and NaN are no values a run could use.
bool read_number(const std::string& text, double* value) {
  const char* start = text.c_str();
  char* end = nullptr;
  // "12 " gives 12, while "12x" and an empty field fail; "1e400" gives an infinity, which the
  // later test rejects. On failure the caller's value is left untouched.
  const double v = std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end || !std::isfinite(v) || is_na(float(v))) return false;
  *value = v;
  return true;
}

// Stores the edit field into the working copies; false (1016, the field
// keeps the focus) for a value that is no number.
bool end_edit(HWND dialog) {
  if (state.edit_slot < 0) return true;
  const std::string typed = item_text(dialog, ID_VALUE);
  std::string name, old_value;
  split_line(line_at(dialog, state.edit_line), &name, &old_value);
  std::string line;
  if (state.edit_text) {
    // An emptied field is stored as one blank instead of an empty text.
    set_working_text(state.edit_slot, typed.empty() ? " " : typed.c_str());
    line = text_line(name, working_text(state.edit_slot));
  } else {
    double value = 0;
    if (!read_number(typed, &value)) {
      report_in_dialog(MSG_NOT_A_NUMBER, typed.c_str());
      SetFocus(GetDlgItem(dialog, ID_VALUE));
      return false;
    }
    set_working_value(state.edit_slot, float(value));
    // A run waiting between steps (a game between intervals) takes it at once.
    if (run_phase >= 4 && sim_model == current_model && sim_values && state.edit_slot < sim_slot_count)
      sim_values[state.edit_slot] = float(value);
    // Read back from the copies, so the line shows what was stored, after the rounding to float.
    const run_working_copies* copies = run_changes();
    line = value_line(name, copies ? double(copies->values[size_t(state.edit_slot)]) : value);
  }
  // Deleted and inserted at the same index, so later lines keep their numbers; selection_changed
  // relies on that when it selects the line chosen next.
  SendDlgItemMessageW(dialog, ID_LIST, LL_DELETE, WPARAM(state.edit_line), 0);
  SendDlgItemMessageW(dialog, ID_LIST, LL_INSERT, WPARAM(state.edit_line), reinterpret_cast<LPARAM>(line.c_str()));
  finish_edit_state(dialog);
  if (flexitune_state != 0) interactive_run_request(2);
  return true;
}

void drop_edit(HWND dialog) {
  // The working copies need no undoing, since typing alone does not touch them; end_edit does the
  // storing.
  finish_edit_state(dialog);
}

std::string variable_comment(const std::string& line) {
  std::string name, value;
  split_line(line, &name, &value);
  const variable_slot v = current_model ? resolve_reference_slot(current_model, name.c_str()) : variable_slot{};
  std::string comment;
  if (v.variable <= 0 || !model_valid_index(current_model, v.variable)) return comment;
  const uint32_t index = var_record(current_model, v.variable)[VR_COMMENT];
  const handle_block comments = model_word_of(current_model, MDB_COMMENTS);
  if (!index || !comments) return comment;
  for (const char* p = hblock_at(comments, index); *p; ++p) {
    const bool blank = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
    // Runs of blanks and line ends become one blank and leading ones vanish: "a", a line end, two
    // blanks and "b" give "a b". A single blank may remain at the end.
    if (blank && (comment.empty() || comment.back() == ' ')) continue;
    comment += blank ? ' ' : *p;
  }
  return comment;
}

// Another line chosen: a change in the edit field is kept, dropped or the
// choice undone as the user answers.
void selection_changed(HWND dialog) {
  const int line = selected_line(dialog);
  if (state.edit_slot >= 0 && line != state.edit_line) {
    if (item_text(dialog, ID_VALUE) != state.edit_start) {
      const int answer = ask_yes_no_cancel("%s", message_text(MSG_KEEP_CHANGE));
      // Cancel: the selection goes back to the edited line and the edit continues.
      if (answer < 0) {
        SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(state.edit_line), 0);
        SetFocus(GetDlgItem(dialog, ID_VALUE));
        return;
      }
      if (answer > 0) {
        const int chosen = line;
        // When the value is no number the edit stays open, so its line must be the selected one.
        if (!end_edit(dialog)) {
          SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(state.edit_line), 0);
          return;
        }
        // end_edit selected the edited line again, so the user's choice has to be made once more.
        SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(chosen), 0);
      } else {
        drop_edit(dialog);
        SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(line), 0);
      }
    } else {
      drop_edit(dialog);
      SendDlgItemMessageW(dialog, ID_LIST, LL_SELECT, WPARAM(line), 0);
    }
  }
  if (line < 0) return;
  take_line_value(dialog, line);
  utf8_set_dlg_item_text(dialog, ID_INFORMATION, variable_comment(line_at(dialog, line)).c_str());
}

void filter_typed(HWND dialog) {
  const std::string text = item_text(dialog, ID_FILTER);
  // A pattern waits for the button; plain text is looked up at once and only moves the caret,
  // leaving the lines as they are.
  if (text.find_first_of("*?") != std::string::npos) {
    EnableWindow(GetDlgItem(dialog, ID_FILTER_BUTTON), TRUE);
    return;
  }
  EnableWindow(GetDlgItem(dialog, ID_FILTER_BUTTON), FALSE);
  if (text.empty()) return;
  const LRESULT found = SendDlgItemMessageW(dialog, ID_LIST, LL_FIND, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (found >= 0) longlist_set_caret(GetDlgItem(dialog, ID_LIST), int(found), 1);
}

void filter_pressed(HWND dialog) {
  const std::string pattern = item_text(dialog, ID_FILTER);
  if (pattern.find('*') == std::string::npos || pattern[0] == '#') return;
  // Refilling renumbers the lines, so edit_line could point at another element; the edit is given
  // up first.
  if (state.edit_slot >= 0) drop_edit(dialog);
  fill_constant_list(dialog, pattern.c_str());
}

// From the bottom up: the buttons, the filter row, the information line,
// and the list in the rest; the value field keeps to the right edge.
void layout(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const int W = client.right, H = client.bottom, gap = 4;
  const RECT grip = dialog_child_rect(dialog, ID_GRIP);
  if (GetDlgItem(dialog, ID_GRIP)) place_dialog_child(dialog, ID_GRIP, W - rect_width(grip), H - rect_height(grip), rect_width(grip), rect_height(grip));
  const RECT ok = dialog_child_rect(dialog, IDOK), cancel = dialog_child_rect(dialog, IDCANCEL), refresh = dialog_child_rect(dialog, ID_REFRESH);
  const int button_y = H - gap - rect_height(ok);
  // With a refresh button three buttons share the row: left, right and centre. Without it two are
  // centred on the quarters: W = 400 and buttons 80 wide give x = 60 and 260.
  if (GetDlgItem(dialog, ID_REFRESH)) {
    place_dialog_child(dialog, IDOK, gap, button_y, rect_width(ok), rect_height(ok));
    place_dialog_child(dialog, IDCANCEL, W - gap - rect_width(grip) - rect_width(cancel), button_y, rect_width(cancel), rect_height(cancel));
    place_dialog_child(dialog, ID_REFRESH, (W - rect_width(refresh)) / 2, button_y, rect_width(refresh), rect_height(refresh));
  } else {
    place_dialog_child(dialog, IDOK, W / 4 - rect_width(ok) / 2, button_y, rect_width(ok), rect_height(ok));
    place_dialog_child(dialog, IDCANCEL, 3 * W / 4 - rect_width(cancel) / 2, button_y, rect_width(cancel), rect_height(cancel));
  }
  const RECT filter = dialog_child_rect(dialog, ID_FILTER), button = dialog_child_rect(dialog, ID_FILTER_BUTTON);
  const int row_h = std::max(rect_height(filter), rect_height(button));
  const int filter_y = button_y - gap - row_h;
  place_dialog_child(dialog, ID_FILTER_BUTTON, W - gap - rect_width(button), filter_y, rect_width(button), rect_height(button));
  // Three gaps: left, between and right. W = 300 with a button 60 wide puts the field at 4 to 232
  // and the button at 236 to 296.
  place_dialog_child(dialog, ID_FILTER, gap, filter_y + (row_h - rect_height(filter)) / 2, W - 3 * gap - rect_width(button),
        rect_height(filter));
  const RECT info = dialog_child_rect(dialog, ID_INFORMATION);
  const int info_y = filter_y - gap - rect_height(info);
  place_dialog_child(dialog, ID_INFORMATION, gap, info_y, W - 2 * gap, rect_height(info));
  place_dialog_child(dialog, ID_LIST, gap, gap, W - 2 * gap, info_y - 2 * gap);
  // Done after the list has moved, because the field's place is taken from the list's rectangle.
  if (state.edit_slot >= 0) place_value_field(dialog, state.edit_line);
  InvalidateRect(dialog, nullptr, TRUE);
}

void open_list(HWND dialog) {
  if (state.mode != 0) {
    // open_list also runs on a refill, and this test keeps a second grip from being created.
    if (!GetDlgItem(dialog, ID_GRIP)) {
      RECT client;
      GetClientRect(dialog, &client);
      const int size = GetSystemMetrics(SM_CXVSCROLL);
      CreateWindowExW(0, u"Scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                      client.right - size, client.bottom - size, size, size, dialog, reinterpret_cast<HMENU>(ID_GRIP),
                      nullptr, nullptr);
    }
    if (state.mode == 2) utf8_set_window_text(dialog, message_text(MSG_GAME_TITLE));
    int ready = 0;
    try {
      ready = ensure_run_changes(0);
    } catch (const engine_recovery&) {
      // Preparing the copies failed, but copies that already exist are enough to go on with.
      ready = run_changes_exist() ? 1 : 0;
    }
    if (!ready) {
      EndDialog(dialog, 0);
      return;
    }
  }
  // A refill replaces the lines, so an edit still open is forgotten without being stored.
  state.edit_slot = -1;
  state.edit_line = -1;
  fill_constant_list(dialog, nullptr);
  show_ok_text(dialog, MSG_CHANGE);
  utf8_set_dlg_item_text(dialog, ID_VALUE, "");
  ShowWindow(GetDlgItem(dialog, ID_VALUE), SW_HIDE);
  EnableWindow(GetDlgItem(dialog, ID_FILTER_BUTTON), FALSE);
  if (state.mode == 0) EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  layout(dialog);
}

}  // namespace

extern "C" INT_PTR cnst_change_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      open_list(dialog);
      return TRUE;
    case CONSTANT_DIALOG_REFILL:
      open_list(dialog);
      return TRUE;
    case WM_ACTIVATE:
      // A stale list is rebuilt when the dialog becomes active, not at the moment it is marked, so
      // several marks cost one refill.
      if (state.mode == 0 && LOWORD(wparam) != WA_INACTIVE && state.stale) {
        state.stale = false;
        EnableWindow(GetDlgItem(dialog, ID_LIST), TRUE);
        open_list(dialog);
      }
      return FALSE;
    case WM_SIZE:
      layout(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case ID_LIST:
          if (code == LLN_SELCHANGE) selection_changed(dialog);
          else if (code == LLN_ACTIVATE && state.edit_slot < 0) begin_edit(dialog);
          return TRUE;
        case ID_VALUE:
          if (code == EN_KILLFOCUS && state.edit_slot >= 0) {
            // Leaving the field for the list asks through the selection;
            // leaving it for anything else stores the value.
            HWND focus = GetFocus();
            // OK and Cancel decide for themselves through their own commands. A null focus means
            // that no window of this thread has it, and the edit stays open.
            if (focus != GetDlgItem(dialog, ID_LIST) && focus != GetDlgItem(dialog, IDOK) &&
                focus != GetDlgItem(dialog, IDCANCEL) && focus != GetDlgItem(dialog, ID_VALUE) && focus)
              end_edit(dialog);
          }
          return TRUE;
        case ID_FILTER:
          if (code == EN_CHANGE) filter_typed(dialog);
          return TRUE;
        case ID_FILTER_BUTTON:
          filter_pressed(dialog);
          return TRUE;
        case ID_REFRESH:
          SendMessageW(dialog, CONSTANT_DIALOG_REFILL, 0, 0);
          return TRUE;
        case IDOK:
          // The button has two roles, as its changing caption shows: it stores during an edit and
          // starts one otherwise.
          if (state.edit_slot >= 0) end_edit(dialog);
          else begin_edit(dialog);
          return TRUE;
        case IDCANCEL:
          // The first press ends a running edit, the next closes the dialog with IDOK (1), which
          // open_constant_change_dialog returns. In mode 0 a press without an edit does nothing.
          if (state.edit_slot >= 0) drop_edit(dialog);
          else if (state.mode != 0) EndDialog(dialog, IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

int open_constant_change_dialog(int32_t variable) {
  state = constant_dialog_state{};
  // Game states 2 to 4 list the Game variables, other states the constants and texts.
  state.mode = game_state >= 2 && game_state <= 4 ? 2 : 1;
  state.show = variable;
  const INT_PTR result = lang_dialog_box(TEMPLATE_CONSTANT_CHANGE, dialog_owner_window(nullptr), cnst_change_proc, 0);
  state = constant_dialog_state{};
  // A negative result becomes 0, the same as for a dialog that closed itself for lack of lines.
  return result > 0 ? int(result) : 0;
}

HWND create_constant_change_dialog(int mode, int32_t variable, HWND parent) {
  state = constant_dialog_state{};
  // Set before the creation call, because WM_INITDIALOG arrives during it and open_list already
  // reads mode and show.
  state.mode = mode;
  state.show = variable;
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_CONSTANT_CHANGE, cnst_change_proc, parent, &dialog, 0);
  return dialog;
}

// Touches no window, so it needs no open dialog; opening one resets the flag.
void mark_constant_dialog_stale() { state.stale = true; }
