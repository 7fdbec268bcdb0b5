// The element selection dialogs of one subscript range: a single list of up
// to 12 elements (template 225), or all elements, presets and the selected
// elements side by side (template 174). The marks change as the user works;
// the dialogs end only through their close button.
#include "engine/windows/subscript_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/subscript_marks.h"
#include "engine/windows/dialog_children.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Lets the user choose elements of a subscript range by setting and clearing the VF_SELECTED bit
// in the flags of the model's variables. run_subscript_dialog records the model and table entry in
// `running`, picks a template by element count and runs the dialog; the procedure looks the entry
// up again for each message through that shared record. The bits are the real selection and the
// list boxes are views of it: the small dialog copies its list selection into the bits, the large
// one changes the bits and rebuilds its right-hand list. selected_count follows each change.
constexpr int TEMPLATE_SMALL = 225;
constexpr int TEMPLATE_LARGE = 174;
constexpr int32_t LARGE_FROM = 13;
constexpr int MSG_TITLE = 1712;
constexpr int MSG_PRESET_NONE = 1713;
constexpr int MSG_NO_SUCH_RANGE = 1710;

// Small dialog controls.
constexpr int ID_SMALL_ALL = 1474, ID_SMALL_CLOSE = 1475, ID_SMALL_LIST = 1476, ID_SMALL_CLEAR = 1477,
              ID_SMALL_CORNER = 1478;
// Large dialog controls.
constexpr int ID_ELEMENTS = 799, ID_CLEAR = 800, ID_CLOSE = 801, ID_PRESETS = 802, ID_ADD = 803, ID_REMOVE = 805,
              ID_SELECTED = 806, ID_EDIT = 807, ID_CORNER = 808, ID_SELECTED_LABEL = 516;
constexpr int GAP = 2;

// The range the running dialog edits; none outside a dialog.
struct running_range {
  model_db model = 0;
  // With -1 current_entry() gives null, so both procedures answer 0 to a message that arrives
  // while no dialog is running.
  int32_t number = -1;
};
running_range running;

// Checks the number against the table on each call; the pointer refers into subscript_ranges, so
// do not keep it across anything that may change that table.
subscript_range_entry* current_entry() {
  model_parts* parts = model_parts_of(running.model);
  if (!parts || running.number < 0 || size_t(running.number) >= parts->subscript_ranges.size()) return nullptr;
  return &parts->subscript_ranges[size_t(running.number)];
}

// The index is tested before the flags are read; an invalid element counts as unmarked.
bool is_marked(int32_t element) {
  return model_valid_index(running.model, element) && (var_flags_of(running.model, element) & VF_SELECTED);
}
void set_mark(int32_t element, bool on) {
  if (!model_valid_index(running.model, element)) return;
  // A reference, so the assignment below writes straight into the model; the other flag bits are
  // preserved.
  uint16_t& flags = var_flags_of(running.model, element);
  flags = on ? uint16_t(flags | VF_SELECTED) : uint16_t(flags & ~VF_SELECTED);
}
// The lists are filled with these names, and remove_highlighted compares list text with them, so
// both sides must keep using the same form of the name.
const char* display_name(int32_t symbol) { return variable_display_name(running.model, symbol, NAME_QUOTES_REMOVE); }

void set_title(HWND dialog, int32_t range) {
  utf8_set_window_text(dialog, format_text(message_text(MSG_TITLE), display_name(range)).c_str());
}

// Entries of the element and preset lists must stay in the order they are added, because their
// positions are later used as indices into range_elements and sub_ranges_of. A sorting list box
// would break that.
void add_entry(HWND dialog, int id, const char* text) {
  utf8_send_dlg_item_message(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

std::vector<int> selected_positions(HWND list) {
  const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  // Covers an empty selection as well as LB_ERR, which is -1.
  if (count <= 0) return {};
  std::vector<int> positions(static_cast<size_t>(count));
  const LRESULT got = SendMessageW(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(positions.data()));
  // The reply is the number of positions really stored, so the vector is cut to it, or emptied on
  // an error.
  positions.resize(got > 0 ? size_t(got) : 0);
  return positions;
}

// ---- the small dialog ----

void layout_small(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  const int w = client.right, h = client.bottom;
  const RECT all = dialog_child_rect(dialog, ID_SMALL_ALL), clear = dialog_child_rect(dialog, ID_SMALL_CLEAR);
  const RECT corner = dialog_child_rect(dialog, ID_SMALL_CORNER);
  const int button_h = rect_height(all);
  const int row = h - GAP - button_h;
  // With a close button the row reads all, clear, close from left to right. Without one, the other
  // two are centred on the quarter points: for w = 400 and buttons 80 wide, all starts at 100 - 40
  // = 60 and clear at 300 - 40 = 260.
  if (GetDlgItem(dialog, ID_SMALL_CLOSE)) {
    const RECT close = dialog_child_rect(dialog, ID_SMALL_CLOSE);
    place_dialog_child(dialog, ID_SMALL_CLOSE, w - GAP - rect_width(close), row, rect_width(close), rect_height(close));
    place_dialog_child(dialog, ID_SMALL_CLEAR, (w - rect_width(clear)) / 2, row, rect_width(clear), rect_height(clear));
    place_dialog_child(dialog, ID_SMALL_ALL, GAP, row, rect_width(all), button_h);
  } else {
    place_dialog_child(dialog, ID_SMALL_ALL, w / 4 - rect_width(all) / 2, row, rect_width(all), button_h);
    place_dialog_child(dialog, ID_SMALL_CLEAR, 3 * w / 4 - rect_width(clear) / 2, row, rect_width(clear), rect_height(clear));
  }
  // The list takes the full width above the button row: with h = 200 and buttons 23 high, row is
  // 175 and the list is 173 high.
  place_dialog_child(dialog, ID_SMALL_LIST, 0, 0, w, row - GAP);
  place_dialog_child(dialog, ID_SMALL_CORNER, w - rect_width(corner), h - rect_height(corner), rect_width(corner), rect_height(corner));
}

void mark_all_small(HWND dialog, subscript_range_entry* entry, bool on) {
  const std::vector<int32_t> elements = range_elements(running.model, entry->range);
  for (int32_t element : elements) set_mark(element, on);
  // Position -1 addresses all items. LB_SETSEL sends no LBN_SELCHANGE, so the marks and the count
  // have to be set here as well.
  SendDlgItemMessageW(dialog, ID_SMALL_LIST, LB_SETSEL, on ? TRUE : FALSE, LPARAM(-1));
  entry->selected_count = on ? int32_t(elements.size()) : 0;
}

// ---- the large dialog ----

void fill_selected_list(HWND dialog, subscript_range_entry* entry) {
  SendDlgItemMessageW(dialog, ID_SELECTED, LB_RESETCONTENT, 0, 0);
  int32_t count = 0;
  for (int32_t element : range_elements(running.model, entry->range)) {
    if (!is_marked(element)) continue;
    add_entry(dialog, ID_SELECTED, display_name(element));
    ++count;
  }
  entry->selected_count = count;
}

// The ranges other than `range` whose family is `range`.
std::vector<int32_t> sub_ranges_of(int32_t range) {
  std::vector<int32_t> subs;
  const int32_t* list = variable_list(running.model);
  const int32_t count = variable_count(running.model);
  // The order is that of the variable list. The preset list is filled in this order and
  // apply_preset calls this again to turn a position back into a range, so the order must not
  // change in between.
  for (int32_t i = 0; i < count; ++i)
    if (list[i] != range && var_kind_of(running.model, list[i]) == KIND_RANGE &&
        range_family_head(running.model, list[i]) == range)
      subs.push_back(list[i]);
  return subs;
}

void layout_large(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const int w = client.right, h = client.bottom;
  const RECT add = dialog_child_rect(dialog, ID_ADD), remove = dialog_child_rect(dialog, ID_REMOVE);
  const int column_w = std::max(rect_width(add), rect_width(remove));
  // The button column is centred and the two sides share the rest: with w = 600 and a column 70
  // wide, column_x is 265, the left lists are 261 wide and the right side starts at 337, also 261
  // wide.
  const int column_x = (w - column_w) / 2;
  place_dialog_child(dialog, ID_ADD, (w - rect_width(add)) / 2, add.top, rect_width(add), rect_height(add));
  place_dialog_child(dialog, ID_REMOVE, (w - rect_width(remove)) / 2, remove.top, rect_width(remove), rect_height(remove));
  if (GetDlgItem(dialog, ID_EDIT)) {
    const RECT edit = dialog_child_rect(dialog, ID_EDIT);
    place_dialog_child(dialog, ID_EDIT, (w - rect_width(edit)) / 2, edit.top, rect_width(edit), rect_height(edit));
  }
  // The limits at 0 here and below keep a very narrow or low dialog from asking for negative
  // sizes.
  const int left_w = std::max(0, column_x - GAP - GAP);
  const RECT presets = dialog_child_rect(dialog, ID_PRESETS), elements = dialog_child_rect(dialog, ID_ELEMENTS);
  place_dialog_child(dialog, ID_PRESETS, GAP, presets.top, left_w, rect_height(presets));
  place_dialog_child(dialog, ID_ELEMENTS, GAP, elements.top, left_w, std::max(0, h - GAP - elements.top));
  const int r = column_x + column_w + GAP;
  const RECT label = dialog_child_rect(dialog, ID_SELECTED_LABEL);
  place_dialog_child(dialog, ID_SELECTED_LABEL, r, label.top, std::max(0, w - GAP - r), rect_height(label));
  // The right side is stacked upwards: close button if present, then clear, then the list in what
  // remains. Each step needs the position found by the one before.
  int bottom = h;
  if (GetDlgItem(dialog, ID_CLOSE)) {
    const RECT close = dialog_child_rect(dialog, ID_CLOSE);
    bottom = h - GAP - rect_height(close);
    place_dialog_child(dialog, ID_CLOSE, r + (w - r - rect_width(close)) / 2, bottom, rect_width(close), rect_height(close));
  }
  const RECT corner = dialog_child_rect(dialog, ID_CORNER);
  place_dialog_child(dialog, ID_CORNER, w - rect_width(corner), h - rect_height(corner), rect_width(corner), rect_height(corner));
  const RECT clear = dialog_child_rect(dialog, ID_CLEAR);
  // With a corner control the clear button is centred in the space to its left, so that the two do
  // not overlap.
  const int clear_right = GetDlgItem(dialog, ID_CORNER) ? w - rect_width(corner) : w;
  const int clear_y = bottom - GAP - rect_height(clear);
  place_dialog_child(dialog, ID_CLEAR, r + (clear_right - r - rect_width(clear)) / 2, clear_y, rect_width(clear), rect_height(clear));
  const RECT selected = dialog_child_rect(dialog, ID_SELECTED);
  place_dialog_child(dialog, ID_SELECTED, r, selected.top, std::max(0, w - GAP - r), std::max(0, clear_y - GAP - int(selected.top)));
  // Redraws the whole client area with its background, which removes traces of controls at their
  // old places.
  InvalidateRect(dialog, nullptr, TRUE);
}

void add_highlighted(HWND dialog, subscript_range_entry* entry) {
  const std::vector<int32_t> elements = range_elements(running.model, entry->range);
  // The left list holds the elements in range order, so a position is an index into `elements`.
  // Elements already marked are passed over.
  for (int position : selected_positions(GetDlgItem(dialog, ID_ELEMENTS))) {
    if (position < 0 || size_t(position) >= elements.size() || is_marked(elements[size_t(position)])) continue;
    set_mark(elements[size_t(position)], true);
  }
  fill_selected_list(dialog, entry);
}

void remove_highlighted(HWND dialog, subscript_range_entry* entry) {
  HWND list = GetDlgItem(dialog, ID_SELECTED);
  const std::vector<int32_t> elements = range_elements(running.model, entry->range);
  // The right list holds marked elements alone, so its positions do not index `elements`; the text
  // of the item is matched with the display names instead. For elements 1 to 5 with 2 and 4
  // marked, position 1 is element 4.
  for (int position : selected_positions(list)) {
    const LRESULT length = utf8_send_dlg_item_message(dialog, ID_SELECTED, LB_GETTEXTLEN, WPARAM(position), 0);
    // LB_ERR is negative; the size below adds one for the terminating zero.
    if (length < 0) continue;
    std::vector<char> name(size_t(length) + 1, '\0');
    utf8_send_dlg_item_message(dialog, ID_SELECTED, LB_GETTEXT, WPARAM(position), reinterpret_cast<LPARAM>(name.data()));
    for (int32_t element : elements)
      if (is_marked(element) && std::string(display_name(element)) == name.data()) set_mark(element, false);
  }
  // Rebuilt after the loop, since the positions collected above refer to the list as it was.
  fill_selected_list(dialog, entry);
}

// Changes the highlights in the left list but no marks; those wait for the add button. Preset 0
// highlights everything and 1 nothing; from 2 on it is a sub-range, so 3 means subs[1]. A -1 for
// no current item acts like 1.
void apply_preset(HWND dialog, subscript_range_entry* entry, int preset) {
  HWND elements_list = GetDlgItem(dialog, ID_ELEMENTS);
  SendMessageW(elements_list, LB_SETSEL, preset == 0 ? TRUE : FALSE, LPARAM(-1));
  if (HWND edit = GetDlgItem(dialog, ID_EDIT)) EnableWindow(edit, preset >= 2);
  if (preset < 2) return;
  const std::vector<int32_t> subs = sub_ranges_of(entry->range);
  if (size_t(preset - 2) >= subs.size()) return;
  const std::vector<int32_t> elements = range_elements(running.model, entry->range);
  // Turns members into list positions: with elements 11, 12, 13 and a sub-range of 12 and 13,
  // positions 1 and 2 are highlighted. Members outside the range match nothing.
  for (int32_t member : range_elements(running.model, subs[size_t(preset - 2)]))
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i] == member) SendMessageW(elements_list, LB_SETSEL, TRUE, LPARAM(i));
}

}  // namespace

INT_PTR small_sub_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  subscript_range_entry* entry = current_entry();
  if (!entry) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      set_title(dialog, entry->range);
      const std::vector<int32_t> elements = range_elements(running.model, entry->range);
      for (size_t i = 0; i < elements.size(); ++i) {
        add_entry(dialog, ID_SMALL_LIST, display_name(elements[i]));
        // Item i was added just before, so it exists when it is selected.
        if (is_marked(elements[i])) SendDlgItemMessageW(dialog, ID_SMALL_LIST, LB_SETSEL, TRUE, LPARAM(i));
      }
      layout_small(dialog);
      return 1;
    }
    case WM_SIZE:
      layout_small(dialog);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_SMALL_ALL:
          mark_all_small(dialog, entry, true);
          return 1;
        case ID_SMALL_CLEAR:
          mark_all_small(dialog, entry, false);
          return 1;
        case ID_SMALL_LIST: {
          if (HIWORD(wparam) != LBN_SELCHANGE) return 0;
          const std::vector<int32_t> elements = range_elements(running.model, entry->range);
          // Clearing first and then marking what is highlighted also catches elements the user has
          // just deselected.
          for (int32_t element : elements) set_mark(element, false);
          int32_t count = 0;
          for (int position : selected_positions(GetDlgItem(dialog, ID_SMALL_LIST)))
            if (position >= 0 && size_t(position) < elements.size()) {
              set_mark(elements[size_t(position)], true);
              ++count;
            }
          entry->selected_count = count;
          return 1;
        }
        case ID_SMALL_CLOSE:
          EndDialog(dialog, IDOK);
          return 1;
      }
      return 0;
  }
  return 0;
}

INT_PTR large_sub_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  subscript_range_entry* entry = current_entry();
  if (!entry) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      // Stays disabled until apply_preset sees a sub-range chosen.
      if (HWND edit = GetDlgItem(dialog, ID_EDIT)) EnableWindow(edit, FALSE);
      set_title(dialog, entry->range);
      for (int32_t element : range_elements(running.model, entry->range))
        add_entry(dialog, ID_ELEMENTS, display_name(element));
      fill_selected_list(dialog, entry);
      // These two fixed entries must come first; apply_preset subtracts 2 to reach the sub-ranges.
      add_entry(dialog, ID_PRESETS, "All");
      add_entry(dialog, ID_PRESETS, message_text(MSG_PRESET_NONE));
      for (int32_t sub : sub_ranges_of(entry->range)) add_entry(dialog, ID_PRESETS, display_name(sub));
      layout_large(dialog);
      return 1;
    }
    case WM_SIZE:
      layout_large(dialog);
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if ((id == ID_ADD) || (id == ID_ELEMENTS && code == LBN_DBLCLK)) {
        add_highlighted(dialog, entry);
        return 1;
      }
      if ((id == ID_REMOVE) || (id == ID_SELECTED && code == LBN_DBLCLK)) {
        remove_highlighted(dialog, entry);
        return 1;
      }
      if (id == ID_CLEAR) {
        for (int32_t element : range_elements(running.model, entry->range)) set_mark(element, false);
        fill_selected_list(dialog, entry);
        return 1;
      }
      if (id == ID_PRESETS && code == LBN_SELCHANGE) {
        apply_preset(dialog, entry, int(SendDlgItemMessageW(dialog, ID_PRESETS, LB_GETCURSEL, 0, 0)));
        return 1;
      }
      if (id == ID_CLOSE) {
        EndDialog(dialog, IDOK);
        return 1;
      }
      // IDCANCEL, which the Esc key sends, ends up here and leaves the dialog open.
      return 0;
    }
  }
  return 0;
}

int run_subscript_dialog(model_db model, int32_t range_number) {
  model_parts* parts = model_parts_of(model);
  if (!parts || range_number < 0 || size_t(range_number) >= parts->subscript_ranges.size()) {
    report_numbered(LEVEL_RECOVER, MSG_NO_SUCH_RANGE);
    return 0;
  }
  // Saved and put back afterwards, so a dialog run from within another one returns the outer one
  // to its own range.
  const running_range outer = running;
  running = {model, range_number};
  const bool large = parts->subscript_ranges[size_t(range_number)].element_count >= LARGE_FROM;
  const INT_PTR result = large ? lang_dialog_box(TEMPLATE_LARGE, nullptr, large_sub_proc, 0)
                               : lang_dialog_box(TEMPLATE_SMALL, nullptr, small_sub_proc, 0);
  running = outer;
  // Marks belong to elements and not to one range, so a change made here can also concern other
  // ranges with the same elements.
  recount_selected_elements(model);
  // A result of -1 counts as a dialog that did not run.
  return result == -1 ? 0 : 1;
}
