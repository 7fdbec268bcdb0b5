// Path texts: qualifying, shortening, relative forms, splitting and the
// current directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/text_paths.h"
#include "platform/files/paths.h"
#include "tests/support/temp_dir.h"

namespace {

class TextPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_directory = plat_current_directory();
    ASSERT_TRUE(plat_set_current_directory(dir.path()));
    set_current_model_folder("");
  }
  void TearDown() override {
    set_current_model_folder("");
    plat_set_current_directory(saved_directory);
  }
  delvo_test::temp_dir dir;
  std::string saved_directory;
};

TEST_F(TextPathsTest, FileNameIsTheTextAfterTheLastSeparator) {
  struct name_case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/a/b/c.mdl", "c.mdl"}, {"C:x.mdl", "x.mdl"}, {"a\\b", "b"}, {"plain", "plain"}, {"folder/", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(path_file_name(c.path), c.name) << c.path;
}

TEST_F(TextPathsTest, DefaultFolderIsTheModelFolderElseTheCurrentDirectory) {
  EXPECT_EQ(std::string(current_directory()), dir.path());
  EXPECT_EQ(std::string(path_qualify("x.mdl", 0)), dir.path() + "x.mdl");
  set_current_model_folder("/models/m1");
  EXPECT_STREQ(path_default_folder(), "/models/m1/");
  EXPECT_STREQ(path_qualify("x.mdl", 0), "/models/m1/x.mdl");
  EXPECT_STREQ(path_qualify("sub/x.mdl", 0), "sub/x.mdl") << "a name with a separator stays as it is";
}

TEST_F(TextPathsTest, QualifyShortensTheMiddleOfLongPaths) {
  std::string folder = "/home/modeller/projects/population/scenarios/";  // 45 characters
  std::string path = folder + "model1.mdl00";                               // 57
  path += "abc";                                                            // 60 characters
  ASSERT_EQ(path.size(), 60u);
  std::string tail = "model1.mdl00abc";
  EXPECT_EQ(std::string(path_qualify(path.c_str(), 30)), path.substr(0, 15) + "..." + tail);
  EXPECT_EQ(std::string(path_qualify(path.c_str(), 60)), path) << "a path that fits stays whole";
  EXPECT_EQ(std::string(path_qualify(path.c_str(), 0)), path);

  // The front keeps at least 8 characters, and a cut that saves nothing is not made.
  std::string long_name = "/a/b/c/d/e/f/g/" + std::string(30, 'n');
  EXPECT_EQ(std::string(path_qualify(long_name.c_str(), 20)), long_name.substr(0, 8) + "..." + std::string(30, 'n'));
  std::string shorter = "/a/" + std::string(40, 'n');
  EXPECT_EQ(std::string(path_qualify(shorter.c_str(), 30)), shorter);
}

TEST_F(TextPathsTest, QualifyCutsOnlyBetweenWholeCharacters) {
  std::string path = "/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/folder/more/folders/here/file.mdl";
  std::string shown = path_qualify(path.c_str(), 16);  // the front would end inside a character
  EXPECT_EQ(shown, path.substr(0, 7) + "...file.mdl");
}

TEST_F(TextPathsTest, RelativeToAFolder) {
  struct relative_case {
    const char* base;
    const char* path;
    const char* result;
  } cases[] = {
      {"/m/models/", "/M/Models/sub/x.mdl", "sub/x.mdl"},
      {"/m/models", "/m/models/x.mdl", "x.mdl"},
      {"C:\\m\\models", "c:/M/models/x.mdl", "x.mdl"},
      {"/m/models", "/m/models2/x.mdl", "/m/models2/x.mdl"},
      {"/m/models/", "/other/x.mdl", "/other/x.mdl"},
  };
  for (const auto& c : cases) EXPECT_STREQ(path_relative_to(c.base, c.path), c.result) << c.base << " " << c.path;
  EXPECT_STREQ(path_relative_to(nullptr, "/m/x.mdl"), "/m/x.mdl") << "no model folder: the path itself";
  set_current_model_folder("/m");
  EXPECT_STREQ(path_relative_to(nullptr, "/m/x.mdl"), "x.mdl");
}

TEST_F(TextPathsTest, SplitAgainstTheBase) {
  std::filesystem::create_directories(dir.file("other"));
  char *folder = nullptr, *file = nullptr, *full = nullptr;

  EXPECT_STREQ(path_split(dir.path().c_str(), "  x.mdl ", &folder, &file, &full), "x.mdl");
  EXPECT_EQ(std::string(folder), dir.path());
  EXPECT_STREQ(file, "x.mdl");
  EXPECT_EQ(std::string(full), dir.path() + "x.mdl");

  EXPECT_STREQ(path_split(dir.path().c_str(), "other/../y.mdl", &folder, &file, &full), "y.mdl")
      << "a canonical path inside the base gives the file name";
  EXPECT_EQ(std::string(full), dir.path() + "y.mdl");

  std::string in_other = dir.path() + "other/z.mdl";
  EXPECT_EQ(std::string(path_split(dir.path().c_str(), "other/z.mdl", &folder, &file, &full)), in_other);
  EXPECT_EQ(std::string(folder), dir.path() + "other/");
  EXPECT_STREQ(file, "z.mdl");

  EXPECT_STREQ(path_split(nullptr, "w.mdl", nullptr, nullptr, &full), "w.mdl");
  EXPECT_EQ(std::string(full), dir.path() + "w.mdl") << "the default folder is the base";
}

TEST_F(TextPathsTest, ShortFormIsThePath) {
  EXPECT_STREQ(path_short_form("C:\\a\\b.mdl", 0), "C:\\a\\b.mdl");
  EXPECT_STREQ(path_short_form("C:\\a\\b.mdl", 1), "C:/a/b.mdl");
}

TEST_F(TextPathsTest, ChangeDirectory) {
  std::filesystem::create_directories(dir.file("Sub"));
  EXPECT_EQ(change_directory((dir.path() + "sub/").c_str()), 0) << "case and a trailing separator do not matter";
  EXPECT_EQ(std::string(current_directory()), dir.path() + "Sub/");
  EXPECT_EQ(change_directory(dir.file("missing").c_str()), -1);
  EXPECT_EQ(std::string(current_directory()), dir.path() + "Sub/");
  EXPECT_EQ(change_directory("c:"), 0) << "a drive alone goes to its root";
  EXPECT_STREQ(current_directory(), "/");
}

}  // namespace
