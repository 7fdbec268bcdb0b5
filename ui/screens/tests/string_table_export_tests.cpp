// The screen-text export to the project's string table: new texts are
// appended under new numbers after the existing entries, which keep their
// numbers, order and text; the controls keep only the numbers. A table
// that cannot be read or written stops the export with nothing changed,
// and an empty table never deletes the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_text.h"
#include "ui/screens/string_table_export.h"

namespace {

// A control of any type code, with items when it is a combo or list box.
class CTypedControl : public CControlText {
 public:
  CTypedControl(int type, const char16_t* caption, const char16_t* tooltip) : m_type(type) {
    m_prop.strWindowText = caption;
    m_prop.cstrToolTip = tooltip;
  }
  int m_type;
  bool m_hasItems = false;
  CStringArray m_items;
  CStringArray* GetItemTexts() override { return m_hasItems ? &m_items : nullptr; }
  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"Typed"; }
  int GetControlType() override { return m_type; }
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void OnRectChanged() override {}
  int PrepareBackground() override { return 0; }
};

// Answers the project folder; everything else as the built-in services.
class project_services : public control_services {
 public:
  CString folder;
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 104 && sub == 20) {
      *static_cast<CString*>(data) = folder;
      return 1;
    }
    return control_services::CommandProc(code, sub, data);
  }
};

std::string utf16le(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (char16_t u : text) {
    out.push_back(char(u & 0xFF));
    out.push_back(char(u >> 8));
  }
  return out;
}

struct flags {
  int caption, tooltip, other;
  bool operator==(const flags& o) const { return caption == o.caption && tooltip == o.tooltip && other == o.other; }
};
flags flags_of(CControl* c) {
  return {c->m_prop.bStringTable_caption, c->m_prop.bStringTable_tooltip, c->m_prop.bStringTable_other};
}

class string_table_export : public ::testing::Test {
 protected:
  delvo_test::temp_dir dir;
  project_services services;
  CControlsArray controls;  // owns the controls
  std::string table_path() const { return dir.file("stringtable.txt"); }

  void SetUp() override {
    services.folder = CString(dir.path().c_str());
    SetControlServices(&services);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    answer(IDYES);
  }
  void TearDown() override {
    SetControlServices(nullptr);
    plat_responder_clear_rules();
  }
  void answer(int id) {
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, id)}, {}, -1));
  }
  CTypedControl* add(int type, const char16_t* caption, const char16_t* tooltip) {
    auto* c = new CTypedControl(type, caption, tooltip);
    controls.Add(c);
    return c;
  }
  int run() { return ExportControlTexts(controls, CString(table_path().c_str())); }
  std::vector<std::u16string> messages() {
    std::vector<std::u16string> shown;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == PLAT_UI_MESSAGE_BOX) shown.push_back(e.text);
    return shown;
  }
};

TEST_F(string_table_export, NewTextsFollowTheExistingEntriesWhichKeepTheirNumbers) {
  // A UTF-8 table written by hand: its section line in another case, a
  // text holding "=", a line without "=" and one whose number is not one.
  dir.write("stringtable.txt", "\xEF\xBB\xBF[Strings]\r\n3=Three\r\n7=a=b=c\r\nnote\r\nabc=kept\r\n");
  CTypedControl* check = add(2, u"Go", u"");
  CTypedControl* combo = add(4, u"", u"pick");
  combo->m_hasItems = true;
  combo->m_items.Add(u"a");
  combo->m_items.Add(u"b");
  CTypedControl* list = add(18, u"", u"lb tip");
  list->m_hasItems = true;
  for (const char16_t* item : {u"x", u"y", u"z"}) list->m_items.Add(item);
  CTypedControl* table = add(20, u"Table", u"cells");
  CTypedControl* linked = add(19, u"Linked", u"far");
  CTypedControl* slider = add(10, u"Rate", u"s");
  CTypedControl* future = add(30, u"New", u"kind");
  CTypedControl* done = add(12, u"5", u"6");
  done->m_prop.bStringTable_other = 1;

  EXPECT_EQ(run(), 1);
  const std::string first = dir.read("stringtable.txt");
  EXPECT_EQ(first, utf16le(u"[strings]\r\n3=Three\r\n7=a=b=c\r\nabc=kept\r\n8=Go\r\n9=\r\n10=a\r\n11=b\r\n12=pick\r\n"
                           u"13=x\r\n14=y\r\n15=z\r\n16=lb tip\r\n17=s\r\n"));

  EXPECT_EQ(check->m_prop.strWindowText, CString(u"8"));
  EXPECT_EQ(check->m_prop.cstrToolTip, CString(u"9"));
  EXPECT_EQ(flags_of(check), (flags{1, 1, 1}));
  EXPECT_EQ(combo->m_items[0], CString(u"10"));
  EXPECT_EQ(combo->m_items[1], CString(u"11"));
  EXPECT_EQ(combo->m_prop.cstrToolTip, CString(u"12"));
  EXPECT_EQ(flags_of(combo), (flags{0, 0, 1}));
  EXPECT_EQ(list->m_items[2], CString(u"15"));
  EXPECT_EQ(list->m_prop.cstrToolTip, CString(u"16"));
  EXPECT_EQ(flags_of(list), (flags{1, 1, 1}));
  EXPECT_EQ(slider->m_prop.strWindowText, CString(u"Rate"));
  EXPECT_EQ(slider->m_prop.cstrToolTip, CString(u"17"));
  EXPECT_EQ(flags_of(slider), (flags{1, 1, 1}));
  for (CTypedControl* kept : {table, linked, future}) EXPECT_EQ(flags_of(kept), (flags{0, 0, 0})) << kept->m_type;
  EXPECT_EQ(table->m_prop.cstrToolTip, CString(u"cells"));
  EXPECT_EQ(linked->m_prop.strWindowText, CString(u"Linked"));
  EXPECT_EQ(future->m_prop.cstrToolTip, CString(u"kind"));
  EXPECT_EQ(done->m_prop.strWindowText, CString(u"5"));

  // Everything is exported now: a second export writes the same table.
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(dir.read("stringtable.txt"), first);
  EXPECT_EQ(check->m_prop.strWindowText, CString(u"8"));
  EXPECT_EQ(messages(), std::vector<std::u16string>(2, kStringTableExportQuestion));
}

TEST_F(string_table_export, AnythingButYesChangesNothing) {
  plat_responder_clear_rules();
  answer(IDNO);
  CTypedControl* text = add(12, u"Hello", u"");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(text->m_prop.strWindowText, CString(u"Hello"));
  EXPECT_EQ(flags_of(text), (flags{0, 0, 0}));
  EXPECT_FALSE(std::ifstream(table_path()).good());
}

TEST_F(string_table_export, AnEmptyTableWritesNothingAndDeletesNothing) {
  add(20, u"Table", u"cells");
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(std::ifstream(table_path()).good());

  dir.write("stringtable.txt", "[strings]\r\n");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(dir.read("stringtable.txt"), "[strings]\r\n");
}

TEST_F(string_table_export, ATableThatCannotBeReadOrWrittenStopsWithNothingChanged) {
  // The question answered Yes, the error's box OK.
  plat_ui_rule error = delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDOK)});
  error.text = u"The string table could not be*";
  plat_responder_add(error);
  // A folder where the table should be cannot be read as one.
  ASSERT_EQ(mkdir(table_path().c_str(), 0755), 0);
  CTypedControl* text = add(12, u"Hello", u"tip");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(text->m_prop.strWindowText, CString(u"Hello"));
  EXPECT_EQ(flags_of(text), (flags{0, 0, 0}));
  std::vector<std::u16string> shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].find(u"The string table could not be read"), 0u);

  // A project folder that does not exist: nothing to read, nothing can be
  // written; the controls keep their texts.
  plat_responder_clear_log();
  EXPECT_EQ(ExportControlTexts(controls, CString(dir.file("gone/stringtable.txt").c_str())), 0);
  EXPECT_EQ(text->m_prop.strWindowText, CString(u"Hello"));
  EXPECT_EQ(text->m_prop.cstrToolTip, CString(u"tip"));
  EXPECT_EQ(flags_of(text), (flags{0, 0, 0}));
  shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].find(u"The string table could not be written"), 0u);
}

}  // namespace
