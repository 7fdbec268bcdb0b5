// The tree's items: checked handles, the visible order, levels, buttons and
// callback texts.
#include <algorithm>

#include "platform/controls/common/notify.h"
#include "platform/controls/treeview/tree_state.h"
#include "platform/win32/tooltips.h"

namespace plat_tree {

// Answers questions about tree items from their parent links, state bits and child lists. The
// hidden root node holds the top-level items, so the climbs in parent_of and level_of stop at the
// node that has no parent. The visible order is a depth-first walk that enters only expanded
// items, and text_of may send the parent window a notification, so it can run its code.
bool valid(const state& s, HTREEITEM item) { return item && s.live.count(item) != 0; }

HTREEITEM parent_of(HTREEITEM item) {
  return item && item->parent && item->parent->parent != nullptr ? item->parent : nullptr;
}

namespace {
void collect(const plat_tree_item& node, std::vector<HTREEITEM>* out) {
  for (const auto& child : node.children) {
    out->push_back(child.get());
    if (child->state & TVIS_EXPANDED) collect(*child, out);
  }
}
}  // namespace

std::vector<HTREEITEM> visible_items(const state& s) {
  std::vector<HTREEITEM> out;
  collect(s.root, &out);
  return out;
}

int level_of(HTREEITEM item) {
  int level = 0;
  for (const plat_tree_item* p = item->parent; p && p->parent; p = p->parent) ++level;
  return level;
}

bool has_button(HTREEITEM item) {
  return !item->children.empty() || item->children_flag == 1 || item->children_flag == I_CHILDRENCALLBACK;
}

std::u16string text_of(HWND hwnd, HTREEITEM item) {
  if (!item->text_callback) return item->text;
  NMTVDISPINFOW d{};
  char16_t buffer[260] = {};
  d.item.mask = TVIF_TEXT;
  d.item.hItem = item;
  d.item.pszText = buffer;
  d.item.cchTextMax = 260;
  d.item.lParam = item->param;
  plat_notify_parent(hwnd, &d.hdr, TVN_GETDISPINFOW);
  if (!d.item.pszText || d.item.pszText == LPSTR_TEXTCALLBACKW) return {};
  std::u16string out;
  // The handler may have pointed pszText at its own string, so the copy stops at 1024 characters
  // rather than at the buffer's 260.
  for (int i = 0; i < 1024 && d.item.pszText[i]; ++i) out.push_back(d.item.pszText[i]);
  return out;
}

}  // namespace plat_tree
