// The save-list editor: names are added once whatever their case, a bare
// file name is found in the model folder, OK writes the sorted names
// through a temporary name and only over an existing list inside the
// project's folders, and the command's file name is confined the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "ui/controls/control_services.h"
#include "ui/controls/editor_dialogs/save_list_editor.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class save_list_editor : public controls_test {
 protected:
  delvo_test::temp_dir project, elsewhere;
  std::string model;

  void SetUp() override {
    controls_test::SetUp();
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    model = project.file("Model");
    mkdir(model.c_str(), 0755);
    services.project_folder = CString((project.path() + "/").c_str());
    services.model_folder = CString((model + "/").c_str());
  }
  void TearDown() override {
    plat_responder_clear_rules();
    controls_test::TearDown();
  }
  // Opens the dialog through the control command; `actions` run in it.
  int Open(const char16_t* command, std::vector<plat_ui_action> actions) {
    plat_responder_add(rule(PLAT_UI_DIALOG, std::move(actions), u"Savelist Control"));
    const CString name = command ? CString(command).Mid(25) : CString();
    return ControlServices().SaveListDialog(command ? &name : nullptr);
  }
  static std::vector<std::u16string> Names(HWND dialog) {
    HWND list = GetDlgItem(dialog, CSaveListEditorDlg::IDC_LIST);
    std::vector<std::u16string> out;
    for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
      char16_t text[128]{};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  static plat_ui_action Add(const char16_t* name) {
    return run([name](HWND d) {
      delvo_test::type_into(d, CSaveListEditorDlg::IDC_EDIT, name);
      delvo_test::click_item(d, CSaveListEditorDlg::IDC_ADD);
    });
  }
};

TEST_F(save_list_editor, ok_writes_the_sorted_names_once_each_over_the_list_in_the_model_folder) {
  const std::string path = model + "/runs.lst";
  WriteBytes(path, "\xEF\xBB\xBFPopulation\nbirths\n");
  std::vector<std::u16string> loaded, after;
  std::string during;
  const int result = Open(u"Display Savelist Control:runs.lst",
                          {run([&](HWND d) { loaded = Names(d); }), Add(u"Deaths"), Add(u"POPULATION"),
                           Add(u"Area[north]"), run([&](HWND d) { after = Names(d); }),
                           act(plat_ui_action::press, IDOK)});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(loaded, (std::vector<std::u16string>{u"births", u"Population"}));
  // A name differing only in case is not added again.
  EXPECT_EQ(after, (std::vector<std::u16string>{u"Area[north]", u"births", u"Deaths", u"Population"}));
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" "Area[north]\nbirths\nDeaths\nPopulation\n");
  // Nothing is left at the temporary name.
  struct stat st;
  EXPECT_NE(stat((path + ".new~").c_str(), &st), 0);
}

TEST_F(save_list_editor, ok_with_no_file_closes_and_with_a_new_file_stays_open) {
  // An empty name closes without writing.
  EXPECT_EQ(Open(nullptr, {Add(u"Population"), act(plat_ui_action::press, IDOK)}), IDOK);
  // A list that does not exist yet is not made: the dialog stays open
  // (the rule then cancels it), without a message.
  plat_responder_clear_rules();
  const std::string path = model + "/new.lst";
  EXPECT_EQ(Open(u"Display Savelist Control:new.lst",
                 {Add(u"Population"), act(plat_ui_action::press, IDOK), act(plat_ui_action::press, IDCANCEL)}),
            IDCANCEL);
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
  // The missing file was reported when the dialog tried to read it.
  EXPECT_EQ(services.boxes, (std::vector<std::string>{"Unable to open file " + model + "/new.lst for reading."}));
}

TEST_F(save_list_editor, a_list_outside_the_projects_folders_is_neither_read_nor_written) {
  const std::string outside = elsewhere.file("other.lst");
  WriteBytes(outside, "Secret\n");
  std::vector<std::u16string> loaded;
  const std::u16string command = u"Display Savelist Control:" + CString(outside.c_str()).str();
  EXPECT_EQ(Open(command.c_str(), {run([&](HWND d) { loaded = Names(d); }), Add(u"Population"),
                                   act(plat_ui_action::press, IDOK), act(plat_ui_action::press, IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(ReadBytes(outside), "Secret\n");
  EXPECT_EQ(services.boxes, (std::vector<std::string>{"Unable to open file " + outside + " for reading.",
                                                      "Unable to open file for Writing."}));
}

TEST_F(save_list_editor, delete_asks_first_while_confirm_delete_is_checked) {
  const std::string path = model + "/runs.lst";
  WriteBytes(path, "A\nB\nC\n");
  std::vector<std::u16string> after;
  services.answers.clear();
  // The services' message box answers 1 (IDOK), which is no Yes: the name
  // stays. Unchecking "Confirm Delete" deletes without asking.
  auto select = [](int index) {
    return run([index](HWND d) {
      SendMessageW(GetDlgItem(d, CSaveListEditorDlg::IDC_LIST), LB_SETCURSEL, WPARAM(index), 0);
    });
  };
  EXPECT_EQ(Open(u"Display Savelist Control:runs.lst",
                 {select(1), act(plat_ui_action::press, CSaveListEditorDlg::IDC_DELETE),
                  act(plat_ui_action::press, CSaveListEditorDlg::IDC_CONFIRM), select(0),
                  act(plat_ui_action::press, CSaveListEditorDlg::IDC_DELETE), select(0),
                  act(plat_ui_action::press, CSaveListEditorDlg::IDC_MODIFY),
                  run([&](HWND d) {
                    after = Names(d);
                    char16_t text[32]{};
                    GetDlgItemTextW(d, CSaveListEditorDlg::IDC_EDIT, text, 32);
                    after.push_back(std::u16string(u"edit:") + text);
                  }),
                  act(plat_ui_action::press, IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(services.boxes, (std::vector<std::string>{"Are you sure you want to delete the string?"}));
  EXPECT_EQ(after, (std::vector<std::u16string>{u"C", u"edit:B"}));
  EXPECT_EQ(ReadBytes(path), "A\nB\nC\n");  // cancelled: nothing written
}

}  // namespace
