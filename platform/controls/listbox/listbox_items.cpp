// The entries of a list box: adding, inserting, deleting, reading their text
// and data, the searches, and LB_DIR.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/controls/common/dir_listing.h"
#include "platform/controls/listbox/listbox_state.h"
#include "platform/text/unicode.h"

namespace {

// Owner-drawn entries without text are found by their data.
int find_data(const listbox_state& s, int start, ULONG_PTR data) {
  // An out-of-range start becomes -1, so the search begins at entry 0.
  int n = lb_count(s);
  if (start < -1 || start >= n) start = -1;
  // The search wraps and looks at the start entry itself last: with 3 entries and start 1 the
  // order is 2, 0, 1.
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (s.items[size_t(i)].data == data) return i;
  }
  return -1;
}

int find(const listbox_state& s, WPARAM start, LPARAM what, bool exact) {
  int from = int(INT_PTR(start));
  // Without strings the parameter is the data value itself, not a pointer to text, and `exact`
  // plays no part.
  if (!lb_has_strings(s)) return find_data(s, from, ULONG_PTR(what));
  return plat_item_find(s.items, from, plat_wview(reinterpret_cast<LPCWSTR>(what)), exact);
}

// The owner learns of each entry with data that goes (owner-drawn or not),
// so it can free what the data points to.
bool send_delete_item(listbox_state& s, int index) {
  const plat_list_item& item = s.items[size_t(index)];
  if (item.data == 0) return true;
  HWND to = s.parent ? s.parent : GetParent(s.hwnd);
  if (!to) return true;
  // The data is copied before the message goes out. The parent may change the list while handling
  // it, so `item` must not be used after the send.
  DELETEITEMSTRUCT d{ODT_LISTBOX, UINT(s.id), UINT(index), s.hwnd, item.data};
  HWND self = s.hwnd;
  SendMessageW(to, WM_DELETEITEM, WPARAM(s.id), reinterpret_cast<LPARAM>(&d));
  // False means the list died during the message, and the caller must return without touching `s`.
  return lb_alive(self, &s);
}

// The buffer's size is not known here: the caller needs room for the length LB_GETTEXTLEN reports
// plus a terminator, or for one pointer-sized value in a list without strings.
LRESULT get_text(const listbox_state& s, int index, LPARAM buffer) {
  if (!lb_valid(s, index) || !buffer) return LB_ERR;
  const plat_list_item& item = s.items[size_t(index)];
  if (!lb_has_strings(s)) {
    std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
    return LRESULT(sizeof item.data);
  }
  auto* out = reinterpret_cast<char16_t*>(buffer);
  std::memcpy(out, item.text.data(), item.text.size() * sizeof(char16_t));
  out[item.text.size()] = 0;
  return LRESULT(item.text.size());
}

LRESULT select_string(listbox_state& s, WPARAM start, LPARAM text) {
  if (s.style & LBS_NOSEL) return LB_ERR;
  int i = find(s, start, text, false);
  if (i < 0) return LB_ERR;
  // A multiple-selection list adds the match to what is selected, while a single-selection list
  // replaces its selection. The parent is not notified, since a program asked for this.
  if (lb_multiple(s))
    lb_set_selected(s, i, true);
  else
    lb_select_only(s, i);
  lb_set_caret(s, i);
  lb_ensure_visible(s, i);
  return i;
}

// Returns the index given to the last entry added, or LB_ERR when there was none. If an insertion
// fails, its error is returned and the entries added before it stay.
LRESULT list_folder(listbox_state& s, UINT attributes, LPCWSTR pattern) {
  std::vector<std::u16string> entries;
  if (!pattern || !plat_dir_listing(pattern, attributes, &entries)) return LB_ERR;
  LRESULT last = LB_ERR;
  for (const std::u16string& e : entries) {
    int i = lb_insert(s, -1, reinterpret_cast<LPARAM>(e.c_str()), (s.style & LBS_SORT) != 0);
    if (i < 0) return i;
    last = i;
  }
  return last;
}

// A sorted list of data only cannot order its entries itself: the parent
// compares the new entry (item 1, index -1) with others by WM_COMPAREITEM,
// and a binary search places it after the entries it calls equal. -1 when
// the list did not survive the parent's answers.
int compared_position(listbox_state& s, ULONG_PTR data) {
  HWND self = s.hwnd, to = s.parent ? s.parent : GetParent(s.hwnd);
  if (!to) return lb_count(s);  // nobody to ask: the end, as unsorted
  int low = 0, high = lb_count(s);
  while (low < high) {
    int mid = low + (high - low) / 2;
    // The new entry is item 1, so a negative answer means it belongs before `mid`.
    COMPAREITEMSTRUCT c{ODT_LISTBOX, UINT(s.id), self, UINT(-1), data, UINT(mid), s.items[size_t(mid)].data,
                        PLAT_SORT_LOCALE};
    LRESULT r = SendMessageW(to, WM_COMPAREITEM, WPARAM(s.id), reinterpret_cast<LPARAM>(&c));
    if (!lb_alive(self, &s)) return -1;
    high = std::min(high, lb_count(s));  // the parent may have deleted entries meanwhile
    // Zero counts as "after": placing 20 into 10, 20, 20, 30 tries index 2 (equal, low = 3), then
    // index 3 (less, high = 3), and gives 3.
    if (int(r) < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return std::min(low, lb_count(s));
}

}  // namespace

// Index -1 means the sorted position if `sorted` is set, otherwise the end. An explicit index is
// used as given. Returns the final index, LB_ERR or LB_ERRSPACE.
int lb_insert(listbox_state& s, int index, LPARAM text_or_data, bool sorted) {
  int n = lb_count(s);
  if (index < -1 || index > n) return int(LB_ERR);
  if (index == -1 && sorted && !lb_has_strings(s)) {
    HWND self = s.hwnd;
    index = compared_position(s, ULONG_PTR(text_or_data));
    // This must come before the count is read again, because the parent may have destroyed the
    // list while comparing.
    if (!lb_alive(self, &s)) return int(LB_ERR);
    n = lb_count(s);
  }
  plat_list_item item;
  // Both copying the text and growing the vector can run out of memory. Caret and anchor are
  // adjusted only afterwards, so a failure leaves them matching the old entries.
  try {
    if (lb_has_strings(s))
      item.text = plat_wview(reinterpret_cast<LPCWSTR>(text_or_data));
    else
      item.data = ULONG_PTR(text_or_data);
    if (index == -1) index = sorted && lb_has_strings(s) ? int(plat_item_sorted_position(s.items, item.text)) : n;
    s.items.insert(s.items.begin() + index, std::move(item));
  } catch (const std::bad_alloc&) {
    return int(LB_ERRSPACE);
  }
  // Caret and anchor stay with the entry they were on: caret 2 becomes 3 after an insertion at 2.
  // In an empty list they stay 0 and so name the new entry.
  if (n > 0 && index <= s.caret) ++s.caret;
  if (n > 0 && index <= s.anchor) ++s.anchor;
  if (lb_variable(s)) {
    HWND self = s.hwnd;
    // The entry must already be in the list, because its measured height is stored in it.
    lb_measure_item(s, index);
    if (!lb_alive(self, &s)) return int(LB_ERR);
  }
  lb_update_scroll_bars(s);
  lb_redraw_all(s);
  return index;
}

int lb_delete(listbox_state& s, int index) {
  if (!lb_valid(s, index)) return int(LB_ERR);
  HWND self = s.hwnd;
  // The parent may have deleted entries while handling the message, so the index is checked again
  // before the erase.
  if (!send_delete_item(s, index) || !lb_valid(s, index)) return lb_alive(self, &s) ? lb_count(s) : int(LB_ERR);
  s.items.erase(s.items.begin() + index);
  int n = lb_count(s);
  // With 5 entries and the caret on 4, deleting 2 moves it to 3, and so does deleting 4 itself. An
  // emptied list leaves 0.
  auto fix = [&](int& i) {
    if (i > index) --i;
    if (i >= n) i = n > 0 ? n - 1 : 0;
  };
  fix(s.caret);
  fix(s.anchor);
  if (s.top > index) --s.top;
  lb_set_top(s, s.top);
  // lb_set_top returns early when the first visible item stays the same, so the bars and the
  // picture are refreshed here as well.
  lb_update_scroll_bars(s);
  lb_redraw_all(s);
  return n;
}

void lb_reset(listbox_state& s) {
  // The count is read on each pass, so entries deleted by the parent meanwhile cannot carry `i`
  // past the end. Nothing is cleared until the parent has been told.
  for (int i = 0; i < lb_count(s); ++i)
    if (!send_delete_item(s, i)) return;
  s.items.clear();
  s.caret = s.anchor = s.top = 0;
  s.horizontal_offset = 0;
  lb_update_scroll_bars(s);
  lb_redraw_all(s);
}

bool lb_items_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Only some of these messages carry an index in wparam. The signed cast keeps -1 as -1, which
  // LB_INSERTSTRING takes as "at the end".
  int index = int(INT_PTR(wparam));
  switch (message) {
    case LB_ADDSTRING:
      *result = lb_insert(s, -1, lparam, (s.style & LBS_SORT) != 0);
      return true;
    case LB_INSERTSTRING:
      *result = lb_insert(s, index, lparam, false);
      return true;
    case LB_DELETESTRING:
      *result = lb_delete(s, index);
      return true;
    case LB_RESETCONTENT:
      lb_reset(s);
      *result = 0;
      return true;
    case LB_GETCOUNT:
      *result = lb_count(s);
      return true;
    case LB_GETTEXT:
      *result = get_text(s, index, lparam);
      return true;
    case LB_GETTEXTLEN:
      *result = !lb_valid(s, index)      ? LB_ERR
                : lb_has_strings(s) ? LRESULT(s.items[size_t(index)].text.size())
                                    : LRESULT(sizeof(ULONG_PTR));
      return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      *result = find(s, wparam, lparam, message == LB_FINDSTRINGEXACT);
      return true;
    case LB_SELECTSTRING:
      *result = select_string(s, wparam, lparam);
      return true;
    case LB_GETITEMDATA:
      *result = lb_valid(s, index) ? LRESULT(s.items[size_t(index)].data) : LB_ERR;
      return true;
    case LB_SETITEMDATA:
      if (!lb_valid(s, index)) {
        *result = LB_ERR;
      } else {
        // The old value is overwritten without a WM_DELETEITEM, and a sorted list is not
        // reordered.
        s.items[size_t(index)].data = ULONG_PTR(lparam);
        *result = TRUE;
      }
      return true;
    case LB_DIR:
      *result = list_folder(s, UINT(wparam), reinterpret_cast<LPCWSTR>(lparam));
      return true;
    default:
      return false;
  }
}
