// The tab control on real screens: its record with its pages survives the
// screen file; its window shows the pages as page frames, switched by
// injected clicks and keys with the pages' command lists; a page edited on
// a mini screen marks and saves the mini screen; the property editor's tab
// operations, the verbs, copies and the disabled look.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/responder/responder.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tab_control/tab_control.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"

namespace {

// A project folder, a host window, and the command texts the pages' lists
// hand to CommandProc 4.
class tab_services : public control_services {
 public:
  // SetUp gives mini_folder with a slash at its end, project without one.
  CString project, mini_folder;
  CWnd* main = nullptr;
  // Both lists grow in the order of the calls, so a test can check the sequence as well as the
  // content; it clears them between steps.
  std::vector<std::string> commands;
  std::vector<std::string> boxes;
  int CommandProc(int code, intptr_t sub, void* data) override {
    // Here sub is not a number but a pointer to the command's UTF-16 text. It is converted at
    // once, so the record does not depend on how long the caller keeps the text.
    if (code == 4) {
      commands.push_back(CString(reinterpret_cast<const char16_t*>(sub)).ToUtf8());
      return 1;
    }
    // A query answered with 0 leaves data untouched; the two folder queries fill the caller's
    // CString and return 1.
    if (code != 104) return 0;
    switch (sub) {
      case 131: return 0;
      case 13: *static_cast<CString*>(data) = mini_folder; return 1;
      case 20: *static_cast<CString*>(data) = project; return 1;
      default: return 0;
    }
  }
  // No box is opened: its text is kept for the test, and a yes-or-no question is answered No.
  int MessageBox(const CString& text, const CString&, UINT) override {
    boxes.push_back(text.ToUtf8());
    return IDNO;
  }
  int GetAppType() override { return 5; }
  CWnd* MainWindow() override { return main; }
};

// Makes a command of the type whose text arrives at CommandProc as code 4, where tab_services
// records it.
COMMAND Command(const char16_t* text) {
  COMMAND c;
  c.Type = 4;
  c.strCmd = text;
  return c;
}

// A page: a screen with a static text, and activation and deactivation
// lists that name it.
CScreenDoc* Page(const char16_t* name) {
  // The page is returned as a raw pointer and goes into a tab control's arrPages. Its one control
  // carries the page's name, which is how PageText later tells which page sits at an index.
  auto* page = new CScreenDoc;
  auto* text = new CStaticText;
  text->nLeft = 10;
  text->nTop = 10;
  text->nWidth = 80;
  text->nHeight = 16;
  text->m_prop.strWindowText = name;
  text->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  page->AddControl(text);
  // For a page "Two" the lists hold "open Two" and "close Two", so the recorded commands show
  // which page was entered or left, and in what order.
  page->GetScreenSettings()->cmdActivation.commands.Add(Command((CString(u"open ") + name).GetString()));
  page->GetScreenSettings()->cmdDeactivation.commands.Add(Command((CString(u"close ") + name).GetString()));
  // Adding a control marks a document as modified; building the page must not count as an edit.
  page->SetModifiedFlag(FALSE);
  return page;
}

// Names and pages are added in pairs, because the same index in arrTabNames and arrPages stands
// for one tab.
CTabControl* TabControl(std::initializer_list<const char16_t*> names) {
  auto* tabs = new CTabControl(CPoint(20, 20));
  tabs->nWidth = 240;
  tabs->nHeight = 140;
  for (const char16_t* name : names) {
    tabs->m_tab.arrTabNames.Add(name);
    tabs->m_tab.arrPages.Add(Page(name));
  }
  return tabs;
}

std::string PageText(CControlDocument* page) {
  // A missing page and a page without controls both give an empty text, which is what a newly
  // inserted tab shows in the label checks.
  if (!page || page->Controls().GetSize() == 0) return "";
  return page->Controls()[0]->m_prop.strWindowText.ToUtf8();
}

// Gives each test its own project folder, services, host window and main view. The services, the
// main view, the responder's rules and log and the control id counter are reached through global
// functions, so SetUp puts them into a known state and TearDown detaches what belongs to the
// fixture.
class tab_control : public ::testing::Test {
 protected:
  delvo_test::temp_dir dir;
  tab_services services;
  CFrameWnd host;
  CScreenView main_view;
  CMiniScreenManager* manager = GetMiniScreenManager();

  void SetUp() override {
    // Key, button or focus state left by an earlier test's injected input would otherwise change
    // what this test's clicks and keys do.
    plat_reset_input_state();
    services.project = CString(dir.path().c_str());
    // The folder has to exist before a test saves a mini screen into it.
    mkdir(dir.file("Mini Screens").c_str(), 0755);
    services.mini_folder = CString(dir.file("Mini Screens/").c_str());
    // Installed before the windows are made, so that questions asked during their creation already
    // get this fixture's answers.
    SetControlServices(&services);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    ASSERT_TRUE(host.Create(nullptr, u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    // Until this line MainWindow answers null, as the host does not exist earlier.
    services.main = &host;
    ASSERT_TRUE(main_view.CreateView(&host, CRect(0, 0, 380, 260)));
    CControlView::SetMainView(&main_view);
    // Ids start from the same number in every test, whichever tests ran before.
    CControl::ResetControlIdCounter(500);
  }
  // Takes things down from the inside out: mini screens and page frames, then the controls while
  // their parent window still exists, then the view and the host. The services are detached near
  // the end because closing the windows may still ask them, and they must not stay installed once
  // the fixture is gone.
  void TearDown() override {
    manager->CloseAll();
    main_view.GetScreenDoc()->RemoveAllContents();
    main_view.DestroyWindow();
    CControlView::SetMainView(nullptr);
    host.DestroyWindow();
    DeleteDesignState();
    SetControlServices(nullptr);
    plat_responder_clear_rules();
  }
  // Puts the control on the main screen and makes the windows.
  CTabControl* Show(CTabControl* tabs) {
    // From here the main document holds the control, and tests do not delete it. They use the
    // returned pointer until TearDown empties the document.
    main_view.GetScreenDoc()->AddControl(tabs);
    // Clears the mark left by the add, so a later IsModified tells about the test's own steps or
    // about the making of the windows.
    main_view.GetScreenDoc()->SetModifiedFlag(FALSE);
    main_view.CreateScreenControls(FALSE);
    pump_until_idle();
    return tabs;
  }
  // One entry per tab, read from the page frames' windows and not from the strip, so a strip and a
  // page that disagree are noticed. It needs the frames, so it is called after the windows are
  // made.
  static std::vector<bool> Shown(CTabControl* tabs) {
    std::vector<bool> shown;
    for (int i = 0; i < tabs->GetTabCount(); ++i) shown.push_back(tabs->GetPageFrame(i)->IsWindowVisible());
    return shown;
  }
  // Injected clicks take screen coordinates, while the strip gives its tab rectangles in its own
  // client coordinates; the middle of the tab is converted.
  static POINT TabPoint(CTabControl* tabs, int index) {
    const CPoint c = tabs->GetStrip()->GetTabClientRect(index).CenterPoint();
    POINT p{c.x, c.y};
    ::ClientToScreen(tabs->GetStrip()->GetSafeHwnd(), &p);
    return p;
  }
};

TEST_F(tab_control, its_pages_and_settings_survive_the_screen_file) {
  const std::string path = dir.file("Tabs.qnn");
  {
    CScreenDoc doc;
    CTabControl* tabs = TabControl({u"Inputs", u"Results"});
    PROP_TABCONTROL& t = tabs->m_tab;
    // The settings get values other than zero where a default could hide a loss, and the colours
    // use the numbers 1 to 12 once each, so that two swapped fields or channels would be seen.
    t.bFourButtons = 1;
    t.bButtonsAfter = 1;
    t.nAlignment = 2;
    t.nTabHeight = 24;
    t.bDefaultTabColours = 0;
    t.clrBack = RGB(1, 2, 3);
    t.clrNonTabArea = RGB(4, 5, 6);
    t.strDisabledMessage = u"Not yet";
    t.nStartupTab = 1;
    t.bDefaultDisabledFill = 0;
    t.clrDisabledFill = RGB(7, 8, 9);
    t.clrTextDisabled = RGB(10, 11, 12);
    // Whether a tab is disabled is kept in the settings of the page's own screen, not in the tab
    // control's record.
    static_cast<CScreenDoc*>(t.arrPages[1])->GetScreenSettings()->fTabDisabled = 1;
    doc.AddControl(tabs);
    // A height of 10 or less is read back as 10.
    auto* flat = TabControl({u"Only"});
    flat->m_tab.nTabHeight = 6;
    doc.AddControl(flat);
    // The writing document goes out of scope right after this, so everything checked below comes
    // from the file.
    ASSERT_TRUE(doc.OnSaveDocument(CString(path.c_str())));
  }
  CScreenDoc read;
  ASSERT_TRUE(read.OpenDocumentFile(CString(path.c_str()), 0));
  ASSERT_EQ(read.Controls().GetSize(), 2);
  // The cast checks that the record was read back as a tab control and not just as some control.
  auto* tabs = dynamic_cast<CTabControl*>(read.Controls()[0]);
  ASSERT_NE(tabs, nullptr);
  const PROP_TABCONTROL& t = tabs->m_tab;
  ASSERT_EQ(tabs->GetTabCount(), 2);
  EXPECT_EQ(t.arrTabNames[0], u"Inputs");
  EXPECT_EQ(t.arrTabNames[1], u"Results");
  ASSERT_EQ(t.arrPages.GetSize(), 2);
  EXPECT_EQ(PageText(t.arrPages[0]), "Inputs");
  EXPECT_EQ(PageText(t.arrPages[1]), "Results");
  auto* results = static_cast<CScreenDoc*>(t.arrPages[1]);
  EXPECT_EQ(results->GetScreenSettings()->fTabDisabled, 1);
  ASSERT_EQ(results->GetScreenSettings()->cmdActivation.commands.GetSize(), 1);
  EXPECT_EQ(results->GetScreenSettings()->cmdActivation.commands[0].strCmd, u"open Results");
  EXPECT_EQ(t.bFourButtons, 1);
  EXPECT_EQ(t.bButtonsAfter, 1);
  // This flag was never set above; it must still be 0 although the flags around it are 1.
  EXPECT_EQ(t.bFixedWidthTabs, 0);
  EXPECT_EQ(t.nAlignment, 2);
  EXPECT_EQ(t.nTabHeight, 24);
  EXPECT_EQ(t.bDefaultTabColours, 0);
  EXPECT_EQ(t.clrBack, RGB(1, 2, 3));
  EXPECT_EQ(t.clrNonTabArea, RGB(4, 5, 6));
  EXPECT_EQ(t.strDisabledMessage, u"Not yet");
  EXPECT_EQ(t.nStartupTab, 1);
  EXPECT_EQ(t.bDefaultDisabledFill, 0);
  EXPECT_EQ(t.clrDisabledFill, RGB(7, 8, 9));
  EXPECT_EQ(t.clrTextDisabled, RGB(10, 11, 12));
  EXPECT_EQ(dynamic_cast<CTabControl*>(read.Controls()[1])->m_tab.nTabHeight, 10);
}

TEST_F(tab_control, clicks_and_keys_switch_pages_and_run_their_command_lists) {
  CTabControl* tabs = TabControl({u"One", u"Two", u"Three"});
  tabs->m_tab.nStartupTab = 7;  // beyond the tabs: the first is shown
  Show(tabs);
  ASSERT_NE(tabs->GetStrip(), nullptr);
  ASSERT_EQ(tabs->GetPageFrame(2) != nullptr, true);
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(tabs->GetStrip()->GetCurSel(), 0);
  // The first page is on show, yet no switch has happened, so the current tab is still -1. That is
  // why the first click below records "open Two" without a "close One" before it.
  EXPECT_EQ(tabs->GetCurrentTab(), -1);
  EXPECT_TRUE(services.commands.empty());  // the startup page runs nothing
  // The page's controls live in its frame, with their windows.
  CControlDocument* two = tabs->GetPage(1);
  EXPECT_EQ(PageText(two), "Two");
  ASSERT_TRUE(two->Controls()[0]->GetSafeHwnd());
  // Making the windows of the pages must not mark the screen as edited.
  EXPECT_FALSE(main_view.GetScreenDoc()->IsModified());

  plat_inject_click(TabPoint(tabs, 1));
  pump_until_idle();
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(tabs->GetCurrentTab(), 1);
  EXPECT_EQ(services.commands, (std::vector<std::string>{"open Two"}));
  // The manager follows the switch as well: the frame of the page just shown becomes its active
  // page frame.
  EXPECT_EQ(manager->GetActivePageFrame(), static_cast<CMiniFrame*>(tabs->GetPageFrame(1)));

  // The strip keeps the focus after a click: the arrow keys go on.
  services.commands.clear();
  plat_inject_keypress(VK_RIGHT);
  pump_until_idle();
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, false, true}));
  plat_inject_keypress(VK_HOME);
  pump_until_idle();
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, false, false}));
  // On each switch the page being left runs its deactivation list before the new page runs its
  // activation list. Right goes from Two to Three, Home from Three to One.
  EXPECT_EQ(services.commands, (std::vector<std::string>{"close Two", "open Three", "close Three", "open One"}));

  // A page whose screen is disabled sends the strip back to the page shown.
  services.commands.clear();
  // The flag is written straight into the page's settings after the windows were made, without the
  // DisableTab verb.
  static_cast<CScreenDoc*>(tabs->GetPage(2))->GetScreenSettings()->fTabDisabled = 1;
  plat_inject_click(TabPoint(tabs, 2));
  pump_until_idle();
  EXPECT_EQ(tabs->GetStrip()->GetCurSel(), 0);
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, false, false}));
  // A refused switch runs neither list: the shown page is not closed and the disabled one is not
  // opened.
  EXPECT_TRUE(services.commands.empty());
}

// Tab typed on a running screen reaches a tab control's strip, which shows
// the focus on its selected tab; the arrow keys then switch its tabs, and
// Tab goes on to the next control, the focus mark going with it.
TEST_F(tab_control, tab_reaches_the_strip_which_shows_the_focus_and_takes_the_arrows) {
  CTabControl* first = TabControl({u"A", u"B"});
  CTabControl* second = TabControl({u"One", u"Two", u"Three"});
  // Side by side in the view, which is 380 wide: the first spans 10 to 180, the second 190 to 360.
  first->nLeft = 10, first->nWidth = 170, first->nHeight = 120;
  second->nLeft = 190, second->nWidth = 170, second->nHeight = 120;
  first->m_prop.nClipboardIndex = 1;
  second->m_prop.nClipboardIndex = 2;
  // Added without Show, as Show makes the windows of the whole screen and one call serves both
  // controls.
  main_view.GetScreenDoc()->AddControl(first);
  Show(second);
  HWND strip = second->GetStrip()->GetSafeHwnd();
  // What the display shows of the second strip.
  auto shown = [&] {
    // Reads the strip's pixels out of the host window's image. The image starts at the window's
    // top left corner, so the strip's screen rectangle is shifted by the window's. Rows are stride
    // bytes apart and a pixel takes four bytes.
    cairo_surface_t* image = plat_window_image(host.GetSafeHwnd());
    RECT frame{}, r{};
    GetWindowRect(host.GetSafeHwnd(), &frame);
    GetWindowRect(strip, &r);
    std::vector<uint32_t> pixels;
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = r.top - frame.top; y < r.bottom - frame.top; ++y)
      for (int x = r.left - frame.left; x < r.right - frame.left; ++x)
        pixels.push_back(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) + y * stride + x * 4));
    cairo_surface_destroy(image);
    return pixels;
  };
  // Taken before anything has the focus; both later comparisons are made against this picture.
  const std::vector<uint32_t> unfocused = shown();
  // The first tab is already selected, so this click serves to put the focus on the first strip,
  // where Tab starts from.
  plat_inject_click(TabPoint(first, 0));
  pump_until_idle();
  ASSERT_EQ(GetFocus(), first->GetStrip()->GetSafeHwnd());
  plat_inject_keypress(VK_TAB);
  pump_until_idle();
  EXPECT_EQ(GetFocus(), strip) << "Tab did not reach the strip";
  EXPECT_NE(shown(), unfocused) << "the strip shows no focus";
  // What the click may have run is dropped, so the list below holds the arrow key's commands
  // alone.
  services.commands.clear();
  plat_inject_keypress(VK_RIGHT);
  pump_until_idle();
  EXPECT_EQ(second->GetStrip()->GetCurSel(), 1);
  EXPECT_EQ(Shown(second), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(services.commands, (std::vector<std::string>{"open Two"}));
  EXPECT_EQ(GetFocus(), strip);
  // Goes back to the first tab, so that the strip differs from the first picture by the focus mark
  // alone. With "Two" still selected the last comparison would fail for the wrong reason.
  plat_inject_keypress(VK_LEFT);
  pump_until_idle();
  EXPECT_EQ(second->GetStrip()->GetCurSel(), 0);
  // Tab from the strip goes on, round to the first control.
  plat_inject_keypress(VK_TAB);
  pump_until_idle();
  EXPECT_EQ(GetFocus(), first->GetStrip()->GetSafeHwnd());
  EXPECT_EQ(shown(), unfocused) << "the focus mark stayed behind";
}

TEST_F(tab_control, a_right_click_on_the_strip_in_design_mode_opens_the_control_menu_once) {
  // Shown first, then the screen switched into design mode, as a designer
  // does it.
  CreateDesignState();
  CTabControl* tabs = Show(TabControl({u"One", u"Two"}));
  ASSERT_NE(tabs->GetStrip(), nullptr);
  ASSERT_EQ(main_view.SwitchDesignMode(TRUE), 1);
  pump_until_idle();
  // The menu is closed without a choice: nothing else happens.
  plat_responder_add(delvo_test::rule(PLAT_UI_MENU, {delvo_test::act(plat_ui_action::choose_menu, 0)}));
  plat_inject_click(TabPoint(tabs, 1), plat_mouse_button::right);
  pump_until_idle();
  std::vector<std::string> menus;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MENU) menus.push_back(CString(e.text).ToUtf8());
  // Strip and control both lie under the pointer, so a second menu would mean that the click was
  // handled twice.
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].find("Properties"), std::string::npos) << menus[0];
  // It was the control's menu (the screen's own leaves the view focused).
  EXPECT_EQ(::GetFocus(), tabs->GetSafeHwnd());
  // The strip's tab did not change.
  EXPECT_EQ(tabs->GetStrip()->GetCurSel(), 0);
  // Outside design mode the same click opens nothing.
  GetDesignState()->bDesignMode = 0;
  // Without this the menu from design mode would still be in the log and fail the loop below.
  plat_responder_clear_log();
  plat_inject_click(TabPoint(tabs, 1), plat_mouse_button::right);
  pump_until_idle();
  for (const plat_ui_event& e : plat_responder_log()) EXPECT_NE(e.kind, PLAT_UI_MENU);
}

TEST_F(tab_control, the_verbs_select_disable_and_enable_tabs) {
  CTabControl* tabs = Show(TabControl({u"One", u"Two"}));
  // Calls a verb as a command would: the verb's name travels in pData and its argument in pName,
  // both pointing at locals that live until the call returns.
  auto verb = [&](const char16_t* name, const char16_t* arg) {
    CString v(name), a(arg);
    GENERALCONTAINER c;
    c.pData = &v;
    c.pName = &a;
    return tabs->SetControlProperty(&c);
  };
  // With two tabs the valid indexes are 0 and 1. Just below and just above are refused with 0, and
  // the selection stays.
  EXPECT_EQ(verb(u"SelectTab", u"-1"), 0);
  EXPECT_EQ(verb(u"SelectTab", u"2"), 0);
  EXPECT_EQ(tabs->GetStrip()->GetCurSel(), 0);
  // The name in small letters works too: verbs are matched without regard to case.
  EXPECT_EQ(verb(u"selecttab", u"1"), 1);
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, true}));
  EXPECT_EQ(verb(u"DisableTab", u"0"), 1);
  EXPECT_EQ(static_cast<CScreenDoc*>(tabs->GetPage(0))->GetScreenSettings()->fTabDisabled, 1);
  // The verb has to change two places, the page's settings and the strip; EnableTab must undo
  // both.
  EXPECT_EQ(tabs->GetStrip()->IsItemDisabled(0), 1);
  // Selecting a disabled tab keeps the current one and runs its lists again.
  services.commands.clear();
  // The result 1 means that the verb was carried out, not that the tab changed.
  EXPECT_EQ(verb(u"SelectTab", u"0"), 1);
  EXPECT_EQ(tabs->GetStrip()->GetCurSel(), 1);
  EXPECT_EQ(services.commands, (std::vector<std::string>{"close Two", "open Two"}));
  EXPECT_EQ(verb(u"EnableTab", u"0"), 1);
  EXPECT_EQ(tabs->GetStrip()->IsItemDisabled(0), 0);
  EXPECT_EQ(verb(u"SetDisabledMessage", u"Later"), 1);
  EXPECT_EQ(tabs->m_tab.strDisabledMessage, u"Later");
}

TEST_F(tab_control, a_control_without_tabs_gets_one_new_tab) {
  // Neither names nor pages are given, yet after Show there must be a usable tab with a visible,
  // empty page.
  CTabControl* tabs = Show(new CTabControl(CPoint(10, 10)));
  ASSERT_EQ(tabs->GetTabCount(), 1);
  EXPECT_EQ(tabs->m_tab.arrTabNames[0], u"New Tab");
  EXPECT_EQ(tabs->GetStrip()->GetItemCount(), 1);
  ASSERT_NE(tabs->GetPageFrame(0), nullptr);
  EXPECT_TRUE(tabs->GetPageFrame(0)->IsWindowVisible());
  EXPECT_EQ(tabs->GetPage(0)->Controls().GetSize(), 0);
}

TEST_F(tab_control, the_editors_tab_operations_keep_labels_pages_and_frames_in_step) {
  CTabControl* tabs = Show(TabControl({u"A", u"B", u"C"}));
  auto op = [&](int code, int index) {
    // The operation goes in the low word and the index plus one in the high word, so that -1, no
    // tab, travels as 0. Index 1 is sent as 2 in the high word.
    tabs->SendMessage(WM_CONTROL_PROPERTIES, 1, LPARAM(DWORD(code) | (DWORD(index + 1) << 16)));
  };
  // Each entry joins the strip's label, the stored name and the page's own text, such as "A/A/A".
  // An operation that moves one of the three without the others breaks the pattern.
  auto labels = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < tabs->GetStrip()->GetItemCount(); ++i) {
      CString text;
      tabs->GetStrip()->GetItemText(i, text);
      out.push_back(text.ToUtf8() + "/" + tabs->m_tab.arrTabNames[i].ToUtf8() + "/" + PageText(tabs->GetPage(i)));
    }
    return out;
  };
  // The new tab takes the given index and pushes the old one back: index 1 puts it between A and
  // B.
  op(TABOP_INSERT, 1);
  EXPECT_EQ(labels(), (std::vector<std::string>{"A/A/A", "New Tab/New Tab/", "B/B/B", "C/C/C"}));
  // The new page belongs to the control's own screen.
  EXPECT_EQ(static_cast<CScreenDoc*>(tabs->GetPage(1))->m_pOuterDocument, main_view.GetScreenDoc());
  EXPECT_EQ(::GetParent(tabs->GetPageFrame(1)->GetSafeHwnd()), tabs->GetPageArea()->GetSafeHwnd());
  // Index 0 changes places with its right neighbour, so the new tab comes first.
  op(TABOP_MOVE_DOWN, 0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"New Tab/New Tab/", "A/A/A", "B/B/B", "C/C/C"}));
  op(TABOP_MOVE_DOWN, 3);  // the last tab: nothing
  op(TABOP_MOVE_UP, 3);
  EXPECT_EQ(labels(), (std::vector<std::string>{"New Tab/New Tab/", "A/A/A", "C/C/C", "B/B/B"}));
  op(TABOP_DELETE, 0);
  op(TABOP_DELETE, -1);  // nothing
  EXPECT_EQ(labels(), (std::vector<std::string>{"A/A/A", "C/C/C", "B/B/B"}));
  // The stored name is changed first and the operation then carries it to the strip. The page
  // still says "C", as relabelling does not touch it.
  tabs->m_tab.arrTabNames[1] = u"Sea";
  op(TABOP_RELABEL, 1);
  EXPECT_EQ(labels(), (std::vector<std::string>{"A/A/A", "Sea/Sea/C", "B/B/B"}));
  // Three tabs, one inserted and one deleted: the manager must have let go of the deleted page's
  // frame too.
  EXPECT_EQ(manager->PageFrames().size(), 3u);
  // Moving the first tab up is refused with the operation's code.
  services.boxes.clear();
  // Moving the last tab down is silently ignored, while moving the first one up reports its
  // failure in a message box.
  op(TABOP_MOVE_UP, 0);
  EXPECT_EQ(services.boxes, (std::vector<std::string>{"Error : code:015"}));
  EXPECT_TRUE(main_view.GetScreenDoc()->IsModified());
}

TEST_F(tab_control, a_page_edited_on_a_mini_screen_marks_and_saves_the_mini_screen) {
  // A mini screen holding a tab control, saved by the document.
  const std::string path = dir.file("Mini Screens/Panel.qnn");
  {
    CScreenDoc doc;
    doc.AddControl(TabControl({u"Left", u"Right"}));
    ASSERT_TRUE(doc.OnSaveDocument(CString(path.c_str())));
  }
  // The bare file name is enough; it is looked up in the folder the services give for mini
  // screens.
  CMiniFrame* frame = manager->OpenMiniScreen(u"Panel.qnn", 0, nullptr, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  CScreenDoc* mini = frame->GetScreenDoc();
  ASSERT_EQ(mini->Controls().GetSize(), 1);
  auto* tabs = dynamic_cast<CTabControl*>(mini->Controls()[0]);
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(tabs->GetPageFrame(1), nullptr);
  EXPECT_FALSE(mini->IsModified());

  // Both pages, the loaded one and one the editor inserts, belong to the
  // mini screen.
  tabs->SendMessage(WM_CONTROL_PROPERTIES, 1, LPARAM(DWORD(TABOP_INSERT) | (DWORD(3) << 16)));
  // Both marks are cleared after the insertion, so that those checked in the loop come from adding
  // a control to a page.
  mini->SetModifiedFlag(FALSE);
  main_view.GetScreenDoc()->SetModifiedFlag(FALSE);
  for (int i : {1, 2}) {
    auto* page = static_cast<CScreenDoc*>(tabs->GetPage(i));
    EXPECT_EQ(page->m_pOuterDocument, mini) << i;
    auto* added = new CStaticText;
    added->m_prop.strWindowText = i == 1 ? u"Added right" : u"Added new";
    page->AddControl(added);
    // An edit on a page climbs to the document the page belongs to. The mini screen is marked and
    // the main screen, which does not hold this control, stays as it was.
    EXPECT_TRUE(mini->IsModified());
    EXPECT_FALSE(main_view.GetScreenDoc()->IsModified());
    // Called on the page, this saves the mini screen around it and clears its mark, so the second
    // round starts unmarked as well.
    EXPECT_TRUE(page->SaveOuterDocument());
    EXPECT_FALSE(mini->IsModified());
  }
  CScreenDoc saved;
  ASSERT_TRUE(saved.OpenDocumentFile(CString(path.c_str()), 0));
  auto* stored = dynamic_cast<CTabControl*>(saved.Controls()[0]);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->GetTabCount(), 3);
  // The loaded page has its own text first and the added one second; the inserted page started
  // empty and has the added one alone.
  ASSERT_EQ(stored->GetPage(1)->Controls().GetSize(), 2);
  EXPECT_EQ(stored->GetPage(1)->Controls()[1]->m_prop.strWindowText, u"Added right");
  ASSERT_EQ(stored->GetPage(2)->Controls().GetSize(), 1);
  EXPECT_EQ(stored->GetPage(2)->Controls()[0]->m_prop.strWindowText, u"Added new");
}

TEST_F(tab_control, a_copy_has_the_same_tabs_and_independent_pages) {
  CTabControl* tabs = Show(TabControl({u"One", u"Two"}));
  tabs->m_tab.nAlignment = 1;
  CTabControl copy;
  tabs->CopyProperties(&copy, TRUE, 10, 10);
  ASSERT_EQ(copy.GetTabCount(), 2);
  EXPECT_EQ(copy.m_tab.arrTabNames[1], u"Two");
  EXPECT_EQ(copy.m_tab.nAlignment, 1);
  // The same pointer here would mean two controls sharing one page; an edit in either would then
  // show in both.
  ASSERT_NE(copy.GetPage(1), tabs->GetPage(1));
  EXPECT_EQ(PageText(copy.GetPage(1)), "Two");
  tabs->GetPage(1)->Controls()[0]->m_prop.strWindowText = u"Changed";
  EXPECT_EQ(PageText(copy.GetPage(1)), "Two");
  // The copy takes over the data but no windows; it has no strip until its own windows are made.
  EXPECT_EQ(copy.GetStrip(), nullptr);
}

TEST_F(tab_control, a_disabled_control_shows_its_message_and_enabling_shows_the_page_again) {
  CTabControl* tabs = TabControl({u"One", u"Two"});
  tabs->m_tab.strDisabledMessage = u"Run the model first";
  tabs->m_tab.bDefaultDisabledFill = 0;
  tabs->m_tab.clrDisabledFill = RGB(250, 240, 200);
  Show(tabs);
  tabs->EnableControl(FALSE);
  // While the control is disabled no page is shown, not even the selected one; its area is left to
  // the message and the fill colour set above.
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, false}));
  cairo_surface_t* image = plat_window_image(host.GetSafeHwnd());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(image, "tab_control_disabled", {24, 40}));
  // Each call of plat_window_image hands over a surface that the caller releases.
  cairo_surface_destroy(image);
  tabs->EnableControl(TRUE);
  // The page that was on show before comes back, with the others still hidden.
  EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, false}));
  cairo_surface_t* enabled = plat_window_image(host.GetSafeHwnd());
  EXPECT_TRUE(delvo_test::matches_golden(enabled, "tab_control_enabled", {24, 40}));
  cairo_surface_destroy(enabled);
}

}  // namespace
