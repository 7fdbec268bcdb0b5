// Shell: special folders, file operations (a table of results) and opening
// files under the trust rule.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/special_folders.h"
#include "platform/responder/responder.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/process.h"
#include "platform/win32/shell.h"
#include "platform/win32/thread.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the Win32-style shell calls against real temporary folders and checks both the returned
// codes and what is on disk afterwards. File operations run from a table, with a new tree for each
// case. Opening is tested with recording on, with a recording opener swapped in, and with small
// shell scripts that leave a marker file to prove they ran. Recording, trusted folders, the
// opener, the responder log and PATH belong to the whole process, so tests restore or clear what
// they rely on, but a trusted folder stays trusted.
std::u16string w(const std::string& s) { return plat_utf8_to_utf16(s); }

bool there(const std::string& path) {
  struct stat st;
  // lstat sees the entry itself, so a dangling link counts as present too.
  return lstat(path.c_str(), &st) == 0;
}

TEST(ShellFolders, SpecialFoldersLieUnderTheRoot) {
  delvo_test::scoped_platform_root root;
  char16_t path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(HWND{}, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  // The expected text has no trailing "/", because SHGetFolderPathW removes it.
  EXPECT_EQ(std::u16string(path), w(root.path() + ".config"));
  ASSERT_EQ(SHGetFolderPathW(HWND{}, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), w(root.path() + ".local/share"));
  // In a fresh root nobody has made Documents yet, so without the create flag the call fails. The
  // same request with the flag then makes the folder, and the order of the two matters.
  EXPECT_EQ(SHGetFolderPathW(HWND{}, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);
  ASSERT_EQ(SHGetFolderPathW(HWND{}, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), w(root.path() + "Documents"));
  EXPECT_TRUE(there(root.path() + "Documents"));
  // A number folder_of has no case for is a bad argument, which differs from a known folder that
  // is missing.
  EXPECT_EQ(SHGetFolderPathW(HWND{}, 0x7777, nullptr, 0, path), E_INVALIDARG);
}

// Each case starts from the same small tree:
//   src/a.txt  src/b.txt  src/sub/c.txt  dst/
struct op_case {
  const char* what;
  UINT func;
  std::vector<std::string> from, to;  // relative to the tree (a bare rename target as given)
  FILEOP_FLAGS flags;
  // What SHFileOperationW must return: 0, a DE_ code or a Win32 error.
  int result;
  // Paths relative to the tree that must, or must not, exist after the operation. Sources are
  // listed too where it matters that they stayed or went.
  std::vector<std::string> present, absent;
};

// Builds the list form SHFILEOPSTRUCTW takes: each path ends in a NUL and one more NUL ends the
// list. Base "/t/" with "a" and "b" gives "/t/a", NUL, "/t/b", NUL, NUL. No items gives a lone
// NUL, which reads as an empty list.
std::u16string double_nul_list(const std::string& base, const std::vector<std::string>& items) {
  std::u16string out;
  for (const auto& i : items) out += w(base + i) + u'\0';
  return out + u'\0';
}

TEST(ShellFileOperation, ResultsTable) {
  // Answers confirmations with yes and shows no progress or error windows. The cases that use
  // FOF_SILENT alone leave the confirmation in place on purpose.
  constexpr FILEOP_FLAGS quiet = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  std::vector<op_case> cases = {
      {"copy a file into a folder", FO_COPY, {"src/a.txt"}, {"dst"}, quiet, 0, {"dst/a.txt", "src/a.txt"}, {}},
      {"copy a file to a new name", FO_COPY, {"src/a.txt"}, {"dst/n.txt"}, quiet, 0, {"dst/n.txt"}, {"dst/a.txt"}},
      {"copy by wildcard makes the folder", FO_COPY, {"src/*.txt"}, {"new"}, quiet, 0,
       {"new/a.txt", "new/b.txt"}, {"new/sub"}},
      {"copy a list", FO_COPY, {"src/a.txt", "src/b.txt"}, {"dst"}, quiet, 0, {"dst/a.txt", "dst/b.txt"}, {}},
      {"copy a folder with its contents", FO_COPY, {"src/sub"}, {"dst"}, quiet, 0, {"dst/sub/c.txt"}, {}},
      {"files only skips folders", FO_COPY, {"src/*"}, {"dst"}, quiet | FOF_FILESONLY, 0,
       {"dst/a.txt", "dst/b.txt"}, {"dst/sub"}},
      {"files only with only a folder", FO_COPY, {"src/sub"}, {"dst"}, quiet | FOF_FILESONLY, DE_FOLDERS_ONLY,
       {}, {"dst/sub"}},
      {"copy to several targets", FO_COPY, {"src/a.txt", "src/b.txt"}, {"dst/x.txt", "dst/y.txt"},
       quiet | FOF_MULTIDESTFILES, 0, {"dst/x.txt", "dst/y.txt"}, {"dst/a.txt"}},
      {"targets and sources differ in number", FO_COPY, {"src/a.txt", "src/b.txt"}, {"dst/x.txt"},
       quiet | FOF_MULTIDESTFILES, DE_MANYDEST, {}, {"dst/x.txt"}},
      {"a missing source changes nothing", FO_COPY, {"src/a.txt", "src/none.txt"}, {"dst"}, quiet,
       int(ERROR_FILE_NOT_FOUND), {}, {"dst/a.txt"}},
      {"copy onto itself", FO_COPY, {"src/a.txt"}, {"src"}, quiet, DE_SAMEFILE, {}, {"src/a (2).txt"}},
      {"copy onto itself renamed", FO_COPY, {"src/a.txt"}, {"src"}, quiet | FOF_RENAMEONCOLLISION, 0,
       {"src/a (2).txt"}, {}},
      {"copy a folder into itself", FO_COPY, {"src"}, {"src/sub"}, quiet, DE_DESTSUBTREE, {}, {"src/sub/src"}},
      {"move a folder", FO_MOVE, {"src/sub"}, {"dst"}, quiet, 0, {"dst/sub/c.txt"}, {"src/sub"}},
      {"move by wildcard", FO_MOVE, {"src/*.txt"}, {"dst"}, quiet, 0, {"dst/a.txt", "dst/b.txt"},
       {"src/a.txt", "src/b.txt"}},
      {"delete a file", FO_DELETE, {"src/a.txt"}, {}, quiet, 0, {"src/b.txt"}, {"src/a.txt"}},
      {"delete a folder tree", FO_DELETE, {"src/sub"}, {}, quiet, 0, {"src/a.txt"}, {"src/sub"}},
      {"delete files only", FO_DELETE, {"src/*"}, {}, quiet | FOF_FILESONLY, 0, {"src/sub/c.txt"},
       {"src/a.txt", "src/b.txt"}},
      {"delete a folder, files only", FO_DELETE, {"src/sub"}, {}, quiet | FOF_FILESONLY, DE_FOLDERS_ONLY,
       {"src/sub/c.txt"}, {}},
      {"delete without an answer", FO_DELETE, {"src/a.txt"}, {}, FOF_SILENT, 1223, {"src/a.txt"}, {}},
      {"rename in place", FO_RENAME, {"src/a.txt"}, {"z.txt"}, quiet, 0, {"src/z.txt"}, {"src/a.txt"}},
      {"rename with a full path", FO_RENAME, {"src/a.txt"}, {"src/z.txt"}, quiet, 0, {"src/z.txt"}, {}},
      {"rename into another folder", FO_RENAME, {"src/a.txt"}, {"dst/z.txt"}, quiet, DE_DIFFDIR, {"src/a.txt"},
       {"dst/z.txt"}},
      {"rename over a file", FO_RENAME, {"src/a.txt"}, {"b.txt"}, quiet, 0, {"src/b.txt"}, {"src/a.txt"}},
      {"rename over a file without an answer", FO_RENAME, {"src/a.txt"}, {"b.txt"}, FOF_SILENT, 0,
       {"src/a.txt", "src/b.txt"}, {}},
      {"rename a folder over a file", FO_RENAME, {"src/sub"}, {"a.txt"}, quiet, DE_FLDDESTISFILE, {"src/sub"}, {}},
      {"rename a file over a folder", FO_RENAME, {"src/a.txt"}, {"sub"}, quiet, DE_FILEDESTISFLD, {"src/a.txt"}, {}},
      {"rename two sources", FO_RENAME, {"src/a.txt", "src/b.txt"}, {"z.txt"}, quiet, DE_MANYSRC1DEST, {}, {}},
      {"no sources", FO_COPY, {}, {"dst"}, quiet, DE_INVALIDFILES, {}, {}},
      {"no target", FO_COPY, {"src/a.txt"}, {}, quiet, DE_INVALIDFILES, {}, {}},
  };
  for (const op_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew inside the loop, so no case sees files that an earlier one moved or deleted.
    delvo_test::temp_dir tree;
    std::string base = tree.path();
    mkdir((base + "src").c_str(), 0755);
    mkdir((base + "src/sub").c_str(), 0755);
    mkdir((base + "dst").c_str(), 0755);
    tree.write("src/a.txt", "a");
    tree.write("src/b.txt", "b");
    tree.write("src/sub/c.txt", "c");
    std::u16string from = double_nul_list(base, c.from);
    // A rename target without a "/" is passed as it stands, to test that it is taken relative to
    // the source's folder: "z.txt" must end up as src/z.txt. Targets with a "/" get the tree's
    // path in front like the sources.
    bool bare = c.func == FO_RENAME && c.to.size() == 1 && c.to[0].find('/') == std::string::npos;
    std::u16string to = bare ? w(c.to[0]) + u'\0' + u'\0' : double_nul_list(base, c.to);
    SHFILEOPSTRUCTW op{};
    op.wFunc = c.func;
    // The structure holds plain pointers, so both strings have to live until the call returns.
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = c.flags;
    EXPECT_EQ(SHFileOperationW(&op), c.result);
    if (c.result == DE_FOLDERS_ONLY) {
      // This code is expected as the last error as well as the return value.
      EXPECT_EQ(GetLastError(), DWORD(DE_FOLDERS_ONLY));
    }
    // Among the cases only the unanswered delete expects the aborted flag. The unanswered rename
    // returns 0, leaves both files in place and must keep the flag clear.
    EXPECT_EQ(op.fAnyOperationsAborted, c.result == 1223);
    // The streamed path names the entry that failed, since one case can check several.
    for (const auto& p : c.present) EXPECT_TRUE(there(base + p)) << p;
    for (const auto& p : c.absent) EXPECT_FALSE(there(base + p)) << p;
  }
}

TEST(ShellFileOperation, UndoableDeleteGoesToTheTrash) {
  // Gives the layer a temporary root, so the trash folder used below lies there and starts empty.
  delvo_test::scoped_platform_root root;
  delvo_test::temp_dir tree;
  // The two NULs are appended by hand: one ends the path and the other ends the list.
  std::u16string from = w(tree.file("doomed.txt")) + u'\0' + u'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // FOF_ALLOWUNDO is what turns the delete into a move to the trash.
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
  // The same name is deleted twice. The first round takes "doomed.txt" in the trash, so the second
  // finds it taken and has to become "doomed (2).txt".
  for (int round = 0; round < 2; ++round) {
    tree.write("doomed.txt", "bye");
    ASSERT_EQ(SHFileOperationW(&op), 0);
    EXPECT_FALSE(there(tree.file("doomed.txt")));
  }
  // The same path move_to_trash builds, so the two have to change together.
  std::string trash = plat_special_folder(special_folder::local_appdata) + "Trash/";
  EXPECT_TRUE(there(trash + "files/doomed.txt"));
  EXPECT_TRUE(there(trash + "files/doomed (2).txt"));  // the second has a name of its own
  FILE* f = fopen((trash + "info/doomed.txt.trashinfo").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  // rfind with position 0 tests for a prefix, which leaves out the date, as it changes with each
  // run. The raw path matches the stored one only while the temporary path has no characters that
  // percent_encoded escapes.
  EXPECT_EQ(std::string(buf, n).rfind("[Trash Info]\nPath=" + tree.file("doomed.txt") + "\nDeletionDate=", 0), 0u);
}

TEST(ShellFileOperation, AnOpenFileIsNotDeleted) {
  delvo_test::temp_dir tree;
  tree.write("busy.txt", "x");
  // Shared for reading but not for deleting, so while this handle is open the delete has to fail
  // with a sharing violation.
  HANDLE h = CreateFileW(w(tree.file("busy.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  std::u16string from = w(tree.file("busy.txt")) + u'\0' + u'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION;
  EXPECT_EQ(SHFileOperationW(&op), int(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(there(tree.file("busy.txt")));
  CloseHandle(h);
  // The identical request succeeds once the handle is closed, which shows that the handle alone
  // was in the way.
  EXPECT_EQ(SHFileOperationW(&op), 0);
}

TEST(ShellExecute, RecordedInTests) {
  // Must come before the call, or the address would go to the real opener.
  plat_shell_record(true);
  HINSTANCE r = ShellExecuteW(HWND{}, nullptr, u"https://example.org/", nullptr, nullptr, 1);
  // Win32 callers take a value above 32 as success, so the test checks that and not the exact 42.
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  // A copy, taken before recording is switched off at the end, because switching clears the list.
  auto calls = plat_shell_recorded();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"https://example.org/");
  EXPECT_EQ(calls[0].show, 1);
  plat_shell_record(false);
}

TEST(ShellExecute, ProgramsRunOnlyFromTrustedFolders) {
  delvo_test::temp_dir tree;
  std::string script = tree.file("make-marker.sh");
  // The script writes to the path in its first parameter, so the marker file appears only if the
  // script ran and its parameter arrived.
  tree.write("make-marker.sh", "#!/bin/sh\necho ran > \"$1\"\n");
  chmod(script.c_str(), 0755);
  // Passed without quotes below, so this works while the temporary path has no blanks; a blank
  // would split it into two parameters.
  std::u16string marker = w(tree.file("marker.txt"));
  auto code = [](HINSTANCE h) { return reinterpret_cast<intptr_t>(h); };

  // Not trusted: the question's default is No.
  plat_responder_clear_log();
  EXPECT_EQ(code(ShellExecuteW(HWND{}, u"open", w(script).c_str(), marker.c_str(), nullptr, 1)), SE_ERR_ACCESSDENIED);
  // The log shows that the refusal came from the question; the code alone would not tell.
  auto log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().caption, u"Security Warning");
  EXPECT_FALSE(there(tree.file("marker.txt")));

  // A missing file is reported as not found before the trust rule is reached.
  EXPECT_EQ(code(ShellExecuteW(HWND{}, nullptr, w(tree.file("none.txt")).c_str(), nullptr, nullptr, 1)), SE_ERR_FNF);
  // The colon at index 7 follows letters only, so this reads as an address, and its scheme is not
  // among the accepted ones.
  EXPECT_EQ(code(ShellExecuteW(HWND{}, nullptr, u"gopherx:thing", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  // The verb is turned down before the file is looked at, so the script raises no question here.
  EXPECT_EQ(code(ShellExecuteW(HWND{}, u"print", w(script).c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);

  // Trusted: it runs, from its canonical path, with its parameters.
  plat_shell_trust_folder(tree.path());
  EXPECT_GT(code(ShellExecuteW(HWND{}, u"open", w(script).c_str(), marker.c_str(), nullptr, 1)), 32);
  // The call returns without waiting for the script, so the test polls: 500 rounds of 20 ms allow
  // about 10 seconds, and the loop ends as soon as the marker is there.
  for (int i = 0; i < 500 && !there(tree.file("marker.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(there(tree.file("marker.txt")));
}

// What the opener was handed, and what it answers.
std::vector<std::string> opened_targets;
bool opener_starts = true;
// An opener is a plain function pointer and cannot capture, so the targets and the answer are kept
// in globals.
bool recording_opener(const std::string& target) {
  opened_targets.push_back(target);
  return opener_starts;
}

// Puts a recording opener in place for one test and the old one back.
struct opener_swap {
  plat_shell_opener before;
  // Takes the old opener in the same step that installs the new one, then resets the globals so
  // nothing carries over from an earlier case.
  opener_swap() : before(plat_shell_set_opener(recording_opener)) {
    opened_targets.clear();
    opener_starts = true;
  }
  // Runs also when a failed ASSERT leaves the test early, so later tests get the old opener back.
  ~opener_swap() { plat_shell_set_opener(before); }
};

TEST(ShellExecute, DocumentsAndAddressesGoToTheOpener) {
  delvo_test::temp_dir tree;
  tree.write("notes.txt", "n");
  std::string program = tree.file("tool.sh");
  tree.write("tool.sh", "#!/bin/sh\n");
  // The execute bit and the extension each make this a program, so it must meet the question and
  // not the opener.
  chmod(program.c_str(), 0755);
  char real[PATH_MAX];
  // The opener is handed the canonical path. Resolving the expected one the same way keeps the
  // test right when the temporary folder is reached through a link.
  ASSERT_NE(realpath(tree.file("notes.txt").c_str(), real), nullptr);
  struct open_case {
    const char* what;
    std::u16string verb, file, folder;
    // What recording_opener answers for this case.
    bool starts;
    intptr_t result;  // 0: above 32
    std::string opened;  // "" nothing handed over
  };
  const open_case cases[] = {
      {"a document by its full path", u"open", w(tree.file("notes.txt")), u"", true, 0, real},
      {"a document in the working folder", u"", u"notes.txt", w(tree.path()), true, 0, real},
      {"a web address", u"open", u"https://example.org/a?b", u"", true, 0, "https://example.org/a?b"},
      {"the opener cannot start", u"open", u"http://example.org/", u"", false, SE_ERR_NOASSOC,
       "http://example.org/"},
      {"a missing file", u"open", w(tree.file("none.txt")), u"", true, SE_ERR_FNF, ""},
      {"an unknown scheme", u"open", u"gopherx:thing", u"", true, SE_ERR_NOASSOC, ""},
      {"a verb nobody handles", u"print", w(tree.file("notes.txt")), u"", true, SE_ERR_NOASSOC, ""},
      {"a program refused in the question", u"open", w(program), u"", true, SE_ERR_ACCESSDENIED, ""},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new swap per case empties the list of targets, so each check sees only its own call.
    opener_swap swap;
    // Has to follow the swap, whose constructor sets the answer back to true.
    opener_starts = c.starts;
    // Empty strings in the table become null pointers, so the null verb and null folder are
    // covered as well.
    intptr_t got = reinterpret_cast<intptr_t>(ShellExecuteW(HWND{}, c.verb.empty() ? nullptr : c.verb.c_str(),
                                                            c.file.c_str(), nullptr,
                                                            c.folder.empty() ? nullptr : c.folder.c_str(), 1));
    if (c.result == 0)
      EXPECT_GT(got, 32);
    else
      EXPECT_EQ(got, c.result);
    // The targets are checked apart from the result: when the opener cannot start, it was still
    // handed the address although ShellExecuteW reports failure.
    if (c.opened.empty())
      EXPECT_TRUE(opened_targets.empty());
    else
      EXPECT_EQ(opened_targets, std::vector<std::string>{c.opened});
  }
}

// The desktop's opener is xdg-open from PATH: with none there, ShellExecuteW
// fails with 32 or less; with one there, it is started with the target.
TEST(ShellExecute, TheDesktopOpenerIsXdgOpenWhenPresent) {
  delvo_test::temp_dir bin;
  const char* old = getenv("PATH");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  std::string kept = old ? old : "";
  // PATH is now one empty folder, so an xdg-open installed on the machine cannot be found.
  setenv("PATH", bin.path().c_str(), 1);
  bool started_without = plat_shell_desktop_open("https://example.org/");
  intptr_t without = reinterpret_cast<intptr_t>(ShellExecuteW(HWND{}, u"open", u"https://example.org/", nullptr,
                                                              nullptr, 1));
  std::string marker = bin.file("opened.txt");
  // The script names /bin/sh in full and uses the shell's own echo, so it works with the shortened
  // PATH.
  bin.write("xdg-open", "#!/bin/sh\necho \"$1\" > \"" + marker + "\"\n");
  chmod(bin.file("xdg-open").c_str(), 0755);
  intptr_t with = reinterpret_cast<intptr_t>(ShellExecuteW(HWND{}, u"open", u"https://example.org/x", nullptr,
                                                           nullptr, 1));
  // The opener is started without waiting, so the marker may appear late; this gives it about 10
  // seconds.
  for (int i = 0; i < 500 && !there(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (old)
    setenv("PATH", kept.c_str(), 1);
  else
    unsetenv("PATH");
  EXPECT_FALSE(started_without);
  EXPECT_LE(without, 32);
  EXPECT_GT(with, 32);
  EXPECT_TRUE(there(marker));
}

}  // namespace

namespace {

// Starting programs apart from their parameters, waiting for them, and the
// trust rule with folders trusted for one call.
TEST(CreateProcess, ProgramsStartApartFromTheirParametersAndCanBeWaitedFor) {
  delvo_test::temp_dir tree;
  // The sleep leaves time to see the process still running, the output shows how the parameters
  // were split, and exit code 3 cannot be mistaken for a plain success. The third parameter is the
  // file to write.
  tree.write("slow write.sh", "#!/bin/sh\nsleep 0.3\nprintf '%s|%s' \"$1\" \"$2\" > \"$3\"\nexit 3\n");
  const std::string program = tree.file("slow write.sh");
  chmod(program.c_str(), 0755);
  tree.write("notes.txt", "a document");
  const std::u16string out = w(tree.file("out.txt"));

  // Refused outside the trusted folders: nothing runs.
  plat_responder_clear_log();
  PROCESS_INFORMATION info{};
  // The empty list trusts no folder for this call, so the question appears and the program is
  // refused.
  EXPECT_FALSE(plat_create_process(w(program).c_str(), u"a b x", nullptr, {}, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ASSERT_FALSE(plat_responder_log().empty());
  EXPECT_EQ(plat_responder_log().back().caption, u"Security Warning");

  struct row {
    std::string file;
    DWORD error;
  } refusals[] = {{tree.file("missing.sh"), ERROR_FILE_NOT_FOUND}, {tree.file("notes.txt"), ERROR_BAD_EXE_FORMAT}};
  // The tree is trusted for these calls, so the errors come from the files themselves: one is
  // missing, the other is not a program.
  for (const auto& r : refusals) {
    EXPECT_FALSE(plat_create_process(w(r.file).c_str(), nullptr, nullptr, {w(tree.path())}, &info)) << r.file;
    EXPECT_EQ(GetLastError(), r.error) << r.file;
  }

  // Trusted for this call: the program (a name with a blank) runs with its
  // parameters (quotes group), and the wait ends when it has.
  const std::u16string parameters = u"\"one two\" three \"" + out + u"\"";
  ASSERT_TRUE(plat_create_process(w(program).c_str(), parameters.c_str(), nullptr, {w(tree.path())}, &info));
  DWORD code = 0;
  // Asked right after the start, while the script should still be in its 0.3 second sleep.
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // The process has ended, and the same handle now gives the script's own exit code.
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(CloseHandle(info.hProcess));
  std::FILE* f = std::fopen(tree.file("out.txt").c_str(), "r");
  ASSERT_TRUE(f);
  char text[64] = {};
  // The script prints no newline, so fgets reads up to the end of the file.
  std::fgets(text, sizeof text, f);
  std::fclose(f);
  EXPECT_STREQ(text, "one two|three");

  // CreateProcessW skips the command line's first word.
  std::u16string line = u"\"slow write.sh\" x y \"" + out + u"\"";
  // CreateProcessW has no argument for folders trusted for one call, so the tree is trusted for
  // the process before it is used.
  plat_shell_trust_folder(tree.path());
  // The command line goes in as a writable buffer, because CreateProcessW takes a non-const
  // string; hence data() and a string that is not const.
  ASSERT_TRUE(CreateProcessW(w(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(info.hProcess);
  f = std::fopen(tree.file("out.txt").c_str(), "r");
  ASSERT_TRUE(f);
  std::fgets(text, sizeof text, f);
  std::fclose(f);
  // The script's ">" empties the file first, so nothing of the earlier run's text is left in it.
  EXPECT_STREQ(text, "x|y");
}

}  // namespace
