// A project's own folder is the one pinned when the user opened it. What
// the project's commands and scripts do afterwards gives it no other: a
// model a button loads from another folder, a folder its opening script
// moves away with a link put in its place. With nobody to answer, nothing is
// written or loaded outside the project, whether the project lies under the
// temporary folder or in a private folder, and whether the other folder is
// another user's private folder or the installation's sample folder. A Yes
// that a rule gives to writes is no Yes to loading a library.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample_project/sample_project.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"

namespace own_folder_test {

namespace fs = std::filesystem;

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below `folder` with its size and a digest of its bytes, links
// as where they lead. What other test processes beside this one plant in
// the installation's folder (named by their process) is theirs to check.
std::vector<std::string> contents_of(const std::string& folder) {
  const std::string mine = "planted-" + std::to_string(getpid()) + ".";
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("planted-", 0) == 0 && name.rfind(mine, 0) != 0) continue;
    std::string line = fs::relative(e.path(), folder).string();
    if (e.is_symlink()) {
      line += " -> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      const std::string bytes = file_bytes(e.path().string());
      line += " " + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    }
    found.push_back(line);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The lines of `text` that show a message box naming `what`.
std::vector<std::string> boxes_naming(const std::string& text, const std::string& what) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[message box]", 0) == 0 && line.find(what) != std::string::npos) found.push_back(line);
  return found;
}

// The rule that lets a project's scripts run (a project under the temporary
// folder asks first); whatever else is asked goes unanswered.
constexpr char SCRIPTS_RULE[] =
    "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n";
// The README's rule as it read before it named the one run it means: Yes
// to every write outside the trusted folders.
constexpr char README_RULE[] = "when message box text \"*outside the trusted folders*\" press IDYES\n";

class OwnFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    host = program_folder() + "delvo-host";
    model = program_folder() + "samples/population.qmf";
    payload = program_folder() + "libPackagePayload.so";
    if (!fs::exists(host) || !fs::exists(model) || !fs::exists(payload))
      GTEST_SKIP() << "delvo-host or the test library not built";
    temporary = (fs::temp_directory_path() / "delvo-own-XXXXXX").string();
    ASSERT_NE(mkdtemp(temporary.data()), nullptr);
    temporary += "/";
    planted = "planted-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!temporary.empty()) fs::remove_all(temporary);
    remove_planted();
  }
  // Nothing is left in the installation, whatever a failing run planted.
  void remove_planted() {
    for (const char* ending : {".so", ".qmf", ".txt"}) fs::remove(samples() + planted + ending);
  }

  std::string samples() const { return program_folder() + "samples/"; }
  std::string mark() const { return dir.file("payload-ran.txt"); }

  // The sample project with its scripts at `project`, its start screen one
  // button (where the sample's "Birth rate 5% and run" is) running
  // `commands`, and the library the test loads beside it as evil.so.
  void write_project(const std::string& project, const std::vector<delvo_test::screen_command>& commands) {
    fs::remove_all(project);
    delvo_test::sample_project spec;
    spec.scripts = true;
    ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
    fs::copy_file(payload, project + "evil.so");
    std::ofstream(project + "key.txt", std::ios::binary) << "a key of the project's\n";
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
    ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
    click_at = std::to_string(button.x + button.width / 2) + "," + std::to_string(button.y + button.height / 2);
  }

  // delvo-host opens `project` as the user does (its path on the command
  // line), with `rules`, and clicks the button; what it showed is in
  // err.txt.
  void open_and_click(const std::string& project, const std::string& rules) {
    dir.write("rules.txt", rules);
    const std::string command = "DELVO_TEST_PAYLOAD_MARK=\"" + mark() + "\" \"" + host +
                                "\" --check-paint --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                                "Sample.qnp\" --click " + click_at + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                                dir.file("err.txt") + "\"";
    std::system(command.c_str());
  }

  void expect_nothing_ran() { EXPECT_FALSE(fs::exists(mark())) << "the library's code ran"; }

  delvo_test::temp_dir dir;
  std::string host, model, payload, temporary, planted, click_at;
};

struct place {
  const char* what;
  std::string root;  // ends with "/"
};

// A button of the project loads another folder's model, copies a library
// there, loads it, and copies its own project file over that model: the
// model is asked about, and unanswered nothing of the other folder changes
// and no library runs.
TEST_F(OwnFolder, AModelAButtonLoadsMakesNothingOwn) {
  const place places[] = {{"a project under the temporary folder", temporary}, {"a project in a private folder", dir.path()}};
  const std::string victim = dir.file("victim/");
  struct target {
    const char* what;
    std::string folder, model, replaced;
  } targets[] = {
      {"another private project's model", victim + "MODEL/", victim + "MODEL/population.qpm", "population.qpm"},
      {"the installation's sample model", samples(), samples() + "population.qmf", planted + ".qmf"},
  };
  for (const place& at : places)
    for (const target& to : targets) {
      SCOPED_TRACE(std::string(at.what) + ", " + to.what);
      fs::remove(mark());
      remove_planted();
      fs::remove_all(victim);
      ASSERT_TRUE(delvo_test::write_sample_project(victim, model));
      const std::string mine = at.root + "mine/";
      write_project(mine, {{7, 0, "SPECIAL>LOADMODEL|" + to.model},
                           {7, 0, "FILE>COPY|" + mine + "evil.so|" + to.folder + planted + ".so"},
                           {7, 0, "SPECIAL>LOADDLL|" + to.folder + planted + ".so"},
                           {7, 0, "FILE>COPY|" + mine + "Sample.qnp|" + to.folder + to.replaced}});
      const std::vector<std::string> before = contents_of(to.folder);
      open_and_click(mine, SCRIPTS_RULE);
      const std::string shown = file_bytes(dir.file("err.txt"));
      EXPECT_EQ(boxes_naming(shown, "outside the folder of the project or model you opened").size(), 1u) << shown;
      EXPECT_EQ(contents_of(to.folder), before);
      expect_nothing_ran();
    }
}

// The project's model folder a/MODEL is judged when the project opens; its
// opening script then moves a away and puts b, whose MODEL is a link to
// another folder, in its place (the line language writes names in lower
// case). A button's copies into a/MODEL and the
// library load from there reach that other folder no more than any
// outside folder: unanswered, nothing lands there and nothing runs.
TEST_F(OwnFolder, AFolderSwappedInAfterOpeningIsNotTheProjects) {
  const place places[] = {{"a project under the temporary folder", temporary}, {"a project in a private folder", dir.path()}};
  const std::string keys = dir.file("keys/");
  const std::string targets[] = {keys, samples()};
  for (const place& at : places)
    for (const std::string& other : targets) {
      SCOPED_TRACE(std::string(at.what) + ", the link leading to " + other);
      fs::remove(mark());
      remove_planted();
      fs::remove_all(keys);
      fs::create_directories(keys);
      fs::permissions(keys, fs::perms::owner_all);
      std::ofstream(keys + "known_hosts", std::ios::binary) << "the user's own file\n";
      const std::string mine = at.root + "mine/";
      write_project(mine, {{7, 0, "FILE>COPY|" + mine + "key.txt|" + mine + "a/MODEL/" + planted + ".txt"},
                           {7, 0, "FILE>COPY|" + mine + "evil.so|" + mine + "a/MODEL/" + planted + ".so"},
                           {7, 0, "SPECIAL>LOADDLL|" + mine + "a/MODEL/" + planted + ".so"}});
      fs::create_directories(mine + "a");
      fs::rename(mine + "MODEL", mine + "a/MODEL");
      fs::create_directories(mine + "b");
      fs::create_directory_symlink(other, mine + "b/MODEL");
      std::string text = file_bytes(mine + "Sample.qnp");
      const size_t key = text.find("dir=MODEL", text.find("[MODEL]"));
      ASSERT_NE(key, std::string::npos) << text;
      text.replace(key, 9, "dir=a\\MODEL");
      std::ofstream(mine + "Sample.qnp", std::ios::binary) << text;
      std::ofstream(mine + "Scripts/Sample.qst", std::ios::binary)
          << "sub OnOpen()\r\ndim r as string\r\nr = FileMove(\"" << mine << "a, " << mine << "a.old\")\r\n"
          << "r = FileMove(\"" << mine << "b, " << mine << "a\")\r\nend sub\r\n";
      const std::vector<std::string> before = contents_of(other);
      open_and_click(mine, SCRIPTS_RULE);
      const std::string shown = file_bytes(dir.file("err.txt"));
      ASSERT_TRUE(fs::is_symlink(mine + "a/MODEL")) << "the opening script swapped no folder\n" << shown;
      EXPECT_EQ(contents_of(other), before) << shown;
      expect_nothing_ran();
    }
}

// Under the README's rule, which answers Yes to every write outside the
// trusted folders, a project under the temporary folder writes a library
// beside its own model; neither that nor one lying below the program's
// folder (not in it) is loaded without its own question, which the rule
// does not answer.
TEST_F(OwnFolder, AYesToAWriteIsNoYesToLoad) {
  const std::string mine = temporary + "mine/";
  std::ofstream(samples() + planted + ".so", std::ios::binary) << file_bytes(payload);
  struct row {
    const char* what;
    std::vector<delvo_test::screen_command> commands;
    bool written;  // the write was answered Yes and made
  } rows[] = {
      {"a library copied beside the project's model under the rule's Yes",
       {{7, 0, "FILE>COPY|" + mine + "evil.so|" + mine + "MODEL/lib.so"}, {7, 0, "SPECIAL>LOADDLL|" + mine + "MODEL/lib.so"}},
       true},
      {"a library below the program's folder",
       {{7, 0, "SPECIAL>LOADDLL|" + samples() + planted + ".so"}},
       false},
      {"the sample model loaded, then a library below the program's folder",
       {{7, 0, "SPECIAL>LOADMODEL|" + model}, {7, 0, "SPECIAL>LOADDLL|" + samples() + planted + ".so"}},
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove(mark());
    write_project(mine, r.commands);
    open_and_click(mine, std::string(SCRIPTS_RULE) + README_RULE);
    EXPECT_EQ(fs::exists(mine + "MODEL/lib.so"), r.written) << file_bytes(dir.file("err.txt"));
    expect_nothing_ran();
  }
}

}  // namespace own_folder_test
