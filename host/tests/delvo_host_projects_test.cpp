// delvo-host as a designer works with projects: a new project shows its
// first screen in the panes at once, the File menu's recent files open a
// project that was open before, and a screen with an animation control,
// opened where the animation plug-in is missing, names the plug-in and is
// left as it is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <cairo.h>

#include "engine/simulation/tests/command_test_support.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/win32/profile.h"
#include "ui/controls/animation/animation.h"
#include "ui/screens/screen_doc.h"
#include "tests/support/golden_image.h"
#include "tests/support/sample_project/sample_project.h"

namespace {

class DelvoHostProjects : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    host_ = engine_folder() + "delvo-host";
    if (!std::filesystem::exists(host_) || !std::filesystem::exists(engine_folder() + "samples/population.qmf"))
      GTEST_SKIP() << "delvo-host not built";
  }
  // delvo-host started in the test's folder with `arguments`: its exit
  // status; what it printed is in out.txt and err.txt.
  int host(const std::string& arguments) {
    const std::string command = "cd \"" + dir.file("") + "\" && \"" + host_ + "\" --check-paint " + arguments +
                                " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string host_;
};

// The new project's Files pane lists Main.QNN under "Screen Files" and its
// Properties pane shows it as the initial screen, without a reopen.
TEST_F(DelvoHostProjects, ANewProjectShowsItsFirstScreenInThePanes) {
  ASSERT_EQ(host("--type 2 --new p/My.qnp --png-window w.png"), 0) << dir.read("err.txt");
  EXPECT_TRUE(std::filesystem::exists(dir.file("p/SCREENS/Main.QNN")));
  cairo_surface_t* window = cairo_image_surface_create_from_png(dir.file("w.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(window, "delvo_host_new_project_panes", {24, 40}));
  cairo_surface_destroy(window);
}

// Two projects opened one after the other (the second by File/Open) are
// both on the File menu's list, the later first; choosing the first project
// there opens it again.
TEST_F(DelvoHostProjects, TheRecentFilesOpenAProjectAgain) {
  delvo_test::sample_project tank;
  tank.model_stem = "water_tank";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("people/"), engine_folder() + "samples/population.qmf"));
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("tank/"), engine_folder() + "samples/water_tank.qmf", tank));
  dir.write("rules.txt", "when file open pick \"" + dir.file("tank/Sample.qnp") + "\"\n");
  const std::string people = std::filesystem::path(dir.file("people/Sample.qnp")).lexically_normal().string();
  ASSERT_EQ(host("--type 2 --responder rules.txt people/Sample.qnp --command File/Open --get \"drain time\" "
                 "--command \"File/2 " + people + "\" --get \"birth rate\""),
            0)
      << dir.read("err.txt");
  EXPECT_EQ(dir.read("out.txt"), "drain time\t20\nbirth rate\t0.04\n");
  // A project that is not open any more is not on the list twice.
  EXPECT_EQ(host("--type 2 --responder rules.txt people/Sample.qnp --command File/Open --command \"File/2 " + people +
                 "\" --command \"File/3 " + people + "\""),
            1);
  EXPECT_NE(dir.read("err.txt").find("--command takes a menu path"), std::string::npos) << dir.read("err.txt");
}

// The File menu's new files and saves, as a designer meets them: a new
// project, screen or mini screen left untouched asks nothing on leaving (its
// file already holds it), a changed one still asks, and one saved with
// Ctrl+S from the property sheet does not; a new project joins the recent
// files; a new mini screen, shown in a frame of its own, leaves the main
// frame's title on the screen shown there.
TEST_F(DelvoHostProjects, LeavingAsksOnlyForWhatIsUnsavedAndNewFilesAreNamedWhereTheyShow) {
  namespace fs = std::filesystem;
  const std::string model = engine_folder() + "samples/population.qmf";
  const std::string made = fs::path(dir.file("First/First.qnp")).lexically_normal().string();
  dir.write("rules.txt",
            "when file save caption \"New Project\" pick \"" + dir.file("First.qnp") + "\"\n"
            "when file save caption \"New Screen\" pick \"" + dir.file("project/SCREENS/Second.QNN") + "\"\n"
            "when file save caption \"New Mini Screen\" pick \"" + dir.file("project/MINI SCREENS/Mini1.QNN") + "\"\n"
            "when message box text \"Save changes to*\" press IDNO\n");
  const struct row {
    const char* name;
    std::string actions;
    bool asks;                // "Save changes to ...?" was asked
    std::string says;         // in what was printed, when not empty
  } rows[] = {
      {"an untouched new project", "--command \"File/New Project...\" --command File/Exit", false, ""},
      {"an untouched new screen", "--command \"File/New Screen...\" --command File/Exit", false, ""},
      {"a new screen changed", "--command \"File/New Screen...\" --design on --command Insert/Slider --click 300,300"
                               " --command File/Exit", true, "[message box] Save changes to Second.QNN?"},
      {"a new project on the recent files", "--command \"File/New Project...\" --command \"File/1 " + made + "\"",
       false, ""},
      {"an untouched new mini screen", "--command \"File/New Mini Screen...\" --windows --command File/Exit", false,
       "frame\tDelvo Developer : Population\n"},
      {"a change saved by Ctrl+S in the property sheet",
       "--design on --command Insert/Slider --click 300,300 --command Edit/Properties... --windows --key ctrl+s"
       " --command File/Exit",
       false, "window\tProperties\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(dir.file("project"));
    fs::remove_all(dir.file("First"));
    ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), model));
    EXPECT_EQ(host("--type 2 --responder rules.txt project/Sample.qnp " + r.actions), 0) << dir.read("err.txt");
    const std::string printed = dir.read("out.txt") + dir.read("err.txt");
    EXPECT_EQ(printed.find("Save changes to") != std::string::npos, r.asks) << printed;
    if (!r.says.empty()) {
      EXPECT_NE(printed.find(r.says), std::string::npos) << printed;
    }
  }
}

// Tools/Subscript Name Mapping opens the dialog: "north" of the model's
// range mapped to a text there is in the model folder's mapping file.
TEST_F(DelvoHostProjects, TheDesignersToolsMenuOpensTheSubscriptNameMapping) {
  delvo_test::sample_project spec;
  spec.model_stem = "regions";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), engine_folder() + "samples/regions.qmf", spec));
  dir.write("rules.txt",
            "when dialog template 535 choose 1352 0 choose 1353 0 press 1359 set 1355 \"Le Nord\" press IDOK\n");
  ASSERT_EQ(host("--type 2 --responder rules.txt project/Sample.qnp --command \"Tools/Subscript Name Mapping\""), 0)
      << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("[dialog 535] Subscript Name Mapping"), std::string::npos) << dir.read("err.txt");
  char16_t value[64] = {};
  GetPrivateProfileStringW(u"Subscript Mappings", u"north", u"", value, 64,
                           plat_utf8_to_utf16(dir.file("project/MODEL/SubscriptMapping.ini")).c_str());
  EXPECT_EQ(std::u16string(value), u"Le Nord");
}

// The file's MD5 digest as md5sum gives it.
std::string md5_of(const std::string& path) {
  std::string out;
  if (FILE* p = popen(("md5sum \"" + path + "\"").c_str(), "r")) {
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, p)) out = buffer;
    pclose(p);
  }
  return out.substr(0, out.find(' '));
}

// The program's folder again without the animation plug-in: delvo-host and
// the library copies of their own (each finds what it loads in its own
// folder, links followed), every other file a link to the build's.
std::string folder_without_animation(const std::string& bin, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (name == "libAnimkitU.so") continue;
    if (name == "delvo-host" || name == "libDelvoU.so") fs::copy_file(entry.path(), folder + name);
    else fs::create_symlink(entry.path(), folder + name);
  }
  return folder + "delvo-host";
}

// Without libAnimkitU.so the start says "Error loading Animation DLL" (in a
// host with message boxes), and a screen holding an animation meter is not
// opened: the message names the plug-in, and the screen's file is the same
// after the designer has been and gone.
TEST_F(DelvoHostProjects, AScreenWithAnAnimationNamesTheMissingPlugin) {
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), engine_folder() + "samples/population.qmf"));
  HMODULE plugin = LoadLibraryW(CString::FromUtf8(engine_folder() + "libAnimkitU.so"));
  ASSERT_TRUE(plugin != nullptr);
  ASSERT_EQ(LoadAnimationLibrary(plugin), 1);
  {
    CScreenDoc doc;
    auto* meter = new CAnimControl;
    meter->nLeft = meter->nTop = 20;
    meter->nWidth = meter->nHeight = 180;
    meter->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
    meter->CreateAnimation();
    ASSERT_TRUE(meter->m_anim.pAnimation != nullptr);
    doc.AddControl(meter);
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(dir.file("project/SCREENS/Main.QNN"))));
  }
  UnloadAnimationLibrary();
  FreeLibrary(plugin);
  const std::string screen = dir.file("project/SCREENS/Main.QNN");
  const std::string before = md5_of(screen);
  ASSERT_EQ(before.size(), 32u);

  host_ = folder_without_animation(engine_folder(), dir.file("bin/"));
  struct row {
    const char* type;
    bool start_message;
  } rows[] = {{"2", true}, {"5", true}, {"4", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string("type ") + r.type);
    const int status = host(std::string("--type ") + r.type + " project/Sample.qnp");
    const std::string err = dir.read("err.txt");
    EXPECT_EQ(err.find("[message box] Error loading Animation DLL\n") != std::string::npos, r.start_message) << err;
    if (r.start_message) {
      EXPECT_EQ(status, 1) << err;
      EXPECT_NE(err.find("the animation plug-in libAnimkitU.so"), std::string::npos) << err;
      EXPECT_EQ(err.find("Invalid file."), std::string::npos) << err;
    }
    EXPECT_EQ(md5_of(screen), before);
  }
}

// A project opened from the File menu, by File/Open or from the recent
// files, sizes the screen to its own size and leaves the Files and
// Properties panes docked beside it, as the project the designer started
// with does.
TEST_F(DelvoHostProjects, AProjectOpenedFromTheMenuKeepsThePanesBesideItsScreen) {
  delvo_test::sample_project small;
  small.screen_x = 640;
  small.screen_y = 480;
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("people/"), engine_folder() + "samples/population.qmf"));
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("small/"), engine_folder() + "samples/population.qmf", small));
  const std::string people = std::filesystem::path(dir.file("people/Sample.qnp")).lexically_normal().string();
  dir.write("rules.txt", "when file open pick \"" + people + "\"\n");
  struct row {
    const char* how;
    std::string arguments;
  } rows[] = {
      {"File/Open", "small/Sample.qnp --command File/Open"},
      {"the recent files",
       "people/Sample.qnp --command File/Open --command \"File/2 " + people + "\""},
  };
  dir.write("small_first.txt", "when file open pick \"" + dir.file("small/Sample.qnp") + "\"\n");
  rows[1].arguments = "--responder small_first.txt " + rows[1].arguments;
  for (const row& r : rows) {
    SCOPED_TRACE(r.how);
    std::filesystem::remove(dir.file("w.png"));
    ASSERT_EQ(host("--type 2 --responder rules.txt " + r.arguments + " --png-window w.png"), 0) << dir.read("err.txt");
    cairo_surface_t* window = cairo_image_surface_create_from_png(dir.file("w.png").c_str());
    EXPECT_TRUE(delvo_test::matches_golden(window, "delvo_host_designer_panes", {24, 40}));
    cairo_surface_destroy(window);
  }
}

// File/New Project makes a project in a folder of its name beside where
// the dialog was, File/New Screen a second screen and File/New Mini Screen
// a mini screen in their folders of it, each named in the file dialog; a
// screen named outside its folder is refused with the folder named; and
// --list-commands lists the three.
TEST_F(DelvoHostProjects, TheFileMenuMakesAProjectAndItsScreens) {
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("people/"), engine_folder() + "samples/population.qmf"));
  std::filesystem::create_directories(dir.file("work"));
  const std::string made = dir.file("work/Cafe/");
  dir.write("rules.txt", "when file save caption \"New Project\" pick \"" + dir.file("work/Cafe.qnp") +
                             "\"\nwhen file save caption \"New Screen\" pick \"" + made +
                             "SCREENS/Second.QNN\"\nwhen file save caption \"New Mini Screen\" pick \"" + made +
                             "MINI SCREENS/Tip.QNN\"\nwhen message box text \"Save changes*\" press IDYES\n");
  ASSERT_EQ(host("--type 2 --responder rules.txt people/Sample.qnp --command \"File/New Project\" "
                 "--command \"File/New Screen\" --command \"File/New Mini Screen\""),
            0)
      << dir.read("err.txt");
  EXPECT_TRUE(std::filesystem::exists(made + "SCREENS/Main.QNN"));
  EXPECT_TRUE(std::filesystem::exists(made + "SCREENS/Second.QNN"));
  EXPECT_TRUE(std::filesystem::exists(made + "MINI SCREENS/Tip.QNN"));
  // The project file is UTF-16: its ASCII names are every other byte.
  std::string project;
  const std::string bytes = dir.read("work/Cafe/Cafe.qnp");
  for (size_t k = 2; k < bytes.size(); k += 2) project += bytes[k];
  EXPECT_NE(project.find("Second.QNN"), std::string::npos) << project;
  EXPECT_NE(project.find("Tip.QNN"), std::string::npos) << project;

  dir.write("rules.txt", "when file save caption \"New Screen\" pick \"" + dir.file("work/Stray.QNN") + "\"\n");
  EXPECT_EQ(host("--type 2 --responder rules.txt work/Cafe/Cafe.qnp --command \"File/New Screen\""), 0)
      << dir.read("err.txt");
  EXPECT_FALSE(std::filesystem::exists(dir.file("work/Stray.QNN")));
  EXPECT_NE(dir.read("err.txt").find("A new screen is made in the project's folder"), std::string::npos)
      << dir.read("err.txt");

  ASSERT_EQ(host("--list-commands"), 0);
  const std::string listed = dir.read("out.txt");
  for (const char* line : {"33102\tFile/New Project...\n", "33103\tFile/New Screen...\n",
                           "33104\tFile/New Mini Screen...\n"})
    EXPECT_NE(listed.find(line), std::string::npos) << line;
}

// The designer shows the screen at the project's size: a screen larger
// than the room beside the panes scrolls (a click in the bar's track pages
// it), and beyond a smaller screen's edge the designer shows the workspace,
// so a control placed across the edge is cut there as the player cuts it.
TEST_F(DelvoHostProjects, TheDesignersScreenScrollsWhenLargerAndShowsItsEdgeWhenSmaller) {
  struct row {
    const char* golden;
    int width, height;
    std::string actions;
  } rows[] = {
      {"delvo_host_designer_scrolled", 1100, 700, "--click 800,692"},
      {"delvo_host_designer_screen_edge", 640, 480, "--design on --command Insert/Button --click 300,470"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.golden);
    delvo_test::sample_project spec;
    spec.screen_x = r.width;
    spec.screen_y = r.height;
    const std::string folder = std::string(r.golden) + "/";
    ASSERT_TRUE(delvo_test::write_sample_project(dir.file(folder), engine_folder() + "samples/population.qmf", spec));
    ASSERT_EQ(host("--type 2 " + folder + "Sample.qnp " + r.actions + " --png-window w.png"), 0) << dir.read("err.txt");
    cairo_surface_t* window = cairo_image_surface_create_from_png(dir.file("w.png").c_str());
    EXPECT_TRUE(delvo_test::matches_golden(window, r.golden, {24, 40}));
    cairo_surface_destroy(window);
  }
}

// A graph inserted over the start screen's "Graphs and tables" button
// covers it in the designer as it does in the player once saved and opened
// again: neither lets a click reach the button.
TEST_F(DelvoHostProjects, AControlInsertedOverAnotherIsStackedAsTheSavedScreenIsOpened) {
  delvo_test::sample_project spec;
  spec.graphs_screen = true;
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("p/"), engine_folder() + "samples/population.qmf", spec));
  dir.write("rules.txt", "when message box text \"New graph type?\" press IDYES\n");
  const std::string refused = "no click on the button \"Graphs and tables\": item 504 covered by 507";
  EXPECT_EQ(host("--type 2 --responder rules.txt p/Sample.qnp --design on --command Insert/Graph --click 100,300 "
                 "--command File/Save --button \"Graphs and tables\""),
            1);
  EXPECT_NE(dir.read("err.txt").find(refused), std::string::npos) << "designer: " << dir.read("err.txt");
  EXPECT_EQ(host("p/Sample.qnp --button \"Graphs and tables\""), 1);
  EXPECT_NE(dir.read("err.txt").find(refused), std::string::npos) << "player: " << dir.read("err.txt");
}

}  // namespace
