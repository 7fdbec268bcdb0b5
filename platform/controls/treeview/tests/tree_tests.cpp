// The tree view: check boxes added after creation and their click (the
// owner hit-tests the state icon before it changes), expanding through the
// button with an item that only says it has children, selection with its
// refusal and the drop highlight, deletion moving the caret, sorting, and
// the start of a drag with its image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/input.h"
#include "platform/win32/tree_view.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"
#include "tests/support/tree_items.h"

namespace {

// Drives a tree control in a top-level window through messages and injected input, and checks its
// state and what its owner hears. SetUp creates both windows and installs a hook that plays the
// owner: it writes most notifications into heard_ as text and refuses selection or expansion when
// a test sets the matching flag. Injected input needs pump_until_idle before its effects are
// checked, whereas a sent message has been handled when SendMessageW returns. Tests clear heard_
// when earlier steps would otherwise mix with the sequence they compare.
class TreeView : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND top_ = nullptr, tree_ = nullptr;
  std::vector<std::string> heard_;
  bool refuse_select_ = false, refuse_expand_ = false;
  HTREEITEM grow_ = nullptr;  // given a child when it first expands
  UINT click_flags_ = 0;
  UINT click_check_ = 0;

  void SetUp() override {
    window_test::fixture::SetUp();
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 200});
    tree_ = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0,
                            240, 200, top_, reinterpret_cast<HMENU>(intptr_t(60)), nullptr, nullptr);
    ASSERT_NE(tree_, nullptr);
    // A returned number is what the tree receives as the answer to its notification, so 1 refuses
    // a selection or an expansion; nullopt marks a message the hook does not answer.
    window_test::hook() = [this](HWND hwnd, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
      if (hwnd != top_ || message != WM_NOTIFY) return std::nullopt;
      auto* h = reinterpret_cast<NMHDR*>(lparam);
      auto* n = reinterpret_cast<NMTREEVIEWW*>(lparam);
      switch (h->code) {
        case TVN_SELCHANGINGW: heard_.push_back("selchanging " + name(n->itemNew.hItem)); return refuse_select_ ? 1 : 0;
        case TVN_SELCHANGEDW: heard_.push_back("selchanged " + name(n->itemNew.hItem)); return 0;
        case TVN_ITEMEXPANDINGW:
          heard_.push_back("expanding " + name(n->itemNew.hItem));
          // The child is inserted while the tree still waits for the answer, so it is already
          // there when the item opens. This is how an owner can fill a branch on demand.
          if (!refuse_expand_ && n->itemNew.hItem == grow_) add(u"Grown", grow_);
          return refuse_expand_ ? 1 : 0;
        case TVN_ITEMEXPANDEDW: heard_.push_back("expanded " + name(n->itemNew.hItem)); return 0;
        // The text can still be read here, because the tree sends this notification before it
        // takes the handle out of its live set.
        case TVN_DELETEITEMW: heard_.push_back("deleted " + name(n->itemOld.hItem)); return 0;
        case TVN_BEGINDRAGW:
          heard_.push_back("drag " + name(n->itemNew.hItem) + " at " + std::to_string(n->ptDrag.x));
          return 0;
        case NM_CLICK: {
          // NM_CLICK carries no point, so the position comes from the mouse message being handled.
          // The casts to short keep negative screen coordinates negative.
          DWORD at = GetMessagePos();
          TVHITTESTINFO info{{short(LOWORD(at)), short(HIWORD(at))}, 0, nullptr};
          ScreenToClient(tree_, &info.pt);
          SendMessageW(tree_, TVM_HITTEST, 0, LPARAM(&info));
          click_flags_ = info.flags;
          // The state picture's index starts at bit 12, so a state of 0x2000 gives 2. It is read
          // inside the notification to prove that the box has not changed yet.
          click_check_ = UINT(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(info.hItem), TVIS_STATEIMAGEMASK)) >> 12;
          return 0;
        }
      }
      return std::nullopt;
    };
  }
  HTREEITEM add(const char16_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, int children = 0) {
    TVINSERTSTRUCTW is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    is.item.pszText = const_cast<LPWSTR>(text);
    is.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, LPARAM(&is)));
  }
  std::string name(HTREEITEM item) {
    return item ? delvo_test::tree_item_text(tree_, item) : "none";
  }
  // TVM_GETITEMRECT reads the item handle from the start of the same RECT that it then fills. A
  // true label asks for the label's rectangle, false for the whole row.
  RECT part(HTREEITEM item, bool label) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    SendMessageW(tree_, TVM_GETITEMRECT, label, LPARAM(&r));
    return r;
  }
  POINT screen(POINT p) {
    ClientToScreen(tree_, &p);
    return p;
  }
  // Gives 0 for an item without a state picture, 1 for a clear box and 2 for a checked one.
  UINT check_of(HTREEITEM item) {
    return UINT(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK)) >> 12;
  }
};

TEST_F(TreeView, CheckBoxesAddedLaterToggleAfterTheClickIsHeard) {
  HTREEITEM a = add(u"Alpha");
  HTREEITEM b = add(u"Beta");
  EXPECT_EQ(check_of(a), 0u);
  // No item is touched here: the tree compares its style with the one it last saw whenever it
  // handles a message, and gives boxes to the existing items then.
  SetWindowLongW(tree_, GWL_STYLE, LONG(GetWindowLongW(tree_, GWL_STYLE) | TVS_CHECKBOXES));
  EXPECT_EQ(check_of(a), 1u);  // a clear box for every item
  EXPECT_NE(SendMessageW(tree_, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  pump_until_idle();
  // The state icon sits left of the label.
  const RECT label = part(b, true);
  plat_inject_click(screen(POINT{label.left - 8, (label.top + label.bottom) / 2}));
  pump_until_idle();
  EXPECT_EQ(click_flags_, TVHT_ONITEMSTATEICON);
  EXPECT_EQ(click_check_, 1u);  // still clear while the owner looks
  EXPECT_EQ(check_of(b), 2u);
  EXPECT_EQ(check_of(a), 1u);
  // A click on the label selects without checking; Space checks the caret.
  plat_inject_click(screen(POINT{label.left + 4, (label.top + label.bottom) / 2}));
  pump_until_idle();
  EXPECT_EQ(check_of(b), 2u);
  // The label click made b the caret, so Space acts on b and takes its box from 2 back to 1.
  plat_inject_keypress(VK_SPACE);
  pump_until_idle();
  EXPECT_EQ(check_of(b), 1u);
}

TEST_F(TreeView, AnItemThatSaysItHasChildrenExpandsThroughItsButton) {
  // The last argument sets only the children flag. The item has no child node yet, but that is
  // enough for it to have a button and to be expandable.
  HTREEITEM folder = add(u"Folder", TVI_ROOT, TVI_LAST, 1);
  grow_ = folder;
  const RECT row = part(folder, false), label = part(folder, true);
  const POINT button = screen(POINT{label.left - 10, (row.top + row.bottom) / 2});
  refuse_expand_ = true;
  plat_inject_click(button);
  pump_until_idle();
  // A refused expansion leaves no trace in the item, so the next attempt notifies again.
  EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(folder), TVIS_EXPANDED));
  refuse_expand_ = false;
  advance(1000);  // no double click
  plat_inject_click(button);
  pump_until_idle();
  EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(folder), TVIS_EXPANDED));
  HTREEITEM child = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(folder)));
  EXPECT_EQ(name(child), "Grown");
  // The first entry is the refused click, which therefore has no matching "expanded". No selection
  // entries appear, because a press on the button returns before selecting.
  EXPECT_EQ(heard_, (std::vector<std::string>{"expanding Folder", "expanding Folder", "expanded Folder"}));
  // TVM_EXPAND after the first expansion is silent; TVE_TOGGLE toggles.
  heard_.clear();
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_TOGGLE, LPARAM(folder)));
  EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(folder), TVIS_EXPANDED));
  EXPECT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_TOGGLE, LPARAM(folder)));
  EXPECT_FALSE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, LPARAM(folder)));  // already open
  EXPECT_TRUE(heard_.empty());
  // Bold, through the item's state.
  TVITEMW t{};
  t.mask = TVIF_STATE;
  t.hItem = child;
  t.state = TVIS_BOLD;
  // Only bits in stateMask are written, so the child's other state bits survive this call.
  t.stateMask = TVIS_BOLD;
  SendMessageW(tree_, TVM_SETITEMW, 0, LPARAM(&t));
  EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(child), TVIS_BOLD));
  EXPECT_GT(part(child, true).right - part(child, true).left, 0);
}

TEST_F(TreeView, SelectionRefusalDropHighlightAndDeletion) {
  HTREEITEM a = add(u"A"), b = add(u"B"), c = add(u"C");
  EXPECT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, LPARAM(b)));
  refuse_select_ = true;
  EXPECT_FALSE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, LPARAM(c)));
  refuse_select_ = false;
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0)), b);
  SendMessageW(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(a));
  EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(a), TVIS_DROPHILITED));
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)), a);
  heard_.clear();
  SendMessageW(tree_, TVM_DELETEITEM, 0, LPARAM(b));
  // The caret sat on B, so it moves to the next sibling C. The owner is told only afterwards,
  // without a "selchanging", because a deletion leaves nothing to refuse.
  EXPECT_EQ(heard_, (std::vector<std::string>{"deleted B", "selchanged C"}));
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0)), c);
  // The deleted handle is refused from now on.
  EXPECT_EQ(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(b), 0xFFFF), 0);
  EXPECT_FALSE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, LPARAM(b)));
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 2);
}

// A negative result puts a first, so the larger value leads and parameters 1, 2, 3 end up as 3, 2,
// 1.
int by_param_descending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }

TEST_F(TreeView, SortingByTextAndByCallback) {
  add(u"pear", TVI_ROOT, TVI_SORT);
  add(u"Apple", TVI_ROOT, TVI_SORT);
  add(u"fig", TVI_ROOT, TVI_SORT);
  // Walks the root items from the first through TVGN_NEXT, so it reports the tree's own sibling
  // order.
  auto order = [&] {
    std::vector<std::string> out;
    for (auto i = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); i;
         i = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(i))))
      out.push_back(name(i));
    return out;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"Apple", "fig", "pear"}));
  int k = 0;
  for (auto i = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0)); i;
       i = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(i)))) {
    TVITEMW t{};
    t.mask = TVIF_PARAM;
    t.hItem = i;
    // Numbers the items in their present order, Apple 1, fig 2 and pear 3, so that the descending
    // callback must reverse them.
    t.lParam = ++k;
    SendMessageW(tree_, TVM_SETITEMW, 0, LPARAM(&t));
  }
  TVSORTCB cb{TVI_ROOT, by_param_descending, 0};
  SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, LPARAM(&cb));
  EXPECT_EQ(order(), (std::vector<std::string>{"pear", "fig", "Apple"}));
  // A zero parent means the root, and without a callback the order goes back to the text.
  SendMessageW(tree_, TVM_SORTCHILDREN, 0, 0);
  EXPECT_EQ(order(), (std::vector<std::string>{"Apple", "fig", "pear"}));
}

TEST_F(TreeView, DraggingALabelTellsTheOwnerAndMakesAnImage) {
  HTREEITEM a = add(u"Drag me");
  const RECT label = part(a, true);
  const POINT from{label.left + 5, (label.top + label.bottom) / 2};
  plat_inject_mouse_button(plat_mouse_button::left, true, screen(from));
  pump_until_idle();
  // One move of 12 and 8 pixels is enough, since a drag starts once either distance exceeds four
  // pixels.
  plat_inject_mouse_move(screen(POINT{from.x + 12, from.y + 8}));
  pump_until_idle();
  plat_inject_mouse_button(plat_mouse_button::left, false, screen(POINT{from.x + 12, from.y + 8}));
  pump_until_idle();
  // The press selects the item before any movement, so the selection entries come first. The drag
  // reports the point of the press, not the point where the pointer crossed the threshold.
  EXPECT_EQ(heard_, (std::vector<std::string>{"selchanging Drag me", "selchanged Drag me",
                                              "drag Drag me at " + std::to_string(from.x)}));
  auto image = reinterpret_cast<HIMAGELIST>(SendMessageW(tree_, TVM_CREATEDRAGIMAGE, 0, LPARAM(a)));
  ASSERT_NE(image, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(image, &cx, &cy);
  EXPECT_EQ(cx, label.right - label.left);
  // The drag image belongs to whoever asked for it, so the test has to destroy it.
  ImageList_Destroy(image);
}

}  // namespace
