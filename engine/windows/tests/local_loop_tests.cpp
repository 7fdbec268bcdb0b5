// The engine's local message loop: it waits, dispatching every window's
// messages, until a window ends it with the picked value; loops nest, an
// end while the loop starts ends it at once, and a loop nothing answers
// ends headless with its default instead of spinning.
#include <gtest/gtest.h>

#include "engine/windows/local_loop.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/window.h"

namespace {

constexpr UINT PICK = WM_USER + 300;    // wParam: the value to pick
constexpr UINT NESTED = WM_USER + 301;  // runs an inner loop, then posts PICK with `outer_value`

class LocalLoop : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    window_ = window_test::make("waiter", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    window_test::hook() = [this](HWND h, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
      if (message == PICK) {
        end_local_loop(h, int32_t(wparam));
        return 0;
      }
      if (message == NESTED) {
        inner_result_ = run_local_loop(h, -1, "local loop", [h] { PostMessageW(h, PICK, 11, 0); });
        PostMessageW(h, PICK, 22, 0);
        return 0;
      }
      return std::nullopt;
    };
  }
  HWND window_ = nullptr;
  int32_t inner_result_ = 0;
};

TEST_F(LocalLoop, AWindowEndsTheLoopWithThePickedValue) {
  struct pick_case {
    const char* name;
    std::function<void(HWND)> start;
    int32_t expected;
    bool picked;
  } cases[] = {
      {"a posted pick", [](HWND w) { PostMessageW(w, PICK, 42, 0); }, 42, true},
      {"a pick of 0 is a pick", [](HWND w) { PostMessageW(w, PICK, 0, 0); }, 0, true},
      {"ended while starting", [](HWND w) { end_local_loop(w, 7); }, 7, true},
      {"nothing answers", [](HWND) {}, -5, false},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(local_loop_running());
    const int32_t result = run_local_loop(window_, -5, "local loop", [&] {
      EXPECT_TRUE(local_loop_running());
      c.start(window_);
    });
    EXPECT_EQ(result, c.expected);
    EXPECT_FALSE(local_loop_running());
    if (c.picked) {
      EXPECT_EQ(local_loop_value, c.expected);
    }
  }
  // Without a loop running, an end only keeps the value.
  end_local_loop(window_, 9);
  EXPECT_EQ(local_loop_value, 9);
  EXPECT_EQ(run_local_loop(window_, -5), -5) << "an earlier end does not end a later loop";
}

TEST_F(LocalLoop, AnInnerLoopEndsFirstAndTheOuterOneWaitsOn) {
  const int32_t outer = run_local_loop(window_, -1, "local loop", [this] { PostMessageW(window_, NESTED, 0, 0); });
  EXPECT_EQ(inner_result_, 11);
  EXPECT_EQ(outer, 22);
}

}  // namespace
