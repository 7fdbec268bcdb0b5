// Image lists: pictures cut from a strip with a mask bitmap or a mask
// colour, icons in and out, selection blending, and the drag image's
// recorded place.
#include <gtest/gtest.h>

#include "platform/tests/gdi_canvas.h"
#include "platform/win32/image_list.h"
#include "platform/win32/metrics.h"
#include "platform/win32/window.h"

namespace {

// Builds small bitmaps of one colour with a rectangle of another, puts them through image lists,
// and checks the drawn pixels. The first test covers both ways of masking. The second sends a
// picture out as an icon and back in, blends it as selected, and follows the recorded drag from
// beginning to end. Bitmaps and lists are freed by each test, since a list keeps its own pixels.
HBITMAP strip(int w, int h, COLORREF fill, RECT spot, COLORREF spot_colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, w, h};
  HBRUSH a = CreateSolidBrush(fill), b = CreateSolidBrush(spot_colour);
  FillRect(dc, &all, a);
  FillRect(dc, &spot, b);
  SelectObject(dc, old);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(dc);
  return bm;
}

TEST(ImageList, MasksFromABitmapOrAColourLeaveTheBackground) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  // Eight columns in a list of width 4 make two pictures, a red one and a blue one.
  HBITMAP pictures = strip(8, 4, RGB(255, 0, 0), RECT{4, 0, 8, 4}, RGB(0, 0, 255));
  // White marks transparency, so only columns 0 and 1 of the red picture are masked out.
  HBITMAP mask = strip(8, 4, RGB(0, 0, 0), RECT{0, 0, 2, 4}, RGB(255, 255, 255));
  EXPECT_EQ(ImageList_Add(list, pictures, mask), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HBITMAP keyed = strip(4, 4, RGB(0, 255, 0), RECT{0, 0, 4, 2}, RGB(255, 0, 255));
  // Two pictures are already there, so the first new index is 2.
  EXPECT_EQ(ImageList_AddMasked(list, keyed, RGB(255, 0, 255)), 2);

  gdi_test::canvas c(12, 4);
  ImageList_Draw(list, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
  ImageList_Draw(list, 1, c.dc(), 4, 0, ILD_TRANSPARENT);
  // ILD_NORMAL would fill with the list's background, but none was set, so the masked half still
  // shows the canvas.
  ImageList_Draw(list, 2, c.dc(), 8, 0, ILD_NORMAL);
  // Picture 0: its first two columns masked out; picture 1: opaque; picture
  // 2: its magenta top half transparent.
  EXPECT_EQ(c.picture(), (std::vector<std::string>{"..rrbbbb....", "..rrbbbb....", "..rrbbbbgggg", "..rrbbbbgggg"}));
  DeleteObject(pictures);
  DeleteObject(mask);
  DeleteObject(keyed);
  ImageList_Destroy(list);
}

TEST(ImageList, IconsRoundTripAndTheDragImageIsRecorded) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  // The left eight columns are in the key colour, so x = 2 below is in the transparent half and x
  // = 12 in the red one.
  HBITMAP red = strip(16, 16, RGB(255, 0, 0), RECT{0, 0, 8, 16}, RGB(255, 0, 255));
  ImageList_AddMasked(list, red, RGB(255, 0, 255));
  HICON icon = ImageList_GetIcon(list, 0, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  gdi_test::canvas c(16, 16);
  ImageList_Draw(list, 1, c.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(c.at(2, 2), RGB(255, 255, 255));  // transparent half kept
  EXPECT_EQ(c.at(12, 2), RGB(255, 0, 0));
  // Selected: blended halfway with the highlight colour.
  ImageList_Draw(list, 1, c.dc(), 0, 0, ILD_SELECTED);
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  // Pure red has no green or blue, so those channels are simply half the highlight's.
  EXPECT_EQ(c.at(12, 2), RGB((255 + GetRValue(h)) / 2, GetGValue(h) / 2, GetBValue(h) / 2));

  EXPECT_TRUE(ImageList_BeginDrag(list, 0, 3, 3));
  EXPECT_TRUE(ImageList_DragEnter(nullptr, 10, 20));
  EXPECT_TRUE(ImageList_DragMove(30, 40));
  POINT at{};
  bool shown = false;
  ASSERT_TRUE(plat_image_list_drag_state(nullptr, &at, &shown));
  // The place is the one from ImageList_DragMove, not from entering; moving also leaves the image
  // shown.
  EXPECT_EQ(at.x, 30);
  EXPECT_TRUE(shown);
  ImageList_EndDrag();
  // With no drag left the answer is false, even though nothing is asked for.
  EXPECT_FALSE(plat_image_list_drag_state(nullptr, nullptr, nullptr));
  DestroyIcon(icon);
  DeleteObject(red);
  ImageList_Destroy(list);
}

}  // namespace
