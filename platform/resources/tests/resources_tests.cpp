// Module resources: the test program's own table (resources_tests.rc) and the
// tables of two test libraries that define string 1 differently.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/loader.h"
#include "platform/win32/resources.h"

namespace {

std::u16string load_string(HMODULE module, UINT id, int size = 256) {
  // The '#' filling makes the terminator check below meaningful: in a zeroed buffer a missing
  // terminator would go unnoticed.
  std::u16string buffer(size_t(size), u'#');
  int n = LoadStringW(module, id, buffer.data(), size);
  if (n <= 0) return u"<none>";
  EXPECT_EQ(buffer[size_t(n)], u'\0');
  return buffer.substr(0, size_t(n));
}

TEST(Resources, StringsOfTheProgram) {
  HMODULE self = GetModuleHandleW(nullptr);
  struct {
    UINT id;
    // String tables are stored in blocks of 16, string `id` being entry id % 16 of block id / 16 +
    // 1. So 15 is the last entry of block 1, 16 the first of block 2, and 4000 the first of block
    // 251.
    const char16_t* text;
  } const cases[] = {
      {1, u"Program"},
      {15, u"Last of the first block"},
      {16, u"First of the second block"},
      {4000, u"Gr\u00fc\u00dfe, \u2713 and \U0001F600"},
      {2, u"<none>"},     // a gap inside a block
      {17, u"<none>"},
      {65535, u"<none>"},  // no such block
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_string(self, c.id), c.text) << c.id;
    EXPECT_EQ(load_string(nullptr, c.id), c.text) << c.id;  // a null module is the program
  }
  // Cut to the buffer, terminated.
  EXPECT_EQ(load_string(self, 1, 4), u"Pro");
  // Size 0: a read-only pointer to the text and its whole length.
  const char16_t* text = nullptr;
  EXPECT_EQ(LoadStringW(self, 16, reinterpret_cast<LPWSTR>(&text), 0), 25);
  // Text in a string block is counted, not terminated, so the length has to be passed here.
  EXPECT_EQ(std::u16string(text, 25), u"First of the second block");
  SetLastError(0);
  EXPECT_EQ(LoadStringW(self, 3, nullptr, 10), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Resources, EachLibraryReadsItsOwnStrings) {
  using string_fn = int (*)(UINT, LPWSTR, int);
  HMODULE a = LoadLibraryW(u"ResTestA.dll");
  HMODULE b = LoadLibraryW(u"ResTestB.dll");
  ASSERT_NE(a, nullptr) << plat_load_error();
  ASSERT_NE(b, nullptr) << plat_load_error();
  // The plain name is found because the libraries export the function as extern "C".
  auto a_string = reinterpret_cast<string_fn>(GetProcAddress(a, "res_test_string"));
  auto b_string = reinterpret_cast<string_fn>(GetProcAddress(b, "res_test_string"));
  ASSERT_TRUE(a_string && b_string);
  char16_t buffer[64];
  // An assertion, since the buffer is uninitialised and must not be read if nothing was written.
  ASSERT_GT(a_string(1, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"Library A");
  ASSERT_GT(b_string(1, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"Library B");
  EXPECT_EQ(b_string(2, buffer, 64), 0);  // A's string 2 is not B's
  EXPECT_EQ(load_string(a, 2), u"Only in A");
  EXPECT_EQ(load_string(GetModuleHandleW(nullptr), 1), u"Program");

  // The table goes with the library and comes back with it.
  EXPECT_TRUE(FreeLibrary(a));
  // `a` now serves only as a key for the lookup, which must find nothing after the unload.
  EXPECT_EQ(load_string(a, 1), u"<none>");
  HMODULE again = LoadLibraryW(u"ResTestA.dll");
  // The checks below go on using `a`, which is valid only because the reload gives the same
  // handle.
  EXPECT_EQ(again, a);
  EXPECT_EQ(load_string(a, 1), u"Library A");
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(Resources, RawResourcesByNumberAndName) {
  HMODULE self = GetModuleHandleW(nullptr);
  struct {
    LPCWSTR type;
    LPCWSTR name;
    std::string bytes;
  } const cases[] = {
      {u"AVI", MAKEINTRESOURCEW(310), "RIFF-AVI-sample"},
      {u"avi", u"#310", "RIFF-AVI-sample"},  // types ignore case; "#n" is number n
      {u"FILE", u"notes", "Raw bytes of a FILE resource.\n"},
  };
  for (const auto& c : cases) {
    HRSRC found = FindResourceW(self, c.name, c.type);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(self, found);
    ASSERT_NE(loaded, nullptr);
    // The size must match first: the bytes carry no terminator, and the next line reads exactly
    // that many.
    ASSERT_EQ(SizeofResource(self, found), c.bytes.size());
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(loaded)), c.bytes.size()), c.bytes);
  }
  SetLastError(0);
  // The type exists and only the number is missing, hence the error about the name rather than the
  // type.
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(311), u"AVI"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // A name counts only within its type: "notes" exists under FILE, not under RT_RCDATA.
  EXPECT_EQ(FindResourceW(self, u"notes", RT_RCDATA), nullptr);
}

TEST(Resources, DialogTemplateWithItsIcon) {
  HMODULE self = GetModuleHandleW(nullptr);
  HWND dialog = CreateDialogParamW(self, MAKEINTRESOURCEW(200), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  char16_t text[32];
  GetWindowTextW(dialog, text, 32);
  EXPECT_EQ(std::u16string(text), u"Sample");
  HWND edit = GetDlgItem(dialog, 1000);
  ASSERT_NE(edit, nullptr);
  GetClassNameW(edit, text, 32);
  EXPECT_EQ(std::u16string(text), u"Edit");
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & WS_TABSTOP);
  HWND ok = GetDlgItem(dialog, IDOK);
  ASSERT_NE(ok, nullptr);
  // The low four bits of a button's style hold its kind; the rest are flags.
  EXPECT_EQ(GetWindowLongW(ok, GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  // The SS_ICON static shows the module's icon 300.
  HWND icon_static = GetWindow(edit, GW_HWNDNEXT);
  ASSERT_NE(icon_static, nullptr);
  // Comparing handles works because LoadIconW returns the same shared icon on each call.
  EXPECT_EQ(HICON(SendMessageW(icon_static, STM_GETICON, 0, 0)), LoadIconW(self, MAKEINTRESOURCEW(300)));
  // The dialog is modeless, so it ends with DestroyWindow, not EndDialog.
  DestroyWindow(dialog);
}

// The bitmap must not be selected into another device context during the call. It is deselected
// before the context goes, so the caller can delete it afterwards.
COLORREF pixel_of(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST(Resources, BitmapsIconsAndCursors) {
  HMODULE self = GetModuleHandleW(nullptr);
  HBITMAP bitmap = LoadBitmapW(self, MAKEINTRESOURCEW(301));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(pixel_of(bitmap, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(pixel_of(bitmap, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(pixel_of(bitmap, 0, 1), RGB(0, 0, 255));
  DeleteObject(bitmap);
  // With both sizes 0 and no LR_DEFAULTSIZE, the image keeps the size stored in the resource.
  HGDIOBJ image = LoadImageW(self, MAKEINTRESOURCEW(301), IMAGE_BITMAP, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixel_of(HBITMAP(image), 1, 1), RGB(0, 255, 0));
  DeleteObject(image);
  EXPECT_EQ(LoadBitmapW(self, MAKEINTRESOURCEW(300)), nullptr);  // an icon is no bitmap

  // The icon: shared, transparent where the picture says none.
  HICON icon = LoadIconW(self, MAKEINTRESOURCEW(300));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(300)), icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(300)), icon);  // shared: still there
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 4, 4};
  // White shows through wherever the icon is transparent, so the corner pixels tested below must
  // stay white.
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0x80));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0x80));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
  // The canvas has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);

  // The cursor keeps its hotspot; LoadImageW without LR_SHARED makes a copy.
  HCURSOR cursor = LoadCursorW(self, MAKEINTRESOURCEW(302));
  ASSERT_NE(cursor, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(HICON(cursor), &ii));
  EXPECT_FALSE(ii.fIcon);
  EXPECT_EQ(ii.xHotspot, 2u);
  EXPECT_EQ(ii.yHotspot, 3u);
  // GetIconInfo creates both bitmaps for the caller, who has to delete them.
  DeleteObject(ii.hbmMask);
  DeleteObject(ii.hbmColor);
  HGDIOBJ copy = LoadImageW(self, MAKEINTRESOURCEW(302), IMAGE_CURSOR, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(handle_id(copy), handle_id(cursor));
  EXPECT_TRUE(DestroyCursor(HCURSOR(copy)));
  EXPECT_EQ(LoadCursorW(self, MAKEINTRESOURCEW(300)), nullptr);  // an icon is no cursor
}

TEST(Resources, DamagedRegisteredResourcesFailCleanly) {
  // No module is loaded here: the handle is just a key under which the damaged entries are
  // registered.
  HMODULE fake = reinterpret_cast<HMODULE>(uintptr_t(0x5150));
  // A string block that claims more text than it holds.
  plat_resource_register(fake, RT_STRING, MAKEINTRESOURCEW(1), {0x20, 0x00, 'a', 0});
  EXPECT_EQ(load_string(fake, 0), u"<none>");
  // An icon whose image lies past the end, and a bitmap header alone.
  std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0};
  plat_resource_register(fake, RT_GROUP_ICON, MAKEINTRESOURCEW(1), icon);
  EXPECT_EQ(LoadIconW(fake, MAKEINTRESOURCEW(1)), nullptr);
  std::vector<uint8_t> dib(40, 0);
  // The header claims 32767 x 32767 pixels at 32 bits, close to 4 GiB, with no pixel data behind
  // it.
  dib[0] = 40, dib[4] = 0xFF, dib[5] = 0x7F, dib[8] = 0xFF, dib[9] = 0x7F, dib[12] = 1, dib[14] = 32;
  plat_resource_register(fake, RT_BITMAP, MAKEINTRESOURCEW(1), dib);
  EXPECT_EQ(LoadBitmapW(fake, MAKEINTRESOURCEW(1)), nullptr);
  // Drops the entries registered under the fake handle, so that later tests do not find them.
  plat_resource_forget_module(fake);
}

}  // namespace
