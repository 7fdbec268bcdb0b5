// "Select Parameter": the list from the loaded model's names (with or
// without subscripts) or from a file of one name a line, the first entry
// chosen when nothing was, and the combo box's text taken on OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/core/parameter_dlg.h"
#include "ui/core/tests/fake_engine_project.h"

namespace {

std::vector<std::u16string> combo_entries(HWND dialog) {
  HWND combo = GetDlgItem(dialog, CParameterDlg::IDC_PARAMETER);
  std::vector<std::u16string> out;
  const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::u16string text(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)), u'\0');
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    out.push_back(text);
  }
  return out;
}

// Sixteen-bit little-endian text with its mark.
std::string utf16_file(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

class ParameterDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    project = delvo_test::use_fake_engine_project(dir, core);
    core.SyncEngineHost();
    ASSERT_EQ(core.GetEngine()->LoadEngine(), 1);
    project->Parameters()->Reload(core.GetEngine());
  }
  void TearDown() override {
    plat_responder_clear_rules();
    core.Close();
    project->Reset();
    SetDelvoCore(nullptr);
  }
  // Opens the dialog; the responder notes the list and then does `then`.
  INT_PTR show(CParameterDlg& dlg, std::vector<plat_ui_action> then) {
    std::vector<plat_ui_action> actions{delvo_test::run([this](HWND d) { entries = combo_entries(d); })};
    actions.insert(actions.end(), then.begin(), then.end());
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, actions, u"Select Parameter");
    r.template_id = CParameterDlg::IDD;
    plat_responder_add(r);
    return dlg.DoModal();
  }

  delvo_test::temp_dir dir;
  CProject* project = nullptr;
  CDelvoBase core;
  std::vector<std::u16string> entries;
};

TEST_F(ParameterDlg, TheModelsNames) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CParameterDlg with;
  EXPECT_EQ(show(with, {delvo_test::act(plat_ui_action::press, IDOK)}), IDOK);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"decision", u"Population", u"Price[Region]", u"rate"}));
  EXPECT_EQ(with.m_strParameter, CString(u"decision"));  // nothing chosen: the first entry

  CParameterDlg without;
  without.m_nKind = 0;
  without.m_strParameter = u"Population";
  EXPECT_EQ(show(without, {delvo_test::act(plat_ui_action::set_text, CParameterDlg::IDC_PARAMETER, u"Price"),
                           delvo_test::act(plat_ui_action::press, IDOK)}),
            IDOK);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"decision", u"Population", u"Price", u"rate"}));
  EXPECT_EQ(without.m_strParameter, CString(u"Price"));

  CParameterDlg cancelled;
  cancelled.m_strParameter = u"rate";
  EXPECT_EQ(show(cancelled, {delvo_test::act(plat_ui_action::press, IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(cancelled.m_strParameter, CString(u"rate"));
}

TEST_F(ParameterDlg, NamesFromAFile) {
  // A bare name is in the model folder; its mark is not part of a name and
  // empty lines give none.
  dir.write("MODEL/names.txt", utf16_file(u"zeta\r\n\r\nalpha\r\n   \r\nmid dle\r\n"));
  CParameterDlg bare(CString(u"names.txt"));
  EXPECT_EQ(show(bare, {delvo_test::act(plat_ui_action::press, IDOK)}), IDOK);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"alpha", u"mid dle", u"zeta"}));

  dir.write("blank.txt", utf16_file(u"\r\n\r\n"));
  CParameterDlg blank(CString::FromUtf8(dir.file("blank.txt")));
  show(blank, {delvo_test::act(plat_ui_action::press, IDOK)});
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(blank.m_strParameter.IsEmpty());

  plat_responder_clear_log();
  CParameterDlg missing(CString::FromUtf8(dir.file("gone.txt")));
  show(missing, {delvo_test::act(plat_ui_action::press, IDOK)});
  EXPECT_TRUE(entries.empty());
  bool told = false;
  for (const auto& e : plat_responder_log()) told = told || e.text == u"Unable to open file for reading";
  EXPECT_TRUE(told);
}

}  // namespace
