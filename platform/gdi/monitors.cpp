// The one monitor and the system version.
#include "platform/win32/monitors.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/metrics.h"

namespace {

// The monitor's handle: a constant that is never a window or drawing id.
HMONITOR the_monitor() { return make_handle<HMONITOR>(0x7E000001u); }

// Built anew on each call, so a size set through plat_set_screen_size shows up in the next query.
RECT screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Right and bottom edges are exclusive: a rectangle starting at x = 1280 does not touch a screen
// 1280 wide.
bool touches(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// With a single monitor, the nearest and the primary are the same one, so the flags matter only
// for something off the screen.
HMONITOR pick(bool on_screen, DWORD flags) {
  return on_screen || flags != MONITOR_DEFAULTTONULL ? the_monitor() : HMONITOR{};
}

}  // namespace

HMONITOR MonitorFromWindow(HWND, DWORD flags) {
  // Windows live on the desktop; whether one is off-screen is not asked.
  return pick(true, flags);
}

HMONITOR MonitorFromRect(const RECT* r, DWORD flags) {
  if (!r) return HMONITOR{};
  return pick(touches(*r, screen()), flags);
}

HMONITOR MonitorFromPoint(POINT p, DWORD flags) {
  const RECT s = screen();
  return pick(p.x >= s.left && p.x < s.right && p.y >= s.top && p.y < s.bottom, flags);
}

BOOL GetMonitorInfoW(HMONITOR m, MONITORINFO* info) {
  // cbSize tells which of the two structures the caller passed, so it must match one of them
  // exactly.
  if (m != the_monitor() || !info ||
      (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = screen();
  info->rcWork = screen();
  info->dwFlags = MONITORINFOF_PRIMARY;
  // szDevice lies beyond the end of a plain MONITORINFO, so it is written only when the size shows
  // there is room for it.
  if (info->cbSize == sizeof(MONITORINFOEXW))
    std::memcpy(reinterpret_cast<MONITORINFOEXW*>(info)->szDevice, u"\\\\.\\DISPLAY1", sizeof u"\\\\.\\DISPLAY1");
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  RECT r = screen();
  if (clip) {
    // A clip that misses the screen is a success with no callback.
    if (!touches(*clip, r)) return TRUE;
    // The callback gets the overlap: a clip of (-100, 50, 200, 2000) on a 1280 x 1024 screen
    // becomes (0, 50, 200, 1024).
    r = RECT{std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
             std::min(r.bottom, clip->bottom)};
  }
  proc(the_monitor(), HDC{}, &r, data);
  return TRUE;
}

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* out, DWORD) {
  // Failing for index 1 and up is what ends a caller's loop over the devices.
  if (device || index != 0 || !out || out->cb < sizeof(DISPLAY_DEVICEW)) return FALSE;
  // Kept aside because the memset below clears the caller's size field too.
  const DWORD cb = out->cb;
  std::memset(out, 0, sizeof *out);
  out->cb = cb;
  std::memcpy(out->DeviceName, u"\\\\.\\DISPLAY1", sizeof u"\\\\.\\DISPLAY1");
  std::memcpy(out->DeviceString, u"Headless display", sizeof u"Headless display");
  out->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  return TRUE;
}

// Major version in the low byte, minor in the next, build in the high word; the numbers must agree
// with those in GetVersionExW.
DWORD GetVersion() { return 6u | (1u << 8) | (7601u << 16); }

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}
