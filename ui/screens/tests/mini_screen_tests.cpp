// Mini screens: a mini screen opens in its own frame at the position its
// file stores (scaled for the runtime player), is found again by name,
// rolls up and closes through its caption, asks to save as a floating
// frame does, and a modal one that cannot open leaves the host's main
// window enabled. Embedded screens and tab pages stay out of the names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"

namespace {

// A project on disk as the screens ask for it, a host main window, and
// the host kind.
class mini_services : public control_services {
 public:
  CString project, mini_folder;
  int app_type = 2;
  int resize = 0;
  float fx = 1.0f, fy = 1.0f;
  CWnd* main = nullptr;
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code != 104) return 0;
    switch (sub) {
      case 131: return 0;
      case 13: *static_cast<CString*>(data) = mini_folder; return 1;
      case 20: *static_cast<CString*>(data) = project; return 1;
      case 23: case 76: *static_cast<CString*>(data) = project; return 1;
      case 21: return resize;
      case 163: *static_cast<float*>(data) = fx; return 1;
      case 164: *static_cast<float*>(data) = fy; return 1;
      default: return 0;
    }
  }
  int GetAppType() override { return app_type; }
  CWnd* MainWindow() override { return main; }
};

class mini_screens : public ::testing::Test {
 protected:
  delvo_test::temp_dir dir;
  mini_services services;
  CFrameWnd host;
  CScreenView main_view;
  CMiniScreenManager* manager = GetMiniScreenManager();

  void SetUp() override {
    services.project = CString(dir.path().c_str());
    mkdir(dir.file("Mini Screens").c_str(), 0755);
    services.mini_folder = CString(dir.file("Mini Screens/").c_str());
    SetControlServices(&services);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    ASSERT_TRUE(host.Create(nullptr, u"Host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    services.main = &host;
    ASSERT_TRUE(main_view.CreateView(&host, CRect(0, 0, 780, 560)));
    CControlView::SetMainView(&main_view);
  }
  void TearDown() override {
    answer_boxes(IDNO);
    manager->CloseAll();
    for (CMiniFrame* f : std::vector<CMiniFrame*>(manager->PageFrames())) f->DestroyWindow();
    main_view.DestroyWindow();
    CControlView::SetMainView(nullptr);
    host.DestroyWindow();
    SetControlServices(nullptr);
    plat_responder_clear_rules();
  }
  void answer_boxes(int id) {
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, id)}));
  }
  std::vector<std::u16string> boxes() {
    std::vector<std::u16string> shown;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == PLAT_UI_MESSAGE_BOX) shown.push_back(e.text);
    return shown;
  }
  // A mini screen file with one button, saved by the screen document.
  std::string write_mini(const char* name, CRect rect, int x_player = -9999, int y_player = -9999) {
    CScreenDoc doc;
    doc.m_rectWindow = rect;
    doc.GetScreenSettings()->xMiniPos = x_player;
    doc.GetScreenSettings()->yMiniPos = y_player;
    auto* b = new CCommandBtn;
    b->nControlID = 501;
    b->nLeft = 10;
    b->nTop = 10;
    b->nWidth = 60;
    b->nHeight = 24;
    b->m_prop.strWindowText = u"OK";
    doc.AddControl(b);
    const std::string path = dir.file(std::string("Mini Screens/") + name);
    EXPECT_TRUE(doc.OnSaveDocument(CString(path.c_str())));
    return path;
  }
  static CRect window_rect(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }
  // Presses the left button on a caption part of a floating frame and
  // releases it elsewhere.
  static void click_caption(CMiniFrame* frame, const CRect& part) {
    const CPoint c = part.CenterPoint();
    POINT p{c.x - 5, c.y - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME)};
    ::ClientToScreen(frame->GetSafeHwnd(), &p);
    plat_inject_mouse_move(p);
    plat_inject_mouse_button(plat_mouse_button::left, true, p);
    pump_until_idle();
    const POINT elsewhere{p.x + 40, p.y + 60};
    plat_inject_mouse_move(elsewhere);
    plat_inject_mouse_button(plat_mouse_button::left, false, elsewhere);
    pump_until_idle();
  }
};

TEST_F(mini_screens, OpensInItsFrameAtItsStoredPositionAndIsFoundAgainByName) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  CMiniFrame* frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(window_rect(frame), CRect(120, 80, 420, 280));
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->GetKind(), MINI_FLOATING);
  EXPECT_EQ(frame->GetCaptionTitle(), CString(u"Help"));
  EXPECT_EQ(frame->GetWindowText(), CString());
  CScreenDoc* doc = frame->GetScreenDoc();
  EXPECT_EQ(doc->GetScreenSettings()->nScreenKind, 1);
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(doc->Controls().GetSize(), 1);
  CControl* button = doc->Controls()[0];
  ASSERT_TRUE(button->GetSafeHwnd());
  EXPECT_EQ(::GetParent(button->GetSafeHwnd()), frame->GetMiniView()->GetSafeHwnd());
  EXPECT_EQ(MiniScreenDocs(), std::vector<CControlDocument*>{doc});
  EXPECT_EQ(manager->FindControl(501, 0, FALSE), button);

  // The same name again (any case, without the extension) shows the frame.
  EXPECT_EQ(manager->OpenMiniScreen(u"HELP", 0, nullptr, 0, nullptr), frame);
  EXPECT_EQ(manager->MiniScreens().size(), 1u);

  // Moved in a designer host: the screen opens there next time.
  frame->MoveWindow(200, 100, 300, 200, TRUE);
  EXPECT_EQ(doc->m_rectWindow, CRect(200, 100, 500, 300));
  EXPECT_TRUE(doc->IsModified());

  answer_boxes(IDNO);
  EXPECT_EQ(manager->CloseMiniScreen(u"help"), 1);
  EXPECT_TRUE(manager->MiniScreens().empty());
  EXPECT_TRUE(MiniScreenDocs().empty());
  EXPECT_EQ(manager->CloseMiniScreen(u"help"), 0);
  EXPECT_EQ(manager->CloseMiniScreen(u"all MINI screens"), 1);
}

// Save in the main view saves the open mini screens as well.
TEST_F(mini_screens, SavingInTheMainViewSavesTheMiniScreens) {
  const std::string path = write_mini("Help.qnn", CRect(120, 80, 420, 280));
  CMiniFrame* frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  frame->MoveWindow(200, 100, 300, 200, TRUE);
  ASSERT_TRUE(frame->GetScreenDoc()->IsModified());
  EXPECT_TRUE(main_view.OnCmdMsg(57603, 0, nullptr, nullptr));
  EXPECT_FALSE(frame->GetScreenDoc()->IsModified());
  CScreenDoc saved;
  ASSERT_TRUE(saved.OpenDocumentFile(CString(path.c_str()), 0));
  EXPECT_EQ(saved.m_rectWindow, CRect(200, 100, 500, 300));
}

TEST_F(mini_screens, AModalMiniScreenThatCannotOpenLeavesTheMainWindowEnabled) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  EXPECT_EQ(MiniScreenCommand(6, u"Missing.qnn"), -1);
  EXPECT_TRUE(host.IsWindowEnabled());
  EXPECT_EQ(boxes(), std::vector<std::u16string>{u"File \"Missing.qnn\" not found in SCREENS or COMMON folder"});
  EXPECT_EQ(MiniScreenCommand(1, u"Missing.qnn"), -1);
  EXPECT_EQ(MiniScreenCommand(5, u"Missing"), 1);

  EXPECT_EQ(MiniScreenCommand(6, u"Help.qnn"), 1);
  ASSERT_EQ(manager->MiniScreens().size(), 1u);
  CMiniFrame* frame = manager->MiniScreens()[0];
  EXPECT_TRUE(frame->IsModal());
  EXPECT_FALSE(host.IsWindowEnabled());
  frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(manager->MiniScreens().empty());
  EXPECT_TRUE(host.IsWindowEnabled());
}

TEST_F(mini_screens, TheRuntimePlayerScalesTheFrameByTheProjectsFactors) {
  write_mini("Help.qnn", CRect(100, 50, 300, 150), 40);
  services.app_type = 5;
  services.fx = 1.5f;
  services.fy = 2.0f;
  // Without the project's resize flag the frame keeps its rectangle.
  CMiniFrame* frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(window_rect(frame), CRect(100, 50, 300, 150));
  manager->CloseAll();

  // With it: the size scaled, the stored player x scaled, the top moved
  // as far as the scaling moves it.
  services.resize = 1;
  frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(window_rect(frame), CRect(60, 0, 360, 200));
}

TEST_F(mini_screens, TheCaptionRollsUpAndClosesAndARolledUpScreenStoresItsWholeSize) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  CMiniFrame* frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  frame->SendMessage(WM_NCPAINT, 1, 0);
  ASSERT_FALSE(frame->m_rcRollUp.IsRectEmpty());

  // Pressed on the roll-up button and released anywhere: rolled up.
  click_caption(frame, frame->m_rcRollUp);
  EXPECT_TRUE(frame->IsRolledUp());
  EXPECT_EQ(window_rect(frame).Height(), GetSystemMetrics(SM_CYSMCAPTION));
  EXPECT_EQ(::GetCapture(), nullptr);
  // Rolled up, the roll-up button does nothing and the restore button
  // unrolls.
  const CPoint roll = frame->m_rcRollUp.CenterPoint();
  POINT p{roll.x - 5, roll.y - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME)};
  ::ClientToScreen(frame->GetSafeHwnd(), &p);
  EXPECT_EQ(frame->HitTestCaption(CPoint(p)), CAPTION_DISABLED);
  // Rolling up moved nothing the screen keeps.
  EXPECT_FALSE(frame->GetScreenDoc()->IsModified());

  // Closed rolled up (and saved): the file keeps the whole size.
  frame->GetScreenDoc()->SetModifiedFlag(TRUE);
  answer_boxes(IDYES);
  click_caption(frame, frame->m_rcClose);
  EXPECT_TRUE(manager->MiniScreens().empty());
  CScreenDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(CString(dir.file("Mini Screens/Help.qnn").c_str())));
  EXPECT_EQ(reread.m_rectWindow, CRect(120, 80, 420, 280));
}

TEST_F(mini_screens, CancelKeepsAFrameOpenOnlyWhenItsOwnCloseAsks) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  CMiniFrame* frame = manager->OpenMiniScreen(u"Help.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  frame->GetScreenDoc()->SetModifiedFlag(TRUE);
  answer_boxes(IDCANCEL);
  frame->SendMessage(WM_CLOSE);
  ASSERT_EQ(manager->MiniScreens().size(), 1u);
  EXPECT_EQ(manager->CloseMiniScreen(u"All mini screens"), 1);
  EXPECT_TRUE(manager->MiniScreens().empty());
}

TEST_F(mini_screens, EmbeddedScreensAndTabPagesAreNeverFoundOrClosedByName) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  const CRect inside(0, 0, 100, 50);
  CMiniFrame* embedded = manager->OpenMiniScreen(u"Help.qnn", 0, &main_view, 1, &inside);
  ASSERT_NE(embedded, nullptr);
  embedded->SetEmbeddedIn(nullptr);
  EXPECT_TRUE(embedded->GetStyle() & WS_CHILD);
  EXPECT_EQ(manager->FindMiniScreen(u"Help"), -1);

  CMiniFrame* page = manager->CreateTabPageFrame(main_view.GetScreenDoc(), 1, &main_view, u"Page one");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetKind(), MINI_TAB_PAGE);
  EXPECT_FALSE(page->IsWindowVisible());
  EXPECT_EQ(page->GetScreenDoc()->m_pOuterDocument, main_view.GetScreenDoc());
  EXPECT_EQ(page->GetScreenDoc()->GetScreenSettings()->nScreenKind, 3);
  EXPECT_EQ(MiniScreenDocs(), (std::vector<CControlDocument*>{embedded->GetScreenDoc(), page->GetScreenDoc()}));

  EXPECT_EQ(manager->CloseMiniScreen(u"Help"), 0);
  EXPECT_EQ(manager->CloseMiniScreen(u"All mini screens"), 1);
  EXPECT_EQ(manager->MiniScreens().size(), 1u);
  // Closing everything before another project takes the embedded screen
  // too; pages stay with their tab controls.
  manager->CloseAll();
  EXPECT_TRUE(manager->MiniScreens().empty());
  EXPECT_EQ(manager->PageFrames().size(), 1u);
}

TEST_F(mini_screens, AStaticFrameEmbedsItsScreenSizedToItselfAndClosesItWithItsWindow) {
  write_mini("Help.qnn", CRect(120, 80, 420, 280));
  auto* frame = new CStaticFrame;
  frame->PlaceAt(CPoint(30, 40));
  frame->m_frame.nAdditionalFrameType = 2;
  frame->m_frame.nFrameType = 2;
  frame->m_frame.strAdditionalInfo = u"Help.qnn";
  main_view.GetScreenDoc()->AddControl(frame);
  main_view.CreateScreenControls(FALSE);
  auto* embedded = static_cast<CMiniFrame*>(frame->GetEmbeddedFrame());
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->GetKind(), MINI_EMBEDDED);
  EXPECT_EQ(embedded->GetHostControl(), frame);
  EXPECT_EQ(::GetParent(embedded->GetSafeHwnd()), frame->GetSafeHwnd());
  EXPECT_EQ(window_rect(embedded).Size(), CSize(250, 200));
  EXPECT_EQ(embedded->GetScreenDoc()->m_pOuterDocument, main_view.GetScreenDoc());
  ASSERT_EQ(embedded->GetScreenDoc()->Controls().GetSize(), 1);
  EXPECT_EQ(manager->FindMiniScreen(u"Help"), -1);
  // Its size to content is the embedded page's, grown by a sunken edge.
  frame->SizeToContent();
  EXPECT_EQ(frame->nWidth, 305);
  EXPECT_EQ(frame->nHeight, 205);
  // The whole project's mini screens closing takes it too; the frame forgets it.
  manager->CloseAll();
  EXPECT_EQ(frame->GetEmbeddedFrame(), nullptr);
  EXPECT_TRUE(MiniScreenDocs().empty());
  // Shown again when the screen reloads what it links to.
  main_view.RefreshStaticForms();
  ASSERT_NE(frame->GetEmbeddedFrame(), nullptr);
  frame->DestroyWindow();
  EXPECT_EQ(frame->GetEmbeddedFrame(), nullptr);
  EXPECT_TRUE(manager->MiniScreens().empty());
}

}  // namespace
