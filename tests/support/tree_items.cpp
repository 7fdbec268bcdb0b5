/*
 * Every answer comes from the control itself through tree view messages, with items found by
 * following its links from the first root to children and next siblings. Path names are compared
 * with the texts the control returns. A click goes through the injected mouse, and the caret item
 * is read afterwards to tell whether it took.
 */
#include "tests/support/tree_items.h"

#include <cstring>

#include "platform/text/unicode.h"
#include "tests/support/user_input.h"

namespace delvo_test {

namespace {

HTREEITEM next(HWND tree, UINT how, HTREEITEM item) {
  return HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

std::string tree_item_text(HWND tree, HTREEITEM item) {
  if (!item) return {};
  char16_t buffer[260] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 260;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
  return plat_utf16_to_utf8(buffer);
}

std::vector<std::string> tree_children(HWND tree, HTREEITEM item) {
  std::vector<std::string> out;
  for (HTREEITEM c = item ? next(tree, TVGN_CHILD, item) : next(tree, TVGN_ROOT, nullptr); c;
       c = next(tree, TVGN_NEXT, c))
    out.push_back(tree_item_text(tree, c));
  return out;
}

HTREEITEM tree_item(HWND tree, const std::vector<std::string>& path) {
  HTREEITEM item = next(tree, TVGN_ROOT, nullptr);
  for (const std::string& name : path) {
    // The first root is the starting point and is not named in the path, so an empty path gives
    // that root. Once a name is not found, item stays null through the remaining names.
    HTREEITEM c = item ? next(tree, TVGN_CHILD, item) : nullptr;
    while (c && tree_item_text(tree, c) != name) c = next(tree, TVGN_NEXT, c);
    item = c;
  }
  return item;
}

bool click_tree_item(HWND tree, const std::vector<std::string>& path) {
  HTREEITEM item = tree_item(tree, path);
  RECT r{}, client{};
  // The message takes the item in the rectangle's first bytes.
  std::memcpy(&r, &item, sizeof item);
  // TRUE limits the rectangle to the label, so the centre lies on the text and not in the middle
  // of the row.
  if (!item || !SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
  GetClientRect(tree, &client);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!PtInRect(&client, centre)) return false;
  click(tree, centre);
  return next(tree, TVGN_CARET, nullptr) == item;
}

}  // namespace delvo_test
