// Names that lead to something other than a regular file (a FIFO, a device, a
// folder) are refused at once by every command that reads a named file: the
// engine neither waits on a FIFO nor reads a device for ever.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/simulation/tests/command_test_support.h"

namespace {

class SpecialFilesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    model = current_model_file();
    clear_shown_messages();
  }
  void TearDown() override {
    for (int fd : held) close(fd);
    CommandTest::TearDown();
  }
  // A FIFO that the test holds open for writing, so that no open of it
  // waits; a reader of it would then wait for data that never comes.
  std::string fifo(const std::string& name) {
    std::string path = dir.file(name);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    held.push_back(open(path.c_str(), O_RDWR | O_NONBLOCK));
    return path;
  }
  std::string model;
  std::vector<int> held;
};

TEST_F(SpecialFilesTest, CommandsRefuseFilesThatAreNotRegular) {
  mkdir(dir.file("folder.qmf").c_str(), 0700);
  struct file_case {
    std::string command;
  } cases[] = {
      {"SPECIAL>LOADMODEL|" + fifo("pipe.qmf")},
      {"SPECIAL>LOADMODEL|/dev/zero"},
      {"SPECIAL>LOADMODEL|" + dir.file("folder.qmf")},
      {"SPECIAL>READINI|" + fifo("pipe.ini")},
      {"SPECIAL>READINI|/dev/zero"},
      {"SPECIAL>LOADRUN|" + fifo("pipe.qdf")},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.command);
    clear_shown_messages();
    EXPECT_EQ(run_command_text(c.command.c_str()), 0);
    EXPECT_FALSE(shown_messages().empty()) << "refused without a word";
    EXPECT_EQ(current_model_file(), model) << "the loaded model stays";
  }
}

}  // namespace
