// The engine tool view's page: the tools the engine lists (or the model's
// custom graphs), the record's tool chosen by the start of its name, and
// the variable shown unless the workbench variable is.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/display_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

class PropToolView : public PropHost {
 protected:
  PROP_TOOLVIEW* record() { return static_cast<PROP_TOOLVIEW*>(block(13)->pTypeData); }
  std::vector<std::u16string> entries(int id) {
    std::vector<std::u16string> out;
    HWND combo = page_item(id);
    const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char16_t text[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
  std::u16string selected(int id) {
    HWND combo = page_item(id);
    const int at = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (at < 0) return u"";
    char16_t text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
    return text;
  }
  std::vector<std::u16string> engine_list(int sub) {
    CStringArray names;
    command(109, sub, &names);
    std::vector<std::u16string> out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) out.emplace_back(names[i].GetString());
    return out;
  }
};

// A new tool view shows the engine's "Graph" on the workbench variable:
// the engine's tools listed, "Graph" chosen, the variable box greyed.
TEST_F(PropToolView, TheEnginesToolsAreListed) {
  open_designer();
  properties_of(13);
  click_tab(4);
  ASSERT_EQ(tab_captions()[4], u"Trevik Tool");
  std::vector<std::u16string> tools = engine_list(19);
  ASSERT_FALSE(tools.empty());
  std::sort(tools.begin(), tools.end(), [](const std::u16string& a, const std::u16string& b) {
    return CString(a.c_str()).CompareNoCase(CString(b.c_str())) < 0;
  });
  EXPECT_EQ(entries(1166), tools);
  EXPECT_EQ(selected(1166), u"Graph");
  EXPECT_EQ(IsDlgButtonChecked(page(), 1167), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page(), 1168), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(page_item(1125)));
  EXPECT_TRUE(IsWindowEnabled(page_item(1167)));
  // The model's variables to choose from.
  const std::vector<std::u16string> variables = entries(1125);
  EXPECT_NE(std::find(variables.begin(), variables.end(), u"Population"), variables.end());
}

// "Custom Graph" lists the model's custom graphs and takes the first; a
// graph chosen is the record's; cleared again, the engine's "Graph".
TEST_F(PropToolView, CustomGraphsAndBack) {
  open_designer();
  properties_of(13);
  click_tab(4);
  PROP_TOOLVIEW* tool = record();
  click_item(1168);
  EXPECT_EQ(tool->strCategory, CString(u"CUSTOM>"));
  EXPECT_EQ(entries(1166), (std::vector<std::u16string>{u"births_graph", u"pop_graph"}));
  EXPECT_EQ(tool->strTool, CString(u"births_graph"));
  EXPECT_EQ(selected(1166), u"births_graph");
  // The custom graphs show their own variables: both greyed, whatever the
  // flag holds.
  EXPECT_FALSE(IsWindowEnabled(page_item(1125)));
  EXPECT_FALSE(IsWindowEnabled(page_item(1167)));
  choose(1166, 1);
  EXPECT_EQ(tool->strTool, CString(u"pop_graph"));
  // The list dropped and its highlight moved, then left with Esc: no choice.
  ASSERT_TRUE(delvo_test::drop_combo(page_item(1166)));
  press_key(VK_UP);
  press_key(VK_ESCAPE);
  pump();
  EXPECT_EQ(tool->strTool, CString(u"pop_graph"));
  EXPECT_EQ(selected(1166), u"pop_graph");
  advance(1000);
  click_item(1168);
  EXPECT_EQ(tool->strCategory, CString(u"WORKBENCH>"));
  EXPECT_EQ(tool->strTool, CString(u"Graph"));
  EXPECT_EQ(selected(1166), u"Graph");
  EXPECT_TRUE(IsWindowEnabled(page_item(1167)));
}

// Its own variable: the flag cleared frees the variable box, and what is
// typed or chosen there is the record's.
TEST_F(PropToolView, AVariableOfItsOwn) {
  open_designer();
  properties_of(13);
  click_tab(4);
  PROP_TOOLVIEW* tool = record();
  click_item(1167);
  EXPECT_EQ(tool->bUseWorkbenchVariable, 0);
  EXPECT_TRUE(IsWindowEnabled(page_item(1125)));
  type_into(1125, u"births");
  EXPECT_EQ(tool->strVariable, CString(u"births"));
  HWND combo = page_item(1125);
  const int at = int(SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Population")));
  ASSERT_GE(at, 0);
  choose(1125, at);
  EXPECT_EQ(tool->strVariable, CString(u"Population"));
  advance(1000);
  click_item(1167);
  EXPECT_EQ(tool->bUseWorkbenchVariable, 1);
  EXPECT_FALSE(IsWindowEnabled(page_item(1125)));
}

// The record's tool is found by the start of its name; a name that starts
// no tool gives way to the first; a kind of neither prefix lists nothing.
TEST_F(PropToolView, TheToolIsFoundByTheStartOfItsName) {
  open_designer();
  PROP_TOOLVIEW* tool = record();
  const struct {
    const char16_t *kind, *name;
    const char16_t *shown, *stored;
    size_t listed;
  } rows[] = {
      {u"WORKBENCH>", u"sens", u"Sensitivity Graph", u"sens", 13},
      {u"workbench>", u"No such tool", u"Bar Graph", u"Bar Graph", 13},
      {u"Custom>", u"pop", u"pop_graph", u"pop", 2},
      {u"OTHER>", u"Graph", u"", u"Graph", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CString(row.kind).ToUtf8() + CString(row.name).ToUtf8());
    tool->strCategory = row.kind;
    tool->strTool = row.name;
    properties_of(13);
    click_tab(4);
    EXPECT_EQ(entries(1166).size(), row.listed);
    EXPECT_EQ(selected(1166), row.shown);
    EXPECT_EQ(tool->strTool, CString(row.stored));
  }
}

}  // namespace
}  // namespace prop_test
