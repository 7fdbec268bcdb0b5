// The project's string table edited through the editor's export: the file
// read as it is written (any case of the section line, blanks kept, lines
// without "=" left out), new entries numbered above the highest, and line
// breaks written escaped so that every entry stays on one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/responder/responder.h"
#include "platform/window/pump.h"
#include "platform/win32/loader.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

TEST_F(PropHost, TheStringTableSavesEscapedWithNewNumbersAboveTheHighest) {
  open_designer();
  const std::string table = project + "stringtable.txt";
  dir.write("project/stringtable.txt", "[STRINGS]\r\n7= seven \r\n3 = Three\r\nno equals sign\r\n5=a\\nb\r\n");
  HMODULE editor = LoadLibraryW(u"PropU.DLL");
  ASSERT_TRUE(editor != nullptr);
  auto edit = reinterpret_cast<int (*)()>(GetProcAddress(editor, "Dll_EditStringTable"));
  ASSERT_TRUE(edit != nullptr);
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = 178;
  rule.module = "PropU";
  plat_ui_action add;
  add.type = plat_ui_action::press;
  add.id = 1187;
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  rule.actions = {add, ok};
  plat_responder_add(rule);
  EXPECT_EQ(edit(), IDOK);
  FreeLibrary(editor);
  EXPECT_EQ(dir.read("project/stringtable.txt"),
            "\xEF\xBB\xBF[strings]\r\n7= seven \r\n3= Three\r\n5=a\\nb\r\n8=\r\n");
}

// The string table as a user edits it: a row chosen with a click, deleted
// only after a Yes; a new row numbered next, its text typed (a text with
// "=" is written after the first "=" and read back whole); "&Remove All"
// after a Yes and OK deletes the file. With no project open the grid and
// its buttons are disabled and OK writes nothing.
class StringTableEditor : public PropHost {
 protected:
  // The editor run through the export; `walk` acts on it, then OK.
  void edit(const std::function<void(HWND)>& walk) {
    HMODULE editor = LoadLibraryW(u"PropU.DLL");
    ASSERT_TRUE(editor != nullptr);
    auto run = reinterpret_cast<int (*)()>(GetProcAddress(editor, "Dll_EditStringTable"));
    ASSERT_TRUE(run != nullptr);
    plat_ui_rule rule = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run(walk), delvo_test::act(plat_ui_action::press, IDOK)},
                                         u"", 1);
    rule.template_id = 178;
    rule.module = "PropU";
    plat_responder_add(rule);
    EXPECT_EQ(run(), IDOK);
    FreeLibrary(editor);
  }
  // A press on `id` whose box is answered with `answer`: what the box said.
  static std::u16string press_answering(HWND d, int id, int answer) {
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, answer)}, u"", 1));
    const size_t mark = plat_responder_log().size();
    advance(1000);
    delvo_test::click_item(d, id);
    const std::vector<plat_ui_event> log = plat_responder_log();
    for (size_t k = mark; k < log.size(); ++k)
      if (log[k].kind == PLAT_UI_MESSAGE_BOX) return log[k].text;
    return u"(no box)";
  }
  // The text cell of `row` (row 0 the header; rows 20 pixels high).
  static void click_text_cell(HWND d, int row) {
    advance(1000);
    delvo_test::click(GetDlgItem(d, 1203), POINT{40 + 100, row * 20 + 10});
  }
};

TEST_F(StringTableEditor, RowsGoAfterAYesAndATextWithEqualsReadsBackWhole) {
  open_designer();
  dir.write("project/stringtable.txt", "[strings]\r\n1=one\r\n2=two\r\n");
  edit([&](HWND d) {
    click_text_cell(d, 1);
    EXPECT_EQ(press_answering(d, 1186, IDNO), u"Do you want to delete the selected string?");
    EXPECT_EQ(press_answering(d, 1186, IDYES), u"Do you want to delete the selected string?");
    advance(1000);
    delvo_test::click_item(d, 1187);
    // The new row's text cell edited: a double click opens its editor.
    click_text_cell(d, 2);
    advance(1000);
    delvo_test::double_click(GetDlgItem(d, 1203), POINT{40 + 100, 2 * 20 + 10});
    delvo_test::type_text(u"a=b");
    delvo_test::press_key(VK_RETURN);
  });
  const std::string written = "\xEF\xBB\xBF[strings]\r\n2=two\r\n3=a=b\r\n";
  EXPECT_EQ(dir.read("project/stringtable.txt"), written);
  // Read and written again unchanged.
  edit([](HWND) {});
  EXPECT_EQ(dir.read("project/stringtable.txt"), written);
  edit([&](HWND d) {
    EXPECT_EQ(press_answering(d, 1204, IDYES), u"Are you sure you want to\nremove all of the strings?");
  });
  EXPECT_FALSE(std::filesystem::exists(project + "stringtable.txt"));
}

TEST_F(StringTableEditor, WithoutAProjectNothingCanBeEdited) {
  // The designer shown, no project opened.
  frame.ShowWindow(SW_SHOW);
  dir.write("project/stringtable.txt", "[strings]\r\n1=one\r\n");
  bool disabled = false;
  edit([&](HWND d) {
    disabled = !IsWindowEnabled(GetDlgItem(d, 1203)) && !IsWindowEnabled(GetDlgItem(d, 1187)) &&
               !IsWindowEnabled(GetDlgItem(d, 1186));
  });
  EXPECT_TRUE(disabled);
  EXPECT_EQ(dir.read("project/stringtable.txt"), "[strings]\r\n1=one\r\n");
}

}  // namespace
}  // namespace prop_test
