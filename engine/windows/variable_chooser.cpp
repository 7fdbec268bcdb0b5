// The variable chooser. The list shows what the variable list fillers put
// into the selection list; a pattern refills it and keeps the dialog open,
// typed first letters complete to the list's item, the element chooser adds
// a bracketed element combination to the name.
#include "engine/windows/variable_chooser.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/command.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/dialog_children.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

// Runs one dialog procedure in two roles, told apart by the presence of an OK button: a modal
// picker that returns a name, and a browsing panel that hands accepted names to the workbench.
// Messages enter through variable_proc and choices converge on accept. Names travel from the
// engine's fillers into panel_long_list, and show_list copies them from there into the list box.
// variable_dialog carries a modal run's settings in and its result out, and keeps filter, pattern
// and place between runs. It must be filled before the dialog starts, because init_dialog reads it
// while the window is being set up.
variable_dialog_state variable_dialog;

namespace {

constexpr int TEMPLATE_CHOOSER = 244;
constexpr int ID_GRIP = 467, ID_NAME_LABEL = 514, ID_ELEMENT_LABEL = 515, ID_INFO = 1715, ID_AS_TYPED = 1716,
              ID_LIST = 1717, ID_NAME = 1718, ID_ACCEPT = 1719, ID_FOCUS_NAME = 1720, ID_ELEMENTS = 1721,
              ID_FILTER = 1722;
constexpr int MSG_ALL = 2332, MSG_INFO = 1924, MSG_VALUE = 1925, MSG_ELEMENTS_LABEL = 1926, MSG_NO_GROUP = 1927,
              MSG_NO_MATCH = 2050;
// Counts bytes without the terminator, so name_box needs a buffer of NAME_LIMIT + 1.
constexpr size_t NAME_LIMIT = 511;
constexpr size_t ELEMENT_CHOICE_LIMIT = 10000;

// The row order is also the order of the filter combo box, and kind_filter stores that index, so
// moving a row changes what a remembered filter means and must be matched in GROUP_FILTER. Row 0
// has no label here because kind_filter_at supplies it from the language messages.
const kind_filter_row FILTERS[] = {
    {nullptr, -1},           {"Level", 8},        {"Auxiliary", 17},      {"Data", 5},
    {"Initial", 22},         {"Constant", 23},    {"Lookup", 26},         {"Group", 138},
    {"Subscript Range", 132}, {"Constraint", 29}, {"Test Input", 28},     {"Time Base", 15},
    {"Game", 19},            {"Orphan", -2},
};
constexpr int FILTER_COUNT = int(sizeof FILTERS / sizeof FILTERS[0]);
// Index of the "Group" row in FILTERS; a filter locked to groups is stored as its negative, -7.
constexpr int GROUP_FILTER = 7;

// Set by init_dialog for a dialog without OK and cleared on WM_DESTROY; the panel links do nothing
// while it is null.
HWND panel_window = nullptr;  // the browsing panel, when one is open

bool has_ok(HWND dialog) { return GetDlgItem(dialog, IDOK) != nullptr; }
// A locked filter is a negated table index. Values 0 and above are ordinary indexes, and -1 does
// not count as locked.
bool locked() { return variable_dialog.kind_filter < -1; }

// Serves both list and combo boxes, since the caller passes the matching pair of length and text
// messages. The length is asked first to size the buffer, with one byte more for the terminator; a
// negative length means there is no such item and gives an empty string.
std::string item_text(HWND dialog, int id, UINT length_message, UINT text_message, int index) {
  const LRESULT length = utf8_send_dlg_item_message(dialog, id, length_message, WPARAM(index), 0);
  if (length < 0) return {};
  std::vector<char> buffer(size_t(length) + 1, '\0');
  utf8_send_dlg_item_message(dialog, id, text_message, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}
std::string name_box(HWND dialog) {
  char buffer[NAME_LIMIT + 1] = {};
  utf8_get_dlg_item_text(dialog, ID_NAME, buffer, int(sizeof buffer));
  return buffer;
}
void set_name_box(HWND dialog, const std::string& text) { utf8_set_dlg_item_text(dialog, ID_NAME, text.c_str()); }
std::string current_item(HWND dialog) {
  // LB_GETCURSEL answers -1 when nothing is selected, which becomes an empty string here.
  const int index = int(SendDlgItemMessageW(dialog, ID_LIST, LB_GETCURSEL, 0, 0));
  return index < 0 ? std::string() : item_text(dialog, ID_LIST, LB_GETTEXTLEN, LB_GETTEXT, index);
}
int current_filter(HWND dialog) { return int(SendDlgItemMessageW(dialog, ID_FILTER, CB_GETCURSEL, 0, 0)); }

// The first list line that begins with `text` (no case; a leading quote of
// the line skipped), -1 when none.
int find_prefix(HWND dialog, const std::string& text) {
  const int count = int(SendDlgItemMessageW(dialog, ID_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string line = item_text(dialog, ID_LIST, LB_GETTEXTLEN, LB_GETTEXT, i);
    // Quoted names are compared without their opening quote, so typing pop finds the line "Pop
    // growth" in quotes. An empty line is harmless, as line[0] is then the terminator.
    const char* bare = line.c_str() + (line[0] == '"' ? 1 : 0);
    if (strncasecmp(bare, text.c_str(), text.size()) == 0) return i;
  }
  return -1;
}

// Reports at level 8 without leaving the dialog through the recovery point.
void report_in_dialog(int number, const char* argument) {
  try {
    report_numbered(LEVEL_RECOVER, number, argument);
  } catch (const engine_recovery&) {
  }
}

// The selection list into the dialog's list; the first line current.
void show_list(HWND dialog) {
  // The old lines must go first, because LB_ADDSTRING adds to what the list already holds.
  SendDlgItemMessageW(dialog, ID_LIST, LB_RESETCONTENT, 0, 0);
  for (const panel_list_entry& entry : panel_long_list)
    utf8_send_dlg_item_message(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
  if (!panel_long_list.empty()) SendDlgItemMessageW(dialog, ID_LIST, LB_SETCURSEL, 0, 0);
}
// The list is redrawn only when something matched; otherwise the message is shown and this
// function leaves the previous lines standing.
void fill_matching(HWND dialog, const std::string& pattern, bool ranges_too) {
  if (fill_variables_matching(current_model, pattern.c_str(), ranges_too, true) > 0)
    show_list(dialog);
  else
    report_in_dialog(MSG_NO_MATCH, pattern.c_str());
}
void fill_by_filter(HWND dialog, int filter) {
  // An index outside the table, such as -1 for no selection, yields the row for all variables. The
  // orphan row's kind of -2 is passed on to the kind filler like any other.
  const int kind = kind_filter_at(filter).kind;
  if (kind == -1) {
    fill_variables_matching(current_model, "*", false, true);
  } else {
    fill_variables_by_kind(current_model, kind);
  }
  show_list(dialog);
}

// The variable a name stands for (0 none) and its subscript families.
int32_t variable_of(const std::string& name) {
  if (name.empty() || !current_model) return 0;
  // The parser is given a writable, terminated copy, which stays alive until the lookup of
  // ref.name is done.
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  var_reference ref{};
  if (!parse_variable_reference(text.data(), &ref, true, false) || !ref.name) return 0;
  const int32_t symbol = symtab_lookup(current_model, ref.name);
  return symbol > 0 ? symbol : 0;
}
std::vector<int32_t> families_of(int32_t variable) {
  subscript_descriptor d;
  // The test for variable 0 stands first so that no record is read for a name that was not found.
  // A mask descriptor is treated like an unsubscripted variable and gives no families.
  if (!variable || !read_subscript_descriptor(current_model, var_record(current_model, variable)[VR_DESCRIPTOR], &d) ||
      d.is_mask())
    return {};
  return std::vector<int32_t>(d.families, d.families + d.dimensions);
}

// The element chooser is usable only when the name resolves to a variable with at least one
// subscript family.
void enable_elements_for(HWND dialog, const std::string& name) {
  EnableWindow(GetDlgItem(dialog, ID_ELEMENTS), !families_of(variable_of(name)).empty());
}

// The information line of the name in the name box.
void refresh_information(HWND dialog) {
  // Without an information variable the line is not in use, so nothing is looked up. Otherwise a
  // name that stands for no variable leaves the text empty and so clears the line.
  if (variable_dialog.information.empty()) return;
  const std::string name = name_box(dialog);
  const int32_t variable = variable_of(name);
  std::string line;
  if (variable) {
    line = message_text(MSG_INFO);
    if (label_units_text)
      if (const char* units = label_units_text(current_model, var_record(current_model, variable)[VR_UNITS])) line += units;
    if (var_kind_of(current_model, variable) == KIND_CONSTANT) {
      // The whole text of the name box is evaluated, including any bracketed elements; an NA
      // result adds no value to the line.
      const float value = command_value(name.c_str());
      if (!is_na(value)) line += "  " + format_text(message_text(MSG_VALUE), double(value));
    }
  }
  utf8_set_dlg_item_text(dialog, ID_INFO, line.c_str());
}

// Entry 0 is a caption rather than a choice, which is why element_chosen ignores index 0 and
// selects it again afterwards.
void reset_element_chooser(HWND dialog) {
  SendDlgItemMessageW(dialog, ID_ELEMENTS, CB_RESETCONTENT, 0, 0);
  utf8_send_dlg_item_message(dialog, ID_ELEMENTS, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(message_text(MSG_ELEMENTS_LABEL)));
  SendDlgItemMessageW(dialog, ID_ELEMENTS, CB_SETCURSEL, 0, 0);
}

// The name the list's current item stands for (normalised unless groups are
// listed).
std::string normalised_item(HWND dialog) {
  std::string item = current_item(dialog);
  // Group names are returned exactly as listed, whether the filter was chosen by the user or
  // locked by the caller.
  if (item.empty() || current_filter(dialog) == GROUP_FILTER || locked()) return item;
  const char* scanned = scan_variable_name(item.c_str(), 0, true);
  // When the scanner rejects the item, the raw list text is used instead of nothing.
  return scanned ? scanned : item;
}

void remember_place(HWND dialog) {
  // A locked filter belongs to the caller and is not overwritten. The lower bound turns a combo
  // box without a selection (-1) into filter 0, so it can't be taken for a negative filter later.
  if (!locked()) variable_dialog.kind_filter = std::max(0, current_filter(dialog));
  GetWindowRect(dialog, &variable_dialog.place);
}

// Tries the cases in a fixed order: a pattern refills the list, an incomplete name is completed,
// the panel passes the name to the workbench, a group is opened, and only then does the modal
// dialog close with a result.
void accept(HWND dialog, int command) {
  std::string text = name_box(dialog);
  const bool modal = has_ok(dialog);
  // A star makes the text a pattern, as in pop*, unless it begins with a quote or #, or the filter
  // is locked. This is tested before the command, so the as-typed button refills the list too.
  if (text.find('*') != std::string::npos && text[0] != '#' && text[0] != '"' && !locked()) {
    if (modal) variable_dialog.pattern = text;
    // The pattern searches all variables, so the filter must stop showing a single kind.
    SendDlgItemMessageW(dialog, ID_FILTER, CB_SETCURSEL, 0, 0);
    fill_matching(dialog, text, modal && (variable_dialog.options & 2));
    return;  // the dialog stays open on the refilled list
  }
  // With the list on Population, the text popu becomes Population. Completion is skipped for the
  // as-typed button, for names with a bracket and for names that already stand for a variable, so
  // a valid short name is not replaced by a longer one.
  if (command != ID_AS_TYPED && text.find('[') == std::string::npos && !variable_of(text)) {
    const std::string item = normalised_item(dialog);
    const char* bare = item.c_str() + (item[0] == '"' ? 1 : 0);
    if (!text.empty() && strncasecmp(bare, text.c_str(), text.size()) == 0) text = item;
  }
  if (!modal) {
    // The panel stays open and stores neither place nor result.
    select_workbench_variable(text.c_str(), 0, -1, 0, 0, 0);
    return;
  }
  remember_place(dialog);
  const int filter = current_filter(dialog);
  // With the unlocked group filter, accepting a group opens it: its members replace the list and
  // the dialog stays. A locked group filter skips this step, so the group's own name can be
  // returned.
  if (!locked() && filter == GROUP_FILTER) {
    const int32_t group = variable_of(text);
    std::vector<int32_t> members;
    if (group && var_kind_of(current_model, group) == KIND_GROUP && group_members(current_model, group, &members) > 0) {
      fill_variable_list(current_model, members, false);
      show_list(dialog);
    } else {
      report_in_dialog(MSG_NO_GROUP, text.c_str());
    }
    return;
  }
  // Option bit 0 asks for the scanner's form of the name; if the scan fails, the text is returned
  // as it stands.
  if (!locked() && (variable_dialog.options & 1)) {
    if (const char* scanned = scan_variable_name(text.c_str(), 0, true)) text = scanned;
  }
  // The result is stored before the dialog ends because select_variable_dialog reads it right
  // after the modal loop. An empty text counts there as a cancel.
  variable_dialog.result = text;
  EndDialog(dialog, IDOK);
}

void fill_element_chooser(HWND dialog) {
  // The choices are rebuilt at each drop-down, so they belong to the name current at that moment.
  // The list's item goes before the name box.
  reset_element_chooser(dialog);
  std::string name = current_item(dialog);
  if (name.empty()) name = name_box(dialog);
  for (const std::string& choice : element_choices(name.c_str(), ELEMENT_CHOICE_LIMIT))
    utf8_send_dlg_item_message(dialog, ID_ELEMENTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
}

void element_chosen(HWND dialog) {
  const int index = int(SendDlgItemMessageW(dialog, ID_ELEMENTS, CB_GETCURSEL, 0, 0));
  if (index > 0) {
    const std::string choice = item_text(dialog, ID_ELEMENTS, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
    if (!choice.empty() && choice[0] == '[') {
      std::string name = current_item(dialog);
      if (name.empty()) name = name_box(dialog);
      // Old subscripts are removed first, so choosing [south] for Pop[north] gives Pop[south] and
      // not two brackets.
      const size_t bracket = name.find('[');
      if (bracket != std::string::npos) name.erase(bracket);
      // The name gives way to the choice, not the other way round: with a choice of 20 bytes the
      // name is cut to 491, and the two together fill the limit of 511.
      if (name.size() + choice.size() > NAME_LIMIT) name.resize(NAME_LIMIT > choice.size() ? NAME_LIMIT - choice.size() : 0);
      set_name_box(dialog, name + choice);
      refresh_information(dialog);
      // The panel has no OK button to press, so a chosen element takes effect at once.
      if (!has_ok(dialog)) accept(dialog, ID_ACCEPT);
    }
  }
  SendDlgItemMessageW(dialog, ID_ELEMENTS, CB_SETCURSEL, 0, 0);
}

// Rows are stacked from the bottom up, with top holding the upper edge of the last row placed, and
// the list gets what remains. With a client height of 300 and rows of 20 (buttons), 15
// (information), 24 (filter) and 22 (name), top goes 279, 263, 238, 215 and the list is 214 high.
void layout(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const int W = client.right, H = client.bottom;
  const RECT grip = dialog_child_rect(dialog, ID_GRIP);
  place_dialog_child(dialog, ID_GRIP, W - rect_width(grip), H - rect_height(grip) - 1, rect_width(grip), rect_height(grip));
  const int ok_id = has_ok(dialog) ? IDOK : ID_ACCEPT;
  const RECT ok = dialog_child_rect(dialog, ok_id), cancel = dialog_child_rect(dialog, IDCANCEL), typed = dialog_child_rect(dialog, ID_AS_TYPED);
  place_dialog_child(dialog, ok_id, 4, H - rect_height(ok) - 1, rect_width(ok), rect_height(ok));
  const int cancel_x = W - rect_width(grip) - 4 - rect_width(cancel);
  place_dialog_child(dialog, IDCANCEL, cancel_x, H - rect_height(cancel) - 1, rect_width(cancel), rect_height(cancel));
  // Centres the button between the right edge of OK and the left edge of Cancel. With OK 60 wide,
  // cancel_x 250 and a width of 50 it gives 132, which leaves 68 on each side.
  const int typed_x = (4 + rect_width(ok) + cancel_x - rect_width(typed)) / 2;
  int top = H - rect_height(typed) - 1;
  place_dialog_child(dialog, ID_AS_TYPED, typed_x, top, rect_width(typed), rect_height(typed));
  // The information row takes space only when it is in use; otherwise the filter row moves down
  // into its place.
  if (!variable_dialog.information.empty() && has_ok(dialog)) {
    const RECT info = dialog_child_rect(dialog, ID_INFO);
    top = top - 1 - rect_height(info);
    place_dialog_child(dialog, ID_INFO, 0, top, W, rect_height(info));
  }
  const RECT filter = dialog_child_rect(dialog, ID_FILTER), label = dialog_child_rect(dialog, ID_ELEMENT_LABEL);
  const RECT elements = dialog_child_rect(dialog, ID_ELEMENTS);
  // Combo boxes measure with their drop-down: keep their closed height.
  const int combo_h = int(SendDlgItemMessageW(dialog, ID_FILTER, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6;
  const int row_h = std::max(combo_h, rect_height(label));
  top = top - 1 - row_h;
  const int filter_x = W - 1 - rect_width(filter);
  place_dialog_child(dialog, ID_FILTER, filter_x, top, rect_width(filter), rect_height(filter));
  const int label_x = filter_x - 1 - rect_width(label);
  place_dialog_child(dialog, ID_ELEMENT_LABEL, label_x, top, rect_width(label), rect_height(label));
  // The height given to a combo box includes its drop-down, so at least ten closed heights are
  // reserved for the choices. A narrow window gives width 0, not a negative one.
  place_dialog_child(dialog, ID_ELEMENTS, 1, top, std::max(0, label_x - 3 - 1), std::max(rect_height(elements), 10 * combo_h));
  const RECT name_label = dialog_child_rect(dialog, ID_NAME_LABEL), name = dialog_child_rect(dialog, ID_NAME);
  top = top - 1 - std::max(rect_height(name), rect_height(name_label));
  place_dialog_child(dialog, ID_NAME_LABEL, 1, top, rect_width(name_label), rect_height(name_label));
  const int name_x = 1 + rect_width(name_label) + 2;
  place_dialog_child(dialog, ID_NAME, name_x, top, std::max(0, W - name_x), rect_height(name));
  place_dialog_child(dialog, ID_LIST, 0, 0, W, std::max(0, top - 1));
  InvalidateRect(dialog, nullptr, TRUE);
}

// A remembered place is used whole when it lies on the screen, else only
// its size; with none the chooser opens in the middle of its owner (its
// template's place would put it over the owner's caption).
void restore_place(HWND dialog) {
  const RECT& r = variable_dialog.place;
  if (r.right - r.left <= 0) {
    // The screen stands in for the owner when there is none or it is hidden.
    RECT own{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, mine{};
    if (HWND owner = GetWindow(dialog, GW_OWNER); owner && IsWindowVisible(owner)) GetWindowRect(owner, &own);
    GetWindowRect(dialog, &mine);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // dialog 1200 wide on a screen of 1000 gets the range 0 to 0 and opens at the left edge.
    const int x = std::clamp<int>(own.left + (own.right - own.left - w) / 2, 0, std::max(0, int(GetSystemMetrics(SM_CXSCREEN)) - w));
    const int y = std::clamp<int>(own.top + (own.bottom - own.top - h) / 2, 0, std::max(0, int(GetSystemMetrics(SM_CYSCREEN)) - h));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  const int origin_x = GetSystemMetrics(SM_XVIRTUALSCREEN), origin_y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // The upper left corner decides: on a screen 1920 wide, a left edge of 1909 is accepted and 1910
  // is not. The virtual screen's origin allows negative coordinates for monitors to the left of or
  // above the main one.
  if (r.left < screen_w - 10 && r.top < screen_h - 10 && r.left >= origin_x && r.top >= origin_y)
    MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  else
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

void init_dialog(HWND dialog) {
  for (int i = 0; i < FILTER_COUNT; ++i)
    utf8_send_dlg_item_message(dialog, ID_FILTER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind_filter_at(i).label));
  reset_element_chooser(dialog);
  std::string start;
  if (has_ok(dialog)) {
    RECT client;
    GetClientRect(dialog, &client);
    const int grip = GetSystemMetrics(SM_CXVSCROLL);
    // The size grip is created here, before layout, which measures it and moves it to the corner.
    CreateWindowExW(0, u"Scrollbar", nullptr, WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                    client.right - grip, client.bottom - grip, grip, grip, dialog, reinterpret_cast<HMENU>(ID_GRIP),
                    nullptr, nullptr);
    if (!variable_dialog.title.empty()) utf8_set_window_text(dialog, variable_dialog.title.c_str());
    const int filter = variable_dialog.kind_filter;
    // A locked filter selects and fills its row, then disables the combo box so that the user
    // can't leave that kind.
    if (filter < -1) {
      SendDlgItemMessageW(dialog, ID_FILTER, CB_SETCURSEL, WPARAM(-filter), 0);
      fill_by_filter(dialog, -filter);
      EnableWindow(GetDlgItem(dialog, ID_FILTER), FALSE);
    } else if (filter <= 0 || filter >= FILTER_COUNT) {
      SendDlgItemMessageW(dialog, ID_FILTER, CB_SETCURSEL, 0, 0);
      // Both 0 and an index outside the table lead here; the last pattern is used again, or * when
      // there is none.
      start = variable_dialog.pattern.empty() ? "*" : variable_dialog.pattern;
      fill_matching(dialog, start, variable_dialog.options & 2);
    } else {
      SendDlgItemMessageW(dialog, ID_FILTER, CB_SETCURSEL, WPARAM(filter), 0);
      fill_by_filter(dialog, filter);
      start = "*";
    }
    restore_place(dialog);
    if (!variable_dialog.information.empty()) {
      set_name_box(dialog, variable_dialog.information);
      refresh_information(dialog);
      enable_elements_for(dialog, variable_dialog.information);
    } else {
      set_name_box(dialog, start);
      ShowWindow(GetDlgItem(dialog, ID_INFO), SW_HIDE);
      // With strict names the element chooser stays visible but disabled, as nothing is chosen
      // yet; without them it is hidden.
      if (variable_dialog.options & 1)
        EnableWindow(GetDlgItem(dialog, ID_ELEMENTS), FALSE);
      else
        ShowWindow(GetDlgItem(dialog, ID_ELEMENTS), SW_HIDE);
    }
  } else {
    panel_window = dialog;
    SendDlgItemMessageW(dialog, ID_FILTER, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dialog, ID_ELEMENTS), FALSE);
    set_name_box(dialog, "*");
    fill_matching(dialog, "*", false);
  }
  // Comes after the children are created and filled, because layout works from their present sizes
  // and the grip must exist.
  layout(dialog);
  SetFocus(GetDlgItem(dialog, ID_NAME));
  // Selects the whole text, so the first key typed replaces it.
  SendDlgItemMessageW(dialog, ID_NAME, EM_SETSEL, 0, 0x7FFF);
}

// The engine's selection list reaches the browsing panel when one is open.
void show_in_panel(const std::vector<panel_list_entry>&, bool first_filter) {
  if (!panel_window) return;
  EnableWindow(GetDlgItem(panel_window, ID_LIST), TRUE);
  show_list(panel_window);
  if (first_filter) SendDlgItemMessageW(panel_window, ID_FILTER, CB_SETCURSEL, 0, 0);
}
void make_panel_list_inactive() {
  if (!panel_window) return;
  SendDlgItemMessageW(panel_window, ID_LIST, LB_RESETCONTENT, 0, 0);
  EnableWindow(GetDlgItem(panel_window, ID_LIST), FALSE);
  SendMessageW(panel_window, WM_ACTIVATE, WA_ACTIVE, 0);
}

}  // namespace

void install_panel_list_links() {
  panel_list_links.show = show_in_panel;
  panel_list_links.make_inactive = make_panel_list_inactive;
}
// A link is cleared only while it still points to this code, so a handler installed by someone
// else stays in place.
void remove_panel_list_links() {
  if (panel_list_links.show == show_in_panel) panel_list_links.show = nullptr;
  if (panel_list_links.make_inactive == make_panel_list_inactive) panel_list_links.make_inactive = nullptr;
}

int kind_filter_count() { return FILTER_COUNT; }
const kind_filter_row& kind_filter_at(int index) {
  // One shared row serves index 0 and every index outside the table. Its label is fetched on each
  // call, so it follows the messages in use at that time.
  static kind_filter_row all{nullptr, -1};
  if (index <= 0 || index >= FILTER_COUNT) {
    all.label = message_text(MSG_ALL);
    return all;
  }
  return FILTERS[index];
}

std::vector<std::string> element_choices(const char* variable, size_t limit) {
  std::vector<std::string> choices;
  const int32_t symbol = variable_of(variable ? variable : "");
  const std::vector<int32_t> families = families_of(symbol);
  // A null variable also ends here, since it was looked up as an empty name; the string below is
  // therefore never built from a null pointer.
  if (families.empty()) return choices;
  std::string name = variable;
  if (size_t bracket = name.find('['); bracket != std::string::npos) name.erase(bracket);
  std::string ranges = "[";
  std::vector<std::vector<int32_t>> elements;
  for (size_t i = 0; i < families.size(); ++i) {
    ranges += (i ? "," : "") + std::string(variable_display_name(current_model, families[i], NAME_QUOTES_KEEP));
    elements.push_back(range_elements(current_model, families[i]));
    // A family without elements has no combinations, and the loop below would index an empty
    // vector, so the result is left empty.
    if (elements.back().empty()) return choices;
  }
  choices.push_back(ranges + "]");
  // Every combination, the last subscript fastest; one that would not fit
  // after the name is left out.
  std::vector<size_t> at(families.size(), 0);
  while (choices.size() < limit) {
    std::string entry = "[";
    for (size_t i = 0; i < at.size(); ++i)
      entry += (i ? "," : "") + std::string(variable_display_name(current_model, elements[i][at[i]], NAME_QUOTES_KEEP));
    entry += "]";
    if (name.size() + entry.size() <= NAME_LIMIT) choices.push_back(entry);
    // Counts like an odometer from the last place. With elements a, b and x, y the order is [a,x],
    // [a,y], [b,x], [b,y]: after [a,y] the last place wraps to 0 and the first moves to b. When
    // all places wrap, k reaches 0 and the loop ends.
    size_t k = at.size();
    while (k > 0 && ++at[k - 1] == elements[k - 1].size()) at[--k] = 0;
    if (k == 0) break;
  }
  return choices;
}

INT_PTR variable_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // A dialog with OK keeps its size; the panel takes its parent's font.
      if (!fit_dialog_or_close(dialog, has_ok(dialog) ? -2 : 1)) return 0;
      init_dialog(dialog);
      // Returning 0 tells the dialog manager to keep the focus that init_dialog set on the name
      // box.
      return 0;
    case WM_SIZE:
      layout(dialog);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(dialog, ID_NAME));
      SendDlgItemMessageW(dialog, ID_NAME, EM_SETSEL, 0, 0x7FFF);
      return 0;
    case WM_DESTROY:
      // A modal chooser can be destroyed while the panel is open, so only the panel's own end
      // clears the pointer.
      if (dialog == panel_window) panel_window = nullptr;
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case IDOK:
        case ID_AS_TYPED:
        case ID_ACCEPT:
          accept(dialog, id);
          return 1;
        case IDCANCEL:
          if (has_ok(dialog)) {
            // Filter and place are kept on a cancel too; the end code 0 makes the caller return
            // null.
            remember_place(dialog);
            EndDialog(dialog, 0);
          }
          return 0;
        case ID_LIST:
          if (code == LBN_DBLCLK) {
            accept(dialog, ID_ACCEPT);
            return 1;
          }
          if (code == LBN_SELCHANGE) {
            // accept reads the name box and not the list, so a selection must be copied there
            // before it can be accepted.
            const std::string item = normalised_item(dialog);
            set_name_box(dialog, item);
            refresh_information(dialog);
            enable_elements_for(dialog, item);
            if (!has_ok(dialog)) accept(dialog, ID_ACCEPT);
            return 1;
          }
          return 0;
        case ID_NAME:
          if (code == EN_CHANGE) {
            const std::string text = name_box(dialog);
            // Wildcard text is no prefix to look for. For other text only the list's selection
            // moves; what the user typed stays unchanged until accept completes it.
            if (!text.empty() && text.find_first_of("*?") == std::string::npos) {
              const int found = find_prefix(dialog, text);
              if (found >= 0) {
                SendDlgItemMessageW(dialog, ID_LIST, LB_SETCURSEL, WPARAM(found), 0);
                enable_elements_for(dialog, current_item(dialog));
              }
            }
          }
          return 0;
        case ID_FOCUS_NAME:
          SetFocus(GetDlgItem(dialog, ID_NAME));
          SendDlgItemMessageW(dialog, ID_NAME, EM_SETSEL, 0, 0x7FFF);
          return 0;
        case ID_ELEMENTS:
          if (code == CBN_DROPDOWN) {
            fill_element_chooser(dialog);
          } else if (code == CBN_SELCHANGE) {
            element_chosen(dialog);
          }
          return 0;
        case ID_FILTER:
          if (code == CBN_SELCHANGE) {
            fill_by_filter(dialog, current_filter(dialog));
            set_name_box(dialog, "*");
          }
          return 0;
      }
      return 0;
    }
  }
  return 0;
}

const char* select_variable_dialog(const char* title, const char* initial_pattern, int kind_code, int, int options,
                                   const char* information_variable) {
  variable_dialog.title = title ? title : "";
  variable_dialog.options = options;
  variable_dialog.information = information_variable ? information_variable : "";
  variable_dialog.result.clear();
  // Saved because a kind code or an initial pattern replaces these values for a single run.
  const int saved_filter = variable_dialog.kind_filter;
  const std::string saved_pattern = variable_dialog.pattern;
  if (kind_code != 0) {
    const int kind = kind_code < 0 ? -kind_code : kind_code;
    int index = 0;
    for (int i = 1; i < FILTER_COUNT && !index; ++i)
      if (FILTERS[i].kind == kind) index = i;
    // Kind 138 is found at row 7 and stored as -7, which locks the filter. A code of -8 becomes
    // kind 8 and row 1, left open to change; a kind not in the table gives 0, all variables.
    variable_dialog.kind_filter = kind == KIND_GROUP && index ? -index : index;
  }
  if (initial_pattern) variable_dialog.pattern = initial_pattern;

  const INT_PTR result = lang_dialog_box(TEMPLATE_CHOOSER, nullptr, variable_proc, 0);
  // No click of the closing dialog reaches the window below.
  MSG pending;
  while (PeekMessageW(&pending, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  // Restored only when the caller overrode them; otherwise the filter and pattern the user left
  // behind carry over to the next run.
  if (kind_code != 0) variable_dialog.kind_filter = saved_filter;
  if (initial_pattern) variable_dialog.pattern = saved_pattern;
  // 0 is a cancel and -1 a dialog that could not be created.
  if (result == 0 || result == -1 || variable_dialog.result.empty()) return nullptr;
  // The caller gets a copy because the next run clears variable_dialog.result.
  return scratch_strdup(variable_dialog.result.c_str());
}
