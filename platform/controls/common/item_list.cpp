// Sorting and searching the entries of lists.
#include "platform/controls/common/item_list.h"

#include "platform/text/casefold.h"

// Zero only for identical text. "Apple" and "apple" fold alike, so the plain comparison decides
// and puts "Apple" first (0x41 before 0x61).
int plat_item_compare(std::u16string_view a, std::u16string_view b) {
  std::u16string fa = plat_fold_utf16(a), fb = plat_fold_utf16(b);
  if (int c = fa.compare(fb)) return c < 0 ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Binary search, so `items` must already be in plat_item_compare order. Inserting "b" into a, b, b
// moves lo from 0 to 2 to 3 and returns 3.
size_t plat_item_sorted_position(const std::vector<plat_list_item>& items, std::u16string_view text) {
  size_t lo = 0, hi = items.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (plat_item_compare(items[mid].text, text) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int plat_item_find(const std::vector<plat_list_item>& items, int start, std::u16string_view text, bool exact) {
  int n = int(items.size());
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  std::u16string folded = plat_fold_utf16(text);
  // With 3 entries and start 1 the order is 2, 0, 1, so the start entry is tried last.
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (start == -1) i = k - 1;
    const std::u16string& t = items[size_t(i)].text;
    if (exact ? plat_equal_nocase(t, text)
              : t.size() >= text.size() && plat_fold_utf16(std::u16string_view(t).substr(0, text.size())) == folded)
      return i;
  }
  return -1;
}
