// The message loop, timers on the injected clock, and modal loops.
#include <gtest/gtest.h>

#include "platform/tests/window_test_log.h"
#include "platform/window/modal_loop.h"
#include "tests/support/platform_scope.h"

using namespace window_test;

namespace {

using WindowPump = fixture;

// The timers are set at time 0. The advances are steps, while the times in fired are clock
// readings: steps of 40, 20 and 40 stop at 40, 60 and 100, and a period of 50 fires at 50 and 100.
struct timer_case {
  const char* what;
  std::vector<std::pair<UINT_PTR, UINT>> timers;  // id, period (ms), set in this order
  std::vector<uint64_t> advances;
  std::vector<std::string> fired;  // "id@ms"
};

// One long step delivers each expiry on its own, with the clock at its due time and not at the end
// of the step. Timers due together fire in the order they were set, and setting an id again
// replaces its timer.
TEST_F(WindowPump, TimersFireInDueOrderOnTheInjectedClock) {
  // A period under 10 ms counts as 10, so a period of 1 fires at 10 and 20 within 25 ms.
  const timer_case cases[] = {
      {"two periods", {{1, 100}, {2, 30}}, {100}, {"2@30", "2@60", "2@90", "1@100"}},
      {"same due time: order of setting", {{7, 50}, {3, 50}}, {100}, {"7@50", "3@50", "7@100", "3@100"}},
      {"advances that split a period", {{1, 50}}, {40, 20, 40}, {"1@50", "1@100"}},
      {"resetting a timer restarts its period", {{1, 30}, {1, 80}}, {100}, {"1@80"}},
      {"below the minimum", {{4, 1}}, {25}, {"4@10", "4@20"}},
  };
  for (const timer_case& c : cases) {
    SCOPED_TRACE(c.what);
    delvo_test::scoped_manual_clock clock;
    HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
    std::vector<std::string> fired;
    hook() = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_TIMER) fired.push_back(std::to_string(w) + "@" + std::to_string(GetTickCount()));
      return std::nullopt;
    };
    for (auto [id, period] : c.timers) SetTimer(h, id, period, nullptr);
    // Nothing is due before the clock moves, however long the wall clock takes.
    pump_until_idle();
    EXPECT_TRUE(fired.empty());
    for (uint64_t ms : c.advances) advance(ms);
    EXPECT_EQ(fired, c.fired);
    DestroyWindow(h);
    hook() = nullptr;
  }
}

TEST_F(WindowPump, KilledAndThreadTimers) {
  delvo_test::scoped_manual_clock clock;
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  int window_fires = 0;
  hook() = [&](HWND hw, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // The handler kills its own timer at the second firing, so 100 ms give 2 messages, at 10 and
    // 20, and not 10 of them.
    if (m == WM_TIMER && ++window_fires == 2) KillTimer(hw, w);
    return std::nullopt;
  };
  SetTimer(h, 5, 10, nullptr);
  // Static because the timer callback is a plain function pointer, which a capturing lambda cannot
  // become; it is zeroed separately since tests may share a process.
  static int proc_fires;
  proc_fires = 0;
  // Without a window the id argument is ignored and a new id returned, which KillTimer needs
  // later. The period of 25 fires at 25, 50, 75 and 100.
  UINT_PTR id = SetTimer(nullptr, 0, 25, [](HWND, UINT, UINT_PTR, DWORD) { ++proc_fires; });
  EXPECT_NE(id, 0u);
  advance(100);
  EXPECT_EQ(window_fires, 2);
  EXPECT_EQ(proc_fires, 4);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_FALSE(KillTimer(h, 5));
  // A destroyed window's timers go with it.
  SetTimer(h, 6, 10, nullptr);
  DestroyWindow(h);
  advance(50);
  EXPECT_EQ(window_fires, 2);
}

TEST_F(WindowPump, PeekMessageRemovesOnlyTheRange) {
  HWND a = make("a", WS_POPUP, RECT{0, 0, 10, 10});
  HWND b = make("b", WS_POPUP, RECT{0, 0, 10, 10});
  PostMessageW(a, WM_MOUSEMOVE, 0, 0);
  PostMessageW(a, WM_USER, 0, 0);
  PostMessageW(b, WM_LBUTTONDOWN, 0, 0);
  PostMessageW(a, WM_LBUTTONUP, 0, 0);
  PostMessageW(a, WM_KEYDOWN, 0, 0);
  clear();
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_MOUSEMOVE));
  std::vector<std::string> removed;
  // Both filters apply: b's button message is in the range but belongs to another window, and a's
  // WM_USER and WM_KEYDOWN are outside it. These three stay queued in their order.
  while (PeekMessageW(&m, a, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
    removed.push_back(name_of(m.hwnd) + ":" + plat_message_name(m.message));
  EXPECT_EQ(removed, (std::vector<std::string>{"a:WM_MOUSEMOVE", "a:WM_LBUTTONUP"}));
  pump_until_idle();
  EXPECT_EQ(trace(), (std::vector<std::string>{"a:WM_USER", "b:WM_LBUTTONDOWN", "a:WM_KEYDOWN"}));
}

TEST_F(WindowPump, APostedMessageToADestroyedWindowIsDropped) {
  HWND p = make("p", WS_POPUP, RECT{0, 0, 10, 10});
  HWND c = make("c", WS_CHILD, RECT{0, 0, 5, 5}, p, 1);
  PostMessageW(c, WM_USER, 1, -1);
  PostMessageW(p, WM_USER, 1, -1);
  DestroyWindow(c);
  // A new window in the same slot must not receive it either.
  HWND n = make("n", WS_CHILD, RECT{0, 0, 5, 5}, p, 2);
  clear();
  pump_until_idle();
  EXPECT_EQ(trace({WM_USER}), (std::vector<std::string>{"p:WM_USER"}));
  // Dispatching a message kept from before the destruction is refused too.
  MSG stale{c, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessageW(&stale), 0);
  EXPECT_EQ(trace({WM_USER}).size(), 1u);
  (void)n;
}

TEST_F(WindowPump, GetMessageEndsOnQuit) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  PostMessageW(h, WM_USER, 0, 0);
  // The quit waits behind the message posted before it. GetMessageW then returns 0, with the exit
  // code in wParam.
  PostQuitMessage(3);
  MSG m;
  EXPECT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowPump, FiveNestedModalLoopsAreAnsweredAtTheirOwnLevel) {
  HWND main_window = make("main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  std::vector<HWND> windows{main_window};
  for (int i = 1; i <= 5; ++i)
    windows.push_back(make("level" + std::to_string(i), WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, windows.back()));
  std::vector<std::string> events;
  // Each level opens the next from inside the responder, so five calls of plat_modal_run stand on
  // the stack at once. They end from the inside out: level 5 ends with 105, which level 4 sees as
  // its inner result, and so on to 101 for the caller.
  std::function<INT_PTR(int)> run_level = [&](int level) -> INT_PTR {
    plat_modal loop;
    loop.window = windows[size_t(level)];
    loop.owner = windows[size_t(level) - 1];
    loop.kind = "dialog";
    loop.default_result = -1;
    return plat_modal_run(loop);
  };
  plat_set_modal_responder([&](plat_modal& m) {
    EXPECT_FALSE(IsWindowEnabled(m.owner));
    events.push_back("open " + std::to_string(m.depth));
    if (m.depth < 5) {
      INT_PTR inner = run_level(m.depth + 1);
      events.push_back("inner " + std::to_string(inner));
      EXPECT_FALSE(IsWindowEnabled(m.owner));  // still disabled after the inner loop
    }
    plat_modal_end(m.window, 100 + m.depth);
    return plat_idle_answer::acted;
  });
  EXPECT_EQ(run_level(1), 101);
  // The responder refers to locals of this test, so it is taken out before they go.
  plat_set_modal_responder(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"open 1", "open 2", "open 3", "open 4", "open 5", "inner 105",
                                              "inner 104", "inner 103", "inner 102"}));
  for (HWND w : windows) EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(plat_modal_depth(), 0);
}

TEST_F(WindowPump, QuitEndsEveryLoopAndStaysForTheOutermost) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  std::vector<INT_PTR> results;
  std::vector<bool> quits;
  std::function<void(int)> run = [&](int depth) {
    plat_modal loop;
    loop.window = h;
    // A loop ended by a quit returns its default, so the results name the levels, innermost first.
    loop.default_result = -depth;
    loop.on_idle = [&, depth](plat_modal&) {
      if (depth < 3)
        run(depth + 1);
      else
        PostQuitMessage(7);
      return plat_idle_answer::acted;
    };
    results.push_back(plat_modal_run(loop));
    quits.push_back(loop.quit);
  };
  run(1);
  EXPECT_EQ(results, (std::vector<INT_PTR>{-3, -2, -1}));
  EXPECT_EQ(quits, (std::vector<bool>{true, true, true}));
  int code = 0;
  // The loops leave the quit pending for an outer message loop; the fixture's SetUp removes it for
  // the next test.
  EXPECT_TRUE(plat_quit_pending(&code));
  EXPECT_EQ(code, 7);
}

TEST_F(WindowPump, ALoopEndedDuringInitialisationNeverRuns) {
  HWND owner = make("owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
  HWND dlg = make("dlg", WS_POPUP, RECT{0, 0, 10, 10}, owner);
  plat_modal loop;
  loop.window = dlg;
  loop.owner = owner;
  // Entering apart from running allows an end before the loop starts. The run then returns 42
  // without pumping, which the posted WM_USER shows by staying out of the log, and the owner is
  // enabled again.
  plat_modal_enter(loop);
  EXPECT_TRUE(plat_modal_end(dlg, 42));  // as EndDialog from WM_INITDIALOG
  PostMessageW(dlg, WM_USER, 0, 0);
  clear();
  EXPECT_EQ(plat_modal_run(loop), 42);
  EXPECT_TRUE(trace({WM_USER}).empty());
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowPump, AnUnansweredLoopEndsWithItsDefault) {
  HWND owner = make("owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
  HWND dlg = make("dlg", WS_POPUP, RECT{0, 0, 10, 10}, owner);
  PostMessageW(dlg, WM_USER, 0, 0);
  plat_modal loop;
  loop.window = dlg;
  loop.owner = owner;
  loop.default_result = 2;
  clear();
  EXPECT_EQ(plat_modal_run(loop), 2);
  // Pending messages were handled first, and the owner heard the idle.
  EXPECT_EQ(trace({WM_USER, WM_ENTERIDLE}), (std::vector<std::string>{"dlg:WM_USER", "owner:WM_ENTERIDLE"}));
  // Destroying a loop's window ends it too.
  plat_modal second;
  second.window = dlg;
  second.default_result = 9;
  // The answer says something was done, which alone would not end the loop, but its window no
  // longer exists, so it returns the default of 9.
  second.on_idle = [&](plat_modal&) {
    DestroyWindow(dlg);
    return plat_idle_answer::acted;
  };
  EXPECT_EQ(plat_modal_run(second), 9);
}

TEST_F(WindowPump, PostedNoticesArriveInsideANestedPump) {
  // A procedure that pumps inside its own handling (as the engine does during
  // a run) receives later notices re-entrantly; a busy flag is its business.
  HWND h = make("h", WS_POPUP, RECT{0, 0, 10, 10});
  int depth = 0, max_depth = 0;
  hook() = [&](HWND hw, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    ++depth;
    max_depth = std::max(max_depth, depth);
    if (w == 1) {
      // Only a message with wparam 1 posts another, so the nesting stops at two. The second
      // arrives while the first is still being handled, which gives the depth of 2.
      PostMessageW(hw, WM_USER, 2, -1);
      pump_until_idle();
    }
    --depth;
    return 0;
  };
  PostMessageW(h, WM_USER, 1, -1);
  pump_until_idle();
  EXPECT_EQ(max_depth, 2);
}

}  // namespace
