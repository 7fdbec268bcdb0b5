// Downloads through the dialog and the Internet forwarders against a
// loopback server: with and without a length, failures that leave no
// partial file (and keep a file that was there), a stalled body, the
// package library's copy, and the online model library's refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>


#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/special_folders.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/wininet/wininet.h"
#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/animate.h"
#include "tests/support/workbook_writer.h"
#include "tests/support/loopback_http.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/core/download_dialog.h"
#include "ui/core/host_requests.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/online_library.h"
#include "ui/core/wininet_forwarders.h"
#include "ui/core/tests/cstring_text.h"

namespace {

using delvo_test::http_route;

// The texts of the message boxes shown since the last call.
std::vector<std::u16string> boxes() {
  // Keeps the message boxes out of the responder's log, in the order they were shown, and drops
  // entries of other kinds.
  std::vector<std::u16string> texts;
  for (const auto& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) texts.push_back(e.text);
  // Clearing removes the whole log, not just the boxes. That is why some tests call boxes() and
  // ignore its result: it sets the log back to empty before the step they want to check.
  plat_responder_clear_log();
  return texts;
}

// gtest builds a new fixture for each test, so the folder and the server's routes start empty. The
// responder's rules, its log and the receive timeout lie outside the fixture and would carry over,
// so SetUp and TearDown reset them by hand.
class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // Far below the 30000 that TearDown sets, so a body that stops arriving ends a test soon.
    plat_internet_set_receive_timeout(2000);
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_internet_set_receive_timeout(30000);
  }
  // Fetches a path of the fixture's server into a file of the test folder and returns 1 on
  // success, 0 on failure. "It failed" is the caller's own failure text, which the failure tests
  // expect as the last box.
  int download(const std::string& path, const std::string& target, CString* chosen = nullptr, int compare = 0,
               const std::string& library = "") {
    // An empty library name goes on as empty text. Passed through dir.file it would become a path
    // in the test folder, and the call would seem to name a library copy.
    return DelvoDownloadFile(cs(server.url(path)), cs(dir.file(target)), u"It failed", 0, compare,
                             cs(library.empty() ? "" : dir.file(library)), chosen);
  }
  // The same call for a server other than the fixture's, such as the https one, without a library
  // copy or a chosen path.
  int download_from(const delvo_test::loopback_http& from, const std::string& path, const std::string& target) {
    return DelvoDownloadFile(cs(from.url(path)), cs(dir.file(target)), u"It failed", 0, 0, cs(""), nullptr);
  }
  // Looks for the .download extension directly in the test folder and does not enter subfolders,
  // so it suits tests whose targets lie at the top level.
  bool no_leftovers() const {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() == ".download") return false;
    return true;
  }

  // Declared before the server, so it is destroyed after it.
  delvo_test::temp_dir dir;
  delvo_test::loopback_http server;
};

TEST_F(Downloads, FilesArriveWithAndWithoutALengthAndCarryTheServersTime) {
  const std::string big(50000, 'b');
  server.route("/sized.dpk", http_route{200, big, {"Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT"}});
  http_route unsized{200, "streamed until the end"};
  // The client is not told the size beforehand, so the transfer has to find the end of the body
  // without a Content-Length.
  unsized.content_length = false;
  server.route("/unsized.txt", unsized);

  CString chosen;
  ASSERT_EQ(download("/sized.dpk", "sized.dpk", &chosen), 1);
  EXPECT_EQ(dir.read("sized.dpk"), big);
  // With no library copy in play, the path handed back is the target itself.
  EXPECT_EQ(chosen, cs(dir.file("sized.dpk")));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("sized.dpk").c_str(), &st), 0);
  // 784887151 is 15 Nov 1994 08:12:31 GMT in seconds since the start of 1970, the same moment as
  // the header sent with the route above.
  EXPECT_EQ(st.st_mtime, 784887151) << "stamped with the server's Last-Modified";

  ASSERT_EQ(download("/unsized.txt", "unsized.txt"), 1);
  EXPECT_EQ(dir.read("unsized.txt"), "streamed until the end");
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(no_leftovers());
}

// The dialog is Delvo's template 205: a real animation control, which
// opens clip 1024 as the dialog starts, and a real progress bar.
TEST_F(Downloads, TheDialogHasItsAnimationAndProgressBar) {
  // No route is set up in this test: what counts is which controls the template makes, not a
  // transfer.
  CDlgHttpDownload dialog(nullptr);
  dialog.m_strAddress = cs(server.url("/sized.dpk"));
  dialog.m_strTarget = cs(dir.file("sized.dpk"));
  // Without the transfer library it ends at once, its controls made.
  ASSERT_TRUE(dialog.Create(CDlgHttpDownload::IDD));
  char16_t name[64] = {};
  GetClassNameW(GetDlgItem(dialog.GetSafeHwnd(), 1007), name, 64);
  // The window class name shows which kind of control was really created for the id.
  EXPECT_EQ(plat_utf16_to_utf8(name), "SysAnimate32");
  GetClassNameW(GetDlgItem(dialog.GetSafeHwnd(), 1009), name, 64);
  EXPECT_EQ(plat_utf16_to_utf8(name), "msctls_progress32");
  // Comparing the whole record also shows that the clip was opened once and that nothing else was
  // recorded for the control.
  EXPECT_EQ(plat_animate_record(GetDlgItem(dialog.GetSafeHwnd(), 1007)), std::vector<std::string>{"open #1024"});
  dialog.DestroyWindow();
}

// ParseDownloadAddress refuses text without a scheme, as the address test near the end checks, so
// the http default comes from DelvoDownloadFile.
TEST_F(Downloads, AnAddressWithoutASchemeIsTakenAsHttp) {
  server.route("/plain.txt", http_route{200, "plain"});
  const std::string bare = "127.0.0.1:" + std::to_string(server.port()) + "/plain.txt";
  ASSERT_EQ(DelvoDownloadFile(cs(bare), cs(dir.file("plain.txt")), u"x", 0, 0, CString(), nullptr), 1);
  EXPECT_EQ(dir.read("plain.txt"), "plain");
}

// "/missing" has no route and "/secret" answers 401. Both must end in the same text, since neither
// gives a usable response.
TEST_F(Downloads, FailuresShowTheirTextAndLeaveNoPartialFile) {
  server.route("/secret", http_route{401, "go away", {"WWW-Authenticate: Basic realm=\"r\""}});
  http_route stalled{200, std::string(4000, 's')};
  // The body stops after 1500 of its 4000 bytes, so the transfer has begun and a partial file
  // could exist when the timeout strikes.
  stalled.stall_after = 1500;
  plat_internet_set_receive_timeout(300);
  struct failure {
    const char* path;
    const char16_t* shown;
  } cases[] = {
      {"/missing", u"Failed to receive a valid HTTP response from the server"},
      {"/secret", u"Failed to receive a valid HTTP response from the server"},
  };
  // The target exists before the failing downloads, so a transfer that wrote straight into it, or
  // deleted it on failure, would be noticed.
  dir.write("kept.txt", "was here before");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(download(c.path, "kept.txt"), 0);
    // Two boxes in a fixed order: first the reason found by the transfer, then the caller's text.
    // Reading them empties the log, so the next case starts from nothing.
    EXPECT_EQ(boxes(), (std::vector<std::u16string>{c.shown, u"It failed"}));
    EXPECT_EQ(dir.read("kept.txt"), "was here before") << "a failed transfer replaces nothing";
  }
  server.route("/stalled", stalled);
  EXPECT_EQ(download("/stalled", "stalled.bin"), 0);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  // 12002 is WinINet's ERROR_INTERNET_TIMEOUT.
  EXPECT_EQ(shown[0], u"An error occurred while downloading the file, Error:12002");
  EXPECT_FALSE(std::filesystem::exists(dir.file("stalled.bin")));
  EXPECT_TRUE(no_leftovers());
}

TEST_F(Downloads, TheLibraryCopyOfTheSameTimeIsOpenedInstead) {
  server.route("/pkg.dpk", http_route{200, "server copy", {"Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT"}});
  dir.write("library.dpk", "library copy");
  // File times may count from another epoch than the system clock, so the Unix time is converted
  // with from_sys. The result equals the Last-Modified time of the route.
  const std::filesystem::file_time_type same = std::filesystem::file_time_type::clock::from_sys(
      std::chrono::system_clock::from_time_t(784887151));
  std::filesystem::last_write_time(dir.file("library.dpk"), same);
  CString chosen;
  // The compare argument of 1 together with a library path turns on the comparison of times. Equal
  // times give the library's path back in chosen, and no pkg.dpk is left at the target.
  ASSERT_EQ(download("/pkg.dpk", "pkg.dpk", &chosen, 1, "library.dpk"), 1);
  EXPECT_EQ(chosen, cs(dir.file("library.dpk")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("pkg.dpk")));
  EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"This file is already in your library. Opening library version!"}));

  // An older library copy is replaced when the user agrees.
  std::filesystem::last_write_time(dir.file("library.dpk"), same - std::chrono::hours(24));
  // Answers Yes to the question about replacing the copy, which is now a day older than the
  // server's file. The new bytes then land in the library file, and chosen names that file again.
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}));
  ASSERT_EQ(download("/pkg.dpk", "pkg.dpk", &chosen, 1, "library.dpk"), 1);
  EXPECT_EQ(chosen, cs(dir.file("library.dpk")));
  EXPECT_EQ(dir.read("library.dpk"), "server copy");
}

TEST_F(Downloads, AMissingInternetLibraryIsReportedOnEveryUse) {
  CWininetForwarders internet;
  // Set before the first call, so the forwarders try to load a library that does not exist.
  internet.m_pszWininetName = u"NoSuchInternetLibrary.dll";
  EXPECT_EQ(internet.InternetOpen(u"x", 0, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(internet.InternetCloseHandle(nullptr), 0);
  // Two calls give two boxes: a load that failed once is reported again on the next use. The calls
  // themselves return null and 0.
  EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"Failed to load wininet.dll", u"Failed to load wininet.dll"}));
}

TEST_F(Downloads, TheModelLibraryRunsNoProgramFromPlainHttpAndNoUnsafeName) {
  std::vector<std::string> ran;
  // The runner is a lambda without captures, which can reach a static pointer but not the local
  // vector. The pointer is set anew on each run because the vector is new each time.
  static std::vector<std::string>* record = nullptr;
  record = &ran;
  DelvoSetProgramRunner([](const CString& program, const CString&) {
    record->push_back(plat_utf16_to_utf8(std::u16string_view(program.GetString())));
    return 0;
  });
  // With ".." as the company, library/../m would lead out of the library to m in the test folder.
  // The check below makes sure that no such folder appears.
  server.route("/unsafe.ini", http_route{200, "[Model]\r\nCompany Name=..\r\nModel Name=m\r\n"});
  server.route("/model.ini", http_route{200, "[Model]\r\nCompany Name=Acme\r\nModel Name=Shop\r\n"
                                             "Initial Download Location=" + server.url("/setup.exe") + "\r\n"});
  server.route("/setup.exe", http_route{200, "#!/bin/sh\nexit 0\n"});
  const CString root = cs(dir.path());
  EXPECT_EQ(DelvoCtrlOpenModel(cs(server.url("/unsafe.ini")), root), 0);
  EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"Problem reading company name from configuration file."}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("m")));

  // The installer is fetched but not run: Install.exe is in the model's folder afterwards, while
  // the runner has recorded nothing.
  EXPECT_EQ(DelvoCtrlOpenModel(cs(server.url("/model.ini")), root), 0);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find(u"not a secure (https) address"), std::u16string::npos);
  EXPECT_EQ(shown[1], u"Problem installing model.");
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file("library/Acme/Shop/Install.exe")));
  // The runner writes into ran, a local of this test, so it is taken out before ran goes away.
  DelvoSetProgramRunner(nullptr);
}

// Over https with a certificate the client trusts, the model library
// downloads its installer and updates, runs each after the user's yes to a
// question naming the program and its address, records the updates run and
// opens the project. A certificate nobody trusts fails the download.
TEST_F(Downloads, TheModelLibraryRunsProgramsFromHttpsAfterAYes) {
  // The argument makes this server speak https, with a certificate that the client does not trust
  // until the test says so.
  delvo_test::loopback_http secure(true);
  secure.route("/plain.txt", http_route{200, "over tls"});
  EXPECT_EQ(download_from(secure, "/plain.txt", "untrusted.txt"), 0) << "a self-signed certificate is not trusted";
  EXPECT_FALSE(std::filesystem::exists(dir.file("untrusted.txt")));
  EXPECT_TRUE(no_leftovers());
  // Throws away the boxes of the refused download, so that the later count holds just the
  // questions about programs.
  boxes();

  // From here on the server's own certificate is accepted. The setting is not part of the fixture,
  // so the end of the test takes it back.
  plat_internet_set_trusted_certificates(secure.certificate_file().c_str());
  EXPECT_EQ(download_from(secure, "/plain.txt", "trusted.txt"), 1);
  EXPECT_EQ(dir.read("trusted.txt"), "over tls");

  // The file names one installer and one real update. "Update 2=no" starts no program, so two runs
  // are expected in total.
  secure.route("/model.ini", http_route{200, "[Model]\r\nCompany Name=Acme\r\nModel Name=Shop\r\n"
                                             "Initial Download Location=" + secure.url("/setup.exe") + "\r\n"
                                             "[Updates]\r\nUpdate 1=" + secure.url("/update.exe") + "\r\n"
                                             "Update 2=no\r\n"});
  secure.route("/setup.exe", http_route{200, "installer bytes"});
  secure.route("/update.exe", http_route{200, "update bytes"});
  static std::vector<std::string>* record = nullptr;
  static std::string* project_path = nullptr;
  std::vector<std::string> ran;
  std::string project = dir.file("library/Acme/Shop/Shop.qnp");
  record = &ran;
  project_path = &project;
  DelvoSetProgramRunner([](const CString& program, const CString&) {
    const std::string path = plat_utf16_to_utf8(std::u16string_view(program.GetString()));
    // Cuts at the last separator of either kind, since a path may mix backslashes and slashes, and
    // keeps the bare file name.
    record->push_back(path.substr(path.find_last_of("\\/") + 1));
    // The installer makes the project.
    if (record->size() == 1) std::ofstream(*project_path) << "project";
    return 0;
  });
  static std::vector<CString>* opened_projects = nullptr;
  std::vector<CString> projects;
  opened_projects = &projects;
  // The hook in place is kept and put back at the end, because the replacement writes into a local
  // vector of this test.
  auto* kept_hook = DelvoOpenProjectHook;
  DelvoOpenProjectHook = [](const CString& file) {
    opened_projects->push_back(file);
    return 1;
  };
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}));
  const CString root = cs(dir.path());
  EXPECT_EQ(DelvoCtrlOpenModel(cs(secure.url("/model.ini")), root), 1);
  // The order matters: the installer has to run before the update that builds on it.
  EXPECT_EQ(ran, (std::vector<std::string>{"Install.exe", "update.exe"}));
  const auto questions = boxes();
  // One question for each program that is run, the installer's first.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find(cs(secure.url("/setup.exe")).GetString()), std::u16string::npos) << "names the address";
  EXPECT_NE(questions[0].find(u"Install.exe"), std::u16string::npos) << "names the file";
  EXPECT_EQ(dir.read("library/Acme/Shop/Install.exe"), "installer bytes");
  ASSERT_EQ(projects.size(), 1u);

  // Opened again: the project is there and the update was recorded, so
  // nothing is downloaded or run.
  EXPECT_EQ(DelvoCtrlOpenModel(cs(secure.url("/model.ini")), root), 1);
  // The rule answering Yes is still in force, so a second question would have been accepted and
  // shown up here as a third run. The project is opened again all the same, which makes two opens.
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(projects.size(), 2u);

  DelvoOpenProjectHook = kept_hook;
  DelvoSetProgramRunner(nullptr);
  plat_internet_set_trusted_certificates(nullptr);
}

// Gives the bytes of a zip archive with a single entry. The archive is written to a scratch folder
// and read back before that folder goes out of scope.
std::string zipped(const std::string& name, const std::string& bytes) {
  delvo_test::temp_dir scratch;
  delvo_test::write_zip(scratch.file("p.zip"), {{name, bytes}}, true);
  return scratch.read("p.zip");
}

// At namespace scope, so the hooks, lambdas without captures, can fill them. Their contents
// outlast a test, so a test clears what it uses first.
std::vector<CString> opened;
std::vector<intptr_t> install_answers;

TEST_F(Downloads, AnInternetPackageIsKeptInThePackageLibraryAndOpened) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  delvo_test::scoped_registry registry;
  // Moves the temporary folder into the test's own. The folder named here does not exist yet and
  // is made on the next line.
  delvo_test::scoped_env temp("TMPDIR", dir.file("tmp"));
  std::filesystem::create_directories(dir.file("tmp"));
  std::filesystem::create_directories(dir.file("lib"));
  CWinApp app(u"DelvoTests");
  app.SetRegistryKey(u"Tests");
  // InstallInternetPackage is given just an address, so the library's place has to come from this
  // profile entry.
  app.WriteProfileString(u"Browser Plugin", u"Library Location", cs(dir.file("lib")));
  opened.clear();
  install_answers.clear();
  DelvoOpenPackageHook = [](const CString& package) {
    opened.push_back(package);
    return 1;
  };
  DelvoSetRequestHandler([](int code, intptr_t sub, void* data) {
    // The answer travels in the data pointer itself, as a number and not as an address, so it is
    // cast and must not be followed.
    if (code == 104 && sub == 123) install_answers.push_back(reinterpret_cast<intptr_t>(data));
    return 1;
  });
  // Comes before the installs, which look inside the package for its project file, and is matched
  // by UCODE_PHYSFS_deinit at the end.
  ASSERT_TRUE(UCODE_PHYSFS_init(nullptr));
  server.route("/packages/demo.dpk",
               http_route{200, zipped("demo.qnp", "[publish settings]\r\nPackage Install Settings=1\r\n")});
  EXPECT_EQ(InstallInternetPackage(cs(server.url("/packages/demo.dpk"))), 1);
  ASSERT_EQ(opened.size(), 1u);
  // The package gets a folder of its own, named after the file without its extension: demo.dpk
  // becomes demo\demo.dpk in the library.
  EXPECT_EQ(opened[0], cs(dir.file("lib")) + u"\\demo\\demo.dpk");
  EXPECT_TRUE(std::filesystem::exists(dir.file("lib/demo/demo.dpk")));
  EXPECT_FALSE(std::filesystem::exists(plat_special_folder(special_folder::local_appdata) +
                                      "Halvora UK/DelvoNet/demo.dpk"))
      << "the download moved";
  EXPECT_EQ(install_answers, (std::vector<intptr_t>{1}));

  // A package without a project file is not opened; an unsafe name is not fetched.
  server.route("/packages/empty.dpk", http_route{200, zipped("readme.txt", "x")});
  EXPECT_EQ(InstallInternetPackage(cs(server.url("/packages/empty.dpk"))), 0);
  // Without its .dpk ending the name "..dpk" is a single dot, which means the current folder and
  // cannot name one of its own.
  EXPECT_EQ(InstallInternetPackage(cs(server.url("/packages/..dpk"))), 0);
  EXPECT_EQ(opened.size(), 1u);
  UCODE_PHYSFS_deinit();
  DelvoSetRequestHandler(nullptr);
  DelvoOpenPackageHook = nullptr;
}

// A package arrives in a folder of the user's own, made for the user alone;
// a folder of that name in the shared temporary folder (which anyone could
// have made, or pointed elsewhere) is never used, and a download folder that
// others may write to is refused.
TEST_F(Downloads, InternetPackagesArriveInAFolderOfTheUsersOwn) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  delvo_test::scoped_registry registry;
  std::filesystem::create_directories(dir.file("lib"));
  // Planted by someone else: the temporary folder's "Halvora UK" leads to a
  // folder of theirs.
  const std::string temp = plat_special_folder(special_folder::temp);
  std::filesystem::create_directories(dir.file("theirs/DelvoNet"));
  // Code that used the temporary folder would follow this link and write into theirs/DelvoNet,
  // which must still be empty after the install.
  std::filesystem::create_directory_symlink(dir.file("theirs"), temp + "Halvora UK");
  CWinApp app(u"DelvoTests");
  app.SetRegistryKey(u"Tests");
  app.WriteProfileString(u"Browser Plugin", u"Library Location", cs(dir.file("lib")));
  opened.clear();
  DelvoOpenPackageHook = [](const CString& package) {
    opened.push_back(package);
    return 1;
  };
  DelvoSetRequestHandler([](int, intptr_t, void*) { return 1; });
  ASSERT_TRUE(UCODE_PHYSFS_init(nullptr));
  // Left out of the library, the package is opened where it arrived.
  server.route("/packages/kept.dpk",
               http_route{200, zipped("kept.qnp", "[publish settings]\r\nPackage Install Settings=2\r\n")});
  const std::string own = plat_special_folder(special_folder::local_appdata) + "Halvora UK/DelvoNet";
  EXPECT_EQ(InstallInternetPackage(cs(server.url("/packages/kept.dpk"))), 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], cs(own) + u"\\kept.dpk");
  EXPECT_TRUE(std::filesystem::exists(own + "/kept.dpk"));
  struct stat info {};
  ASSERT_EQ(stat(own.c_str(), &info), 0);
  // The mask 0077 covers the rights of the group and of others. A folder made with 0700 gives 0,
  // one made with 0750 would give 050 and fail.
  EXPECT_EQ(info.st_mode & 0077, 0u) << "made for the user alone";
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("theirs/DelvoNet")));

  // Opened to others, the folder is not used.
  boxes();
  // Adds write permission for others, so a mode of 0700 becomes 0702. The same package that
  // installed a moment ago must now be refused, with one box and no further open.
  std::filesystem::permissions(own, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  EXPECT_EQ(InstallInternetPackage(cs(server.url("/packages/kept.dpk"))), 0);
  EXPECT_EQ(opened.size(), 1u);
  const auto said = boxes();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(u"Could not create directory"), std::u16string::npos);
  UCODE_PHYSFS_deinit();
  DelvoSetRequestHandler(nullptr);
  DelvoOpenPackageHook = nullptr;
}

TEST(DownloadAddresses, AreSplitIntoServerObjectAndPort) {
  download_address a;
  ASSERT_TRUE(ParseDownloadAddress(u"http://example.org/models/pkg.dpk", &a));
  EXPECT_EQ(a.server, CString(u"example.org"));
  EXPECT_EQ(a.object, CString(u"/models/pkg.dpk"));
  EXPECT_EQ(a.port, 80);
  // The scheme is matched without regard to case, a port given replaces the default, and an
  // address without a path asks for "/".
  ASSERT_TRUE(ParseDownloadAddress(u"HTTPS://example.org:8443", &a));
  EXPECT_TRUE(a.secure);
  EXPECT_EQ(a.port, 8443);
  EXPECT_EQ(a.object, CString(u"/"));
  // In turn: no scheme, a scheme other than http or https, a user name and password, a port above
  // 65535, and an empty server name.
  for (const char16_t* bad : {u"example.org/x", u"ftp://example.org/x", u"http://user:pw@example.org/",
                              u"http://example.org:99999/", u"http:///x"})
    EXPECT_FALSE(ParseDownloadAddress(bad, &a)) << std::string(plat_utf16_to_utf8(bad));
  EXPECT_TRUE(IsSinglePathComponent(u"Acme Ltd"));
  // Refused are the empty name, the two dot names, both separators, a drive colon and a control
  // character. A plain space, as in the name above, is allowed.
  for (const char16_t* bad : {u"", u"..", u".", u"a/b", u"a\\b", u"C:x", u"a\tb"})
    EXPECT_FALSE(IsSinglePathComponent(bad));
}

}  // namespace

// The rate line reads in bytes and kilobytes a second.
TEST(DownloadRates, AreShownPerSecond) {
  // The rate is bytes times 1000 over milliseconds: 5120 bytes in 2000 ms are 2560 a second, or
  // 2.50 KB. Kilobytes begin at 1024, and 50 KB appears without decimals. A time of zero gives 0
  // instead of a division by zero.
  const struct {
    uint64_t bytes;
    DWORD milliseconds;
    const char16_t* shown;
  } rates[] = {
      {500, 1000, u"500 Bytes/Sec"},   {1023, 1000, u"1023 Bytes/Sec"}, {1024, 1000, u"1.00 KB/Sec"},
      {5120, 2000, u"2.50 KB/Sec"},    {51200, 1000, u"50 KB/Sec"},     {100, 0, u"0 Bytes/Sec"},
  };
  for (const auto& r : rates)
    EXPECT_EQ(std::u16string(TransferRateText(r.bytes, r.milliseconds).GetString()), r.shown)
        << r.bytes << " in " << r.milliseconds << " ms";
}
