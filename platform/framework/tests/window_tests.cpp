// CWnd: creation and subclassing through the framework's procedure, message
// maps, command update checks, reflection, handle maps, exceptions in
// handlers and self-deleting objects.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"

// Creates windows through CWnd and checks which handler each message reaches. CTestWnd notes its
// handlers in calls and own_proc notes what arrives at the window's own procedure, so a test can
// tell a handled message from one passed on. The Framework fixture clears that shared list and the
// responder's rules and log before each test. Other classes delete themselves at the end of their
// window, or answer messages that their parent sends back to them.
inline void PrintTo(plat_module* module, std::ostream* out) { *out << static_cast<const void*>(module); }

namespace {

// Global because own_proc is a plain function with no object to keep it in.
std::vector<UINT> seen_by_own_proc;

// The window's own procedure: what GWLP_WNDPROC keeps showing.
LRESULT own_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  seen_by_own_proc.push_back(message);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

const char16_t* own_class() {
  // The static makes registration happen once per process, since registering the same class name
  // again would fail. A failed registration gives null to each caller.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = own_proc;
    wc.lpszClassName = u"FwOwnClass";
    return RegisterClassW(&wc) != 0;
  }();
  return registered ? u"FwOwnClass" : nullptr;
}

constexpr UINT ID_RUN = 100;
constexpr UINT ID_BLOCKED = 101;
constexpr UINT ID_THROW = 102;
// A private message that default handling answers with 0, so a nonzero answer shows that OnPing
// ran.
constexpr UINT WM_PING = WM_USER + 7;

class CTestWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  // Read by OnUpdateBlocked: while TRUE, ID_BLOCKED is disabled and OnBlocked must not run.
  BOOL block = TRUE;
  BOOL take_keys = FALSE;

  int OnCreate(LPCREATESTRUCTW cs) {
    calls.push_back("create");
    return CWnd::OnCreate(cs);
  }
  void OnRun() { calls.push_back("run"); }
  void OnBlocked() { calls.push_back("blocked"); }
  void OnUpdateBlocked(CCmdUI* ui) { ui->Enable(!block); }
  void OnThrow() { AfxThrowInvalidArgException(); }
  LRESULT OnPing(WPARAM w, LPARAM l) { return LRESULT(w + l); }
  void OnChildClicked() { calls.push_back("parent saw the click"); }
  BOOL PreTranslateMessage(MSG* msg) override {
    // Noted before the decision, so calls shows that the walk came here even when the key is not
    // taken.
    if (msg->message == WM_KEYDOWN) calls.push_back("pretranslate");
    return take_keys && msg->message == WM_KEYDOWN;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
ON_WM_CREATE()
ON_COMMAND(ID_RUN, &CTestWnd::OnRun)
ON_COMMAND(ID_BLOCKED, &CTestWnd::OnBlocked)
ON_UPDATE_COMMAND_UI(ID_BLOCKED, &CTestWnd::OnUpdateBlocked)
ON_COMMAND(ID_THROW, &CTestWnd::OnThrow)
ON_MESSAGE(WM_PING, &CTestWnd::OnPing)
ON_BN_CLICKED(7, &CTestWnd::OnChildClicked)
END_MESSAGE_MAP()

// An object that refuses its creation and deletes itself on WM_NCDESTROY.
// Its storage is a fixed buffer that deletion fills with a pattern, so any
// write after the deletion shows.
alignas(std::max_align_t) unsigned char refusing_storage[512];
class CRefusing : public CWnd {
 public:
  static void* operator new(size_t size) {
    if (size > sizeof refusing_storage) throw std::bad_alloc();
    // Each allocation gets this same buffer, so only one CRefusing may live at a time.
    return refusing_storage;
  }
  // The sized form tells how many bytes to fill. The buffer is static storage, so the test may
  // still read it after the deletion.
  static void operator delete(void* p, size_t size) { std::memset(p, 0xA5, size); }
  // -1 refuses WM_CREATE, so the window is destroyed and PostNcDestroy deletes the object while
  // CreateEx is still running.
  int OnCreate(LPCREATESTRUCTW) { return -1; }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusing, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// A button that handles its own click (reflection) and colours itself.
class CSelfButton : public CButton {
 public:
  int clicks = 0;
  HBRUSH brush = nullptr;
  NMHDR* last_notify = nullptr;
  void OnClicked() { ++clicks; }
  HBRUSH CtlColor(CDC*, UINT kind) { return kind == CTLCOLOR_STATIC ? brush : nullptr; }
  void OnCustom(NMHDR* h, LRESULT* result) {
    // Kept so that the test can check that the very header the parent received arrives here; the
    // 42 travels back as the result of the parent's SendMessage.
    last_notify = h;
    *result = 42;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, &CSelfButton::OnClicked)
ON_WM_CTLCOLOR_REFLECT()
ON_NOTIFY_REFLECT(-900, &CSelfButton::OnCustom)
END_MESSAGE_MAP()

class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    seen_by_own_proc.clear();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
};

TEST_F(Framework, CreatedWindowsRunTheirMapInFrontOfTheirOwnProcedure) {
  CTestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, own_class(), u"Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // CREATE is noted only if the object is tied to its window while the window is still being
  // created.
  EXPECT_EQ(wnd.calls, std::vector<std::string>{"create"});  // attached before the first message
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
  // GWLP_WNDPROC still shows the window's own procedure, which gets every
  // message the map leaves.
  EXPECT_EQ(GetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC), LONG_PTR(&own_proc));
  // OnCreate calls the base handler, which passes the message on, so the own procedure sees
  // WM_CREATE too, and just once.
  EXPECT_EQ(std::count(seen_by_own_proc.begin(), seen_by_own_proc.end(), UINT(WM_CREATE)), 1);
  EXPECT_EQ(wnd.SendMessage(WM_PING, 2, 3), 5);
  // OnPing answers without calling the base, so nothing is passed on.
  EXPECT_EQ(std::count(seen_by_own_proc.begin(), seen_by_own_proc.end(), WM_PING), 0);

  // Menu commands: one that its update handler disables is dropped.
  wnd.SendMessage(WM_COMMAND, ID_RUN, 0);
  wnd.SendMessage(WM_COMMAND, ID_BLOCKED, 0);
  wnd.block = FALSE;
  wnd.SendMessage(WM_COMMAND, ID_BLOCKED, 0);
  // "blocked" stands here once although the command was sent twice: the first came while block was
  // still TRUE.
  EXPECT_EQ(wnd.calls, (std::vector<std::string>{"create", "run", "blocked"}));
  AFX_CMDHANDLERINFO info{};
  // info comes back naming the object whose map holds the entry; an id without an entry gives
  // FALSE.
  EXPECT_TRUE(wnd.OnCmdMsg(ID_RUN, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &wnd);
  EXPECT_FALSE(wnd.OnCmdMsg(999, CN_COMMAND, nullptr, &info));

  // Styles.
  EXPECT_TRUE(wnd.ModifyStyle(WS_MAXIMIZEBOX, 0));
  EXPECT_FALSE(wnd.GetStyle() & WS_MAXIMIZEBOX);
  // The style is already gone, so the second call changes nothing and says so with FALSE.
  EXPECT_FALSE(wnd.ModifyStyle(WS_MAXIMIZEBOX, 0));
  EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);

  // Saved first, because m_hWnd is null once the window is destroyed and the map lookup below
  // needs the old handle.
  HWND hwnd = wnd.m_hWnd;
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);  // detached at WM_NCDESTROY
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(Framework, PopupMenuCommandGoesThroughTheUpdateCheck) {
  CTestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, own_class(), u"Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_RUN, u"Run");
  menu.AppendMenu(MF_STRING, ID_BLOCKED, u"Blocked");
  for (UINT id : {ID_BLOCKED, ID_RUN}) {
    plat_responder_clear_rules();
    // The responder plays the user and picks this id from the menu. Old rules are cleared each
    // time round so that the earlier choice cannot answer again.
    plat_responder_add(delvo_test::rule(PLAT_UI_MENU, {delvo_test::act(plat_ui_action::choose_menu, int(id))}));
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &wnd));
    // Lets a command that the menu posted reach the window before the next choice.
    pump_until_idle();
  }
  EXPECT_EQ(wnd.calls, (std::vector<std::string>{"create", "run"}));
}

TEST_F(Framework, SubclassingAnExistingWindowAndTemporaryObjects) {
  HWND plain = CreateWindowExW(0, own_class(), u"Plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  CWnd* temporary = CWnd::FromHandle(plain);
  ASSERT_NE(temporary, nullptr);
  // Asking again for the same handle gives the same temporary object, while the permanent map
  // stays without an entry.
  EXPECT_EQ(CWnd::FromHandle(plain), temporary);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  EXPECT_EQ(temporary->GetWindowText(), CString(u"Plain"));
  // Locked maps keep temporary objects over idle time; the last unlock lets them go.
  AfxLockTempMaps();
  AfxLockTempMaps();
  // Locks nest: the first unlock leaves one lock and returns FALSE, the second ends the last one
  // and returns TRUE. The temporary pointer is not used after that.
  EXPECT_FALSE(AfxUnlockTempMaps());
  EXPECT_TRUE(AfxUnlockTempMaps());

  CTestWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(plain));
  // Once a permanent object is attached, FromHandle returns it in place of the temporary one.
  EXPECT_EQ(CWnd::FromHandle(plain), &wnd);
  EXPECT_EQ(GetWindowLongPtrW(plain, GWLP_WNDPROC), LONG_PTR(&own_proc));
  EXPECT_EQ(SendMessageW(plain, WM_PING, 1, 1), 2);
  // Drops what creation and the earlier calls left, so the list below can be compared whole.
  seen_by_own_proc.clear();
  SendMessageW(plain, WM_SETTEXT, 0, LPARAM(u"Renamed"));
  EXPECT_EQ(seen_by_own_proc, std::vector<UINT>{WM_SETTEXT});  // unhandled: on to the own procedure
  EXPECT_EQ(wnd.UnsubclassWindow(), plain);
  EXPECT_EQ(SendMessageW(plain, WM_PING, 1, 1), 0);  // the map no longer runs
  // After UnsubclassWindow no object owns the window, so the test destroys it by its handle.
  DestroyWindow(plain);
}

TEST_F(Framework, ControlsHandleTheirOwnReflectedMessages) {
  CTestWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  CSelfButton button;
  ASSERT_TRUE(button.Create(u"Press", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &parent, 7));
  button.SendMessage(BM_CLICK);
  EXPECT_EQ(button.clicks, 1);
  // The button's id 7 has an entry in the parent's map, so the parent would note the click if the
  // button's own handler did not end it.
  EXPECT_EQ(std::count(parent.calls.begin(), parent.calls.end(), "parent saw the click"), 0);

  // A plain button (no reflection) notifies its parent's map.
  CButton plain;
  // Uses id 7 again, so the same entry of the parent's map must now run.
  ASSERT_TRUE(plain.Create(u"Plain", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 50, 90, 80), &parent, 7));
  plain.SendMessage(BM_CLICK);
  EXPECT_EQ(std::count(parent.calls.begin(), parent.calls.end(), "parent saw the click"), 1);

  CBrush red(RGB(255, 0, 0));
  button.brush = red;
  CClientDC dc(&button);
  // The message goes to the parent, which hands it back to the button; the brush returned is the
  // one CtlColor gave.
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, WPARAM(handle_id(dc.m_hDC)), LPARAM(button.m_hWnd)),
            LRESULT(handle_id(HBRUSH(red))));
  // The code must have the same unsigned form as the -900 in the button's map for the entry to
  // match.
  NMHDR header{button.m_hWnd, 7, UINT(-900)};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 7, LPARAM(&header)), 42);
  EXPECT_EQ(button.last_notify, &header);
  parent.DestroyWindow();
}

TEST_F(Framework, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
  CTestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"Test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // Posted rather than sent, so the exception is thrown while the message loop dispatches, and
  // ID_RUN is already waiting behind it.
  wnd.PostMessage(WM_COMMAND, ID_THROW, 0);
  wnd.PostMessage(WM_COMMAND, ID_RUN, 0);
  pump_until_idle();
  const auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PLAT_UI_MESSAGE_BOX);
  EXPECT_EQ(log[0].icon, MB_ICONEXCLAMATION);
  EXPECT_FALSE(log[0].text.empty());
  EXPECT_EQ(wnd.calls.back(), "run");  // the next message was handled
  wnd.DestroyWindow();
}

TEST_F(Framework, ARefusedCreationDoesNotTouchAnObjectThatDeletedItself) {
  // Never deleted here: the object deletes itself inside CreateEx, and after that call the pointer
  // must not be used.
  auto* refusing = new CRefusing;
  EXPECT_FALSE(refusing->CreateEx(0, nullptr, u"Refused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Covers just the object's bytes, as operator delete fills that many and not the whole buffer.
  for (size_t i = 0; i < sizeof(CRefusing); ++i)
    ASSERT_EQ(refusing_storage[i], 0xA5) << "byte " << i << " written after the object deleted itself";
}

TEST_F(Framework, SelfDeletingObjectsAndPreTranslationUpTheParents) {
  // Static, because a local class cannot use the function's automatic variables.
  static bool deleted = false;
  class CSelfDeleting : public CWnd {
   public:
    void PostNcDestroy() override {
      deleted = true;
      delete this;
    }
  };
  auto* self = new CSelfDeleting;
  ASSERT_TRUE(self->CreateEx(0, nullptr, u"Self", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Read before the destruction, after which self no longer exists.
  HWND hwnd = self->m_hWnd;
  DestroyWindow(hwnd);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);

  CTestWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  HWND child = CreateWindowExW(0, own_class(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent.m_hWnd, nullptr,
                               nullptr, nullptr);
  // The key goes to a child that has no CWnd of its own, so only a walk up to the parent can reach
  // PreTranslateMessage.
  MSG msg{child, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(nullptr, &msg));
  parent.take_keys = TRUE;
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
  // One note from each of the two walks, the refused one and the taken one.
  EXPECT_EQ(std::count(parent.calls.begin(), parent.calls.end(), "pretranslate"), 2);
  parent.take_keys = FALSE;
  msg.hwnd = parent.m_hWnd;
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(child, &msg));

  // The framework's own classes: one per set of values.
  const char16_t* a = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  ASSERT_NE(a, nullptr);
  // Compared as text, since equal names need not share one address.
  EXPECT_EQ(std::u16string(a), std::u16string(AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW))));
  EXPECT_NE(std::u16string(a), std::u16string(AfxRegisterWndClass(0)));
  parent.DestroyWindow();
}

}  // namespace
