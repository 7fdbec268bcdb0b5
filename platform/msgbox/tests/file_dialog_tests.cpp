// GetOpenFileNameW and GetSaveFileNameW answered by the responder: checks,
// the default extension, the result formats, small buffers and the
// overwrite question.
#include "platform/files/paths.h"
#include "platform/msgbox/tests/msgbox_fixture.h"
#include "platform/win32/common_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace msgbox_test;

namespace {

// Scripts picks for the open and save dialogs, then checks the record, the buffers, the error code
// and the kinds of dialog logged. SetUp makes a folder with two files and a subfolder, ofn builds
// a record pointing into the fixture's buffers, and pick queues the paths as a responder rule that
// must be in place before the dialog opens. The buffers are shared by all calls of a test, and the
// table tests clear the old rules before each row so that no row answers the next.
class FileDialogs : public MessageBoxes {
 protected:
  void SetUp() override {
    MessageBoxes::SetUp();
    dir_.write("a.csv", "1");
    dir_.write("b.csv", "2");
    plat_create_directory(dir_.file("sub"));
    folder_ = dir_.path().substr(0, dir_.path().size() - 1);  // without the trailing '/'
    wfolder_ = plat_utf8_to_utf16(folder_);
  }
  // The record borrows buffer_, title_ and wfolder_, so it is good only while the fixture lives
  // and wfolder_ is unchanged.
  OPENFILENAMEW ofn(DWORD flags, LPCWSTR def_ext = nullptr) {
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.hwndOwner = owner_;
    // Pairs of label and pattern, each ended by a NUL; the literal's own final NUL is the second
    // one that ends the list.
    o.lpstrFilter = u"CSV files (*.csv)\0*.csv\0All files\0*.*\0";
    // Filters count from 1, so this is "All files".
    o.nFilterIndex = 2;
    o.lpstrFile = buffer_;
    o.nMaxFile = 8188;
    o.lpstrFileTitle = title_;
    o.nMaxFileTitle = 64;
    o.lpstrInitialDir = wfolder_.c_str();
    o.Flags = flags;
    o.lpstrDefExt = def_ext;
    return o;
  }
  // The paths become successive picks of a single rule, so when the dialog refuses one it goes on
  // to the next without being opened again.
  void pick(std::vector<std::u16string> paths, const char* kind = PLAT_UI_FILE_OPEN) {
    std::vector<plat_ui_action> actions;
    for (auto& p : paths) actions.push_back(act(plat_ui_action::pick_path, 0, p));
    plat_responder_add(rule(kind, actions));
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const plat_ui_event& e : plat_responder_log()) out.push_back(e.kind);
    return out;
  }
  delvo_test::temp_dir dir_;
  std::string folder_;
  std::u16string wfolder_;
  char16_t buffer_[8188] = {};
  char16_t title_[64] = {};
};

}  // namespace

TEST_F(FileDialogs, OpenChecksWhatItIsGiven) {
  struct row {
    const char* name;
    DWORD flags;
    LPCWSTR def_ext;
    std::vector<std::u16string> picks;
    std::string chosen;  // the name in the folder; empty: FALSE
    std::vector<std::string> shown;
  } rows[] = {
      {"an existing file", OFN_FILEMUSTEXIST, nullptr, {u"a.csv"}, "a.csv", {"file open"}},
      {"the default extension, written *.CSV", OFN_FILEMUSTEXIST, u"*.CSV", {u"b"}, "b.csv", {"file open"}},
      {"a name with an extension keeps it", 0, u"csv", {u"notes.txt"}, "notes.txt", {"file open"}},
      {"a name ending in a dot", 0, nullptr, {u"odd."}, "odd.", {"file open"}},
      {"a missing file is refused with a message, then the next pick", OFN_FILEMUSTEXIST, nullptr,
       {u"missing.csv", u"b.csv"}, "b.csv", {"file open", "message box"}},
      {"a missing folder", OFN_PATHMUSTEXIST, nullptr, {u"nowhere/x.csv"}, "", {"file open", "message box"}},
      {"a folder is no file", 0, nullptr, {u"sub"}, "", {"file open", "message box"}},
      {"unanswered", OFN_FILEMUSTEXIST, nullptr, {}, "", {"file open"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // Without picks no rule is added, which leaves the dialog unanswered.
    if (!r.picks.empty()) pick(r.picks);
    OPENFILENAMEW o = ofn(r.flags | OFN_HIDEREADONLY, r.def_ext);
    BOOL ok = GetOpenFileNameW(&o);
    // Holds for the failing rows too: a refused pick followed by a cancel is not an error.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The kinds tell a plain cancel from a refusal, which also logs a message box.
    EXPECT_EQ(kinds(), r.shown);
    EXPECT_EQ(o.nFilterIndex, 2u);
    if (r.chosen.empty()) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    std::u16string path = wfolder_ + u"/" + plat_utf8_to_utf16(r.chosen);
    EXPECT_EQ(std::u16string(buffer_), path);
    // The offset counts from 0 and skips the slash: after a folder of 10 units the name starts at
    // 11.
    EXPECT_EQ(o.nFileOffset, wfolder_.size() + 1);
    size_t dot = r.chosen.rfind('.');
    // The extension offset points just past the dot. With a folder of 10 units, "a.csv" has its
    // dot at 1 and gives 10 + 1 + 1 + 1 = 13; "odd." has nothing after its dot and gives 0.
    WORD extension = dot == r.chosen.size() - 1 ? 0 : WORD(wfolder_.size() + 1 + dot + 1);
    EXPECT_EQ(o.nFileExtension, extension);
    EXPECT_EQ(std::u16string(title_), plat_utf8_to_utf16(r.chosen));
  }
}

TEST_F(FileDialogs, TheRecordHasTheTitleAndTheFilter) {
  OPENFILENAMEW o = ofn(0);
  // Opened without a title, so that the save dialog's own caption is what gets logged.
  EXPECT_FALSE(GetSaveFileNameW(&o));
  o.lpstrTitle = u"Import data";
  EXPECT_FALSE(GetOpenFileNameW(&o));
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, PLAT_UI_FILE_SAVE);
  EXPECT_EQ(log[0].caption, u"Save As");
  // The log writes the separating NULs as bars and drops the ones that end the list.
  EXPECT_EQ(log[0].text, u"CSV files (*.csv)|*.csv|All files|*.*");
  EXPECT_EQ(log[0].owner, owner_);
  EXPECT_FALSE(log[0].answered);
  EXPECT_EQ(log[1].caption, u"Import data");
}

TEST_F(FileDialogs, SeveralFiles) {
  struct row {
    const char* name;
    DWORD flags;
    std::u16string picked;  // after the folder
    // These strings have NULs inside, so each row gives the length by hand: two names of 5 units
    // with a NUL before each make 12, and the two closing NULs make 14.
    std::u16string result;  // after the folder
    WORD offset_after_folder;
  } rows[] = {
      {"Explorer style", OFN_EXPLORER, std::u16string(u"\0a.csv\0b.csv", 12),
       std::u16string(u"\0a.csv\0b.csv\0\0", 14), 1},
      {"old style", 0, std::u16string(u"\0a.csv\0b.csv", 12), std::u16string(u" a.csv b.csv\0", 13), 1},
      {"one name gives the full path", OFN_EXPLORER, std::u16string(u"\0a.csv", 6), std::u16string(u"/a.csv\0", 7),
       1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_rules();
    pick({wfolder_ + r.picked});
    // A zeroed buffer would hide a missing terminator; with this filling, the NULs expected below
    // must come from the call.
    std::fill(std::begin(buffer_), std::end(buffer_), u'#');
    OPENFILENAMEW o = ofn(r.flags | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&o));
    std::u16string expected = wfolder_ + r.result;
    // Built with a length, since reading up to the first NUL would compare the folder alone in
    // Explorer style.
    EXPECT_EQ(std::u16string(buffer_, expected.size()), expected);
    EXPECT_EQ(o.nFileOffset, wfolder_.size() + r.offset_after_folder);
  }
  // Without OFN_ALLOWMULTISELECT several names are refused.
  plat_responder_clear_rules();
  pick({wfolder_ + std::u16string(u"\0a.csv\0b.csv", 12)});
  OPENFILENAMEW o = ofn(OFN_EXPLORER);
  EXPECT_FALSE(GetOpenFileNameW(&o));
}

TEST_F(FileDialogs, ABufferTooSmallSaysHowMuchIsNeeded) {
  // Many long names, more than the 8188 units callers give.
  std::u16string picked = wfolder_;
  std::u16string expected = wfolder_;
  // Each name takes 30 to 32 units with its NUL, about 12690 for all 400.
  for (int i = 0; i < 400; ++i) {
    std::u16string name = u"a rather long file name " + plat_utf8_to_utf16(std::to_string(i)) + u".csv";
    picked += u'\0' + name;
    expected += u'\0' + name;
  }
  // One NUL ends the last name and one ends the list; both count towards the size needed.
  expected += std::u16string(2, u'\0');
  pick({picked});
  OPENFILENAMEW o = ofn(OFN_EXPLORER | OFN_ALLOWMULTISELECT);
  ASSERT_GT(expected.size(), o.nMaxFile);
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The size needed is returned in the buffer itself as 32 bits over two units, the low half
  // first: 70000 (0x11170) would be 0x1170 and then 1.
  EXPECT_EQ(DWORD(buffer_[0]) | DWORD(buffer_[1]) << 16, expected.size());

  // A single path too long for a small buffer.
  plat_responder_clear_rules();
  pick({u"a.csv"});
  o = ofn(0);
  // Eight units cannot hold the folder and "/a.csv" together.
  o.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(buffer_[0], wfolder_.size() + 7);  // "/a.csv" and the NUL
  // The next dialog starts with no error.
  plat_responder_clear_rules();
  // This call fails as well, but only because nobody answers, so an error code of 0 shows that the
  // one from before was cleared.
  o = ofn(0);
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, TheOverwriteQuestionGoesThroughTheResponder) {
  struct row {
    const char* name;
    std::u16string picked;
    std::vector<plat_ui_action> answer;  // to the question
    bool result;
    bool asked;
  } rows[] = {
      {"yes replaces", u"a.csv", {act(plat_ui_action::press, IDYES)}, true, true},
      {"no cancels", u"a.csv", {act(plat_ui_action::press, IDNO)}, false, true},
      {"unanswered, the file is kept", u"a.csv", {}, false, true},
      {"a new file is not asked about", u"new.csv", {}, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // The pick and the answer are separate rules, because the question is a dialog of its own
    // kind.
    pick({r.picked}, PLAT_UI_FILE_SAVE);
    if (!r.answer.empty()) plat_responder_add(rule(PLAT_UI_OVERWRITE, r.answer));
    OPENFILENAMEW o = ofn(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    EXPECT_EQ(GetSaveFileNameW(&o) != FALSE, r.result);
    std::vector<plat_ui_event> log = plat_responder_log();
    // The second record exists only if the question was asked; the assertion keeps log[1] from
    // being read otherwise.
    ASSERT_EQ(log.size(), r.asked ? 2u : 1u);
    EXPECT_EQ(log[0].kind, PLAT_UI_FILE_SAVE);
    // The save dialog is logged first but takes its result from the question: after IDNO it ends
    // with FALSE too.
    EXPECT_EQ(log[0].result, r.result);
    if (r.asked) {
      EXPECT_EQ(log[1].kind, PLAT_UI_OVERWRITE);
      EXPECT_EQ(log[1].text, u"a.csv already exists.\nDo you want to replace it?");
      EXPECT_EQ(log[1].buttons, (std::vector<int>{IDYES, IDNO}));
      EXPECT_EQ(log[1].owner, owner_);
    }
  }
}

TEST_F(FileDialogs, BadRecordsAreRefused) {
  OPENFILENAMEW o = ofn(0);
  o.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // A null record is reported with the same code as a wrong size.
  EXPECT_FALSE(GetSaveFileNameW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  o = ofn(0);
  o.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  // The bad records were refused before a dialog was shown, so nothing was logged.
  EXPECT_TRUE(plat_responder_log().empty());
}
