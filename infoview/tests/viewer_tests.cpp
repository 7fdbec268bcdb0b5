// The viewer run headless on an 800 x 600 screen beside the stand-in
// external-link libraries: each test opens the main dialog, acts on it from
// the responder while it is shown, and closes it through the system menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "infoview/tests/link_support.h"
#include "infoview/trvinfo_app.h"
#include "infoview/trvinfo_dlg.h"
#include "platform/responder/responder.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/help.h"
#include "platform/win32/menus.h"
#include "platform/win32/metrics.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

namespace {

std::string size_text(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return std::to_string(r.right) + "x" + std::to_string(r.bottom);
}

std::u16string window_text(HWND hwnd) {
  char16_t buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_set_screen_size(800, 600);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(true);
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_set_strict(false);
  }

  // Runs the main dialog over `library`; `inside` acts while it is shown,
  // then the system menu's Close ends it. The dialog's result.
  INT_PTR run(const char16_t* library, std::function<void(CTrvInfoExeDlg&, HWND)> inside) {
    CTrvInfoExeDlg dlg;
    dlg.m_strLibraryName = library;
    plat_ui_rule rule;
    rule.kind = PLAT_UI_DIALOG;
    rule.template_id = IDD_TRVINFOEXE_DIALOG;
    rule.times = 1;
    plat_ui_action act;
    act.type = plat_ui_action::run;
    act.call = [&](HWND hwnd) {
      EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dlg);
      inside(dlg, hwnd);
      SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    rule.actions.push_back(act);
    plat_responder_add(rule);
    return dlg.DoModal();
  }
};

TEST_F(Viewer, ShowsTheObjectFillingItsMaximisedWindow) {
  test_link link(u"TrvInfoU.dll");
  ASSERT_NE(link.module(), nullptr);
  std::string client;
  const INT_PTR result = run(u"TrvInfoU.dll", [&](CTrvInfoExeDlg& dlg, HWND hwnd) {
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_NE(dlg.m_hLibrary, nullptr);
    // The program's icon 128, as the window's icon and its drag icon.
    ASSERT_NE(dlg.m_hIcon, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, 1 /*ICON_BIG*/, 0), reinterpret_cast<LRESULT>(dlg.m_hIcon));
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(dlg.m_hIcon));
    client = size_text(hwnd);
    HWND host = GetDlgItem(hwnd, 1);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(window_text(host), u"DllWnd");
    EXPECT_EQ(size_text(host), client);
    HWND object = GetWindow(host, GW_CHILD);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(size_text(object), client);
    cairo_surface_t* image = plat_window_image(hwnd);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(delvo_test::matches_golden(image, "trvinfo_maximised"));
    cairo_surface_destroy(image);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Made once, in the host window, at the maximised size; never destroyed
  // by the viewer (the window's end is the object's end).
  EXPECT_EQ(link.calls(), std::vector<std::string>{"CreateEmbeddedObject DllWnd 0 " + client});
}

// Every change of size reaches the host window and the library, with the
// size WM_SIZE gives: 0 x 0 while minimised, else the new client size. A
// step that changes nothing owes no call.
TEST_F(Viewer, EveryResizeIsPassedOn) {
  enum owed { client_size, zero_size, nothing };
  struct step {
    const char* name;
    std::function<void(HWND)> act;
    owed expect;
  };
  const std::vector<step> steps = {
      {"minimise", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, zero_size},
      {"restore", [](HWND h) { ShowWindow(h, SW_RESTORE); }, client_size},
      {"restore again", [](HWND h) { ShowWindow(h, SW_RESTORE); }, nothing},
      {"resize", [](HWND h) { MoveWindow(h, 10, 10, 420, 300, TRUE); }, client_size},
      {"minimise again", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, zero_size},
      {"maximise", [](HWND h) { ShowWindow(h, SW_MAXIMIZE); }, client_size},
  };
  test_link link(u"TrvInfoU.dll");
  ASSERT_NE(link.module(), nullptr);
  run(u"TrvInfoU.dll", [&](CTrvInfoExeDlg&, HWND hwnd) {
    HWND host = GetDlgItem(hwnd, 1);
    ASSERT_NE(host, nullptr);
    for (const step& s : steps) {
      SCOPED_TRACE(s.name);
      link.clear();
      s.act(hwnd);
      const std::vector<std::string> calls = link.calls();
      if (s.expect == nothing) {
        EXPECT_TRUE(calls.empty());
        continue;
      }
      const std::string size = s.expect == zero_size ? "0x0" : size_text(hwnd);
      EXPECT_EQ(calls, std::vector<std::string>{"OnResizeEmbeddedObject " + size});
      EXPECT_EQ(size_text(host), size);
    }
  });
}

// Which libraries the viewer keeps: any naming of the three entry points an
// object needs; without OnResizeEmbeddedObject (or without the library) the
// host window is still there, empty.
struct keep_case {
  const char16_t* library;
  bool kept;
};

class ViewerBinding : public Viewer, public ::testing::WithParamInterface<keep_case> {};

TEST_P(ViewerBinding, KeepsOnlyCompleteLibraries) {
  const keep_case& c = GetParam();
  test_link link(c.library);
  ASSERT_NE(link.module(), nullptr);
  run(c.library, [&](CTrvInfoExeDlg& dlg, HWND hwnd) {
    EXPECT_EQ(dlg.m_hLibrary != nullptr, c.kept);
    HWND host = GetDlgItem(hwnd, 1);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(window_text(host), u"DllWnd");
    EXPECT_EQ(GetWindow(host, GW_CHILD) != nullptr, c.kept);
    ShowWindow(hwnd, SW_RESTORE);
  });
  const std::vector<std::string> calls = link.calls();
  if (c.kept) {
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("CreateEmbeddedObject DllWnd 0 ", 0), 0u) << calls.front();
    EXPECT_EQ(calls.back().rfind("OnResizeEmbeddedObject ", 0), 0u) << calls.back();
  } else {
    EXPECT_TRUE(calls.empty());  // released before anything was called
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ViewerBinding,
                         ::testing::Values(keep_case{u"TrvInfoU.dll", true}, keep_case{u"TrvInfoPlainU.dll", true},
                                           keep_case{u"TrvInfoDestroyOnlyU.dll", true},
                                           keep_case{u"TrvInfoNoResizeU.dll", false}));

TEST_F(Viewer, WithoutTheLibraryTheWindowStaysEmpty) {
  run(u"NoSuchLinkU.dll", [&](CTrvInfoExeDlg& dlg, HWND hwnd) {
    EXPECT_EQ(dlg.m_hLibrary, nullptr);
    HWND host = GetDlgItem(hwnd, 1);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    EXPECT_EQ(size_text(host), size_text(hwnd));
  });
}

TEST_F(Viewer, SystemMenuOpensTheAboutBox) {
  plat_ui_rule about;
  about.kind = PLAT_UI_DIALOG;
  about.template_id = IDD_ABOUTBOX;
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  about.actions.push_back(ok);
  plat_responder_add(about);
  std::u16string item;
  run(u"TrvInfoU.dll", [&](CTrvInfoExeDlg&, HWND hwnd) {
    char16_t buffer[64] = {};
    GetMenuStringW(GetSystemMenu(hwnd, FALSE), IDM_ABOUTBOX, buffer, 64, MF_BYCOMMAND);
    item = buffer;
    SendMessageW(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  });
  EXPECT_EQ(item, u"&About TrvInfoExe...");
  const std::vector<plat_ui_event> log = plat_responder_log();
  bool shown = false;
  for (const plat_ui_event& e : log) {
    if (e.kind != PLAT_UI_DIALOG || e.template_id != int(IDD_ABOUTBOX)) continue;
    shown = true;
    EXPECT_EQ(e.caption, u"About TrvInfoExe");
    EXPECT_TRUE(e.answered);
    EXPECT_EQ(e.result, IDOK);
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(plat_responder_unanswered().empty());
}

// F1 in the viewer is the application's ID_HELP: the help for the main
// dialog's template, recorded (no viewer runs).
TEST_F(Viewer, HelpKeyAsksForTheDialogsHelp) {
  CTrvInfoExeApp app;
  plat_help_clear();
  run(u"TrvInfoU.dll", [&](CTrvInfoExeDlg&, HWND hwnd) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = hwnd;
    SendMessageW(hwnd, WM_HELP, 0, LPARAM(&info));
  });
  const std::vector<plat_help_call> calls = plat_help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, HID_BASE_RESOURCE + IDD_TRVINFOEXE_DIALOG);
  EXPECT_EQ(calls[0].file, std::u16string(app.m_pszHelpFilePath));
}

// The program runs the dialog over its own library and ends with it.
TEST_F(Viewer, ApplicationEndsWithItsDialog) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = IDD_TRVINFOEXE_DIALOG;
  plat_ui_action close;
  close.type = plat_ui_action::run;
  close.call = [](HWND hwnd) { SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); };
  rule.actions.push_back(close);
  plat_responder_add(rule);
  CTrvInfoExeApp app;
  EXPECT_EQ(AfxWinMain(), 0);
  const std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().caption, u"TrvInfo");
  EXPECT_EQ(log.front().template_id, int(IDD_TRVINFOEXE_DIALOG));
}

}  // namespace
