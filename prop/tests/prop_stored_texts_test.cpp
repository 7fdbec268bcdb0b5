// Texts the property editor stores, reopened as a user reopens them: a
// command whose fields are empty goes through its dialog unchanged again
// and again; the string table's texts read as their file holds them (an
// older "C:\new" stays a path, a line break written by the editor comes
// back); a menu change that cannot be written is reported with the file's
// name and written later.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/grid/grid_ctrl.h"
#include "platform/responder/responder.h"
#include "platform/window/input_injection.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/loader.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"

namespace prop_test {
namespace {

using delvo_test::act;

plat_ui_rule prop_dialog(int template_id, std::vector<plat_ui_action> actions) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = template_id;
  rule.module = "PropU";
  rule.actions = std::move(actions);
  rule.times = 1;
  return rule;
}

class PropStoredTexts : public PropHost {
 protected:
  PropStoredTexts() { graph_controls = true; }
  // The host's menu command, routed as the host routes it.
  int route(UINT id) {
    auto fn = reinterpret_cast<int (*)(UINT, int, void*, void*)>(GetProcAddress(lib, "Dll_OnCmdMsg"));
    const int handled = fn ? fn(id, 0, nullptr, nullptr) : 0;
    pump();
    return handled;
  }
  // Row 0's dialog opened with the "..." of its editor and closed with OK,
  // then the editor left.
  void reopen_and_ok(int template_id) {
    plat_responder_add(prop_dialog(template_id, {act(plat_ui_action::press, IDOK)}));
    double_click_row(1132, 0);
    HWND edit = GetFocus();
    RECT r{};
    GetClientRect(edit, &r);
    click_at(edit, r.right - 8, r.bottom / 2);
    click_item(1131);
  }
  std::string file(const std::string& name) { return dir.read("project/" + name); }
  // The screen's static text as it shows on the screen, once saved and
  // opened again with `caption`, from the string table or as it is.
  std::vector<uint32_t> static_text_showing(const std::u16string& caption, bool from_table) {
    PROP_CONTROL* record = block(12);
    record->bStringTable_caption = from_table ? 1 : 0;
    record->strWindowText = CString(caption.c_str());
    EXPECT_TRUE(save_and_reopen_screen());
    const placed& p = place_of(12);
    cairo_surface_t* image = view_image();
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<uint32_t> pixels;
    for (int y = p.y; y < p.y + p.height; ++y)
      for (int x = p.x; x < p.x + p.width; ++x)
        pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    cairo_surface_destroy(image);
    return pixels;
  }
  // Whether entry `number` shows exactly as `text` written as the caption
  // (and not as the number itself).
  bool entry_shows(int number, const std::u16string& text) {
    const std::u16string digits = plat_utf8_to_utf16(std::to_string(number));
    const std::vector<uint32_t> shown = static_text_showing(digits, true);
    return shown == static_text_showing(text, false) && shown != static_text_showing(digits, false);
  }
  std::vector<std::u16string> edit_string_table(const std::u16string& typed);
};

TEST_F(PropStoredTexts, CommandTextsWithEmptyFieldsGoThroughTheirDialogsUnchanged) {
  const struct {
    const char* what;
    int type, action, template_id;
    const char16_t* stored;
    const char16_t* written;  // by every OK
  } rows[] = {
      {"a table's range without its start", 128, 6, 223, u"Set range/interval:4::100:5",
       u"Set range/interval:4::100:5"},
      {"a table's end without its value", 128, 4, 223, u"Set end:4:", u"Set end:4:"},
      // An empty number format reads as the default one; the fields after
      // it keep their places.
      {"a graph's table without its format", 1, 13, 167,
       u",400,300,1,\"Rows\",1,5.000000,50.000000,0,-1.000000,-1.000000,1,2",
       u"%.2f,400,300,1,\"Rows\",1,5.000000,50.000000,0,-1.000000,-1.000000,1,2"},
  };
  open_designer();
  properties_of(3);
  click_tab(4);
  auto* record = static_cast<PROP_COMMANDBTN*>(block(3)->pTypeData);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    COMMAND c;
    c.Type = r.type;
    c.nSubType = r.action;
    c.strCmd = r.stored;
    record->commands.RemoveAll();
    record->commands.Add(c);
    click_tab(1);
    click_tab(4);
    for (int round = 1; round <= 10; ++round) {
      reopen_and_ok(r.template_id);
      ASSERT_EQ(record->commands.GetSize(), 1);
      EXPECT_EQ(record->commands[0].strCmd.ToUtf8(), plat_utf16_to_utf8(r.written)) << "round " << round;
      EXPECT_EQ(record->commands[0].nSubType, r.action) << "round " << round;
    }
  }
}

// The editor opened with the String Table command in design mode: the
// cells as it shows them, then `typed` into a new entry's text cell with
// the keys, and OK.
std::vector<std::u16string> PropStoredTexts::edit_string_table(const std::u16string& typed) {
  std::vector<std::u16string> cells;
  plat_ui_action keys = act(plat_ui_action::run);
  keys.call = [&](HWND editor) {
    CGridCtrl* grid = CGridCtrl::FromHandle(GetDlgItem(editor, 1203));
    if (!grid) return;
    for (int row = 1; row < grid->GetRowCount(); ++row) cells.push_back(grid->GetItemText(row, 1));
    // "Add", then a click on the new row's text cell, the text typed (which
    // starts the cell's editing) and Enter; then OK, all as the user's
    // input.
    auto centre = [](HWND window, RECT r) {
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(window, &p);
      return p;
    };
    // Each event is handled before the next, which goes where the one
    // before left the focus.
    auto settle = [] {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    };
    RECT add{};
    GetClientRect(GetDlgItem(editor, 1187), &add);
    plat_inject_click(centre(GetDlgItem(editor, 1187), add));
    settle();
    RECT cell{};
    grid->GetCellRect(grid->GetRowCount() - 1, 1, &cell);  // the row Add made
    plat_inject_click(centre(grid->GetSafeHwnd(), cell));
    settle();
    plat_inject_text(typed.substr(0, 1));  // the first key opens the cell's editor
    settle();
    plat_inject_text(typed.substr(1));
    settle();
    plat_inject_keypress(VK_RETURN);
    settle();
    RECT ok{};
    GetClientRect(GetDlgItem(editor, IDOK), &ok);
    plat_inject_click(centre(GetDlgItem(editor, IDOK), ok));
  };
  plat_responder_add(prop_dialog(178, {keys}));
  route(32770);
  return cells;
}

TEST_F(PropStoredTexts, StringTableTextsReadAsTheirFileHoldsThem) {
  // An older file: its backslashes are the texts' own.
  dir.write("project/stringtable.txt", "[strings]\r\n5=C:\\new\r\n");
  open_designer();
  EXPECT_TRUE(entry_shows(5, u"C:\\new"));
  EXPECT_EQ(edit_string_table(u"Welcome"), (std::vector<std::u16string>{u"C:\\new"}));
  // No text holds a line break: the file keeps its old form.
  EXPECT_EQ(file("stringtable.txt"), "\xEF\xBB\xBF[strings]\r\n5=C:\\new\r\n6=Welcome\r\n");
  EXPECT_TRUE(entry_shows(6, u"Welcome"));

  // A text with a line break marks the file and escapes its texts; the
  // mark stays when the file is written again.
  const std::string marked = std::string("\xEF\xBB\xBF; texts escaped: \\n line feed, \\r return, \\\\ backslash\r\n") +
                             "[strings]\r\n5=C:\\\\new\r\n6=two\\nlines\r\n";
  dir.write("project/stringtable.txt", marked);
  EXPECT_TRUE(entry_shows(6, u"two\nlines"));
  EXPECT_TRUE(entry_shows(5, u"C:\\new"));
  EXPECT_EQ(edit_string_table(u"more"), (std::vector<std::u16string>{u"C:\\new", u"two\nlines"}));
  EXPECT_EQ(file("stringtable.txt"), marked + "7=more\r\n");
}

// A menu change that cannot be written names the file; the change stays
// and is written once the way is clear.
TEST_F(PropStoredTexts, AMenuChangeThatCannotBeWrittenIsReportedAndKept) {
  open_designer();
  properties_of_screen();
  click_tab(7);
  if (IsDlgButtonChecked(page(), 1182) != BST_CHECKED) click_item(1182);
  // Something the file cannot replace stands in its place.
  const std::string menu = project + "SCREENS/custom.menu";
  std::filesystem::create_directories(menu + "/in the way");
  plat_responder_clear_log();
  click_item(1187);
  std::vector<std::u16string> boxes;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) boxes.push_back(e.text);
  ASSERT_EQ(boxes.size(), 1u);
  // The file named as the user's system names it, in one form.
  EXPECT_NE(boxes[0].find(plat_utf8_to_utf16(menu)), std::u16string::npos) << plat_utf16_to_utf8(boxes[0]);
  std::filesystem::remove_all(menu);
  // The sheet stayed shown over its box. The properties opened again
  // write what was kept.
  EXPECT_TRUE(IsWindowVisible(sheet()));
  properties_of_screen();
  click_tab(1);
  ASSERT_TRUE(std::filesystem::is_regular_file(menu));
  EXPECT_NE(file("SCREENS/custom.menu").find("n\0e\0w\0 \0c\0o\0m\0m\0a\0n\0d\0", 0, 22), std::string::npos);
}

}  // namespace
}  // namespace prop_test
