// Special folders under one root that an environment variable moves.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/files/special_folders.h"
#include "tests/support/temp_dir.h"

namespace {

using delvo_test::scoped_env;
using delvo_test::scoped_platform_root;
using delvo_test::temp_dir;

// Checks folder lookup by moving the root through scoped environment variables and comparing each
// answer with the root plus a fixed suffix. One table of folders and suffixes serves both the
// creation test and the moving test, and the last test asks for the same places under their
// Windows variable names. Expected paths are joined as plain strings, so they rely on the root's
// path ending in a slash.
bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Keeps the nine permission bits and drops the file type, so a private folder gives 0700 and a
// mask of 0077 then leaves 0.
mode_t mode_of(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

struct folder_row {
  special_folder which;
  const char* under_root;
};

// Each suffix ends in a slash because the lookup returns its folders with one.
const folder_row FOLDERS[] = {
    {special_folder::local_appdata, ".local/share/"},
    {special_folder::roaming_appdata, ".config/"},
    {special_folder::common_files, ".local/share/Common Files/"},
    {special_folder::windows, ".local/share/Windows/"},
    {special_folder::temp, "tmp/"},
};

TEST(SpecialFolders, UnderTheRootAndCreated) {
  scoped_platform_root root;
  EXPECT_EQ(plat_platform_root(), root.path());
  for (const auto& f : FOLDERS) {
    // Nothing in this test makes the folder, so the lookup has to create it before the checks
    // below.
    std::string path = plat_special_folder(f.which);
    EXPECT_EQ(path, root.path() + f.under_root);
    EXPECT_TRUE(is_folder(path)) << path;
    EXPECT_EQ(mode_of(path) & 0077, 0u) << path;  // the folders we create are private
  }
}

TEST(SpecialFolders, MoveWithTheRootVariable) {
  temp_dir first, second;
  {
    scoped_env root("DELVO_PLATFORM_ROOT", first.path());
    for (const auto& f : FOLDERS) EXPECT_EQ(plat_special_folder(f.which), first.path() + f.under_root);
  }
  {
    // Without a trailing slash too.
    scoped_env root("DELVO_PLATFORM_ROOT", second.path().substr(0, second.path().size() - 1));
    // The variable has lost its final slash but the expected path keeps it, so the lookup must put
    // the separator back: "/t/b" has to give "/t/b/tmp/" for the temp row.
    for (const auto& f : FOLDERS) EXPECT_EQ(plat_special_folder(f.which), second.path() + f.under_root);
  }
}

TEST(SpecialFolders, HomeAndTmpdirWithoutTheRootVariable) {
  temp_dir home, tmp;
  scoped_env no_root("DELVO_PLATFORM_ROOT", std::nullopt);
  scoped_env home_env("HOME", home.path());
  scoped_env tmp_env("TMPDIR", tmp.path());
  EXPECT_EQ(plat_platform_root(), home.path());
  EXPECT_EQ(plat_special_folder(special_folder::local_appdata), home.path() + ".local/share/");
  EXPECT_EQ(plat_special_folder(special_folder::roaming_appdata), home.path() + ".config/");
  // TMPDIR is the temp folder itself: no "tmp/" is added, unlike under a set root.
  EXPECT_EQ(plat_special_folder(special_folder::temp), tmp.path());
  {
    scoped_env no_tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(plat_special_folder(special_folder::temp), "/tmp/");
  }
  {
    scoped_env no_home("HOME", std::nullopt);
    EXPECT_EQ(plat_platform_root(), "/tmp/");
  }
}

TEST(SpecialFolders, WindowsVariables) {
  scoped_platform_root root;
  // A real value would win over the derived folder, so these are taken away before the rows are
  // compared.
  scoped_env a("LOCALAPPDATA", std::nullopt), b("APPDATA", std::nullopt), c("TEMP", std::nullopt),
      d("TMP", std::nullopt), e("windir", std::nullopt), f("SystemRoot", std::nullopt),
      g("WINDIR", std::nullopt);
  struct row {
    const char* name;
    std::string value;
  };
  // Values read as variables carry no final slash, unlike the paths from plat_special_folder.
  const row rows[] = {
      {"LOCALAPPDATA", root.path() + ".local/share"},
      {"APPDATA", root.path() + ".config"},
      {"TEMP", root.path() + "tmp"},
      {"TMP", root.path() + "tmp"},
      {"windir", root.path() + ".local/share/Windows"},
      {"WINDIR", root.path() + ".local/share/Windows"},
      {"SystemRoot", root.path() + ".local/share/Windows"},
      {"CommonProgramFiles", root.path() + ".local/share/Common Files"},
  };
  for (const auto& r : rows) {
    auto value = plat_getenv(r.name);
    ASSERT_TRUE(value.has_value()) << r.name;
    EXPECT_EQ(*value, r.value) << r.name;
  }
  // The real environment wins when it has a value; an empty value is none.
  {
    scoped_env real("APPDATA", "/somewhere/else");
    EXPECT_EQ(plat_getenv("APPDATA"), "/somewhere/else");
  }
  {
    scoped_env empty("TEMP", "");
    EXPECT_EQ(plat_getenv("TEMP"), root.path() + "tmp");
  }
  scoped_env path("DELVO_MIXED_Case", "x");
  // The name was set in mixed case and is found in lower case.
  EXPECT_EQ(plat_getenv("delvo_mixed_case"), "x");
  EXPECT_EQ(plat_getenv("DELVO_NO_SUCH_VARIABLE"), std::nullopt);
  EXPECT_EQ(plat_getenv(""), std::nullopt);
}

}  // namespace
