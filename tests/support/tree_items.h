#pragma once
// What a tree control shows, read as a user reads it, and its items
// clicked where they show.
#include <string>
#include <vector>

#include "platform/win32/tree_view.h"
#include "platform/win32/window.h"

namespace delvo_test {

// The text `tree` shows for `item` (UTF-8): empty when there is no such item.
std::string tree_item_text(HWND tree, HTREEITEM item);
// The texts of `item`'s children, in order (the root items' for null).
std::vector<std::string> tree_children(HWND tree, HTREEITEM item);
// The item reached from the first root item down the children named by
// `path`: null when one of them is not there.
HTREEITEM tree_item(HWND tree, const std::vector<std::string>& path);
// The item of `path` clicked on its label, as a user selects it: false when
// it is not there or not in sight, or the click did not select it.
bool click_tree_item(HWND tree, const std::vector<std::string>& path);

}  // namespace delvo_test
