// The fixed metrics and system colours.
#include <gtest/gtest.h>

#include "platform/win32/gdi.h"

// Metrics that do not depend on the screen size are compared with literal values. The last row
// gives an index that is not a metric, which must read as 0.
TEST(GdiMetrics, FixedTable) {
  struct row {
    int index, value;
  };
  const row rows[] = {
      {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CYCAPTION, 19}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1},
      {SM_CXDLGFRAME, 3}, {SM_CXFRAME, 4},    {SM_CXEDGE, 2},     {SM_CYMENU, 19},  {SM_CXICON, 32},
      {SM_CXSMICON, 16},  {SM_CYSMCAPTION, 15}, {SM_CXMIN, 112},  {SM_CXDOUBLECLK, 4}, {SM_XVIRTUALSCREEN, 0},
      {SM_CMONITORS, 1},  {9999, 0},
  };
  for (const row& r : rows) EXPECT_EQ(GetSystemMetrics(r.index), r.value) << r.index;
}

TEST(GdiMetrics, ScreenSizeIsSettable) {
  plat_set_screen_size(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  // The virtual screen follows the same setting, since a single monitor makes up the whole
  // desktop.
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 600);
  // The size belongs to no context and outlives the test, so the test ends by setting 1280 by
  // 1024, the size OneMonitorCoversTheScreen also leaves behind.
  plat_set_screen_size(1280, 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1280);
}

TEST(GdiMetrics, SystemColoursAndTheirStockBrushes) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  // An index outside the table reads as 0, which is also the value of black, so the result alone
  // cannot tell the two apart.
  EXPECT_EQ(GetSysColor(99), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_TRUE(face);
  // The two names are the same colour index. Equal handles show that the brush is shared between
  // calls instead of being made anew.
  EXPECT_EQ(face, GetSysColorBrush(COLOR_3DFACE));
  LOGBRUSH lb{};
  GetObjectW(face, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(212, 208, 200));
  // System colour brushes are not the caller's to delete, and the refusal keeps the shared handle
  // usable for others.
  EXPECT_FALSE(DeleteObject(face));
  EXPECT_FALSE(GetSysColorBrush(-1));
}

TEST(GdiMetrics, SystemParameters) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // The work area reaches the full screen width. It is compared with the metric because the width
  // can be changed.
  EXPECT_EQ(work.right, GetSystemMetrics(SM_CXSCREEN));
  LOGFONTW lf{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0));
  // A negative height asks for characters 11 pixels high, where a positive one would set the
  // height of the whole cell.
  EXPECT_EQ(lf.lfHeight, -11);
  NONCLIENTMETRICSW ncm{};
  // The structure must state its own size before the call, as that is how its layout is
  // recognised.
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(ncm.iScrollWidth, 16);
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
  // A size too small for the structure must fail, even though the buffer behind it is large
  // enough.
  ncm.cbSize = 12;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &ncm, 0));
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST(GdiMetrics, PalettesAreAcceptedAndChangeNothing) {
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  ASSERT_TRUE(pal);
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // The result is the palette selected before, so a non-null value means that a new context
  // already holds one.
  EXPECT_TRUE(SelectPalette(screen, pal, FALSE));
  EXPECT_EQ(RealizePalette(screen), 0u);
  // The palette is still selected into the screen context here, yet deletion succeeds, unlike for
  // a selected pen, brush or bitmap.
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_TRUE(DeleteObject(CreateHalftonePalette(screen)));
  // A logical palette must carry version 0x300; anything else makes creation fail.
  lp.palVersion = 0x200;
  EXPECT_FALSE(CreatePalette(&lp));
  DeleteDC(screen);
}

TEST(GdiMetrics, OneMonitorCoversTheScreen) {
  plat_set_screen_size(1024, 768);
  HMONITOR m = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
  ASSERT_TRUE(m);
  // x = 2000 is beyond the 1024 pixel width. The last argument decides what a miss yields: no
  // monitor here, the nearest one on the next line.
  EXPECT_FALSE(MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONEAREST), m);
  RECT off{-50, -50, -10, -10};
  EXPECT_FALSE(MonitorFromRect(&off, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(MonitorFromWindow(HWND{}, MONITOR_DEFAULTTOPRIMARY), m);
  MONITORINFOEXW info{};
  // The stated size is what tells the call that the larger MONITORINFOEXW was passed through the
  // MONITORINFO pointer.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(m, reinterpret_cast<MONITORINFO*>(&info)));
  EXPECT_EQ(info.rcMonitor.right, 1024);
  EXPECT_EQ(info.rcWork.bottom, 768);
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  int count = 0;
  // The callback is a plain function pointer, so the lambda captures nothing and reaches the
  // counter through the LPARAM. Returning TRUE asks for further monitors, so a second one would be
  // counted.
  EnumDisplayMonitors(HDC{}, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM data) -> BOOL {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
  }, LPARAM(&count));
  EXPECT_EQ(count, 1);
  DISPLAY_DEVICEW dev{};
  dev.cb = sizeof dev;
  EXPECT_TRUE(EnumDisplayDevicesW(nullptr, 0, &dev, 0));
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 1, &dev, 0));
  plat_set_screen_size(1280, 1024);
}

TEST(GdiMetrics, VersionIsTheNtFamily) {
  // The top bit is clear on the NT family, and the low byte holds the major version. Together with
  // the minor version checked below this makes 6.1.
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
  EXPECT_EQ(GetVersion() & 0xFF, 6u);
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMinorVersion, 1u);
}
