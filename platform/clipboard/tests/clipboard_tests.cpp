// The clipboard: formats round-trip, text formats are made from each other,
// one opener at a time, and the controls' text seam shares the store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/tests/clipboard_test_support.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

using namespace clipboard_test;

namespace {

// Checks the Win32 clipboard calls and the plat_clipboard_ functions against one shared store. The
// fixture empties that store around each test; put fills it and closes it, so a test must open it
// again before reading with GetClipboardData. Blocks are compared through bytes_of, which copies
// the whole block, so expected text lengths include the terminator. The registered-name test needs
// no fixture, as names are not clipboard contents.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { plat_clipboard_clear(); }
  void TearDown() override {
    // A failed ASSERT can leave the clipboard open, so it is closed until CloseClipboard reports
    // that nothing is held.
    while (CloseClipboard()) {
    }
    plat_clipboard_clear();
  }
  // Puts one format on a fresh clipboard.
  void put(UINT format, HANDLE data) {
    ASSERT_TRUE(OpenClipboard(HWND{}));
    ASSERT_TRUE(EmptyClipboard());
    // On success the clipboard owns the handle, so tests do not free what they put.
    ASSERT_EQ(SetClipboardData(format, data), data);
    ASSERT_TRUE(CloseClipboard());
  }
};

TEST_F(Clipboard, EachFormatComesBackAsSet) {
  UINT custom = RegisterClipboardFormatW(u"Delvo Screen Controls");
  METAFILEPICT pict{8, 2540, 1270, reinterpret_cast<void*>(uintptr_t(0x77))};
  // Sized with sizeof below, since strlen would stop at the first embedded zero.
  const char dib[] = "\x28\0\0\0 bitmap info and bits";
  struct row {
    UINT format;
    HANDLE data;
    std::string bytes;  // empty: a handle that is not global memory
  };
  // Five characters and the terminator make 6 units, 12 bytes. The order matters: the checks after
  // the loop take the text block as rows[0] and the bitmap as rows[5].
  std::vector<row> rows = {
      {CF_UNICODETEXT, global_of(u"Gr\u00fc\u00dfe", 12), std::string(reinterpret_cast<const char*>(u"Gr\u00fc\u00dfe"), 12)},
      {CF_TEXT, global_of("plain", 6), std::string("plain", 6)},
      {CF_DIB, global_of(dib, sizeof dib), std::string(dib, sizeof dib)},
      {CF_METAFILEPICT, global_of(&pict, sizeof pict), std::string(reinterpret_cast<const char*>(&pict), sizeof pict)},
      {custom, global_of("\x01\x02\x03", 3), std::string("\x01\x02\x03", 3)},
      {CF_BITMAP, reinterpret_cast<HANDLE>(CreateBitmap(4, 4, 1, 32, nullptr)), ""},
      {CF_ENHMETAFILE, reinterpret_cast<HANDLE>(uintptr_t(0x4321)), ""},  // kept as given
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.format);
    put(r.format, r.data);
    EXPECT_TRUE(IsClipboardFormatAvailable(r.format));
    ASSERT_TRUE(OpenClipboard(HWND{}));
    HANDLE got = GetClipboardData(r.format);
    EXPECT_EQ(got, r.data);
    if (!r.bytes.empty()) {
      EXPECT_EQ(bytes_of(got), r.bytes);
    }
    EXPECT_TRUE(CloseClipboard());
  }
  // Emptying frees what the clipboard owned: the last bitmap is gone.
  HANDLE bitmap = rows[5].data;
  put(CF_TEXT, global_of("x", 2));
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(bitmap)), 0u);
  EXPECT_EQ(GlobalSize(rows[0].data), 0u);
}

TEST_F(Clipboard, TextFormatsAreMadeFromEachOther) {
  // U+2603 has no place in code page 1252: it becomes "?".
  const char16_t wide[] = u"Gr\u00fc\u00dfe \u20ac \u2603";
  put(CF_UNICODETEXT, global_of(wide, sizeof wide));
  ASSERT_TRUE(OpenClipboard(HWND{}));
  std::vector<UINT> order;
  // 0 asks for the first format, and a returned 0 ends the walk. The format that was set comes
  // before the two made from it.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) order.push_back(f);
  EXPECT_EQ(order, (std::vector<UINT>{CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}));
  // The literal is split because the e would otherwise be read as part of the hex escape. Nine
  // characters and the terminator make 10 bytes.
  EXPECT_EQ(bytes_of(GetClipboardData(CF_TEXT)), std::string("Gr\xfc\xdf" "e \x80 ?", 10));
  EXPECT_EQ(bytes_of(GetClipboardData(CF_OEMTEXT)), std::string("Gr\x81\xe1" "e ? ?", 10));
  CloseClipboard();

  put(CF_TEXT, global_of("\x80 caf\xe9", 7));
  EXPECT_EQ(plat_clipboard_text(), u"\u20ac caf\u00e9");
  ASSERT_TRUE(OpenClipboard(HWND{}));
  HANDLE u = GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(u))), u"\u20ac caf\u00e9");
  GlobalUnlock(u);
  EXPECT_EQ(CountClipboardFormats(), 3);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
  CloseClipboard();
}

TEST_F(Clipboard, TheControlsTextSeamSharesTheStore) {
  plat_clipboard_set_text(u"from an edit");
  ASSERT_TRUE(OpenClipboard(HWND{}));
  EXPECT_EQ(bytes_of(GetClipboardData(CF_TEXT)), std::string("from an edit", 13));
  // Emptied by the Win32 call and then read through the text seam, which must see the same store.
  ASSERT_TRUE(EmptyClipboard());
  CloseClipboard();
  EXPECT_FALSE(plat_clipboard_has_text());
  EXPECT_EQ(plat_clipboard_text(), u"");
}

TEST_F(Clipboard, OneOpenerAtATime) {
  HWND first = make_handle<HWND>(0x10001), second = make_handle<HWND>(0x10002);
  EXPECT_EQ(SetClipboardData(CF_TEXT, global_of("x", 2)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);

  ASSERT_TRUE(OpenClipboard(first));
  EXPECT_TRUE(OpenClipboard(first));  // the holder may open again
  EXPECT_FALSE(OpenClipboard(second));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  BOOL other_thread = TRUE;
  // Even the holder's window is refused from another thread. The join comes first so that the
  // result is written before it is read.
  std::thread([&] { other_thread = OpenClipboard(first); }).join();
  EXPECT_FALSE(other_thread);
  EXPECT_EQ(GetOpenClipboardWindow(), first);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), first);
  ASSERT_TRUE(CloseClipboard());
  // Opening twice does not nest: the single close above already released the clipboard.
  EXPECT_FALSE(CloseClipboard());

  std::thread([&] {
    other_thread = OpenClipboard(second);
    CloseClipboard();
  }).join();
  EXPECT_TRUE(other_thread);
}

TEST(ClipboardFormats, RegisteredNamesShareIdsWithoutRegardToCase) {
  UINT a = RegisterClipboardFormatW(u"Rich Text Format");
  UINT b = RegisterClipboardFormatW(u"RICH TEXT FORMAT");
  UINT c = RegisterClipboardFormatW(u"Another");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  char16_t name[8];
  // A buffer of 8 units holds 7 characters and the terminator, so the name is cut to 7.
  EXPECT_EQ(GetClipboardFormatNameW(a, name, 8), 7);
  EXPECT_EQ(std::u16string(name), u"Rich Te");
  EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 8), 0);
}

}  // namespace
