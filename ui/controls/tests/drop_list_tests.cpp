// The drop list and the list box: value lists that set and follow their
// constant, subscript and view selectors, the no-selection text, verbs and
// queries as tables, folder listings kept to the project's folders, and
// their records and descriptions.
#include <filesystem>

#include "common/general_container.h"
#include "platform/files/paths.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/drop_list/no_selection_text.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/run_data.h"
#include "ui/controls/tests/value_control_support.h"

namespace {

using namespace value_tests;

// Fixture for the drop list. A test adds controls to the document, sets their properties and then
// calls Open(), which makes the windows from what the document holds. Properties set after Open()
// would not be in the window's first filling.
class drop_list : public controls_test {
 protected:
  test_screen screen;
  // The default entries hold 1, 2, 2 and 3. The repeated 2 tells a search by value from a search
  // by position. Each entry brings its own font, since the property list keeps items and fonts
  // side by side.
  CDropList* Add(bool entries = true) {
    auto* d = new CDropList;
    d->PlaceAt(CPoint(10, 10));
    d->nWidth = 120;
    d->nHeight = 100;
    d->m_list.strParameter = u"policy";
    if (entries) {
      d->m_list.AddItem(1, u"One", new PROP_FONT);
      d->m_list.AddItem(2, u"Two", new PROP_FONT);
      d->m_list.AddItem(2, u"Two again", new PROP_FONT);
      d->m_list.AddItem(3, u"Three", new PROP_FONT);
    }
    screen.doc()->AddControl(d);
    return d;
  }
  void Open() { screen.view->CreateScreenControls(FALSE); }
  // CB_GETCURSEL answers -1 when no line is selected.
  static int Selection(CWnd* w) { return int(w->SendMessage(CB_GETCURSEL, 0, 0)); }
  // Reads the property list, not the window. The two can differ after a verb that changes the
  // entries without refilling the window.
  static std::vector<std::string> Names(const PROP_LIST& l) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < l.arrItems.GetSize(); ++i) out.push_back(l.arrItems[i]->strName.ToUtf8());
    return out;
  }
};

TEST_F(drop_list, a_value_list_shows_the_first_entry_holding_the_value_or_the_no_selection_text) {
  CDropList* d = Add();
  Open();
  EXPECT_EQ(d->SendMessage(CB_GETCOUNT, 0, 0), 4);
  // The rows build on each other. With no constant present, the third row keeps selection 3 left
  // by the row before it. The value 5 matches no entry, so the selection goes to -1 and the text
  // appears; the last row finds 1 at index 0 and hides the text again.
  struct row {
    bool present;
    float value;
    int selection;
    bool no_selection;
  } rows[] = {{true, 2, 1, false}, {true, 3, 3, false}, {false, 0, 3, false}, {true, 5, -1, true}, {true, 1, 0, false}};
  for (const row& r : rows) {
    // Erasing first makes the constant truly absent in the row that has none, instead of leaving
    // the previous row's value.
    services.values.erase(u"policy");
    if (r.present) services.values[u"policy"] = r.value;
    d->UpdateOthers(102);
    EXPECT_EQ(Selection(d), r.selection) << r.value;
    // The text window may not exist yet. A null pointer counts as not shown.
    const bool shown = d->NoSelectionText() && (d->NoSelectionText()->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(shown, r.no_selection) << r.value;
    if (shown) {
      EXPECT_EQ(d->NoSelectionText()->Text().ToUtf8(), "ERROR!");
    }
  }
}

TEST_F(drop_list, choosing_an_entry_sets_its_value_into_the_active_constant) {
  // The status decides which constant is active: 0 sets strParameter, 5 sets strGameParameter.
  for (int status : {0, 5}) {
    screen.doc()->Controls().DeleteAll();
    services.values.clear();
    services.status = status;
    CDropList* d = Add();
    d->m_list.strGameParameter = u"game policy";
    d->m_prop.strScriptFunc = u"OnPick";
    Open();
    screen.show();
    // Dropped by a click on its button, the fourth entry clicked.
    plat_ui_action pick = delvo_test::act(plat_ui_action::choose_item);
    // The index counts from 0, so 3 is the entry "Three", whose value is 3.
    pick.index = 3;
    // The rule has to be in place before the click, because the click is what opens the dropped
    // list that the rule answers.
    plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {pick}, {}, 1));
    RECT box{};
    ::GetClientRect(d->GetSafeHwnd(), &box);
    // Six pixels in from the right edge of the client area lies on the drop button.
    click_at(d, {box.right - 6, 8});
    EXPECT_EQ(services.values[status == 5 ? u"game policy" : u"policy"], 3.0f) << status;
    // The values were cleared at the start of the round, so a size of one proves that the other
    // constant was not written as well.
    EXPECT_EQ(services.values.size(), 1u);
    EXPECT_EQ(services.scripts.back(), "OnPick");
  }
}

TEST_F(drop_list, a_subscript_list_of_combinations_sends_one_command_per_range) {
  // The "09" attribute holds the combinations and the "08" attribute the names of their ranges, in
  // the same order. The line "south,autumn" is thus split at the comma and paired with
  // [region,season]: region gets south, season gets autumn.
  services.attributes[u"sales|09"] = {u"north,spring", u"south,autumn"};
  services.attributes[u"sales|08"] = {u"[region,season]"};
  CDropList* d = Add(false);
  d->m_list.bSelectSubscript = 1;
  d->m_list.bAllCombinations = 1;
  d->m_list.strSubscript = u"sales";
  Open();
  ASSERT_EQ(d->SendMessage(CB_GETCOUNT, 0, 0), 2);
  // CB_SETCURSEL sends the parent no selection notification, so the test calls the handler itself
  // further down.
  d->SendMessage(CB_SETCURSEL, 1, 0);
  // Drops whatever the opening and filling recorded, so that only the commands of this choice are
  // counted.
  services.calls.clear();
  d->OnSelEndOk();
  EXPECT_TRUE(services.boxes.empty());
  std::vector<std::string> sent;
  for (const auto& c : services.calls)
    if (c.code == 7) sent.push_back(c.text);
  EXPECT_EQ(sent, (std::vector<std::string>{"SPECIAL>SUBSCRIPT|region|south", "SPECIAL>SUBSCRIPT|season|autumn"}));
  // No selection: the value query answers -1.
  d->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Query(*d, u"GetValue").number, -1.0f);
}

TEST_F(drop_list, verbs_and_queries) {
  CDropList* d = Add();
  Open();
  // The rows run in order on one list, and the names of one row are the start of the next. Names
  // are compared without regard to case: "two" is refused as a duplicate and "TWO AGAIN" removes
  // "Two again". With six entries, 5 is the last place MoveString can reach, so 9 fails and
  // changes nothing.
  struct row {
    const char16_t *verb, *a1, *a2;
    int answer;
    std::vector<std::string> names;
  } rows[] = {
      {u"AddString", u"two", u"9", 0, {"One", "Two", "Two again", "Three"}},
      {u"AddString", u"Four", u"4", 1, {"One", "Two", "Two again", "Three", "Four"}},
      {u"AddStringNoRefill", u"Five", u"5", 1, {"One", "Two", "Two again", "Three", "Four", "Five"}},
      {u"MoveString", u"0", u"5", 1, {"Two", "Two again", "Three", "Four", "Five", "One"}},
      {u"MoveString", u"0", u"9", 0, {"Two", "Two again", "Three", "Four", "Five", "One"}},
      {u"RemoveString", u"TWO AGAIN", nullptr, 1, {"Two", "Three", "Four", "Five", "One"}},
      {u"RemoveString", u"Six", nullptr, 0, {"Two", "Three", "Four", "Five", "One"}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(Verb(*d, r.verb, r.a1, r.a2), r.answer) << CString(r.verb).ToUtf8() << " " << CString(r.a1).ToUtf8();
    EXPECT_EQ(Names(d->m_list), r.names) << CString(r.verb).ToUtf8();
    // Items and fonts are matched by index, so each verb has to add, move or remove both together,
    // and a refused one neither.
    EXPECT_EQ(d->m_list.arrFonts.GetSize(), d->m_list.arrItems.GetSize());
  }
  // Only "AddString" itself refills the list.
  EXPECT_EQ(d->SendMessage(CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Verb(*d, u"SelectStringByValue", u"4.7"), 1);  // read as a whole number
  // "4.7" is read as 4, the value of "Four". Its index 2 is the place in the property list, which
  // now reads Two, Three, Four, Five, One.
  EXPECT_EQ(Selection(d), 2);
  EXPECT_EQ(Verb(*d, u"SelectStringByValue", u"8"), 0);
  EXPECT_EQ(Selection(d), -1);
  EXPECT_EQ(Verb(*d, u"SelectStringByIndex", u"1"), 1);
  EXPECT_EQ(Verb(*d, u"SelectStringByIndex", u"9"), 0);
  EXPECT_EQ(Verb(*d, u"SelectString", u""), 0);
  // The two numeric queries answer 1 and fill the number; the text queries answer 0 and fill only
  // the text. An index below 0 reads the first entry, one past the end gives an empty text, and a
  // missing index leaves the text untouched.
  struct query {
    const char16_t* name;
    BOOL result;
    float number;
    const char* text;
  } queries[] = {
      {u"Count", 1, 5, "(unset)"},
      {u"GetValue", 1, 3, "(unset)"},  // line 1 is "Three"
      {u"GetString:0", 0, -999, "Two"},
      {u"string:-1", 0, -999, "Two"},
      {u"GetString:9", 0, -999, ""},
      {u"GetString:", 0, -999, "(unset)"},
      {u"ControlType", 0, -999, "DropList"},
  };
  for (const query& q : queries) {
    const query_answer a = Query(*d, q.name);
    EXPECT_EQ(a.result, q.result) << CString(q.name).ToUtf8();
    EXPECT_EQ(a.number, q.number) << CString(q.name).ToUtf8();
    EXPECT_EQ(a.text.ToUtf8(), q.text) << CString(q.name).ToUtf8();
  }
}

TEST_F(drop_list, folder_listings_stay_in_the_project_and_model_folders) {
  delvo_test::temp_dir dir;
  // "outside" is a sibling of the project folder, so it can be reached from there only by climbing
  // with "..".
  for (const char* folder : {"project/data", "project/MODEL", "outside"})
    std::filesystem::create_directories(dir.file(folder));
  dir.write("project/data/a.csv", "1");
  dir.write("project/data/b.csv", "2");
  dir.write("outside/c.csv", "3");
  services.project_folder = CString::FromUtf8(dir.file("project/"));
  services.model_folder = CString::FromUtf8(dir.file("project/MODEL/"));
  // The current directory belongs to the whole process; a listing must leave it as it was, whether
  // it succeeds or fails.
  const std::string before = plat_current_directory();
  // A relative folder is taken from the project folder, and an absolute one is accepted when it
  // lies inside. An empty pattern lists both files. Climbing out is refused in the folder and in
  // the pattern alike, and a folder that does not exist fails too.
  struct row {
    std::string folder;
    const char16_t* pattern;
    int answer;
    size_t listed;
  } rows[] = {
      {"data", u"*.csv", 1, 2},
      {dir.file("project/data"), u"", 1, 2},
      {dir.file("outside"), u"*.*", 0, 0},
      {"../outside", u"*.*", 0, 0},
      {"data", u"../../outside/*.csv", 0, 0},
      {"nowhere", u"*.*", 0, 0},
  };
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    // Starting without entries means that the names counted below come from the listing alone.
    CDropList* d = Add(false);
    Open();
    const CString folder = CString::FromUtf8(r.folder);
    EXPECT_EQ(Verb(*d, u"DirList", folder.GetString(), r.pattern), r.answer) << r.folder;
    size_t files = 0;  // the listing's files, its folders aside
    // The length test comes first because size() - 4 would wrap around for a shorter name and make
    // substr throw.
    for (const std::string& name : Names(d->m_list)) files += name.size() > 4 && name.substr(name.size() - 4) == ".csv";
    EXPECT_EQ(files, r.listed) << r.folder;
    EXPECT_EQ(plat_current_directory(), before);
  }
}

TEST_F(drop_list, a_drop_list_saved_and_loaded_equals_itself_and_its_description_is_the_golden) {
  CDropList d;
  d.nControlID = 670;
  // The angle brackets are markup characters, so the XML description has to escape them.
  d.m_list.AddItem(1.5f, u"Low <1.5>", new PROP_FONT{0x112233, 0, {}});
  d.m_list.AddItem(3.0f, u"High", new PROP_FONT{0, 1, {}});
  d.m_list.strParameter = u"policy";
  d.m_list.strGameParameter = u"game policy";
  d.m_list.bSelectSubscript = 1;
  d.m_list.strSubscript = u"region";
  d.m_list.strNoSelectionText = u"none";
  d.m_list.bOverrideAppearance = 1;
  d.m_list.clrNoSelectionFill = 0x00FF00;
  const std::vector<BYTE> bytes = StoreObject(&d);
  auto loaded = LoadObject<CDropList>(bytes);
  ASSERT_TRUE(loaded);
  // Storing the loaded copy again and comparing bytes covers every stored field at once, without
  // naming each.
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
  EXPECT_EQ(loaded->m_list.arrFonts[0]->colour, 0x112233u);
  ExpectXmlGolden(*loaded, "drop_list");
}

TEST_F(drop_list, damaged_records_raise_the_archive_exception_and_add_nothing) {
  auto* d = new CDropList;
  d->m_list.AddItem(1, u"One", new PROP_FONT);
  const std::vector<BYTE> whole = StoredListBytes(d);
  // The bytes are a copy of their own, and storing them did not take the control over, so it is
  // deleted here.
  delete d;
  // The cuts lose the last byte, the last 40 bytes and the second half, so that reading breaks off
  // at different depths of the record.
  for (size_t cut : {whole.size() - 1, whole.size() - 40, whole.size() / 2})
    EXPECT_TRUE(LoadFailsCleanly(std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)))) << cut;
}

// --- the list box

// Answers the range requests (103/12 its elements, 103/13 its selection)
// from the attribute table, as the core does.
struct range_services : recording_services {
  // The request passes a container: pName points to the subscript's name and pData to the string
  // array to fill. The return value is the number of strings added.
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 103 && (sub == 12 || sub == 13)) {
      auto* c = static_cast<GENERALCONTAINER*>(data);
      // For the subscript "region", request 12 reads the key "region|09" and request 13 reads
      // "region|10".
      const std::u16string key = static_cast<CString*>(c->pName)->str() + (sub == 12 ? u"|09" : u"|10");
      // Looking up an unknown key creates an empty entry, so such a request adds nothing and
      // returns 0.
      for (const auto& e : attributes[key]) static_cast<CStringArray*>(c->pData)->Add(CString(e));
      return int(attributes[key].size());
    }
    // All other requests go to the recording base class.
    return recording_services::CommandProc(code, sub, data);
  }
};

// Takes the screen and helpers from the drop list's fixture but answers through `ranges`. Tests
// here must set values and read calls on `ranges`, not on the inherited `services`.
class list_box : public drop_list {
 protected:
  range_services ranges;
  void SetUp() override {
    drop_list::SetUp();
    // Comes after the base SetUp, so that nothing done there can replace `ranges` as the active
    // services.
    SetControlServices(&ranges);
  }

  CDelvoListBox* AddBox(bool multiple) {
    auto* b = new CDelvoListBox(CPoint(10, 10));
    b->nWidth = 120;
    b->nHeight = 100;
    // The style has to change before Open(), because the window is created with it. LB_GETCURSEL
    // gives the selected line only in a single-selection box, while LB_SETSEL works only in a
    // multiple-selection one.
    if (!multiple) b->m_prop.dwStyle &= ~static_cast<DWORD>(LBS_MULTIPLESEL);
    b->m_list.strParameter = u"policy";
    screen.doc()->AddControl(b);
    return b;
  }
};

TEST_F(list_box, a_value_list_follows_its_constant_and_a_release_sets_it) {
  CDelvoListBox* b = AddBox(false);
  b->m_list.AddItem(1, u"One", new PROP_FONT);
  b->m_list.AddItem(2, u"Two", new PROP_FONT);
  b->m_list.AddItem(2, u"Two again", new PROP_FONT);
  // Two entries hold 2; the box selects the first of them, index 1.
  ranges.values[u"policy"] = 2;
  Open();
  EXPECT_EQ(b->SendMessage(LB_GETCURSEL, 0, 0), 1);
  ranges.values[u"policy"] = 7;  // no entry: the selection stays
  b->UpdateOthers(102);
  EXPECT_EQ(b->SendMessage(LB_GETCURSEL, 0, 0), 1);
  screen.show();
  click_at(b, {5, 5});  // the first entry
  EXPECT_EQ(ranges.values[u"policy"], 1.0f);
}

TEST_F(list_box, a_range_selector_sends_the_engines_elements_of_every_selected_line) {
  ranges.attributes[u"region|09"] = {u"north", u"south", u"east"};
  CDelvoListBox* b = AddBox(true);
  b->m_list.bSelectSubscript = 1;
  b->m_list.strSubscript = u"region";
  Open();
  ASSERT_EQ(b->SendMessage(LB_GETCOUNT, 0, 0), 3);
  // LB_SETSEL sends no notification either, so OnSelChange is called by hand once both lines are
  // selected.
  b->SendMessage(LB_SETSEL, TRUE, 0);
  b->SendMessage(LB_SETSEL, TRUE, 2);
  ranges.calls.clear();
  b->OnSelChange();
  std::vector<std::string> sent;
  for (const auto& c : ranges.calls)
    if (c.code == 7) sent.push_back(c.text);
  // Both selected elements travel in one command, joined by bars. South, which lies between them,
  // is left out.
  EXPECT_EQ(sent, std::vector<std::string>{"SPECIAL>SUBSCRIPT|region|north|east"});
}

TEST_F(list_box, verbs_and_queries) {
  CDelvoListBox* b = AddBox(false);
  Open();
  // The rows run in order on a box that starts empty, and the last column is the number of entries
  // after each. "ONE" is refused as a duplicate of "One". Moving entry 0 to 2 turns One, two,
  // Three into two, Three, One; with three entries a move to 3 is out of range.
  struct row {
    const char16_t *verb, *a1, *a2;
    int answer;
    size_t count;
  } rows[] = {
      {u"AddString", u"One", u"1", 1, 1},   {u"AddString", u"two", u"2", 1, 2}, {u"AddString", u"ONE", u"5", 0, 2},
      {u"AddString", u"Three", u"3", 1, 3}, {u"MoveString", u"0", u"2", 1, 3},  {u"MoveString", u"0", u"3", 0, 3},
      {u"RemoveString", u"THREE", nullptr, 1, 2}, {u"RemoveString", u"nine", nullptr, 0, 2},
  };
  for (const row& r : rows) {
    EXPECT_EQ(Verb(*b, r.verb, r.a1, r.a2), r.answer) << CString(r.verb).ToUtf8() << " " << CString(r.a1).ToUtf8();
    EXPECT_EQ(size_t(b->m_list.arrItems.GetSize()), r.count);
  }
  EXPECT_EQ(Names(b->m_list), (std::vector<std::string>{"two", "One"}));
  EXPECT_EQ(Verb(*b, u"SelectStringByIndex", u"1"), 1);
  EXPECT_EQ(Verb(*b, u"SelectStringByIndex", u"5"), 0);
  EXPECT_EQ(Query(*b, u"Count").number, 2.0f);
  EXPECT_EQ(Query(*b, u"GetValue").number, 1.0f);
  EXPECT_EQ(Query(*b, u"GetString:0").text.ToUtf8(), "two");
  EXPECT_EQ(Query(*b, u"GetString:7").text.ToUtf8(), "");
  EXPECT_EQ(Query(*b, u"SelectedString").text.ToUtf8(), "One");
  // The list box reports the drop list's type name, not one of its own.
  EXPECT_EQ(Query(*b, u"ControlType").text.ToUtf8(), "DropList");
}

TEST_F(list_box, a_list_box_saved_and_loaded_equals_itself_and_describes_itself_as_a_drop_list) {
  CDelvoListBox b;
  b.nControlID = 680;
  b.m_list.AddItem(1.0f, u"One", new PROP_FONT);
  // The ampersand has to be escaped in the XML description.
  b.m_list.AddItem(2.5f, u"Two & a half", new PROP_FONT);
  b.m_list.bSelectToolVar = 1;
  b.m_list.strListText = u"saved";
  b.m_list.strParameter = u"policy";
  const std::vector<BYTE> bytes = StoreObject(&b);
  auto loaded = LoadObject<CDelvoListBox>(bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
  ExpectXmlGolden(*loaded, "list_box");
}

}  // namespace
