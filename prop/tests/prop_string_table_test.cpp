// The project's string table edited through the editor's export: the file
// read as it is written (any case of the section line, blanks kept, lines
// without "=" left out), new entries numbered above the highest, and line
// breaks written escaped so that every entry stays on one line.
#include <gtest/gtest.h>

#include "platform/responder/responder.h"
#include "platform/win32/loader.h"
#include "prop/tests/prop_host.h"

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

}  // namespace
}  // namespace prop_test
