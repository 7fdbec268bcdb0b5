// Opening files: packages from the test zip writer unpacked into their
// working folders and their projects opened (the stand-in general engine
// travels in the package's model folder), project files on disk, the
// branches by extension and host type, the host window's size and title,
// and bad input: damaged packages, names that would leave the package's
// folder, missing projects and models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/metrics.h"
#include "tests/support/workbook_writer.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"
#include "ui/core/user_open.h"

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string project_text(const std::string& title, const std::string& model, int size_x = 800, int size_y = 600) {
  return ";Delvo project file\r\n[VERSION]\r\nmajor=51\r\nminor=468\r\n[PROPERTIES]\r\ntitle=" + title +
         "\r\nScreen Size X=" + std::to_string(size_x) + "\r\nScreen Size Y=" + std::to_string(size_y) +
         "\r\n[MODEL]\r\ndir=model\r\nmodel file=" + model + "\r\n";
}

class OpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    project = CProject::Instance();
    project->Reset();
    SetDelvoCore(&core);
    core.CreateEngineWrapper();
    core.EngineHost().app_type = 5;
    core.screen_requests = [](int, intptr_t, void*) { return 1; };
    UCODE_PHYSFS_init(nullptr);
    engine_bytes = file_bytes(plat_module_folder_of(reinterpret_cast<const void*>(&DelvoCommandProc)) +
                              "libFakeGeneralEngine.so");
  }
  void TearDown() override {
    core.Close();
    project->Reset();
    SetDelvoCore(nullptr);
    UCODE_PHYSFS_deinit();
  }
  std::vector<std::u16string> shown() {
    std::vector<std::u16string> texts;
    for (const auto& e : plat_responder_log()) texts.push_back(e.text);
    return texts;
  }
  std::vector<std::string> engine_calls() {
    std::ifstream in(log_path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  int open(const std::string& path, int flag = 0) {
    const std::u16string p = plat_utf8_to_utf16(path);
    // Opened as the host's user opens it: its folder becomes its own.
    DelvoUserOpen user(CString(p.c_str()));
    return Dll_OpenFileImpl(p.c_str(), 0, 0, flag);
  }

  delvo_test::temp_dir dir;
  std::string log_path = dir.file("engine.log");
  delvo_test::scoped_env log_env{"DELVO_FAKE_ENGINE_LOG", log_path};
  CProject* project = nullptr;
  CDelvoBase core;
  std::string engine_bytes;
};

// A package unpacks into a folder made for this open, private to the user,
// never beside the package. The engine library it carries is asked about
// once (here answered Yes, so the stand-in engine loads the package's model).
TEST_F(OpenFile, APackageIsUnpackedIntoAFolderOfItsOwnAndItsProjectOpened) {
  delvo_test::scoped_platform_root root;
  const std::string folder = dir.file("library/");
  fs::create_directories(folder);
  ASSERT_NO_THROW(delvo_test::write_zip(folder + "sample.dpk", {{"Sample.qnp", project_text("Packaged", "m.qpm")},
                                                    {"model/m.qpm", "model bytes"},
                                                    {"model/libtrvdlx32.so", engine_bytes},
                                                    {"model/data/inputs.txt", "1 2 3"},
                                                    {"SubProjects/Part/Part.qnp", "[VERSION]\r\nmajor=51\r\n"}}, true));
  std::ofstream(folder + "mine.txt") << "the user's own";
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)},
                                      u"Security Warning"));
  EXPECT_EQ(open(folder + "sample.dpk"), 1);
  EXPECT_EQ(project->GetOpenMode(), 1);
  EXPECT_EQ(project->GetTitle(), CString(u"Packaged"));
  const std::string work = project->GetPackageWorkFolder();
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(fs::status(work).permissions(), fs::perms::owner_all);
  EXPECT_EQ(file_bytes(work + "tmpModel/m.qpm"), "model bytes");
  EXPECT_EQ(file_bytes(work + "tmpModel/data/inputs.txt"), "1 2 3");
  EXPECT_TRUE(fs::exists(work + "tmpSubProj/Part/Part.qnp"));
  EXPECT_FALSE(fs::exists(folder + "tmpModel"));
  EXPECT_FALSE(fs::exists(folder + "tmpSubProj"));
  CString model_folder;
  DelvoCommandProc(104, 16, &model_folder);
  EXPECT_EQ(model_folder, CString::FromUtf8(work) + u"tmpModel\\");
  const auto texts = shown();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(plat_utf8_to_utf16(work + "tmpModel/libtrvdlx32.so")), std::u16string::npos);
  EXPECT_TRUE(project->IsModelLoaded());
  bool loaded = false;
  for (const auto& line : engine_calls()) loaded |= line.find("command SPECIAL>LOADMODEL|") == 0 && line.find("tmpModel") != std::string::npos;
  EXPECT_TRUE(loaded);
  // The package's entries are known by their archive paths.
  GENERALCONTAINER find;
  CString name(u"inputs.txt");
  find.pData = &name;
  EXPECT_EQ(DelvoCommandProc(104, 109, &find), -1);  // only top-level folders are listed one deep
  name = u"m.qpm";
  EXPECT_EQ(DelvoCommandProc(104, 109, &find), 1);
  EXPECT_EQ(name, CString(u"sample.dpk/model/m.qpm"));

  // Closing the package removes its working folder with everything in it,
  // and nothing beside the package.
  std::ofstream(work + "tmpModel/notes.txt") << "written while it ran";
  EXPECT_EQ(DelvoCommandProc(104, 122, nullptr), 1);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(folder + "sample.dpk"));
  EXPECT_TRUE(fs::exists(folder + "mine.txt"));
  EXPECT_EQ(project->GetOpenMode(), 0);
  // Opened again, it unpacks into a new folder and asks again.
  plat_responder_clear_log();
  EXPECT_EQ(open(folder + "sample.dpk"), 1);
  EXPECT_NE(project->GetPackageWorkFolder(), work);
  EXPECT_EQ(shown().size(), 1u);
  DelvoCommandProc(104, 122, nullptr);
}

TEST_F(OpenFile, PackagesThatCannotBeOpened) {
  dir.write("damaged.dpk", "PK\x03\x04 not really a zip at all");
  ASSERT_NO_THROW(delvo_test::write_zip(dir.file("escape.dpk"), {{"Sample.qnp", project_text("Bad", "m.qpm")},
                                                     {"model/../../evil.txt", "outside"}}, true));
  ASSERT_NO_THROW(delvo_test::write_zip(dir.file("absolute.dpk"), {{"Sample.qnp", project_text("Bad", "m.qpm")},
                                                       {"/tmp/evil-absolute.txt", "outside"}}, true));
  for (const char* name : {"damaged.dpk", "escape.dpk", "missing.dpk"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(open(dir.file(name)), -111);
    EXPECT_EQ(project->GetOpenMode(), 0);
  }
  EXPECT_TRUE(project->GetPackageWorkFolder().empty());  // refused before any folder was made
  // The package layer reads an absolute name as one inside the package:
  // nothing is written where it points.
  open(dir.file("absolute.dpk"));
  EXPECT_FALSE(fs::exists("/tmp/evil-absolute.txt"));
  EXPECT_FALSE(fs::exists(dir.file("evil.txt")));
  EXPECT_FALSE(fs::exists(dir.path() + "../evil.txt"));
}

// Package bombs: more bytes than the bound for the package's size, more
// entries, or folders nested deeper than allowed. Each is refused with the
// message before anything is unpacked, within the time of reading the
// package's directory.
TEST_F(OpenFile, PackageBombsAreRefusedBeforeAnythingIsUnpacked) {
  delvo_test::scoped_platform_root root;
  const package_limits defaults = PackageLimits();
  std::string deep = "model/";
  for (int i = 0; i < 2000; ++i) deep += "a/";
  std::vector<std::pair<std::string, std::string>> many = {{"Sample.qnp", project_text("Many", "m.qpm")}};
  for (int i = 0; i < 60; ++i) many.push_back({"model/f" + std::to_string(i) + ".txt", "x"});
  struct bomb {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    package_limits limits;
  };
  package_limits small_bytes = defaults, few_entries = defaults;
  small_bytes.size_floor = 1 << 20;  // a 1 MB floor; the package is a few KB
  few_entries.entries = 40;
  const bomb bombs[] = {
      {"bytes.dpk", {{"Sample.qnp", project_text("Big", "m.qpm")}, {"model/big.bin", std::string(8 << 20, '\0')}},
       small_bytes},
      {"entries.dpk", many, few_entries},
      {"depth.dpk", {{"Sample.qnp", project_text("Deep", "m.qpm")}, {deep + "x.txt", "x"}}, defaults},
  };
  for (const bomb& b : bombs) {
    SCOPED_TRACE(b.name);
    const std::string folder = dir.path() + b.name + ".d/";
    fs::create_directories(folder);
    ASSERT_NO_THROW(delvo_test::write_zip(folder + b.name, b.entries, true));
    SetPackageLimits(b.limits);
    plat_responder_clear_log();
    EXPECT_EQ(open(folder + b.name), -111);
    SetPackageLimits(defaults);
    EXPECT_EQ(project->GetOpenMode(), 0);
    EXPECT_TRUE(project->GetPackageWorkFolder().empty());
    const auto texts = shown();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find(u"cannot be opened: unpacked, it would hold more data"), std::u16string::npos);
  }
  // Within the bounds the same package opens.
  package_limits roomy = defaults;
  roomy.entries = 100;
  SetPackageLimits(roomy);
  fs::create_directories(dir.path() + "fits/");
  ASSERT_NO_THROW(delvo_test::write_zip(dir.path() + "fits/entries.dpk", many, true));
  open(dir.path() + "fits/entries.dpk");
  EXPECT_TRUE(fs::exists(project->GetPackageWorkFolder() + "tmpModel/f59.txt"));
  DelvoCommandProc(104, 122, nullptr);
  SetPackageLimits(defaults);
  // The bound: a multiple of the package's size, between the floor and the cap.
  EXPECT_EQ(PackageByteBound(1000), defaults.size_floor);
  EXPECT_EQ(PackageByteBound(uint64_t(10) << 20), (uint64_t(10) << 20) * defaults.size_multiple);
  EXPECT_EQ(PackageByteBound(uint64_t(1) << 40), defaults.size_cap);
}

TEST_F(OpenFile, PackageEntryNames) {
  struct row {
    const char16_t* name;
    bool safe;
  };
  const row rows[] = {{u"model/m.qpm", true},  {u"a..b", true},        {u"../x", false},      {u"a/../../x", false},
                      {u"/etc/passwd", false}, {u"\\windows", false},  {u"C:x", false},       {u"a\tb", false},
                      {u"", false},            {u"..", false},         {u"a\\..\\b", false}};
  for (const row& r : rows) EXPECT_EQ(IsSafePackageEntry(r.name), r.safe) << plat_utf16_to_utf8(r.name);
}

TEST_F(OpenFile, ProjectFilesOnDisk) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  fs::create_directories(dir.file("proj/model"));
  dir.write("proj/Sample.qnp", project_text("On disk", "gone.qpm"));
  dir.write("proj/model/libtrvdlx32.so", engine_bytes);
  // A project naming a missing model opens; the model does not, and the
  // message names it.
  EXPECT_EQ(open(dir.file("proj/Sample.qnp")), 1);
  EXPECT_EQ(project->GetTitle(), CString(u"On disk"));
  EXPECT_FALSE(project->IsModelLoaded());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find(u"gone.qpm was not found."), std::u16string::npos);
  // A missing project file says so.
  plat_responder_clear_log();
  EXPECT_EQ(open(dir.file("proj/Other.qnp")), -1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], plat_utf8_to_utf16("File not found : " + dir.file("proj/Other.qnp")));
}

// An old project asks to be converted; declined, nothing is opened (not the
// model either) and the answer is a failure.
TEST_F(OpenFile, AnOldProjectWhoseConversionIsDeclined) {
  fs::create_directories(dir.file("old/model"));
  dir.write("old/Old.qnp", "[PROPERTIES]\r\ntitle=Old\r\n[MODEL]\r\ndir=model\r\nmodel file=m.qpm\r\n");
  dir.write("old/model/m.qpm", "model");
  dir.write("old/model/libtrvdlx32.so", engine_bytes);
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDNO)}));
  const CString path = CString::FromUtf8(dir.file("old/Old.qnp"));
  EXPECT_EQ(DelvoCommandProc(105, reinterpret_cast<intptr_t>(path.GetString()), nullptr), -1);
  EXPECT_FALSE(project->IsModelLoaded());
  EXPECT_FALSE(fs::exists(log_path));  // the engine was never asked
  const auto texts = shown();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(u"This project was created with an old version of Delvo.", 0), 0u);
  // Accepted, the project opens with its defaults and its model.
  plat_responder_clear_rules();
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}));
  project->strModelDir = u"model";
  EXPECT_EQ(DelvoCommandProc(105, reinterpret_cast<intptr_t>(path.GetString()), nullptr), 1);
}

TEST_F(OpenFile, SubProjects) {
  fs::create_directories(dir.file("main/model"));
  dir.write("main/Main.qnp", project_text("Main", "m.qpm"));
  dir.write("main/model/libtrvdlx32.so", engine_bytes);
  dir.write("source.qpm", "the sub-project's model");
  core.EngineHost().app_type = 2;
  ASSERT_EQ(open(dir.file("main/Main.qnp")), 1);
  const std::u16string file = plat_utf8_to_utf16(dir.file("main/SubProjects/Part/Part.qnp"));
  const std::u16string folder = plat_utf8_to_utf16(dir.file("main/SubProjects/Part"));
  const std::u16string source = plat_utf8_to_utf16(dir.file("source.qpm"));
  EXPECT_EQ(Dll_CreateSubProjectImpl(file.c_str(), folder.c_str(), u"Part", source.c_str(), u"part.qpm"), 1);
  EXPECT_EQ(project->arrSubProjects.GetSize(), 1);
  EXPECT_EQ(file_bytes(dir.file("main/SubProjects/Part/MODEL/part.qpm")), "the sub-project's model");
  // Its first screen is written by the library's screen view (the core
  // alone has none; the library's own test opens it).
  EXPECT_TRUE(fs::exists(dir.file("main/SubProjects/Part/Part.qnp")));
  // A project that exists already is not made again.
  EXPECT_EQ(Dll_CreateSubProjectImpl(file.c_str(), folder.c_str(), u"Part", source.c_str(), u"part.qpm"), -1);
}

TEST_F(OpenFile, BranchesByExtensionAndHostType) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  fs::create_directories(dir.file("proj/model"));
  dir.write("proj/Sample.dat", project_text("Network data", ""));
  dir.write("proj/model/libtrvdlx32.so", engine_bytes);
  struct row {
    int type;
    std::string path;
    int result;
    const char16_t* shown;
  };
  const row rows[] = {
      {5, dir.file("picture.png"), -1, nullptr},  // four characters, none of ours
      {5, dir.file("Main.qnn"), 0, nullptr},      // screens cannot be read yet: a clean failure
      {2, dir.file("proj/Sample.dat"), -1, nullptr},
      {3, dir.file("proj/Sample.dat"), 1, nullptr},
      {5, "http://127.0.0.1/x.dpk", -1, u"That file cannot be opened using this version of Delvo."},
      {2, "\u00AB\u00ABDELVONET\u00BBDELVONET:NETWORK\u00BB", -1, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    plat_responder_clear_log();
    core.EngineHost().app_type = r.type;
    EXPECT_EQ(open(r.path), r.result);
    const auto texts = shown();
    if (r.shown) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], r.shown);
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}

// A host frame whose size and title the library sets.
class OpenFileInAFrame : public OpenFile {
 protected:
  void SetUp() override {
    OpenFile::SetUp();
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr));
    core.EngineHost().main_window = frame.GetSafeHwnd();
  }
  void TearDown() override {
    core.EngineHost().main_window = nullptr;
    frame.DestroyWindow();
    OpenFile::TearDown();
  }
  CString title() {
    CString text;
    frame.GetWindowText(text);
    return text;
  }
  CWnd frame;
};

TEST_F(OpenFileInAFrame, TitleAndSizeFollowTheProject) {
  fs::create_directories(dir.file("proj/model"));
  dir.write("proj/model/libtrvdlx32.so", engine_bytes);
  const int desk_w = GetSystemMetrics(SM_CXSCREEN);
  const int desk_h = GetSystemMetrics(SM_CYSCREEN);
  struct row {
    int type;
    int size_x, size_y;  // as the project file gives them
    int width, height;   // the frame afterwards
    const char* title_prefix;
  };
  // A design size of 0 is laid out as 640 x 480.
  const row rows[] = {
      {2, 640, 480, 640, 480, "Delvo Developer : "},
      {11, 0, 0, 640, 480, "Delvo Developer (Network Version) : "},
      {5, 800, 600, 800, 600, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    dir.write("proj/Sample.qnp", project_text("Sized", "m.qpm", r.size_x, r.size_y));
    core.EngineHost().app_type = r.type;
    frame.MoveWindow(0, 0, 100, 100);
    ASSERT_EQ(open(dir.file("proj/Sample.qnp")), 1);
    RECT rc{};
    GetWindowRect(frame.GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, r.width);
    EXPECT_EQ(rc.bottom - rc.top, r.height);
    EXPECT_EQ(rc.left, std::max(0, (desk_w - r.width) / 2));
    EXPECT_EQ(rc.top, std::max(0, (desk_h - r.height) / 2));
    // No start screen names it: the project's title stands, not its path.
    EXPECT_EQ(title(), CString(u"Sized")) << r.title_prefix;
    float x = 0;
    DelvoCommandProc(104, 163, &x);
    EXPECT_EQ(x, 1.0f);  // "resize" is off: the fit factors stay
  }
}

}  // namespace
