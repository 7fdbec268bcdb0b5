#pragma once
// A user's hands for tests: clicks at a window's point or on a dialog's
// item, keys and text where the focus is, each injected as the mouse and
// keyboard make them and handled before the next. The window must be shown
// and uncovered where it is clicked, as for a user.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32/window.h"
#include "platform/window/input_injection.h"

namespace delvo_test {

// The screen point of `window`'s client point.
POINT screen_point(HWND window, POINT client);
void click(HWND window, POINT client, plat_mouse_button button = plat_mouse_button::left);
void double_click(HWND window, POINT client);
// The centre of item `id` of `dialog` (the shown one inside its pages when
// the dialog has none of its own): false when there is no such item.
bool click_item(HWND dialog, int id);
// The tab of page `index` of property sheet `sheet` clicked: false when the
// sheet shows no such tab or the strip's arrows cover it.
bool click_tab(HWND sheet, int index);
// Tab `index` of the tab strip `tab` clicked: false when it does not show it.
bool click_strip_tab(HWND tab, int index);
// A drop-down combo box's arrow clicked: true when its list dropped.
bool drop_combo(HWND combo);
// Entry `index` clicked where the combo box's list (dropped, or a simple
// combo box's own) shows it: false when it shows no such entry.
bool click_combo_entry(HWND combo, int index);
// Entry `index` of combo box `id` chosen as a user does: its list dropped
// and the entry clicked, or reached with the keys when out of sight (a
// simple combo box's clicked in its own list): false when there is no such
// combo box or entry.
bool choose_entry(HWND dialog, int id, int index);
// Entry `index` of list box `id` clicked where it shows: false when there
// is no such list or the entry is out of sight.
bool click_list_entry(HWND dialog, int id, int index);
// Item `id` clicked, everything in it selected and `text` typed over it,
// as a user replaces a field's text: false when there is no such item.
bool type_into(HWND dialog, int id, const std::u16string& text);
// Presses at the first point, moves through the others and releases at the
// last, with the whole gesture queued first (a loop that follows the mouse
// takes the moves itself).
void drag(HWND window, const std::vector<POINT>& client_points, plat_mouse_button button = plat_mouse_button::left);
// The same gesture with the hand waiting for each step to be seen, for a
// window that follows the mouse by its capture instead of a loop of its own:
// the press taken before the moves, so the moves and the release reach the
// capture wherever they lie. `hold` leaves the button down at the last point.
void drag_by_capture(HWND window, const std::vector<POINT>& client_points, bool hold = false,
                     plat_mouse_button button = plat_mouse_button::left);
// A key down and up where the focus is, with the modifiers held.
void press_key(UINT vk, std::initializer_list<UINT> held = {});
void type_text(const std::u16string& text);

}  // namespace delvo_test
