// Creating and destroying windows, window words, text and stale handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/tests/window_test_log.h"
#include "platform/win32/error.h"
#include "platform/win32/icons.h"
#include "platform/window/classes.h"

using namespace window_test;

namespace {

using WindowLifetime = fixture;

// Answers 0 to every message. For WM_NCCREATE that 0 is FALSE, a refusal, so a class using this
// procedure never gets a window made; the NullProc row below relies on it.
LRESULT null_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// One row of CreateWindowExOutcomes: the arguments that vary between the calls, the message the
// hook refuses, and what must come of it.
struct create_case {
  const char* what;
  const char16_t* class_name;
  DWORD style;
  // True passes the handle destroyed before the loop as the parent. False passes null, which is
  // also what makes the plain WS_CHILD row a child without a parent.
  bool stale_parent;
  UINT refuse;  // message answered with a refusal (0: none)
  bool created;
  DWORD error;  // last error on failure (0: not checked)
  // An empty list skips the comparison; it does not assert that nothing was logged.
  std::vector<std::string> messages;  // creation messages logged, in order
};

// Runs each row through a direct CreateWindowExW call, so the windows carry no test name and the
// trace shows them as "?". The refusal rows show how far creation got: a refused WM_NCCREATE is
// followed by WM_NCDESTROY alone, while a refused WM_CREATE gets WM_DESTROY and then WM_NCDESTROY.
TEST_F(WindowLifetime, CreateWindowExOutcomes) {
  const create_case cases[] = {
      {"class name in another case", u"LOGWND", WS_POPUP, false, 0, true, 0,
       {"?:WM_NCCREATE", "?:WM_NCCALCSIZE", "?:WM_CREATE", "?:WM_SIZE", "?:WM_MOVE"}},
      {"unknown class", u"NoSuchClass", WS_POPUP, false, 0, false, ERROR_CANNOT_FIND_WND_CLASS, {}},
      {"WM_NCCREATE answers FALSE", u"LogWnd", WS_POPUP, false, WM_NCCREATE, false, 0,
       {"?:WM_NCCREATE", "?:WM_NCDESTROY"}},
      {"WM_CREATE answers -1", u"LogWnd", WS_POPUP, false, WM_CREATE, false, 0,
       {"?:WM_NCCREATE", "?:WM_NCCALCSIZE", "?:WM_CREATE", "?:WM_DESTROY", "?:WM_NCDESTROY"}},
      {"a procedure answering 0 to everything", u"NullProc", WS_POPUP, false, 0, false, 0, {}},
      {"child without a parent", u"LogWnd", WS_CHILD, false, 0, false, ERROR_TLW_WITH_WSCHILD, {}},
      {"destroyed parent", u"LogWnd", WS_CHILD, true, 0, false, ERROR_INVALID_WINDOW_HANDLE, {}},
  };
  register_class(u"LogWnd");
  WNDCLASSW null_class{0, null_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"NullProc"};
  // The result is ignored because on a first run there is no such class to remove. On a repeated
  // run in the same process, leaving the class in place would make the registration below fail.
  UnregisterClassW(u"NullProc", nullptr);  // left by an earlier run in this process
  ASSERT_NE(RegisterClassW(&null_class), 0);
  // Made and destroyed before the loop, so the "destroyed parent" row has a handle that was once
  // valid, and so its own messages are gone from the log by the first clear().
  HWND dead = make("dead", WS_POPUP, RECT{0, 0, 10, 10});
  DestroyWindow(dead);
  for (const create_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    // Copied so that the hook holds a plain value: the hook stays installed after this pass of the
    // loop ends, until another one replaces it.
    UINT refuse = c.refuse;
    hook() = [refuse](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1. A 0
      // from WM_CREATE would let the creation go on.
      if (refuse == WM_NCCREATE && m == WM_NCCREATE) return FALSE;
      if (refuse == WM_CREATE && m == WM_CREATE) return -1;
      return std::nullopt;
    };
    // Cleared for each row, so that an error found after the call was set by this call and not by
    // an earlier row.
    SetLastError(0);
    HWND h = CreateWindowExW(0, c.class_name, u"t", c.style, 1, 2, 30, 40, c.stale_parent ? dead : nullptr, nullptr,
                             nullptr, nullptr);
    EXPECT_EQ(h != nullptr, c.created);
    if (!c.created) {
      EXPECT_FALSE(IsWindow(h));
      if (c.error) {
        EXPECT_EQ(GetLastError(), c.error);
      }
    }
    if (!c.messages.empty()) {
      EXPECT_EQ(trace(), c.messages);
    }
    // Destroyed only after the trace is compared; otherwise WM_DESTROY and WM_NCDESTROY would
    // follow the expected creation messages.
    if (h) DestroyWindow(h);
  }
}

TEST_F(WindowLifetime, CreateParamsReachWmCreate) {
  int marker = 0;
  void* seen = nullptr;
  hook() = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // The CREATESTRUCTW is only good while WM_CREATE is being handled, so the pointer inside it is
    // copied out. Comparing it with the address of marker shows that it arrives unchanged.
    if (m == WM_CREATE) seen = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
    return std::nullopt;
  };
  register_class(u"LogWnd");
  HWND h = CreateWindowExW(0, u"LogWnd", u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &marker);
  ASSERT_TRUE(h);
  EXPECT_EQ(seen, &marker);
}

// The tree is top with children a and b, and a1 inside a. WM_DESTROY walks down in creation order
// (top, a, a1, b) and WM_NCDESTROY comes in exactly the reverse order (b, a1, a, top), so a
// parent's WM_NCDESTROY arrives after those of all its descendants.
TEST_F(WindowLifetime, DestroyOrderParentFirstThenNcDestroyChildrenFirst) {
  HWND top = make("top", WS_POPUP, RECT{0, 0, 100, 100});
  HWND a = make("a", WS_CHILD, RECT{0, 0, 50, 50}, top, 1);
  make("a1", WS_CHILD, RECT{0, 0, 10, 10}, a, 11);
  make("b", WS_CHILD, RECT{50, 0, 100, 50}, top, 2);
  clear();
  HWND window_in_wm_destroy = nullptr;
  hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // GW_CHILD gives the first child, which is a because it was created before b. A null here
    // would mean the children were gone before the parent had handled WM_DESTROY.
    if (m == WM_DESTROY && h == top) window_in_wm_destroy = GetWindow(top, GW_CHILD);
    return std::nullopt;
  };
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_EQ(trace({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{"top:WM_DESTROY", "a:WM_DESTROY", "a1:WM_DESTROY", "b:WM_DESTROY",
                                      "b:WM_NCDESTROY", "a1:WM_NCDESTROY", "a:WM_NCDESTROY", "top:WM_NCDESTROY"}));
  // The children still exist while the parent handles WM_DESTROY.
  EXPECT_EQ(window_in_wm_destroy, a);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(WindowLifetime, DestroyingAChildNotifiesTheParentFirst) {
  HWND top = make("top", WS_POPUP, RECT{0, 0, 100, 100});
  HWND c = make("c", WS_CHILD, RECT{0, 0, 50, 50}, top, 7);
  clear();
  DestroyWindow(c);
  auto t = trace({WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY});
  EXPECT_EQ(t, (std::vector<std::string>{"top:WM_PARENTNOTIFY", "c:WM_DESTROY", "c:WM_NCDESTROY"}));
  // The low word is the event and the high word the child's id: WM_DESTROY is 2 and the id is 7,
  // so wParam is 0x00070002. Reading front() also requires that nothing is logged ahead of the
  // notification.
  EXPECT_EQ(log().front().wparam, MAKEWPARAM(WM_DESTROY, 7));
}

TEST_F(WindowLifetime, StaleHandlesFailCleanly) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  ASSERT_TRUE(DestroyWindow(h));
  // A new window may take the same slot: the old handle still fails.
  HWND n = make("n", WS_POPUP, RECT{0, 0, 10, 10});
  // Were the two values equal, the calls below would reach the live window n and prove nothing
  // about stale handles.
  ASSERT_NE(n, h);
  RECT r;
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(GetClientRect(h, &r));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
  EXPECT_FALSE(SetWindowTextW(h, u"x"));
  EXPECT_EQ(GetWindowTextW(h, buffer, 8), 0);
  // The buffer was never initialised, so a 0 here shows that the failed call still wrote an empty
  // string.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0u);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
  EXPECT_EQ(GetParent(h), nullptr);
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
  EXPECT_EQ(SetFocus(h), nullptr);
  EXPECT_EQ(SetCapture(h), nullptr);
  // Handles are positive 32-bit ids, so they survive decimal text.
  EXPECT_GT(handle_id(n), 0u);
  EXPECT_LT(handle_id(n), 0x80000000u);
}

// Writes and reads the extra bytes in different widths and at different offsets, then reads beyond
// them. The class is registered with 6 extra bytes, offsets 0 to 5.
TEST_F(WindowLifetime, ExtraBytesAreSlotsThatHoldPointers) {
  // The colour button's layout: a 32-bit colour at 0, 16-bit flags at 4.
  register_class(u"ColorButton", 0, 6);
  HWND h = make("b", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0, 0, u"ColorButton");
  ASSERT_TRUE(h);
  SetWindowLongW(h, 0, LONG(0x00FF8040));
  SetWindowWord(h, 4, 0x1234);
  EXPECT_EQ(GetWindowLongW(h, 0), 0x00FF8040);
  EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
  // The low 16 bits of the colour stored at 0: 0x00FF8040 gives 0x8040.
  EXPECT_EQ(GetWindowWord(h, 0), 0x8040);
  // A pointer fits at a 4-byte offset of a class with only 4 extra bytes left.
  static int object;
  // On a 64-bit build the pointer takes 8 bytes, more than the 6 registered, and must still read
  // back whole. Only the address of object matters.
  SetWindowLongPtrW(h, 0, LONG_PTR(&object));
  EXPECT_EQ(GetWindowLongPtrW(h, 0), LONG_PTR(&object));
  // A stored value may itself be 0, so the answer alone does not show a failure. The last error is
  // cleared first and then has to be ERROR_INVALID_INDEX.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(h, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  // Offset 6 is the first one past the registered bytes, so the word reads as 0.
  EXPECT_EQ(GetWindowWord(h, 6), 0);
}

// Hands everything to DefWindowProcW and not to the procedure it replaces. The test compares
// addresses only, so it just has to be a different function from log_proc.
LRESULT subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Setting GWLP_WNDPROC returns the previous procedure and changes this window alone; the class
// word goes on naming log_proc.
TEST_F(WindowLifetime, ProcedureWordsStayReadableAfterSubclassing) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), LONG_PTR(&log_proc));
  LONG_PTR old = SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(&subclass_proc));
  EXPECT_EQ(old, LONG_PTR(&log_proc));
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), LONG_PTR(&subclass_proc));
  // The class keeps the original procedure for those who look for it.
  EXPECT_EQ(GetClassLongPtrW(h, GCLP_WNDPROC), ULONG_PTR(&log_proc));
}

// The text is three characters but four units, since U+1F600 takes two. Lengths leave out the
// terminator, while buffer sizes include it: a size of 3 has room for two units, and as the pair
// would not fit whole after "a", one unit is copied.
TEST_F(WindowLifetime, TextIsCountedInUtf16Units) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  const char16_t text[] = u"a\U0001F600b";  // a, a surrogate pair, b
  ASSERT_TRUE(SetWindowTextW(h, text));
  EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 4);
  EXPECT_EQ(GetWindowTextLengthW(h), 4);
  WCHAR buffer[8];
  EXPECT_EQ(GetWindowTextW(h, buffer, 8), 4);
  EXPECT_EQ(std::u16string(buffer), text);
  // Room for two units: the first half of the pair is not copied alone.
  EXPECT_EQ(GetWindowTextW(h, buffer, 3), 1);
  // The buffer still held the longer text from the call before, so getting "a" alone also shows
  // that the terminator was written at index 1.
  EXPECT_EQ(std::u16string(buffer), u"a");
}

TEST_F(WindowLifetime, FindWindowByTitleAndRelations) {
  // The comma expression registers the class and then yields its name, so the class exists by the
  // time CreateWindowExW runs.
  HWND top = CreateWindowExW(0, (register_class(u"LogWnd"), u"LogWnd"), u"Engine", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
  HWND c1 = make("c1", WS_CHILD, RECT{0, 0, 5, 5}, top, 1);
  HWND c2 = make("c2", WS_CHILD, RECT{5, 0, 10, 5}, top, 2);
  EXPECT_EQ(FindWindowW(nullptr, u"Engine"), top);
  // Class names match in any case, but titles do not: "logwnd" finds the window and the title
  // "engine" on the next line finds none.
  EXPECT_EQ(FindWindowW(u"logwnd", u"Engine"), top);
  EXPECT_EQ(FindWindowW(nullptr, u"engine"), nullptr);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c1);  // creation order is z-order (tab order)
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
  EXPECT_EQ(GetDlgItem(top, 2), c2);
  EXPECT_EQ(GetDlgCtrlID(c2), 2);
  EXPECT_EQ(GetParent(c1), top);
  HWND owned = CreateWindowExW(0, u"LogWnd", nullptr, WS_POPUP, 0, 0, 1, 1, c1, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);  // the owner is the parent's top-level window
  std::vector<HWND> seen;
  // A lambda used as a callback cannot capture, so the vector travels through the LPARAM.
  // Returning FALSE would end the enumeration after the first child.
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, LPARAM(&seen));
  // The popup is missing from the list because it is owned by top and is not its child.
  EXPECT_EQ(seen, (std::vector<HWND>{c1, c2}));
  // Destroying the owner destroys what it owns.
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(owned));
}

// One class is addressed as RegOnly, REGonly and regonly, so each step also shows that case is
// ignored: the second registration is a duplicate, and unregistering is refused while a window of
// the class exists and succeeds once it is destroyed.
TEST_F(WindowLifetime, ClassRegistration) {
  register_class(u"RegOnly");
  WNDCLASSW wc{0, log_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"REGonly"};
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND h = make("h", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0, 0, u"regonly");
  ASSERT_TRUE(h);
  EXPECT_FALSE(UnregisterClassW(u"regonly", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassW(u"regonly", nullptr));
  WNDCLASSEXW info{};
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"RegOnly", &info));
}

// A library loaded and freed again and again registers its classes each
// time: a class registered and unregistered more times than there are
// class atoms (0xC000 to 0xFFFE) still registers, never under the atom of
// a class still registered, and its atom finds it.
TEST_F(WindowLifetime, AClassRegisteredAgainAndAgainNeverRunsOutOfAtoms) {
  // Stays registered through the whole loop, so its atom is the one that must never be handed out
  // again when the numbers come round.
  WNDCLASSW kept{0, log_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"KeptAlong"};
  const ATOM kept_atom = RegisterClassW(&kept);
  ASSERT_NE(kept_atom, 0);
  WNDCLASSW again{0, log_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"AgainAndAgain"};
  ATOM atom = 0;
  // The range 0xC000 to 0xFFFE holds 0x3FFF (16383) atoms and the loop registers 0x4002 (16386)
  // times, so it cannot finish unless freed atoms are used again.
  for (int i = 0; i < 0x4000 + 2; ++i) {
    atom = RegisterClassW(&again);
    ASSERT_NE(atom, 0) << "registration " << i;
    ASSERT_NE(atom, kept_atom) << "registration " << i;
    // The last pass, i = 0x4001, leaves the class registered so that a window can be made from its
    // atom below.
    if (i < 0x4000 + 1) {
      ASSERT_TRUE(UnregisterClassW(u"AgainAndAgain", nullptr));
    }
  }
  // The atom stands in for the name, passed as a small integer in the pointer argument.
  // GetClassNameW then shows which class it led to.
  HWND h = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(uintptr_t(atom)), nullptr, WS_POPUP, 0, 0, 1, 1, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  char16_t name[32] = {};
  GetClassNameW(h, name, 32);
  EXPECT_EQ(std::u16string(name), u"AgainAndAgain");
  DestroyWindow(h);
  // Both classes are removed so that a repeated run in this process can register them again.
  EXPECT_TRUE(UnregisterClassW(u"AgainAndAgain", nullptr));
  EXPECT_TRUE(UnregisterClassW(u"KeptAlong", nullptr));
}

// A class's icon from a source is looked up when first asked for, whichever
// way the program asks; a class registered with an icon keeps its own.
int class_icons_made = 0;

// Counts its calls, so the test can tell when a lookup took place and that it is not repeated. The
// number is the one given along with the source.
HICON make_class_icon(int number) {
  ++class_icons_made;
  return LoadIconW(nullptr, MAKEINTRESOURCEW(number));
}

TEST_F(WindowLifetime, AClassIconFromASourceIsMadeWhenFirstAskedFor) {
  const HICON application = LoadIconW(nullptr, IDI_APPLICATION);
  register_class(u"IconLater");
  // The counter is never reset, so the test compares against its value at this point and not
  // against 0.
  const int before = class_icons_made;
  ASSERT_TRUE(plat_set_class_icon_source(nullptr, u"IconLater", make_class_icon, 32512));
  HWND h = make("h", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0, 0, u"IconLater");
  ASSERT_TRUE(h);
  EXPECT_EQ(class_icons_made, before) << "registering and making a window look up no icon";
  // The first request, through the class word, makes the icon. GetClassInfoW below must give the
  // same handle without another call, which leaves the count at before + 1.
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(h, GCLP_HICON)), application);
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"IconLater", &wc));
  EXPECT_EQ(wc.hIcon, application);
  EXPECT_EQ(class_icons_made, before + 1) << "made once";
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassW(u"IconLater", nullptr));

  WNDCLASSW own{0, log_proc, 0, 0, nullptr, LoadIconW(nullptr, IDI_HAND), nullptr, nullptr, nullptr, u"IconOwn"};
  ASSERT_NE(RegisterClassW(&own), 0);
  // Setting a source succeeds even though the class already has an icon, but the class goes on
  // reporting the IDI_HAND it was registered with.
  ASSERT_TRUE(plat_set_class_icon_source(nullptr, u"IconOwn", make_class_icon, 32512));
  ASSERT_TRUE(GetClassInfoW(nullptr, u"IconOwn", &wc));
  EXPECT_EQ(wc.hIcon, LoadIconW(nullptr, IDI_HAND));
  EXPECT_TRUE(UnregisterClassW(u"IconOwn", nullptr));
  // With the class unregistered there is nothing to attach a source to, so the call fails.
  EXPECT_FALSE(plat_set_class_icon_source(nullptr, u"IconOwn", make_class_icon, 32512));
}

// Only a window's own thread may destroy it, so the windows of a thread that
// ends go with it: its popup and the popup's child are destroyed, and their
// class can be unregistered afterwards.
TEST_F(WindowLifetime, AThreadsWindowsEndWithIt) {
  register_class(u"ThreadOwned");
  HWND popup = nullptr, child = nullptr;
  // The thread makes both windows and ends without destroying them. The join comes before any
  // check, so both handles are written and the thread is over by then.
  std::thread([&] {
    popup = make("popup", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0, 0, u"ThreadOwned");
    child = make("child", WS_CHILD, RECT{0, 0, 5, 5}, popup, 1, 0, u"ThreadOwned");
  }).join();
  // IsWindow is false for a null handle too, so this rules out that the popup was never created.
  ASSERT_TRUE(popup);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(child));
  // Unregistering fails while a window of the class is left, so success confirms that both are
  // really gone.
  EXPECT_TRUE(UnregisterClassW(u"ThreadOwned", nullptr));
}

// Sends messages with no hook installed and compares the default answers. The colour messages
// carry a DC in wParam and answer with a system brush; those are shared handles, so comparing them
// by value works.
TEST_F(WindowLifetime, DefaultAnswers) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  HDC dc = GetDC(h);
  struct answer_case {
    UINT message;
    WPARAM wparam;
    LRESULT expected;
  };
  const answer_case cases[] = {
      {WM_GETDLGCODE, 0, 0},
      {WM_CTLCOLOREDIT, WPARAM(dc), LRESULT(GetSysColorBrush(COLOR_WINDOW))},
      {WM_CTLCOLORLISTBOX, WPARAM(dc), LRESULT(GetSysColorBrush(COLOR_WINDOW))},
      {WM_CTLCOLORDLG, WPARAM(dc), LRESULT(GetSysColorBrush(COLOR_BTNFACE))},
      {WM_CTLCOLORSTATIC, WPARAM(dc), LRESULT(GetSysColorBrush(COLOR_BTNFACE))},
      {WM_CTLCOLORBTN, WPARAM(dc), LRESULT(GetSysColorBrush(COLOR_BTNFACE))},
      {WM_IDENTIFY_PROC, 0, 0},
      {WM_MOUSEACTIVATE, 0, MA_ACTIVATE},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(plat_message_name(c.message));
    EXPECT_EQ(SendMessageW(h, c.message, c.wparam, 0), c.expected);
  }
  // The DC belongs to h, so it is released before the close below destroys the window.
  ReleaseDC(h, dc);
  // WM_CLOSE destroys, and so does SC_CLOSE through it.
  SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLifetime, BroadcastReachesEveryTopLevelWindow) {
  HWND a = make("a", WS_POPUP, RECT{0, 0, 10, 10});
  HWND b = make("b", WS_POPUP, RECT{0, 0, 10, 10});
  make("c", WS_CHILD, RECT{0, 0, 5, 5}, a, 1);
  clear();
  DWORD_PTR result = 0;
  EXPECT_EQ(SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, 3000, &result), 1);
  // Looks for each entry separately, so the order in which a and b are reached does not matter.
  // The child c must not appear, since a broadcast goes to top-level windows only.
  auto t = trace({WM_SETTINGCHANGE});
  EXPECT_NE(std::find(t.begin(), t.end(), "a:WM_SETTINGCHANGE"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "b:WM_SETTINGCHANGE"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "c:WM_SETTINGCHANGE"), t.end());
  (void)b;
}

// Checks the name lookup first and then the values of some constants, so renumbering one of them
// fails here.
TEST(WindowMessages, TheTableNamesTheNumbers) {
  EXPECT_STREQ(plat_message_name(0x000F), "WM_PAINT");
  EXPECT_STREQ(plat_message_name(WM_USER + 50), "WM_PROPERTY_EXCHANGE");
  EXPECT_STREQ(plat_message_name(2023), "WM_IDENTIFY_PROC");
  EXPECT_STREQ(plat_message_name(WM_USER), "WM_USER");  // the first row of a shared number
  // A number without a row gives null and not an empty string, so a caller has to check before
  // printing the name.
  EXPECT_EQ(plat_message_name(0x7FFF), nullptr);
  EXPECT_EQ(WM_SIZEPARENT, 0x0361u);
  EXPECT_EQ(WM_HELPHITTEST, 0x0366u);
  // WM_USER is 1024, so this is WM_USER + 49, and the 1093 below is WM_USER + 69.
  EXPECT_EQ(WM_TOOLTIP_QUERY, 1073u);
  EXPECT_EQ(WM_PICKER_CHOSEN, UINT(WM_USER + 1004));
  EXPECT_EQ(LLM_ROWOFFSET, 1093u);
}

}  // namespace
