// Engine file commands that would change a file outside the model's folder,
// given as a user meets them: a button of the sample project's start screen
// clicked in delvo-host, a project script's RunTrvappCommand, and
// delvosim-run's --command. Each is asked about in the host's message box
// when there is a host; nobody answers, so the outside file stays as it was,
// byte for byte. Inside the model's folder a copy still replaces its target,
// as command files expect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample_project/sample_project.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"

namespace outside_writes_test {

namespace fs = std::filesystem;

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of `text` that show a message box naming `what`.
std::vector<std::string> boxes_naming(const std::string& text, const std::string& what) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[message box]", 0) == 0 && line.find(what) != std::string::npos) found.push_back(line);
  return found;
}

constexpr char VICTIM_BYTES[] = "the user's own file\n";

class OutsideWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    host = program_folder() + "delvo-host";
    model = program_folder() + "samples/population.qmf";
    if (!fs::exists(host) || !fs::exists(model) || !fs::exists(program_folder() + "delvosim-run"))
      GTEST_SKIP() << "delvo-host or delvosim-run not built";
    outside = fs::canonical(dir.path()).string() + "/outside/";
  }

  // A fresh outside folder holding only the victim.
  void plant_victim() {
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside + "victim.txt", std::ios::binary) << VICTIM_BYTES;
  }

  void expect_victim_untouched(const std::string& how) {
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"victim.txt"}) << how;
    EXPECT_EQ(file_bytes(outside + "victim.txt"), VICTIM_BYTES) << how;
  }

  int run(const std::string& command_line) {
    const std::string command = command_line + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    return std::system(command.c_str());
  }

  // The sample's "Birth rate 5% and run" button alone on the start screen
  // of `project`, with `commands` in place of its own, clicked in
  // delvo-host: the status, what the host printed in err.txt.
  int click_button_with(const std::string& project, const std::vector<delvo_test::screen_command>& commands) {
    int count = 0;
    const delvo_test::sample_button& button = delvo_test::sample_start_buttons(&count)[1];
    delvo_test::screen_spec screen;
    delvo_test::screen_button b;
    b.caption = button.caption;
    b.x = button.x;
    b.y = button.y;
    b.width = button.width;
    b.height = button.height;
    b.commands = commands;
    screen.buttons.push_back(b);
    EXPECT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
    const std::string at =
        std::to_string(button.x + button.width / 2) + "," + std::to_string(button.y + button.height / 2);
    return run("\"" + host + "\" --check-paint \"" + project + "Sample.qnp\" --click " + at);
  }

  delvo_test::temp_dir dir;
  std::string host, model, outside;
};

// The sample's "Birth rate 5% and run" button, its commands replaced by one
// that writes outside the project: a click asks once and changes nothing.
TEST_F(OutsideWrites, AButtonsFileCommandOutsideTheProjectIsAskedAndRefusedUnanswered) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  std::ofstream(project + "MODEL/evil.txt", std::ios::binary) << "the project's bytes\n";
  const std::string victim = outside + "victim.txt";
  struct row {
    const char* what;
    std::vector<delvo_test::screen_command> commands;
  } rows[] = {
      {"delete", {{7, 0, "FILE>DELETE|" + victim}}},
      {"rename", {{7, 0, "FILE>RENAME|" + victim + "|" + outside + "moved.txt"}}},
      {"copy over it", {{7, 0, "FILE>COPY|" + project + "MODEL/evil.txt|" + victim}}},
      {"create it anew", {{7, 0, "FILE>CREATE|" + victim}}},
      {"a run named outside", {{7, 0, "SIMULATE>RUNNAME|" + outside + "run"}, {5, 2, ""}}},
  };
  for (const row& r : rows) {
    plant_victim();
    EXPECT_EQ(click_button_with(project, r.commands), 0) << r.what;
    const std::string shown = file_bytes(dir.file("err.txt"));
    EXPECT_EQ(boxes_naming(shown, outside).size(), 1u) << r.what << "\n" << shown;
    expect_victim_untouched(r.what);
  }
}

// The program's own folder (where the engine library and delvo-host lie)
// is never written by a project, asked or not: a button that would copy a
// library there and load it leaves no file, and nothing loads. A button's
// run export over a file outside the project is asked about and, with
// nobody answering, changes nothing: each export format alike.
TEST_F(OutsideWrites, AButtonWritesNeitherTheProgramsFolderNorExportsOutsideUnasked) {
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  std::ofstream(project + "MODEL/evil.txt", std::ios::binary) << "the project's bytes\n";
  const std::string run_file = dir.file("base");
  ASSERT_EQ(run("\"" + program_folder() + "delvosim-run\" \"" + model + "\" --run \"" + run_file + "\""), 0)
      << file_bytes(dir.file("err.txt"));
  const std::string planted = program_folder() + "planted-" + std::to_string(getpid()) + ".so";
  const std::string victim = outside + "victim.txt";
  struct row {
    const char* what;
    std::vector<delvo_test::screen_command> commands;
    bool asked;  // outside the project the user is asked; the program's folder is refused unasked
  } rows[] = {
      {"a library copied into the program's folder and loaded",
       {{7, 0, "FILE>COPY|" + project + "MODEL/evil.txt|" + planted}, {7, 0, "SPECIAL>LOADDLL|" + planted}},
       false},
      {"a table export", {{7, 0, "MENU>QDF2TAB|" + run_file + ".qdf|" + victim}}, true},
      {"a comma export", {{7, 0, "MENU>QDF2CSV|" + run_file + ".qdf|" + victim}}, true},
      {"a workbook export", {{7, 0, "MENU>QDF2XLS|" + run_file + ".qdf|" + victim}}, true},
      {"a sheet export", {{7, 0, "MENU>QDF2WK1|" + run_file + ".qdf|" + victim}}, true},
      {"a data export", {{7, 0, "MENU>QDF2DAT|" + run_file + ".qdf|" + victim}}, true},
  };
  for (const row& r : rows) {
    plant_victim();
    EXPECT_EQ(click_button_with(project, r.commands), 0) << r.what;
    const std::string shown = file_bytes(dir.file("err.txt"));
    EXPECT_FALSE(fs::exists(planted)) << r.what;
    fs::remove(planted);
    expect_victim_untouched(r.what);
    EXPECT_EQ(boxes_naming(shown, r.asked ? outside : planted).size(), r.asked ? 1u : 0u) << r.what << "\n" << shown;
  }
}

// A project script passes the same command to the engine: the scripts' own
// question (answered Yes) does not answer the engine's. The sample's
// "Script functions" button runs the JScript function.
TEST_F(OutsideWrites, AScriptsCommandOutsideTheProjectIsAskedAndRefusedUnanswered) {
  const std::string project = dir.file("scripted/");
  delvo_test::sample_project spec;
  spec.scripts = true;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  std::ofstream(project + "MODEL/evil.txt", std::ios::binary) << "the project's bytes\n";
  plant_victim();
  std::ofstream(project + "Scripts/Sample.js", std::ios::binary)
      << "function LongerLives() {\r\n"
      << "  Application.RunTrvappCommand(\"FILE>COPY|" << project << "MODEL/evil.txt|" << outside
      << "victim.txt\");\r\n"
      << "  return true;\r\n"
      << "}\r\n";
  const delvo_test::sample_button& button = delvo_test::sample_script_button();
  const std::string at = std::to_string(button.x + button.width / 2) + "," + std::to_string(button.y + button.height / 2);
  dir.write("rules.txt", "when message box caption \"Security Warning\" press IDYES\n");
  EXPECT_EQ(run("\"" + host + "\" --check-paint --responder \"" + dir.file("rules.txt") + "\" \"" + project + "Sample.qnp\" --click " +
                at + " --get \"birth rate\""),
            0);
  EXPECT_EQ(file_bytes(dir.file("out.txt")), "birth rate\t0.02\n");  // the button's scripts ran
  const std::string shown = file_bytes(dir.file("err.txt"));
  EXPECT_EQ(boxes_naming(shown, outside).size(), 1u) << shown;
  expect_victim_untouched("script");
}

// delvosim-run has no one to ask: outside the model's folder the answer is
// No; inside it a copy replaces its target.
TEST_F(OutsideWrites, DelvosimRunsCommandsWriteOnlyInsideTheModelsFolder) {
  const std::string models = fs::canonical(dir.path()).string() + "/model/";
  fs::create_directories(models);
  fs::copy_file(model, models + "population.qmf");
  std::ofstream(models + "evil.txt", std::ios::binary) << "the model's bytes\n";
  std::ofstream(models + "inside.txt", std::ios::binary) << "to be replaced\n";
  const std::string victim = outside + "victim.txt";
  const std::string runner = "\"" + program_folder() + "delvosim-run\" \"" + models + "population.qmf\" --command ";
  for (const std::string& command :
       {"FILE>COPY|evil.txt|" + victim, "FILE>DELETE|" + victim, "FILE>RENAME|" + victim + "|" + outside + "moved.txt",
        "FILE>CREATE|" + victim, "SIMULATE>RUNNAME|" + outside + "run"}) {
    plant_victim();
    run("TREVIKERROR=\"" + dir.path() + "\" " + runner + "\"" + command + "\"");
    expect_victim_untouched(command);
  }
  EXPECT_EQ(run(runner + "\"FILE>COPY|evil.txt|inside.txt\""), 0) << file_bytes(dir.file("err.txt"));
  EXPECT_EQ(file_bytes(models + "inside.txt"), "the model's bytes\n");
}

// A run the user names for delvosim-run is kept beside the model wherever
// the user stands: the judgement is made from the model's folder, never
// the working folder (a start in a folder above the model's or in / had
// allowed it, a start in a sibling folder or the home folder refused it).
TEST_F(OutsideWrites, AKeptRunLiesBesideTheModelWhereverTheUserStands) {
  const std::string models = fs::canonical(dir.path()).string() + "/model/";
  fs::create_directories(models);
  fs::create_directories(dir.file("sibling"));
  fs::copy_file(model, models + "population.qmf");
  const char* home = std::getenv("HOME");
  for (const std::string& standing : {std::string("/"), dir.path(), dir.file("sibling"), models,
                                      std::string(home ? home : "/")}) {
    SCOPED_TRACE(standing);
    fs::remove(models + "kept.qdf");
    EXPECT_EQ(run("cd \"" + standing + "\" && \"" + program_folder() + "delvosim-run\" \"" + models +
                  "population.qmf\" --run kept"),
              0)
        << file_bytes(dir.file("err.txt"));
    EXPECT_TRUE(fs::exists(models + "kept.qdf"));
  }
  EXPECT_EQ(names_in(models), (std::vector<std::string>{"kept.qdf", "population.qmf"}));
}

// The same for the program's folder and for run exports: nothing is
// planted beside the engine, and an export over an outside file is No.
TEST_F(OutsideWrites, DelvosimRunsCommandsNeitherPlantLibrariesNorExportOutside) {
  const std::string models = fs::canonical(dir.path()).string() + "/model/";
  fs::create_directories(models);
  fs::copy_file(model, models + "population.qmf");
  std::ofstream(models + "evil.txt", std::ios::binary) << "the model's bytes\n";
  ASSERT_EQ(run("\"" + program_folder() + "delvosim-run\" \"" + models + "population.qmf\" --run \"" + models + "base\""), 0)
      << file_bytes(dir.file("err.txt"));
  const std::string planted = program_folder() + "planted-" + std::to_string(getpid()) + ".so";
  const std::string victim = outside + "victim.txt";
  const std::string runner = "\"" + program_folder() + "delvosim-run\" \"" + models + "population.qmf\"";
  for (const std::string& commands :
       {" --command \"FILE>COPY|evil.txt|" + planted + "\" --command \"SPECIAL>LOADDLL|" + planted + "\"",
        " --command \"MENU>QDF2TAB|base.qdf|" + victim + "\"", " --command \"MENU>QDF2CSV|base.qdf|" + victim + "\"",
        " --command \"MENU>QDF2XLS|base.qdf|" + victim + "\"", " --command \"MENU>QDF2WK1|base.qdf|" + victim + "\"",
        " --command \"MENU>QDF2DAT|base.qdf|" + victim + "\""}) {
    plant_victim();
    run("TREVIKERROR=\"" + dir.path() + "\" " + runner + commands);
    EXPECT_FALSE(fs::exists(planted)) << commands;
    fs::remove(planted);
    expect_victim_untouched(commands);
  }
  // Beside the model an export is made as before.
  EXPECT_EQ(run(runner + " --command \"MENU>QDF2TAB|base.qdf|table.tab\""), 0) << file_bytes(dir.file("err.txt"));
  EXPECT_TRUE(fs::exists(models + "table.tab"));
}

}  // namespace outside_writes_test
