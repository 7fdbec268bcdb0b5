// The project file written and read back: every stored property survives
// the round trip in UTF-16 text, a set query rewrites the file, projects
// opened from a package are never written, and a file that cannot be made
// is reported as not written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/profile.h"
#include "tests/support/temp_dir.h"
#include "common/general_container.h"
#include "ui/core/project.h"

namespace {

class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    project = CProject::Instance();
    project->Reset();
    path = CString::FromUtf8(dir.file("Round Trip.qnp"));
  }
  void TearDown() override { project->Reset(); }

  // Every stored property away from its default.
  void fill(CProject& p) {
    p.strTitle = u"Kr\u00e4fte \u2014 \u6a21\u578b";
    p.bIncludeFileNameInTitle = 1;
    p.strSubject = u"Subject";
    p.strAuthor = u"Author";
    p.strOrganisation = u"Organisation";
    p.strComments = u"A comment";
    p.strInitialScreen = u"Second.qnn";
    p.strHelpFile = u"help.chm";
    p.strIconFile = u"icon.ico";
    p.strExitMessage = u"Goodbye";
    p.strWebsite = u"https://example.org/";
    p.strParentProject = u"Parent";
    p.strCustomGraphSet = u"graphs.cgs";
    p.bTornadoStartAsMini = 1;
    p.bTornadoCentreOnScreen = 0;
    p.nTornadoMiniX = 10;
    p.nTornadoMiniY = 20;
    p.nTornadoMiniWidth = 300;
    p.nTornadoMiniHeight = 200;
    p.bTornadoStart = 1;
    p.bToolTipWordWrap = 1;
    p.nToolTipLineLength = 80;
    p.bSaveStringsInCin = 1;
    p.bResetStringVars = 0;
    p.bStartExcel = 1;
    p.bResize = 1;
    p.nScreenSizeX = 1280;
    p.nScreenSizeY = 720;
    p.bUseHtmlHelp = 1;
    p.bStartupToolbars = 0;
    p.nDebugMode = 1;
    p.bStartupWip = 0;
    p.bWipState = 1;
    p.bStartupMenubar = 0;
    p.bStartupStatusbar = 0;
    p.bFlexituneSlidersSimulate = 1;
    p.bUseNavigation = 0;
    p.bDisableReplay = 1;
    p.bUseCustomMenu = 0;
    p.strImagesDir = u"Pictures";
    p.strSplashScreen = u"splash.bmp";
    p.publish.strPassword = u"secret";
    p.publish.nPackageInstallSettings = 1;
    p.publish.bCheckOnStartup = 1;
    p.publish.bSpecifyPassword = 1;
    p.strModelDir = u"Model Files";
    p.strModelFile = u"world.qpm";
    p.toolset.SetFileName(u"tools.qts");
    p.strScreensDir = u"Views";
    p.arrScreens.Add(u"Main.qnn");
    p.arrScreens.Add(u"Second.qnn");
    p.strMiniScreensDir = u"Small";
    p.arrMiniScreens.Add(u"Mini one.qnn");
    p.arrSubProjects.Add(u"Part");
    p.arrSubProjects.Add(u"Other part");
  }

  delvo_test::temp_dir dir;
  CProject* project = nullptr;
  CString path;
};

std::vector<CString> items(const CStringArray& list) {
  std::vector<CString> out;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

TEST_F(ProjectFile, EveryStoredPropertySurvivesTheRoundTrip) {
  fill(*project);
  project->SetProjectFile(path);
  ASSERT_EQ(project->SaveProjectFile(), 1);

  // UTF-16 text with its mark and the comment line first; sections in the
  // writer's order.
  const std::string bytes = dir.read("Round Trip.qnp");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const std::u16string comment = u";Delvo project file";
  EXPECT_EQ(bytes.substr(2, comment.size() * 2),
            std::string(reinterpret_cast<const char*>(comment.data()), comment.size() * 2));
  std::vector<char16_t> names(1024, 0);
  GetPrivateProfileSectionNamesW(names.data(), DWORD(names.size()), path.GetString());
  std::vector<std::u16string> sections;
  for (const char16_t* at = names.data(); *at; at += std::char_traits<char16_t>::length(at) + 1)
    sections.emplace_back(at);
  EXPECT_EQ(sections, (std::vector<std::u16string>{u"VERSION", u"PROPERTIES", u"IMAGES", u"publish settings",
                                                   u"MODEL", u"SCREENS", u"MINI SCREENS", u"SUBPROJECTS"}));
  EXPECT_EQ(GetPrivateProfileIntW(u"VERSION", u"minor", 0, path.GetString()), 468u);

  CProject expected;
  fill(expected);
  project->Reset();
  ASSERT_EQ(project->OpenProject(path), 1);
  const CProject& p = *project;
  for (auto [got, want] : std::vector<std::pair<CString, CString>>{
           {p.strTitle, expected.strTitle}, {p.strSubject, expected.strSubject},
           {p.strAuthor, expected.strAuthor}, {p.strOrganisation, expected.strOrganisation},
           {p.strComments, expected.strComments}, {p.strInitialScreen, expected.strInitialScreen},
           {p.strHelpFile, expected.strHelpFile}, {p.strIconFile, expected.strIconFile},
           {p.strExitMessage, expected.strExitMessage}, {p.strWebsite, expected.strWebsite},
           {p.strParentProject, expected.strParentProject}, {p.strCustomGraphSet, expected.strCustomGraphSet},
           {p.strImagesDir, expected.strImagesDir}, {p.strSplashScreen, expected.strSplashScreen},
           {p.publish.strPassword, CString()}, {p.strModelDir, expected.strModelDir},
           {p.strModelFile, expected.strModelFile}, {project->Toolset().GetFileName(), CString(u"tools.qts")},
           {p.strScreensDir, expected.strScreensDir}, {p.strMiniScreensDir, expected.strMiniScreensDir}})
    EXPECT_EQ(got, want);
  const std::vector<std::pair<int, int>> numbers = {
      {p.bIncludeFileNameInTitle, 1}, {p.bTornadoStartAsMini, 1}, {p.bTornadoCentreOnScreen, 0},
      {p.nTornadoMiniX, 10},          {p.nTornadoMiniY, 20},      {p.nTornadoMiniWidth, 300},
      {p.nTornadoMiniHeight, 200},    {p.bTornadoStart, 1},       {p.bToolTipWordWrap, 1},
      {p.nToolTipLineLength, 80},     {p.bSaveStringsInCin, 1},   {p.bResetStringVars, 0},
      {p.bStartExcel, 1},             {p.bResize, 1},             {p.nScreenSizeX, 1280},
      {p.nScreenSizeY, 720},          {p.bUseHtmlHelp, 1},        {p.bStartupToolbars, 0},
      {p.nDebugMode, 1},              {p.bStartupWip, 0},         {p.bWipState, 0},
      {p.bStartupMenubar, 0},         {p.bStartupStatusbar, 0},   {p.bFlexituneSlidersSimulate, 1},
      {p.bUseNavigation, 0},          {p.bDisableReplay, 1},      {p.bUseCustomMenu, 0},
      {p.publish.nPackageInstallSettings, 1}, {p.publish.bCheckOnStartup, 1}, {p.publish.bSpecifyPassword, 1}};
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].first, numbers[i].second) << "number " << i;
  EXPECT_EQ(items(p.arrScreens), items(expected.arrScreens));
  EXPECT_EQ(items(p.arrMiniScreens), items(expected.arrMiniScreens));
  EXPECT_EQ(items(p.arrSubProjects), items(expected.arrSubProjects));
  // The package password stays out of the file (it would travel inside
  // every package published from it).
  EXPECT_EQ(bytes.find(std::string("s\0e\0c\0r\0e\0t\0", 12)), std::string::npos);
  EXPECT_TRUE(plat_responder_log().empty());
}

// A set query writes the whole file again; the next open sees the change,
// and an empty list leaves no entries behind.
TEST_F(ProjectFile, ASetQueryRewritesTheFile) {
  fill(*project);
  project->SetProjectFile(path);
  ASSERT_EQ(project->SaveProjectFile(), 1);
  CString screen(u"Third.qnn");
  EXPECT_EQ(project->HandleQuery(1, const_cast<char16_t*>(screen.GetString())), 1);
  project->arrSubProjects.RemoveAll();
  EXPECT_EQ(project->SaveProjectFile(), 1);
  project->Reset();
  ASSERT_EQ(project->OpenProject(path), 1);
  EXPECT_EQ(items(project->arrScreens),
            (std::vector<CString>{u"Main.qnn", u"Second.qnn", u"Third.qnn"}));
  EXPECT_TRUE(project->arrSubProjects.IsEmpty());
}

// A project's lists are read in one pass over the file: 20,000 screens once
// took minutes, read key by key.
TEST_F(ProjectFile, LongListsAreReadWhole) {
  std::string text = ";Delvo project file\r\n[VERSION]\r\nmajor=51\r\nminor=468\r\n[SCREENS]\r\ndir=Screens\r\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "=S" + std::to_string(i) + ".qnn\r\n";
  text += "0=Repeated.qnn\r\n[MINI SCREENS]\r\n 0 = Mini.qnn\r\n2=After a gap.qnn\r\n";
  dir.write("Long.qnp", text);
  ASSERT_EQ(project->OpenProject(CString::FromUtf8(dir.file("Long.qnp"))), 1);
  ASSERT_EQ(project->arrScreens.GetSize(), 20000);
  EXPECT_EQ(project->arrScreens[0], CString(u"S0.qnn"));  // the first of a repeated key
  EXPECT_EQ(project->arrScreens[19999], CString(u"S19999.qnn"));
  EXPECT_EQ(items(project->arrMiniScreens), std::vector<CString>{u" Mini.qnn"});
}

// And written in one pass: saved key by key, each key read and wrote the
// whole file again. A list left empty leaves no section behind.
TEST_F(ProjectFile, LongListsAreWrittenWhole) {
  fill(*project);
  project->arrScreens.RemoveAll();
  for (int i = 0; i < 20000; ++i) project->arrScreens.Add(CString::FromUtf8("S" + std::to_string(i) + ".qnn"));
  project->arrSubProjects.RemoveAll();
  project->SetProjectFile(path);
  ASSERT_EQ(project->SaveProjectFile(), 1);
  const std::string bytes = dir.read("Round Trip.qnp");
  EXPECT_EQ(bytes.find(std::string("[\0S\0U\0B\0", 8)), std::string::npos);
  project->Reset();
  ASSERT_EQ(project->OpenProject(path), 1);
  ASSERT_EQ(project->arrScreens.GetSize(), 20000);
  EXPECT_EQ(project->arrScreens[19999], CString(u"S19999.qnn"));
  EXPECT_TRUE(project->arrSubProjects.IsEmpty());
  EXPECT_FALSE(project->arrMiniScreens.IsEmpty());
}

TEST_F(ProjectFile, FilesThatAreNotWritten) {
  fill(*project);
  // A project opened from a package or over the network.
  for (int mode : {1, 2}) {
    project->SetProjectFile(path);
    project->nOpenMode = mode;
    EXPECT_EQ(project->SaveProjectFile(), 0) << mode;
    EXPECT_FALSE(std::filesystem::exists(dir.file("Round Trip.qnp"))) << mode;
  }
  // A file that cannot be made: not written, without a message.
  project->nOpenMode = 0;
  const CString missing = CString::FromUtf8(dir.file("no such folder/P.qnp"));
  EXPECT_EQ(project->SaveProjectFile(missing.GetString()), 0);
  EXPECT_EQ(project->strProjectFile, missing);
  EXPECT_TRUE(plat_responder_log().empty());
  // No project file at all.
  project->Reset();
  EXPECT_EQ(project->SaveProjectFile(), 0);
}

// A save that fails part way (a full disk: here a file-size limit the
// growing file meets) or is killed part way (the limit's signal ends the
// process) leaves the old project file exactly as it was, and no temporary
// file beside it once the next save has run.
TEST_F(ProjectFile, ASaveThatFailsOrIsKilledPartWayKeepsTheOldFile) {
  fill(*project);
  project->SetProjectFile(path);
  ASSERT_EQ(project->SaveProjectFile(), 1);
  const std::string old_bytes = dir.read("Round Trip.qnp");
  ASSERT_GT(old_bytes.size(), 1000u);
  project->strTitle = u"A title that must never reach the file";
  const rlim_t limit = 600;  // the comment line fits, the properties do not

  // Killed: the child dies of the limit's signal at its first write past it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0}, small{limit, limit};
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &small);
    project->SaveProjectFile();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed part way";
  EXPECT_EQ(dir.read("Round Trip.qnp"), old_bytes);

  // Failed: the write is refused, the save says so and cleans up after
  // itself; alike when not even the temporary's first line fits (no room
  // at all), where it used to fail without a word.
  for (const rlim_t room : {limit, rlim_t(0)}) {
    SCOPED_TRACE(room);
    plat_responder_clear_log();
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    const rlimit small{room, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const int saved = project->SaveProjectFile();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(dir.read("Round Trip.qnp"), old_bytes);
    const auto log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, u"Unable to save project.");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Round Trip.qnp"});
  }
}

// String variables go into and come from change files of the project only:
// a name in the command text that is absolute or climbs out of the project
// and model folders is refused, and nothing outside is written or read; a
// file of the project is read line by line (it used to read nothing).
TEST_F(ProjectFile, ChangeFilesNamedInCommandsStayInsideTheProject) {
  std::filesystem::create_directories(dir.file("proj/model"));
  project->strProjectFile = CString::FromUtf8(dir.file("proj/Sample.qnp"));
  project->strModelDir = u"model";
  project->bSaveStringsInCin = 1;
  project->AddStringVar(u"Zone");
  project->SetStringVar(u"Zone", u"North");
  dir.write("outside.cin", ":C DELVOSTRING Zone :IS: 'South'\n");
  const std::string outside_before = dir.read("outside.cin");
  const std::string absolute = dir.file("absolute.cin");
  struct row {
    std::string name;          // after "|"
    const char* written;       // the file it reaches, or null when refused
  } writes[] = {
      {"run.cin", "proj/model/run.cin"},
      {"..\\outside.cin", nullptr},         // exists, named from the project folder
      {"../../climbed.cin", nullptr},     // made in the model folder's grandparent
      {absolute, nullptr},
  };
  for (const row& r : writes) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(project->WriteStringsToCin(CString::FromUtf8("SIMULATE>WRITECIN|" + r.name)), r.written ? 1 : 0);
    if (r.written) {
      EXPECT_NE(dir.read(r.written).find(":C DELVOSTRING Zone :IS: 'North'"), std::string::npos);
    }
  }
  EXPECT_EQ(dir.read("outside.cin"), outside_before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("climbed.cin")));
  EXPECT_FALSE(std::filesystem::exists(absolute));

  // Reading: the file outside is not read; the project's own is.
  CString zone;
  project->ReadStringsFromCin(u"SIMULATE>READCIN|..\\outside.cin");
  project->ReadStringsFromCin(CString::FromUtf8("SIMULATE>READCIN|" + dir.file("outside.cin")));
  project->GetStringVar(u"Zone", zone);
  EXPECT_EQ(zone, CString(u"North"));
  dir.write("proj/model/in.cin", ":C DELVOSTRING Zone :IS: 'East'\n");
  project->ReadStringsFromCin(u"SIMULATE>READCIN|in.cin");
  project->GetStringVar(u"Zone", zone);
  EXPECT_EQ(zone, CString(u"East"));
}

// Older files: which key gives the screen size, the Flexitune flag and the
// custom-menu flag depends on the version that wrote them.
TEST_F(ProjectFile, OlderFilesFollowTheirVersionsRules) {
  struct row {
    const char* what;
    int major, minor;
    const char* properties;  // lines of [PROPERTIES]
    bool menu_file;          // Screens/custom.menu is there
    int x, y, flexitune, custom_menu;
  } rows[] = {
      {"51.255: size 5 as it is", 51, 255, "Screen Size=5\r\n", false, 1280, 960, 0, 0},
      {"51.200: a 5 counts as 6", 51, 200, "Screen Size=5\r\n", false, 1280, 1024, 0, 0},
      {"51.209: a 6 counts as 8", 51, 209, "Screen Size=6\r\n", false, 1600, 1200, 0, 0},
      {"51.210: a 6 as it is", 51, 210, "Screen Size=6\r\n", false, 1280, 1024, 0, 0},
      {"51.256: the two numbers", 51, 256, "Screen Size=3\r\nScreen Size X=700\r\nScreen Size Y=500\r\n", false, 700,
       500, 0, 0},
      {"52.1: the two numbers", 52, 1, "Screen Size=3\r\nScreen Size X=900\r\nScreen Size Y=650\r\n", false, 900, 650,
       0, 1},
      {"51.320: the misspelt Flexitune key", 51, 320,
       "Screen Size X=800\r\nScreen Size Y=600\r\nFlexitune Silders simulate on change=1\r\n"
       "Flexitune Sliders simulate on change=0\r\n",
       false, 800, 600, 1, 1},
      {"51.321: the right Flexitune key", 51, 321,
       "Screen Size X=800\r\nScreen Size Y=600\r\nFlexitune Silders simulate on change=1\r\n", false, 800, 600, 0, 1},
      {"51.305: the menu file says", 51, 305, "Screen Size X=640\r\nScreen Size Y=480\r\nUse Custom Menu=0\r\n", true,
       640, 480, 0, 1},
      {"51.305: no menu file", 51, 305, "Screen Size X=640\r\nScreen Size Y=480\r\nUse Custom Menu=1\r\n", false, 640,
       480, 0, 0},
      {"51.306: the key says", 51, 306, "Screen Size X=640\r\nScreen Size Y=480\r\nUse Custom Menu=0\r\n", true, 640,
       480, 0, 0},
      {"51.306: no key, the default", 51, 306, "Screen Size X=640\r\nScreen Size Y=480\r\n", false, 640, 480, 0, 1},
      {"52.1: a size no display has", 52, 1, "Screen Size X=2147483647\r\nScreen Size Y=99999\r\n", false, 7680,
       4320, 0, 1},
      {"52.1: sizes below 1 are not set", 52, 1, "Screen Size X=0\r\nScreen Size Y=-2147483648\r\n", false, -1,
       -1, 0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove_all(dir.file("old"));
    std::filesystem::create_directories(dir.file("old/Screens"));
    if (r.menu_file) dir.write("old/Screens/custom.menu", "x");
    dir.write("old/Old.qnp", std::string(";Delvo project file\r\n[VERSION]\r\nmajor=") + std::to_string(r.major) +
                                 "\r\nminor=" + std::to_string(r.minor) + "\r\n[PROPERTIES]\r\n" + r.properties +
                                 "[SCREENS]\r\ndir=Screens\r\n0=Main.QNN\r\n");
    project->Reset();
    ASSERT_EQ(project->OpenProject(CString::FromUtf8(dir.file("old/Old.qnp"))), 1);
    EXPECT_EQ(project->nScreenSizeX, r.x);
    EXPECT_EQ(project->nScreenSizeY, r.y);
    EXPECT_EQ(project->bFlexituneSlidersSimulate, r.flexitune);
    EXPECT_EQ(project->bUseCustomMenu, r.custom_menu);
  }
}

// A design size typed on the screen-size page (queries 128 and 129) is
// held to what reading the project file allows, and is written so.
TEST_F(ProjectFile, TypedDesignSizesAreKeptAsTheFileWouldBeRead) {
  struct row {
    const char* what;
    int typed_x, typed_y;
    int x, y;
  } rows[] = {
      {"a size a display has", 1024, 768, 1024, 768},
      {"the largest display's", 7680, 4320, 7680, 4320},
      {"beyond any display", 2147483647, 99999, 7680, 4320},
      {"below 1: not set", 0, -5, -1, -1},
  };
  fill(*project);
  project->SetProjectFile(path);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(project->HandleQuery(128, reinterpret_cast<void*>(intptr_t(r.typed_x))), 1);
    EXPECT_EQ(project->HandleQuery(129, reinterpret_cast<void*>(intptr_t(r.typed_y))), 1);
    EXPECT_EQ(project->nScreenSizeX, r.x);
    EXPECT_EQ(project->nScreenSizeY, r.y);
    project->Reset();
    ASSERT_EQ(project->OpenProject(path), 1);
    EXPECT_EQ(project->nScreenSizeX, r.x);
    EXPECT_EQ(project->nScreenSizeY, r.y);
  }
}

// The folder listings and the lists of names: the pictures (116) are the
// pictures folder's files and then Common's pictures kind by kind; a
// sub-project lists its parent's screens (86) and mini screens (87), which
// inside a package it cannot (0, nothing listed); a screen name differing
// only in case is not added twice; and with no model folder named the
// model folder is the project's own.
TEST_F(ProjectFile, ListingsAndNamesFollowTheProjectsFolders) {
  namespace fs = std::filesystem;
  for (const char* folder : {"P/IMAGES", "P/Common", "P/Screens", "P/MINI Screens", "P/SubProjects/Part/Screens"})
    fs::create_directories(dir.file(folder));
  for (const char* file : {"P/IMAGES/a.png", "P/IMAGES/notes.txt", "P/Common/b.BMP", "P/Common/c.png", "P/Common/d.txt",
                           "P/Common/e.gif", "P/Screens/Top.QNN", "P/MINI Screens/Small.QNN"})
    dir.write(file, "x");
  dir.write("P/P.qnp", ";Delvo project file\r\n[VERSION]\r\nmajor=51\r\nminor=468\r\n[IMAGES]\r\ndir=IMAGES\r\n"
                       "[MODEL]\r\ndir=\r\n[SCREENS]\r\ndir=Screens\r\n0=Main.QNN\r\n");
  dir.write("P/SubProjects/Part/Part.qnp",
            ";Delvo project file\r\n[VERSION]\r\nmajor=51\r\nminor=468\r\n[SCREENS]\r\ndir=Screens\r\n");
  auto listing = [&](int sub) {
    CStringArray names;
    GENERALCONTAINER request;
    request.pList = &names;
    const int result = project->HandleQuery(sub, &request);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) out.push_back(names[i].ToUtf8());
    return std::make_pair(result, out);
  };

  ASSERT_EQ(project->OpenProject(CString::FromUtf8(dir.file("P/P.qnp"))), 1);
  auto [result, pictures] = listing(116);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(pictures.size(), 5u);
  std::sort(pictures.begin(), pictures.begin() + 2);
  EXPECT_EQ(pictures, (std::vector<std::string>{"a.png", "notes.txt", "b.BMP", "e.gif", "c.png"}));
  CString folder;
  project->GetProjectFolder(folder);
  EXPECT_EQ(project->GetModelFolder(), folder);
  CString same(u"main.qnn");
  project->HandleQuery(1, const_cast<char16_t*>(same.GetString()));
  EXPECT_EQ(items(project->arrScreens), std::vector<CString>{u"Main.QNN"});

  project->Reset();
  ASSERT_EQ(project->OpenProject(CString::FromUtf8(dir.file("P/SubProjects/Part/Part.qnp"))), 1);
  EXPECT_EQ(listing(86), std::make_pair(1, std::vector<std::string>{"Top.QNN"}));
  EXPECT_EQ(listing(87), std::make_pair(1, std::vector<std::string>{"Small.QNN"}));
  project->nOpenMode = 1;
  EXPECT_EQ(listing(86), std::make_pair(0, std::vector<std::string>{}));
  EXPECT_EQ(listing(87), std::make_pair(0, std::vector<std::string>{}));
  project->nOpenMode = 0;
}

}  // namespace
