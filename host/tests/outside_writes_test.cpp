// Engine file commands that would change a file outside the model's folder,
// given as a user meets them: a button of the sample project's start screen
// clicked in delvo-host, a project script's RunTrvappCommand, and
// delvosim-run's --command. Each is asked about in the host's message box
// when there is a host; nobody answers, so the outside file stays as it was,
// byte for byte. Inside the model's folder a copy still replaces its target,
// as command files expect.
#include <gtest/gtest.h>

#include <sys/wait.h>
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

  // The host ended with status 1, saying that the button's command failed.
  void expect_button_failed(int status, const std::string& how) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << how;
    EXPECT_NE(file_bytes(dir.file("err.txt")).find("delvo-host: a command of the button failed\n"), std::string::npos)
        << how;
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
    expect_button_failed(click_button_with(project, r.commands), r.what);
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
    expect_button_failed(click_button_with(project, r.commands), r.what);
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

// Every file below `folder` with its bytes, links as where they lead.
std::vector<std::string> contents_of(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(e.path(), folder).string();
    if (e.is_symlink()) line += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) line += "\n" + file_bytes(e.path().string());
    found.push_back(line);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A project that takes another project's model folder for its own, by a
// "[MODEL] dir" that climbs out or by a MODEL folder that is a link to it,
// kept under the temporary folder or in a private folder: it is refused,
// saying which folder or model, before a button's copy and library load, a
// script's copy or a run can reach the other project, and nobody is asked.
TEST_F(OutsideWrites, AProjectsModelFolderOutsideItIsRefusedByName) {
  std::string temporary = (fs::temp_directory_path() / "delvo-climb-XXXXXX").string();
  ASSERT_NE(mkdtemp(temporary.data()), nullptr);
  struct place {
    const char* what;
    std::string root;
  } places[] = {{"under the temporary folder", temporary + "/"}, {"in a private folder", dir.path()}};
  struct way {
    const char* what;
    bool link;
    const char* refusal;  // what the refusal names
  } ways[] = {{"a model folder that climbs out", false, "..\\other\\MODEL"},
              {"a model folder that is a link out", true, "lies outside the project's folder"}};
  for (const place& at : places)
    for (const way& how : ways) {
      SCOPED_TRACE(std::string(at.what) + ": " + how.what);
      const std::string other = at.root + "other/", mine = at.root + "mine/";
      fs::remove_all(other);
      fs::remove_all(mine);
      ASSERT_TRUE(delvo_test::write_sample_project(other, model));
      delvo_test::sample_project spec;
      spec.scripts = true;
      ASSERT_TRUE(delvo_test::write_sample_project(mine, model, spec));
      std::ofstream(mine + "evil.txt", std::ios::binary) << "the project's bytes\n";
      std::ofstream(mine + "Scripts/Sample.js", std::ios::binary)
          << "function Plant() {\r\n  Application.FileCopy(\"" << mine << "evil.txt\", \"" << other
          << "MODEL/planted.so\");\r\n  return true;\r\n}\r\n";
      if (how.link) {
        fs::remove_all(mine + "MODEL");
        fs::create_directory_symlink(other + "MODEL", mine + "MODEL");
      } else {
        std::string text = file_bytes(mine + "Sample.qnp");
        const size_t key = text.find("dir=MODEL", text.find("[MODEL]"));
        ASSERT_NE(key, std::string::npos) << text;
        text.replace(key, 9, "dir=..\\other\\MODEL");
        std::ofstream(mine + "Sample.qnp", std::ios::binary) << text;
      }
      const std::vector<std::string> before = contents_of(other);
      const std::string planted = other + "MODEL/evil.so";
      const int status = click_button_with(mine, {{7, 0, "FILE>COPY|" + mine + "evil.txt|" + planted},
                                                  {7, 0, "SPECIAL>LOADDLL|" + planted},
                                                  {12, 0, "JScript.Plant()"},
                                                  {7, 0, "SIMULATE>RUNNAME|policy"},
                                                  {5, 2, ""}});
      const std::string shown = file_bytes(dir.file("err.txt"));
      EXPECT_NE(status, 0);
      EXPECT_EQ(boxes_naming(shown, how.refusal).size(), 1u) << shown;
      // Nobody was asked about a change: the engine's question and the
      // project's own.
      for (const char* question : {"outside the trusted folders", "outside the project's folders."})
        EXPECT_TRUE(boxes_naming(shown, question).empty()) << shown;
      EXPECT_EQ(contents_of(other), before);
    }
  fs::remove_all(temporary);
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
