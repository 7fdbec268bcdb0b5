// The publish dialog's folder tree on a project folder: the standard parts
// start checked, checks spread down and up, bold marks what holds a checked
// item, and populating never lists an entry twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/projects/tests/project_files.h"
#include "ui/projects/folder_tree_ctrl.h"

namespace {

CString cs(const std::string& utf8) { return CString::FromUtf8(utf8); }

class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"p/Sample.qnp", "p/MODEL/m.qpm", "p/MODEL/model.ini", "p/SCREENS/Main.QNN",
                          "p/SCREENS/Other.QNN", "p/Common/shared.txt", "p/Multimedia/song.wav", "p/notes.txt"})
      delvo_test::put(dir, f, "x");
    parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr);
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                CRect(0, 0, 300, 300), &parent, 1151);
    tree.AttachImages();
    root_path = cs(dir.file("p/"));
    ASSERT_EQ(tree.SetRootFolder(root_path), 1);
    root = tree.GetRootItem();
    ASSERT_TRUE(root != nullptr);
  }
  void TearDown() override {
    tree.DestroyWindow();
    parent.DestroyWindow();
  }
  HTREEITEM child(HTREEITEM parent_item, const char16_t* text) {
    for (HTREEITEM c = tree.GetChildItem(parent_item); c; c = tree.GetNextSiblingItem(c))
      if (tree.GetItemText(c) == text) return c;
    return nullptr;
  }
  std::vector<std::string> checked() {
    CStringArray paths;
    tree.CollectCheckedPaths(TVI_ROOT, paths);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) out.push_back(paths[i].Mid(root_path.GetLength()).ToUtf8());
    return out;
  }
  int children(HTREEITEM item) {
    int n = 0;
    for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) ++n;
    return n;
  }

  delvo_test::temp_dir dir;
  CWnd parent;
  CFolderTreeCtrl tree;
  CString root_path;
  HTREEITEM root = nullptr;
};

TEST_F(FolderTree, TheProjectsStandardPartsStartChecked) {
  EXPECT_EQ(tree.GetItemText(root), root_path);
  std::vector<std::string> got = checked();
  // Children come before their folder; Common, Multimedia and loose files
  // are left out.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"MODEL\\", "MODEL\\m.qpm", "MODEL\\model.ini", "SCREENS\\",
                                           "SCREENS\\Main.QNN", "SCREENS\\Other.QNN", "Sample.qnp"}));
  CStringArray ordered;
  tree.CollectCheckedPaths(child(root, u"MODEL"), ordered);
  tree.CollectCheckedPaths(TVI_ROOT, ordered);
  std::vector<std::string> all;
  for (INT_PTR i = 0; i < ordered.GetSize(); ++i) all.push_back(ordered[i].Mid(root_path.GetLength()).ToUtf8());
  const auto folder = std::find(all.begin() + 2, all.end(), "MODEL\\");
  ASSERT_NE(folder, all.end());
  EXPECT_NE(std::find(all.begin() + 2, folder, "MODEL\\m.qpm"), folder);  // the file before its folder
  EXPECT_FALSE(tree.GetCheck(child(root, u"Common")));
  EXPECT_FALSE(tree.IsBold(child(root, u"Common")));
  EXPECT_TRUE(tree.IsBold(root));  // it holds checked items
  EXPECT_FALSE(tree.GetCheck(root));
}

TEST_F(FolderTree, ChecksSpreadDownAndUp) {
  HTREEITEM screens = child(root, u"SCREENS");
  HTREEITEM main_screen = child(screens, u"Main.QNN");
  HTREEITEM other = child(screens, u"Other.QNN");
  ASSERT_TRUE(screens && main_screen && other);
  // Unchecking one file unchecks its folder, which stays bold for the other.
  tree.CheckBranch(main_screen, FALSE);
  EXPECT_FALSE(tree.GetCheck(screens));
  EXPECT_TRUE(tree.IsBold(screens));
  EXPECT_FALSE(tree.IsBold(main_screen));
  EXPECT_TRUE(tree.IsBold(root));
  // Checking the last unchecked child checks the folder again.
  tree.CheckBranch(main_screen, TRUE);
  EXPECT_TRUE(tree.GetCheck(screens));
  // Checking the root checks everything; then the whole tree is checked.
  tree.CheckBranch(root, TRUE);
  EXPECT_TRUE(tree.GetCheck(child(child(root, u"Common"), u"shared.txt")));
  tree.CheckBranch(child(root, u"Common"), FALSE);
  EXPECT_FALSE(tree.GetCheck(root));
  EXPECT_TRUE(tree.IsBold(root));
  tree.CheckBranch(root, FALSE);
  EXPECT_TRUE(checked().empty());
  EXPECT_FALSE(tree.IsBold(root));
}

TEST_F(FolderTree, PopulatingAgainListsNothingTwice) {
  HTREEITEM screens = child(root, u"SCREENS");
  const int before = children(screens), top = children(root);
  tree.Populate(screens);
  tree.Populate(root);
  tree.Populate(child(screens, u"Main.QNN"));  // a file adds nothing
  EXPECT_EQ(children(screens), before);
  EXPECT_EQ(children(root), top);
  // A new folder under a checked folder comes in checked; a file does not.
  delvo_test::put(dir, "p/SCREENS/new/inside.txt", "x");
  delvo_test::put(dir, "p/SCREENS/Third.QNN", "x");
  tree.Populate(screens);
  EXPECT_TRUE(tree.GetCheck(child(screens, u"new")));
  EXPECT_FALSE(tree.GetCheck(child(screens, u"Third.QNN")));
  EXPECT_EQ(tree.GetFullPath(child(screens, u"new")), root_path + u"SCREENS\\new\\");
  EXPECT_EQ(tree.GetFullPath(child(screens, u"Third.QNN")), root_path + u"SCREENS\\Third.QNN");
}

}  // namespace
