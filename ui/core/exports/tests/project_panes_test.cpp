// The designer's panes, subscript name mapping and the browser plug-in's
// settings through libDelvoU.so as a host loads it, with the real engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/paths.h"
#include "platform/shell/shell_execute.h"
#include "platform/win32/controls.h"
#include "platform/win32/profile.h"
#include "platform/win32/tree_view.h"
#include "ui/core/exports/tests/projects_fixture.h"
#include "tests/support/tree_items.h"
#include "tests/support/user_input.h"

namespace {

using namespace projects_test;

// The designer's panes made from the run-time classes the library gives, as
// a host makes them: the Files pane lists the project's folders and files,
// and a title typed into the Properties pane is in the project file once the
// field is left.
TEST_F(ProjectsLibrary, TheDesignersPanesShowTheProjectAndWriteItBack) {
  using pane_fn = CRuntimeClass* (*)(CString*);
  auto view_one = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewOne"));
  auto view_two = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewTwo"));
  ASSERT_TRUE(view_one && view_two);
  start(2);
  CString files_title, properties_title;
  CRuntimeClass* files_class = view_one(&files_title);
  CRuntimeClass* properties_class = view_two(&properties_title);
  EXPECT_EQ(files_title, CString(u"Files"));
  EXPECT_EQ(properties_title, CString(u"Properties"));
  auto* files = dynamic_cast<CWnd*>(files_class->CreateObject());
  auto* properties = dynamic_cast<CWnd*>(properties_class->CreateObject());
  ASSERT_TRUE(files && properties);
  // Docked as the host docks them: the screen at the left, the Files pane
  // and then the Properties pane to its right, tall enough to show its
  // fields.
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 700, 720, SWP_NOZORDER | SWP_NOMOVE);
  get_view()->MoveWindow(0, 0, 160, 400);
  ASSERT_TRUE(files->Create(nullptr, u"Files", WS_CHILD | WS_VISIBLE, CRect(160, 0, 360, 660), &frame, 0xE901));
  ASSERT_TRUE(properties->Create(nullptr, u"Properties", WS_CHILD | WS_VISIBLE, CRect(360, 0, 680, 660), &frame, 0xE902));
  fs::create_directories(project + "Common");
  { std::ofstream(project + "Common/shared.txt") << "x"; }
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);

  // The tree: "Project" at the root, its folders below, the screens and
  // the model's file listed.
  HWND tree = files->GetSafeHwnd();
  auto children = [&](const std::vector<std::string>& path) {
    return delvo_test::tree_children(tree, delvo_test::tree_item(tree, path));
  };
  EXPECT_EQ(delvo_test::tree_children(tree, nullptr), (std::vector<std::string>{"Project"}));
  EXPECT_EQ(children({}), (std::vector<std::string>{"Common Files", "External Dlls", "Images", "Mini Screen Files",
                                                    "Model Files", "Multimedia", "Screen Files", "Sub Projects",
                                                    "Scripts"}));
  EXPECT_EQ(children({"Screen Files"}), (std::vector<std::string>{"Main.QNN"}));
  EXPECT_EQ(children({"Model Files"}), (std::vector<std::string>{"widgets.qpm"}));
  EXPECT_EQ(children({"Common Files"}), (std::vector<std::string>{"shared.txt"}));
  // "ExtProg.QST" appears under the root once the file is there (F5 in
  // the tree).
  { std::ofstream(project + "ExtProg.qst") << "x"; }
  ASSERT_TRUE(delvo_test::click_tree_item(tree, {}));
  delvo_test::press_key(VK_F5);
  EXPECT_NE(delvo_test::tree_item(tree, {"ExtProg.QST"}), nullptr);

  // The properties pane shows the project's title; a new one typed in is
  // saved when the field is left, and the host's frame shows it.
  HWND form = properties->GetSafeHwnd();
  HWND title = GetDlgItem(form, 1024);
  ASSERT_TRUE(title != nullptr);
  char16_t shown_title[256] = {};
  GetWindowTextW(title, shown_title, 256);
  EXPECT_EQ(std::u16string(shown_title), u"Sample project");
  ASSERT_TRUE(delvo_test::type_into(form, 1024, u"Widgets \u00e0 la carte"));
  // The field left for the tree.
  ASSERT_TRUE(delvo_test::click_tree_item(tree, {"Screen Files"}));
  char16_t stored[256] = {};
  GetPrivateProfileStringW(u"PROPERTIES", u"title", u"", stored, 256, u16(project + "Sample.qnp").c_str());
  EXPECT_EQ(std::u16string(stored), u"Widgets \u00e0 la carte");
  // A check box writes at once: "Disable Navigation" stores the opposite.
  HWND navigation = GetDlgItem(form, 1112);
  ASSERT_TRUE(delvo_test::click_item(form, 1112));
  const bool disabled = SendMessageW(navigation, BM_GETCHECK, 0, 0) == BST_CHECKED;
  EXPECT_EQ(GetPrivateProfileIntW(u"PROPERTIES", u"use navigation", -1, u16(project + "Sample.qnp").c_str()),
            disabled ? 0u : 1u);
  // A model from elsewhere, typed with its folder in the Model dialog, is
  // copied into the model folder, and the tree lists it at once.
  fs::create_directories(dir.file("elsewhere"));
  fs::copy_file(project + "MODEL/widgets.qpm", dir.file("elsewhere/cafe.qpm"));
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::act(plat_ui_action::set_text, 1057, u16(dir.file("elsewhere/cafe.qpm"))),
                                       delvo_test::act(plat_ui_action::press, IDOK)},
                                      u"Model Options", 1));
  ASSERT_TRUE(delvo_test::click_item(form, 1058));
  EXPECT_EQ(children({"Model Files"}), (std::vector<std::string>{"cafe.qpm", "widgets.qpm"}));
  properties->DestroyWindow();
  files->DestroyWindow();
  delete properties;
  delete files;
}

// The panes follow the project without a reopen: a new project shows its
// first screen under "Screen Files" and as the initial screen, a screen
// created later is listed at once, and a screen copied into the folder by
// hand shows after F5 on the screen and after "Refresh". Closing an item
// active in place (32768) is never offered: nothing is embedded in place.
TEST_F(ProjectsLibrary, ThePanesFollowANewProjectAndItsFiles) {
  using pane_fn = CRuntimeClass* (*)(CString*);
  auto view_one = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewOne"));
  auto view_two = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewTwo"));
  ASSERT_TRUE(view_one && view_two);
  start(2);
  CString title;
  auto* files = dynamic_cast<CWnd*>(view_one(&title)->CreateObject());
  auto* properties = dynamic_cast<CWnd*>(view_two(&title)->CreateObject());
  ASSERT_TRUE(files && properties);
  get_view()->MoveWindow(0, 0, 160, 400);
  ASSERT_TRUE(files->Create(nullptr, u"Files", WS_CHILD | WS_VISIBLE, CRect(160, 0, 360, 400), &frame, 0xE901));
  ASSERT_TRUE(properties->Create(nullptr, u"Properties", WS_CHILD | WS_VISIBLE, CRect(360, 0, 630, 400), &frame, 0xE902));
  HWND tree = files->GetSafeHwnd();
  auto screens = [&] { return delvo_test::tree_children(tree, delvo_test::tree_item(tree, {"Screen Files"})); };
  auto initial_screen = [&] {
    char16_t text[64] = {};
    GetWindowTextW(GetDlgItem(properties->GetSafeHwnd(), 1030), text, 64);
    return plat_utf16_to_utf8(text);
  };

  ASSERT_EQ(open(u16(dir.file("made/My.qnp")).c_str(), 1, 0, 0), 1);
  EXPECT_EQ(screens(), (std::vector<std::string>{"Main.QNN"}));
  EXPECT_EQ(initial_screen(), "Main.QNN");
  EXPECT_TRUE(delvo_test::tree_children(tree, delvo_test::tree_item(tree, {"Common Files"})).empty());

  ASSERT_EQ(open(u"Second.QNN", 1, 2, 0), 1);
  EXPECT_EQ(screens(), (std::vector<std::string>{"Main.QNN", "Second.QNN"}));

  fs::copy_file(dir.file("made/SCREENS/Main.QNN"), dir.file("made/SCREENS/ByHand.QNN"));
  EXPECT_EQ(screens(), (std::vector<std::string>{"Main.QNN", "Second.QNN"}));
  delvo_test::click(get_view()->GetSafeHwnd(), POINT{80, 200});
  delvo_test::press_key(VK_F5);
  EXPECT_EQ(screens(), (std::vector<std::string>{"ByHand.QNN", "Main.QNN", "Second.QNN"}));
  fs::remove(dir.file("made/SCREENS/ByHand.QNN"));
  route(32776, 0, nullptr, nullptr);
  EXPECT_EQ(screens(), (std::vector<std::string>{"Main.QNN", "Second.QNN"}));

  class probe : public CCmdUI {
   public:
    void Enable(BOOL on) override {
      enabled = on != FALSE;
      m_bEnableChanged = TRUE;
    }
    bool enabled = true;
  } in_place;
  in_place.m_nID = 32768;
  route(32768, CN_UPDATE_COMMAND_UI, &in_place, nullptr);
  EXPECT_TRUE(in_place.m_bEnableChanged);
  EXPECT_FALSE(in_place.enabled);
  properties->DestroyWindow();
  files->DestroyWindow();
  delete properties;
  delete files;
}

// What the Files pane does with the mouse: a double click on a screen opens
// it, on a file of a shared folder (Common, Images, Multimedia, Model) hands
// it to the shell, and on a folder item opens that folder in the shell (it
// named no file, and the shell opened nothing). A file dragged onto a folder
// its kind may go to is moved there after the question; dropped where it
// may not go, or the question answered Cancel, it stays.
TEST_F(ProjectsLibrary, TheFilesPaneOpensWhatIsDoubleClickedAndMovesWhatIsDragged) {
  start(2);
  auto view_one = reinterpret_cast<CRuntimeClass* (*)(CString*)>(GetProcAddress(lib, "Dll_ViewOne"));
  ASSERT_TRUE(view_one != nullptr);
  CString files_title;
  auto* files = dynamic_cast<CWnd*>(view_one(&files_title)->CreateObject());
  ASSERT_TRUE(files && files->Create(nullptr, files_title.GetString(), WS_CHILD | WS_VISIBLE, CRect(400, 0, 630, 440),
                                     &frame, 0xE901));
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 660, 480, SWP_NOZORDER | SWP_NOMOVE);
  fs::create_directories(project + "Common");
  fs::create_directories(project + "Multimedia");
  { std::ofstream(project + "Common/shared.txt") << "x"; }
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  get_view()->MoveWindow(0, 0, 400, 440);
  ASSERT_EQ(open(u"Extra.QNN", 1, 2, 0), 1);
  HWND tree = files->GetSafeHwnd();
  auto centre_of = [&](const std::vector<std::string>& path) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = delvo_test::tree_item(tree, path);
    EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  auto frame_title = [&] {
    char16_t text[256] = {};
    GetWindowTextW(frame.GetSafeHwnd(), text, 256);
    return plat_utf16_to_utf8(text);
  };

  // A screen opens (the start screen names itself "Population"; the new
  // one is left unsaved).
  EXPECT_EQ(frame_title(), "Delvo Developer : Extra.QNN");
  plat_ui_rule unsaved = delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDNO)}, u"", 1);
  unsaved.text = u"Save changes to*";
  plat_responder_add(unsaved);
  delvo_test::double_click(tree, centre_of({"Screen Files", "Main.QNN"}));
  EXPECT_EQ(frame_title(), "Delvo Developer : Population");
  // The shared folder opened with the keys, to show its file.
  ASSERT_TRUE(delvo_test::click_tree_item(tree, {"Common Files"}));
  delvo_test::press_key(VK_RIGHT);

  // The shell gets a shared file with its folder, and a folder item's
  // folder itself.
  struct shell_row {
    std::vector<std::string> item;
    std::string file;
  } shell_rows[] = {
      {{"Common Files", "shared.txt"}, "Common/shared.txt"},
      {{"Screen Files"}, "Screens"},
      {{"Multimedia"}, "Multimedia"},
  };
  for (const shell_row& r : shell_rows) {
    SCOPED_TRACE(r.file);
    plat_shell_record(true);
    delvo_test::double_click(tree, centre_of(r.item));
    const std::vector<plat_shell_execute_call> calls = plat_shell_recorded();
    plat_shell_record(false);
    ASSERT_EQ(calls.size(), 1u);
    std::string file = plat_utf16_to_utf8(calls[0].file);
    std::replace(file.begin(), file.end(), '\\', '/');
    EXPECT_EQ(file, project + r.file);
    const std::string found = plat_native_path(file);
    EXPECT_TRUE(!found.empty() && fs::exists(found)) << file;
  }
  // What the shell could not open is said, naming it: a folder that is
  // not there, or a desktop without a program to open one with.
  struct refusal_row {
    std::vector<std::string> item;
    bool opener;  // the desktop has a program to open folders with
    std::u16string says;
  } refusals[] = {
      {{"Sub Projects"}, true, u"SubProjects cannot be opened: it does not exist."},
      {{"Multimedia"}, false, u"Multimedia cannot be opened: no program to open it with is installed."},
  };
  for (const refusal_row& r : refusals) {
    SCOPED_TRACE(r.item[0]);
    fs::remove_all(project + "SubProjects");
    plat_responder_clear_log();
    const plat_shell_opener before = plat_shell_set_opener([](const std::string&) { return false; });
    if (r.opener) plat_shell_set_opener(before);
    delvo_test::double_click(tree, centre_of(r.item));
    plat_shell_set_opener(before);
    const std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, u"Delvo");
    const std::u16string& text = log[0].text;
    EXPECT_TRUE(text.size() >= r.says.size() && text.compare(text.size() - r.says.size(), r.says.size(), r.says) == 0)
        << plat_utf16_to_utf8(text);
  }

  // Drags: Cancel keeps the file; a drop on its own folder asks nothing;
  // OK moves it.
  struct drag_row {
    const char* what;
    std::vector<std::string> onto;
    int answer;  // 0: no question
    bool moved;
  } drags[] = {
      {"answered Cancel", {"Multimedia"}, IDCANCEL, false},
      {"onto its own folder", {"Common Files"}, 0, false},
      {"answered OK", {"Multimedia"}, IDOK, true},
  };
  for (const drag_row& d : drags) {
    SCOPED_TRACE(d.what);
    if (!delvo_test::tree_item(tree, {"Common Files", "shared.txt"})) break;
    ASSERT_TRUE(delvo_test::click_tree_item(tree, {"Common Files"}));
    delvo_test::press_key(VK_RIGHT);
    plat_responder_clear_log();
    plat_responder_clear_rules();
    if (d.answer) {
      plat_ui_rule answer = delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, d.answer)},
                                             u"", 1);
      answer.text = u"Are you sure you want to move the file?";
      plat_responder_add(answer);
    }
    const POINT from = centre_of({"Common Files", "shared.txt"}), to = centre_of(d.onto);
    delvo_test::drag(tree, {from, POINT{from.x + 4, from.y + 6}, POINT{to.x, (from.y + to.y) / 2}, to});
    EXPECT_EQ(shown(PLAT_UI_MESSAGE_BOX).size(), d.answer ? 1u : 0u);
    // The question carries the library's name, as its other questions do.
    for (const plat_ui_event& e : plat_responder_log()) EXPECT_EQ(e.caption, u"Delvo");
    EXPECT_EQ(fs::exists(project + "Multimedia/shared.txt"), d.moved);
    EXPECT_EQ(fs::exists(project + "Common/shared.txt"), !d.moved);
    if (d.moved) {
      EXPECT_NE(delvo_test::tree_item(tree, {"Multimedia", "shared.txt"}), nullptr);
    }
  }
  files->DestroyWindow();
  delete files;
}

// The Files pane's menu commands act on the item the user clicked in the
// tree, as the host's menu sends them: "Add File..." with "Screen Files"
// clicked copies the chosen screen in and lists it; "Remove" with that
// screen clicked, "delete from disk" chosen, takes it out of the project
// and its folder; the start screen is never removed; "Remove Sub-Project"
// with a sub-project clicked takes it out of the project; and what the
// clicked item's menu greys does nothing.
TEST_F(ProjectsLibrary, TheFilesPanesCommandsActOnTheItemClickedInTheTree) {
  start(2);
  auto view_one = reinterpret_cast<CRuntimeClass* (*)(CString*)>(GetProcAddress(lib, "Dll_ViewOne"));
  ASSERT_TRUE(view_one != nullptr);
  CString files_title;
  auto* files = dynamic_cast<CWnd*>(view_one(&files_title)->CreateObject());
  ASSERT_TRUE(files && files->Create(nullptr, files_title.GetString(), WS_CHILD | WS_VISIBLE, CRect(660, 0, 860, 440),
                                     &frame, 0xE901));
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 880, 480, SWP_NOZORDER | SWP_NOMOVE);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  auto create = reinterpret_cast<int (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                         const char16_t*, const char16_t*, const char16_t*)>(
      GetProcAddress(lib, "Dll_CreateSubProject"));
  ASSERT_TRUE(create != nullptr);
  const std::u16string sub = u16(project + "SubProjects/Part/");
  ASSERT_EQ(create((sub + u"Part.qnp").c_str(), sub.c_str(), u"", u"", u"Part", u"project/MODEL/widgets.qpm",
                   u"widgets.qpm"),
            1);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  // A screen of another project's to add.
  fs::create_directories(dir.file("other"));
  fs::copy_file(project + "SCREENS/Main.QNN", dir.file("other/Extra.QNN"));

  HWND tree = files->GetSafeHwnd();
  auto item_of = [&](const std::vector<std::string>& path) { return delvo_test::tree_item(tree, path); };
  // A click on the item's label, as a user selects it.
  auto click_on = [&](const std::vector<std::string>& path) { return delvo_test::click_tree_item(tree, path); };
  auto listed_screens = [&] {
    char16_t section[1024] = {};
    GetPrivateProfileSectionW(u"SCREENS", section, 1024, u16(project + "Sample.qnp").c_str());
    std::vector<std::string> names;
    for (const char16_t* at = section; *at; at += std::char_traits<char16_t>::length(at) + 1)
      if (std::u16string(at).find(u"dir=") != 0) names.push_back(plat_utf16_to_utf8(at).substr(plat_utf16_to_utf8(at).find('=') + 1));
    return names;
  };
  auto rule_for = [](int template_id, std::vector<plat_ui_action> actions) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, std::move(actions));
    r.template_id = template_id;
    r.times = 1;
    return r;
  };

  // Add File with the screens' folder clicked.
  ASSERT_TRUE(click_on({"Screen Files"}));
  plat_ui_rule pick = delvo_test::rule(PLAT_UI_FILE_OPEN, {delvo_test::act(plat_ui_action::pick_path, 0,
                                                                            u16(dir.file("other/Extra.QNN")))});
  pick.times = 1;
  plat_responder_add(pick);
  route(32950, 0, nullptr, nullptr);
  EXPECT_TRUE(fs::exists(project + "SCREENS/Extra.QNN"));
  EXPECT_NE(item_of({"Screen Files", "Extra.QNN"}), nullptr);
  EXPECT_EQ(listed_screens(), (std::vector<std::string>{"Main.QNN", "Extra.QNN"}));

  // What the clicked item's menu greys does nothing: Remove Sub-Project on
  // a screen, Add File on the model's folder.
  plat_responder_clear_log();
  ASSERT_TRUE(click_on({"Screen Files", "Extra.QNN"}));
  route(32955, 0, nullptr, nullptr);
  ASSERT_TRUE(click_on({"Model Files"}));
  route(32950, 0, nullptr, nullptr);
  EXPECT_TRUE(plat_responder_log().empty());

  // Remove, and delete from disk, with the added screen clicked.
  ASSERT_TRUE(click_on({"Screen Files", "Extra.QNN"}));
  plat_responder_add(rule_for(150, {delvo_test::act(plat_ui_action::press, 1081), delvo_test::act(plat_ui_action::press, IDOK)}));
  route(32951, 0, nullptr, nullptr);
  EXPECT_FALSE(fs::exists(project + "SCREENS/Extra.QNN"));
  EXPECT_EQ(item_of({"Screen Files", "Extra.QNN"}), nullptr);
  EXPECT_EQ(listed_screens(), (std::vector<std::string>{"Main.QNN"}));

  // The start screen stays, with the message saying why.
  plat_responder_clear_log();
  ASSERT_TRUE(click_on({"Screen Files", "Main.QNN"}));
  route(32951, 0, nullptr, nullptr);
  EXPECT_EQ(shown(PLAT_UI_DIALOG).size(), 0u);
  EXPECT_EQ(shown(PLAT_UI_MESSAGE_BOX).size(), 1u);
  EXPECT_TRUE(fs::exists(project + "SCREENS/Main.QNN"));
  EXPECT_EQ(listed_screens(), (std::vector<std::string>{"Main.QNN"}));

  // Remove Sub-Project with the sub-project clicked (its folder opened with
  // the keys), confirmed.
  ASSERT_TRUE(click_on({"Sub Projects"}));
  delvo_test::press_key(VK_RIGHT);
  ASSERT_TRUE(click_on({"Sub Projects", "Part"}));
  plat_ui_rule sure = delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDOK)},
                                       u"", 1);
  plat_responder_add(sure);
  route(32955, 0, nullptr, nullptr);
  EXPECT_EQ(item_of({"Sub Projects", "Part"}), nullptr);
  char16_t section[1024] = {};
  GetPrivateProfileSectionW(u"SUBPROJECTS", section, 1024, u16(project + "Sample.qnp").c_str());
  EXPECT_EQ(std::u16string(section).find(u"Part"), std::u16string::npos);
  files->DestroyWindow();
  delete files;
}

// A model with a subscript range for the mapping dialog.
constexpr char REGIONS[] =
    "{UTF-8}\n"
    "region : north, south, west ~ ~ |\n"
    "area : north, west ~ ~ |\n"
    "stock[region] = INTEG(1, 0) ~ widgets ~ |\n"
    "level[area] = 2 ~ widgets ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n";

TEST_F(ProjectsLibrary, TheMappingDialogMergesIntoItsFile) {
  const std::string builder = program_folder() + "model-builder";
  dir.write("regions.mdl", REGIONS);
  const std::string build = "\"" + builder + "\" \"" + dir.file("regions.mdl") + "\" \"" + dir.file("regions.qmf") +
                            "\" > \"" + dir.file("builder2.txt") + "\" 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder2.txt");
  const std::string mapped = dir.file("mapped/");
  delvo_test::sample_project spec;
  spec.model_stem = "regions";
  ASSERT_TRUE(delvo_test::write_sample_project(mapped, dir.file("regions.qmf"), spec));
  // Mappings already there: one of an element the model does not have, one
  // long value and one beyond Latin-1, as UTF-16 (the profile writer's
  // own form).
  const std::u16string long_value(100, u'v');
  const std::u16string ini = u"\xFEFF[Subscript Mappings]\r\ngone=Gone away\r\ngone_ACTION=3\r\nsouth=" + long_value +
                             u"\r\nsouth_ACTION=3\r\nwest=\u897f\r\n";
  {
    std::ofstream out(mapped + "MODEL/SubscriptMapping.ini", std::ios::binary);
    out.write(reinterpret_cast<const char*>(ini.data()), std::streamsize(ini.size() * 2));
  }
  start(2);
  ASSERT_EQ(open_path(mapped + "Sample.qnp"), 1);

  // The packed list: every element of every range, read from the file
  // whole (a missing action reads as a constant).
  CStringArray lines;
  EXPECT_EQ(command(125, 0, &lines), 4);
  std::vector<std::u16string> got;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) got.emplace_back(lines[i].GetString());
  // The model lists "area" (its elements a part of "region's") first.
  EXPECT_EQ(got, (std::vector<std::u16string>{u"north:^:S:^:M:^:north:^:S:^:M:^:1",
                                              u"west:^:S:^:M:^:\u897f:^:S:^:M:^:3",
                                              u"north:^:S:^:M:^:north:^:S:^:M:^:1",
                                              u"south:^:S:^:M:^:" + long_value + u":^:S:^:M:^:3",
                                              u"west:^:S:^:M:^:\u897f:^:S:^:M:^:3"}));

  // "north" of the first range mapped to a constant: it reaches the other
  // range's "north" too, and the file keeps what the dialog did not touch.
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([](HWND d) {
    EXPECT_TRUE(delvo_test::choose_entry(d, 1352, 0));
    EXPECT_TRUE(delvo_test::click_list_entry(d, 1353, 0));
    EXPECT_TRUE(delvo_test::click_item(d, 1359));
    EXPECT_TRUE(delvo_test::type_into(d, 1355, u"Le Nord"));
    delvo_test::click_item(d, IDOK);
  })});
  r.template_id = 535;
  plat_responder_add(r);
  EXPECT_EQ(command(124, 0, nullptr), 1);
  EXPECT_EQ(command(125, 0, &lines), 4);
  got.clear();
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) got.emplace_back(lines[i].GetString());
  EXPECT_EQ(got, (std::vector<std::u16string>{u"north:^:S:^:M:^:Le Nord:^:S:^:M:^:3",
                                              u"west:^:S:^:M:^:\u897f:^:S:^:M:^:3",
                                              u"north:^:S:^:M:^:Le Nord:^:S:^:M:^:3",
                                              u"south:^:S:^:M:^:" + long_value + u":^:S:^:M:^:3",
                                              u"west:^:S:^:M:^:\u897f:^:S:^:M:^:3"}));
  const std::u16string file = u16(mapped + "MODEL/SubscriptMapping.ini");
  char16_t value[256] = {};
  GetPrivateProfileStringW(u"Subscript Mappings", u"gone", u"", value, 256, file.c_str());
  EXPECT_EQ(std::u16string(value), u"Gone away");  // an element the model lacks keeps its mapping
  GetPrivateProfileStringW(u"Subscript Mappings", u"north", u"", value, 256, file.c_str());
  EXPECT_EQ(std::u16string(value), u"Le Nord");
  GetPrivateProfileStringW(u"Subscript Mappings", u"west", u"", value, 256, file.c_str());
  EXPECT_EQ(std::u16string(value), u"\u897f");

  // A file beyond any project's size (a crafted one) is neither read nor
  // rewritten: every element keeps its own name, and OK says so.
  {
    std::ofstream out(mapped + "MODEL/SubscriptMapping.ini", std::ios::binary);
    out << "[Subscript Mappings]\r\nnorth=" << std::string(size_t(5) << 20, 'x') << "\r\nnorth_ACTION=3\r\n";
  }
  const auto huge_size = fs::file_size(mapped + "MODEL/SubscriptMapping.ini");
  EXPECT_EQ(command(125, 0, &lines), 4);
  EXPECT_EQ(lines[0], CString(u"north:^:S:^:M:^:north:^:S:^:M:^:1"));
  plat_responder_clear_rules();
  plat_responder_clear_log();
  plat_ui_rule ok = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDOK)});
  ok.template_id = 535;
  ok.times = 1;
  plat_responder_add(ok);
  command(124, 0, nullptr);
  EXPECT_TRUE(shown_text_starting(u"The subscript mapping file is too large"));
  EXPECT_EQ(fs::file_size(mapped + "MODEL/SubscriptMapping.ini"), huge_size);
}

// The browser plug-in's settings: the library folder is stored, the
// packages in it (and its sub-folders) are listed, and Delete deletes the
// chosen one after the question.
TEST_F(ProjectsLibrary, ThePluginSettingsListAndDeleteLibraryPackages) {
  delvo_test::scoped_registry registry;
  const std::string library = dir.file("library/");
  fs::create_directories(library + "demo");
  for (const char* name : {"first.dpk", "demo/second.DPK", "notes.txt"}) std::ofstream(library + name) << "x";
  start(3);
  plat_ui_rule set = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::set_text, 1155, u16(library)),
                                                       delvo_test::act(plat_ui_action::press, IDOK)});
  set.template_id = 189;
  set.times = 1;
  plat_responder_add(set);
  EXPECT_EQ(command(122, 4, nullptr), 1);

  std::vector<std::string> listed;
  plat_ui_rule remove = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
    HWND list = GetDlgItem(d, 1157);
    const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t text[512] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      listed.push_back(plat_utf16_to_utf8(text).substr(library.size()));
    }
    for (int i = 0; i < n; ++i)
      if (listed[size_t(i)] == "first.dpk") {
        EXPECT_TRUE(delvo_test::click_list_entry(d, 1157, i));
      }
    delvo_test::click_item(d, 1156);
    delvo_test::click_item(d, IDCANCEL);
  })});
  remove.template_id = 189;
  plat_responder_add(remove);
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)},
                                      u"", 1));
  EXPECT_EQ(command(122, 4, nullptr), 0);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"demo/second.DPK", "first.dpk"}));
  EXPECT_FALSE(fs::exists(library + "first.dpk"));
  EXPECT_TRUE(fs::exists(library + "demo/second.DPK"));
  EXPECT_TRUE(shown_text_starting(u"Do you really want to delete the following package?"));
}

// The first window below `root` (at any depth) with control id `id`.
HWND find_control(HWND root, int id) {
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND below = find_control(c, id)) return below;
  }
  return nullptr;
}

// The advanced properties' "Screen Size" page: "Resize now" moves the
// frame to the stored size only when there is one ("Not Set" is -1 x -1,
// which used to become a frame of that size), the frame is not that wide
// already and the desktop is wide enough; "Custom" stores the two numbers.
TEST_F(ProjectsLibrary, TheScreenSizePageResizesOnlyToARealSize) {
  using pane_fn = CRuntimeClass* (*)(CString*);
  auto view_two = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewTwo"));
  ASSERT_TRUE(view_two);
  start(2);
  ASSERT_EQ(open_path(project + "Sample.qnp"), 1);
  CString title;
  auto* properties = dynamic_cast<CWnd*>(view_two(&title)->CreateObject());
  ASSERT_TRUE(properties);
  // Docked to the right of the screen, as the host docks it, tall enough to
  // show the pane's buttons.
  get_view()->MoveWindow(0, 0, 200, 780);
  ASSERT_TRUE(properties->Create(nullptr, u"Properties", WS_CHILD | WS_VISIBLE, CRect(200, 0, 470, 780), &frame, 0xE902));
  auto frame_rect = [&] {
    RECT r{};
    GetWindowRect(frame.GetSafeHwnd(), &r);
    return r;
  };
  auto click_resize_now = [&] {
    plat_responder_clear_rules();
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([](HWND d) {
      EXPECT_TRUE(delvo_test::click_strip_tab(GetDlgItem(d, 1120), 2));  // "Screen Size"
      EXPECT_TRUE(delvo_test::click_item(d, 1163));
      delvo_test::click_item(d, 1121);
    })});
    r.template_id = 206;
    plat_responder_add(r);
    EXPECT_TRUE(delvo_test::click_item(properties->GetSafeHwnd(), 1118));
  };
  const int desktop = GetSystemMetrics(SM_CXSCREEN);
  constexpr int height = 820;  // the pane's button in sight
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 10, 10, 500, height, SWP_NOZORDER);
  struct row {
    int x, y;
    bool moves;
  } rows[] = {
      {-1, -1, false},               // "Not Set"
      {0, 480, false},               // no width
      {500, 400, false},             // the frame has that width already
      {desktop + 1, 400, false},     // wider than the desktop
      {640, 480, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + " x " + std::to_string(r.y));
    SetWindowPos(frame.GetSafeHwnd(), nullptr, 10, 10, 500, height, SWP_NOZORDER);
    command(104, 128, reinterpret_cast<void*>(intptr_t(r.x)));
    command(104, 129, reinterpret_cast<void*>(intptr_t(r.y)));
    click_resize_now();
    const RECT after = frame_rect();
    if (r.moves) {
      EXPECT_EQ(after.left, 0);
      EXPECT_EQ(after.top, 0);
      EXPECT_EQ(after.right - after.left, r.x);
      EXPECT_EQ(after.bottom - after.top, r.y);
    } else {
      EXPECT_EQ(after.left, 10);
      EXPECT_EQ(after.right - after.left, 500);
      EXPECT_EQ(after.bottom - after.top, height);
    }
  }

  // "Custom" with 1000 x 700 stores both; the page opened again shows
  // "Custom" and the two numbers.
  SetWindowPos(frame.GetSafeHwnd(), nullptr, 10, 10, 500, height, SWP_NOZORDER);
  plat_responder_clear_rules();
  plat_ui_rule custom = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([](HWND d) {
    EXPECT_TRUE(delvo_test::click_strip_tab(GetDlgItem(d, 1120), 2));
    EXPECT_TRUE(delvo_test::choose_entry(d, 1137, 10));
    EXPECT_TRUE(delvo_test::type_into(d, 1158, u"1000"));
    EXPECT_TRUE(delvo_test::type_into(d, 1159, u"700"));
    delvo_test::click_item(d, 1121);
  })});
  custom.template_id = 206;
  custom.times = 1;
  plat_responder_add(custom);
  ASSERT_TRUE(delvo_test::click_item(properties->GetSafeHwnd(), 1118));
  EXPECT_EQ(command(104, 126, nullptr), 1000);
  EXPECT_EQ(command(104, 127, nullptr), 700);
  int shown_index = -1;
  std::u16string shown_x;
  plat_ui_rule look = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
    EXPECT_TRUE(delvo_test::click_strip_tab(GetDlgItem(d, 1120), 2));
    shown_index = int(SendMessageW(find_control(d, 1137), CB_GETCURSEL, 0, 0));
    char16_t text[32] = {};
    GetWindowTextW(find_control(d, 1158), text, 32);
    shown_x = text;
    delvo_test::click_item(d, 1121);
  })});
  look.template_id = 206;
  plat_responder_add(look);
  ASSERT_TRUE(delvo_test::click_item(properties->GetSafeHwnd(), 1118));
  EXPECT_EQ(shown_index, 10);
  EXPECT_EQ(shown_x, u"1000");
  properties->DestroyWindow();
  delete properties;
}

}  // namespace
