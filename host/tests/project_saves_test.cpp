// Project settings a script changes are saved to the project file in every
// kind of host, and a title typed into a designer's Properties pane in the
// designers, through delvo-host in a child process; a host killed while a
// script saves again and again leaves the project file whole; a run, a
// designer's save and a picture on a full disk say so, fail the host and
// keep the file before them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Text as the project file holds it (UTF-16, little-endian).
std::string wide(const std::string& text) {
  std::string bytes;
  for (char c : text) bytes += {c, '\0'};
  return bytes;
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ProjectSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    host = program_folder() + "delvo-host";
    const std::string model = program_folder() + "samples/population.qmf";
    if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
    project = dir.file("project/");
    delvo_test::sample_project spec;
    spec.scripts = true;
    ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
    dir.write("rules.txt", "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n");
  }

  // The activation function's body.
  void activation(const std::string& body) {
    std::ofstream(project + "Scripts/Sample.qst", std::ios::binary) << "sub OnOpen()\r\n" << body << "end sub\r\n";
  }

  std::string command(int type) const {
    return "\"" + host + "\" --check-paint --type " + std::to_string(type) + " --responder \"" + dir.file("rules.txt") + "\" \"" +
           project + "Sample.qnp\"";
  }

  delvo_test::temp_dir dir;
  std::string host, project;
};

// The work-in-progress state a script sets is saved: the project file is
// written anew (a new file put in its place) in each kind of host.
TEST_F(ProjectSaves, AScriptsSettingRewritesTheProjectFileInEveryHost) {
  activation("call SetSimulationWIPStatus(1)\r\n");
  for (int type : {5, 1, 2, 11}) {
    SCOPED_TRACE(type);
    const ino_t before = inode_of(project + "Sample.qnp");
    const std::string line = command(type) + " > \"" + dir.file("out.txt") + "\" 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << dir.read("out.txt");
    EXPECT_NE(inode_of(project + "Sample.qnp"), before) << "the project file was not written";
    EXPECT_NE(file_bytes(project + "Sample.qnp").find(wide("Startup WIP=")), std::string::npos);
  }
}

// A title typed into a designer's Properties pane is saved when the field
// is left: the user clicks into the Title field, types and presses Tab.
TEST_F(ProjectSaves, ATitleTypedInADesignersPropertiesIsSaved) {
  // Each designer in turn adds its letter to the end of the title.
  const struct {
    int type;
    const char* title;
  } designers[] = {{2, "Sample projectx"}, {11, "Sample projectxx"}};
  for (const auto& d : designers) {
    SCOPED_TRACE(d.type);
    const std::string line = command(d.type) + " --click 1200,34 --key X --key tab > \"" + dir.file("out.txt") + "\" 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << dir.read("out.txt");
    EXPECT_NE(file_bytes(project + "Sample.qnp").find(wide("title=" + std::string(d.title) + "\r\n")), std::string::npos);
  }
}

// Killed while a script saves in a loop, the host leaves the project file
// as one of its whole versions, never a part of one.
TEST_F(ProjectSaves, AHostKilledWhileSavingLeavesTheProjectFileWhole) {
  // The whole versions: the file as written, and as a host that saved once
  // and ended leaves it.
  const std::string original = file_bytes(project + "Sample.qnp");
  activation("call SetSimulationWIPStatus(1)\r\n");
  ASSERT_EQ(std::system((command(5) + " > /dev/null 2>&1").c_str()), 0);
  const std::string saved = file_bytes(project + "Sample.qnp");
  activation("for (i = 0, 2000, 1)\r\ncall SetSimulationWIPStatus(1)\r\ncall SetSimulationWIPStatus(0)\r\nend for\r\n");
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, project.c_str(), IN_MOVED_TO), 0);
  const std::string line = "exec " + command(5) + " > /dev/null 2>&1";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first file put in place of the project file: saving is under way.
  const int child_fd = int(syscall(SYS_pidfd_open, child, 0));
  bool rewritten = false;
  for (int events = 0; !rewritten && events < 64; ++events) {
    pollfd waits[2] = {{watch, POLLIN, 0}, {child_fd, POLLIN, 0}};
    if (poll(waits, child_fd >= 0 ? 2 : 1, -1) <= 0 || (waits[1].revents & POLLIN)) break;
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len && std::string(e->name) == "Sample.qnp") rewritten = true;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (child_fd >= 0) close(child_fd);
  close(watch);
  EXPECT_TRUE(rewritten) << "the project file was never written";
  const std::string left = file_bytes(project + "Sample.qnp");
  EXPECT_TRUE(left == saved || left == original) << left.size() << " bytes";
}

// Runs `line` through the shell with every file it writes held under
// `limit` bytes (the signal of the limit ignored, so a write past it fails
// as on a full disk); its exit status.
int run_on_full_disk(const std::string& line, rlim_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + status;
}

// The names in `folder` that a writer's temporary would have.
std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) names.push_back(entry.path().string());
  return names;
}

// What the host writes for the user on a full disk: a title typed into the
// designer's Properties pane (saved as the window closes), the designer's
// File Save of the screen, a picture of the window and a save the
// project's activation script makes while the project opens, before any
// action. Each says it failed, the host ends with status 1, the file before
// stays as it was and no temporary is left beside it.
TEST_F(ProjectSaves, AWriteOnAFullDiskSaysSoAndKeepsTheFileBefore) {
  const std::string out = dir.file("out.txt"), picture = dir.file("shot.png");
  ASSERT_EQ(std::system((command(5) + " --png \"" + picture + "\" > \"" + out + "\" 2>&1").c_str()), 0) << file_bytes(out);
  const std::string scripts = file_bytes(project + "Scripts/Sample.qst");
  const struct {
    const char* what;
    int type;
    std::string arguments, file, said;
    const char* on_open;  // the activation function's body; null: the project's own
  } writes[] = {
      {"a typed title", 2, "--click 1200,34 --key X --key tab", project + "Sample.qnp",
       "[message box] Unable to save project.", nullptr},
      {"a screen saved", 2, "--command 57603", project + "SCREENS/Main.QNN", "[message box] Failed to save file.",
       nullptr},
      {"a picture", 5, "--png \"" + picture + "\"", picture, "delvo-host: cannot write " + picture, nullptr},
      {"a save by the activation script", 5, "", project + "Sample.qnp", "[message box] Unable to save project.",
       "call SetSimulationWIPStatus(1)\r\n"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    if (w.on_open) activation(w.on_open);
    else std::ofstream(project + "Scripts/Sample.qst", std::ios::binary) << scripts;
    const std::string before = file_bytes(w.file);
    ASSERT_FALSE(before.empty());
    const int status = run_on_full_disk(command(w.type) + " " + w.arguments + " > \"" + out + "\" 2>&1", 1024);
    EXPECT_EQ(status, 1) << file_bytes(out);
    EXPECT_NE(file_bytes(out).find(w.said), std::string::npos) << file_bytes(out);
    EXPECT_TRUE(file_bytes(w.file) == before) << "changed: " << file_bytes(w.file).size() << " bytes";
    const std::string folder = fs::path(w.file).parent_path().string();
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
  }
}

// The file-size limit stands in for a full disk: past 12 KB every write
// fails (with the signal ignored, as EFBIG). The engine, loaded as a library,
// holds its error boxes; the player shows what it held when the run ends.
TEST_F(ProjectSaves, ARunOnAFullDiskSaysSoAndKeepsTheRunBefore) {
  const std::string run_file = project + "MODEL/population.qdf", out = dir.file("out.txt");
  const std::string click = command(5) + " --click 150,114 > \"" + out + "\" 2>&1";
  ASSERT_EQ(std::system(click.c_str()), 0) << file_bytes(out);
  const std::string before = file_bytes(run_file);
  ASSERT_GT(before.size(), 12u * 1024) << "the run file must outgrow the limit";
  EXPECT_EQ(file_bytes(out).find("Could not write"), std::string::npos);

  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{12 * 1024, 12 * 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    execl("/bin/sh", "sh", "-c", click.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_NE(file_bytes(out).find("[message box] Error: Could not write the run file - the disk may be full."),
            std::string::npos)
      << file_bytes(out);
  EXPECT_EQ(file_bytes(run_file), before);
}

}  // namespace
