// Windows-style paths: separators, drive letters, case, the layer's own
// current folder, and over-long paths.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/paths.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

using delvo_test::scoped_current_directory;
using delvo_test::temp_dir;

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* e = dir ? readdir(dir) : nullptr)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  if (dir) closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// "/tmp/x/" as "C:\tmp\x\".
std::string windows_form(std::string native) {
  for (char& ch : native)
    if (ch == '/') ch = '\\';
  return "C:" + native;
}

std::string without_slash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

TEST(Paths, DifferentCasesFindOneFolder) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Screens").c_str(), 0755), 0);
  t.write("Screens/Main.scr", "x");
  EXPECT_EQ(plat_native_path(t.file("SCREENS")), t.file("Screens"));
  EXPECT_EQ(plat_native_path(t.file("Screens")), t.file("Screens"));
  EXPECT_EQ(plat_native_path(t.file("screens/MAIN.SCR")), t.file("Screens/Main.scr"));
  EXPECT_TRUE(plat_is_directory(t.file("SCREENS")));
  EXPECT_TRUE(plat_file_exists(t.file("sCrEeNs\\main.scr")));
  // Creating in "SCREENS" creates in "Screens".
  FILE* f = plat_fopen(t.file("SCREENS\\New.scr"), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"Screens"});
  EXPECT_EQ(entries(t.file("Screens")), (std::vector<std::string>{"Main.scr", "New.scr"}));
}

TEST(Paths, CreationKeepsTheGivenCase) {
  temp_dir t;
  FILE* f = plat_fopen(t.file("NewFile.TXT"), "w");
  ASSERT_NE(f, nullptr);
  fputs("one", f);
  fclose(f);
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"NewFile.TXT"});
  // Another case of the same name opens the same file, it does not add one.
  f = plat_fopen(t.file("newfile.txt"), "a");
  ASSERT_NE(f, nullptr);
  fputs("two", f);
  fclose(f);
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"NewFile.TXT"});
  EXPECT_EQ(t.read("NewFile.TXT"), "onetwo");

  EXPECT_TRUE(plat_create_directory(t.file("Data")));
  EXPECT_FALSE(plat_create_directory(t.file("DATA")));  // exists in another case
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(plat_create_directory(t.file("DATA\\Sub")));
  EXPECT_EQ(entries(t.file("Data")), std::vector<std::string>{"Sub"});

  int fd = plat_open(t.file("data/sub/Log.TXT"), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(entries(t.file("Data/Sub")), std::vector<std::string>{"Log.TXT"});
  // O_EXCL on another case of an existing name fails, as CREATE_NEW does.
  EXPECT_EQ(plat_open(t.file("DATA/SUB/log.txt"), O_WRONLY | O_CREAT | O_EXCL, 0644), -1);
  EXPECT_EQ(errno, EEXIST);
}

// The process's own working folder moved for one scope: the layer never
// moves it, and must not read a path against it.
class scoped_process_folder {
 public:
  explicit scoped_process_folder(const char* path) {
    plat_current_directory();  // the layer's own taken first, from the folder the process had
    char old[PATH_MAX];
    if (getcwd(old, sizeof old)) old_ = old;
    EXPECT_EQ(chdir(path), 0) << path;
  }
  ~scoped_process_folder() {
    if (!old_.empty()) {
      EXPECT_EQ(chdir(old_.c_str()), 0) << old_;
    }
  }
  scoped_process_folder(const scoped_process_folder&) = delete;
  scoped_process_folder& operator=(const scoped_process_folder&) = delete;

 private:
  std::string old_;
};

TEST(Paths, WindowsSpellings) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Models").c_str(), 0755), 0);
  t.write("Models/Pump.mdl", "x");
  std::string native = t.file("Models/Pump.mdl");
  // With the process in "/", a drive with no "/" after it ("C:tmp\...")
  // names the same file at the root and, read as written, a relative one.
  scoped_process_folder in_root("/");
  struct row {
    std::string input;
    std::string expected;
  };
  const row rows[] = {
      {windows_form(t.path()) + "Models\\Pump.mdl", native},
      {windows_form(t.path()) + "MODELS\\PUMP.MDL", native},
      {"c:" + t.path() + "models/pump.mdl", native},
      {t.path() + "Models\\.\\..\\Models\\Pump.mdl", native},
      {t.path() + "Models//Pump.mdl", native},
      {"\\\\?\\" + windows_form(t.path()) + "Models\\Pump.mdl", native},
      {"C:" + t.path().substr(1) + "Models\\Pump.mdl", native},
      {"C:", "/"},
      {"C:\\", "/"},
      {"\\", "/"},
      {"/..", "/"},
      {"C:\\..\\..", "/"},
      {t.path() + "Models\\", t.file("Models")},
      {windows_form(t.path()) + "Nope\\Pump.mdl", ""},
      {t.path() + "Models\\Nope.mdl", ""},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(plat_native_path(r.input), r.expected) << r.input;
}

TEST(Paths, ForCreate) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Out").c_str(), 0755), 0);
  EXPECT_EQ(plat_native_path(t.file("OUT\\Result.CSV"), true), t.file("Out/Result.CSV"));
  EXPECT_EQ(plat_native_path(t.file("OUT\\Result.CSV")), "");
  errno = 0;
  EXPECT_EQ(plat_native_path(t.file("Missing\\Result.CSV"), true), "");  // the folder must exist
  EXPECT_EQ(errno, ENOENT);
  t.write("Out/Result.csv", "x");
  EXPECT_EQ(plat_native_path(t.file("OUT\\Result.CSV"), true), t.file("Out/Result.csv"));
  // A file where a folder must be.
  errno = 0;
  EXPECT_EQ(plat_native_path(t.file("Out/Result.csv/x"), true), "");
  EXPECT_EQ(errno, ENOTDIR);
}

// A last part that is not there as written, behind folders that are: found
// in another case, kept as written for a new file, or refused; links that
// lead nowhere and files where folders must be, before it or as it.
TEST(Paths, MissingLastPartBehindExistingFolders) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Runs").c_str(), 0755), 0);
  t.write("Runs/Base.QDF", "x");
  t.write("Runs/file", "x");
  ASSERT_EQ(symlink(t.file("nowhere").c_str(), t.file("Runs/dangling").c_str()), 0);
  ASSERT_EQ(symlink(t.file("nowhere").c_str(), t.file("gone").c_str()), 0);
  const std::string runs = t.file("Runs/");
  struct paths_case {
    std::string path;
    std::string existing, create, full;
    int error;  // errno of a failed look for an existing file
  } cases[] = {
      {runs + "base.qdf", runs + "Base.QDF", runs + "Base.QDF", runs + "Base.QDF", 0},
      {runs + "new.qdf", "", runs + "new.qdf", runs + "new.qdf", ENOENT},
      {t.file("RUNS/new.qdf"), "", runs + "new.qdf", runs + "new.qdf", ENOENT},
      {runs + "dangling", runs + "dangling", runs + "dangling", runs + "dangling", 0},
      {runs + "DANGLING", runs + "dangling", runs + "dangling", runs + "dangling", 0},
      {t.file("gone/x.qdf"), "", t.file("gone/x.qdf"), t.file("gone/x.qdf"), ENOENT},
      {runs + "file/x.qdf", "", "", runs + "file/x.qdf", ENOTDIR},
      {runs + "FILE/x.qdf", "", "", runs + "file/x.qdf", ENOTDIR},
      {t.file("Missing/x.qdf"), "", "", t.file("Missing/x.qdf"), ENOENT},
  };
  for (const paths_case& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_EQ(plat_native_path(c.path), c.existing);
    if (c.existing.empty()) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(plat_native_path(c.path, true), c.create);
    bool whole = false;
    EXPECT_EQ(plat_full_path(c.path, &whole), c.full);
    EXPECT_EQ(whole, !c.existing.empty());
    // What is there, with what a look at it saw: a link to nothing is not.
    struct stat seen, st;
    const bool there = !c.existing.empty() && stat(c.existing.c_str(), &st) == 0;
    EXPECT_EQ(plat_existing_path(c.path, &seen), there ? c.existing : "");
    if (there) {
      EXPECT_EQ(seen.st_ino, st.st_ino);
    }
  }
  struct stat seen;
  EXPECT_EQ(plat_existing_path(t.file("runs"), &seen), t.file("Runs"));
  EXPECT_TRUE(S_ISDIR(seen.st_mode));
}

// Several names in one folder are found as each alone is.
TEST(Paths, SeveralNamesInOneFolder) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Models").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(t.file("Models/sub").c_str(), 0755), 0);
  for (const char* name : {"libmodel_sim.so", "Model_SIM.dll", "model_sim.DLL", "sub/inner.txt"})
    t.write(std::string("Models/") + name, "x");
  ASSERT_EQ(symlink(t.file("nowhere").c_str(), t.file("Models/dangling").c_str()), 0);
  const std::vector<std::string> names{"libmodel_sim.so", "LIBMODEL_SIM.SO", "model_sim.dll", "missing.so",
                                       "DANGLING",        "sub/INNER.TXT",   "",              ".."};
  for (const std::string& folder : {t.file("Models"), t.file("MODELS/"), t.file("Missing")}) {
    SCOPED_TRACE(folder);
    const std::vector<std::string> found = plat_native_paths_in(folder, names);
    ASSERT_EQ(found.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(found[i], plat_native_path(folder + "/" + names[i])) << names[i];
  }
  EXPECT_EQ(plat_native_paths_in(t.file("models"), {"model_sim.dll"})[0], t.file("Models/Model_SIM.dll"));
}

TEST(Paths, SeveralMatchesPickTheFirstInByteOrder) {
  temp_dir t;
  t.write("a.txt", "lower");
  t.write("A.TXT", "upper");
  EXPECT_EQ(plat_native_path(t.file("a.txt")), t.file("a.txt"));  // the exact name first
  EXPECT_EQ(plat_native_path(t.file("a.Txt")), t.file("A.TXT"));
}

TEST(Paths, NonAsciiNamesIgnoreCase) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("\xC3\x96konomie").c_str(), 0755), 0);                        // Ökonomie
  ASSERT_EQ(mkdir(t.file("\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5").c_str(), 0755), 0);  // Данные
  EXPECT_EQ(plat_native_path(t.file("\xC3\x96KONOMIE")), t.file("\xC3\x96konomie"));
  EXPECT_EQ(plat_native_path(t.file("\xC3\xB6konomie")), t.file("\xC3\x96konomie"));
  EXPECT_EQ(plat_native_path(t.file("\xD0\x94\xD0\x90\xD0\x9D\xD0\x9D\xD0\xAB\xD0\x95")),
            t.file("\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5"));
}

TEST(Paths, OverLongPathsFailAndAreNeverCut) {
  temp_dir t;
  std::string long_path = t.path();
  while (long_path.size() < 5000) long_path += "abcdefghij/";
  errno = 0;
  EXPECT_EQ(plat_native_path(long_path), "");
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(plat_native_path(long_path, true), "");
  EXPECT_EQ(plat_full_path(long_path), "");
  EXPECT_EQ(plat_fopen(long_path + "x.txt", "w"), nullptr);
  EXPECT_EQ(plat_open(long_path + "x.txt", O_WRONLY | O_CREAT), -1);
  EXPECT_FALSE(plat_create_directory(long_path));
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{});

  // Short enough as written, too long once joined to the current folder.
  scoped_current_directory here(t.path());
  std::string relative;
  while (relative.size() < PATH_MAX - 20) relative += "abcdefghij\\";
  ASSERT_LT(relative.size(), static_cast<size_t>(PATH_MAX));
  errno = 0;
  EXPECT_EQ(plat_native_path(relative, true), "");
  EXPECT_EQ(errno, ENAMETOOLONG);

  // "..": only the result counts, lexically.
  EXPECT_EQ(plat_native_path(t.path() + "x/../"), without_slash(t.path()));
}

TEST(Paths, CurrentFolderIsTheLayersOwn) {
  char process_cwd[PATH_MAX];
  ASSERT_NE(getcwd(process_cwd, sizeof process_cwd), nullptr);
  std::string expected = process_cwd;
  if (expected.back() != '/') expected += '/';
  EXPECT_EQ(plat_current_directory(), expected);  // the process's folder at first use

  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Project").c_str(), 0755), 0);
  t.write("Project/run.ini", "x");
  {
    scoped_current_directory here(t.path());
    EXPECT_EQ(plat_current_directory(), t.path());
    EXPECT_EQ(plat_native_path("PROJECT\\Run.INI"), t.file("Project/run.ini"));
    EXPECT_EQ(plat_native_path(".\\project"), t.file("Project"));
    EXPECT_EQ(plat_native_path("project\\.."), without_slash(t.path()));
    EXPECT_TRUE(plat_set_current_directory("PROJECT"));
    EXPECT_EQ(plat_current_directory(), t.file("Project/"));
    EXPECT_EQ(plat_native_path("run.ini"), t.file("Project/run.ini"));
    EXPECT_FALSE(plat_set_current_directory("Missing"));
    EXPECT_FALSE(plat_set_current_directory("run.ini"));  // a file
    EXPECT_EQ(plat_current_directory(), t.file("Project/"));
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, process_cwd);  // never chdir
  }
  EXPECT_EQ(plat_current_directory(), expected);
}

TEST(Paths, FullPathKeepsMissingPartsAsWritten) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Data").c_str(), 0755), 0);
  EXPECT_EQ(plat_full_path(t.file("DATA\\New\\Deeper\\x.TXT")), t.file("Data/New/Deeper/x.TXT"));
  EXPECT_EQ(plat_full_path(t.file("data")), t.file("Data"));
  EXPECT_EQ(plat_full_path("C:\\"), "/");
  EXPECT_EQ(plat_full_path(""), "");
}

TEST(Paths, RemoveAndRename) {
  temp_dir t;
  t.write("Old.txt", "old");
  t.write("Target.txt", "target");
  EXPECT_TRUE(plat_rename_file(t.file("OLD.TXT"), t.file("TARGET.TXT")));  // replaces, keeps the name
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"Target.txt"});
  EXPECT_EQ(t.read("Target.txt"), "old");
  EXPECT_TRUE(plat_rename_file(t.file("target.txt"), t.file("Final.txt")));
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"Final.txt"});
  // Only the case changes.
  EXPECT_TRUE(plat_rename_file(t.file("Final.txt"), t.file("FINAL.TXT")));
  EXPECT_EQ(entries(t.path()), std::vector<std::string>{"FINAL.TXT"});
  EXPECT_FALSE(plat_rename_file(t.file("missing.txt"), t.file("x.txt")));
  EXPECT_FALSE(plat_rename_file(t.file("FINAL.TXT"), t.file("NoFolder\\x.txt")));

  EXPECT_TRUE(plat_remove_file(t.file("final.txt")));
  EXPECT_FALSE(plat_file_exists(t.file("FINAL.TXT")));
  EXPECT_FALSE(plat_remove_file(t.file("final.txt")));
  ASSERT_EQ(mkdir(t.file("Folder").c_str(), 0755), 0);
  EXPECT_FALSE(plat_remove_file(t.file("folder")));  // not a folder remover
  EXPECT_TRUE(plat_is_directory(t.file("FOLDER")));
  EXPECT_FALSE(plat_is_directory(t.file("nothing")));
}

// Opening a file for reading opens what the path resolves to, however it
// is written.
TEST(Paths, OpenFindsWhatThePathResolvesTo) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Data").c_str(), 0755), 0);
  t.write("Data/Table.txt", "table");
  ASSERT_EQ(symlink(t.file("nowhere").c_str(), t.file("Data/dangling").c_str()), 0);
  const std::string cases[] = {
      t.file("Data/Table.txt"), t.file("DATA/table.TXT"), t.file("Data/Table.txt/"), windows_form(t.file("Data/Table.txt")),
      t.file("Data//Table.txt"), t.file("Data/./Table.txt"), t.file("Data/../Data/table.txt"), t.file("Data/missing.txt"),
      t.file("Data/dangling"),   t.file("Missing/Table.txt"),
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const std::string native = plat_native_path(path);
    errno = 0;
    const int fd = plat_open(path, O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0, !native.empty() && native.find("Table") != std::string::npos);
    if (fd >= 0) {
      char text[8] = {};
      EXPECT_EQ(read(fd, text, sizeof text - 1), 5);
      EXPECT_STREQ(text, "table");
      close(fd);
    } else {
      EXPECT_EQ(errno, ENOENT);
    }
  }
  // Made or opened for writing: the file there in another case, else a new
  // one as written; never a second case of one.
  struct write_case {
    std::string path;
    int flags;
    std::string made;
  } writes[] = {
      {t.file("Data/TABLE.txt"), O_WRONLY | O_CREAT | O_APPEND, t.file("Data/Table.txt")},
      {t.file("Data/Table.txt"), O_WRONLY | O_CREAT | O_APPEND, t.file("Data/Table.txt")},
      {t.file("data/New.txt"), O_WRONLY | O_CREAT, t.file("Data/New.txt")},
      {t.file("Data/new.TXT"), O_WRONLY | O_CREAT | O_TRUNC, t.file("Data/New.txt")},
  };
  for (const write_case& c : writes) {
    SCOPED_TRACE(c.path);
    const int fd = plat_open(c.path, c.flags | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "+", 1), 1);
    close(fd);
    struct stat st;
    EXPECT_EQ(stat(c.made.c_str(), &st), 0);
  }
  EXPECT_EQ(t.read("Data/Table.txt"), "table++");
  EXPECT_EQ(t.read("Data/New.txt"), "+");
  std::vector<std::string> names;
  for (const std::string& name : entries(t.file("Data"))) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"New.txt", "Table.txt", "dangling"}));
}

TEST(Paths, FopenModes) {
  temp_dir t;
  EXPECT_EQ(plat_fopen(t.file("missing.txt"), "r"), nullptr);
  EXPECT_EQ(plat_fopen(t.file("missing.txt"), "r+"), nullptr);
  FILE* f = plat_fopen(t.file("Made.txt"), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  f = plat_fopen(t.file("MADE.TXT"), "rt");
  ASSERT_NE(f, nullptr);
  fclose(f);
}

// Files read or written as files: only regular ones open, and a FIFO is
// refused without waiting for its other end (none ever comes here).
TEST(Paths, OnlyRegularFilesOpenAsFiles) {
  temp_dir t;
  t.write("Plain.txt", "plain");
  ASSERT_EQ(mkfifo(t.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(t.file("folder").c_str(), 0700), 0);
  // An ordinary descriptor with the status it was asked for.
  for (int flags : {O_RDONLY, O_WRONLY | O_APPEND, O_RDWR | O_CLOEXEC, O_WRONLY | O_NONBLOCK}) {
    int fd = plat_open_regular(t.file("PLAIN.TXT"), flags);
    ASSERT_GE(fd, 0);
    const int status = fcntl(fd, F_GETFL);
    EXPECT_EQ(status & O_ACCMODE, flags & O_ACCMODE) << flags;
    EXPECT_EQ(status & (O_APPEND | O_NONBLOCK), flags & (O_APPEND | O_NONBLOCK)) << flags;
    EXPECT_EQ((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, (flags & O_CLOEXEC) != 0) << flags;
    close(fd);
  }
  EXPECT_EQ(t.read("Plain.txt"), "plain");
  struct refused_case {
    std::string path;
    int flags;
    int error;
  } cases[] = {
      {t.file("pipe"), O_RDONLY, EINVAL},   {t.file("pipe"), O_WRONLY, ENXIO},
      {"/dev/zero", O_RDONLY, EINVAL},      {"/dev/null", O_WRONLY, EINVAL},
      {t.file("folder"), O_RDONLY, EISDIR}, {t.file("missing"), O_RDONLY, ENOENT},
  };
  for (const refused_case& c : cases) {
    errno = 0;
    EXPECT_EQ(plat_open_regular(c.path, c.flags), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
}

}  // namespace
