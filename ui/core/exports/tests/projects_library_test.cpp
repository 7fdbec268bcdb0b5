// libDelvoU.so as a host loads it, with the real engine: a project is
// published as a package from its screen, the package opens again (by an
// absolute, a relative and a bare name from the host's folder) and its
// model runs; a publish that
// fails leaves nothing behind and claims no success; packages with entries
// that leave their folder, links or over-long names are refused with a
// message; a screen with a password asks for it and refuses a wrong one.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include "platform/win32/profile.h"
#include "platform/window/input_injection.h"
#include "ui/core/exports/tests/projects_fixture.h"
#include "tests/support/user_input.h"

#include <dlfcn.h>

#include <functional>

// Told of every file the library puts in place by renaming its finished
// temporary onto it: what a kill right after that write would leave.
std::function<void(const char* target)> file_put_in_place;

// The C library's rename, seen first by the libraries of this program.
extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  const int result = real(from, to);
  if (result == 0 && file_put_in_place) file_put_in_place(to);
  return result;
}

namespace {

using namespace projects_test;

// The [SCREENS] section of a project file, one entry a line.
std::vector<std::u16string> listed_screens(const std::string& project_file) {
  char16_t section[1024] = {};
  GetPrivateProfileSectionW(u"SCREENS", section, 1024, u16(project_file).c_str());
  std::vector<std::u16string> listed;
  for (const char16_t* at = section; *at; at += std::char_traits<char16_t>::length(at) + 1) listed.emplace_back(at);
  return listed;
}

TEST_F(ProjectsLibrary, APublishedPackageOpensAgainByEveryKindOfNameAndRuns) {
  // The host was started in a folder of its own: names it passes mean that
  // folder, wherever the library moves the current folder afterwards.
  fs::create_directories(dir.file("elsewhere/deeper"));
  delvo_test::scoped_current_directory host_folder(dir.file("elsewhere/deeper"));
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  publish();
  EXPECT_TRUE(shown_text_starting(u"Project published as :- Sample.dpk")) << "no success message";
  ASSERT_TRUE(fs::exists(project + "Sample.dpk"));
  EXPECT_FALSE(has_leftovers(project));
  // The project file (saved again while publishing) lists the project's own
  // screen and no stand-in.
  EXPECT_EQ(listed_screens(project + "Sample.qnp"), (std::vector<std::u16string>{u"dir=SCREENS", u"0=Main.QNN"}));

  fs::copy_file(project + "Sample.dpk", dir.file("elsewhere/deeper/Sample.dpk"));
  struct row {
    const char* how;
    std::string name;
  } rows[] = {
      {"absolute", dir.file("elsewhere/deeper/Sample.dpk")},
      {"bare", "Sample.dpk"},
      {"./", "./Sample.dpk"},
      {"../", "../deeper/Sample.dpk"},
  };
  for (const row& r : rows) {
    plat_responder_clear_log();
    EXPECT_EQ(open_path(r.name), 1) << r.how;
    EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty()) << r.how << ": " << plat_utf16_to_utf8(shown(PLAT_UI_MESSAGE_BOX)[0]);
    expect_the_model_runs(r.how);
    command(104, 122, nullptr);
  }
}

// Every version of the project file a publish writes lists the project's
// own screen and never the stand-in that holds the screen's place: a
// publish killed right after any of its writes leaves a project file that
// lists only the project's screens.
TEST_F(ProjectsLibrary, APublishKilledAfterAnyWriteLeavesOnlyTheProjectsScreensListed) {
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  std::vector<std::vector<std::u16string>> versions;
  file_put_in_place = [&](const char* target) {
    if (fs::path(target).filename() == "Sample.qnp") versions.push_back(listed_screens(project + "Sample.qnp"));
  };
  publish();
  file_put_in_place = nullptr;
  EXPECT_TRUE(shown_text_starting(u"Project published as :- Sample.dpk")) << "no success message";
  ASSERT_FALSE(versions.empty()) << "the publish wrote no project file";
  for (size_t i = 0; i < versions.size(); ++i)
    EXPECT_EQ(versions[i], (std::vector<std::u16string>{u"dir=SCREENS", u"0=Main.QNN"})) << "version " << i + 1;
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

namespace {

using namespace projects_test;

// A second model beside the project's: "rate" is 5 there.
std::string second_model(delvo_test::temp_dir& dir) {
  std::string text = WIDGETS;
  text.replace(text.find("rate = 1"), 8, "rate = 5");
  dir.write("second.mdl", text);
  const std::string builder = program_folder() + "model-builder";
  const std::string build = "\"" + builder + "\" \"" + dir.file("second.mdl") + "\" \"" + dir.file("second.qmf") +
                            "\" > \"" + dir.file("builder2.txt") + "\" 2>&1";
  if (std::system(build.c_str()) != 0) return std::string();
  delvo_test::sample_project spec;
  spec.model_stem = "second";
  return delvo_test::write_sample_project(dir.file("other/"), dir.file("second.qmf"), spec)
             ? dir.file("other/MODEL/second.qpm")
             : std::string();
}

// Reload scripts, sent after the script file changed, makes the script
// commands run the new function.
TEST_F(ProjectsLibrary, ReloadScriptsTakesAChangedScriptFile) {
  delvo_test::sample_project spec;
  spec.model_stem = "widgets";
  spec.scripts = true;
  const std::string scripted = dir.file("scripted/");
  ASSERT_TRUE(delvo_test::write_sample_project(scripted, dir.file("widgets.qmf"), spec));
  fs::remove(scripted + "Scripts/Sample.js");
  auto script = [&](int rate) {
    dir.write("scripted/Scripts/Sample.qst",
              "sub SlowerGrowth()\r\ncall SETMODELVAR(\"rate\", " + std::to_string(rate) + ")\r\nend sub\r\n");
  };
  script(2);
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDYES)}));
  start(2);
  ASSERT_EQ(open_path(scripted + "Sample.qnp"), 1);
  auto run_function = [&] { command(106, 105, const_cast<char16_t*>(u"SlowerGrowth()")); };
  run_function();
  EXPECT_FLOAT_EQ(value(u"rate"), 2.0f);
  script(6);
  run_function();
  EXPECT_FLOAT_EQ(value(u"rate"), 2.0f);  // the file is read when the scripts load
  EXPECT_NE(route(32928, 0, nullptr, nullptr), 0);
  run_function();
  EXPECT_FLOAT_EQ(value(u"rate"), 6.0f);
}

// The "..." beside the project pane's model: the model folder's models are
// offered, "Load" with another makes it the project's: its values answer,
// and the project file names it.
TEST_F(ProjectsLibrary, TheModelOptionsDialogLoadsAnotherModel) {
  const std::string other = second_model(dir);
  ASSERT_FALSE(other.empty()) << dir.read("builder2.txt");
  fs::copy_file(other, project + "MODEL/second.qpm");
  start(2);
  auto view_two = reinterpret_cast<CRuntimeClass* (*)(CString*)>(GetProcAddress(lib, "Dll_ViewTwo"));
  ASSERT_TRUE(view_two != nullptr);
  CString title;
  CWnd* pane = dynamic_cast<CWnd*>(view_two(&title)->CreateObject());
  ASSERT_TRUE(pane && pane->Create(nullptr, title.GetString(), WS_CHILD | WS_VISIBLE, RECT{640, 0, 1200, 480}, &frame, 0xE902));
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  EXPECT_FLOAT_EQ(value(u"rate"), 1.0f);
  std::vector<std::u16string> offered;
  plat_ui_action look = delvo_test::act(plat_ui_action::run);
  look.call = [&](HWND dialog) {
    HWND models = GetDlgItem(dialog, 1057);
    const int n = int(SendMessageW(models, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t name[260] = {};
      SendMessageW(models, CB_GETLBTEXT, WPARAM(i), LPARAM(name));
      offered.push_back(name);
    }
  };
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {look, delvo_test::act(plat_ui_action::choose_item, 1057, u"second.qpm"),
                                                     delvo_test::act(plat_ui_action::press, IDOK)});
  r.template_id = 152;
  plat_responder_add(r);
  // The frame widened to hold the pane beside the screen, as a host docks
  // it, and the pane wide enough to show the "..." beside the model.
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 1220, 520, SWP_NOZORDER | SWP_NOMOVE);
  frame.ShowWindow(SW_SHOW);
  ASSERT_TRUE(delvo_test::click_item(pane->GetSafeHwnd(), 1058));
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"second.qpm", u"widgets.qpm"}));
  EXPECT_FLOAT_EQ(value(u"rate"), 5.0f);
  char16_t named[260] = {};
  GetPrivateProfileStringW(u"MODEL", u"model file", u"", named, 260, u16(project + "Sample.qnp").c_str());
  EXPECT_EQ(std::u16string(named), u"second.qpm");
  char16_t shown[260] = {};
  GetWindowTextW(GetDlgItem(pane->GetSafeHwnd(), 1057), shown, 260);
  EXPECT_EQ(std::u16string(shown), u"second.qpm");
  pane->DestroyWindow();
  delete pane;
}

// A sub-project made beside the project, its model named from the host's
// folder, opens to an empty screen without a message; its title is its
// start screen's, and its first control takes id 500 again.
TEST_F(ProjectsLibrary, ASubProjectOpensToAnEmptyScreen) {
  start(2);
  frame.ShowWindow(SW_SHOW);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  auto create = reinterpret_cast<int (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                         const char16_t*, const char16_t*, const char16_t*)>(
      GetProcAddress(lib, "Dll_CreateSubProject"));
  ASSERT_TRUE(create != nullptr);
  plat_responder_clear_log();
  const std::u16string sub = u16(project + "SubProjects/Part/");
  // The model named relative to the folder the host started in.
  EXPECT_EQ(create((sub + u"Part.qnp").c_str(), sub.c_str(), u"", u"", u"Part", u"project/MODEL/widgets.qpm",
                   u"widgets.qpm"),
            1);
  EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty()) << plat_utf16_to_utf8(shown(PLAT_UI_MESSAGE_BOX)[0]);
  ASSERT_TRUE(fs::exists(project + "SubProjects/Part/MODEL/widgets.qpm"));
  ASSERT_GT(fs::file_size(project + "SubProjects/Part/SCREENS/Main.QNN"), 0u);
  EXPECT_EQ(open_path(project + "SubProjects/Part/Part.qnp"), 1);
  EXPECT_TRUE(shown(PLAT_UI_MESSAGE_BOX).empty()) << plat_utf16_to_utf8(shown(PLAT_UI_MESSAGE_BOX)[0]);
  CString title;
  frame.GetWindowText(title);
  EXPECT_EQ(title.ToUtf8(), "Delvo Developer : Main.QNN");
  expect_the_model_runs("the sub-project");
  // A slider placed on the empty screen in design mode.
  CWnd* view = get_view();
  ASSERT_EQ(view->SendMessage(WM_COMMAND, 32815, 1), 1);
  route(32811, 0, nullptr, nullptr);
  POINT at{100, 100};
  ClientToScreen(view->GetSafeHwnd(), &at);
  plat_inject_click(at);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  HWND placed = GetWindow(view->GetSafeHwnd(), GW_CHILD);
  ASSERT_TRUE(placed != nullptr);
  EXPECT_EQ(GetDlgCtrlID(placed), 500);
}

}  // namespace
