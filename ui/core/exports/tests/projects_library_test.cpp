// libDelvoU.so as a host loads it, with the real engine: a project is
// published as a package from its screen, the package opens again (by an
// absolute, a relative and a bare name) and its model runs; a publish that
// fails leaves nothing behind and claims no success; packages with entries
// that leave their folder, links or over-long names are refused with a
// message; a screen with a password asks for it and refuses a wrong one.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include "ui/core/exports/tests/projects_fixture.h"

namespace {

using namespace projects_test;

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
