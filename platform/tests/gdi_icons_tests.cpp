// Icons and cursors.
#include <gtest/gtest.h>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;

TEST(GdiIcons, StockCursorsAndIconsAreShared) {
  HCURSOR arrow = LoadCursorW(HINSTANCE{}, IDC_ARROW);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow, LoadCursorW(HINSTANCE{}, IDC_ARROW));
  for (LPCWSTR id : {IDC_WAIT, IDC_CROSS, IDC_SIZENS, IDC_SIZEWE, IDC_SIZEALL, IDC_SIZENWSE, IDC_SIZENESW, IDC_HAND,
                     IDC_NO, IDC_IBEAM})
    EXPECT_TRUE(LoadCursorW(HINSTANCE{}, id));
  EXPECT_FALSE(LoadCursorW(HINSTANCE{}, MAKEINTRESOURCEW(1000)));
  EXPECT_TRUE(LoadIconW(HINSTANCE{}, IDI_ERROR));
  EXPECT_TRUE(DestroyCursor(arrow));  // stock: nothing happens
  EXPECT_EQ(arrow, LoadCursorW(HINSTANCE{}, IDC_ARROW));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  // A stock shape is drawn when first looked at, whole: the cross is 32 by
  // 32 with its hotspot in the middle.
  ICONINFO cross{};
  ASSERT_TRUE(GetIconInfo(LoadCursorW(HINSTANCE{}, IDC_CROSS), &cross));
  EXPECT_EQ(cross.xHotspot, 15u);
  EXPECT_EQ(cross.yHotspot, 15u);
  BITMAP shape{};
  ASSERT_TRUE(GetObjectW(cross.hbmMask, sizeof shape, &shape));
  EXPECT_EQ(shape.bmWidth, 32);
  EXPECT_EQ(shape.bmHeight, 32);
  DeleteObject(cross.hbmMask);
  DeleteObject(cross.hbmColor);
  // Icons are not drawing objects.
  EXPECT_FALSE(DeleteObject(make_handle<HGDIOBJ>(handle_id(arrow))));
}

TEST(GdiIcons, MaskAndImageCombineWithTheBackground) {
  // 2x1: the left pixel transparent (mask white, image black), the right
  // one opaque red (mask black).
  canvas mask(2, 1, RGB(255, 255, 255)), image(2, 1, RGB(0, 0, 0));
  SetPixel(mask.dc(), 1, 0, RGB(0, 0, 0));
  SetPixel(image.dc(), 1, 0, RGB(255, 0, 0));
  ICONINFO info{TRUE, 0, 0, mask.bitmap(), image.bitmap()};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_TRUE(icon);
  canvas c(4, 2, RGB(0, 0, 255));
  ASSERT_TRUE(DrawIconEx(c.dc(), 1, 0, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_EQ(c.picture()[0], "bbrb");
  // Stretched to 4x2.
  DrawIconEx(c.dc(), 0, 0, icon, 4, 2, 0, HBRUSH{}, DI_NORMAL);
  EXPECT_EQ(c.picture()[1], "bbrr");
  HICON copy = CopyIcon(icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_TRUE(DrawIcon(c.dc(), 0, 0, copy));
  EXPECT_TRUE(DestroyIcon(copy));
  // Mismatched sizes and a missing mask are refused.
  canvas small(1, 1);
  ICONINFO bad{TRUE, 0, 0, small.bitmap(), image.bitmap()};
  EXPECT_FALSE(CreateIconIndirect(&bad));
  ICONINFO none{TRUE, 0, 0, HBITMAP{}, image.bitmap()};
  EXPECT_FALSE(CreateIconIndirect(&none));
}
