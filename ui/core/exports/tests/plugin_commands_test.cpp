// The browser plug-in's requests (CommandProc code 122) as a plug-in host
// sends them, through libDelvoU.so with the real engine: the view made in
// the plug-in's window with the new-version check against a loopback
// server the test starts, the placeholder painted, a project opened, the
// project closed, and the check alone. A package downloaded from an address
// joins the host's recent files as a package opened from disc does.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/framework/afx_recent_files.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/registry.h"
#include "tests/support/loopback_http.h"
#include "tests/support/platform_scope.h"
#include "ui/core/exports/tests/projects_fixture.h"

namespace {

using namespace projects_test;

// The library's settings of the plug-in, as its profile keeps them.
void set_plugin_setting(const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Halvora Systems UK\\Delvo\\Browser Plugin", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
  RegCloseKey(key);
}

void set_plugin_number(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Halvora Systems UK\\Delvo\\Browser Plugin", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

class PluginCommands : public ProjectsLibrary {
 protected:
  void SetUp() override {
    ProjectsLibrary::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto version = reinterpret_cast<int (*)(int*, int*, CString*)>(GetProcAddress(lib, "Dll_Version"));
    ASSERT_TRUE(version != nullptr);
    version(&major, &minor, nullptr);
    set_plugin_setting(u"Update Location", u16(server.url("/plugin/")));
  }
  // The version file the server holds: its two lines.
  void serve_version(int server_major, int server_minor) {
    server.route("/plugin/delvo_browser_plugin_config.txt",
                 delvo_test::http_route{200, std::to_string(server_major) + "\r\n" + std::to_string(server_minor) + "\r\n"});
  }
  std::vector<std::u16string> boxes() { return shown(PLAT_UI_MESSAGE_BOX); }

  delvo_test::scoped_registry registry;
  delvo_test::loopback_http server;
  int major = 0, minor = 0;
};

// Creating the view in the plug-in's window runs the check: a version file
// that is not newer asks nothing (1), a newer one asks whether to download
// (No: 1), a missing one says "Check for updates failed!" and nothing else
// (0), and with the check switched off nothing is fetched (0). The view is
// made every time; a second create leaves it alone (-1).
TEST_F(PluginCommands, CreatingTheViewChecksForANewVersion) {
  // What the check downloads goes into a folder of the test's.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  struct row {
    const char* what;
    int served_major, served_minor;  // -1: no file
    int check;
    int result;
    std::vector<std::u16string> boxes;
  } rows[] = {
      {"the same version", major, minor, 1, 1, {}},
      {"an older version", major - 1, minor + 5, 1, 1, {}},
      {"a newer minor version", major, minor + 1, 1, 1,
       {u"A new version of the browser plugin is available.\n\nDo you want to download it?"}},
      {"no version file", -1, 0, 1, 0, {u"Check for updates failed!"}},
      {"the check switched off", major + 1, 0, 0, 0, {}},
  };
  ASSERT_EQ(init(&app, 10, 0), 1);
  CWnd* view = get_view();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    plat_responder_clear_log();
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDNO)}));
    if (r.served_major >= 0) serve_version(r.served_major, r.served_minor);
    else server.route("/plugin/delvo_browser_plugin_config.txt", delvo_test::http_route{404, "gone"});
    set_plugin_number(u"Startup new version check", DWORD(r.check));
    const size_t asked_before = server.requests().size();
    GENERALCONTAINER request;
    request.pName = &frame;
    EXPECT_EQ(command(122, 0, &request), r.result);
    EXPECT_EQ(reinterpret_cast<CWnd*>(request.nCode), view);
    EXPECT_TRUE(view->GetSafeHwnd() && GetParent(view->GetSafeHwnd()) == frame.GetSafeHwnd());
    EXPECT_EQ(boxes(), r.boxes);
    EXPECT_EQ(server.requests().size() > asked_before, r.check == 1);
    // The view stays as it is.
    GENERALCONTAINER again;
    again.pName = &frame;
    EXPECT_EQ(command(122, 0, &again), -1);
    EXPECT_EQ(again.nCode, 0);
    view->DestroyWindow();
  }
  // The check alone (5) answers as the create did.
  set_plugin_number(u"Startup new version check", 1);
  serve_version(major, minor);
  EXPECT_EQ(command(122, 5, nullptr), 1);
}

// Painting the placeholder fills both rectangles with the plug-in's grey
// and writes its three lines; opening a project through the plug-in (3)
// opens it, and destroying (1) closes it.
TEST_F(PluginCommands, ThePlaceholderIsPaintedAndAProjectOpensAndCloses) {
  set_plugin_number(u"Startup new version check", 0);
  ASSERT_EQ(init(&app, 10, 0), 1);
  GENERALCONTAINER create;
  create.pName = &frame;
  EXPECT_EQ(command(122, 0, &create), 0);  // made, the check switched off

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 200);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 400, 200}, corner{300, 150, 400, 200};
  GENERALCONTAINER paint;
  paint.nCode = reinterpret_cast<intptr_t>(dc);
  paint.pList = reinterpret_cast<void*>(intptr_t(1));
  paint.pData = &all;
  paint.pName = &corner;
  EXPECT_EQ(command(122, 2, &paint), 1);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(231, 227, 231));
  EXPECT_EQ(GetPixel(dc, 395, 195), RGB(231, 227, 231));
  int text_pixels = 0;
  for (int x = 50; x < 250; ++x)
    for (int y = 50; y < 125; ++y) text_pixels += GetPixel(dc, x, y) != RGB(231, 227, 231);
  EXPECT_GT(text_pixels, 200);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  CString path = CString::FromUtf8(project + "Sample.qnp");
  GENERALCONTAINER open_request;
  open_request.pData = &path;
  EXPECT_EQ(command(122, 3, &open_request), 1);
  CString open_project;
  command(104, 8, &open_project);
  EXPECT_EQ(open_project.ToUtf8(), project + "Sample.qnp");
  EXPECT_EQ(command(122, 1, nullptr), 1);
  EXPECT_EQ(command(122, 9, nullptr), -1);
}

// A package downloaded from an address, which the network versions open,
// joins the recent files by the route every opened file takes: in the
// network designer as the package opened from disc joins them, its path
// written with "\\"; in the network player neither does.
struct download_case {
  const char* host;
  int type;
  bool listed;
};

class DownloadedPackages : public PluginCommands, public ::testing::WithParamInterface<download_case> {};

TEST_P(DownloadedPackages, JoinTheRecentFilesAsAPackageOpenedFromDiscDoes) {
  // The package is downloaded into a library folder of the test's.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CRecentFileList recent(4);
  AfxSetRecentFileList(&app, &recent);
  delvo_test::write_zip(dir.file("Sample.dpk"),
                        {{"Sample.qnp", dir.read("project/Sample.qnp")},
                         {"model/widgets.qpm", dir.read("project/MODEL/widgets.qpm")}},
                        true);
  fs::create_directories(dir.file("library"));
  set_plugin_setting(u"Library Location", u16(dir.file("library")));
  server.route("/packages/Sample.dpk", delvo_test::http_route{200, dir.read("Sample.dpk")});
  set_plugin_number(u"Startup new version check", 0);
  start(GetParam().type);
  // Kept in the package library when asked.
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}));

  ASSERT_EQ(open_path(dir.file("Sample.dpk")), 1);
  ASSERT_EQ(open_path(server.url("/packages/Sample.dpk")), 1);
  expect_the_model_runs("the downloaded package");
  AfxSetRecentFileList(&app, nullptr);

  std::vector<std::u16string> listed;
  for (int i = 0; i < recent.GetSize(); ++i) listed.emplace_back(recent[i].GetString());
  auto as_listed = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return u16(path);
  };
  const std::vector<std::u16string> expected = {as_listed(dir.file("library/Sample/Sample.dpk")),
                                                as_listed(dir.file("Sample.dpk"))};
  EXPECT_EQ(listed, GetParam().listed ? expected : std::vector<std::u16string>{});
}

INSTANTIATE_TEST_SUITE_P(NetworkVersions, DownloadedPackages,
                         ::testing::Values(download_case{"Designer", 11, true}, download_case{"Player", 12, false}),
                         [](const ::testing::TestParamInfo<download_case>& info) { return info.param.host; });

}  // namespace
