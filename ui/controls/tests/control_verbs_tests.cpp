// The control verbs of scripts and XCommands, the base control's services
// (IDs, snapping, scaling, Tab order, property exchange), notifications,
// sum groups and the string table with subscript mapping.
#include <fstream>

#include "platform/clipboard/clipboard.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/input.h"
#include "platform/win32/memory.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

// Runs text commands and control methods against the fixture's services, which record the values,
// scripts, opened files and message boxes that the checks read back. Button and Slider create a
// control, hand it to the screen's document and return a pointer that the test only borrows; it is
// dead once the document's controls are deleted. Controls are added first, and
// CreateScreenControls then makes the windows that focus, messages and showing or hiding work on.
class control_verbs : public controls_test {
 protected:
  test_screen screen;
  CCommandBtn* Button(int id) {
    auto* b = new CCommandBtn;
    b->nControlID = id;
    b->nWidth = 40;
    b->nHeight = 20;
    screen.doc()->AddControl(b);
    return b;
  }
  // The value goes into both the slider and the model's values, so the two agree before a test
  // changes one of them.
  CTestSlider* Slider(int id, const char16_t* variable, float value) {
    auto* s = new CTestSlider;
    s->nControlID = id;
    s->variable = variable;
    s->value = value;
    services.values[variable] = value;
    screen.doc()->AddControl(s);
    return s;
  }
};

TEST_F(control_verbs, xcommand_verbs_and_their_results) {
  CCommandBtn* target = Button(517);
  screen.view->CreateScreenControls(FALSE);
  services.profile[u"SubProjectMessages"] = 0;
  // The sub-project path expected further down is built on this folder.
  services.project_folder = u"C:\\work\\Outer\\Projects\\Inner\\";
  struct row {
    const char16_t* text;
    int result;
  } rows[] = {
      {u"Hide Control:517", 1},
      {u"Show Control: 517", 1},
      {u"Disable Control:517", 1},
      {u"Enable Control:517", 1},
      {u"Hide Control:", 0},  // looks for control 0
      {u"Assign String Variable:Region:North:East", 1},
      {u"Assign String Variable:Region", 0},
      {u"Execute Script:Go()", 1},
      {u"url:https://x.org", 1},  // not the verb: run as a script
      {u"URL:https://example.org/@Region@", 1},
      {u"URL:file:///etc/passwd", 0},
      {u"URL:C:\\Windows\\calc.exe", 0},
      {u"URL:mailto:a@b.org", 1},
      {u"Release Run:base", 1},
      {u"Change Frame:517,pic.bmp", 0},  // not a static frame
      {u"Close Mini Screen:All mini screens", 1},
      {u"Open Sub-Project:Inner", 0},
      {u"Something else entirely", 1},
  };
  // The rows run in order and share state: the URL row expands the variable that an earlier row
  // assigned.
  for (const row& r : rows) EXPECT_EQ(ExecuteControlCommand(r.text, nullptr), r.result) << CString(r.text).ToUtf8();
  // Only the first colon after the variable's name separates; later ones belong to the value.
  EXPECT_EQ(services.strings[u"Region"], u"North:East");
  // Exactly two entries, in order: the refused file and program rows must not reach the shell at
  // all.
  EXPECT_EQ(services.shell, (std::vector<std::string>{"https://example.org/North:East", "mailto:a@b.org"}));
  EXPECT_EQ(services.scripts, (std::vector<std::string>{"Go()", "url:https://x.org", "Something else entirely"}));
  // The path is the project folder, then SubProjects, the name as a folder and the name again as
  // the file. The request is recorded even though the command returned 0.
  EXPECT_EQ(services.opened, std::vector<std::string>{"C:\\work\\Outer\\Projects\\Inner\\SubProjects\\Inner\\Inner.QNP"});
  // The enabling row came after the disabling one.
  EXPECT_TRUE(target->bDisabled == FALSE);
  // A table command of this type without a colon is rejected with -1 and a message box, whereas
  // the unknown text in the table above ran as a script and returned 1.
  EXPECT_EQ(ExecuteTableCommand({0, u"no colon", 128}, screen.view, FALSE, CString()), -1);
  EXPECT_EQ(services.boxes.back(), "Invalid Delvo table command!");
}

TEST_F(control_verbs, clipboard_values_fill_the_numbered_edit_boxes_in_order) {
  struct row {
    const char16_t* clip;
    std::vector<float> values;
  } rows[] = {
      {u"1.5\r\n2.5\r\n3.5\r\n", {1.5f, 2.5f, 3.5f}},
      {u"1.5\r\n2.5\r\n3.5", {1.5f, 2.5f, 3.5f}},  // the last field is kept
      {u"Total: $1 200\t50%\t7", {1200, 50, 7}},     // leading text does not shift the fields
  };
  // In the last row tabs separate the fields. The label, the currency sign and the space inside
  // the number are dropped, giving 1200, and "50%" becomes 50, not 0.5.
  for (const row& r : rows) {
    CArray<float, float> values;
    ReadClipboardValues(r.clip, &values);
    ASSERT_EQ(values.GetSize(), static_cast<INT_PTR>(r.values.size())) << CString(r.clip).ToUtf8();
    for (size_t i = 0; i < r.values.size(); ++i) EXPECT_EQ(values[i], r.values[i]);
  }
  // Boxes 2 and 6 lie just outside the range 3 to 5 used below and must stay untouched.
  for (int n : {2, 3, 4, 5, 6}) {
    auto* edit = new CTestEdit;
    edit->m_prop.nClipboardIndex = n;
    edit->variable.Format(u"v%d", n);
    screen.doc()->AddControl(edit);
  }
  plat_clipboard_set_text(u"1.5\n2.5\n3.5\n");
  EXPECT_EQ(ExecuteControlCommand(u"Copy From Clipboard,3,5", nullptr), 1);
  // Tested with count, because indexing would itself create the entry. The first clipboard value
  // goes to the first box of the range: v3 gets 1.5, v4 2.5 and v5 3.5.
  EXPECT_EQ(services.values.count(u"v2"), 0u);
  EXPECT_EQ(services.values[u"v3"], 1.5f);
  EXPECT_EQ(services.values[u"v5"], 3.5f);
  EXPECT_EQ(services.values.count(u"v6"), 0u);
}

TEST_F(control_verbs, base_verbs_ids_snapping_and_scaling) {
  CCommandBtn* b = Button(12);
  CString verb, arg;
  GENERALCONTAINER c;
  // The container holds the addresses of the two strings, so assigning new text to them is enough
  // for each later call.
  c.pData = &verb;
  c.pName = &arg;
  struct row {
    const char16_t* verb;
    const char16_t* arg;
    int result;
  } rows[] = {{u"DisableUpdates", u"", 0}, {u"enableupdates", u"", 1}, {u"SetSumLimit", u"2.5", 1},
              {u"SetSumLimit", u"lots", 1}, {u"NoSuchVerb", u"", 0}};
  for (const row& r : rows) {
    verb = r.verb;
    arg = r.arg;
    EXPECT_EQ(b->SetControlProperty(&c), r.result) << verb.ToUtf8();
  }
  // The call with "lots" also returned 1 but left the limit at the 2.5 set before it.
  EXPECT_EQ(b->m_prop.fSumLimit, 2.5f);
  verb = u"Caption";
  EXPECT_FALSE(b->GetControlProperty(&c));
  verb = u"Whugahuufmaduf";
  EXPECT_TRUE(b->GetControlProperty(&c));

  // IDs: below 500 take the counter, others keep theirs and move it on.
  b->AssignControlId();
  // The control's ID was 12. Adding it to the document took nothing from the counter, which still
  // stands at its first value, 500.
  EXPECT_EQ(b->nControlID, 500);
  b->nControlID = 730;
  b->AssignControlId();
  EXPECT_EQ(CControl::PeekControlIdCounter(), 731);

  // Coordinates go to the nearest multiple of 15: 22 falls to 15, 23 rises to 30, and -7 lies
  // closer to 0 than to -15.
  for (auto [v, snapped] : std::vector<std::pair<int, int>>{{22, 15}, {23, 30}, {0, 0}, {-7, 0}})
    EXPECT_EQ(SnapCoordinate(v), snapped) << v;
  services.profile[u"SnapTo"] = 0;
  EXPECT_EQ(SnapCoordinate(22), 22);

  b->nLeft = 10;
  b->nWidth = 40;
  // A zero factor cancels the call, the valid horizontal factor included.
  b->ScaleControl(1, 0);
  EXPECT_EQ(b->nLeft, 10);
  b->ScaleControl(2, 1);
  EXPECT_EQ(b->nLeft, 20);
  EXPECT_EQ(b->nWidth, 80);
  // The designed rectangle keeps the unscaled position.
  EXPECT_EQ(b->rectDesign.left, 10);
}

// Commas inside quotes do not split, and the quotes stay in the item. With brackets, the text
// between them loses its outer blanks once and is then split, so the blanks around the inner comma
// survive. Empty text gives no items, not one empty item.
TEST_F(control_verbs, split_list_keeps_every_item) {
  struct row {
    const char16_t* text;
    BOOL bracketed;
    std::vector<std::string> items;
  } rows[] = {
      {u"a,b,c", FALSE, {"a", "b", "c"}},
      {u"a,\"b,c\",d", FALSE, {"a", "\"b,c\"", "d"}},
      {u"f( x , \"y,z\" )", TRUE, {"x ", " \"y,z\""}},
      {u"", FALSE, {}},
  };
  for (const row& r : rows) {
    CStringArray out;
    SplitList(r.text, r.bracketed, &out);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < out.GetSize(); ++i) got.push_back(out[i].ToUtf8());
    EXPECT_EQ(got, r.items) << CString(r.text).ToUtf8();
  }
}

TEST_F(control_verbs, tab_order_and_the_property_exchange) {
  CCommandBtn* a = Button(1);
  CCommandBtn* b = Button(2);
  CCommandBtn* skipped = Button(3);
  // The clipboard index also sets the Tab order: b with 1 comes before a with 2, and -1 takes a
  // control out of it.
  a->m_prop.nClipboardIndex = 2;
  b->m_prop.nClipboardIndex = 1;
  skipped->m_prop.nClipboardIndex = -1;
  screen.view->CreateScreenControls(FALSE);
  b->SetFocus();
  plat_inject_keypress(VK_TAB);
  // The injected key is only queued; focus moves when the messages are pumped.
  pump_until_idle();
  EXPECT_EQ(screen.doc()->GetFocusControl(), a);
  plat_inject_keypress(VK_TAB);  // wraps to the first
  pump_until_idle();
  EXPECT_EQ(screen.doc()->GetFocusControl(), b);
  // The answer is the address of the live properties, not of a copy, for 0 as well as for 2.
  EXPECT_EQ(a->SendMessage(WM_CONTROL_PROPERTIES, 0, 0), reinterpret_cast<LRESULT>(&a->m_prop));
  EXPECT_EQ(a->SendMessage(WM_CONTROL_PROPERTIES, 2, 0), reinterpret_cast<LRESULT>(&a->m_prop));
  // Cleared first, so that the flag seen below can only come from the message.
  screen.doc()->SetModifiedFlag(FALSE);
  EXPECT_EQ(a->SendMessage(WM_CONTROL_PROPERTIES, 1, 0), 1);
  EXPECT_TRUE(screen.doc()->IsModified());
}

TEST_F(control_verbs, notifications_reach_every_other_control_once) {
  CTestSlider* sender = Slider(1, u"a", 0);
  CTestSlider* other = Slider(2, u"b", 0);
  auto* radio = new CTestSlider;
  screen.doc()->AddControl(radio);
  CScreenDoc mini;
  auto* in_mini = new CTestSlider;
  mini.AddControl(in_mini);
  // The list holds a plain pointer to a local document, so it has to be emptied before that
  // document goes out of scope.
  MiniScreenDocs().push_back(&mini);
  struct row {
    int code, filter;
    int sender, other, mini;
  } rows[] = {{102, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {101, 0, 0, 1, 1}, {103, 0, 0, 1, 1}, {101, 5, 0, 0, 0}};
  for (const row& r : rows) {
    // Reset for each row; an expected 1 then means one refresh and not merely some.
    sender->refreshed = other->refreshed = in_mini->refreshed = 0;
    // The result is 1 even when no control is refreshed, so only the counters tell the rows apart.
    EXPECT_EQ(NotifyAllControls(sender, r.code, r.filter, nullptr, nullptr), 1);
    EXPECT_EQ(sender->refreshed, r.sender) << r.code;
    EXPECT_EQ(other->refreshed, r.other) << r.code;
    EXPECT_EQ(in_mini->refreshed, r.mini) << r.code;
  }
  MiniScreenDocs().clear();
}

TEST_F(control_verbs, sum_groups_share_the_remainder) {
  struct row {
    float a, b;        // members before
    bool move_member;  // the change comes from member a
    float moved;       // the changed control's new value
    float owner_after, a_after, b_after;
  } rows[] = {
      {0.2f, 0.3f, false, 0.6f, 0.6f, 0.16f, 0.24f},
      {0.0f, 0.0f, false, 0.6f, 0.6f, 0.2f, 0.2f},
      {0.2f, 0.2f, true, 0.4f, 0.4f, 0.4f, 0.2f},  // 0.6 shared 0.4 : 0.2
  };
  // Each row adds up to 1. In the first, the owner takes 0.6 and the remaining 0.4 is split 0.2 :
  // 0.3, giving 0.16 and 0.24. In the second both members are 0, so there is no ratio and each
  // gets half, 0.2.
  for (const row& r : rows) {
    services.values.clear();
    // This destroys the previous row's sliders, so the pointers are fetched anew for each row.
    screen.doc()->Controls().DeleteAll();
    CTestSlider* owner = Slider(10, u"owner", 0.4f);
    CTestSlider* a = Slider(11, u"a", r.a);
    CTestSlider* b = Slider(12, u"b", r.b);
    owner->m_prop.nSumMode = 2;
    owner->m_prop.arrSumGroup.Add(11);
    owner->m_prop.arrSumGroup.Add(12);
    // Must follow the adding of all three sliders and the filling of the group: it finds the
    // members by ID and marks them with mode 3 and their owner's ID.
    LinkSumGroups(screen.doc(), &screen.doc()->Controls());
    EXPECT_EQ(a->m_prop.nSumMode, 3);
    EXPECT_EQ(a->m_prop.nSumOwnerID, 10);
    CTestSlider* changed = r.move_member ? a : owner;
    changed->value = r.moved;
    // Setting the model value is what sets off the rebalancing; the slider's own value is set
    // first to match.
    SetModelValue(changed, changed->variable, r.moved, FALSE);
    EXPECT_NEAR(owner->value, r.owner_after, 1e-5);
    EXPECT_NEAR(a->value, r.a_after, 1e-5);
    EXPECT_NEAR(b->value, r.b_after, 1e-5);
  }
  // An owner that is the only member found and holds nothing: no share.
  screen.doc()->Controls().DeleteAll();
  CTestSlider* owner = Slider(10, u"owner", 0.0f);
  CTestSlider* lone = Slider(11, u"lone", 0.0f);
  owner->m_prop.nSumMode = 2;
  owner->m_prop.arrSumGroup.Add(99);
  lone->m_prop.nSumMode = 3;
  lone->m_prop.nSumOwnerID = 10;
  lone->value = 0.5f;
  // Member 99 does not exist and the owner is 0, so the call succeeds without changing anything.
  EXPECT_EQ(RebalanceSumGroup(owner, TRUE), 1);
  EXPECT_EQ(owner->value, 0.0f);
  // A member whose owner is not there.
  lone->m_prop.nSumOwnerID = 55;
  EXPECT_EQ(RebalanceSumGroup(lone, FALSE), -1);
  owner->m_prop.arrSumGroup.RemoveAll();
  // A group without members counts as done, unlike a member whose owner is missing.
  EXPECT_EQ(RebalanceSumGroup(owner, TRUE), 1);
}

TEST_F(control_verbs, string_table_and_subscript_mapping) {
  delvo_test::temp_dir dir;
  services.project_folder = CString(dir.path().c_str());
  services.model_folder = services.project_folder;
  // The stream is a temporary, so the file is closed and complete at the end of the statement,
  // before any lookup reads it.
  std::ofstream(dir.file("stringtable.txt")) << "[strings]\n12=Twelve\n";
  std::ofstream(dir.file("SubscriptMapping.ini"))
      << "[Subscript Mappings]\nNorth=Northern Region\nEast=@Region@ side\nEast_ACTION=2\n";
  services.strings[u"Region"] = u"Eastern";
  struct row {
    int number;
    const char* text;
    int result;
  } rows[] = {{12, "Twelve", 1}, {13, "##", 1}, {0, "##", 0}, {-4, "##", 0}};
  for (const row& r : rows) {
    CString text;
    // A positive number that is not in the table gives the placeholder and still 1; zero and
    // negative numbers give the same placeholder with 0.
    EXPECT_EQ(LookupStringTable(r.number, &text), r.result);
    EXPECT_EQ(text.ToUtf8(), r.text);
  }
  CCommandBtn* b = Button(5);
  b->m_prop.strWindowText = u"12";
  EXPECT_EQ(b->GetDisplayText(1).ToUtf8(), "Twelve");
  EXPECT_EQ(b->GetDisplayText(0).ToUtf8(), "12");
  b->m_prop.strWindowText = u"Level [North]";
  // Only the part in brackets is mapped, and the brackets stay.
  EXPECT_EQ(b->GetDisplayText(0).ToUtf8(), "Level [Northern Region]");
  CString mapped;
  // This call goes from the display text back to the model's name; the one with actions goes from
  // name to display text.
  EXPECT_EQ(MapSubscriptText(u"Northern Region", &mapped), 1);
  EXPECT_EQ(mapped.ToUtf8(), "North");
  EXPECT_EQ(MapSubscriptText(u"West", &mapped), 0);
  EXPECT_EQ(MapSubscriptText(u"", &mapped), -1);
  EXPECT_EQ(MapSubscriptTextWithActions(u"North,South", &mapped), 1);
  // A name without a mapping stays as it is.
  EXPECT_EQ(mapped.ToUtf8(), "Northern Region,South");
  EXPECT_EQ(MapSubscriptTextWithActions(u"[East]", &mapped), 1);
  // The brackets are dropped, and the variable inside the mapped text is replaced by its value,
  // Eastern.
  EXPECT_EQ(mapped.ToUtf8(), "Eastern side");
  CString list = u"North,South";
  EXPECT_EQ(MapSubscriptList(&list, 0), -1);
  // Tooltips from the table, and wrapped.
  b->m_prop.bStringTable_tooltip = 1;
  b->m_prop.cstrToolTip = u"12";
  CString tip;
  b->GetToolTipText(tip);
  EXPECT_EQ(tip.ToUtf8(), "Twelve");
  b->m_prop.bStringTable_tooltip = 0;
  b->m_prop.cstrToolTip = u"abcdefghijklmnopqrstuvwxy";
  services.answers[10400 + 156] = 1;
  services.answers[10400 + 158] = 10;
  b->GetToolTipText(tip);
  // The 25 letters come out as lines of 10, 6 and 9. The second ten is made up of the four
  // characters of the break tag and six letters.
  EXPECT_EQ(tip.ToUtf8(), "abcdefghij<br>klmnop<br>qrstuvwxy");
}

}  // namespace
