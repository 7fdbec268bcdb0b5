#pragma once
// Test code: reaching the controls of the graph and table dialogs, whose
// pages sit inside tab controls (so a dialog's own item lookup does not
// find them), and reading what a graph or table shows.
#include <cairo.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"

namespace prop_test {

// The first visible descendant of `root` with control id `id` (any visible
// one when none is visible), or null.
HWND find_item(HWND root, int id);
// As a user changes them, by injected input: the item clicked, its text
// selected and typed over; the combo box's list dropped and the entry
// clicked; a check box or button clicked. An item a user could not click
// (hidden, disabled, covered) fails the test, saying why.
void set_item_text(HWND root, int id, const std::u16string& text);
void choose_entry(HWND root, int id, int index);
void click_button(HWND root, int id);
// Selects tab `index` of the tab control `id` inside `root` with a click.
void select_tab(HWND root, int id, int index);
// Selects the tabs of `path` ((tab control, tab) pairs, from the outside
// in), each tab control looked for inside the page the one before it
// shows; answers the page shown last (`root` for an empty path). Nested
// page sets reuse their tab control's id, so each is looked for where it is.
HWND select_path(HWND root, const std::vector<std::pair<int, int>>& path);
std::u16string window_text(HWND window);
bool enabled(HWND root, int id);
// The captions of the tab control `id` inside `root`.
std::vector<std::u16string> tab_texts(HWND root, int id);

// A rule for the next modal dialog with `template_id` that runs `call`
// with the dialog and then ends it with `result` (0: `call` ends it, as a
// press on its OK button does).
void on_dialog(int template_id, std::function<void(HWND)> call, int result = IDOK, int times = 1);
// Whether a message box with `text` was shown since the log was cleared.
bool message_shown(const std::u16string& text);
// A rule for the colour-picker drop-down: chooses palette entry `entry`.
void on_palette(int entry, int times = 1);

// The model run once through the library's menu command (the graphs and
// tables show the loaded run); false when the library refused.
bool run_model(HMODULE library);

// The grid cells of a table control's window, row by row (tab-separated).
std::vector<std::u16string> table_lines(HWND table);
// The colours of a window's pixels as the screen shows them.
cairo_surface_t* window_pixels(HWND window);
// How many pixels of `image` have colour `rgb` (0xRRGGBB).
int count_colour(cairo_surface_t* image, uint32_t rgb);

}  // namespace prop_test
