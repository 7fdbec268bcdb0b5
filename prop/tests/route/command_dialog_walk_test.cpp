// The walk of the command dialogs, once per command type: on the command
// button's "Commands" page a user adds a command, chooses its type in place
// and opens its dialog with the "..." of the row's editor; the walk chooses
// the action that uses the most fields, changes every other item the dialog
// lets a user reach (the dialogs its buttons open walked alike) and leaves
// with OK. The dialog opened again at once shows what it showed; so does it
// once the screen is saved and opened again, and the page's rows read as
// before.
#include <filesystem>

#include "platform/win32/dialogs.h"
#include "prop/tests/route/property_walk.h"

namespace prop_test {
namespace property_walk {
namespace {

struct dialog_step;

// A push button of a dialog, pressed once its items are changed.
struct button_step {
  int id;
  // The dialog it opens, or null for a button that acts in place.
  const dialog_step* opens;
};

// How the walk goes through one dialog.
struct dialog_step {
  const char* name;
  int template_id;
  // What the walk does first, in order, and the other items then leave
  // alone: an entry chosen in a list (the action that uses the most fields)
  // or, with no entry, a box clicked (a choice that changes what the lists
  // offer).
  std::vector<std::pair<int, int>> first;
  // Fields typed with a value of their own kind instead of one more word.
  std::vector<std::pair<int, std::u16string>> typed;
  // Items that only choose what a button adds to the command: changed, but
  // no value of theirs is kept.
  std::vector<int> unstored;
  // Pressed once the items are changed, in order.
  std::vector<button_step> buttons;
  int ok = IDOK, cancel = IDCANCEL;
  // False for a dialog that opens the same whatever was chosen in it (the
  // control chooser opens on its first entry; the ID field beside its
  // button shows what was chosen).
  bool holds_value = true;
  // For the file chooser: the file picked in it.
  std::string picked;

  dialog_step(const char* dialog, int id) : name(dialog), template_id(id) {}
  dialog_step acting(int box, int entry) const {
    dialog_step s = *this;
    s.first.emplace_back(box, entry);
    return s;
  }
  dialog_step clicking(int id) const {
    dialog_step s = *this;
    s.first.emplace_back(id, -1);
    return s;
  }
  dialog_step typing(int id, const std::u16string& text) const {
    dialog_step s = *this;
    s.typed.emplace_back(id, text);
    return s;
  }
  dialog_step keeping_none_of(std::vector<int> ids) const {
    dialog_step s = *this;
    s.unstored = std::move(ids);
    return s;
  }
  dialog_step pressing(int id, const dialog_step* opens = nullptr) const {
    dialog_step s = *this;
    s.buttons.push_back({id, opens});
    return s;
  }
  dialog_step ending(int with_ok, int with_cancel) const {
    dialog_step s = *this;
    s.ok = with_ok;
    s.cancel = with_cancel;
    return s;
  }
  dialog_step holding_nothing() const {
    dialog_step s = *this;
    s.holds_value = false;
    return s;
  }
};

const dialog_step chooser = dialog_step("Chose ID number", 182).holding_nothing();

// The file chooser, which shows none of the command's text: a savelist
// beside the model picked in it.
dialog_step file_chooser(const char* file) {
  dialog_step s = dialog_step("Open", 0).holding_nothing();
  s.picked = file;
  return s;
}
const dialog_step savelist = file_chooser("MODEL/more.lst");

// The XCommand's "..." dialogs.
const dialog_step mini_screen("Select which mini screen to close", 165);
const dialog_step url("URL", 179);
const dialog_step release_run("Release Trevik run", 179);
const dialog_step script("Script Command", 173);
const dialog_step sub_project("Sub Projects", 184);
const dialog_step change_frame =
    dialog_step("Change Static Frame", 534).acting(1321, 0 /* "Image" */).pressing(1318, &chooser).ending(1319, 1320);
const dialog_step assign = dialog_step("Assign String Variable", 186).typing(1365, u"greeting");

dialog_step xcommand(const char* name, int action, const dialog_step* more) {
  const dialog_step s = dialog_step(name, 170).acting(1209, action);
  return more ? s.pressing(1193, more) : s;
}

dialog_step graph(const char* name, int action) {
  return dialog_step(name, 167).acting(1212, action).pressing(1239, &chooser);
}

// A command of each type, by its place in the page's type list, and the
// dialog walk that fills it.
struct walked_command {
  int type_index;
  const char* type_name;
  dialog_step dialog;
};

const walked_command commands[] = {
    {0, "External", dialog_step("External", 171)},
    {1, "Graph", graph("Graph: Table", 13)},
    {1, "Graph", graph("Graph: Parameter - add", 7)},
    {1, "Graph", graph("Graph: Time interval", 15)},
    {1, "Graph", graph("Graph: Properties", 10)},
    {1, "Graph", graph("Graph: Set Title", 31)},
    // A mini screen, which "Modal" can show modally.
    {2, "Link", dialog_step("Link", 165).acting(1206, 1)},
    {3, "Multimedia", dialog_step("Multimedia", 529).acting(1272, 1).pressing(1275, &chooser)},
    {4, "Process", dialog_step("Process", 166)},
    {5, "Simulation", dialog_step("Simulation", 164)},
    {6, "Subscript grid", dialog_step("Subscript grid", 168)},
    {7, "Table",
     dialog_step("Table", 223)
         .acting(1829, 6 /* "Set range/interval" */)
         .typing(1833, u"2")
         .typing(1481, u"8")
         .typing(1482, u"2")
         .pressing(1239, &chooser)},
    // The group, template and kind lists and the name list only choose what
    // "&Add" and "Ne&xt" add to the command's text.
    {8, "Trvapp",
     dialog_step("Trvapp", 163).keeping_none_of({1208, 1195, 1482, 1125}).pressing(1197).pressing(1198).pressing(1200)},
    // A custom graph for its tool, listed (first) once "Custom Graph" is
    // ticked.
    {9, "Trevik tool cmd",
     dialog_step("Trevik tool cmd", 181).acting(1237, 1).clicking(1168).acting(1240, 0).pressing(1239, &chooser)},
    {10, "View", dialog_step("View", 169).acting(1172, 2 /* "Select" */).pressing(1239, &chooser)},
    {11, "XCommand", xcommand("XCommand: Reload", 1, nullptr)},
    {11, "XCommand", xcommand("XCommand: Close Mini Screen", 0, &mini_screen)},
    {11, "XCommand", xcommand("XCommand: URL", 3, &url)},
    {11, "XCommand", xcommand("XCommand: Execute script", 5, &script)},
    {11, "XCommand", xcommand("XCommand: Display Savelist Control", 6, &savelist)},
    {11, "XCommand", xcommand("XCommand: Open Sub-Project", 7, &sub_project)},
    {11, "XCommand", xcommand("XCommand: Change Frame", 9, &change_frame)},
    {11, "XCommand", xcommand("XCommand: Assign String Variable", 11, &assign)},
    {11, "XCommand", xcommand("XCommand: Hide Control", 14, &chooser)},
    {11, "XCommand", xcommand("XCommand: Release Run", 16, &release_run)},
    {12, "Network", dialog_step("Network", 189).acting(1460, 8 /* "Map subscript" */)},
};

class CommandDialogWalk : public PropertyWalk {
 protected:
  static constexpr int type_list = 1135, text_list = 1132, new_row = 1187, delete_row = 1186;

  CommandDialogWalk() {
    // The project's script functions for "Execute script".
    scripts_in_project = true;
    // A graph and a table for their commands' choosers.
    graph_controls = true;
    // A subscripted constant for the Subscript grid and the Network
    // command's subscript map.
    extra_equations =
        "region : north, south ~~|\n"
        "price[region] = 3, 4 ~ dollars ~ |\n";
  }
  void SetUp() override {
    PropertyWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Two of each kind of file the dialogs list, so that another can be
    // chosen.
    for (const char* file : {"MultiMedia/chirp.wav", "MultiMedia/film.avi", "MODEL/keep.lst", "MODEL/more.lst",
                             "IMAGES/logo.bmp", "IMAGES/photo.jpg", "MINI SCREENS/Help.QNN",
                             "MINI SCREENS/Notes.QNN"}) {
      std::filesystem::create_directories(std::filesystem::path(project + file).parent_path());
      dir.write("project/" + std::string(file), "-");
    }
  }

  // The command button's sheet on its "Commands" page.
  void open_commands() {
    open_sheet(walked_object{"command_button", 3});
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet())) << "no sheet shown";
    const std::vector<std::u16string> captions = captions_of(properties());
    const auto at = std::find(captions.begin(), captions.end(), u"Commands");
    ASSERT_NE(at, captions.end());
    ASSERT_TRUE(show_page(properties(), int(at - captions.begin())));
  }

  // The dialog of the command on `row`: the row's text edited in place and
  // the "..." of its editor pressed.
  void press_row_more(int row) {
    advance(1000);
    double_click_row(text_list, row);
    HWND edit = GetFocus();
    RECT r{};
    GetClientRect(edit, &r);
    advance(1000);
    click_at(edit, r.right - 8, r.bottom / 2);
  }

  // The editor left by a click on the row's type, which takes what the
  // dialog wrote into the row.
  void leave_editor(int row) {
    advance(1000);
    RECT r{};
    SendMessageW(page_item(type_list), LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
    click_at(page_item(type_list), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pump();
  }

  // Walks the dialog that `press` opens as `step` says: every item changed
  // and the dialog left with OK when `change`, else read and cancelled.
  // What each dialog showed last goes into `shown` under `path`.
  void walk_opened(const std::function<void()>& press, const dialog_step& step, bool change, const std::string& path,
                   shown_sheet& shown, std::vector<std::string>& faults) {
    bool opened = false;
    if (!step.picked.empty()) {
      plat_responder_add(delvo_test::rule(
          PLAT_UI_FILE_OPEN,
          {delvo_test::run([&](HWND) { opened = true; }),
           delvo_test::act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(project + step.picked))},
          u"", 1));
      press();
      pump();
      if (!opened) faults.push_back(path + ": opened no file chooser");
      return;
    }
    plat_ui_rule r = delvo_test::rule(
        PLAT_UI_DIALOG,
        {delvo_test::run([&](HWND d) {
           opened = true;
           if (change) {
             std::vector<int> held_here;
             for (const auto& [id, entry] : step.first) {
               advance(1000);
               if (entry < 0) {
                 delvo_test::click_item(d, id);
               } else if (!delvo_test::choose_entry(d, id, entry)) {
                 faults.push_back(path + ": no entry " + std::to_string(entry) + " in " + std::to_string(id));
               }
               held_here.push_back(id);
             }
             for (const auto& [id, text] : step.typed) {
               advance(1000);
               delvo_test::type_into(d, id, text);
               held_here.push_back(id);
             }
             const std::vector<int> before = held;
             held.insert(held.end(), held_here.begin(), held_here.end());
             change_page(walked_sheet{d, nullptr, 0}, path, faults);
             held = before;
           }
           for (const button_step& b : step.buttons) {
             if (!b.opens) {
               if (change) {
                 advance(1000);
                 delvo_test::click_item(d, b.id);
               }
               continue;
             }
             if (!change && !b.opens->holds_value) continue;
             walk_opened(
                 [&] {
                   advance(1000);
                   delvo_test::click_item(d, b.id);
                 },
                 *b.opens, change, path + " ... " + std::to_string(b.id), shown, faults);
           }
           if (step.holds_value) {
             shown_page items = read_page(d);
             for (int id : step.unstored) items.erase(id);
             shown[path] = items;
           }
           advance(1000);
         }),
         delvo_test::act(plat_ui_action::press, change ? step.ok : step.cancel)},
        u"", 1);
    r.template_id = step.template_id;
    r.module = "PropU";
    plat_responder_add(r);
    press();
    pump();
    if (!opened) faults.push_back(path + ": opened no dialog " + std::to_string(step.template_id));
  }

  // The dialog of the command on `row` walked as `step` says, its editor
  // then left; a box shown meanwhile is a fault.
  void walk_row(int row, const dialog_step& step, bool change, shown_sheet& shown, std::vector<std::string>& faults) {
    const size_t mark = plat_responder_log().size();
    walk_opened([&] { press_row_more(row); }, step, change, step.name, shown, faults);
    leave_editor(row);
    const std::vector<plat_ui_event> log = plat_responder_log();
    for (size_t k = mark; k < log.size(); ++k)
      if (log[k].kind == PLAT_UI_MESSAGE_BOX)
        faults.push_back(std::string(step.name) + (change ? ": OK" : ": reopening") + " showed \"" +
                         narrow(log[k].text) + "\"");
  }

  // The page's rows: each command's type and text as the lists show them
  // (which row is selected aside).
  shown_page rows() {
    shown_page out;
    for (int id : {type_list, text_list}) {
      HWND list = page_item(id);
      shown_item& item = out[id];
      item.kind = "list";
      for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) item.value += narrow(list_entry(list, i)) + "|";
    }
    return out;
  }
};

TEST_F(CommandDialogWalk, EachTypeReadsBackAfterSavingTheScreen) {
  open_designer();
  open_commands();
  if (HasFatalFailure()) return;
  std::vector<std::string> faults;
  shown_sheet set;
  for (const walked_command& c : commands) {
    SCOPED_TRACE(c.dialog.name);
    // A new row goes to the head of the list; its type chosen in place.
    advance(1000);
    click_item(new_row);
    advance(1000);
    double_click_row(type_list, 0);
    key_to_entry(c.type_index);
    press_key(VK_RETURN);
    ASSERT_EQ(list_entry(page_item(type_list), 0), plat_utf8_to_utf16(c.type_name));
    walk_row(0, c.dialog, true, set, faults);
    // Opened again at once, it shows what it showed.
    shown_sheet again;
    walk_row(0, c.dialog, false, again, faults);
    shown_sheet this_one;
    for (const auto& [path, items] : set)
      if (again.count(path)) this_one[path] = items;
    std::vector<std::string> reopened;
    compare(this_one, again, reopened);
    for (const std::string& f : reopened) faults.push_back(f + " (reopened at once)");
  }
  const shown_page listed = rows();
  save_and_reopen("command button");
  if (HasFatalFailure()) return;
  open_commands();
  if (HasFatalFailure()) return;
  compare({{"Commands", listed}}, {{"Commands", rows()}}, faults);
  // The last made is on the first row: each read, then deleted.
  shown_sheet read;
  for (auto c = std::rbegin(commands); c != std::rend(commands); ++c) {
    walk_row(0, c->dialog, false, read, faults);
    advance(1000);
    click_item(delete_row);
  }
  compare(set, read, faults);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

class CommandDialogRefusals : public CommandDialogWalk {
 public:
  // A new row of the type at `type_index` in the page's list, its type
  // chosen in place, its dialog (template `template_id`) opened with the
  // row's "..." and handed to `walk`, which leaves it; false when it did
  // not open.
  bool open_new(int type_index, int template_id, const std::function<void(HWND)>& walk) {
    advance(1000);
    click_item(new_row);
    advance(1000);
    double_click_row(type_list, 0);
    key_to_entry(type_index);
    press_key(VK_RETURN);
    bool opened = false;
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                                         opened = true;
                                                         walk(d);
                                                       })},
                                      u"", 1);
    r.template_id = template_id;
    r.module = "PropU";
    plat_responder_add(r);
    press_row_more(0);
    pump();
    leave_editor(0);
    plat_responder_clear_rules();
    return opened;
  }
  // The graph chosen for dialog `d` in the control chooser its "..." (1239)
  // opens: the entry naming `id`.
  void choose_control(HWND d, int id) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::run([&](HWND c) {
                                         HWND list = GetDlgItem(c, 1243);
                                         const std::u16string end = u", " + plat_utf8_to_utf16(std::to_string(id));
                                         for (int i = 0; i < int(SendMessageW(list, CB_GETCOUNT, 0, 0)); ++i) {
                                           const std::u16string entry = combo_entry(list, i);
                                           if (entry.size() >= end.size() &&
                                               entry.compare(entry.size() - end.size(), end.size(), end) == 0) {
                                             EXPECT_TRUE(delvo_test::choose_entry(c, 1243, i));
                                           }
                                         }
                                       }),
                                       delvo_test::act(plat_ui_action::press, IDOK)},
                                      u"", 1);
    r.template_id = 182;
    r.module = "PropU";
    plat_responder_add(r);
    advance(1000);
    delvo_test::click_item(d, 1239);
    EXPECT_EQ(GetDlgItemInt(d, 1215, nullptr, TRUE), UINT(id));
  }
  // OK pressed on `d`: the texts of the boxes it raised (each answered
  // with OK), and whether the dialog was still open after them.
  std::vector<std::u16string> press_ok(HWND d, bool* still_open) {
    std::vector<std::u16string> said;
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDOK)}, u"", 1));
    const size_t mark = plat_responder_log().size();
    advance(1000);
    delvo_test::click_item(d, IDOK);
    const std::vector<plat_ui_event> log = plat_responder_log();
    for (size_t k = mark; k < log.size(); ++k)
      if (log[k].kind == PLAT_UI_MESSAGE_BOX) said.push_back(log[k].text);
    *still_open = IsWindow(d) && IsWindowVisible(d);
    return said;
  }
};

// An OK a command dialog cannot write is refused with its message, and the
// dialog stays open for the user to mend it; Cancel then leaves it and the
// row keeps no text.
TEST_F(CommandDialogRefusals, AnOKThatCannotBeWrittenSaysWhyAndKeepsTheDialogOpen) {
  open_designer();
  open_commands();
  if (HasFatalFailure()) return;
  const int graph_id = GetDlgCtrlID(control_window(6));
  const struct {
    const char* name;
    int type_index, template_id;
    std::function<void(HWND)> set_up;
    const char16_t* says;
  } rows[] = {
      {"Graph without a graph", 1, 167, [](HWND) {}, u"You must select a valid graph ID number"},
      {"Graph Properties using a savelist not chosen", 1, 167,
       [&](HWND d) {
         EXPECT_TRUE(delvo_test::choose_entry(d, 1212, 10));  // "Properties"
         choose_control(d, graph_id);
         if (SendDlgItemMessageW(d, 1309, BM_GETCHECK, 0, 0) != BST_CHECKED) delvo_test::click_item(d, 1309);
       },
       u"You must select a valid savelist."},
      {"Multimedia playing without a player", 3, 529,
       [](HWND d) { EXPECT_TRUE(delvo_test::choose_entry(d, 1272, 1)); },
       u"You must select a valid Video control ID"},
      {"Network mapping a subscript without a range", 12, 189,
       [](HWND d) { EXPECT_TRUE(delvo_test::choose_entry(d, 1460, 8)); },
       u"Error. You need to select a range and a subscript element!"},
      {"Table without a table", 7, 223, [](HWND) {},
       u"No table ID number selected. Please select one before proceeding"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::u16string> said;
    bool still_open = false;
    const bool opened = open_new(row.type_index, row.template_id, [&](HWND d) {
      row.set_up(d);
      said = press_ok(d, &still_open);
      advance(1000);
      if (IsWindow(d)) delvo_test::click_item(d, IDCANCEL);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(said, std::vector<std::u16string>{row.says});
    EXPECT_TRUE(still_open) << "OK closed the dialog";
    EXPECT_EQ(list_entry(page_item(text_list), 0), u"");
    advance(1000);
    click_item(delete_row);
  }
}

// A "Set Title" command whose title holds commas opens again with the
// title whole.
TEST_F(CommandDialogRefusals, ATitleWithCommasReadsBackWhole) {
  open_designer();
  open_commands();
  if (HasFatalFailure()) return;
  const int graph_id = GetDlgCtrlID(control_window(6));
  const std::u16string title = u"Births, deaths, and the rest";
  ASSERT_TRUE(open_new(1, 167, [&](HWND d) {
    EXPECT_TRUE(delvo_test::choose_entry(d, 1212, 31));  // "Set Title"
    EXPECT_TRUE(delvo_test::type_into(d, 1476, title));
    choose_control(d, graph_id);
    advance(1000);
    delvo_test::click_item(d, IDOK);
  }));
  std::u16string shown;
  int id_shown = 0;
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                    {delvo_test::run([&](HWND d) {
                                       shown = text_of(GetDlgItem(d, 1476));
                                       id_shown = int(GetDlgItemInt(d, 1215, nullptr, TRUE));
                                     }),
                                     delvo_test::act(plat_ui_action::press, IDCANCEL)},
                                    u"", 1);
  r.template_id = 167;
  r.module = "PropU";
  plat_responder_add(r);
  press_row_more(0);
  pump();
  leave_editor(0);
  EXPECT_EQ(shown, title);
  EXPECT_EQ(id_shown, graph_id);
}

// The engine command dialog offers no templates for the groups
// "IFTHENELSE" and "TEST>": their template list is empty once chosen.
TEST_F(CommandDialogRefusals, TwoEngineCommandGroupsHaveNoTemplates) {
  open_designer();
  open_commands();
  if (HasFatalFailure()) return;
  std::vector<std::pair<std::u16string, int>> seen;
  ASSERT_TRUE(open_new(8, 163, [&](HWND d) {
    HWND groups = GetDlgItem(d, 1208);
    for (const char16_t* group : {u"IFTHENELSE", u"TEST>", u"LOG>"}) {
      const int at = int(SendMessageW(groups, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(group)));
      EXPECT_TRUE(delvo_test::choose_entry(d, 1208, at)) << plat_utf16_to_utf8(group);
      seen.emplace_back(group, int(SendDlgItemMessageW(d, 1195, CB_GETCOUNT, 0, 0)));
    }
    advance(1000);
    delvo_test::click_item(d, IDCANCEL);
  }));
  const std::vector<std::pair<std::u16string, int>> expected = {{u"IFTHENELSE", 0}, {u"TEST>", 0}, {u"LOG>", 3}};
  EXPECT_EQ(seen, expected);
}

// On a screen without tables the Table command's control chooser says so
// and lists nothing.
class CommandDialogsWithoutTables : public CommandDialogRefusals {
 protected:
  CommandDialogsWithoutTables() { graph_controls = false; }
};

TEST_F(CommandDialogsWithoutTables, TheTableChooserSaysThereAreNone) {
  open_designer();
  open_commands();
  if (HasFatalFailure()) return;
  int listed = -1;
  plat_ui_rule chooser = delvo_test::rule(
      PLAT_UI_DIALOG,
      {delvo_test::run([&](HWND c) { listed = int(SendMessageW(GetDlgItem(c, 1243), CB_GETCOUNT, 0, 0)); }),
       delvo_test::act(plat_ui_action::press, IDCANCEL)},
      u"", 1);
  chooser.template_id = 182;
  chooser.module = "PropU";
  std::vector<std::u16string> said;
  ASSERT_TRUE(open_new(7, 223, [&](HWND d) {
    plat_responder_add(chooser);
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDOK)}, u"", 1));
    const size_t mark = plat_responder_log().size();
    advance(1000);
    delvo_test::click_item(d, 1239);
    const std::vector<plat_ui_event> log = plat_responder_log();
    for (size_t k = mark; k < log.size(); ++k)
      if (log[k].kind == PLAT_UI_MESSAGE_BOX) said.push_back(log[k].text);
    advance(1000);
    delvo_test::click_item(d, IDCANCEL);
  }));
  EXPECT_EQ(said, std::vector<std::u16string>{u"No Delvo tables on screen"});
  EXPECT_EQ(listed, 0);
}

}  // namespace
}  // namespace property_walk
}  // namespace prop_test
