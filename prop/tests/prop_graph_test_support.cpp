/*
 * Drives the graph and table dialogs as a user would and reads back what they show. Input helpers
 * look an item up by id, check that a user could reach it, and then inject clicks and keys; an
 * unreachable item fails the test and gets no input. Rules for modal dialogs and the palette have
 * to be added before the action that opens them, since they act while it runs. The other helpers
 * read captions, grid cells and pixels.
 */
#include "prop/tests/prop_graph_test_support.h"

#include <gtest/gtest.h>

#include "common/general_container.h"
#include "platform/grid/grid_ctrl.h"
#include "platform/win32/loader.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/tab_control.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_host.h"
#include "tests/support/user_input.h"

namespace prop_test {

namespace {

// Walks depth first: a child is compared before its own descendants, and those before its next
// sibling, so the first match on that walk wins when ids repeat.
HWND search(HWND root, int id, bool visible_only) {
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // A hidden window hides everything inside it.
    if (visible_only && !(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND found = search(child, id, visible_only)) return found;
  }
  return nullptr;
}

// Item `id` inside `root` where a user can click it (its centre, in the
// item's client coordinates), else null with the test failed saying why.
HWND reach(HWND root, int id, POINT* centre) {
  HWND item = find_item(root, id);
  if (!item) {
    ADD_FAILURE() << "no item " << id;
    return nullptr;
  }
  POINT at{};
  const std::string why = plat_user_reach(GetAncestor(item, GA_ROOT), item, &at);
  if (!why.empty()) {
    ADD_FAILURE() << why;
    return nullptr;
  }
  ScreenToClient(item, &at);
  *centre = at;
  return item;
}

}  // namespace

// Two passes let a visible match win over a hidden one that comes earlier in the tree. The second
// still finds a hidden item, so reach can say why it cannot be clicked instead of calling it
// missing.
HWND find_item(HWND root, int id) {
  if (HWND found = search(root, id, true)) return found;
  return search(root, id, false);
}

void set_item_text(HWND root, int id, const std::u16string& text) {
  POINT at{};
  HWND item = reach(root, id, &at);
  if (!item) return;
  delvo_test::click(item, at);
  // Everything in it selected, then replaced by what is typed, line by line.
  delvo_test::press_key(VK_HOME, {VK_CONTROL});
  delvo_test::press_key(VK_END, {VK_CONTROL, VK_SHIFT});
  // The loop below types nothing for an empty text and would leave the old text selected.
  if (text.empty()) {
    delvo_test::press_key(VK_DELETE);
    return;
  }
  // Read after the click, once the focus is in the edit. Without ES_WANTRETURN a plain Enter goes
  // to the dialog's default button, so the line break is typed as Ctrl+Enter.
  const bool want_return = (GetWindowLongW(GetFocus(), GWL_STYLE) & ES_WANTRETURN) != 0;
  // "a\r\nb" types a, Enter, b. A text ending in a newline leaves an empty last piece, which types
  // nothing after the Enter.
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!line.empty()) delvo_test::type_text(line);
    if (end == std::u16string::npos) break;
    if (want_return) delvo_test::press_key(VK_RETURN);
    else delvo_test::press_key(VK_RETURN, {VK_CONTROL});
    start = end + 1;
  }
}

void choose_entry(HWND root, int id, int index) {
  POINT at{};
  HWND item = reach(root, id, &at);
  if (!item) return;
  EXPECT_TRUE(delvo_test::choose_entry(GetParent(item), id, index)) << "item " << id << " entry " << index;
}

void click_button(HWND root, int id) {
  POINT at{};
  if (HWND item = reach(root, id, &at)) delvo_test::click(item, at);
}

void select_tab(HWND root, int id, int index) {
  POINT at{};
  HWND tab = reach(root, id, &at);
  if (!tab) return;
  RECT r{}, strip{};
  GetClientRect(tab, &strip);
  // Turns down an index the control does not have and a tab cut off by the strip's edge, whose
  // centre might not take the click.
  if (!SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)) || r.left < strip.left || r.right > strip.right) {
    ADD_FAILURE() << "tab control " << id << " shows no tab " << index;
    return;
  }
  delvo_test::click(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

HWND select_path(HWND root, const std::vector<std::pair<int, int>>& path) {
  for (const auto& [id, index] : path) {
    HWND tab = find_item(root, id);
    if (!tab) return nullptr;
    select_tab(root, id, index);
    // A failed select_tab marks the test but does not stop the walk, which then goes on into
    // whichever page is showing.
    HWND shown = nullptr;
    for (HWND page = GetWindow(tab, GW_CHILD); page && !shown; page = GetWindow(page, GW_HWNDNEXT))
      if (GetWindowLongW(page, GWL_STYLE) & WS_VISIBLE) shown = page;
    if (!shown) return nullptr;
    root = shown;
  }
  return root;
}

std::u16string window_text(HWND window) {
  char16_t text[512] = {};
  GetWindowTextW(window, text, 511);
  return text;
}

bool enabled(HWND root, int id) {
  HWND item = find_item(root, id);
  return item && IsWindowEnabled(item);
}

std::vector<std::u16string> tab_texts(HWND root, int id) { return tab_strip_texts(find_item(root, id)); }

void on_dialog(int template_id, std::function<void(HWND)> call, int result, int times) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = template_id;
  rule.times = times;
  plat_ui_action run;
  run.type = plat_ui_action::run;
  run.call = std::move(call);
  rule.actions = {run};
  // The actions run in order, so `call` is done with the dialog before the answer closes it.
  if (result) {
    plat_ui_action end;
    end.type = plat_ui_action::answer;
    end.id = result;
    rule.actions.push_back(end);
  }
  plat_responder_add(rule);
}

// The text must match exactly. PropHost::save_and_reopen_screen clears this log, so ask before
// calling it.
bool message_shown(const std::u16string& text) {
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX && e.text == text) return true;
  return false;
}

void on_palette(int entry, int times) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DROPDOWN;
  rule.times = times;
  plat_ui_action choose;
  choose.type = plat_ui_action::choose_item;
  choose.index = entry;
  rule.actions = {choose};
  plat_responder_add(rule);
}

bool run_model(HMODULE library) {
  auto menu = reinterpret_cast<int (*)(COMMAND*)>(GetProcAddress(library, "Dll_DoMenuCommand"));
  if (!menu) return false;
  COMMAND c;
  c.Type = 7;
  c.nSubType = 0;
  c.strCmd = u"MENU>RUN";
  return menu(&c) == 1;
}

std::vector<std::u16string> table_lines(HWND table) {
  std::vector<std::u16string> lines;
  CGridCtrl* grid = CGridCtrl::FromHandle(GetDlgItem(table, 1035));
  if (!grid) return lines;
  for (int r = 0; r < grid->GetRowCount(); ++r) {
    std::u16string line;
    for (int c = 0; c < grid->GetColumnCount(); ++c) line += (c ? u"\t" : u"") + grid->GetItemText(r, c);
    lines.push_back(line);
  }
  return lines;
}

cairo_surface_t* window_pixels(HWND window) { return plat_window_image(window); }

// Needs an image with four bytes a pixel. Rows are stepped by the stride, which may exceed width *
// 4, and the mask drops the top byte, which holds no colour.
int count_colour(cairo_surface_t* image, uint32_t rgb) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int n = 0;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
      if ((*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) == rgb) ++n;
  return n;
}

}  // namespace prop_test
