// libDelvoU.so as a host loads it, with the real engine: a project is
// published as a package from its screen, the package opens again (by an
// absolute, a relative and a bare name) and its model runs; a publish that
// fails leaves nothing behind and claims no success; packages with entries
// that leave their folder, links or over-long names are refused with a
// message; a screen with a password asks for it and refuses a wrong one.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/loader.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace {

namespace fs = std::filesystem;

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using view_fn = CWnd* (*)();
using route_fn = int (*)(UINT, int, void*, AFX_CMDHANDLERINFO*);

constexpr char WIDGETS[] =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 0) ~ widgets ~ |\n"
    "inflow = rate ~ widgets/Month ~ |\n"
    "rate = 1 ~ widgets/Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n";

class project_host_app : public CWinApp {
 public:
  project_host_app() : CWinApp(u"projects-test") {}
};

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::u16string u16(const std::string& s) { return plat_utf8_to_utf16(s); }

class ProjectsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    const std::string builder = program_folder() + "model-builder";
    if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
    dir.write("widgets.mdl", WIDGETS);
    const std::string build = "\"" + builder + "\" \"" + dir.file("widgets.mdl") + "\" \"" + dir.file("widgets.qmf") +
                              "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");
    project = dir.file("project/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));

    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
    route = reinterpret_cast<route_fn>(GetProcAddress(lib, "Dll_OnCmdMsg"));
    ASSERT_TRUE(init && open && command && get_view && route);
    frame.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
    app.m_pMainWnd = &frame;
  }

  void TearDown() override {
    plat_responder_clear_rules();
    if (command) command(101, 0, nullptr);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  // Dll_Init for `type`, and the view placed in the frame as a host does.
  void start(int type) {
    ASSERT_EQ(init(&app, type, 0), 1);
    CWnd* view = get_view();
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
    view->SendMessage(WM_USER + 21, 0, 0);
  }

  int open_path(const std::string& path) { return open(u16(path).c_str(), 0, 0, 0); }

  // The engine's command answer (CommandProc code 7).
  int send(const char16_t* text) {
    std::u16string copy = text;
    return command(7, 0, copy.data());
  }

  float value(const char16_t* name) {
    DELVOVALUE record;
    record.strName = name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1) << CString(name).ToUtf8();
    return record.fValue;
  }

  // The model runs at a rate of 3 a month: the stock ends at 30.
  void expect_the_model_runs(const std::string& how) {
    EXPECT_EQ(send(u"SIMULATE>SETVAL|rate=3"), 1) << how;
    EXPECT_EQ(send(u"MENU>RUN"), 1) << how;
    EXPECT_FLOAT_EQ(value(u"stock"), 30.0f) << how;
  }

  std::vector<std::u16string> shown(const char* kind) {
    std::vector<std::u16string> out;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }

  bool shown_text_starting(const std::u16string& start) {
    for (const plat_ui_event& e : plat_responder_log())
      if (e.text.compare(0, start.size(), start) == 0) return true;
    return false;
  }

  // The publish dialog answered with OK, then command 32915 as the host's
  // menu sends it.
  void publish() {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDOK)});
    r.template_id = 172;
    plat_responder_add(r);
    route(32915, 0, nullptr, nullptr);
  }

  static bool has_leftovers(const std::string& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.find(".tmp-") != std::string::npos || name == "_delvotemppublisherdocumet.qnn") return true;
    }
    return false;
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  std::string project;
  HMODULE lib = nullptr;
  init_fn init = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  view_fn get_view = nullptr;
  route_fn route = nullptr;
  project_host_app app;
  CWnd frame;
};

TEST_F(ProjectsLibrary, APublishedPackageOpensAgainByEveryKindOfNameAndRuns) {
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  publish();
  EXPECT_TRUE(shown_text_starting(u"Project published as :- Sample.dpk")) << "no success message";
  ASSERT_TRUE(fs::exists(project + "Sample.dpk"));
  EXPECT_FALSE(has_leftovers(project));
  // The project file inside lists no stand-in screen.
  std::string listed;
  {
    std::ifstream in(project + "Sample.qnp", std::ios::binary);
    listed.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(listed.find("_\0d\0e\0l\0v\0o"), std::string::npos);

  fs::create_directories(dir.file("elsewhere/deeper"));
  fs::copy_file(project + "Sample.dpk", dir.file("elsewhere/deeper/Sample.dpk"));
  struct row {
    const char* how;
    std::string current;  // the current folder while it opens
    std::string name;
  } rows[] = {
      {"absolute", dir.path(), dir.file("elsewhere/deeper/Sample.dpk")},
      {"relative", dir.path(), "elsewhere/deeper/Sample.dpk"},
      {"bare", dir.file("elsewhere/deeper"), "Sample.dpk"},
  };
  for (const row& r : rows) {
    plat_responder_clear_log();
    delvo_test::scoped_current_directory in_folder(r.current);
    EXPECT_EQ(open_path(r.name), 1) << r.how;
    EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty()) << r.how << ": " << plat_utf16_to_utf8(shown(PLAT_UI_MESSAGE_BOX)[0]);
    expect_the_model_runs(r.how);
    command(104, 122, nullptr);
  }
}

TEST_F(ProjectsLibrary, AFailedPublishLeavesNoPackageAndClaimsNoSuccess) {
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  // Something that is no package holds the package's name.
  fs::create_directories(project + "Sample.dpk/keep");
  publish();
  EXPECT_FALSE(shown_text_starting(u"Project published as"));
  EXPECT_TRUE(shown_text_starting(u"Failed to write package."));
  EXPECT_TRUE(fs::is_directory(project + "Sample.dpk/keep"));
  EXPECT_FALSE(has_leftovers(project));
  // The screen that was open is open again.
  EXPECT_EQ(command(104, 131, nullptr), 0);
}

TEST_F(ProjectsLibrary, CancellingThePublishDialogPublishesNothing) {
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDCANCEL)});
  r.template_id = 172;
  plat_responder_add(r);
  plat_responder_clear_log();
  route(32915, 0, nullptr, nullptr);
  EXPECT_FALSE(fs::exists(project + "Sample.dpk"));
  EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty());
}

// A package of the sample project's files plus one hostile entry.
void write_package(const std::string& path, const std::string& project, const std::string& hostile_name,
                   bool as_link) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(zip != nullptr);
  auto add = [&](const std::string& name, const std::string& bytes, bool link) {
    zip_fileinfo info{};
    // A link is marked in the entry's Unix mode (made on Unix, version 3.0).
    if (link) info.external_fa = (uLong(S_IFLNK | 0777)) << 16;
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                      DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, link ? (3 << 8) | 30 : 0, 0, 0),
              ZIP_OK);
    zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(zip);
  };
  for (const char* name : {"Sample.qnp", "MODEL/widgets.qpm", "SCREENS/Main.QNN"}) {
    std::ifstream in(project + name, std::ios::binary);
    add(name, std::string(std::istreambuf_iterator<char>(in), {}), false);
  }
  add(hostile_name, as_link ? "/etc/passwd" : "x", as_link);
  zipClose(zip, nullptr);
}

TEST_F(ProjectsLibrary, PackagesWithHostileEntriesAreRefusedWithAMessage) {
  start(5);
  struct row {
    const char* what;
    std::string entry;
    bool link;
    const char16_t* message;
  } rows[] = {
      {"climbs out", "MODEL/../../outside.txt", false, u"*leads outside its folder*"},
      {"absolute", "/tmp/absolute.txt", false, u"*leads outside its folder*"},
      {"link", "MODEL/passwd", true, u"*holds a link*"},
      {"over-long", "MODEL/" + std::string(260, 'n'), false, u"*longer than 259 characters*"},
  };
  for (const row& r : rows) {
    plat_responder_clear_log();
    const std::string package = dir.file(std::string("hostile-") + (r.link ? "link" : "name") + ".dpk");
    fs::remove(package);
    write_package(package, project, r.entry, r.link);
    EXPECT_NE(open_path(package), 1) << r.what;
    bool told = false;
    for (const plat_ui_event& e : plat_responder_log()) {
      const std::u16string pattern = r.message;
      const std::u16string inner = pattern.substr(1, pattern.size() - 2);
      told = told || (e.kind == PLAT_UI_MESSAGE_BOX && e.text.find(inner) != std::u16string::npos);
    }
    EXPECT_TRUE(told) << r.what;
    EXPECT_FALSE(fs::exists(dir.file("tmpModel/widgets.qpm"))) << r.what;  // nothing was unpacked
    EXPECT_FALSE(fs::exists(dir.path() + "../outside.txt"));
  }
}

TEST_F(ProjectsLibrary, AProtectedScreenAsksAndRefusesAWrongPassword) {
  delvo_test::screen_spec locked;
  locked.password = "Open Sesame";
  locked.ask_in_player = true;
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Locked.QNN", locked));
  // The file holds a salted hash, never the text.
  std::ifstream in(project + "SCREENS/Locked.QNN", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes.find("Open Sesame"), std::string::npos);
  EXPECT_EQ(bytes.find(std::string("O\0p\0e\0n\0 \0S", 11)), std::string::npos);

  start(5);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  auto answer = [](const char16_t* typed) {
    plat_responder_clear_rules();
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::set_text, 1104, typed),
                                                       delvo_test::act(plat_ui_action::press, IDOK)});
    r.template_id = 156;
    plat_responder_add(r);
  };
  auto title = [&] {
    CString text;
    frame.GetWindowText(text);
    return text.ToUtf8();
  };
  answer(u"open sesame");  // passwords are case-sensitive
  plat_responder_clear_log();
  open(u"Locked.QNN", 0, 0, 0);
  EXPECT_EQ(shown(PLAT_UI_DIALOG).size(), 1u);
  EXPECT_EQ(shown(PLAT_UI_MESSAGE_BOX), (std::vector<std::u16string>{u"The password is incorrect."}));
  EXPECT_EQ(title().find("Locked"), std::string::npos) << title();  // the screen before it is shown again

  answer(u"Open Sesame");
  plat_responder_clear_log();
  EXPECT_EQ(open(u"Locked.QNN", 0, 0, 0), 1);
  EXPECT_EQ(shown(PLAT_UI_DIALOG).size(), 1u);
  EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty());
  EXPECT_NE(title().find("Locked"), std::string::npos) << title();
}

}  // namespace
