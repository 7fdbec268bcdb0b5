// delvosim-run's outputs named as a FIFO (as a user names /dev/null or a
// pipe): the picture and the table go into it and it stays a FIFO; with
// nobody reading, a picture is refused at once instead of replacing the
// FIFO with a regular file (which, over a device and as the administrator,
// destroys the device).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace device_outputs_test {

namespace fs = std::filesystem;

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

bool is_fifo(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DeviceOutputs, DelvosimRunWritesIntoAFifoAndLeavesItAFifo) {
  const std::string runner = program_folder() + "delvosim-run", model = program_folder() + "samples/population.qmf";
  if (!fs::exists(runner) || !fs::exists(model)) GTEST_SKIP() << "delvosim-run not built";
  delvo_test::temp_dir dir;
  const std::string fifo = dir.file("pipe");
  struct output_case {
    const char* what;
    std::string options;
    std::string starts;  // the first bytes a reader gets
    bool refused_unread;
  } cases[] = {
      {"a picture", "--tool Graph --var Population --png \"" + fifo + "\"", "\x89PNG", true},
      {"a table", "--out \"" + fifo + "\"", "Time", false},
  };
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "\"" + runner + "\" \"" + model + "\" " + c.options + " > \"" + dir.file("out.txt") +
                                "\" 2> \"" + dir.file("err.txt") + "\"";
    // A picture nobody reads is refused at once, naming the file, and the
    // FIFO stays. (A table is a stream: it waits for its reader, as the
    // shell's redirection would.)
    if (c.refused_unread) {
      EXPECT_NE(std::system(command.c_str()), 0);
      EXPECT_TRUE(is_fifo(fifo));
      EXPECT_NE(file_bytes(dir.file("err.txt")).find("pipe\""), std::string::npos) << file_bytes(dir.file("err.txt"));
    }
    // A reader with room for the whole output gets it.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 1 << 20);
    EXPECT_EQ(std::system(command.c_str()), 0) << file_bytes(dir.file("err.txt"));
    std::string got(1 << 20, '\0');
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(got.substr(0, c.starts.size()), c.starts);
    EXPECT_TRUE(is_fifo(fifo));
  }
}

// A project's files are read only when they are regular files: a screen or
// the project file linked to a FIFO (as to a device) is refused at once,
// naming the file, where the reader waited for a writer for ever (and a
// device's endless bytes filled the memory). The FIFO stays as it was.
TEST(DeviceOutputs, DelvoHostReadsOnlyRegularFilesOfAProject) {
  const std::string host = program_folder() + "delvo-host", model = program_folder() + "samples/population.qmf";
  if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
  delvo_test::temp_dir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* linked : {"SCREENS/Main.QNN", "Sample.qnp"}) {
    SCOPED_TRACE(linked);
    const std::string project = dir.file(std::string("project-") + (linked[0] == 'S' && linked[1] == 'C' ? "screen/" : "file/"));
    ASSERT_TRUE(delvo_test::write_sample_project(project, model));
    fs::remove(project + linked);
    fs::create_symlink(fifo, project + linked);
    // A reader that waited would be ended by the timeout: its status 124.
    const std::string command = "timeout 120 \"" + host + "\" --check-paint \"" + project + "Sample.qnp\" > \"" +
                                dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 124) << "the reader waited";
    const std::string shown = file_bytes(dir.file("err.txt"));
    EXPECT_NE(shown.find(project + linked), std::string::npos) << shown;
    EXPECT_TRUE(is_fifo(fifo));
  }
}

}  // namespace device_outputs_test
