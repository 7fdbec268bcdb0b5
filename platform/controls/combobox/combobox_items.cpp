// The entries of a combo box: adding, inserting, deleting, searching,
// selecting (which sends nothing) and the item data. Sorted combo boxes
// insert by the shared list order (controls/common/item_list.h).
#include <algorithm>
#include <cstring>

#include "platform/controls/combobox/combobox_state.h"
#include "platform/controls/common/dir_listing.h"
#include "platform/text/unicode.h"

namespace plat_combo {

namespace {

// A hidden list is left out: drop() invalidates it when it is shown.
void invalidate_all(const combo_state& c) {
  InvalidateRect(c.self, nullptr, TRUE);
  if (c.list && IsWindowVisible(c.list)) InvalidateRect(c.list, nullptr, TRUE);
}

// Owner-drawn entries tell their parent when they go.
void tell_deleted(HWND combo, int index) {
  // Must run while the entry is still in place, since the message carries its index and data. The
  // parent may delete entries or destroy the combo box while answering, so callers look the state
  // up again afterwards.
  combo_state* c = combo_of(combo);
  if (!c || !c->owner_draw() || index < 0 || index >= c->count()) return;
  DELETEITEMSTRUCT d{ODT_COMBOBOX, UINT(c->id), UINT(index), combo, c->items[size_t(index)].data};
  SendMessageW(c->parent, WM_DELETEITEM, WPARAM(c->id), reinterpret_cast<LPARAM>(&d));
}

// Callers pass a position in 0..count. The selection and highlight stay on their entries: with
// cursel 2, an insert at 1 or 2 makes it 3, an insert at 3 leaves it, and -1 (none) is never
// moved.
int insert_at(combo_state& c, int position, std::u16string text, ULONG_PTR data) {
  plat_list_item item;
  item.text = std::move(text);
  item.data = data;
  c.items.insert(c.items.begin() + position, std::move(item));
  if (c.cursel >= position) ++c.cursel;
  if (c.hot >= position) ++c.hot;
  HWND combo = c.self;
  // The entry has to be in the list already, because measure_entry stores the parent's height in
  // it. The parent's answer may destroy the combo box, so from here on only the saved handle is
  // used, not c.
  if (c.variable() && !measure_entry(combo, position)) return CB_ERR;
  if (combo_state* again = combo_of(combo)) invalidate_all(*again);
  return position;
}

// A sorted combo box of data only asks its parent (WM_COMPAREITEM, the new
// entry as item 1 with index -1) and places the entry after those it calls
// equal. -1 when the combo box did not survive the answers.
int compared_position(HWND combo, ULONG_PTR data) {
  // Binary search with one message to the parent per step. With three entries, low 0 and high 3
  // ask about entry 1; a negative answer makes high 1, entry 0 is asked next, and a zero answer
  // makes low 1, so the new entry goes to position 1.
  combo_state* c = combo_of(combo);
  int low = 0, high = c ? c->count() : 0;
  while (c && low < high) {
    int mid = low + (high - low) / 2;
    COMPAREITEMSTRUCT cmp{ODT_COMBOBOX, UINT(c->id), combo, UINT(-1), data, UINT(mid), c->items[size_t(mid)].data,
                          PLAT_SORT_LOCALE};
    LRESULT r = SendMessageW(c->parent, WM_COMPAREITEM, WPARAM(c->id), reinterpret_cast<LPARAM>(&cmp));
    if (!(c = combo_of(combo))) return -1;
    high = std::min(high, c->count());  // the parent may have deleted entries meanwhile
    if (int(r) < 0)
      high = mid;
    else
      low = mid + 1;
  }
  // low may lie beyond the end if the parent deleted entries during the last answer, so it is cut
  // back to a valid insert position.
  return c ? std::min(low, c->count()) : -1;
}

LRESULT add_string(HWND combo, LPARAM lparam) {
  combo_state* c = combo_of(combo);
  if (!c) return CB_ERR;
  std::u16string text;
  ULONG_PTR data = 0;
  // Without strings the lparam is the item data itself and must not be read as a pointer.
  if (c->has_strings())
    text = std::u16string(plat_wview(reinterpret_cast<LPCWSTR>(lparam)));
  else
    data = ULONG_PTR(lparam);
  int position = c->count();
  if (c->style & CBS_SORT) {
    if (c->has_strings()) {
      position = int(plat_item_sorted_position(c->items, text));
    } else {
      position = compared_position(combo, data);
      // The parent was asked in between, so the old pointer may be stale and is fetched anew
      // before the insert.
      if (position < 0 || !(c = combo_of(combo))) return CB_ERR;
    }
  }
  return insert_at(*c, position, std::move(text), data);
}

// Takes the position as given even with CBS_SORT. -1 appends, and an index equal to the count is
// valid and appends too.
LRESULT insert_string(combo_state& c, WPARAM wparam, LPARAM lparam) {
  int index = int(wparam);
  if (index == -1) index = c.count();
  if (index < 0 || index > c.count()) return CB_ERR;
  std::u16string text;
  ULONG_PTR data = 0;
  if (c.has_strings())
    text = std::u16string(plat_wview(reinterpret_cast<LPCWSTR>(lparam)));
  else
    data = ULONG_PTR(lparam);
  return insert_at(c, index, std::move(text), data);
}

// Deleting the selected entry leaves no selection and sends no CBN_SELCHANGE; the text of the
// child edit is not touched. Returns the number of entries left.
LRESULT delete_string(HWND combo, int index) {
  combo_state* c = combo_of(combo);
  if (!c || index < 0 || index >= c->count()) return CB_ERR;
  tell_deleted(combo, index);
  // The parent may have removed entries while handling WM_DELETEITEM, so the index is checked a
  // second time before the erase.
  if (!(c = combo_of(combo)) || index >= c->count()) return CB_ERR;
  c->items.erase(c->items.begin() + index);
  // Indexes behind the gap move down by one: with cursel 3, deleting entry 1 makes it 2.
  if (c->cursel == index)
    c->cursel = -1;
  else if (c->cursel > index)
    --c->cursel;
  if (c->hot == index)
    c->hot = -1;
  else if (c->hot > index)
    --c->hot;
  // Keeps top on an existing entry: top 4 of five entries becomes 3 when one goes. For an emptied
  // list the inner minimum is -1 and the outer maximum turns it into 0.
  c->top = std::max(0, std::min(c->top, c->count() - 1));
  invalidate_all(*c);
  return c->count();
}

// All entries stay in the list until the last one has been announced, so the indexes the parent
// sees match the positions. The state is looked up after each message, as the parent may destroy
// the combo box at any of them.
LRESULT reset_content(HWND combo) {
  combo_state* c = combo_of(combo);
  for (int i = 0; c && i < c->count(); ++i) {
    tell_deleted(combo, i);
    c = combo_of(combo);
  }
  if (!c) return CB_ERR;
  c->items.clear();
  c->cursel = c->hot = -1;
  c->top = 0;
  if (c->edit) set_edit_text(*c, u"");
  if ((c = combo_of(combo))) invalidate_all(*c);
  return CB_OKAY;
}

// The search starts after the given entry and wraps round, so that entry is tried last: from 2 in
// a list of four the order for data is 3, 0, 1, 2. A start outside the list counts as -1 and
// begins at entry 0. Data is compared whole, whatever `exact` says.
LRESULT find(const combo_state& c, WPARAM wparam, LPARAM lparam, bool exact) {
  int start = int(wparam);
  if (start < -1 || start >= c.count()) start = -1;
  if (!c.has_strings()) {
    // Entries without text are found by their data.
    for (int n = 0; n < c.count(); ++n) {
      int i = (start + 1 + n) % c.count();
      if (c.items[size_t(i)].data == ULONG_PTR(lparam)) return i;
    }
    return CB_ERR;
  }
  int found = plat_item_find(c.items, start, plat_wview(reinterpret_cast<LPCWSTR>(lparam)), exact);
  return found < 0 ? CB_ERR : found;
}

// No buffer size is passed, so the caller must have room for the length CB_GETLBTEXTLEN reports
// plus the terminator, which the result does not count. Without strings the bytes of the item data
// are copied instead, with no terminator.
LRESULT get_text(const combo_state& c, int index, LPWSTR buffer) {
  if (index < 0 || index >= c.count() || !buffer) return CB_ERR;
  const plat_list_item& item = c.items[size_t(index)];
  if (!c.has_strings()) {
    std::memcpy(buffer, &item.data, sizeof item.data);
    return LRESULT(sizeof item.data);
  }
  std::copy(item.text.begin(), item.text.end(), buffer);
  buffer[item.text.size()] = 0;
  return LRESULT(item.text.size());
}

// Returns the position of the entry added last, or CB_ERR when the listing is empty. In a sorted
// combo box that need not be the final position in the list.
LRESULT list_folder(HWND combo, WPARAM attributes, LPARAM pattern) {
  std::vector<std::u16string> entries;
  if (!pattern || !plat_dir_listing(reinterpret_cast<LPCWSTR>(pattern), UINT(attributes), &entries)) return CB_ERR;
  LRESULT last = CB_ERR;
  for (const std::u16string& e : entries) {
    combo_state* c = combo_of(combo);
    if (!c) return CB_ERR;
    last = add_string(combo, reinterpret_cast<LPARAM>(e.c_str()));
  }
  return last;
}

}  // namespace

std::u16string item_text(const combo_state& c, int index) {
  if (index < 0 || index >= c.count()) return {};
  return c.items[size_t(index)].text;
}

// The flag is up only during SetWindowTextW, so code run by the edit's notifications can tell this
// change from the user's typing. The copy supplies the terminator a view need not have.
void set_edit_text(combo_state& c, std::u16string_view text) {
  if (!c.edit) return;
  HWND self = c.self, edit = c.edit;
  std::u16string copy(text);
  c.edit_by_combo = true;
  SetWindowTextW(edit, copy.c_str());
  if (combo_state* again = combo_of(self)) again->edit_by_combo = false;
}

// An index out of range clears the selection. The result says whether the selection moved, and it
// is for the caller to send CBN_SELCHANGE; pick() and choose() do so. It is worked out before
// cursel is overwritten and kept in a local, because changing the edit text may end the life of c.
bool set_selection(combo_state& c, int index) {
  if (index < -1 || index >= c.count()) index = -1;
  bool changed = index != c.cursel;
  c.cursel = index;
  c.hot = index;
  if (index >= 0 && c.list) c.top = top_to_show(c, index);
  HWND self = c.self;
  if (c.edit) set_edit_text(c, item_text(c, index));
  if (combo_state* again = combo_of(self)) invalidate_all(*again);
  return changed;
}

// Handlers that message the parent midway take the window handle rather than c, so that they can
// look the state up again. For messages not listed, handled becomes false and the caller has to
// deal with them.
LRESULT item_message(combo_state& c, UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  HWND combo = c.self;
  switch (message) {
    case CB_ADDSTRING: return add_string(combo, lparam);
    case CB_INSERTSTRING: return insert_string(c, wparam, lparam);
    case CB_DELETESTRING: return delete_string(combo, int(wparam));
    case CB_RESETCONTENT: return reset_content(combo);
    case CB_GETCOUNT: return c.count();
    case CB_FINDSTRING: return find(c, wparam, lparam, false);
    case CB_FINDSTRINGEXACT: return find(c, wparam, lparam, true);
    case CB_SELECTSTRING: {
      // The search is by prefix; when nothing matches, the present selection stays.
      LRESULT found = find(c, wparam, lparam, false);
      if (found >= 0) set_selection(c, int(found));
      return found;
    }
    case CB_GETCURSEL: return c.cursel;
    case CB_SETCURSEL: {
      int index = int(wparam);
      bool valid = index >= 0 && index < c.count();
      set_selection(c, valid ? index : -1);
      // A wparam of -1 is the normal way to clear the selection, yet it returns CB_ERR just as a
      // bad index does.
      return valid ? index : CB_ERR;
    }
    case CB_GETLBTEXT: return get_text(c, int(wparam), reinterpret_cast<LPWSTR>(lparam));
    case CB_GETLBTEXTLEN: {
      int index = int(wparam);
      if (index < 0 || index >= c.count()) return CB_ERR;
      // Has to agree with what get_text writes: characters without the terminator, or the size of
      // the data in bytes.
      return c.has_strings() ? LRESULT(c.items[size_t(index)].text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    case CB_GETITEMDATA: {
      int index = int(wparam);
      if (index < 0 || index >= c.count()) return CB_ERR;
      return LRESULT(c.items[size_t(index)].data);
    }
    case CB_SETITEMDATA: {
      int index = int(wparam);
      if (index < 0 || index >= c.count()) return CB_ERR;
      c.items[size_t(index)].data = ULONG_PTR(lparam);
      return TRUE;
    }
    case CB_DIR: return list_folder(combo, wparam, lparam);
    default: *handled = false; return 0;
  }
}

}  // namespace plat_combo
