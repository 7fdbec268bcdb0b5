// delvo-host in a child process on a sample project of its own: a constant
// changed with SETVAL reaches the run, and the run file the engine wrote,
// read back with the engine's run reader, holds the new constant and the
// values it implies.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include <cairo.h>

#include "engine/simulation/tests/command_test_support.h"
#include "platform/text/unicode.h"
#include "platform/win32/profile.h"
#include "host/gallery/gallery_every_control.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/control.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/screens/draw_objects.h"
#include "ui/graphs/delvo_graph.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/screen_doc.h"
#include "tests/support/golden_image.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/sample_project/sample_project.h"

namespace {

// delvo-host and the sample model beside the test, which every case runs.
class DelvoHostRun : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    if (!std::filesystem::exists(host) || !std::filesystem::exists(model)) GTEST_SKIP() << "delvo-host not built";
  }
  const std::string host = engine_folder() + "delvo-host";
  const std::string model = engine_folder() + "samples/population.qmf";
};

TEST_F(DelvoHostRun, AChangedConstantReachesTheRunFile) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --send \"SIMULATE>SETVAL|birth rate=0.05\"" +
                              " --send \"MENU>RUN\" > \"" + dir.file("out.txt") + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");

  ASSERT_EQ(load(model), 1);
  const int run = open_run_file((project + "MODEL/population").c_str());
  ASSERT_GE(run, 0);
  const std::vector<float> rate = run_series(run, "birth rate");
  ASSERT_FALSE(rate.empty());
  EXPECT_FLOAT_EQ(rate[0], 0.05f);
  const std::vector<float> births = run_series(run, "births");
  ASSERT_FALSE(births.empty());
  EXPECT_FLOAT_EQ(births[0], 1000.0f * 0.05f);  // the initial population at the new rate
  close_loaded_run(run);
}

// Names as a user types them, from the folder delvo-host was started in: a
// project and the package published from it open by a path relative to
// that folder, by a bare name from their own folder, and with "./" and
// "../"; the build's own sample folder (beside the libraries, which make
// their folder current while they load) never stands in for the user's.
// The project's scripts go into the package, and its activation function
// runs from it away from the project's folder.
TEST_F(DelvoHostRun, ProjectsAndPackagesOpenByTheNamesAUserTypes) {
  delvo_test::sample_project spec;
  spec.scripts = true;
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("sample_project/"), model, spec));
  std::filesystem::create_directories(dir.file("elsewhere"));
  dir.write("publish.txt", "when dialog template 172 press IDOK\n");
  dir.write("scripts.txt", "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n");
  const auto run = [&](const std::string& folder, const std::string& arguments) {
    const std::string command = "cd \"" + folder + "\" && \"" + host + "\" --check-paint " + arguments + " > \"" +
                                dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    return std::system(command.c_str());
  };
  // A publish killed earlier left its stand-in screen behind: it is no
  // screen of the project and stays out of the package.
  std::filesystem::copy_file(dir.file("sample_project/SCREENS/Main.QNN"),
                             dir.file("sample_project/SCREENS/_delvotemppublisherdocumet.qnn"));
  ASSERT_EQ(run(dir.path(), "--type 2 --responder publish.txt sample_project/Sample.qnp --command 32915"), 0)
      << dir.read("err.txt");
  ASSERT_TRUE(std::filesystem::exists(dir.file("sample_project/Sample.dpk"))) << dir.read("err.txt");
  const std::string package = dir.read("sample_project/Sample.dpk");
  EXPECT_NE(package.find("SCREENS/Main.QNN"), std::string::npos);
  EXPECT_EQ(package.find("_delvotemppublisherdocumet"), std::string::npos);
  // The package goes where its project's files are not.
  std::filesystem::create_directories(dir.file("received"));
  std::filesystem::rename(dir.file("sample_project/Sample.dpk"), dir.file("received/Sample.dpk"));
  const struct {
    const char* folder;  // where the user stands, under the test's folder
    const char* name;
  } names[] = {
      {"", "sample_project/Sample.qnp"},          {"sample_project", "Sample.qnp"},
      {"sample_project", "./Sample.qnp"},         {"elsewhere", "../sample_project/Sample.qnp"},
      {"", "received/Sample.dpk"},                {"received", "Sample.dpk"},
      {"received", "./Sample.dpk"},               {"elsewhere", "../received/Sample.dpk"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(std::string(n.folder) + ": " + n.name);
    EXPECT_EQ(run(dir.file(n.folder), "--responder \"" + dir.file("scripts.txt") + "\" " + n.name +
                                          " --string greeting --send \"MENU>RUN\" --get Population"),
              0)
        << dir.read("err.txt");
    EXPECT_EQ(dir.read("out.txt"), "greeting\tscripts loaded\nPopulation\t8330.12\n");
  }
  // The run of the project opened by its relative name went into the
  // user's copy.
  std::filesystem::remove(dir.file("sample_project/MODEL/population.qdf"));
  EXPECT_EQ(run(dir.path(), "sample_project/Sample.qnp --send \"MENU>RUN\""), 0) << dir.read("err.txt");
  EXPECT_TRUE(std::filesystem::exists(dir.file("sample_project/MODEL/population.qdf")));
}

// What a newcomer gives delvo-host by mistake: every message names the file
// at fault, and delvo-host ends with status 1.
TEST_F(DelvoHostRun, BadInputIsNamedAndFails) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("bad_screen/"), model));
  dir.write("bad_screen/SCREENS/Main.QNN", std::string("\x13\x57\xA0 not a screen \x01\x02", 18));
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("no_model/"), model));
  fs::remove_all(dir.file("no_model/MODEL"));
  dir.write("garbage.qnp", std::string("\x89\x01\xFE\x00\x7Fgarbage\x00\xC3", 14));
  fs::create_directories(dir.file("a folder"));
  // The first control's font 2^30 high (the LOGFONT's height at offset 251
  // of the screen's contents), which once killed the picture's paint.
  // Initial screens that are none of the project's: a whole path, and one
  // climbing out of the screens' folder to another project's screen.
  const struct {
    const char* folder;
    const char* screen;
  } initial_screens[] = {{"rooted", "/etc/passwd"}, {"climbing", "..\\..\\bad_screen\\SCREENS\\Main.QNN"}};
  for (const auto& i : initial_screens) {
    ASSERT_TRUE(delvo_test::write_sample_project(dir.file(i.folder) + "/", model));
    std::string text = dir.read(std::string(i.folder) + "/Sample.qnp");
    const std::string named = "initial screen=Main.QNN";
    const size_t at = text.find(named);
    ASSERT_NE(at, std::string::npos) << text;
    dir.write(std::string(i.folder) + "/Sample.qnp", text.replace(at, named.size(), std::string("initial screen=") + i.screen));
  }
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("huge_font/"), model));
  std::vector<uint8_t> contents = delvo_test::read_screen_contents(dir.file("huge_font/SCREENS/Main.QNN"));
  ASSERT_GE(contents.size(), 255u);
  int32_t height = 0;
  std::memcpy(&height, contents.data() + 251, 4);
  ASSERT_TRUE(height < 0 && height > -100) << height << ": no font height at 251";
  height = 1 << 30;
  std::memcpy(contents.data() + 251, &height, 4);
  ASSERT_TRUE(delvo_test::write_raw_screen_file(dir.file("huge_font/SCREENS/Main.QNN"), contents));
  const struct {
    const char* what;
    std::string argument;
    std::string named;  // what the messages must name
    const char* option = "";
    std::string after = "";
  } rows[] = {
      {"random bytes as a project", dir.file("garbage.qnp"), dir.file("garbage.qnp")},
      {"a screen file that is no screen", dir.file("bad_screen/Sample.qnp"), "Main.QNN"},
      {"a folder", dir.file("a folder"), dir.file("a folder")},
      {"a missing package", dir.file("nowhere.dpk"), dir.file("nowhere.dpk")},
      {"a project without its MODEL folder", dir.file("no_model/Sample.qnp"), "population.qpm"},
      {"a new project in a folder that exists", dir.file("a folder/New.qnp"), dir.file("a folder") + " exists",
       "--new "},
      {"an initial screen given by a whole path", dir.file("rooted/Sample.qnp"), "initial screen /etc/passwd"},
      {"an initial screen climbing out", dir.file("climbing/Sample.qnp"),
       "initial screen ..\\..\\bad_screen\\SCREENS\\Main.QNN"},
      {"a screen whose font is 2^30 high, painted", dir.file("huge_font/Sample.qnp"),
       "Invalid file.\n" + dir.file("huge_font/SCREENS/Main.QNN"), "", " --png \"" + dir.file("x.png") + "\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string command = "\"" + host + "\" --check-paint " + r.option + "\"" + r.argument + "\"" + r.after +
                                " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find(r.named), std::string::npos) << dir.read("err.txt");
  }
}

// Designer commands as the host's menus send them. Protect screen sets a
// password the saved screen then asks for when design mode is switched on
// (a wrong one leaves design mode off); context help followed by a click on
// a control asks for that control's help from the project's help file.
TEST_F(DelvoHostRun, ProtectScreenAndContextHelpDoTheirJobs) {
  delvo_test::sample_project spec;
  spec.extra_properties = "help file=Sample.hlp\r\n";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), model, spec));
  const auto run = [&](const std::string& rules, const std::string& actions) {
    dir.write("rules.txt", rules);
    const std::string command = "\"" + host + "\" --check-paint --type 2 --responder \"" + dir.file("rules.txt") + "\" \"" +
                                dir.file("project/Sample.qnp") + "\" " + actions + " > \"" + dir.file("out.txt") +
                                "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run("when dialog template 158 set 1106 \"s3cret\" set 1105 \"s3cret\" press IDOK\n",
                "--design on --command 32846 --command 57603"),
            0)
      << dir.read("err.txt");
  EXPECT_EQ(run("when dialog template 156 set 1104 \"guess\" press IDOK\n", "--design on"), 1);
  EXPECT_NE(dir.read("err.txt").find("The password is incorrect."), std::string::npos) << dir.read("err.txt");
  EXPECT_EQ(run("when dialog template 156 set 1104 \"s3cret\" press IDOK\n", "--design on"), 0) << dir.read("err.txt");

  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_start_buttons(&count);
  const std::string at_run = std::to_string(buttons[0].x + 5) + "," + std::to_string(buttons[0].y + 5);
  ASSERT_EQ(run("when dialog template 156 set 1104 \"s3cret\" press IDOK\n",
                "--command 57669 --click " + at_run + " --get Population"),
            0)
      << dir.read("err.txt");
  // The click asked for help and ran nothing.
  EXPECT_EQ(dir.read("out.txt"), "Population\tNA\n");
  const std::string err = dir.read("err.txt");
  EXPECT_NE(err.find("[help] " + dir.file("project/") + "Sample.hlp context 500\n"), std::string::npos) << err;
}

// The "..." beside Model, clicked in the designer's Properties pane: a
// model typed with its folder, relative to where the user stands, is copied
// into the project's MODEL folder and loaded; values answer from it, the
// saved project names it and keeps its toolset as it named it, and the
// player then runs the project on it. A model that is not there is named,
// and the dialog stays open for another.
TEST_F(DelvoHostRun, TheModelDialogTakesAModelFromWhereTheUserStands) {
  const std::string other = engine_folder() + "samples/analysis.qmf";
  if (!std::filesystem::exists(other)) GTEST_SKIP() << "the analysis sample is not built";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), model));
  std::string text = dir.read("project/Sample.qnp");
  const size_t section = text.find("[MODEL]\r\n");
  ASSERT_NE(section, std::string::npos);
  text.insert(section + 9, "toolset=mine.qts\r\n");
  dir.write("project/Sample.qnp", text);
  delvo_test::sample_project theirs;
  theirs.model_stem = "prey";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("theirs/"), other, theirs));
  const auto run = [&](const std::string& rules, const std::string& arguments) {
    dir.write("rules.txt", rules);
    const std::string command =
        "cd \"" + dir.path() + "\" && \"" + host + "\" --check-paint " + arguments + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string profile = dir.file("project/Sample.qnp");
  auto stored = [&](const char16_t* key) {
    char16_t value[260] = {};
    GetPrivateProfileStringW(u"MODEL", key, u"", value, 260, plat_utf8_to_utf16(profile).c_str());
    return plat_utf16_to_utf8(value);
  };

  EXPECT_EQ(run("when dialog template 152 set 1057 \"nowhere/prey.qpm\" press IDOK press IDCANCEL\n",
                "--type 2 --responder rules.txt project/Sample.qnp --button ..."),
            0)
      << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("[message box] The model file " + dir.file("nowhere/prey.qpm") + " was not found."),
            std::string::npos)
      << dir.read("err.txt");
  EXPECT_EQ(stored(u"model file"), "population.qpm");

  ASSERT_EQ(run("when dialog template 152 set 1057 \"theirs/MODEL/prey.qpm\" press IDOK\n",
                "--type 2 --responder rules.txt project/Sample.qnp --button ... --send \"MENU>RUN\" --get Prey"),
            0)
      << dir.read("err.txt");
  const std::string answered = dir.read("out.txt");
  EXPECT_EQ(answered.rfind("Prey\t", 0), 0u) << answered;
  EXPECT_EQ(answered.find("NA"), std::string::npos) << answered;
  EXPECT_TRUE(std::filesystem::exists(dir.file("project/MODEL/prey.qpm")));
  EXPECT_EQ(stored(u"model file"), "prey.qpm");
  EXPECT_EQ(stored(u"toolset"), "mine.qts");
  ASSERT_EQ(run("", "project/Sample.qnp --send \"MENU>RUN\" --get Prey"), 0) << dir.read("err.txt");
  EXPECT_EQ(dir.read("out.txt"), answered);
}

// --list-commands reads the host's menus and the library's own: every
// command it lists, chosen in turn in the designer in design mode, is done
// or refused as greyed, and none goes unhandled; a number no menu holds and
// nothing handles fails, naming it. Design Mode and Exit come last, as they
// leave design mode and close the frame.
TEST_F(DelvoHostRun, EveryListedCommandIsHandledOrDisabledInDesignMode) {
  ASSERT_EQ(std::system(("\"" + host + "\" --check-paint --list-commands > \"" + dir.file("list.txt") + "\" 2>&1").c_str()), 0)
      << dir.read("list.txt");
  const std::string list = dir.read("list.txt");
  for (const char* item : {"\n57603\tFile/Save\n", "\n32846\tTools/Protect screen...\n", "\n32819\tControl/Properties...\n",
                           "\n32950\tFiles/Add File...\n", "\n32906\tPlugin settings/Plugin Settings\n"})
    EXPECT_NE(list.find(item), std::string::npos) << item << " in\n" << list;
  std::vector<std::string> ids;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);)
    if (const size_t tab = line.find('\t'); tab != std::string::npos && std::isdigit(static_cast<unsigned char>(line[0])) &&
                                            std::find(ids.begin(), ids.end(), line.substr(0, tab)) == ids.end())
      ids.push_back(line.substr(0, tab));
  for (const char* last : {"32815", "57665"}) {
    ASSERT_NE(std::find(ids.begin(), ids.end(), last), ids.end()) << last << " in\n" << list;
    ids.erase(std::find(ids.begin(), ids.end(), last));
  }
  ids.insert(ids.end(), {"40000", "32815", "57665"});  // 40000: in no menu
  // With a help file, so that context help is enabled.
  delvo_test::sample_project spec;
  spec.extra_properties = "help file=Sample.hlp\r\n";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), model, spec));
  std::string commands;
  for (const std::string& id : ids) commands += " --command " + id;
  const int status = std::system(("\"" + host + "\" --check-paint --type 2 \"" + dir.file("project/Sample.qnp") + "\" --design on" +
                                  commands + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"")
                                     .c_str());
  const std::string err = dir.read("err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
  for (const std::string& id : ids)
    EXPECT_EQ(err.find("(" + id + ") was not handled\n") != std::string::npos, id == "40000") << id << "\n" << err;
  EXPECT_NE(err.find("delvo-host: 40000 (40000) was not handled\n"), std::string::npos) << err;
}

// The sample project's start screen shows its command buttons; a click on
// "Birth rate 5% and run" runs the model at that rate, and the button that
// asks which variable to follow makes the engine tell the screen view
// through its call-back window.
TEST_F(DelvoHostRun, TheStartScreenShowsItsButtonsAndAClickRunsOne) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_start_buttons(&count);
  ASSERT_EQ(count, 4);
  auto centre = [&](int i) {
    return std::to_string(buttons[i].x + buttons[i].width / 2) + "," + std::to_string(buttons[i].y + buttons[i].height / 2);
  };
  dir.write("rules.txt", "when dialog template 244 set 1718 \"Population\" press IDOK\n");
  const std::string command = "\"" + host + "\" --check-paint --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                              "Sample.qnp\" --png \"" + dir.file("start.png") + "\" --notices --click " + centre(1) +
                              " --get Population --click " + centre(3) + " --notices > \"" + dir.file("out.txt") +
                              "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  // The whole population run at 5% (the model's own rate, 4%, ends at 8330).
  EXPECT_EQ(dir.read("out.txt"), "engine notices\t0\nPopulation\t9635.14\nengine notices\t1\n");
  EXPECT_EQ(dir.read("err.txt"), "[dialog 244] Follow which variable?\n");  // the variable chooser, answered
  cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file("start.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(image, "delvo_host_start_screen", {24, 40}));
  cairo_surface_destroy(image);
}

// The sample as it ships (scripts and the graphs screen): its Scripts
// folder holds a line-language file, a JScript file and a VBScript file.
// Should the test's folder count as one others may write to, the question
// before its scripts run is answered Yes. The activation function sets a
// string variable; the slider sets the birth rate while it is enabled; the
// "Script functions" button runs a line-language function (a constant and
// a control property: the slider is disabled, so a click on it changes
// nothing) and a JScript function that sets a constant through the
// application object; "Graphs and tables" still opens its screen, whose
// "Run \"policy\" at 6%" runs the model. VBScript has no engine: its file
// gives its message and the rest still load.
TEST_F(DelvoHostRun, AProjectsScriptsRunFromItsStartScreen) {
  const std::string project = dir.file("scripted/");
  delvo_test::sample_project spec;
  spec.scripts = true;
  spec.graphs_screen = true;
  spec.vbscript_file = true;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  auto centre = [](const delvo_test::sample_button& b) {
    return std::to_string(b.x + b.width / 2) + "," + std::to_string(b.y + b.height / 2);
  };
  const delvo_test::sample_place slider = delvo_test::sample_start_slider();
  const std::string at_slider = std::to_string(slider.x + slider.width - 8) + "," + std::to_string(slider.y + slider.height / 2);
  int count = 0;
  const delvo_test::sample_button* graphs_screen = delvo_test::sample_graphs_screen_buttons(&count);
  ASSERT_EQ(count, 4);
  dir.write("script_rules.txt", "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n");
  const std::string command = "\"" + host + "\" --check-paint --responder \"" + dir.file("script_rules.txt") + "\" \"" + project +
                              "Sample.qnp\" --string greeting --get \"birth rate\" --click " + at_slider +
                              " --get \"birth rate\" --click " + centre(delvo_test::sample_script_button()) +
                              " --get \"birth rate\" --get \"normal life expectancy\" --click " + at_slider +
                              " --get \"birth rate\" --click " + centre(delvo_test::sample_graphs_button()) +
                              " --click " + centre(graphs_screen[2]) + " --get Population > \"" +
                              dir.file("script_out.txt") + "\" 2> \"" + dir.file("script_err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("script_err.txt");
  EXPECT_EQ(dir.read("script_out.txt"),
            "greeting\tscripts loaded\nbirth rate\t0.04\nbirth rate\t0.045\nbirth rate\t0.02\n"
            "normal life expectancy\t80\nbirth rate\t0.02\nPopulation\t15422.6\n");
  const std::string err = dir.read("script_err.txt");
  EXPECT_NE(err.find("[message box] Error creating script control!\n"), std::string::npos) << err;
}

// A start screen of every control type: it opens in delvo-host and, after a
// run, shows the engine's sketch view in the model view and its Graph tool
// of Population in the tool view. A click on a radio button sets the birth
// rate it stands for and the next run uses it; after that run the radio
// buttons follow the rate again (the model's own 4%: a run leaves the
// engine's working copy at the model's constants).
TEST_F(DelvoHostRun, AScreenOfEveryControlOpensWithTheEnginesViewsAndItsRadioButtonsFollowTheRuns) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.start_screen = false;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  {
    CScreenDoc doc;
    doc.GetScreenSettings()->fDefaultClr = 0;
    doc.GetScreenSettings()->FillColour = RGB(236, 233, 216);
    AddEveryControl(&doc);
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  int count = 0;
  const every_control_radio* radios = EveryControlRadios(&count);
  ASSERT_EQ(count, 3);
  const std::string third = std::to_string(radios[2].x + 40) + "," + std::to_string(radios[2].y + 10);
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --run 2 --png \"" + dir.file("first.png") +
                              "\" --click " + third + " --get \"birth rate\" --png \"" + dir.file("clicked.png") +
                              "\" --run 2 --get Population --png \"" + dir.file("second.png") + "\" > \"" +
                              dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  // The whole population run at 5% (the model's own rate, 4%, ends at 8330).
  EXPECT_EQ(dir.read("out.txt"), "birth rate\t0.05\nPopulation\t9635.14\n") << dir.read("err.txt");
  // Which radio marks show their dot (dark at the mark's centre).
  auto checked = [&](const std::string& png) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(png).c_str());
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<int> marks;
    for (int i = 0; i < count; ++i) {
      const uint32_t pixel =
          *reinterpret_cast<const uint32_t*>(data + (radios[i].y + 10) * stride + (radios[i].x + 9) * 4);
      marks.push_back(int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF) < 300 ? 1 : 0);
    }
    cairo_surface_destroy(image);
    return marks;
  };
  EXPECT_EQ(checked("first.png"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(checked("clicked.png"), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(checked("second.png"), (std::vector<int>{0, 1, 0}));
  cairo_surface_t* first = cairo_image_surface_create_from_png(dir.file("first.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(first, "delvo_host_every_control", {24, 40}));
  cairo_surface_destroy(first);
}


// The designer's host: on the sample project's start screen, in design
// mode, a slider is inserted, moved and sized with the tracker, two
// controls are aligned, a button is copied and pasted, another deleted
// after the question, the slider's Tab order set, a caption's text
// replaced, a rectangle and a line drawn, and the screen saved. The saved
// file reads back with that layout, and the screen looks the same as it
// did before it was saved when the project opens again.
TEST_F(DelvoHostRun, AScreenDesignedInTheDesignerHostIsSavedAndReloadsTheSame) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  dir.write("rules.txt",
            "when message box text \"Are you sure*\" press IDYES\n"
            "when dialog template 169 set 1147 \"7\" press IDOK\n"
            "when dialog template 160 set 1009 \"5%\" set 1011 \"five percent\" press 1017\n");
  const std::string designer =
      " --design on"
      " --command 32811 --click 300,300"           // a slider, placed at the click
      " --drag 290,290,310,310"                    // a rubber band round its corner selects it
      " --drag 320,297,370,322,420,347"            // its hatched border drags it, onto the grid
      " --drag 505,375,525,385,545,395"            // its bottom-right handle sizes it
      " --click 340,110 --click shift+450,370"     // the edit box, then the slider
      " --command 32829"                           // left edges to the slider's
      " --click 150,58 --key ctrl+c"               // the Run button copied
      " --rclick 560,200 --key ctrl+v"             // and pasted where the right button went
      " --click 150,226 --command 32820"           // the variable button deleted, after the question
      " --click 450,370 --command 32900"           // the slider's Tab order
      " --click 150,114 --command 32893"           // a caption's text replaced
      " --command 32842 --drag 560,300,630,360,700,420"
      " --command 32841 --drag 40,300,120,340,200,380"
      " --command 57603 --design off --click 700,550";
  const std::string command = "\"" + host + "\" --check-paint --type 2 --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                              "Sample.qnp\"" + designer + " --png \"" + dir.file("designed.png") + "\" > \"" +
                              dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("[message box] Are you sure you want to delete the selected item(s)?"),
            std::string::npos)
      << dir.read("err.txt");
  // The designer host found its property editor (and every other plug-in it
  // loads): no "Failed to load" box.
  EXPECT_EQ(dir.read("err.txt").find("Failed to load"), std::string::npos) << dir.read("err.txt");

  CScreenDoc saved;
  ASSERT_TRUE(saved.OpenDocumentFile(CString::FromUtf8(project + "SCREENS/Main.QNN"), 2));
  struct placed {
    int type;
    CRect rect;
    const char16_t* caption;
    int tab;
  };
  const placed expected[] = {
      {CTL_COMMANDBTN, CRect(40, 40, 260, 76), u"Run", 1},
      {CTL_COMMANDBTN, CRect(40, 96, 260, 132), u"Birth rate five percent and run", 2},
      {CTL_COMMANDBTN, CRect(40, 152, 260, 188), u"Birth rate 3% and run", 3},
      {CTL_SLIDER, CRect(300, 40, 530, 76), nullptr, 5},
      {CTL_EDITBOX, CRect(405, 100, 495, 122), nullptr, 6},
      {CTL_SLIDER, CRect(405, 345, 545, 395), nullptr, 7},
      {CTL_COMMANDBTN, CRect(560, 200, 780, 236), u"Run", 1},
  };
  CControlsArray& controls = saved.Controls();
  ASSERT_EQ(controls.GetSize(), INT_PTR(std::size(expected)));
  std::vector<int> ids;
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    CControl* c = controls[INT_PTR(i)];
    EXPECT_EQ(c->GetControlType(), expected[i].type);
    EXPECT_EQ(c->GetControlRect(), expected[i].rect);
    if (expected[i].caption) {
      EXPECT_EQ(c->m_prop.strWindowText, CString(expected[i].caption));
    }
    EXPECT_EQ(c->m_prop.nClipboardIndex, expected[i].tab);
    ids.push_back(c->nControlID);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());  // every control its own id
  CDrawObjsArray& shapes = saved.DrawObjects();
  ASSERT_EQ(shapes.GetSize(), 2);
  EXPECT_EQ(shapes[0]->m_nShape, DRAW_RECTANGLE);
  EXPECT_EQ(shapes[0]->m_position, CRect(700, 420, 560, 300));
  EXPECT_EQ(shapes[1]->m_nShape, DRAW_LINE);
  EXPECT_EQ(shapes[1]->m_position, CRect(200, 380, 40, 300));
  EXPECT_EQ(saved.GetScreenSettings()->GradientType, 1);

  // The project opened again shows what was designed.
  const std::string again = "\"" + host + "\" --check-paint --type 2 \"" + project + "Sample.qnp\" --click 700,550 --png \"" +
                            dir.file("reloaded.png") + "\" > \"" + dir.file("out2.txt") + "\" 2> \"" +
                            dir.file("err2.txt") + "\"";
  ASSERT_EQ(std::system(again.c_str()), 0) << dir.read("err2.txt");
  for (const char* png : {"designed.png", "reloaded.png"}) {
    SCOPED_TRACE(png);
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(png).c_str());
    EXPECT_TRUE(delvo_test::matches_golden(image, "delvo_host_designed_screen", {24, 40}));
    cairo_surface_destroy(image);
  }
}

// The designer's host places the control types that stand on their own
// libraries or ask first: a tab control, a table, and a graph of the newer
// kind after "New graph type?" is answered Yes. A right click on the tab
// control's strip opens the control's menu (once). The saved screen holds
// the three at their places with their default sizes.
TEST_F(DelvoHostRun, TheDesignerInsertsATabControlATableAndAGraphAndTheStripsRightClickOpensTheControlMenu) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  dir.write("rules.txt",
            "when message box text \"New graph type?\" press IDYES\n"
            "when menu menu 0\n");
  const std::string designer =
      " --design on"
      " --command 32865 --click 320,140"  // a tab control
      " --command 32896 --click 20,330"   // a table
      " --command 32807 --click 540,360"  // a graph, of the newer kind
      " --click 480,148 --rclick 480,148" // the tab control's strip, beside its tab
      " --command 57603 --design off";
  // --verbose: the menu's items below it.
  const std::string command = "\"" + host + "\" --check-paint --verbose --type 2 --responder \"" + dir.file("rules.txt") +
                              "\" \"" + project + "Sample.qnp\"" + designer + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                              dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  const std::string err = dir.read("err.txt");
  EXPECT_NE(err.find("[message box] New graph type?"), std::string::npos) << err;
  size_t menus = 0;
  for (size_t at = err.find("[menu"); at != std::string::npos; at = err.find("[menu", at + 1)) ++menus;
  EXPECT_EQ(menus, 1u) << err;
  EXPECT_NE(err.find("[menu 130]\n  Cu&t"), std::string::npos) << err;

  CScreenDoc saved;
  ASSERT_TRUE(saved.OpenDocumentFile(CString::FromUtf8(project + "SCREENS/Main.QNN"), 2));
  struct placed {
    int type;
    CRect rect;
  };
  const placed expected[] = {
      {CTL_TABCONTROL, CRect(CPoint(320, 140), CSize(250, 200))},
      {CTL_TABLE, CRect(CPoint(20, 330), CSize(286, 225))},
      {CTL_DELVOGRAPH, CRect(CPoint(540, 360), CSize(250, 200))},
  };
  CControlsArray& controls = saved.Controls();
  ASSERT_GE(controls.GetSize(), INT_PTR(std::size(expected)));
  const INT_PTR first = controls.GetSize() - INT_PTR(std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    CControl* c = controls[first + INT_PTR(i)];
    EXPECT_EQ(c->GetControlType(), expected[i].type);
    EXPECT_EQ(c->GetControlRect(), expected[i].rect);
  }
}

// A chart graph placed in the designer keeps the heading it shows ("Delvo
// Graph") however the designer goes on: saved with design mode on, or after
// design mode was switched on and off again, the player shows the graph as
// it showed it after the first save. Design mode changes nothing saved.
TEST_F(DelvoHostRun, AChartGraphsHeadingSurvivesDesignModeAndASave) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  dir.write("rules.txt", "when message box text \"New graph type?\" press IDYES\n");
  const std::string screen = "project/SCREENS/Main.QNN";
  const CRect graph(CPoint(300, 250), CSize(250, 200));
  auto run = [&](const std::string& args) {
    const std::string command = "\"" + host + "\" " + args + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                                dir.file("err.txt") + "\"";
    return std::system(command.c_str());
  };
  // The player's picture of the graph.
  auto shown = [&](const std::string& name) {
    EXPECT_EQ(run("\"" + project + "Sample.qnp\" --png \"" + dir.file(name + ".png") + "\""), 0) << dir.read("err.txt");
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(name + ".png").c_str());
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, graph.Width(), graph.Height());
    cairo_t* cr = cairo_create(cut);
    cairo_set_source_surface(cr, image, -graph.left, -graph.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return cut;
  };
  const std::string designer = "--type 2 --responder \"" + dir.file("rules.txt") + "\" \"" + project + "Sample.qnp\" ";
  ASSERT_EQ(run(designer + "--design on --command 32807 --click " + std::to_string(graph.left) + "," +
                std::to_string(graph.top) + " --command 57603"),
            0)
      << dir.read("err.txt");
  const std::string placed = dir.read(screen);
  cairo_surface_t* first = shown("placed");
  EXPECT_TRUE(delvo_test::matches_golden(first, "delvo_host_new_chart_graph", {24, 40}));
  cairo_surface_destroy(first);
  const struct {
    const char* name;
    const char* actions;
  } rows[] = {
      {"saved in design mode", "--design on --command 57603"},
      {"saved after design mode", "--design on --design off --command 57603"},
      {"saved twice after design mode", "--design on --design off --command 57603 --design on --design off --command 57603"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    dir.write(screen, placed);
    ASSERT_EQ(run(designer + r.actions), 0) << dir.read("err.txt");
    cairo_surface_t* again = shown("again");
    EXPECT_TRUE(delvo_test::matches_golden(again, "delvo_host_new_chart_graph", {24, 40}));
    cairo_surface_destroy(again);
  }
}

// Switching design mode on and off in the designer host, as a display shows
// it: the paint check finds the screen's controls drawn after each switch
// (the screen's background is painted over them), and the pictures taken
// after the switches, being what the display has, show every button.
TEST_F(DelvoHostRun, DesignModeSwitchesShowTheControlsOnADisplay) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const std::string command = "\"" + host + "\" --check-paint --type 2 \"" + project + "Sample.qnp\" --png \"" +
                              dir.file("before.png") + "\" --design on --design off --png \"" + dir.file("after.png") +
                              "\" > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  EXPECT_EQ(dir.read("err.txt").find("paint check"), std::string::npos) << dir.read("err.txt");
  cairo_surface_t* before = cairo_image_surface_create_from_png(dir.file("before.png").c_str());
  cairo_surface_t* after = cairo_image_surface_create_from_png(dir.file("after.png").c_str());
  ASSERT_EQ(cairo_image_surface_get_width(before), cairo_image_surface_get_width(after));
  ASSERT_EQ(cairo_image_surface_get_height(before), cairo_image_surface_get_height(after));
  const int stride = cairo_image_surface_get_stride(before);
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(before), cairo_image_surface_get_data(after),
                        size_t(stride) * size_t(cairo_image_surface_get_height(before))),
            0);
  cairo_surface_destroy(before);
  cairo_surface_destroy(after);
}

// The choosing controls in the runtime player: a drop list and a list box
// on the birth rate and a check button on the initial population, each
// chosen with the mouse, set the engine's working copy to what their records
// say (the list follows the drop list's choice); after a run, which goes back
// to the model's constants, all three show what they showed before any
// choice.
TEST_F(DelvoHostRun, ChoicesOfCheckListAndDropListSetTheirValuesAndFollowTheNextRun) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.start_screen = false;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  const CRect check_at(10, 10, 160, 30), list_at(10, 50, 210, 114), drop_at(10, 130, 210, 152);
  {
    CScreenDoc doc;
    int id = 500;
    auto* check = new CCheckButton;
    check->PlaceAt(check_at.TopLeft());
    check->nWidth = check_at.Width();
    check->nHeight = check_at.Height();
    check->m_prop.strWindowText = u"One first settler";
    check->m_check.strParameter = u"initial population";
    const struct {
      float value;
      const char16_t* name;
    } rates[] = {{0.03f, u"Low (3%)"}, {0.04f, u"Usual (4%)"}, {0.05f, u"High (5%)"}};
    auto* list = new CDelvoListBox(list_at.TopLeft());
    list->nWidth = list_at.Width();
    list->nHeight = list_at.Height();
    list->m_prop.dwStyle &= ~static_cast<DWORD>(LBS_MULTIPLESEL);
    list->m_list.strParameter = u"birth rate";
    auto* drop = new CDropList;
    drop->PlaceAt(drop_at.TopLeft());
    drop->nWidth = drop_at.Width();
    drop->nHeight = 100;  // with its list dropped
    drop->m_list.strParameter = u"birth rate";
    for (const auto& r : rates) {
      list->m_list.AddItem(r.value, r.name, new PROP_FONT);
      drop->m_list.AddItem(r.value, r.name, new PROP_FONT);
    }
    for (CControl* c : std::initializer_list<CControl*>{check, list, drop}) {
      c->SetControlId(id++);
      doc.AddControl(c);
    }
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  dir.write("rules.txt", "when combo drop-down choose 0 2\n");  // "High (5%)"
  const auto png = [&](const char* name) { return " --png \"" + dir.file(name) + "\""; };
  const std::string actions = png("start.png") +
                              " --click 100,140 --get \"birth rate\""  // the drop list's "High (5%)"
                              " --click 60,54 --get \"birth rate\""                          // the list's first row
                              " --click 20,20 --get \"initial population\"" +                 // the check button
                              png("chosen.png") + " --run 2 --get \"birth rate\" --get \"initial population\"" +
                              png("after.png");
  const std::string command = "\"" + host + "\" --check-paint --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                              "Sample.qnp\"" + actions + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                              dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  EXPECT_EQ(dir.read("out.txt"),
            "birth rate\t0.05\nbirth rate\t0.03\ninitial population\t1\nbirth rate\t0.04\ninitial population\t1000\n")
      << dir.read("err.txt");
  // The pixels of a control's rectangle in a picture.
  const auto pixels = [&](const char* name, const CRect& r) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(name).c_str());
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    cairo_surface_destroy(image);
    return out;
  };
  for (const CRect& r : {check_at, list_at, drop_at}) {
    SCOPED_TRACE(r.top);
    EXPECT_NE(pixels("chosen.png", r), pixels("start.png", r));
    EXPECT_EQ(pixels("after.png", r), pixels("start.png", r));
  }
}

// A screen of graph controls (line, bar, stacked area, pie) shows the run
// after it; after a second run under another name every graph redraws with
// both runs (the pie shows the first run's values only).
TEST_F(DelvoHostRun, GraphsShowTheRunAndRedrawWithBothRunsAfterASecond) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.start_screen = false;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  {
    CScreenDoc doc;
    struct graph_place {
      int type;
      std::vector<const char16_t*> variables;
      int x, y;
    };
    const graph_place places[] = {
        {GRAPH_LINE, {u"Population"}, 5, 5},
        {GRAPH_VERTICAL_BAR, {u"births", u"deaths"}, 400, 5},
        {GRAPH_STACKED_AREA, {u"births", u"deaths"}, 5, 290},
        {GRAPH_PIE, {u"births", u"deaths"}, 400, 290},
    };
    int id = 500;
    for (const graph_place& p : places) {
      auto* graph = new CGraphObj(CPoint(p.x, p.y));
      graph->SetControlId(id++);
      graph->nWidth = 390;
      graph->nHeight = 275;
      graph->settings.nType = p.type;
      for (const char16_t* v : p.variables) graph->settings.arrSeries.Add(new PROP_GRAPH_ROW(v, 0, 1));
      doc.AddControl(graph);
    }
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --run 2 --png \"" + dir.file("one.png") +
                              "\" --send \"SIMULATE>RUNNAME|policy\" --send \"SIMULATE>SETVAL|birth rate=0.06\" --run 2" +
                              " --png \"" + dir.file("two.png") + "\" > \"" + dir.file("out.txt") + "\" 2> \"" +
                              dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  for (const char* name : {"one", "two"}) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(std::string(name) + ".png").c_str());
    EXPECT_TRUE(delvo_test::matches_golden(image, std::string("delvo_host_graphs_") + name, {24, 40}));
    cairo_surface_destroy(image);
  }
}

// A graph and a chart graph as a designer inserts them (250 by 200) show a
// run readably: each plot keeps at least half the control's width, the
// legend goes under the plot when it would take more, and axis labels that
// would overlap are thinned.
TEST_F(DelvoHostRun, GraphsAtTheirInsertedSizeStayReadable) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.start_screen = false;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  {
    CScreenDoc doc;
    auto* graph = new CGraphObj(CPoint(5, 5));
    graph->SetControlId(500);
    graph->settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Population", 0, 1));
    doc.AddControl(graph);
    auto* chart_graph = new CDelvoGraph(CPoint(265, 5));
    chart_graph->SetControlId(501);
    for (const char16_t* v : {u"births", u"deaths"}) {
      auto* row = new PROP_GRAPH_ROW(v, 0, 1);
      row->strXParameter = u"Time";
      chart_graph->settings.arrSeries.Add(row);
    }
    doc.AddControl(chart_graph);
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --run 2 --png \"" +
                              dir.file("run.png") + "\" > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file("run.png").c_str());
  cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 520, 210);
  cairo_t* cr = cairo_create(cut);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  EXPECT_TRUE(delvo_test::matches_golden(cut, "delvo_host_default_size_graphs", {24, 40}));
  cairo_surface_destroy(cut);
}

// A designer host shows the Files and Properties panes beside the screen;
// a plug-in host without a project shows the plug-in's banner.
TEST_F(DelvoHostRun, ADesignerSeesThePanesAndAPluginItsBanner) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const std::string designer = "\"" + host + "\" --check-paint --type 2 \"" + project + "Sample.qnp\" --png-window \"" +
                               dir.file("designer.png") + "\" > \"" + dir.file("out.txt") + "\" 2> \"" +
                               dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(designer.c_str()), 0) << dir.read("err.txt");
  cairo_surface_t* window = cairo_image_surface_create_from_png(dir.file("designer.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(window, "delvo_host_designer_panes", {24, 40}));
  cairo_surface_destroy(window);
  const std::string plugin = "\"" + host + "\" --check-paint --type 3 --png \"" + dir.file("banner.png") + "\" > \"" +
                             dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(plugin.c_str()), 0) << dir.read("err.txt");
  cairo_surface_t* banner = cairo_image_surface_create_from_png(dir.file("banner.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(banner, "delvo_host_plugin_banner", {24, 40}));
  cairo_surface_destroy(banner);
}

// The sample project's graphs screen, reached from the start screen's
// button: after a run its line graph, its chart graph of births over deaths
// as high-low bars and its table show the run; after a second run named
// policy (birth rate 6%) the graphs redraw with both runs and the table
// gains a column per variable for the second run; after a sensitivity run
// the sensitivity graph shows its bands of Population.
TEST_F(DelvoHostRun, TheSampleGraphsScreenShowsARunAndRedrawsWithBothAfterASecond) {
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.graphs_screen = true;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  auto centre = [](const delvo_test::sample_button& b) {
    return std::to_string(b.x + b.width / 2) + "," + std::to_string(b.y + b.height / 2);
  };
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_graphs_screen_buttons(&count);
  ASSERT_EQ(count, 4);
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --click " +
                              centre(delvo_test::sample_graphs_button()) + " --click " + centre(buttons[1]) +
                              " --get Population --png \"" + dir.file("one.png") + "\" --click " + centre(buttons[2]) +
                              " --get Population --png \"" + dir.file("two.png") + "\" --click " + centre(buttons[3]) +
                              " --png \"" + dir.file("three.png") + "\" --click " + centre(buttons[0]) +
                              " --png \"" + dir.file("back.png") + "\" > \"" + dir.file("out.txt") + "\" 2> \"" +
                              dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  // The model's own 4% ends at 8330; the policy run at 6% ends higher.
  EXPECT_EQ(dir.read("out.txt"), "Population\t8330.12\nPopulation\t11068.8\n") << dir.read("err.txt");
  for (const char* name : {"one", "two", "three"}) {
    SCOPED_TRACE(name);
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(std::string(name) + ".png").c_str());
    EXPECT_TRUE(delvo_test::matches_golden(image, std::string("delvo_host_sample_graphs_") + name, {24, 40}));
    cairo_surface_destroy(image);
  }
  // "Back to the start" shows the start screen again.
  cairo_surface_t* back = cairo_image_surface_create_from_png(dir.file("back.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(back, "delvo_host_sample_start", {24, 40}));
  cairo_surface_destroy(back);
}

// The player's frame dragged larger by its bottom-right corner, twice, and
// back smaller, by the mouse's own input under the paint check: the area
// each drag opens and the strip where the edge was are painted as a full
// repaint paints them, where the frame left the earlier edges drawn across
// the new area.
TEST_F(DelvoHostRun, AFrameGrownAndShrunkByItsCornerPaintsWhatItOpens) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  // The player's frame is 800 x 600; its bottom-right corner, 2 pixels in,
  // in the client area's coordinates.
  RECT edges{0, 0, 0, 0};
  AdjustWindowRectEx(&edges, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int client_width = 800 - int(edges.right - edges.left), client_height = 600 - int(edges.bottom - edges.top);
  int x = 800 + int(edges.left) - 2, y = 600 + int(edges.top) - 2;
  std::string actions;
  for (const POINT by : {POINT{60, 40}, POINT{50, 30}, POINT{-90, -60}}) {
    actions += " --drag " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + by.x / 2) + "," +
               std::to_string(y + by.y / 2) + "," + std::to_string(x + by.x) + "," + std::to_string(y + by.y);
    x += by.x;
    y += by.y;
  }
  const std::string command = "\"" + host + "\" --check-paint \"" + project + "Sample.qnp\"" + actions +
                              " --png-window \"" + dir.file("frame.png") + "\" > \"" + dir.file("out.txt") + "\" 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");
  EXPECT_EQ(dir.read("out.txt").find("paint check"), std::string::npos) << dir.read("out.txt");
  // The frame kept the size the last drag left it.
  cairo_surface_t* frame = cairo_image_surface_create_from_png(dir.file("frame.png").c_str());
  ASSERT_EQ(cairo_surface_status(frame), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(frame), client_width + 20);
  EXPECT_EQ(cairo_image_surface_get_height(frame), client_height + 10);
  cairo_surface_destroy(frame);
}

// The slider's thumb (birth rate 0.04, at x 393) dragged past either end of
// the slider in one gesture, as a hand drags it: the press takes the
// capture, so the moves that leave the slider still go to it, and the
// value stops at that end.
TEST_F(DelvoHostRun, ASliderDraggedPastItsEndStopsThere) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const struct {
    const char* drag;
    const char* value;
  } table[] = {{"393,52,250,52", "0"}, {"393,52,450,52,700,52", "0.1"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.drag);
    const std::string command = "\"" + host + "\" \"" + project + "Sample.qnp\" --drag " + row.drag +
                                " --get \"birth rate\" > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
    EXPECT_EQ(dir.read("out.txt"), std::string("birth rate\t") + row.value + "\n") << dir.read("err.txt");
  }
}

}  // namespace

// What the command line tells the user, case by case: a missing model for
// delvosim-info, a missing packaged model named with this system's
// separators, a project file cut short named as such, one line for every
// dialog shown, what the library asked told before what followed it, and a
// model the designer chose refused for not being packaged.
TEST_F(DelvoHostRun, TheProgramsSayWhatHappenedOneLineEachInTheOrderItHappened) {
  const std::string info = engine_folder() + "delvosim-info";
  delvo_test::sample_project with_scripts;
  with_scripts.scripts = true;
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("scripts/"), model, with_scripts));
  // A folder others may write to: its scripts run only when the user says so.
  std::filesystem::permissions(dir.file("scripts"), std::filesystem::perms::all);
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("no_model/"), model));
  std::filesystem::remove(dir.file("no_model/MODEL/population.qpm"));
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("cut/"), model));
  std::filesystem::resize_file(dir.file("cut/Sample.qnp"), 150);
  const std::string cut_bytes = dir.read("cut/Sample.qnp");
  dir.write("rules.txt", "when message box text \"*scripts*\" press IDYES\n");
  // A model that is not packaged, chosen in the designer's model dialog.
  std::filesystem::copy_file(model, dir.file("plain.qmf"));
  dir.write("plain.txt", "when dialog template 152 set 1057 \"" + dir.file("plain.qmf") + "\" press IDOK\n");
  struct row {
    std::string command;
    int status;
    std::vector<std::string> said;  // on standard error, in this order
  };
  const std::string rules = " --responder \"" + dir.file("rules.txt") + "\" ";
  const row table[] = {
      {"\"" + info + "\" \"" + dir.file("nothere.qmf") + "\"", 1,
       {"delvosim-info: the model file \"" + dir.file("nothere.qmf") + "\" does not exist\n"}},
      {"\"" + host + "\" \"" + dir.file("no_model/Sample.qnp") + "\"", 1,
       {"[message box] The model file " + dir.file("no_model/MODEL/population.qpm") + " was not found.\n"}},
      {"\"" + host + "\" \"" + dir.file("cut/Sample.qnp") + "\"", 1,
       {"[message box] The project file " + dir.file("cut/Sample.qnp") +
        " is incomplete: its [SCREENS] section is missing.\n"}},
      {"\"" + host + "\"" + rules + "\"" + dir.file("scripts/Sample.qnp") + "\" --get \"no such name\"", 1,
       {"[message box] The project in", "Run its scripts?\n", "delvo-host: no value of no such name"}},
      {"\"" + host + "\" --type 2 --new \"" + dir.file("new/My.qnp") + "\" --button ...", 0, {"[dialog 152] "}},
      {"\"" + host + "\" --type 2 --responder \"" + dir.file("plain.txt") + "\" --new \"" + dir.file("plain/My.qnp") +
           "\" --button ...",
       1,
       {"[dialog 152] ", "[message box] Delvo now only opens packaged Trevik models (.qpm).",
        "delvo-host: the model chosen was refused\n"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.command);
    const int status = std::system((r.command + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, r.status);
    const std::string err = dir.read("err.txt");
    size_t at = 0;
    for (const std::string& text : r.said) {
      at = err.find(text, at);
      ASSERT_NE(at, std::string::npos) << "\"" << text << "\" missing or out of order in:\n" << err;
    }
    EXPECT_EQ(err.find('\\'), std::string::npos) << err;
    EXPECT_EQ(err.find("] \n"), std::string::npos) << "an empty event line:\n" << err;
  }
  EXPECT_EQ(dir.read("cut/Sample.qnp"), cut_bytes) << "the cut project file was written";
}
