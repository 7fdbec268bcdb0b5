// The "SysTreeView32" class: items with texts, images, check boxes (state
// images) and data; expanding and collapsing (TVN_ITEMEXPANDING refusable),
// selection (TVN_SELCHANGING refusable) and the drop highlight; sorting;
// dragging (TVN_BEGINDRAG, and a drag image made on request); clicks,
// keys and their notifications. Styles are read at every use, so styles
// added after creation (buttons, lines, check boxes) take effect.
#include <algorithm>
#include <cstdlib>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/common/notify.h"
#include "platform/controls/treeview/tree_state.h"
#include "platform/text/casefold.h"
#include "platform/win32/controls.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/tooltips.h"
#include "platform/window/classes.h"

using namespace plat_tree;

namespace {

// Runs the tree control: tree_proc finds the window's state, brings the check boxes in line with
// the style and then carries out the message itself or through a helper. Each node is owned by its
// parent's child list, below a hidden root, and its address is the handle callers hold, so handles
// from outside are checked against the live set before use. Notifications run the owner's code,
// which may delete items or destroy the window; expand and select therefore look everything up
// again after asking the owner.
TVITEMW item_record(HTREEITEM item) {
  TVITEMW t{};
  // notify_tree passes null for the side of a notification that does not apply, and the owner then
  // sees a zeroed record.
  if (!item) return t;
  t.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  t.hItem = item;
  t.state = item->state;
  t.stateMask = 0xFFFF;
  t.iImage = item->image;
  t.iSelectedImage = item->selected_image;
  // Real children always count as 1. The flag set by the owner matters only while the child list
  // is empty, which lets an item announce children it does not have yet.
  t.cChildren = item->children.empty() ? item->children_flag : 1;
  t.lParam = item->param;
  return t;
}

// Copies both items' data before sending, so the owner sees the states of this moment. The result
// is the owner's answer, which callers of the "-ING" notifications treat as a refusal when it is
// not zero.
LRESULT notify_tree(HWND hwnd, UINT code, UINT action, HTREEITEM old_item, HTREEITEM new_item, POINT at = {}) {
  NMTREEVIEWW n{};
  n.action = action;
  n.itemOld = item_record(old_item);
  n.itemNew = item_record(new_item);
  n.ptDrag = at;
  return plat_notify_parent(hwnd, &n.hdr, code);
}

void redraw(HWND hwnd) {
  if (state* s = state_of(hwnd)) update_scroll(hwnd, *s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Expands, collapses or toggles; `user` actions always notify, messages only
// until the item was first expanded.
bool expand(HWND hwnd, HTREEITEM item, UINT code, bool user) {
  state* s = state_of(hwnd);
  if (!s || !valid(*s, item)) return false;
  const bool open = (item->state & TVIS_EXPANDED) != 0;
  // The action sits in the low two bits: 1 collapses, 2 expands and 3 toggles. Higher bits carry
  // flags and are dropped.
  UINT action = code & 3;
  if (action == TVE_TOGGLE) action = open ? TVE_COLLAPSE : TVE_EXPAND;
  // Returns when the item is already as wanted: expanding an open item compares true with true and
  // stops, while collapsing it compares false with true and goes on.
  if ((action == TVE_EXPAND) == open) return false;
  if (action == TVE_EXPAND && !has_button(item)) return false;
  // Decided before TVIS_EXPANDEDONCE is set below, so that a first expansion by message sends the
  // "expanded" notification as well as the "expanding" one.
  const bool tell = user || !(item->state & TVIS_EXPANDEDONCE);
  if (tell && notify_tree(hwnd, TVN_ITEMEXPANDINGW, action, nullptr, item)) return false;
  // The owner may have deleted the item or the window while answering, so neither the old state
  // pointer nor the handle can be used unchecked.
  if (!IsWindow(hwnd) || !(s = state_of(hwnd)) || !valid(*s, item)) return false;
  if (action == TVE_EXPAND) {
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item->state &= ~TVIS_EXPANDED;
    // A caret hidden by the collapse moves up to the item.
    for (HTREEITEM p = s->caret ? s->caret->parent : nullptr; p; p = p->parent)
      if (p == item) {
        s->caret = item;
        item->state |= TVIS_SELECTED;
        break;
      }
  }
  redraw(hwnd);
  // Sent last, when the item and the scrolling are up to date; nothing after it touches the state,
  // whatever the owner does in response.
  if (tell) notify_tree(hwnd, TVN_ITEMEXPANDEDW, action, nullptr, item);
  return true;
}

void ensure_visible(HWND hwnd, state& s, HTREEITEM item) {
  // Opens the ancestors directly, without asking or telling the owner. It must come before the row
  // list is built, because an item in a closed branch has no row.
  for (HTREEITEM p = parent_of(item); p; p = parent_of(p)) p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  const std::vector<HTREEITEM> rows = visible_items(s);
  const int index = int(std::find(rows.begin(), rows.end(), item) - rows.begin());
  // At least one row, so that in a very low window the item itself becomes the top row.
  const int page = std::max(1, visible_rows(hwnd, s));
  if (index < s.top) s.top = index;
  // Scrolls just far enough to make the item the last row: with a page of 10 and index 12, top
  // becomes 3 and rows 3 to 12 show.
  if (index >= s.top + page) s.top = index - page + 1;
  update_scroll(hwnd, s);
}

// Moves the caret to an item, or to none when item is null. The owner is asked first, and a
// refusal leaves everything as it was. Selecting the item that already has the caret returns true
// without any notification.
bool select(HWND hwnd, HTREEITEM item, UINT action) {
  state* s = state_of(hwnd);
  if (!s || (item && !valid(*s, item)) || item == s->caret) return item == s->caret;
  HTREEITEM old = s->caret;
  if (notify_tree(hwnd, TVN_SELCHANGINGW, action, old, item)) return false;
  if (!IsWindow(hwnd) || !(s = state_of(hwnd)) || (item && !valid(*s, item))) return false;
  // The old item is checked because the owner may have deleted it while it was being asked.
  if (valid(*s, old)) old->state &= ~TVIS_SELECTED;
  s->caret = item;
  if (item) {
    item->state |= TVIS_SELECTED;
    ensure_visible(hwnd, *s, item);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_tree(hwnd, TVN_SELCHANGEDW, action, valid(*s, old) ? old : nullptr, item);
  return true;
}

// Keeps at most one highlighted item by clearing the old one's bit before setting the new one's,
// which also works when both are the same. A null item just removes the highlight.
void set_drop(HWND hwnd, state& s, HTREEITEM item) {
  if (valid(s, s.drop)) s.drop->state &= ~TVIS_DROPHILITED;
  s.drop = item;
  if (item) item->state |= TVIS_DROPHILITED;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Copies into the item only the fields named in the mask, for both insertion and TVM_SETITEMW, and
// leaves the others alone.
void take(state& s, HTREEITEM item, const TVITEMW& t, HWND hwnd) {
  if (t.mask & TVIF_TEXT) {
    // LPSTR_TEXTCALLBACKW is a marker value and not a readable pointer, so it has to be recognised
    // before any character is read.
    item->text_callback = t.pszText == LPSTR_TEXTCALLBACKW;
    item->text.clear();
    if (!item->text_callback && t.pszText)
      for (int i = 0; i < 4096 && t.pszText[i]; ++i) item->text.push_back(t.pszText[i]);
  }
  if (t.mask & TVIF_IMAGE) item->image = t.iImage;
  if (t.mask & TVIF_SELECTEDIMAGE) item->selected_image = t.iSelectedImage;
  if (t.mask & TVIF_PARAM) item->param = t.lParam;
  if (t.mask & TVIF_CHILDREN) item->children_flag = t.cChildren;
  if (t.mask & TVIF_STATE) {
    const UINT mask = t.stateMask & ~UINT(TVIS_SELECTED);  // the caret is moved by selection alone
    // Replaces only the masked bits: with state 0x1020, mask 0x10 and new bits 0x10, the result is
    // 0x1030.
    item->state = (item->state & ~mask) | (t.state & mask);
    // The highlight bit and s.drop have to agree, so a change of the bit also goes through
    // set_drop, which takes the highlight from the previous item.
    if (t.stateMask & TVIS_DROPHILITED) {
      if (t.state & TVIS_DROPHILITED) set_drop(hwnd, s, item);
      else if (s.drop == item) set_drop(hwnd, s, nullptr);
    }
  }
}

// Compares case-folded texts by code unit, so "Apple" and "apple" count as equal.
int compare_text(HWND hwnd, HTREEITEM a, HTREEITEM b) {
  const std::u16string x = plat_fold_utf16(text_of(hwnd, a)), y = plat_fold_utf16(text_of(hwnd, b));
  return x < y ? -1 : x > y ? 1 : 0;
}

HTREEITEM insert(HWND hwnd, state& s, const TVINSERTSTRUCTW& is) {
  plat_tree_item* parent = &s.root;
  if (is.hParent && is.hParent != TVI_ROOT) {
    if (!valid(s, is.hParent)) return nullptr;
    parent = is.hParent;
  }
  auto node = std::make_unique<plat_tree_item>();
  // Top-level nodes point to the hidden root, so code that needs the siblings can use
  // item->parent->children at every level.
  node->parent = parent;
  HTREEITEM item = node.get();
  s.live.insert(item);
  take(s, item, is.item, hwnd);
  // A state picture supplied by the caller is kept; only an item without one gets the clear box.
  if ((style_of(hwnd) & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK))
    item->state |= INDEXTOSTATEIMAGEMASK(1);
  auto& list = parent->children;
  size_t at = list.size();
  if (is.hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (is.hInsertAfter == TVI_SORT) {
    // Skips the siblings that are not greater, so an equal text goes after those already there.
    // Inserting "fig" into Apple, pear passes Apple, stops at pear and gives position 1. The list
    // must already be sorted for this to hold.
    at = 0;
    while (at < list.size() && compare_text(hwnd, list[at].get(), item) <= 0) ++at;
  } else if (is.hInsertAfter && is.hInsertAfter != TVI_LAST) {
    // The handle is only compared, never followed, so one that is not among these siblings simply
    // leaves the new item at the end.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == is.hInsertAfter) at = i + 1;
  }
  // The list takes over ownership. The node itself does not move, so item stays usable as the
  // handle.
  list.insert(list.begin() + ptrdiff_t(at), std::move(node));
  redraw(hwnd);
  return item;
}

// Reports the deletion of a whole branch, children before their parent, and takes the handles out
// of the live set. It frees nothing: the caller drops the nodes afterwards.
void forget(HWND hwnd, state& s, plat_tree_item& node) {
  for (auto& child : node.children) forget(hwnd, s, *child);
  NMTREEVIEWW n{};
  n.itemOld = item_record(&node);
  // Sent while the handle is still live, so the owner can read the item's text or release what its
  // parameter refers to.
  plat_notify_parent(hwnd, &n.hdr, TVN_DELETEITEMW);
  s.live.erase(&node);
  if (s.drop == &node) s.drop = nullptr;
}

bool remove(HWND hwnd, state& s, HTREEITEM item) {
  // Null and TVI_ROOT both empty the tree. The nodes are freed once their notifications are sent,
  // and the caret is cleared without a selection notification.
  if (item == TVI_ROOT || !item) {
    for (auto& child : s.root.children) forget(hwnd, s, *child);
    s.root.children.clear();
    s.caret = s.drop = nullptr;
    s.top = 0;
    redraw(hwnd);
    return true;
  }
  if (!valid(s, item)) return false;
  // A caret inside the item moves to the next sibling, else the previous
  // one, else the parent.
  bool caret_inside = false;
  // Climbs from the caret to the root, so a caret on any descendant counts as inside too.
  for (HTREEITEM p = s.caret; p; p = p->parent) caret_inside = caret_inside || p == item;
  auto& list = item->parent->children;
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == item; });
  HTREEITEM next = nullptr;
  if (caret_inside) {
    if (it + 1 != list.end()) next = (it + 1)->get();
    else if (it != list.begin()) next = (it - 1)->get();
    else next = parent_of(item);
  }
  forget(hwnd, s, *item);
  // Takes the node out of the list but keeps it alive until gone.reset(), after the owner has
  // heard of the new caret.
  std::unique_ptr<plat_tree_item> gone = std::move(*it);
  list.erase(it);
  if (caret_inside) {
    s.caret = next;
    if (next) next->state |= TVIS_SELECTED;
    notify_tree(hwnd, TVN_SELCHANGEDW, TVC_UNKNOWN, nullptr, next);
  }
  gone.reset();
  // The notifications above may have destroyed the window.
  if (IsWindow(hwnd)) redraw(hwnd);
  return true;
}

// Sorts one child list, and the lists below it when recurse is set. The sort is stable, so equal
// items keep their order, and only the owning pointers change places, so handles stay valid.
void sort(HWND hwnd, plat_tree_item& node, bool recurse, PFNTVCOMPARE compare, LPARAM data) {
  auto& list = node.children;
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
    // The callback receives the items' parameters, not their handles; a negative result puts the
    // first item ahead.
    return compare ? compare(a->param, b->param, data) < 0 : compare_text(hwnd, a.get(), b.get()) < 0;
  });
  if (recurse)
    for (auto& child : list) sort(hwnd, *child, true, compare, data);
}

HTREEITEM next_item(HWND hwnd, state& s, UINT code, HTREEITEM item) {
  const bool given = item && item != TVI_ROOT;
  if (given && !valid(s, item)) return nullptr;
  // Finds the item in its parent's list and steps by one place; stepping past either end gives
  // null.
  auto sibling = [](HTREEITEM i, int step) -> HTREEITEM {
    auto& list = i->parent->children;
    for (size_t k = 0; k < list.size(); ++k)
      if (list[k].get() == i) {
        const ptrdiff_t j = ptrdiff_t(k) + step;
        return j >= 0 && j < ptrdiff_t(list.size()) ? list[size_t(j)].get() : nullptr;
      }
    return nullptr;
  };
  const std::vector<HTREEITEM> rows = visible_items(s);
  // An item in a closed branch gets rows.size(). With five rows that is 5, and the tests below (6
  // < 5 and 5 < 5) both fail, so the answer is null.
  auto row_of = [&](HTREEITEM i) { return int(std::find(rows.begin(), rows.end(), i) - rows.begin()); };
  switch (code) {
    case TVGN_ROOT: return s.root.children.empty() ? nullptr : s.root.children.front().get();
    case TVGN_NEXT: return given ? sibling(item, 1) : nullptr;
    case TVGN_PREVIOUS: return given ? sibling(item, -1) : nullptr;
    case TVGN_PARENT: return given ? parent_of(item) : nullptr;
    case TVGN_CHILD: {
      // Without an item the hidden root stands in, so the first top-level item is returned.
      const plat_tree_item& n = given ? *item : s.root;
      return n.children.empty() ? nullptr : n.children.front().get();
    }
    case TVGN_FIRSTVISIBLE: return s.top < int(rows.size()) ? rows[size_t(s.top)] : nullptr;
    case TVGN_NEXTVISIBLE: {
      const int r = given ? row_of(item) : -2;
      return r >= 0 && r + 1 < int(rows.size()) ? rows[size_t(r + 1)] : nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
      const int r = given ? row_of(item) : -2;
      return r > 0 && r < int(rows.size()) ? rows[size_t(r - 1)] : nullptr;
    }
    case TVGN_LASTVISIBLE: return rows.empty() ? nullptr : rows.back();
    case TVGN_DROPHILITE: return s.drop;
    case TVGN_CARET: return s.caret;
    default: (void)hwnd; return nullptr;
  }
}

void toggle_check(HWND hwnd, state&, HTREEITEM item) {
  const UINT index = (item->state & TVIS_STATEIMAGEMASK) >> 12;
  // Index 0 means the item has no state picture, and it stays that way. Otherwise 1 becomes 2 and
  // any other index becomes 1.
  if (index == 0) return;
  item->state = (item->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(index == 1 ? 2 : 1);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// TVS_CHECKBOXES added (at creation or later): the check box pictures, and
// a clear box for every item without a state picture.
void follow_style(HWND hwnd, state& s) {
  const DWORD style = style_of(hwnd);
  // Only the change from unset to set counts. Since known_style follows every change, taking the
  // style away and adding it again runs the pass below once more.
  const bool added = (style & TVS_CHECKBOXES) && !(s.known_style & TVS_CHECKBOXES);
  s.known_style = style;
  if (!added) return;
  // Made once and kept even if the style is removed; tree_proc destroys the list with the window.
  if (!s.own_state_images) s.own_state_images = make_checkbox_images();
  // Visits the tree with its own stack instead of recursion. Only children are marked, so the
  // hidden root gets no box.
  std::vector<plat_tree_item*> stack{&s.root};
  while (!stack.empty()) {
    plat_tree_item* n = stack.back();
    stack.pop_back();
    for (auto& c : n->children) {
      if (!(c->state & TVIS_STATEIMAGEMASK)) c->state |= INDEXTOSTATEIMAGEMASK(1);
      stack.push_back(c.get());
    }
  }
}

void key(HWND hwnd, state& s, WPARAM vk) {
  NMTVKEYDOWN k{};
  k.wVKey = WORD(vk);
  plat_notify_parent(hwnd, &k.hdr, TVN_KEYDOWN);
  // The owner hears the key first and may have changed the tree, so the caret and the rows are
  // read only now.
  state* now = state_of(hwnd);
  if (!now) return;
  HTREEITEM caret = valid(*now, now->caret) ? now->caret : nullptr;
  const std::vector<HTREEITEM> rows = visible_items(*now);
  if (!caret) {
    // With no caret, any key but Space and Return just selects the first row and does nothing
    // else.
    if (!rows.empty() && vk != VK_SPACE && vk != VK_RETURN) select(hwnd, rows.front(), TVC_BYKEYBOARD);
    return;
  }
  const int r = int(std::find(rows.begin(), rows.end(), caret) - rows.begin());
  // One row less than the view, so a row of the old page stays in sight: ten visible rows give
  // steps of nine.
  const int page = std::max(1, visible_rows(hwnd, *now) - 1);
  switch (vk) {
    case VK_UP: if (r > 0) select(hwnd, rows[size_t(r - 1)], TVC_BYKEYBOARD); break;
    case VK_DOWN: if (r + 1 < int(rows.size())) select(hwnd, rows[size_t(r + 1)], TVC_BYKEYBOARD); break;
    case VK_PRIOR: select(hwnd, rows[size_t(std::max(0, r - page))], TVC_BYKEYBOARD); break;
    case VK_NEXT: select(hwnd, rows[size_t(std::min(int(rows.size()) - 1, r + page))], TVC_BYKEYBOARD); break;
    case VK_HOME: select(hwnd, rows.front(), TVC_BYKEYBOARD); break;
    case VK_END: select(hwnd, rows.back(), TVC_BYKEYBOARD); break;
    case VK_LEFT:
      // Left closes an open item first; on a closed one it moves to the parent.
      if (caret->state & TVIS_EXPANDED) expand(hwnd, caret, TVE_COLLAPSE, true);
      else if (HTREEITEM p = parent_of(caret)) select(hwnd, p, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      // Right opens a closed item, and pressed again moves to its first child.
      if (!(caret->state & TVIS_EXPANDED)) expand(hwnd, caret, TVE_EXPAND, true);
      else if (!caret->children.empty()) select(hwnd, caret->children.front().get(), TVC_BYKEYBOARD);
      break;
    case VK_ADD: expand(hwnd, caret, TVE_EXPAND, true); break;
    case VK_SUBTRACT: expand(hwnd, caret, TVE_COLLAPSE, true); break;
    case VK_SPACE:
      if (style_of(hwnd) & TVS_CHECKBOXES) toggle_check(hwnd, *now, caret);
      break;
    case VK_RETURN: {
      NMHDR h{};
      plat_notify_parent(hwnd, &h, NM_RETURN);
      break;
    }
  }
  (void)s;
}

LRESULT tree_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  state* s = state_of(hwnd);
  // This has to run before the state's lifetime is handled below, since the notifications and the
  // owned objects are reached through the state. Image lists set by the caller are not destroyed
  // here.
  if (message == WM_NCDESTROY && s) {
    for (auto& child : s->root.children) forget(hwnd, *s, *child);
    if (s->own_state_images) ImageList_Destroy(s->own_state_images);
    if (s->bold) DeleteObject(s->bold);
  }
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  // Checked on every message, so check boxes added with SetWindowLongW appear without a message of
  // their own.
  follow_style(hwnd, *s);
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, so that it is not filled separately before WM_PAINT and
      // does not flicker.
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SIZE:
    case WM_STYLECHANGED:
      redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR h{};
      plat_notify_parent(hwnd, &h, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      // The bold font is the control's own and is deleted; the font passed in still belongs to the
      // caller.
      if (s->bold) DeleteObject(s->bold), s->bold = nullptr;
      redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return LRESULT(s->font);
    case WM_GETDLGCODE:
      // Asks a dialog to pass the arrow keys on to the tree instead of moving the focus with them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: {
      const int page = std::max(1, visible_rows(hwnd, *s));
      // These cases move s.top without checking its limits; redraw then calls update_scroll.
      switch (LOWORD(wparam)) {
        case SB_LINEUP: --s->top; break;
        case SB_LINEDOWN: ++s->top; break;
        case SB_PAGEUP: s->top -= page; break;
        case SB_PAGEDOWN: s->top += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: s->top = short(HIWORD(wparam)); break;
        case SB_TOP: s->top = 0; break;
        case SB_BOTTOM: s->top = 1 << 20; break;
      }
      redraw(hwnd);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Multiplies before dividing, so fine wheels count: a delta of 120 moves three rows, and 40
      // still moves one, where 40 / 120 would have been 0.
      s->top -= 3 * GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
      redraw(hwnd);
      return 0;
    case WM_KEYDOWN:
      key(hwnd, *s, wparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      // SetFocus sends NM_SETFOCUS to the owner, which may destroy the window.
      if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return 0;
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      UINT flags = 0;
      HTREEITEM item = hit_test(hwnd, *s, p, &flags);
      // The right button gives the focus and is reported, but it neither selects nor starts a
      // press.
      if (message == WM_RBUTTONDOWN) {
        NMHDR h{};
        plat_notify_parent(hwnd, &h, NM_RCLICK);
        return 0;
      }
      if (item && (flags & TVHT_ONITEMBUTTON)) {
        expand(hwnd, item, TVE_TOGGLE, true);
        return 0;
      }
      // A press on the state icon does not select. It is still recorded below, so that the release
      // can toggle the box.
      if (item && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON)) &&
          !(flags & TVHT_ONITEMSTATEICON))
        select(hwnd, item, TVC_BYMOUSE);
      if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return 0;
      // The item may be deleted before the release, so later code checks this handle before it
      // follows it.
      s->pressed = item;
      s->pressed_part = flags;
      s->press_point = p;
      s->dragging = false;
      // Capture brings the moves and the release here even when the pointer leaves the window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pressed && GetCapture() == hwnd && !s->dragging && !(style_of(hwnd) & TVS_DISABLEDRAGDROP) &&
          valid(*s, s->pressed) && (s->pressed_part & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) {
        const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // More than four pixels along either axis starts the drag, so a slightly shaky click stays
        // a click.
        if (std::abs(p.x - s->press_point.x) > 4 || std::abs(p.y - s->press_point.y) > 4) {
          s->dragging = true;
          // Copied first, because ReleaseCapture sends WM_CAPTURECHANGED, which clears s.pressed.
          HTREEITEM item = s->pressed;
          ReleaseCapture();
          notify_tree(hwnd, TVN_BEGINDRAGW, 0, nullptr, item, s->press_point);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      // The press is copied before the capture is released, for the same reason as when a drag
      // begins.
      HTREEITEM pressed = s->pressed;
      const UINT part = s->pressed_part;
      const bool dragged = s->dragging;
      s->pressed = nullptr;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (!(s = state_of(hwnd))) return 0;
      // The button release that ends a drag is not reported as a click.
      if (dragged) return 0;
      NMHDR h{};
      plat_notify_parent(hwnd, &h, NM_CLICK);
      if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return 0;
      // The check box changes after the owner heard the click (its hit test
      // on the state icon sees the state before).
      UINT flags = 0;
      HTREEITEM now = hit_test(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &flags);
      // The box toggles only if press and release hit the state icon of the same item, so sliding
      // off it before letting go cancels the change.
      if (pressed && now == pressed && (part & flags & TVHT_ONITEMSTATEICON) && valid(*s, pressed) &&
          (style_of(hwnd) & TVS_CHECKBOXES))
        toggle_check(hwnd, *s, pressed);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      HTREEITEM item = hit_test(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &flags);
      // The second of two quick presses arrives as this message, so the button has to toggle here
      // as well or fast clicking would lose every other press.
      if (item && (flags & TVHT_ONITEMBUTTON)) {
        expand(hwnd, item, TVE_TOGGLE, true);
        return 0;
      }
      NMHDR h{};
      // An answer other than zero tells that the owner handled the double click, and the default
      // toggle is left out.
      if (plat_notify_parent(hwnd, &h, NM_DBLCLK)) return 0;
      if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return 0;
      if (item && valid(*s, item) && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) expand(hwnd, item, TVE_TOGGLE, true);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Once the capture is gone, the press can lead neither to a drag nor to a check box change.
      if (HWND(lparam) != hwnd && s) s->pressed = nullptr;
      return 0;

    case TVM_INSERTITEMW:
      return lparam ? LRESULT(insert(hwnd, *s, *reinterpret_cast<const TVINSERTSTRUCTW*>(lparam))) : 0;
    case TVM_DELETEITEM:
      return remove(hwnd, *s, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_EXPAND:
      return expand(hwnd, reinterpret_cast<HTREEITEM>(lparam), UINT(wparam), false);
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      if (!r) return FALSE;
      // The caller puts the handle at the start of the rectangle, so it must be read before the
      // result overwrites it.
      HTREEITEM item = *reinterpret_cast<HTREEITEM*>(r);
      row_parts p{};
      if (!valid(*s, item) || !parts_of(hwnd, *s, item, &p)) return FALSE;
      *r = wparam ? p.label : p.row;
      return TRUE;
    }
    case TVM_GETCOUNT:
      return LRESULT(s->live.size());
    case TVM_GETINDENT:
      return s->indent;
    case TVM_SETINDENT:
      s->indent = std::max(int(wparam), 5);
      redraw(hwnd);
      return 0;
    case TVM_GETIMAGELIST:
      // A state image list set by the caller takes precedence over the control's own check box
      // pictures.
      return LRESULT(wparam == TVSIL_STATE ? (s->state_images ? s->state_images : s->own_state_images) : s->images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST list = reinterpret_cast<HIMAGELIST>(lparam);
      HIMAGELIST& slot = wparam == TVSIL_STATE ? s->state_images : s->images;
      HIMAGELIST old = slot;
      slot = list;
      redraw(hwnd);
      // The previous list is handed back and not destroyed, since it belongs to the caller.
      return LRESULT(old);
    }
    case TVM_GETNEXTITEM:
      return LRESULT(next_item(hwnd, *s, UINT(wparam), reinterpret_cast<HTREEITEM>(lparam)));
    case TVM_SELECTITEM: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lparam);
      if (item && !valid(*s, item)) return FALSE;
      switch (wparam & 0xFF) {
        case TVGN_CARET: return select(hwnd, item, TVC_UNKNOWN);
        case TVGN_DROPHILITE: set_drop(hwnd, *s, item); return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!item) return FALSE;
          ensure_visible(hwnd, *s, item);
          const std::vector<HTREEITEM> rows = visible_items(*s);
          // ensure_visible has opened the ancestors, so the item is among the rows, and its row is
          // now made the top one.
          s->top = int(std::find(rows.begin(), rows.end(), item) - rows.begin());
          redraw(hwnd);
          return TRUE;
        }
      }
      return FALSE;
    }
    case TVM_GETVISIBLECOUNT:
      return visible_rows(hwnd, *s);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lparam);
      if (!info) return 0;
      info->hItem = hit_test(hwnd, *s, info->pt, &info->flags);
      return LRESULT(info->hItem);
    }
    case TVM_CREATEDRAGIMAGE: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lparam);
      // The caller receives the image list and has to destroy it.
      return valid(*s, item) ? LRESULT(drag_image(hwnd, *s, item)) : 0;
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
      HTREEITEM parent;
      PFNTVCOMPARE compare = nullptr;
      LPARAM data = 0;
      if (message == TVM_SORTCHILDRENCB) {
        const auto* cb = reinterpret_cast<const TVSORTCB*>(lparam);
        if (!cb) return FALSE;
        parent = cb->hParent, compare = cb->lpfnCompare, data = cb->lParam;
      } else {
        parent = reinterpret_cast<HTREEITEM>(lparam);
      }
      plat_tree_item* node = !parent || parent == TVI_ROOT ? &s->root : valid(*s, parent) ? parent : nullptr;
      if (!node) return FALSE;
      // wparam asks for recursion only in the plain text sort; a sort with a callback covers one
      // level.
      sort(hwnd, *node, message == TVM_SORTCHILDREN && wparam, compare, data);
      redraw(hwnd);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lparam);
      if (!valid(*s, item)) return FALSE;
      ensure_visible(hwnd, *s, item);
      // ensure_visible changes the scroll position and may open branches, but it does not ask for
      // a repaint itself.
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      const int old = row_height(hwnd, *s);
      s->item_height = int(wparam) == -1 ? 0 : int(wparam);
      redraw(hwnd);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return row_height(hwnd, *s);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
      COLORREF& slot = message == TVM_SETBKCOLOR ? s->background : s->text;
      const COLORREF old = slot;
      // CLR_DEFAULT is stored as CLR_NONE, which stands for no colour set by the caller and is
      // reported as -1.
      slot = COLORREF(lparam) == CLR_DEFAULT ? CLR_NONE : COLORREF(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(old == CLR_NONE ? COLORREF(-1) : old);
    }
    case TVM_GETITEMSTATE: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(wparam);
      // An unknown handle gives 0, the same answer as a live item with none of the requested bits
      // set.
      return valid(*s, item) ? LRESULT(item->state & UINT(lparam)) : 0;
    }
    case TVM_GETITEMW: {
      auto* t = reinterpret_cast<TVITEMW*>(lparam);
      if (!t || !valid(*s, t->hItem)) return FALSE;
      HTREEITEM item = t->hItem;
      if ((t->mask & TVIF_TEXT) && t->pszText && t->cchTextMax > 0) {
        const std::u16string text = text_of(hwnd, item);
        // Leaves room for the terminator: "Folder" with cchTextMax 5 copies four characters and
        // yields "Fold".
        const size_t n = std::min(text.size(), size_t(t->cchTextMax - 1));
        std::copy_n(text.begin(), n, t->pszText);
        t->pszText[n] = 0;
      }
      if (t->mask & TVIF_STATE) t->state = item->state & t->stateMask;
      if (t->mask & TVIF_IMAGE) t->iImage = item->image;
      if (t->mask & TVIF_SELECTEDIMAGE) t->iSelectedImage = item->selected_image;
      if (t->mask & TVIF_CHILDREN) t->cChildren = item->children.empty() ? item->children_flag : 1;
      if (t->mask & TVIF_PARAM) t->lParam = item->param;
      return TRUE;
    }
    case TVM_SETITEMW: {
      auto* t = reinterpret_cast<const TVITEMW*>(lparam);
      if (!t || !valid(*s, t->hItem)) return FALSE;
      take(*s, t->hItem, *t, hwnd);
      redraw(hwnd);
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_treeview_class() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; without it a double click would
  // come as two plain presses.
  plat_register_control_class(WC_TREEVIEWW, tree_proc, CS_DBLCLKS);
}
