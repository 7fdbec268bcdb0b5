#pragma once
// The tree view's items and state. Item handles are the nodes' addresses,
// checked against the tree's set of live nodes before any use, so a stale
// handle is refused instead of followed.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/tree_view.h"

struct plat_tree_item {
  plat_tree_item* parent = nullptr;  // null for top-level items
  std::vector<std::unique_ptr<plat_tree_item>> children;
  std::u16string text;
  bool text_callback = false;
  UINT state = 0;
  int image = 0, selected_image = 0;
  int children_flag = 0;  // cChildren: 1 (or I_CHILDRENCALLBACK) shows a button with no child yet
  LPARAM param = 0;
};

namespace plat_tree {

struct state {
  plat_tree_item root;  // holds the top-level items
  std::set<const plat_tree_item*> live;
  HTREEITEM caret = nullptr, drop = nullptr;
  int top = 0;  // the first row shown
  int indent = 19;
  int item_height = 0;  // 0: from the font and images
  HIMAGELIST images = nullptr, state_images = nullptr;
  HIMAGELIST own_state_images = nullptr;  // made for TVS_CHECKBOXES
  HFONT font = nullptr, bold = nullptr;
  COLORREF background = CLR_NONE, text = CLR_NONE;
  // The mouse: an item pressed, where, and whether on its state icon.
  HTREEITEM pressed = nullptr;
  UINT pressed_part = 0;
  POINT press_point{};
  bool dragging = false;
  DWORD known_style = 0;  // the style last seen, to catch TVS_CHECKBOXES added later
};

state* state_of(HWND hwnd);
DWORD style_of(HWND hwnd);
bool valid(const state& s, HTREEITEM item);
HTREEITEM parent_of(HTREEITEM item);  // null for a top-level item

// Items in the order shown (the expanded part of the tree).
std::vector<HTREEITEM> visible_items(const state& s);
int level_of(HTREEITEM item);
bool has_button(HTREEITEM item);
std::u16string text_of(HWND hwnd, HTREEITEM item);  // asks TVN_GETDISPINFOW for a callback text

// Geometry (client coordinates).
int row_height(HWND hwnd, state& s);
int visible_rows(HWND hwnd, state& s);
struct row_parts {
  RECT row, button, state_icon, icon, label;
};
bool parts_of(HWND hwnd, state& s, HTREEITEM item, row_parts* out);
HTREEITEM hit_test(HWND hwnd, state& s, POINT p, UINT* flags);
void update_scroll(HWND hwnd, state& s);
void paint(HWND hwnd, HDC dc);
// A picture of the item's icon and text for dragging.
HIMAGELIST drag_image(HWND hwnd, state& s, HTREEITEM item);
// The checkbox pictures (blank, clear, ticked) for TVS_CHECKBOXES.
HIMAGELIST make_checkbox_images();

}  // namespace plat_tree
