// The screen's Menu page and "custom.menu": the file as the menu is stored
// (version, build, eight menus of commands and texts), read back with its
// items and commands, rewritten whole after each change and only then,
// refused whole when its counts are absurd, never written while the
// project runs from a package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

// The archive's forms, as the file holds them.
struct menu_bytes {
  std::string bytes;
  menu_bytes& i32(int32_t v) {
    for (int k = 0; k < 4; ++k) bytes += char((uint32_t(v) >> (8 * k)) & 0xFF);
    return *this;
  }
  menu_bytes& text(const std::u16string& s) {
    bytes += char(0xFF);
    bytes += char(0xFE);
    bytes += char(0xFF);
    bytes += char(s.size());
    for (char16_t c : s) {
      bytes += char(c & 0xFF);
      bytes += char(c >> 8);
    }
    return *this;
  }
  // One menu: its items as (action, command text, type, item text).
  struct item {
    int action;
    std::u16string command;
    int type;
    std::u16string text;
  };
  menu_bytes& menu(const std::u16string& title, const std::vector<item>& items) {
    i32(int32_t(items.size())).text(title);
    for (const item& it : items) i32(it.action).text(it.command).i32(it.type).text(it.text);
    return *this;
  }
};

const std::u16string titles[8] = {u"File", u"View", u"Custom1", u"Custom2", u"Custom3", u"Custom4", u"Custom5", u"Help"};

class PropMenu : public PropHost {
 protected:
  std::string menu_path() { return project + "SCREENS/custom.menu"; }
  bool menu_exists() { return std::filesystem::exists(menu_path()); }
  std::string menu_file() {
    std::ifstream in(menu_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write_menu(const std::string& bytes) { std::ofstream(menu_path(), std::ios::binary) << bytes; }
  void open_menu_page() {
    open_designer();
    properties_of_screen();
    click_tab(7);
    ASSERT_EQ(tab_captions()[7], u"Menu");
  }
  // "Use menu" ticked: the page's controls are enabled.
  void use_menu() {
    if (IsDlgButtonChecked(page(), 1182) != BST_CHECKED) click_item(1182);
    ASSERT_EQ(command(104, 118, nullptr), 1);
    ASSERT_TRUE(IsWindowEnabled(page_item(1187)));
  }
  void choose_category(int index) { choose(1180, index); }
  std::vector<std::u16string> rows() {
    std::vector<std::u16string> out;
    HWND list = page_item(1183);
    const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char16_t text[300] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
  void select_row(int row) {
    HWND list = page_item(1183);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
    click_at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    advance(1000);
  }
  static std::string empty_menus(int version, int build, int from = 0) {
    menu_bytes b;
    b.i32(version);
    if (version > 4) b.i32(build);
    for (int c = from; c < 8; ++c) b.menu(titles[c], {});
    return b.bytes;
  }
};

// Showing the page writes nothing; a new item writes the whole menu with
// version 51 and build 468, the item's command not chosen yet.
TEST_F(PropMenu, TheFirstChangeWritesTheWholeMenu) {
  open_menu_page();
  EXPECT_FALSE(menu_exists());
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_EQ(item_text(page_item(1181)), u"File");
  use_menu();
  click_item(1187);
  ASSERT_TRUE(menu_exists());
  ASSERT_EQ(rows().size(), 1u);
  menu_bytes expected;
  expected.i32(51).i32(468).menu(u"File", {{0, u"", -1, rows()[0]}});
  for (int c = 1; c < 8; ++c) expected.menu(titles[c], {});
  EXPECT_EQ(menu_file(), expected.bytes);
  EXPECT_EQ(rows()[0].rfind(u"new command ", 0), 0u);
}

// A file of version 2 (no build) loads with its items and commands; a
// change rewrites it in the current form, shortened to what it now holds,
// with each command travelling with its item.
TEST_F(PropMenu, AnOldFileLoadsAndIsRewrittenWhole) {
  menu_bytes old;
  old.i32(2).menu(u"File", {}).menu(u"Views", {{3, u"Overview.QNN", 2, u"Overview"},
                                               {0, u"SIMULATE>RUNNAME|long run name of the old file", 5, u"Run"}});
  for (int c = 2; c < 8; ++c) old.menu(titles[c], {});
  write_menu(old.bytes);
  open_menu_page();
  use_menu();
  choose_category(1);
  EXPECT_EQ(item_text(page_item(1181)), u"Views");
  ASSERT_EQ(rows(), (std::vector<std::u16string>{u"Overview", u"Run"}));
  EXPECT_EQ(menu_file(), old.bytes);  // shown, not changed: not written
  select_row(0);
  click_item(1189);  // move down
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"Run", u"Overview"}));
  menu_bytes expected;
  expected.i32(51).i32(468).menu(u"File", {}).menu(
      u"Views", {{0, u"SIMULATE>RUNNAME|long run name of the old file", 5, u"Run"}, {3, u"Overview.QNN", 2, u"Overview"}});
  for (int c = 2; c < 8; ++c) expected.menu(titles[c], {});
  EXPECT_EQ(menu_file(), expected.bytes);
  // The last item moved down, or the first up, stays where it is.
  click_item(1189);
  select_row(0);
  click_item(1188);
  EXPECT_EQ(menu_file(), expected.bytes);
  // An item renamed in place keeps its command.
  HWND list = page_item(1183);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 0, LPARAM(&r));
  double_click_at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  select_all();
  type_text(u"Run again");
  press_key(VK_RETURN);
  EXPECT_EQ(rows()[0], u"Run again");
  menu_bytes renamed;
  renamed.i32(51).i32(468).menu(u"File", {}).menu(
      u"Views", {{0, u"SIMULATE>RUNNAME|long run name of the old file", 5, u"Run again"}, {3, u"Overview.QNN", 2, u"Overview"}});
  for (int c = 2; c < 8; ++c) renamed.menu(titles[c], {});
  EXPECT_EQ(menu_file(), renamed.bytes);
}

// A file whose counts cannot be true is refused whole: the page shows the
// empty menus and the file stays as it was.
TEST_F(PropMenu, AFileWithAbsurdCountsIsRefused) {
  const struct {
    const char* name;
    std::string bytes;
  } rows_of[] = {
      {"negative count", menu_bytes().i32(51).i32(468).i32(-1).text(u"File").bytes + empty_menus(51, 468).substr(8)},
      {"huge count", menu_bytes().i32(51).i32(468).i32(0x7FFFFFFF).text(u"File").bytes},
      {"more items than bytes", menu_bytes().i32(51).i32(468).i32(5).text(u"File").i32(0).text(u"").i32(7).text(u"A").bytes},
  };
  open_designer();
  for (const auto& row : rows_of) {
    SCOPED_TRACE(row.name);
    write_menu(row.bytes);
    properties_of(2);
    properties_of_screen();
    click_tab(7);
    EXPECT_EQ(rows().size(), 0u);
    EXPECT_EQ(item_text(page_item(1181)), u"File");
    EXPECT_EQ(menu_file(), row.bytes);
  }
}

// An item's "..." (the in-place editor's mode 2) first asks for the
// command's type, preset to the item's (none yet: "Menu"), then shows
// that type's dialog; the command it writes is the item's once the editor
// is left. Cancel on the type question leaves the command as it was.
TEST_F(PropMenu, AnItemsButtonAsksTheTypeThenItsDialog) {
  open_menu_page();
  use_menu();
  click_item(1187);
  ASSERT_EQ(rows().size(), 1u);
  const std::u16string text = rows()[0];
  auto rule = [](int template_id, std::vector<plat_ui_action> actions) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, std::move(actions), u"", 1);
    r.template_id = template_id;
    r.module = "PropU";
    return r;
  };
  auto press_dots = [&] {
    double_click_row(1183, 0);
    HWND edit = GetFocus();
    RECT r{};
    GetClientRect(edit, &r);
    click_at(edit, r.right - 8, r.bottom / 2);  // the "..." button
    click_item(1181);                           // leaving the editor commits
  };
  int preset = -2;
  plat_responder_add(rule(175, {delvo_test::run([&](HWND d) {
                                  preset = int(SendMessageW(GetDlgItem(d, 1196), CB_GETCURSEL, 0, 0));
                                  delvo_test::click_item(d, IDCANCEL);
                                })}));
  press_dots();
  EXPECT_EQ(preset, 11);  // no type yet: "Menu", as the dialog offers for a command of no type
  menu_bytes untouched;
  untouched.i32(51).i32(468).menu(u"File", {{0, u"", -1, text}});
  for (int c = 1; c < 8; ++c) untouched.menu(titles[c], {});
  EXPECT_EQ(menu_file(), untouched.bytes);

  plat_responder_add(rule(175, {delvo_test::act(plat_ui_action::choose_item, 1196, u"Trvapp"),
                                delvo_test::act(plat_ui_action::press, IDOK)}));
  plat_responder_add(rule(163, {delvo_test::act(plat_ui_action::set_text, 1196, u"SIMULATE>SETVAL|birth rate=0.07"),
                                delvo_test::act(plat_ui_action::press, IDOK)}));
  press_dots();
  menu_bytes chosen;
  chosen.i32(51).i32(468).menu(u"File", {{0, u"SIMULATE>SETVAL|birth rate=0.07", 7, text}});
  for (int c = 1; c < 8; ++c) chosen.menu(titles[c], {});
  EXPECT_EQ(menu_file(), chosen.bytes);
}

// Inside a package nothing is written, whatever changes.
TEST_F(PropMenu, NothingIsWrittenFromAPackage) {
  open_menu_page();
  use_menu();
  command(104, 130, reinterpret_cast<void*>(intptr_t(1)));
  click_item(1187);
  EXPECT_EQ(rows().size(), 1u);
  command(104, 130, reinterpret_cast<void*>(intptr_t(0)));
  EXPECT_FALSE(menu_exists());
}

// A new item's "..." asks for the command's type first: "Select Command
// Type" opens on "Menu"; "External" chosen there turns into "Graph" (the
// main library does not say it has an external function library). A Menu
// command opens on "SEPARATOR" for a number it does not list, and "About
// Delvo..." chosen is kept in custom.menu as command 57664 of type 11.
TEST_F(PropMenu, ANewItemsCommandTypeIsAskedForFirst) {
  open_menu_page();
  use_menu();
  click_item(1187);
  ASSERT_EQ(rows().size(), 1u);
  const std::u16string item = rows()[0];
  std::u16string opened_on, external_became, menu_opened_on;
  auto selection = [](HWND d, int id) {
    HWND list = GetDlgItem(d, id);
    char16_t text[128] = {};
    const int at = int(SendMessageW(list, CB_GETCURSEL, 0, 0));
    if (at >= 0) SendMessageW(list, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
    return std::u16string(text);
  };
  plat_ui_rule type = delvo_test::rule(PLAT_UI_DIALOG,
                                       {delvo_test::run([&](HWND d) {
                                          opened_on = selection(d, 1196);
                                          EXPECT_TRUE(delvo_test::choose_entry(d, 1196, 0));
                                          external_became = selection(d, 1196);
                                          EXPECT_TRUE(delvo_test::choose_entry(d, 1196, 11));
                                        }),
                                        delvo_test::act(plat_ui_action::press, IDOK)},
                                       u"", 1);
  type.template_id = 175;
  type.module = "PropU";
  plat_ui_rule menu = delvo_test::rule(PLAT_UI_DIALOG,
                                       {delvo_test::run([&](HWND d) {
                                          menu_opened_on = selection(d, 1216);
                                          HWND list = GetDlgItem(d, 1216);
                                          const int about = int(SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                                             LPARAM(u"About Delvo...")));
                                          EXPECT_TRUE(delvo_test::choose_entry(d, 1216, about));
                                        }),
                                        delvo_test::act(plat_ui_action::press, IDOK)},
                                       u"", 1);
  menu.template_id = 174;
  menu.module = "PropU";
  plat_responder_add(menu);
  plat_responder_add(type);
  // The row's editor, then its "...".
  advance(1000);
  HWND list = page_item(1183);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 0, LPARAM(&r));
  double_click_at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  HWND edit = GetFocus();
  RECT e{};
  GetClientRect(edit, &e);
  advance(1000);
  click_at(edit, e.right - 8, e.bottom / 2);
  advance(1000);
  click_item(1181);  // leaving the editor commits
  EXPECT_EQ(opened_on, u"Menu");
  EXPECT_EQ(external_became, u"Graph");
  EXPECT_EQ(menu_opened_on, u"SEPARATOR");
  menu_bytes expected;
  expected.i32(51).i32(468).menu(u"File", {{57664, u"", 11, item}});
  for (int c = 1; c < 8; ++c) expected.menu(titles[c], {});
  EXPECT_EQ(menu_file(), expected.bytes);
}

}  // namespace
}  // namespace prop_test
