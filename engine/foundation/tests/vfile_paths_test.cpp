// Canonical paths of the virtual file layer: one form per file.
#include <string>

#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;
using VfilePathsTest = vfile_fixture;

// The tests hand a base and a name to the path function and compare the whole string it returns:
// which folder goes in front, how separators and dots collapse, when a variable is expanded. This
// helper fixes the two-argument call; the test of letter case calls the function with a name alone
// and needs a real file. Expected values append names straight to the temporary folder's path, so
// that path ends in its separator.
std::string canon(const char* base, const char* name) { return canonical_path(base, name); }

TEST_F(VfilePathsTest, RelativeNamesGoAfterTheBaseTheModelFolderOrTheCurrentDirectory) {
  EXPECT_EQ(canon(nullptr, "a.mdl"), dir.path() + "a.mdl") << "the current directory";
  EXPECT_EQ(canon("/x/y/", "z.mdl"), "/x/y/z.mdl");
  EXPECT_EQ(canon("/x/y", "z.mdl"), "/x/y/z.mdl") << "a base without its separator gets one";
  // From here on a null base means this folder, so the check against the current directory has to
  // come before it.
  set_current_model_folder("/models/m1/");
  EXPECT_EQ(canon(nullptr, "z.mdl"), "/models/m1/z.mdl") << "the current model's folder";
  EXPECT_EQ(canon("/x/", "z.mdl"), "/x/z.mdl") << "a given base wins";
}

TEST_F(VfilePathsTest, AbsoluteNamesAreUsedAsTheyAre) {
  EXPECT_EQ(canon("/base/", "C:\\models\\a.mdl"), "C:/models/a.mdl");
  EXPECT_EQ(canon("/base/", "/data/a.mdl"), "/data/a.mdl") << "a root path of this system";
  EXPECT_EQ(canon("/base/", "\\data\\a.mdl"), "/data/a.mdl");
}

TEST_F(VfilePathsTest, SeparatorsBecomeOneSlashAndANetworkPathKeepsItsPair) {
  EXPECT_EQ(canon(nullptr, "C:\\a\\\\b//c\\/d"), "C:/a/b/c/d");
  EXPECT_EQ(canon(nullptr, "\\\\server\\share\\x.mdl"), "//server/share/x.mdl");
  EXPECT_EQ(canon(nullptr, "//server//share/x.mdl"), "//server/share/x.mdl");
  EXPECT_EQ(canon(nullptr, "\\\\\\server\\x"), "//server/x") << "more than two at the start are a pair";
}

TEST_F(VfilePathsTest, DotsAreResolvedInOnePass) {
  EXPECT_EQ(canon(nullptr, "/a/b/../c"), "/a/c");
  EXPECT_EQ(canon(nullptr, "/a/./b/.\\c"), "/a/b/c");
  EXPECT_EQ(canon(nullptr, "/a\\b\\..\\c"), "/a/c");
  // Base and name are joined before the dots are resolved: in /r/a/../../b the first ".." takes a
  // and the second takes r, so a name can climb out of its base.
  EXPECT_EQ(canon("/r/", "a/../../b"), "/b");
  EXPECT_EQ(canon(nullptr, "/../../x"), "/x") << "never above the root";
  EXPECT_EQ(canon(nullptr, "C:\\..\\x"), "C:/x") << "never above the drive";
  EXPECT_EQ(canon(nullptr, "//server/share/../../x"), "//x") << "never above the network pair";
  EXPECT_EQ(canon(nullptr, "/a/b/.."), "/a/b/..") << "\"..\" without a separator stays";
  EXPECT_EQ(canon(nullptr, "/a/b."), "/a/b.");
  // The test is made at every ".", not only at the start of a folder name.
  EXPECT_EQ(canon(nullptr, "/a/x../b"), "/a/b");
  // "./" is taken out wherever it stands, so x and b run together. In the check above, "../" also
  // drops the begun name x, which leaves /a/b.
  EXPECT_EQ(canon(nullptr, "/a/x./b"), "/a/xb");
}

TEST_F(VfilePathsTest, AVariableBetweenPercentSignsIsExpanded) {
  delvo_test::scoped_env set("DELVO_VF_FOLDER", std::string("/env/folder"));
  // The variable has to be absent whatever the environment of the test run holds.
  delvo_test::scoped_env unset("DELVO_VF_UNSET", std::nullopt);
  EXPECT_EQ(canon(nullptr, "%DELVO_VF_FOLDER%\\m.mdl"), "/env/folder/m.mdl");
  // The variable is expanded first, and the dots are then resolved in /env/folder/sub/../m.mdl.
  EXPECT_EQ(canon(nullptr, "%DELVO_VF_FOLDER%/sub/../m.mdl"), "/env/folder/m.mdl");
  EXPECT_EQ(canon(nullptr, "%DELVO_VF_UNSET%/m.mdl"), dir.path() + "%DELVO_VF_UNSET%/m.mdl")
      << "an unset variable: the name as written, after the base";
  EXPECT_EQ(canon(nullptr, "%DELVO_VF_FOLDER%m.mdl"), dir.path() + "%DELVO_VF_FOLDER%m.mdl")
      << "no separator after the second %";
  EXPECT_EQ(canon(nullptr, "%DELVO/VF%/m.mdl"), dir.path() + "%DELVO/VF%/m.mdl")
      << "a separator before the second %";
}

TEST_F(VfilePathsTest, TheDiskFormStillResolvesCaseAgainstTheDisk) {
  dir.write("Model.MDL", "x");
  EXPECT_EQ(canonical_path((dir.path() + "model.mdl").c_str()), dir.path() + "Model.MDL");
}

TEST_F(VfilePathsTest, UndersizedAndOddNamesGiveATextNeverACrash) {
  EXPECT_EQ(canon(nullptr, ""), dir.path());
  EXPECT_EQ(canon(nullptr, nullptr), dir.path());
  EXPECT_EQ(canon(nullptr, "."), dir.path() + ".");
  EXPECT_EQ(canon(nullptr, "%"), dir.path() + "%");
  // With nothing between the two percent signs there is no variable to look up, so the text stays
  // and counts as a relative name.
  EXPECT_EQ(canon(nullptr, "%%/x"), dir.path() + "%%/x");
}

TEST_F(VfilePathsTest, Utf8CallsTakeThePathAsGiven) {
  dir.write("a.txt", "a");
  EXPECT_EQ(utf8_access(path("A.TXT").c_str(), 0), 0) << "the platform matches the case";
  EXPECT_EQ(utf8_access(path("none.txt").c_str(), 0), -1);
  // Renaming gives 1 for done and 0 for refused, while access and removal give 0 for done and -1
  // for failed.
  EXPECT_EQ(utf8_rename_file(path("a.txt").c_str(), path("b.txt").c_str()), 1);
  dir.write("c.txt", "c");
  EXPECT_EQ(utf8_rename_file(path("b.txt").c_str(), path("c.txt").c_str()), 0)
      << "an existing name is not replaced";
  EXPECT_EQ(dir.read("c.txt"), "c");
  // The refused rename left b.txt in place, so the first removal succeeds and only the second
  // finds nothing.
  EXPECT_EQ(utf8_remove_file(path("b.txt").c_str()), 0);
  EXPECT_EQ(utf8_remove_file(path("b.txt").c_str()), -1);
}

}  // namespace
