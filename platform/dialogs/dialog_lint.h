#pragma once
// The dialog lint: what a user would see wrong in a shown dialog, a page or
// a property sheet once it is set up. Items cut by the edge of the client
// area, shown items lying over one another (a group box, or a frame or tab
// strip, may hold items wholly inside it; combo boxes count closed),
// captions that do not fit their item in the item's font, a dialog none of
// whose items is shown (an empty box), and a sheet's
// page, or a child of the sheet, over its tab strip's captions or outside
// the strip's display area (a cover its owner declared aside). Hidden and
// zero-sized items are left alone:
// what shows them is the caller's to judge (plat_dialog_hidden_items).
#include <string>
#include <vector>

#include "platform/win32/window.h"

// One text per fault, naming the dialog (caption), the item (id, class and
// caption) and what is wrong; empty when nothing is. Dialogs inside it (a
// sheet's shown page, the pages on a tab strip) are linted too, each inside
// its strip's display area, and nothing laid over a tab strip may cover a
// caption of a tab in sight.
std::vector<std::string> plat_dialog_lint(HWND dialog);
// Declares a cover made on purpose, with why: `item`, a child of a tab
// strip, lies over tab `tab`, whose place the strip's owner keeps for it
// and whose caption it never draws. The lint takes that cover as sound and
// still judges the item over every other tab in sight. Forgotten once the
// item is destroyed; a declaration with no reason is ignored.
void plat_lint_declare_cover(HWND item, int tab, const char* reason);
// Whether `window` is a property sheet the lint knows (answers
// PSM_GETTABCONTROL with a tab strip).
bool plat_lint_is_sheet(HWND window);
// The ids of the dialog's items that are not shown (WS_VISIBLE clear), in
// the order of the children.
std::vector<int> plat_dialog_hidden_items(HWND dialog);
// How an item is named in the lint's texts: `id class "caption"`.
std::string plat_lint_item_name(HWND item);
