// CMemDC on a small memory bitmap: off screen nothing reaches the target
// until the object goes, then the painted rectangle arrives in one piece
// over the target's background colour; without off-screen painting the
// drawing goes straight to the target.
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/afx_memdc.h"
#include "platform/framework/afxwin.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

// A 20 x 20 white target whose background colour is blue.
struct target {
  CDC dc;
  HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
  HGDIOBJ old;
  target() {
    dc.Attach(CreateCompatibleDC(HDC{}));
    old = ::SelectObject(dc, bitmap);
    dc.FillSolidRect(0, 0, 20, 20, WHITE);
    dc.SetBkColor(BLUE);
  }
  ~target() {
    ::SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc.Detach());
  }
  std::vector<COLORREF> at(std::initializer_list<POINT> points) {
    std::vector<COLORREF> out;
    for (POINT p : points) out.push_back(dc.GetPixel(p.x, p.y));
    return out;
  }
};

TEST(CMemDC, OffScreenPaintingArrivesWhenTheContextGoes) {
  target t;
  const CRect area(5, 5, 15, 15);
  {
    CMemDC mem(&t.dc, &area);
    EXPECT_TRUE(mem.IsOffScreen());
    // Logical coordinates are the target's.
    mem.FillSolidRect(8, 8, 2, 2, RED);
    EXPECT_EQ(t.at({{9, 9}, {6, 6}}), (std::vector<COLORREF>{WHITE, WHITE}));
  }
  EXPECT_EQ(t.at({{9, 9}, {6, 6}, {14, 14}, {2, 2}, {15, 15}}),
            (std::vector<COLORREF>{RED, BLUE, BLUE, WHITE, WHITE}));
}

TEST(CMemDC, WithoutOffScreenPaintingTheTargetIsDrawnAtOnce) {
  target t;
  const CRect area(5, 5, 15, 15);
  {
    CMemDC mem(&t.dc, &area, FALSE);
    EXPECT_FALSE(mem.IsOffScreen());
    mem.FillSolidRect(8, 8, 2, 2, RED);
    EXPECT_EQ(t.at({{9, 9}, {6, 6}, {2, 2}}), (std::vector<COLORREF>{RED, BLUE, WHITE}));
  }
  // The borrowed context is the target's still.
  EXPECT_TRUE(t.dc.GetSafeHdc() != nullptr);
  EXPECT_EQ(t.dc.GetPixel(9, 9), RED);
}

}  // namespace
