// The "Print Graph" dialog: what it lists (the main screen's printable
// controls, then the mini screens'), and where Print and Export go for each
// kind, with which of them leave the dialog open.
#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "tests/support/responder_rules.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/table/table.h"
#include "ui/screens/print_dialog.h"
#include "ui/screens/tests/screen_fixture.h"

namespace {

// Records the graph actions and engine tool commands the dialog sends.
class print_services : public screen_services {
 public:
  // Both overrides below append to this one list, so a case can check what was sent, in what
  // order, and that nothing else of the two kinds went out.
  std::vector<std::string> sent;
  int GraphCommand(CControl* graph, const CString&, const COMMAND& command, BOOL, const CString&) override {
    sent.push_back("graph " + std::to_string(graph->nControlID) + " action " + std::to_string(command.nSubType));
    return 1;
  }
  // Operation 11 is the one whose data is read as a DELVOTOOLREQUEST. Other operations carry other
  // data, so they go to the base class uncast and unrecorded.
  int EngineOperation(int operation, void* data) override {
    if (operation == 11) {
      auto* r = static_cast<DELVOTOOLREQUEST*>(data);
      sent.push_back("tool " + r->strCommand.ToUtf8());
      return 1;
    }
    return screen_services::EngineOperation(operation, data);
  }
};

// A chart graph as far as the dialog needs one.
class CPrintTestGraph : public CControl {
 public:
  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"DelvoGraph"; }
  // Reports the graph's type code from a plain CControl, so code reached with this object must
  // work through the CControl interface and not cast it to a fuller graph class.
  int GetControlType() override { return CTL_DELVOGRAPH; }
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void OnRectChanged() override {}
  int PrepareBackground() override { return 0; }
};

// Reads the list box through messages, in display order. A count of LB_ERR (-1) skips the loop and
// gives an empty result.
std::vector<std::u16string> list_entries(HWND dialog) {
  HWND list = GetDlgItem(dialog, CPrintDlg::IDC_OBJECTS);
  std::vector<std::u16string> out;
  const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes one, which lands on the null
    // the string already keeps past its last character.
    std::u16string text(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)), u'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    out.push_back(text);
  }
  return out;
}

// Sets up one control of each kind: a graph (601) and a model (602) on the main screen, and a
// table (603) on a mini screen, which gives list indices 0, 1 and 2.
class print_dialog : public ::testing::Test {
 protected:
  print_services services;
  CScreenView* view = nullptr;
  CWnd frame;
  CScreenDoc mini;
  std::vector<std::u16string> shown;
  void SetUp() override {
    SetControlServices(&services);
    CControl::ResetControlIdCounter(500);
    plat_responder_install();
    plat_responder_clear_rules();
    frame.CreateEx(0, AfxRegisterWndClass(0), u"screen", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
    view = new CScreenView;
    view->CreateView(&frame, CRect(0, 0, 400, 300));
    CControlView::SetMainView(view);
    auto* graph = new CPrintTestGraph;
    graph->nControlID = 601;
    view->GetScreenDoc()->AddControl(graph);
    auto* model = new CModel;
    model->PlaceAt(CPoint(200, 10));
    model->nControlID = 602;
    view->GetScreenDoc()->AddControl(model);
    auto* table = new CDelvoTableControl(CPoint(10, 10));
    table->nControlID = 603;
    mini.AddControl(table);
    // The list holds the address of a fixture member, so TearDown has to clear it before the
    // fixture goes away.
    MiniScreenDocs().push_back(&mini);
  }
  // The global pointers to the mini document and the view are dropped before the view is
  // destroyed. The services go last, so they are still set while the windows close.
  void TearDown() override {
    plat_responder_clear_rules();
    MiniScreenDocs().clear();
    CControlView::SetMainView(nullptr);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
    SetControlServices(nullptr);
  }
  // Opens the dialog, notes its list, picks entry `index` and presses
  // `button`; a second rule closes the dialog when the first left it open.
  INT_PTR Run(int index, int button) {
    // The actions run in the order given: the list is read, the entry selected, the button
    // pressed, and IDCANCEL answered if the dialog is still open. LB_SETCURSEL sends no selection
    // notification to the dialog.
    plat_responder_add(delvo_test::rule(
        PLAT_UI_DIALOG,
        {delvo_test::run([this](HWND d) { shown = list_entries(d); }),
         delvo_test::run([index](HWND d) { SendMessageW(GetDlgItem(d, CPrintDlg::IDC_OBJECTS), LB_SETCURSEL, WPARAM(index), 0); }),
         delvo_test::act(plat_ui_action::press, button), delvo_test::act(plat_ui_action::answer, IDCANCEL)},
        u"Print Graph"));
    // The rule has to be in place by now, because DoModal returns only once the dialog has ended.
    CPrintDlg dialog(view);
    return dialog.DoModal();
  }
};

TEST_F(print_dialog, lists_the_main_screen_then_the_mini_screens_and_routes_each_kind) {
  struct route_case {
    int index;
    int button;
    INT_PTR result;  // IDCANCEL: the dialog stayed open until closed
    std::vector<std::string> sent;
  };
  // The result tells who closed the dialog: IDOK means the button did, IDCANCEL means the closing
  // answer was needed. Exporting the table gives IDOK with nothing sent, so it uses neither
  // recorded route.
  const route_case cases[] = {
      {0, CPrintDlg::IDC_PRINT, IDOK, {"graph 601 action 9"}},
      {0, CPrintDlg::IDC_EXPORT, IDOK, {"graph 601 action 0"}},
      {1, CPrintDlg::IDC_PRINT, IDOK, {"tool PRINT>TR1"}},
      {1, CPrintDlg::IDC_EXPORT, IDOK, {"tool EXPORT>TR1"}},
      {2, CPrintDlg::IDC_PRINT, IDCANCEL, {}},  // a table's print leaves the dialog open
      {2, CPrintDlg::IDC_EXPORT, IDOK, {}},
  };
  for (const route_case& c : cases) {
    // Labels a failure by entry and button: 21 is Print on the table, 20 is Export on it.
    SCOPED_TRACE(c.index * 10 + (c.button == CPrintDlg::IDC_PRINT));
    services.sent.clear();
    // Run adds a rule on each pass, so the one from the pass before, with its own index and
    // button, is removed first.
    plat_responder_clear_rules();
    EXPECT_EQ(Run(c.index, c.button), c.result);
    EXPECT_EQ(services.sent, c.sent);
    // Stops here on a wrong count, since the checks below index into the list.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], u"Untitled Graph");
    EXPECT_EQ(shown[2], u"Delvo Table");
  }
}

TEST_F(print_dialog, with_nothing_printable_it_says_so_and_closes) {
  view->GetScreenDoc()->RemoveAllContents();
  MiniScreenDocs().clear();
  // Answers IDOK if the dialog stays open, so the IDCANCEL expected below can only come from the
  // dialog closing itself.
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::answer, IDOK)}, u"Print Graph"));
  CPrintDlg dialog(view);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"No graphs are available"});
  // The view's print command opens the same dialog.
  services.boxes.clear();
  view->SendMessage(WM_COMMAND, 57607, 0);
  EXPECT_EQ(services.boxes, std::vector<std::string>{"No graphs are available"});
}

}  // namespace
