#pragma once
// The entries of a list box or combo box and the searches both share:
// sorting and prefix search fold case simply (platform/text/casefold.h), so
// "apple" and "Apple" sort together on every machine.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

struct plat_list_item {
  std::u16string text;
  ULONG_PTR data = 0;  // LB_SETITEMDATA / CB_SETITEMDATA (pointer-sized)
  bool selected = false;
  UINT height = 0;  // owner-drawn variable lists
};

// Sorting order: case-folded text, then the text itself.
int plat_item_compare(std::u16string_view a, std::u16string_view b);
// Where a sorted list inserts `text`: after the entries that sort equal.
size_t plat_item_sorted_position(const std::vector<plat_list_item>& items, std::u16string_view text);
// LB_FINDSTRING (prefix) and LB_FINDSTRINGEXACT: searches from the entry
// after `start` (-1: from the first) to the end, then wraps round up to and
// including `start`; without regard to case. -1 when nothing matches or the
// text is empty for a prefix search of an empty list.
int plat_item_find(const std::vector<plat_list_item>& items, int start, std::u16string_view text, bool exact);
