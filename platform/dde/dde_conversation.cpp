// Starting conversations and waiting for answers. Every peer is a window of
// this process, so the initiate is a send to each top-level window, and a
// client waiting for an answer must keep dispatching: the answer is a
// message posted to its own thread.
#include <vector>

#include "platform/time/clock.h"
#include "platform/win32/dde.h"
#include "platform/window/pump.h"

namespace {

BOOL collect(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

bool is_set(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

int plat_dde_initiate(HWND client, ATOM application, ATOM topic) {
  std::vector<HWND> windows;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
  int asked = 0;
  for (HWND window : windows) {
    // A window destroyed by an earlier answer is skipped.
    if (window == client || !IsWindow(window)) continue;
    SendMessageW(window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(application, topic));
    ++asked;
  }
  return asked;
}

DWORD plat_dde_wait(HANDLE event, DWORD limit_ms) {
  const uint64_t start = GetTickCount64();
  for (;;) {
    if (is_set(event)) return WAIT_OBJECT_0;
    pump_until_idle();
    if (is_set(event)) return WAIT_OBJECT_0;
    const uint64_t waited = GetTickCount64() - start;
    if (waited >= limit_ms) return WAIT_TIMEOUT;
    // Nothing to dispatch: a worker may still set the event or post.
    Sleep(1);
  }
}
