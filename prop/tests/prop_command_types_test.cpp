// A command of each kind the command list page offers, built on the page
// (its text typed in place, or written by the dialog of its type), then
// run by the button outside design mode: the engine's value changes, a
// script runs, a tool view and a model view change, a graph takes a series,
// a table goes to the clipboard, a sound of the project plays, the external
// function library and the network library hear their commands, a subscript
// grid edits a subscripted constant, a document goes to the desktop, a
// screen opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "common/display_control_records.h"
#include "common/graph_settings.h"
#include "platform/clipboard/clipboard.h"
#include "platform/grid/grid_ctrl.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/wave/wave_out.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_graph_test_support.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tests/support/wav_bytes.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/screens/screen_doc.h"

namespace prop_test {
namespace {

using delvo_test::act;

plat_ui_rule dialog(int template_id, std::vector<plat_ui_action> actions) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = template_id;
  rule.module = "PropU";
  rule.actions = std::move(actions);
  rule.times = 1;
  return rule;
}

std::u16string number(int value) { return plat_utf8_to_utf16(std::to_string(value)); }

// What a stand-in library that the main library loaded has logged.
std::string logged(const char* module, const char* entry) {
  HMODULE m = plat_find_module(module);
  auto log = m ? reinterpret_cast<const char* (*)()>(plat_get_proc_address(m, entry)) : nullptr;
  return log ? log() : "";
}
bool external_heard(const std::string& line) {
  return logged("ExternalFunctionsTest", "ext_requests").find(line + "\n") != std::string::npos;
}
// The network library stays loaded in the process, its log with it: what
// it heard after `from` (the log's length when the test began to listen).
std::string network_log() { return logged("DelvoNetU.dll", "FakeNetLog"); }
bool network_heard(const std::string& line, size_t from) {
  const std::string log = network_log();
  return from <= log.size() && log.find(line + "\n", from) != std::string::npos;
}

class PropCommandTypes : public PropHost {
 protected:
  PropCommandTypes() {
    scripts_in_project = true;
    // A designer that also uses the network library, for Network commands.
    host_type = 11;
    // The screen with a graph and a table for their commands to address.
    graph_controls = true;
    // A subscripted constant for the Subscript grid command.
    extra_equations =
        "region : north, south ~~|\n"
        "price[region] = 3 ~ dollars ~ |\n";
  }
  void SetUp() override {
    // An output device for the sound the Multimedia command plays.
    plat_wave_set_sink(sound);
    PropHost::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::create_directories(project + "MultiMedia");
    dir.write("project/MultiMedia/chirp.wav", delvo_test::wav_bytes(chirp));
    // The engine's settings name the external function library (one of the
    // build's, where the engine's folder trusts it); Delvo binds its entry.
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    dir.write("project/MODEL/trevik.ini", "[trevik]\r\nExternalFunctionLibrary=" + bin + "ExternalFunctionsTest.dll\r\n");
    // A second screen for the Link command to open.
    CScreenDoc other;
    auto* text = new CStaticText;
    text->nLeft = text->nTop = 20;
    text->nWidth = 150;
    text->nHeight = 20;
    text->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
    text->m_prop.strWindowText = u"Another screen";
    other.AddControl(text);
    ASSERT_TRUE(other.OnSaveDocument(CString((project + "SCREENS/Other.QNN").c_str())));
  }
  void TearDown() override {
    PropHost::TearDown();
    plat_wave_set_sink(nullptr);
  }
  PROP_COMMANDBTN* commands() { return static_cast<PROP_COMMANDBTN*>(block(3)->pTypeData); }
  int id_of(int type) { return GetDlgCtrlID(control_window(type)); }
  // A new row of the type at `index` of the page's type list, chosen in
  // place; then its text typed in place, or written by its dialog.
  void build(int index, const std::u16string& typed, const plat_ui_rule* written) {
    properties_of(3);
    click_tab(4);
    click_item(1187);
    advance(1000);
    double_click_row(1135, 0);
    key_to_entry(index);
    press_key(VK_RETURN);
    advance(1000);
    double_click_row(1132, 0);
    if (written) {
      plat_responder_add(*written);
      HWND edit = GetFocus();
      RECT r{};
      GetClientRect(edit, &r);
      click_at(edit, r.right - 8, r.bottom / 2);  // the "..." button
      click_item(1131);                           // leaving the editor commits
    } else {
      type_text(typed);
      press_key(VK_RETURN);
    }
    advance(1000);
  }
  // The button pressed outside design mode.
  void press_button() {
    view->SendMessage(WM_COMMAND, 32815, 0);
    pump();
    const placed& p = place_of(3);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
    advance(1000);
  }
  // Design mode again and the row deleted, for the next command alone.
  void remove_command() {
    view->SendMessage(WM_COMMAND, 32815, 1);
    pump();
    properties_of(3);
    click_tab(4);
    click_item(1186);
    advance(1000);
  }
  PROP_TOOLVIEW* tool() { return static_cast<PROP_TOOLVIEW*>(block(13)->pTypeData); }
  PROP_MODELVIEW* model() { return static_cast<PROP_MODELVIEW*>(block(8)->pTypeData); }
  GRAPH_SETTINGS* graph() { return static_cast<GRAPH_SETTINGS*>(block(6)->pTypeData); }
  bool graph_shows(const char16_t* variable, int right_axis) {
    for (INT_PTR i = 0; i < graph()->arrSeries.GetSize(); ++i)
      if (graph()->arrSeries[i]->strYParameter == variable && graph()->arrSeries[i]->bRightAxis == right_axis)
        return true;
    return false;
  }

  const std::string chirp = std::string(400, '\x30') + std::string(400, '\xD0');
  std::shared_ptr<plat_wave_recording_sink> sound = std::make_shared<plat_wave_recording_sink>();
};

// The control chooser of the command dialogs: the entry of control `id`
// (its text ends with its number) chosen in its list when the list holds
// it, else the first left as it is.
plat_ui_rule chooser(int id) {
  return dialog(182, {delvo_test::run([id](HWND h) {
                        HWND list = GetDlgItem(h, 1243);
                        const std::u16string end = u", " + number(id);
                        const int count = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
                        for (int i = 0; i < count; ++i) {
                          char16_t text[128] = {};
                          SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
                          const std::u16string entry = text;
                          if (entry.size() >= end.size() && entry.compare(entry.size() - end.size(), end.size(), end) == 0) {
                            EXPECT_TRUE(delvo_test::choose_entry(h, 1243, i));
                          }
                        }
                      }),
                      act(plat_ui_action::press, IDOK)});
}

// The ID of a command's control, greyed in its dialog, is set as a user
// sets it: "..." pressed and the control chosen in the chooser.
std::vector<plat_ui_action> choose_control(int id) {
  return {delvo_test::run([id](HWND) { plat_responder_add(chooser(id)); }), act(plat_ui_action::press, 1239)};
}

TEST_F(PropCommandTypes, EachKindBuiltOnThePageRunsFromTheButton) {
  open_designer();
  const int tool_id = id_of(13), model_id = id_of(8);
  const plat_ui_rule simulation = dialog(164, {act(plat_ui_action::press, 1201), act(plat_ui_action::press, IDOK)});
  std::vector<plat_ui_action> tool_actions{act(plat_ui_action::choose_item, 1237, u"Change tool")};
  for (const plat_ui_action& a : choose_control(tool_id)) tool_actions.push_back(a);
  tool_actions.push_back(act(plat_ui_action::choose_item, 1240, u"WORKBENCH>Table"));
  tool_actions.push_back(act(plat_ui_action::press, IDOK));
  const plat_ui_rule tool_cmd = dialog(181, tool_actions);
  std::vector<plat_ui_action> view_actions{act(plat_ui_action::choose_item, 1172, u"Zoom in")};
  for (const plat_ui_action& a : choose_control(model_id)) view_actions.push_back(a);
  view_actions.push_back(act(plat_ui_action::press, IDOK));
  const plat_ui_rule view_cmd = dialog(169, view_actions);
  // The graph and the table are chosen in the control chooser ("...").
  plat_ui_rule choose = chooser(id_of(6));
  choose.times = -1;
  plat_responder_add(choose);
  const plat_ui_rule graph_cmd =
      dialog(167, {act(plat_ui_action::choose_item, 1212, u"Parameter - add"),
                   act(plat_ui_action::choose_item, 1125, u"births"), act(plat_ui_action::press, 1457),
                   act(plat_ui_action::press, 1239), act(plat_ui_action::press, IDOK)});
  const plat_ui_rule table_cmd = dialog(223, {act(plat_ui_action::choose_item, 1829, u"Copy to clipboard"),
                                              act(plat_ui_action::press, 1239), act(plat_ui_action::press, IDOK)});
  const plat_ui_rule sound_cmd = dialog(529, {act(plat_ui_action::choose_item, 1272, u"Sound : Play Sound"),
                                              act(plat_ui_action::choose_item, 1273, u"chirp.wav"),
                                              act(plat_ui_action::press, IDOK)});
  const plat_ui_rule external = dialog(171, {act(plat_ui_action::choose_item, 1207, u"Display External Function Version"),
                                             act(plat_ui_action::press, IDOK)});
  const plat_ui_rule network = dialog(189, {act(plat_ui_action::choose_item, 1460, u"Start network server"),
                                            act(plat_ui_action::press, IDOK)});
  const plat_ui_rule subscript =
      dialog(168, {act(plat_ui_action::set_text, 1125, u"price[region]"), act(plat_ui_action::set_text, 1171, u"300"),
                   act(plat_ui_action::set_text, 1170, u"200"), act(plat_ui_action::set_text, 1169, u"1"),
                   act(plat_ui_action::press, IDOK)});
  // The main library's grid: what it shows, then south's price typed in.
  std::u16string grid_caption;
  std::vector<std::u16string> grid_cells;
  plat_ui_rule grid;
  grid.kind = PLAT_UI_DIALOG;
  grid.template_id = 147;
  grid.module = "DelvoU";
  grid.times = 1;
  grid.actions = {delvo_test::run([&](HWND h) {
                    char16_t title[128] = {};
                    GetWindowTextW(h, title, 128);
                    grid_caption = title;
                    CGridCtrl* cells = CGridCtrl::FromHandle(GetDlgItem(h, 1035));
                    ASSERT_NE(cells, nullptr);
                    for (int r = 0; r < cells->GetRowCount(); ++r)
                      for (int c = 0; c < cells->GetColumnCount(); ++c) grid_cells.push_back(cells->GetItemText(r, c));
                    cells->SetItemText(2, 1, u"7");
                  }),
                  act(plat_ui_action::press, IDOK)};
  const plat_ui_rule link = dialog(165, {act(plat_ui_action::choose_item, 1205, u"Other.QNN"),
                                         act(plat_ui_action::press, IDOK)});
  size_t network_from = 0;
  const struct {
    const char* name;
    int index;  // in the page's type list
    std::u16string typed;
    const plat_ui_rule* written;
    int type, sub_type;
    std::function<void()> before, after;
  } rows[] = {
      {"Trvapp", 8, u"SIMULATE>SETVAL|growth target=3", nullptr, 7, 0,
       [&] { EXPECT_FLOAT_EQ(value(u"growth target"), 2.0f); },
       [&] { EXPECT_FLOAT_EQ(value(u"growth target"), 3.0f); }},
      // The external function library hears of the run before and after it.
      {"Simulation", 5, u"", &simulation, 5, 2,
       [&] {
         EXPECT_LT(value(u"Population"), 1400.0f);
         EXPECT_TRUE(external_heard("DELVOPROCADDRESS"));
         EXPECT_FALSE(external_heard("1029 Before Simulation Procedure"));
       },
       [&] {
         EXPECT_GT(value(u"Population"), 1400.0f);
         EXPECT_TRUE(external_heard("1029 Before Simulation Procedure"));
         EXPECT_TRUE(external_heard("1029 After Simulation Procedure"));
       }},
      {"XCommand", 11, u"Execute Script:SlowerGrowth()", nullptr, 10, 0,
       [&] { EXPECT_FLOAT_EQ(value(u"birth rate"), 0.04f); },
       [&] { EXPECT_FLOAT_EQ(value(u"birth rate"), 0.02f); }},
      {"Trevik tool cmd", 9, u"", &tool_cmd, 8, 1, [&] { EXPECT_EQ(tool()->strTool, CString(u"Graph")); },
       [&] { EXPECT_EQ(tool()->strTool, CString(u"Table")); }},
      {"View", 10, u"", &view_cmd, 9, 4, [&] { EXPECT_EQ(model()->nZoom, 75); },
       [&] { EXPECT_GT(model()->nZoom, 75); }},
      {"Subscript grid", 6, u"", &subscript, 6, 0,
       [&] {
         EXPECT_FLOAT_EQ(value(u"price[south]"), 3.0f);
         plat_responder_add(grid);
       },
       [&] {
         EXPECT_EQ(commands()->commands[0].strCmd, CString(u"price[region]<300,200,%.1f>"));
         EXPECT_EQ(grid_caption, u"price[region]");
         const std::vector<std::u16string> shown = {u"", u"region", u"north", u"3.0", u"south", u"3.0"};
         EXPECT_EQ(grid_cells, shown);
         EXPECT_FLOAT_EQ(value(u"price[south]"), 7.0f);
         EXPECT_FLOAT_EQ(value(u"price[north]"), 3.0f);
       }},
      // The document handed to the desktop (recorded, not opened).
      {"Process", 4, u"notes.txt", nullptr, 4, 0, [&] { plat_shell_record(true); },
       [&] {
         const std::vector<plat_shell_execute_call> calls = plat_shell_recorded();
         plat_shell_record(false);
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_EQ(calls[0].file, u"notes.txt");
       }},
      {"Graph", 1, u"", &graph_cmd, 1, 7, [&] { EXPECT_FALSE(graph_shows(u"births", 1)); },
       [&] { EXPECT_TRUE(graph_shows(u"births", 1)); }},
      // After the run: the table holds its values.
      {"Table", 7, u"", &table_cmd, 128, 1, [&] { plat_clipboard_clear(); },
       [&] {
         EXPECT_TRUE(message_shown(u"Table contents copied to clipboard."));
         EXPECT_NE(plat_clipboard_text().find(u"Population"), std::u16string::npos) << plat_utf16_to_utf8(plat_clipboard_text());
         EXPECT_NE(plat_clipboard_text().find(u"1000.0"), std::u16string::npos);
       }},
      // The project's sound, found in its multimedia folder, plays.
      {"Multimedia", 3, u"", &sound_cmd, 3, 0, [&] { EXPECT_TRUE(sound->records().empty()); },
       [&] {
         ASSERT_TRUE(sound->wait_for_starts(1, 10000));
         const auto played = sound->records();
         EXPECT_EQ(played[0].bytes, std::vector<uint8_t>(chirp.begin(), chirp.end()));
       }},
      {"External", 0, u"", &external, 0, 0,
       [&] { EXPECT_FALSE(external_heard("1029 Display External Function Version")); },
       [&] { EXPECT_TRUE(external_heard("1029 Display External Function Version")); }},
      {"Network", 12, u"", &network, 121, 2, [&] { network_from = network_log().size(); },
       [&] { EXPECT_TRUE(network_heard("121/2 Start network server", network_from)); }},
      // Last: the screen it opens has no button to go on with.
      {"Link", 2, u"", &link, 2, 0, [&] { EXPECT_EQ(control_window(3) != view->GetSafeHwnd(), true); },
       [&] { EXPECT_EQ(control_window(3), view->GetSafeHwnd()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The project's scripts run only from a folder the trust rule accepts.
    if (std::string(row.name) == "XCommand" && !delvo_test::test_folders_trusted()) {
      std::cout << "XCommand left out: no test folder the trust rule accepts\n";
      continue;
    }
    build(row.index, row.typed, row.written);
    PROP_COMMANDBTN* list = commands();
    ASSERT_EQ(list->commands.GetSize(), 1);
    EXPECT_EQ(list->commands[0].Type, row.type);
    EXPECT_EQ(list->commands[0].nSubType, row.sub_type);
    row.before();
    press_button();
    row.after();
    if (&row != &rows[std::size(rows) - 1]) remove_command();
  }
}

}  // namespace
}  // namespace prop_test
