// The subscripted value editor: its table for one, two and three
// subscripts from the project's subscript table, the size suffix, OK that
// sets only the cells whose text changed (at full precision, not rounded
// to the shown decimals), the combination box that saves the shown values
// first, and the least size it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/grid/grid_ctrl.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/editor_dialogs/find_replace.h"
#include "ui/controls/editor_dialogs/subscript_dialog.h"
#include "ui/controls/editor_dialogs/tab_order_dialog.h"
#include "ui/controls/tests/control_fixture.h"
#include "platform/framework/afx_module_state.h"
#include "platform/loader/loader.h"
#include "ui/core/delvo_resources.h"
#include "ui/core/parameters.h"

namespace {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

// The recording services with a project's subscript table.
class subscript_services : public recording_services {
 public:
  std::map<uint32_t, tagSUBSCRIPT> table;
  bool has_project = true;
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 103 && sub == 3) {
      *static_cast<const std::map<uint32_t, tagSUBSCRIPT>**>(data) = has_project ? &table : nullptr;
      return has_project ? 1 : 0;
    }
    return recording_services::CommandProc(code, sub, data);
  }
  void Range(const char16_t* range, std::initializer_list<const char16_t*> elements) {
    for (const char16_t* e : elements) table[uint32_t(33000 + table.size())] = {range, e};
  }
};

std::vector<std::vector<std::u16string>> Cells(CGridCtrl* grid) {
  std::vector<std::vector<std::u16string>> out;
  for (int r = 0; r < grid->GetRowCount(); ++r) {
    out.emplace_back();
    for (int c = 0; c < grid->GetColumnCount(); ++c) out.back().push_back(grid->GetItemText(r, c));
  }
  return out;
}

class subscript_dialog : public ::testing::Test {
 protected:
  subscript_services services;
  void SetUp() override {
    SetControlServices(&services);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    services.Range(u"Region", {u"north", u"south"});
    services.Range(u"Product", {u"tea", u"rice", u"salt"});
    services.Range(u"Scenario", {u"base", u"high"});
  }
  void TearDown() override {
    plat_responder_clear_rules();
    SetControlServices(nullptr);
  }
  // Opens the dialog; `look` sees it (with its grid) before `then` acts.
  INT_PTR Show(CSubscriptDlg& dialog, std::function<void(HWND)> look, std::vector<plat_ui_action> then) {
    std::vector<plat_ui_action> actions{run(std::move(look))};
    for (auto& a : then) actions.push_back(std::move(a));
    plat_responder_add(rule(PLAT_UI_DIALOG, std::move(actions)));
    return dialog.DoModal();
  }
};

TEST_F(subscript_dialog, the_table_has_a_row_per_last_element_and_a_column_per_second_last) {
  services.values[u"Price[north,tea]"] = 1.5f;
  services.values[u"Price[south,salt]"] = 2.25f;
  services.values[u"Cost[rice]"] = 7.0f;
  const struct {
    const char16_t* text;
    std::vector<std::vector<std::u16string>> cells;
  } cases[] = {
      {u"Cost[Product]",
       {{u"", u"Product"}, {u"tea", u"0.00"}, {u"rice", u"7.00"}, {u"salt", u"0.00"}}},
      {u"Price[Region,Product]",
       {{u"", u"north", u"south"}, {u"tea", u"1.50", u"0.00"}, {u"rice", u"0.00", u"0.00"},
        {u"salt", u"0.00", u"2.25"}}},
      // A subscript that is no range stands for itself.
      {u"Price[north,Product]<400,300,%.0f>",
       {{u"", u"north"}, {u"tea", u"2"}, {u"rice", u"0"}, {u"salt", u"0"}}},
  };
  for (const auto& c : cases) {
    plat_responder_clear_rules();
    CSubscriptDlg dialog(c.text, nullptr);
    std::vector<std::vector<std::u16string>> seen;
    CRect window;
    std::u16string caption;
    Show(
        dialog,
        [&](HWND d) {
          seen = Cells(dialog.GetGrid());
          GetWindowRect(d, &window);
          char16_t text[64]{};
          GetWindowTextW(d, text, 64);
          caption = text;
        },
        {act(plat_ui_action::answer, IDCANCEL)});
    EXPECT_EQ(seen, c.cells) << CString(c.text).ToUtf8();
    EXPECT_EQ(caption, dialog.m_strVariable.str());
    if (dialog.m_nDialogWidth) {
      EXPECT_EQ(window.Size(), CSize(400, 300));
    }
  }
  EXPECT_EQ(CSubscriptDlg(u"Price[Region,Product]", nullptr).m_strFormat, u"%.2f");
  // A format that is not one floating conversion is not used.
  EXPECT_EQ(CSubscriptDlg(u"Price[Region]<400,300,%s>", nullptr).m_strFormat, u"%.2f");
}

TEST_F(subscript_dialog, ok_sets_only_the_changed_cells_at_full_precision) {
  services.values[u"Price[north,tea]"] = 1.23456f;
  services.values[u"Price[south,tea]"] = 9.87654f;
  services.values[u"Price[north,rice]"] = 3.0f;
  CCommandBtn button;
  button.m_prop.bUpdateOthers = 0;
  CSubscriptDlg dialog(u"Price[Region,Product]", &button);
  const INT_PTR result = Show(
      dialog,
      [&](HWND) {
        dialog.GetGrid()->SetItemText(1, 2, u"4.56789");  // south, tea
        dialog.GetGrid()->SetItemText(2, 1, u"lots");     // north, rice: not a number
      },
      {act(plat_ui_action::press, IDOK)});
  EXPECT_EQ(result, IDOK);
  // The untouched cell keeps its full value; the edited one is not rounded.
  EXPECT_FLOAT_EQ(services.values[u"Price[north,tea]"], 1.23456f);
  EXPECT_FLOAT_EQ(services.values[u"Price[south,tea]"], 4.56789f);
  EXPECT_FLOAT_EQ(services.values[u"Price[north,rice]"], 0.0f);
  std::vector<std::string> set;
  for (const auto& c : services.calls)
    if (c.code == -1) set.push_back(c.text);
  EXPECT_EQ(set, (std::vector<std::string>{"Price[south,tea]", "Price[north,rice]"}));
}

TEST_F(subscript_dialog, cancel_sets_nothing) {
  services.values[u"Price[north,tea]"] = 1.23456f;
  CSubscriptDlg dialog(u"Price[Region,Product]", nullptr);
  // "5" typed into a cell, then Esc (the dialog has no Cancel button).
  const auto type_five = [&](HWND) {
    RECT cell{};
    dialog.GetGrid()->GetCellRect(1, 1, &cell);
    delvo_test::double_click(dialog.GetGrid()->GetSafeHwnd(), POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    delvo_test::type_text(u"5");
    delvo_test::press_key(VK_RETURN);
    EXPECT_EQ(dialog.GetGrid()->GetItemText(1, 1), u"5");
  };
  EXPECT_EQ(Show(dialog, type_five, {act(plat_ui_action::answer, IDCANCEL)}), IDCANCEL);
  EXPECT_FLOAT_EQ(services.values[u"Price[north,tea]"], 1.23456f);
}

TEST_F(subscript_dialog, a_third_subscript_is_chosen_in_the_box_and_switching_saves_first) {
  services.values[u"Price[high,north,tea]"] = 8.0f;
  CSubscriptDlg dialog(u"Price[Scenario,Region,Product]", nullptr);
  std::vector<std::u16string> offered;
  std::u16string high_tea;
  Show(
      dialog,
      [&](HWND d) {
        HWND box = GetDlgItem(d, CSubscriptDlg::IDC_COMBINATION);
        for (int i = 0; i < int(SendMessageW(box, CB_GETCOUNT, 0, 0)); ++i) {
          char16_t text[32]{};
          SendMessageW(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
          offered.push_back(text);
        }
        EXPECT_EQ(dialog.CellReference(1, 1), CString(u"Price[base,north,tea]"));
        dialog.GetGrid()->SetItemText(1, 1, u"2.5");
      },
      {act(plat_ui_action::choose_item, CSubscriptDlg::IDC_COMBINATION, u"high"),
       run([&](HWND) { high_tea = dialog.GetGrid()->GetItemText(1, 1); }), act(plat_ui_action::answer, IDCANCEL)});
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"base", u"high"}));
  // The base scenario's edit was set before the box switched.
  EXPECT_FLOAT_EQ(services.values[u"Price[base,north,tea]"], 2.5f);
  EXPECT_EQ(high_tea, u"8.00");
  EXPECT_EQ(dialog.m_nCombination, 1);
}

TEST_F(subscript_dialog, without_a_project_three_subscripts_show_an_empty_grid) {
  services.has_project = false;
  CSubscriptDlg dialog(u"Price[Scenario,Region,Product]", nullptr);
  int rows = -1;
  Show(dialog, [&](HWND) { rows = dialog.GetGrid()->GetRowCount(); }, {act(plat_ui_action::press, IDOK)});
  EXPECT_EQ(rows, 0);
  for (const auto& c : services.calls) EXPECT_NE(c.code, -1);
}

TEST_F(subscript_dialog, sizing_keeps_at_least_200_by_145) {
  CSubscriptDlg dialog(u"Cost[Product]", nullptr);
  RECT sized{0, 0, 0, 0};
  Show(
      dialog,
      [&](HWND d) {
        RECT r{10, 10, 150, 100};
        SendMessageW(d, 0x0214 /* WM_SIZING */, 8, reinterpret_cast<LPARAM>(&r));
        sized = r;
      },
      {act(plat_ui_action::answer, IDCANCEL)});
  EXPECT_EQ(sized.right - sized.left, 200);
  EXPECT_EQ(sized.bottom - sized.top, 145);
}

// A click on a control runs under the host's module state, whose table has
// none of our dialogs: the editors' dialogs still come from our own table.
TEST_F(subscript_dialog, the_services_dialogs_come_from_our_table_under_another_module) {
  CString file = u"runs.lst";
  const struct {
    const char* name;
    int template_id;
    std::function<void()> show;
  } cases[] = {
      {"failure message", 194, [&] { services.control_services::ShowFailureMessage(u"Delvo", u"one", u"two", u"three"); }},
      {"warning with check", 194, [&] { services.control_services::ShowWarningWithCheck(u"Delvo", u"one", u"", u"", u"Again"); }},
      {"subscript grid", 147, [&] { services.control_services::SubscriptDialog(u"Price[Region]", nullptr); }},
      {"save list", 164, [&] { services.control_services::SaveListDialog(&file); }},
      // The screen editor's dialogs, opened by a command the host's frame
      // routes to the view: found through the module of their class.
      {"replace", 160, [&] { CFindReplace(nullptr).DoModal(); }},
      {"tab order", 169, [&] { CDlgSelectTabOrder(nullptr).DoModal(); }},
  };
  const HINSTANCE ours = AfxGetResourceHandle();
  // The platform's library: a module whose table has none of them. The
  // library's own services are called, not the recording ones.
  const HINSTANCE host = plat_module_of_address(reinterpret_cast<const void*>(&plat_responder_log));
  ASSERT_NE(host, DelvoResourceModule());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::answer, IDCANCEL)}));
    AfxSetResourceHandle(host);
    c.show();
    EXPECT_EQ(AfxGetResourceHandle(), host);  // and put back after
    AfxSetResourceHandle(ours);
    const std::vector<plat_ui_event> shown = plat_responder_log();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].template_id, c.template_id);
    EXPECT_TRUE(shown[0].answered);
  }
}

}  // namespace
