// Probing, removing and backing up files, and choosing a writable run file.
// Probing a file never deletes it.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/foundation/tests/vfile_test_support.h"
#include "tests/support/container_writer.h"

namespace {

using vfile_test::vfile_fixture;

class VfileProbeTest : public vfile_fixture {
 protected:
  // Gives the permission bits, or 0 when stat fails. It goes straight to the system, so it needs a
  // full path in the exact case.
  static mode_t mode_of(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  std::vector<std::string> questions;
  // Each call replaces the earlier responder. In these tests 1 agrees, 0 declines and -1 cancels.
  // The lambda holds a pointer to the fixture, so it must not be called after the test object is
  // gone.
  void answer(int value) {
    question_responder = [this, value](const std::string& q) {
      questions.push_back(q);
      return value;
    };
  }
};

// Loaded runs and the file dialog as the layer sees them.
struct fake_services {
  static inline std::string run_path;
  static inline std::vector<int> closed;
  static inline std::vector<std::string> dialog_answers;
  static inline std::vector<std::string> dialog_titles;
  // The comparison is exact, so a test stores the full path here even when it passes a bare name
  // to the layer. Index 2 is the value later expected in the list of closed runs.
  static int find(const char* p) { return run_path == p ? 2 : -1; }
  static int close(int index) {
    closed.push_back(index);
    return 1;
  }
  // Each call uses up the first prepared answer; with none left it returns null, which the callers
  // treat as a cancelled dialog. The static string keeps the returned text alive after its list
  // entry is erased, until the next answer overwrites it.
  static const char* dialog(const char* title, const char*, int) {
    dialog_titles.push_back(title);
    if (dialog_answers.empty()) return nullptr;
    static std::string answer;
    answer = dialog_answers.front();
    dialog_answers.erase(dialog_answers.begin());
    return answer.c_str();
  }
  // Clears what an earlier test left, so answers and the run path must be set after this call. It
  // also switches on the setting that lets the replace question be asked.
  static void install() {
    run_path.clear();
    closed.clear();
    dialog_answers.clear();
    dialog_titles.clear();
    engine_settings.macro_warning_new_over[3] = 1;
    vfile_links.find_loaded_run = find;
    vfile_links.close_loaded_run = close;
    vfile_links.file_dialog = dialog;
  }
};

TEST_F(VfileProbeTest, ProbingAnExistingFileLeavesItAsItIs) {
  dir.write("previous.qdf", "the previous run");
  EXPECT_EQ(ensure_file_writable("previous.qdf"), 1);
  EXPECT_EQ(dir.read("previous.qdf"), "the previous run") << "the probe deletes nothing";
  EXPECT_TRUE(questions.empty());
}

TEST_F(VfileProbeTest, ProbingANewNameLeavesNoFileBehind) {
  EXPECT_EQ(ensure_file_writable("new.qdf"), 1);
  EXPECT_EQ(vfile_exists("new.qdf", 0), VF_ABSENT);
  EXPECT_EQ(ensure_file_writable("no-such-folder/new.qdf"), 0);
}

// The probe goes to the file in whatever case it has, and leaves the
// folder as it found it; a folder or a link to nothing under the name takes
// no file.
TEST_F(VfileProbeTest, ProbingFindsTheFileInAnyCase) {
  dir.write("Previous.QDF", "the previous run");
  dir.write("Locked.QDF", "locked run");
  chmod(path("Locked.QDF").c_str(), 0444);
  ASSERT_EQ(mkdir(path("folder.qdf").c_str(), 0755), 0);
  // Opening such a link for creation would make its target, so the check at the end also looks for
  // "nowhere".
  ASSERT_EQ(symlink(path("nowhere").c_str(), path("dangling.qdf").c_str()), 0);
  struct probe_case {
    const char* name;
    int result;
    size_t questions;
  } cases[] = {
      {"previous.qdf", 1, 0}, {"PREVIOUS.qdf", 1, 0}, {"locked.qdf", 0, 1},
      {"FOLDER.qdf", 0, 0},   {"dangling.qdf", 0, 0}, {"Fresh.qdf", 1, 0},
  };
  for (const probe_case& c : cases) {
    SCOPED_TRACE(c.name);
    questions.clear();
    // Declining keeps the locked file locked: its one question gives result 0 and leaves the mode
    // at 0444.
    answer(0);
    EXPECT_EQ(ensure_file_writable(c.name), c.result);
    EXPECT_EQ(questions.size(), c.questions);
  }
  EXPECT_EQ(dir.read("Previous.QDF"), "the previous run");
  EXPECT_EQ(mode_of(path("Locked.QDF")), 0444u);
  struct stat st;
  // These are the spellings asked for, not those on disk; a probe that created its own file would
  // leave one of them. lstat is used so that even a link to nothing would count as present.
  for (const char* gone : {"previous.qdf", "PREVIOUS.qdf", "locked.qdf", "Fresh.qdf", "nowhere"})
    EXPECT_NE(lstat(path(gone).c_str(), &st), 0) << gone;
}

TEST_F(VfileProbeTest, AReadOnlyFileIsWritableOnlyAfterTheQuestion) {
  dir.write("locked.qdf", "locked run");
  chmod(path("locked.qdf").c_str(), 0444);
  answer(0);
  EXPECT_EQ(ensure_file_writable("locked.qdf"), 0);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], message_text(564));
  EXPECT_EQ(mode_of(path("locked.qdf")), 0444u);

  answer(1);
  EXPECT_EQ(ensure_file_writable("locked.qdf"), 1);
  EXPECT_NE(mode_of(path("locked.qdf")) & 0200, 0u) << "the attribute is cleared";
  EXPECT_EQ(dir.read("locked.qdf"), "locked run");
}

TEST_F(VfileProbeTest, MemoryFilesAreWritableAndCloseTheirLoadedRun) {
  fake_services::install();
  int slot = vfile_create("mem.qdf", 1);
  write_text(slot, "memory run");
  vfile_close(slot);
  fake_services::run_path = path("mem.qdf");
  EXPECT_EQ(ensure_file_writable("mem.qdf"), 1);
  EXPECT_EQ(fake_services::closed, std::vector<int>{2});
  EXPECT_EQ(read_file("mem.qdf"), "memory run") << "the memory file stays";
}

TEST_F(VfileProbeTest, PreparingForWritingRemovesTheFile) {
  fake_services::install();
  dir.write("old.qdf", "old");
  fake_services::run_path = path("old.qdf");
  // Mode 0 removes the disk file and closes its loaded run. The result tells whether the file was
  // removed, so a second call gives 0.
  EXPECT_EQ(prepare_file_for_write("old.qdf", 0), 1);
  EXPECT_EQ(vfile_exists("old.qdf", 0), VF_ABSENT);
  EXPECT_EQ(fake_services::closed, std::vector<int>{2}) << "the loaded run of a run file is closed";
  EXPECT_EQ(prepare_file_for_write("old.qdf", 0), 0) << "nothing to remove";
}

TEST_F(VfileProbeTest, PreparingWithMinusTwoOnlyDropsAMemoryFile) {
  dir.write("both.dat", "disk");
  int slot = vfile_create("both.dat", 1);
  write_text(slot, "memory");
  vfile_close(slot);
  // The result is 1 because a memory file was dropped; the path then leads to the disk file again.
  // The next call finds nothing in memory and gives 0 without touching the disk.
  EXPECT_EQ(prepare_file_for_write("both.dat", -2), 1);
  EXPECT_EQ(vfile_exists("both.dat", 0), VF_ON_DISK);
  EXPECT_EQ(prepare_file_for_write("both.dat", -2), 0);
  EXPECT_EQ(dir.read("both.dat"), "disk");
  EXPECT_EQ(prepare_file_for_write("run.qdf", -2), 0) << "a run file is never dropped this way";
}

TEST_F(VfileProbeTest, PreparingWithMinusOneLeavesAMemoryFile) {
  dir.write("both.dat", "disk");
  int slot = vfile_create("both.dat", 1);
  write_text(slot, "memory");
  vfile_close(slot);
  // The disk file is removed here although the result is 0. The two checks below tell the cases
  // apart: with 1 vfile_exists passes over the memory file, with 0 it finds it.
  EXPECT_EQ(prepare_file_for_write("both.dat", -1), 0) << "the path still exists (in memory)";
  EXPECT_EQ(vfile_exists("both.dat", 1), VF_ABSENT);
  EXPECT_EQ(vfile_exists("both.dat", 0), VF_IN_MEMORY);
}

TEST_F(VfileProbeTest, PreparingAReadOnlyFileAsksWhenAsked) {
  dir.write("ro.dat", "read-only");
  chmod(path("ro.dat").c_str(), 0444);
  answer(0);
  EXPECT_EQ(prepare_file_for_write("ro.dat", 1), 0);
  EXPECT_EQ(dir.read("ro.dat"), "read-only");
  EXPECT_EQ(questions.size(), 1u);
  // Mode 0 clears the attribute and removes the file without asking, so the count of questions
  // stays at 1.
  EXPECT_EQ(prepare_file_for_write("ro.dat", 0), 1) << "without questions the attribute is cleared";
  EXPECT_EQ(questions.size(), 1u);
}

TEST_F(VfileProbeTest, BackupsAppendBakToTheWholeName) {
  dir.write("model.mdl", "current");
  dir.write("model.mdl.bak", "older");
  // The older backup is replaced, and the file itself moves to the new name, so a second backup
  // has no source and gives 0.
  EXPECT_EQ(make_backup_file("model.mdl"), 1);
  EXPECT_EQ(dir.read("model.mdl.bak"), "current");
  EXPECT_EQ(vfile_exists("model.mdl", 0), VF_ABSENT);
  EXPECT_EQ(make_backup_file("model.mdl"), 0);
}

TEST_F(VfileProbeTest, ANewRunFileNameGetsItsExtensionAndGivesZero) {
  fake_services::install();
  std::string name = "myrun";
  // Zero means that no file of that name was there to replace. The caller's string is changed in
  // place, from "myrun" to "myrun.qdf".
  EXPECT_EQ(choose_writable_run_file(name, 0), 0);
  EXPECT_EQ(name, "myrun.qdf");
  std::string with_extension = "other.dat";
  EXPECT_EQ(choose_writable_run_file(with_extension, 0), 0);
  EXPECT_EQ(with_extension, "other.dat") << "a name with an extension keeps it";
  EXPECT_TRUE(questions.empty());
}

TEST_F(VfileProbeTest, AnExistingRunFileIsKeptUntilTheNewRunReplacesIt) {
  fake_services::install();
  dir.write("base.qdf", "previous run");
  answer(1);
  std::string name = "base";
  EXPECT_EQ(choose_writable_run_file(name, 0), 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], message_text(565));
  EXPECT_EQ(dir.read("base.qdf"), "previous run") << "the run start no longer deletes the previous run file";

  // The run then writes its file; the old one goes only when the new one is complete.
  int slot = vfile_create(name.c_str(), 0);
  write_text(slot, "new run");
  EXPECT_EQ(dir.read("base.qdf"), "previous run");
  vfile_close(slot);
  EXPECT_EQ(dir.read("base.qdf"), "new run");
}

// A run file there under another case is the one the run replaces: asked
// about, and left as it is until then; one in a folder that is not there
// is not writable.
TEST_F(VfileProbeTest, AnExistingRunFileInAnotherCaseIsAskedAbout) {
  fake_services::install();
  dir.write("Earlier.QDF", "previous run");
  answer(1);
  std::string name = "earlier";
  // The name becomes "earlier.qdf" and is matched to "Earlier.QDF" on disk, so the result is 1, as
  // for an exact match.
  EXPECT_EQ(choose_writable_run_file(name, 0), 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], message_text(565));
  EXPECT_EQ(dir.read("Earlier.QDF"), "previous run");
  struct stat st;
  EXPECT_NE(lstat(path("earlier.qdf").c_str(), &st), 0) << "the probe leaves no file of its own";

  std::string nowhere = path("missing/run");
  // An unwritable name leads to the dialog. No answer was prepared, so it returns null and the
  // choice ends with -1 after one dialog.
  EXPECT_EQ(choose_writable_run_file(nowhere, 0), -1) << "no other name chosen";
  EXPECT_EQ(fake_services::dialog_titles.size(), 1u);
}

TEST_F(VfileProbeTest, QuietOrTheSettingOffReplacesWithoutAsking) {
  fake_services::install();
  dir.write("base.qdf", "previous run");
  std::string name = "base";
  EXPECT_EQ(choose_writable_run_file(name, 1), 1);
  engine_settings.macro_warning_new_over[3] = 0;
  // The first call only chose the name and left base.qdf in place, so this call meets the same
  // existing file, now with the setting off.
  EXPECT_EQ(choose_writable_run_file(name, 0), 1);
  EXPECT_TRUE(questions.empty());
}

TEST_F(VfileProbeTest, CancellingTheQuestionGivesMinusOne) {
  fake_services::install();
  dir.write("base.qdf", "previous run");
  answer(-1);
  std::string name = "base";
  EXPECT_EQ(choose_writable_run_file(name, 0), -1);
  EXPECT_EQ(dir.read("base.qdf"), "previous run");
}

TEST_F(VfileProbeTest, NoToTheQuestionAsksForAnotherName) {
  fake_services::install();
  dir.write("base.qdf", "previous run");
  answer(0);
  fake_services::dialog_answers = {"second"};
  std::string name = "base";
  // The declined question leads to a message and then the dialog, whose answer "second" gets its
  // extension as well. The result is 1 although no second.qdf exists, while a free name passed in
  // directly gives 0.
  EXPECT_EQ(choose_writable_run_file(name, 0), 1);
  EXPECT_EQ(name, "second.qdf");
  EXPECT_TRUE(shown(8, message_text(567)));
  ASSERT_EQ(fake_services::dialog_titles.size(), 1u);
  EXPECT_EQ(fake_services::dialog_titles[0], message_text(568));
  EXPECT_EQ(dir.read("base.qdf"), "previous run");
}

TEST_F(VfileProbeTest, AnEmptyChoiceGivesMinusOne) {
  fake_services::install();
  dir.write("base.qdf", "previous run");
  answer(0);
  std::string name = "base";
  // The question is declined and no dialog answer is prepared, so the null from the dialog ends
  // the choice.
  EXPECT_EQ(choose_writable_run_file(name, 0), -1);
  vfile_links.file_dialog = nullptr;
  EXPECT_EQ(choose_writable_run_file(name, 0), -1) << "without a file dialog: cancelled";
}

TEST_F(VfileProbeTest, ARunInsideAContainerAsksForAnotherNameWithMessage566) {
  fake_services::install();
  delvo_test::container_spec spec;
  spec.members = {{"r.qdf", "run", 0}, {"m.qmf", "model", 0}};
  write_container(path("pack.qpm"), spec);
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  fake_services::dialog_answers = {"outside"};
  std::string name = "r.qdf";
  // The name leads to the member of the mounted container, which cannot be the run's output, so
  // the dialog opens without a replace question. A name taken from the dialog gives 1 here too.
  EXPECT_EQ(choose_writable_run_file(name, 0), 1);
  EXPECT_TRUE(shown(8, message_text(566)));
  EXPECT_EQ(name, "outside.qdf");
  EXPECT_TRUE(questions.empty()) << "no replace question for a member";
}

TEST_F(VfileProbeTest, AMemoryRunFileGivesZeroAtOnce) {
  fake_services::install();
  int slot = vfile_create("mem.qdf", 1);
  vfile_close(slot);
  std::string name = "mem";
  // The memory file is found under "mem.qdf", after the extension is added. It counts although
  // nothing was written to it, and no question is asked even with the setting on.
  EXPECT_EQ(choose_writable_run_file(name, 0), 0);
  EXPECT_TRUE(questions.empty());
}

}  // namespace
