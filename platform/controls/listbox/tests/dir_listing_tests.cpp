// The folder listing: Windows wildcard rules, LB_DIR of a temporary tree
// with each attribute choice, and DlgDirListW.
#include <sys/stat.h>

#include "platform/controls/common/dir_listing.h"
#include "platform/controls/listbox/tests/listbox_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"

namespace {

using listbox_test::fixture;

// Checks the wildcard matcher on its own, then LB_DIR and DlgDirListW against real files in a
// temporary tree. The DirListing fixture builds that tree, and its tests make it the current
// directory so that relative patterns resolve inside it. The results are read back from the list
// box as texts, which covers the choice of entries, their brackets and their order together.
TEST(WildcardMatch, WindowsRules) {
  struct match_case {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  };
  const match_case cases[] = {
      {u"*", u"anything.txt", true},       {u"*.*", u"notes", true},
      {u"*.*", u"a.b.c", true},            {u"*.txt", u"A.TXT", true},
      {u"*.txt", u"a.txt.bak", false},     {u"*.txt", u"txt", false},
      {u"a?c", u"abc", true},              {u"a?c", u"ac", false},
      {u"a?c", u"abbc", false},            {u"*.", u"notes", true},
      {u"*.", u"notes.txt", false},        {u"name.", u"NAME", true},
      {u"data.*", u"data", true},          {u"data.*", u"data.csv", true},
      {u"data.*", u"database", false},     {u"*b*", u"abc", true},
      {u"*b*", u"ac", false},              {u"\u00c9t\u00e9.*", u"\u00e9T\u00c9.doc", true},
      {u"", u"x", false},                  {u"x*y*z", u"xaaybbz", true},
      {u"x*y*z", u"xaaybb", false},
  };
  for (const match_case& c : cases)
    EXPECT_EQ(plat_wildcard_match(c.pattern, c.name), c.matches)
        << plat_utf16_to_utf8(c.pattern) << " against " << plat_utf16_to_utf8(c.name);
}

// The names mix upper and lower case, with and without extension, so that order and patterns can
// be told apart. One hidden file, one read-only file and two folders give the attribute flags
// something to select.
class DirListing : public fixture {
 public:
  void SetUp() override {
    fixture::SetUp();
    for (const char* f : {"a.txt", "B.TXT", "notes", "c.dat", ".hidden", "ro.txt"}) tree.write(f, "x");
    // The mode changes after the file is written. This is the file the DDL_READONLY row expects,
    // and the one a bare DDL_EXCLUSIVE leaves out.
    chmod(tree.file("ro.txt").c_str(), 0444);
    plat_create_directory(tree.file("sub"));
    plat_create_directory(tree.file("Zed"));
    tree.write("sub/inner.txt", "x");
  }
  delvo_test::temp_dir tree;
};

TEST_F(DirListing, LbDirListsTheFolderByPatternAndAttributes) {
  delvo_test::scoped_current_directory here(tree.path());
  using v = std::vector<std::u16string>;
  struct dir_case {
    const char16_t* pattern;
    UINT attributes;
    v expected;
  };
  // Without DDL_EXCLUSIVE the ordinary files come along whatever other flag is given. Folders
  // stand before files, each group ordered without regard to case, and the pattern filters folders
  // too: "*.txt" with DDL_DIRECTORY and DDL_EXCLUSIVE gives nothing, not even "[..]". "SUB" must
  // find the folder "sub".
  const dir_case cases[] = {
      {u"*.*", DDL_READWRITE, v{u"a.txt", u"B.TXT", u"c.dat", u"notes", u"ro.txt"}},
      {u"*.txt", DDL_READWRITE, v{u"a.txt", u"B.TXT", u"ro.txt"}},
      {u"*.", DDL_READWRITE, v{u"notes"}},
      {u"*.*", DDL_DIRECTORY,
       v{u"[..]", u"[sub]", u"[Zed]", u"a.txt", u"B.TXT", u"c.dat", u"notes", u"ro.txt"}},
      {u"*.*", DDL_DIRECTORY | DDL_EXCLUSIVE, v{u"[..]", u"[sub]", u"[Zed]"}},
      {u"*.txt", DDL_DIRECTORY | DDL_EXCLUSIVE, v{}},
      {u"*.*", DDL_HIDDEN, v{u".hidden", u"a.txt", u"B.TXT", u"c.dat", u"notes", u"ro.txt"}},
      {u"*.*", DDL_READONLY | DDL_EXCLUSIVE, v{u"ro.txt"}},
      {u"*.*", DDL_EXCLUSIVE, v{u"a.txt", u"B.TXT", u"c.dat", u"notes"}},
      {u"SUB\\*.*", DDL_DIRECTORY, v{u"[..]", u"inner.txt"}},
      {u"*.*", DDL_DRIVES | DDL_EXCLUSIVE, v{u"[-c-]"}},
  };
  for (const dir_case& c : cases) {
    SCOPED_TRACE(plat_utf16_to_utf8(c.pattern) + " " + std::to_string(c.attributes));
    // A new list for each row, since LB_DIR adds to the entries already there.
    HWND lb = list("lb", 0, RECT{10, 10, 150, 200});
    LRESULT last = send_text(lb, LB_DIR, c.attributes, c.pattern);
    EXPECT_EQ(texts(lb), c.expected);
    // The answer is an index, not a count: five files added to an empty list give 4, and no match
    // gives LB_ERR.
    EXPECT_EQ(last, c.expected.empty() ? LB_ERR : LRESULT(c.expected.size() - 1)) << "the last added";
    DestroyWindow(lb);
  }
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200});
  // A folder that does not exist and a null pattern must both fail and leave the list empty.
  EXPECT_EQ(send_text(lb, LB_DIR, 0, u"missing\\*.*"), LB_ERR);
  EXPECT_EQ(send(lb, LB_DIR, 0, 0), LB_ERR);
  EXPECT_EQ(send(lb, LB_GETCOUNT), 0);
}

TEST_F(DirListing, SortedListsTakeTheEntriesInTheirOwnOrder) {
  delvo_test::scoped_current_directory here(tree.path());
  HWND lb = list("lb", LBS_SORT, RECT{10, 10, 150, 200}, {u"b", u"zz"});
  // Entries are placed among "b" and "zz" one by one, so the answer is the place of the last one:
  // ro.txt lands at 3, between B.TXT and "zz".
  EXPECT_EQ(send_text(lb, LB_DIR, 0, u"*.txt"), 3) << "ro.txt went in last, after B.TXT";
  EXPECT_EQ(texts(lb), (std::vector<std::u16string>{u"a.txt", u"b", u"B.TXT", u"ro.txt", u"zz"}));
}

TEST_F(DirListing, DlgDirListMovesToTheFolderAndShowsIt) {
  delvo_test::scoped_current_directory here(tree.path());
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200}, {u"old"}, 100);
  HWND label = window_test::make("label", WS_CHILD | WS_VISIBLE, RECT{160, 10, 300, 30}, parent, 101);
  // A writable array, because the call cuts the folder off the path it was given.
  char16_t path[64] = u"sub/*.txt";
  EXPECT_EQ(DlgDirListW(parent, path, 100, 101, DDL_DIRECTORY), TRUE);
  EXPECT_EQ(std::u16string(path), u"*.txt") << "the path keeps the file part";
  // "old" is gone, so the call replaces the contents where LB_DIR would add to them. "[..]" is
  // absent because it does not match "*.txt".
  EXPECT_EQ(texts(lb), (std::vector<std::u16string>{u"inner.txt"}));
  // The current directory is reported with a closing slash, while the label shows the folder
  // without one.
  EXPECT_EQ(plat_current_directory(), tree.file("sub") + "/");
  char16_t shown[512] = {};
  GetWindowTextW(label, shown, 512);
  EXPECT_EQ(plat_utf16_to_utf8(shown), tree.file("sub"));
  char16_t missing[32] = u"nowhere/*.*";
  EXPECT_EQ(DlgDirListW(parent, missing, 100, 101, 0), FALSE);
  EXPECT_EQ(DlgDirListW(parent, nullptr, 999, 0, 0), FALSE) << "no such list";
}

}  // namespace
