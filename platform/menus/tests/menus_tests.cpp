// Menus: building and querying them, templates, and pop-up menus answered
// through the scripted responder.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/loader.h"
#include "platform/win32/menus.h"
#include "platform/win32/resources.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"

namespace {

using delvo_test::act;
using delvo_test::rule;

// Builds menus from a template and by calls, checks what the queries say of them, then tracks them
// against scripted answers. The owner window's procedure records menu and command messages in the
// shared `messages`, and `on_init_popup` lets a test change items at the moment a pop-up opens. A
// rule has to be added before the tracking call, which returns only when the menu has ended.
// Commands are posted, so they show up only after pump_until_idle.
struct message {
  UINT id;
  WPARAM wparam;
  LPARAM lparam;
};
std::vector<message> messages;
// Called at WM_INITMENUPOPUP (the owner's chance to update the items).
std::function<void(HMENU)> on_init_popup;

LRESULT owner_proc(HWND hwnd, UINT id, WPARAM wparam, LPARAM lparam) {
  // Recorded before anything handles it, so a command swallowed below still counts.
  if (id == WM_INITMENUPOPUP || id == WM_COMMAND || id == WM_SYSCOMMAND) messages.push_back({id, wparam, lparam});
  // The message carries the menu's handle id, which is made into a handle again for the callback.
  if (id == WM_INITMENUPOPUP && on_init_popup) on_init_popup(make_handle<HMENU>(uint32_t(wparam)));
  // The low four bits of a system command are reserved for the system, so they are masked off
  // before comparing.
  if (id == WM_SYSCOMMAND && (wparam & 0xFFF0) == 0x10) return 0;  // the test's own system command
  return DefWindowProcW(hwnd, id, wparam, lparam);
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = u"MenuOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"MenuOwner", u"Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    // Cleared after the window is made, so that messages from its creation do not count in a test.
    plat_responder_clear_rules();
    plat_responder_clear_log();
    messages.clear();
  }
  void TearDown() override { DestroyWindow(owner_); }

  // File (Open 100, Save 101 grayed, separator, Recent (One 110 checked)), Help 120.
  HMENU sample() { return LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)); }

  // `flags` says whether `item` is a position or a command id.
  std::u16string text(HMENU menu, UINT item, UINT flags) {
    char16_t buffer[64];
    GetMenuStringW(menu, item, buffer, 64, flags);
    return buffer;
  }

  HWND owner_ = nullptr;
};

TEST_F(Menus, TemplateAndQueries) {
  HMENU bar = sample();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));  // a pop-up item
  EXPECT_EQ(GetMenuItemID(bar, 1), 120u);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);  // the separator
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  // For a pop-up item the high byte of the state is its number of items: four items give 0x400,
  // and with MF_POPUP (0x10) the whole is 0x410.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (4u << 8));
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);  // found inside the pop-up
  EXPECT_EQ(GetMenuState(bar, 110, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 120, MF_BYCOMMAND) & MF_HELP, MF_HELP);
  // An unknown item gives all bits set, so every flag would look set in it. Compare with UINT(-1)
  // before testing single flags.
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(text(bar, 0, MF_BYPOSITION), u"&File");
  EXPECT_EQ(text(bar, 110, MF_BYCOMMAND), u"One");
  EXPECT_EQ(text(file, 3, MF_BYPOSITION), u"&Recent");

  // A template cut short or of another version makes no menu.
  HMODULE fake = reinterpret_cast<HMODULE>(uintptr_t(0x6160));
  const std::vector<std::vector<uint8_t>> bad = {
      {0, 0, 0, 0, 0x10, 0, 'F', 0},          // a pop-up without its end
      {0, 0, 0, 0, 0x80, 0, 7, 0, 'a', 0},    // text without its zero
      {1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // the extended form
      {0, 0, 0xFF, 0xFF},                     // an offset past the end
  };
  // The fake module is only a key for the resource table; nothing is loaded. The index printed on
  // failure tells which template was accepted.
  for (size_t k = 0; k < bad.size(); ++k) {
    plat_resource_register(fake, RT_MENU, MAKEINTRESOURCEW(1), bad[k]);
    EXPECT_EQ(LoadMenuW(fake, MAKEINTRESOURCEW(1)), nullptr) << k;
  }
  plat_resource_forget_module(fake);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // its pop-up menus go with it
}

TEST_F(Menus, EditingItems) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"Ten"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 30, u"Thirty"));
  // For a pop-up item the id argument is the handle id of the menu to attach, not a command.
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, UINT_PTR(handle_id(sub)), u"Sub"));
  // The item refers to `sub` and does not copy it, so an item added after attaching is still found
  // through `menu`.
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING | MF_CHECKED, 40, u"Forty"));
  // A pop-up item must name a living menu. The refused call adds nothing: four items appended and
  // two inserted make the six counted below.
  EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, 0x7777, u"No such menu"));
  ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 5, u"Five"));
  ASSERT_TRUE(InsertMenuW(menu, 30, MF_BYCOMMAND | MF_STRING, 20, u"Twenty"));  // before 30
  const std::u16string expected[] = {u"Five", u"Ten", u"", u"Twenty", u"Thirty", u"Sub"};
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(text(menu, UINT(k), MF_BYPOSITION), expected[k]) << k;

  // The result is the state before the call: 40 was added checked, so unchecking it returns
  // MF_CHECKED and the next call MF_UNCHECKED. By command, the search also enters the attached
  // pop-up.
  EXPECT_EQ(CheckMenuItem(menu, 40, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 40, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 99, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
  EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
  // Position 0 holds command 5 since the insertion. Disabled and grayed are separate flags, and
  // only the one asked for is set.
  EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_DISABLED), BOOL(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), MF_DISABLED);

  // The item keeps its place and changes both its id and its text, so it is looked up as 11 from
  // here on.
  ASSERT_TRUE(ModifyMenuW(menu, 10, MF_BYCOMMAND | MF_STRING, 11, u"Eleven"));
  EXPECT_EQ(text(menu, 11, MF_BYCOMMAND), u"Eleven");
  // RemoveMenu keeps the pop-up menu, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(menu, 5, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  // Attached again at the end, since only an attached pop-up can show that deleting the item
  // destroys it.
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, UINT_PTR(handle_id(sub)), u"Sub again"));
  ASSERT_TRUE(DeleteMenu(menu, GetMenuItemCount(menu) - 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(DeleteMenu(menu, 99, MF_BYCOMMAND));
  EXPECT_TRUE(DestroyMenu(menu));
  // A destroyed handle is refused by later calls and not freed twice.
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Menus, PopupAnsweredThroughTheResponderSendsTheCommand) {
  HMENU bar = sample();
  HMENU file = GetSubMenu(bar, 0);
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 100)}));
  // Without TPM_RETURNCMD the result says only that the menu was tracked; the command itself is
  // posted to the owner.
  EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 10, 10, 0, owner_, nullptr));
  pump_until_idle();
  // Open lies directly in the tracked menu, so only that menu announces itself before the command.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].id, UINT(WM_INITMENUPOPUP));  // first
  EXPECT_EQ(messages[0].wparam, WPARAM(handle_id(file)));
  EXPECT_EQ(messages[1].id, UINT(WM_COMMAND));
  EXPECT_EQ(messages[1].wparam, WPARAM(100));
  const auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PLAT_UI_MENU);
  EXPECT_TRUE(log[0].answered);
  EXPECT_EQ(log[0].result, 100);
  // The log keeps the item texts with their ampersands, so a rule has to match them in that form.
  EXPECT_NE(log[0].text.find(u"&Open..."), std::u16string::npos);
  EXPECT_NE(log[0].text.find(u"  One"), std::u16string::npos);  // the nested pop-up, indented
  DestroyMenu(bar);
}

TEST_F(Menus, ChoicesThatAreNotEnabledCommandsAreDropped) {
  HMENU bar = sample();
  HMENU file = GetSubMenu(bar, 0);
  // `update` runs at each WM_INITMENUPOPUP, before the choice is checked, so the owner's change
  // decides whether the item counts as enabled. `init_popups` counts the menus opened on the way:
  // 110 sits in Recent, so the tracked menu and Recent make 2.
  struct {
    const char* what;
    int choice;
    std::function<void(HMENU)> update;
    UINT expected;
    size_t init_popups;
  } const cases[] = {
      {"a grayed item", 101, nullptr, 0, 1},
      {"no such command", 555, nullptr, 0, 1},
      {"nothing", 0, nullptr, 0, 1},
      {"inside a nested pop-up", 110, nullptr, 110, 2},
      {"disabled by the owner's update", 100,
       [](HMENU m) { EnableMenuItem(m, 100, MF_BYCOMMAND | MF_GRAYED); }, 0, 1},
      {"enabled by the owner's update", 101,
       [](HMENU m) { EnableMenuItem(m, 101, MF_BYCOMMAND | MF_ENABLED); }, 101, 1},
  };
  for (const auto& c : cases) {
    messages.clear();
    on_init_popup = c.update;
    // The cases share one menu and the updates change it, so both items get their template state
    // back each time.
    EnableMenuItem(file, 100, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(file, 101, MF_BYCOMMAND | MF_GRAYED);
    plat_responder_clear_rules();
    plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, c.choice)}));
    // TPM_RETURNCMD: the command is the result and nothing is posted.
    EXPECT_EQ(TrackPopupMenuEx(file, TPM_RETURNCMD, 0, 0, owner_, nullptr), BOOL(c.expected)) << c.what;
    // Pumping gives a wrongly posted command the chance to arrive; otherwise its absence would
    // prove nothing.
    pump_until_idle();
    size_t popups = 0;
    for (const message& m : messages) {
      popups += m.id == WM_INITMENUPOPUP;
      EXPECT_NE(m.id, UINT(WM_COMMAND)) << c.what;
    }
    EXPECT_EQ(popups, c.init_popups) << c.what;
  }
  // The callback is global and would run in later tests too.
  on_init_popup = nullptr;
  // Unanswered, a menu chooses nothing.
  plat_responder_clear_rules();
  EXPECT_EQ(TrackPopupMenuEx(file, TPM_RETURNCMD, 0, 0, owner_, nullptr), 0);
  // A menu needs an owner window to tell and to answer to, so tracking without one fails at once.
  EXPECT_FALSE(TrackPopupMenu(file, 0, 0, 0, 0, nullptr, nullptr));
  DestroyMenu(bar);
}

TEST_F(Menus, SystemMenuItemsArriveAsSystemCommands) {
  HMENU system = GetSystemMenu(owner_, FALSE);
  ASSERT_NE(system, nullptr);
  // The menu is made at the first request and kept for the window, so items added to it stay.
  EXPECT_EQ(GetSystemMenu(owner_, FALSE), system);
  // Six commands and one separator, which puts Close at position 6.
  EXPECT_EQ(GetMenuItemCount(system), 7);
  EXPECT_EQ(GetMenuItemID(system, 6), UINT(SC_CLOSE));
  ASSERT_TRUE(AppendMenuW(system, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(system, MF_STRING, 0x10, u"&About..."));

  // Alt+Space opens it; the chosen item comes as WM_SYSCOMMAND.
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 0x10)}));
  // The send returns once the menu has ended; the chosen command is still in the queue until the
  // pump below.
  SendMessageW(owner_, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  pump_until_idle();
  ASSERT_EQ(messages.size(), 3u);  // SC_KEYMENU itself, the pop-up, the command
  EXPECT_EQ(messages[1].id, UINT(WM_INITMENUPOPUP));
  EXPECT_EQ(HIWORD(messages[1].lparam), 1);  // a system menu
  EXPECT_EQ(messages[2].id, UINT(WM_SYSCOMMAND));
  EXPECT_EQ(messages[2].wparam, WPARAM(0x10));

  // Tracked like any pop-up menu, it still sends system commands.
  messages.clear();
  plat_responder_clear_rules();
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, int(SC_MINIMIZE))}));
  // The call does not say that this is a system menu. The mark kept in the menu itself selects
  // WM_SYSCOMMAND over WM_COMMAND.
  TrackPopupMenu(system, 0, 0, 0, 0, owner_, nullptr);
  pump_until_idle();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].id, UINT(WM_SYSCOMMAND));
  EXPECT_EQ(messages[1].wparam, WPARAM(SC_MINIMIZE));
  // The owner swallows only its own 0x10, so this command reaches DefWindowProcW and really
  // minimizes the window.
  EXPECT_TRUE(IsIconic(owner_));

  // Reverting drops the copy; the next one is fresh.
  EXPECT_EQ(GetSystemMenu(owner_, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(system));
  // The two items added above are gone: the dropped menu had nine.
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(owner_, FALSE)), 7);
}

}  // namespace
