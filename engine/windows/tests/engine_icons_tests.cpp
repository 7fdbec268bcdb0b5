// The engine library's own icons: every group by number and by name, the
// window classes registered with theirs, and the icons as they are drawn.
#include <gtest/gtest.h>

#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/icons.h"
#include "tests/support/golden_image.h"

namespace {

// Checks the engine's icon loaders, the window classes that carry the icons, and the pixels the
// icons produce. The fixture adds nothing to its base, and no test relies on another: each loads
// the icons it needs and destroys them, and the class test unregisters what it registered. The
// first two tests ask whether an icon exists, the last compares all seven with a stored picture.
class engine_icons : public window_test::fixture {};

TEST_F(engine_icons, EveryGroupLoadsAndOthersGiveNone) {
  for (int number : {1, 2, 3, 7, 8}) {
    SCOPED_TRACE(number);
    HICON icon = engine_icon(number);
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, 32);
    // GetIconInfo hands out its own copies of both bitmaps, so they are deleted apart from the
    // icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  for (const char* name : {"AAAA_ICON", "TOOLSET_ARROW_ICON"}) {
    HICON icon = engine_icon_named(name);
    EXPECT_TRUE(icon) << name;
    if (icon) DestroyIcon(icon);
  }
  // 4 falls in the gap between the groups 3 and 7.
  EXPECT_FALSE(engine_icon(4));
  EXPECT_FALSE(engine_icon(0));
  EXPECT_FALSE(engine_icon_named("NO_SUCH_ICON"));
}

TEST_F(engine_icons, ApplicationAndSketchClassesCarryTheirIcons) {
  ASSERT_EQ(register_window_classes(), 1);
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Trevik_application", &wc));
  EXPECT_TRUE(wc.hIcon);
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Trevik_sketch_parent", &wc));
  EXPECT_TRUE(wc.hIcon);
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Trevik_text", &wc));
  EXPECT_FALSE(wc.hIcon);
  unregister_window_classes();
}

TEST_F(engine_icons, DrawnIconsMatchTheirGolden) {
  // The seven icons side by side on grey, transparent parts showing it.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would give another one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 7 * 36, 36);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 7 * 36, 36};
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  HICON icons[] = {engine_icon(1), engine_icon(2), engine_icon(3), engine_icon(7), engine_icon(8),
                   engine_icon_named("AAAA_ICON"), engine_icon_named("TOOLSET_ARROW_ICON")};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(icons[i]) << i;
    // Cells are 36 pixels wide with a margin of 2 around each icon: icon 3 starts at 2 + 108 =
    // 110.
    DrawIconEx(dc, 2 + 36 * i, 2, icons[i], 32, 32, 0, nullptr, DI_NORMAL);
    DestroyIcon(icons[i]);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(delvo_test::matches_golden(bitmap, "engine_icons"));
  DeleteObject(bitmap);
}

}  // namespace
