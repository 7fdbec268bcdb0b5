// Documents, views and frames: a document saved and opened again through
// its archive, views told of changes, a frame whose view fills it and whose
// commands go to the view, then the document; the tree view's window; a tall
// form scrolling in a small pane; a mini frame; the check list box; and the
// common dialog classes through the responder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_checklistbox.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/framework/afx_view.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives real documents, views, frames, controls and common dialogs in-process and checks what
// they leave behind. Small subclasses keep vectors of what reached them (a command, a view update,
// a check notification), and the tests compare those vectors. The fixture clears input state and
// responder rules before each test. A rule that answers a modal dialog must be added before
// DoModal, and injected input takes effect only once the message queue is pumped.
constexpr UINT ID_TEST_COMMAND = 0x8101;

class CTestDoc : public CDocument {
 public:
  int value = 0;
  std::vector<std::string> heard;
  // Storing and loading carry the same single int, four bytes on disk, so the two branches must
  // stay in step.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << value;
    else ar >> value;
  }
  void DeleteContents() override { value = 0; }
  void OnTestCommand() { heard.push_back("document"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_TEST_COMMAND, &CTestDoc::OnTestCommand)
END_MESSAGE_MAP()

class CTestView : public CView {
 public:
  std::vector<std::string> updates;
  // A null sender means the change came from the document itself. UpdateAllViews(&view, 7) is
  // logged as "from a view 7".
  void OnUpdate(CView* sender, LPARAM hint, CObject*) override {
    updates.push_back(std::string(sender ? "from a view " : "from the document ") + std::to_string(hint));
  }
};

// Widens byte by byte without decoding, so it is right for ASCII only; a UTF-8 sequence would come
// out as several wrong units.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DocView : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_reset_input_state();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  // Drains messages still queued while the clock and directory members exist, since members are
  // destroyed after TearDown.
  void TearDown() override {
    plat_responder_clear_rules();
    pump_until_idle();
  }
  delvo_test::scoped_manual_clock clock_;
  delvo_test::temp_dir dir_;
};

TEST_F(DocView, DocumentsRoundTripAndFramesRouteCommandsThroughViewAndDocument) {
  CTestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.value = 42;
  doc.SetModifiedFlag();
  const std::u16string path = u16(dir_.file("model.dat"));
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  // A successful save clears the modified flag and titles the document with the file name, without
  // its folder.
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(std::u16string(doc.GetTitle()), u"model.dat");
  CTestDoc again;
  ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
  EXPECT_EQ(again.value, 42);
  // A damaged file leaves the document empty.
  FILE* f = std::fopen(dir_.file("short.dat").c_str(), "wb");
  // One byte is too short for the int that Serialize reads, so the load runs out of data and the
  // open fails.
  std::fputc(1, f);
  std::fclose(f);
  EXPECT_FALSE(again.OnOpenDocument(u16(dir_.file("short.dat")).c_str()));
  // The good load left 42 here, so 0 shows that the failed open dropped the old contents too.
  EXPECT_EQ(again.value, 0);

  CFrameWnd frame;
  ASSERT_TRUE(frame.Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}));
  // The second view never gets a window; it is attached to the document just to receive updates.
  CTestView view, other;
  // The view starts at 10 x 10. AFX_IDW_PANE_FIRST marks it as the pane that takes the frame's
  // free client area, so the size checks below prove that the frame resized it.
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 10, 10}, &frame, AFX_IDW_PANE_FIRST));
  doc.AddView(&view);
  doc.AddView(&other);
  EXPECT_EQ(view.GetDocument(), &doc);
  // The frame routes commands through its active view, so this must come before the WM_COMMAND
  // below.
  frame.SetActiveView(&view);
  RECT client, pane;
  frame.GetClientRect(&client);
  view.GetClientRect(&pane);
  EXPECT_EQ(pane.right, client.right);
  EXPECT_EQ(pane.bottom, client.bottom);
  // The sender is skipped because it already knows of its own change: its log stays empty while
  // the other view gets hint 7.
  doc.UpdateAllViews(&view, 7);
  EXPECT_TRUE(view.updates.empty());
  EXPECT_EQ(other.updates, (std::vector<std::string>{"from a view 7"}));
  // The view has no handler for this command, so it travels on to the document, whose message map
  // catches it.
  frame.SendMessage(WM_COMMAND, ID_TEST_COMMAND, 0);
  EXPECT_EQ(doc.heard, (std::vector<std::string>{"document"}));
  EXPECT_EQ(frame.GetActiveDocument(), &doc);
  doc.RemoveView(&other);
  frame.DestroyWindow();

  CMiniFrameWnd mini;
  ASSERT_TRUE(mini.CreateEx(0, nullptr, u"Mini", WS_SYSMENU | MFS_THICKFRAME, RECT{10, 10, 110, 80}));
  // The extended style was passed as 0, so this bit was added during creation.
  EXPECT_TRUE(mini.GetExStyle() & WS_EX_TOOLWINDOW);
  mini.DestroyWindow();
}

TEST_F(DocView, TreeViewIsATreeAndATallFormScrolls) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}));
  CTreeView tree;
  ASSERT_TRUE(tree.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
  char16_t cls[32] = {};
  GetClassNameW(tree.m_hWnd, cls, 32);
  // The view's own window has the control's class: it is the tree, not a parent around one.
  EXPECT_EQ(std::u16string(cls), u"SysTreeView32");
  HTREEITEM root = tree.GetTreeCtrl().InsertItem(u"Model");
  tree.GetTreeCtrl().InsertItem(u"Level", root);
  EXPECT_EQ(std::u16string(tree.GetTreeCtrl().GetItemText(tree.GetTreeCtrl().GetChildItem(root))), u"Level");
  EXPECT_TRUE(tree.GetTreeCtrl().ItemHasChildren(root));

  // Template 212 is 170 x 90 dialog units: taller than a 60-pixel pane.
  CFormView form(212);
  ASSERT_TRUE(form.Create(&frame, RECT{100, 0, 300, 60}));
  EXPECT_TRUE(form.GetStyle() & WS_CHILD);
  EXPECT_TRUE(form.GetStyle() & WS_VSCROLL);
  // This control marks the scroll position: its screen rectangle moves as the form's contents
  // move.
  HWND edit = GetDlgItem(form.m_hWnd, 1103);
  RECT before, after;
  GetWindowRect(edit, &before);
  form.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  GetWindowRect(edit, &after);
  // A line is 16 pixels. Scrolling down moves the contents up, so the control's top falls by 16
  // while the scroll position rises to 16.
  EXPECT_EQ(after.top, before.top - 16);
  EXPECT_EQ(form.GetScrollPosition().y, 16);
  form.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  RECT c;
  form.GetClientRect(&c);
  // The furthest position is the total height less the visible height, which puts the form's last
  // row at the pane's bottom edge.
  EXPECT_EQ(form.GetScrollPosition().y, form.GetTotalSize().cy - c.bottom);
  frame.DestroyWindow();
}

class CListOwner : public CWnd {
 public:
  std::vector<int> changes;
  // The high word holds the notification code and the low word the control's ID, so a toggle in
  // the list below records 77. The message still goes to the base class for normal handling.
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    if (HIWORD(wparam) == CLBN_CHKCHANGE) changes.push_back(LOWORD(wparam));
    return CWnd::OnCommand(wparam, lparam);
  }
};

TEST_F(DocView, CheckListBoxTogglesOnItsBoxAndSpace) {
  CListOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                             nullptr));
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, RECT{10, 10, 190, 150}, &owner, 77));
  list.AddString(u"Births");
  list.AddString(u"Deaths");
  list.InsertString(0, u"Population");
  // After the insertion the order is Population, Births, Deaths, so index 2 checks Deaths.
  list.SetCheck(2, BST_CHECKED);
  RECT item;
  list.SendMessage(LB_GETITEMRECT, 1, LPARAM(&item));
  // Six pixels in from the item's left edge lands on the check box; the later click at 60 lands on
  // the text. Both points are converted because clicks are injected in screen coordinates.
  POINT box{item.left + 6, (item.top + item.bottom) / 2};
  ClientToScreen(list.m_hWnd, &box);
  plat_inject_click(box);
  pump_until_idle();
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
  EXPECT_EQ(list.GetCheck(2), BST_CHECKED);  // the inserted item moved the others down
  // One entry, from the click: SetCheck in code sent no notification.
  EXPECT_EQ(owner.changes, (std::vector<int>{77}));
  // A click on the text selects without toggling; Space toggles the caret.
  POINT text{item.left + 60, (item.top + item.bottom) / 2};
  ClientToScreen(list.m_hWnd, &text);
  // Puts a second between the clicks, more than the usual 500 ms double-click time.
  advance(1000);
  plat_inject_click(text);
  pump_until_idle();
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
  // The click on the text left the caret on item 1, so Space clears Births.
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(list.GetCheck(1), BST_UNCHECKED);
  list.DeleteString(0);
  // The check state travels with its item: Deaths moves from index 2 to 1 and stays checked.
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);  // "Deaths"
  owner.DestroyWindow();
}

TEST_F(DocView, CommonDialogClassesAnswerThroughTheResponder) {
  plat_ui_action colour;
  colour.type = plat_ui_action::pick_colour;
  colour.value = RGB(10, 20, 30);
  // The last argument limits the rule to one use, which is why the second DoModal below is
  // cancelled.
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {colour}, {}, 1));
  CColorDialog cd(RGB(1, 1, 1));
  EXPECT_EQ(cd.DoModal(), IDOK);
  EXPECT_EQ(cd.GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(cd.DoModal(), IDCANCEL);  // the rule is used up

  const std::u16string chosen = u16(dir_.file("results.csv"));
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0, chosen)}));
  // FALSE asks for a save dialog. The filter is pairs of description and pattern split by bars and
  // closed by two. The chosen file does not exist, so there is nothing to confirm overwriting.
  CFileDialog save(FALSE, u"csv", nullptr, OFN_OVERWRITEPROMPT, u"Tables (*.csv)|*.csv|All files (*.*)|*.*||");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(std::u16string(save.GetPathName()), chosen);
  EXPECT_EQ(std::u16string(save.GetFileName()), u"results.csv");
  EXPECT_EQ(std::u16string(save.GetFileExt()), u"csv");
  EXPECT_EQ(std::u16string(save.GetFileTitle()), u"results");

  CPrintDialog print(FALSE);
  // With no print rule added yet, the dialog is cancelled.
  EXPECT_EQ(print.DoModal(), IDCANCEL);
  plat_responder_add(delvo_test::rule(PLAT_UI_PRINT, {delvo_test::act(plat_ui_action::answer, IDOK)}));
  EXPECT_EQ(print.DoModal(), IDOK);
  EXPECT_FALSE(print.GetDeviceName().IsEmpty());
  EXPECT_EQ(print.GetCopies(), 1);

  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  {
    // The wait cursor lasts as long as this object; leaving the block brings back the arrow set
    // before it.
    CWaitCursor wait;
    EXPECT_EQ(plat_input_recorded().cursor, LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(plat_input_recorded().cursor, LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
