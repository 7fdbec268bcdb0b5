// Delayed rendering: an owner window promises formats with null handles and
// renders them when asked, renders the rest when it is destroyed, and hears
// when someone else empties the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/tests/clipboard_test_support.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/error.h"
#include "platform/win32/window.h"

using namespace clipboard_test;

namespace {

struct seen {
  UINT message;
  WPARAM format;
};

// What the owner saw, and which formats it is willing to render.
std::vector<seen> seen_by_owner;
std::vector<UINT> renders;
UINT custom_format = 0;


void render(UINT format) {
  if (std::find(renders.begin(), renders.end(), format) == renders.end()) return;
  if (format == CF_UNICODETEXT)
    SetClipboardData(format, global_of(u"late \u20ac", 14));
  else
    SetClipboardData(format, global_of("rendered", 8));
}

LRESULT owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_RENDERFORMAT:
      seen_by_owner.push_back({m, w});
      render(UINT(w));
      return 0;
    case WM_RENDERALLFORMATS:
      seen_by_owner.push_back({m, 0});
      // It opens the clipboard itself, and renders only while still owner.
      if (OpenClipboard(h)) {
        if (GetClipboardOwner() == h)
          for (UINT f : {CF_UNICODETEXT, custom_format}) render(f);
        CloseClipboard();
      }
      return 0;
    case WM_DESTROYCLIPBOARD:
      seen_by_owner.push_back({m, 0});
      return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class DelayedClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_clipboard_clear();
    seen_by_owner.clear();
    renders.clear();
    custom_format = RegisterClipboardFormatW(u"Delvo Delayed Test");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = u"ClipOwner";
    RegisterClassExW(&wc);
    owner = CreateWindowExW(0, u"ClipOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    // The owner promises Unicode text and the custom format.
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    SetLastError(12345);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_EQ(SetClipboardData(custom_format, nullptr), nullptr);
    ASSERT_TRUE(CloseClipboard());
  }
  void TearDown() override {
    while (CloseClipboard()) {
    }
    if (IsWindow(owner)) DestroyWindow(owner);
    plat_clipboard_clear();
  }
  HWND owner{};
};

TEST_F(DelayedClipboard, RenderedOnceOnFirstRequest) {
  renders = {CF_UNICODETEXT};
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));  // can be made from it
  EXPECT_TRUE(IsClipboardFormatAvailable(custom_format));
  EXPECT_TRUE(seen_by_owner.empty());

  ASSERT_TRUE(OpenClipboard(HWND{}));
  // CF_TEXT is made from the Unicode text, which the owner renders first.
  EXPECT_EQ(bytes_of(GetClipboardData(CF_TEXT)), std::string("late \x80", 7));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"late \u20ac");
  GlobalUnlock(wide);
  // The owner does not render the custom format: the request fails.
  EXPECT_EQ(GetClipboardData(custom_format), nullptr);
  CloseClipboard();

  ASSERT_EQ(seen_by_owner.size(), 2u);
  EXPECT_EQ(seen_by_owner[0].message, UINT(WM_RENDERFORMAT));
  EXPECT_EQ(seen_by_owner[0].format, WPARAM(CF_UNICODETEXT));
  EXPECT_EQ(seen_by_owner[1].format, WPARAM(custom_format));
  // The controls' seam sees the rendered text without another request.
  EXPECT_EQ(plat_clipboard_text(), u"late \u20ac");
  EXPECT_EQ(seen_by_owner.size(), 2u);
}

TEST_F(DelayedClipboard, AGoingOwnerRendersWhatIsLeft) {
  renders = {custom_format};
  DestroyWindow(owner);
  ASSERT_EQ(seen_by_owner.size(), 1u);
  EXPECT_EQ(seen_by_owner[0].message, UINT(WM_RENDERALLFORMATS));
  EXPECT_EQ(GetClipboardOwner(), HWND{});
  // What it rendered stays; what it did not is gone, text made from it too.
  EXPECT_TRUE(IsClipboardFormatAvailable(custom_format));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(HWND{}));
  EXPECT_EQ(bytes_of(GetClipboardData(custom_format)), "rendered");
  CloseClipboard();
}

TEST_F(DelayedClipboard, EmptyingTellsTheOwnerAndDropsThePromises) {
  ASSERT_TRUE(OpenClipboard(HWND{}));
  ASSERT_TRUE(EmptyClipboard());
  // A thread without a window cannot promise: nobody could render.
  EXPECT_EQ(SetClipboardData(CF_DIB, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  CloseClipboard();
  ASSERT_EQ(seen_by_owner.size(), 1u);
  EXPECT_EQ(seen_by_owner[0].message, UINT(WM_DESTROYCLIPBOARD));
  EXPECT_EQ(CountClipboardFormats(), 0);
  // No longer the owner: its destruction asks for nothing.
  DestroyWindow(owner);
  EXPECT_EQ(seen_by_owner.size(), 1u);
  // Someone else's data cannot be set by a window that is not rendering.
  EXPECT_EQ(SetClipboardData(CF_TEXT, global_of("x", 2)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
}

}  // namespace
