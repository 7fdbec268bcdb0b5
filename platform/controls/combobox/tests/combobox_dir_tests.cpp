// CB_DIR and DlgDirListComboBoxW over a temporary folder tree.
#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/win32/files.h"

namespace {

using namespace combo_test;

std::vector<std::u16string> entries(HWND combo) {
  std::vector<std::u16string> out;
  int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR buffer[MAX_PATH] = {};
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
    out.push_back(buffer);
  }
  return out;
}

class ComboDir : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    tree.write("b.csv", "1");
    tree.write("a.txt", "2");
    tree.write("README", "3");
    CreateDirectoryW(reinterpret_cast<LPCWSTR>(std::u16string(to16(tree.file("sub"))).c_str()), nullptr);
    tree.write("sub/inner.csv", "4");
  }
  static std::u16string to16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  delvo_test::temp_dir tree;
};

TEST_F(ComboDir, ListsFilesAndFoldersOfThePattern) {
  delvo_test::scoped_current_directory here(tree.path());
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_TRUE(combo);
  struct dir_case {
    const char* what;
    UINT attributes;
    const char16_t* pattern;
    std::vector<std::u16string> expected;
  };
  const dir_case cases[] = {
      {"csv files", DDL_READWRITE, u"*.csv", {u"b.csv"}},
      {"star dot star matches names without a dot", DDL_READWRITE, u"*.*", {u"a.txt", u"b.csv", u"README"}},
      {"folders too", DDL_DIRECTORY, u"*.*", {u"[..]", u"[sub]", u"a.txt", u"b.csv", u"README"}},
      {"folders only", DDL_DIRECTORY | DDL_EXCLUSIVE, u"*.*", {u"[..]", u"[sub]"}},
      {"a sub-folder", DDL_READWRITE, u"sub\\*.csv", {u"inner.csv"}},
  };
  for (const dir_case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    LRESULT last = SendMessageW(combo, CB_DIR, c.attributes, reinterpret_cast<LPARAM>(c.pattern));
    EXPECT_EQ(entries(combo), c.expected);
    EXPECT_EQ(last, LRESULT(c.expected.size()) - 1);
  }
  EXPECT_EQ(SendMessageW(combo, CB_DIR, 0, reinterpret_cast<LPARAM>(u"missing\\*.*")), CB_ERR);
}

TEST_F(ComboDir, DlgDirListComboBoxEntersTheFolderAndKeepsThePattern) {
  delvo_test::scoped_current_directory here(tree.path());
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_SORT, RECT{10, 10, 160, 210}, 30);
  HWND label = window_test::make("label", WS_CHILD, RECT{0, 250, 100, 270}, top, 31);
  ASSERT_TRUE(combo && label);
  WCHAR path[MAX_PATH] = u"sub\\*.csv";
  EXPECT_TRUE(DlgDirListComboBoxW(top, path, 30, 31, DDL_READWRITE));
  EXPECT_EQ(std::u16string(path), u"*.csv");
  EXPECT_EQ(entries(combo), std::vector<std::u16string>{u"inner.csv"});
  WCHAR current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::u16string(current), to16(tree.file("sub")));
  WCHAR shown[MAX_PATH] = {};
  GetWindowTextW(label, shown, MAX_PATH);
  EXPECT_EQ(std::u16string(shown), std::u16string(current));
  WCHAR missing[MAX_PATH] = u"nowhere\\*.*";
  EXPECT_FALSE(DlgDirListComboBoxW(top, missing, 30, 0, DDL_READWRITE));
}

}  // namespace
