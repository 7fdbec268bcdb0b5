#pragma once
// Status reporting: requests to show up to two lines of progress text in the
// work-in-progress window (class "Trevik_wip", with a stop button), the
// start-up splash in the same window, and the pump that long operations call
// to keep the windows alive. Requests queue (at most 10) and are processed in
// order. Codes -1 to -3 are shown at most every 100 ms; a pump within 20 ms
// of the last one does nothing. Times come from the platform's clock, so a
// test's manual clock drives the throttles.
#include <cstdarg>
#include <string>

#include "platform/win32/window.h"

constexpr int STATUS_CLEAR = 0;
constexpr int STATUS_LINE1 = 1;
constexpr int STATUS_STOPPABLE = -1;
constexpr int STATUS_STOPPABLE_LINE2 = -2;
constexpr int STATUS_STOPPABLE_UNTIMED = -3;
constexpr int STATUS_SPLASH = 10;
constexpr int STATUS_CLOSE_SPLASH = -10;
constexpr int STATUS_PAUSE = -25;
constexpr int STATUS_RESUME = -26;
constexpr int STATUS_PUMP = -100;

constexpr int STATUS_QUEUE_SIZE = 10;
constexpr unsigned STATUS_UPDATE_MS = 100;
constexpr unsigned STATUS_PUMP_MS = 20;
constexpr int WIP_STOP_BUTTON_ID = 2;

// Bits of engine_status_flags this module keeps.
constexpr uint32_t STATUS_FLAG_PENDING = 1;   // requests waiting, or a live-output refresh put off
constexpr uint32_t STATUS_FLAG_STARTED = 2;   // start-up finished; the next pump closes the splash

// (progress_status itself is declared with the foundation's seams, in
// ui_questions.h; this is the window layer's answer to it.)
int window_progress_status(int code, const char* format, va_list args);
// The same request, dropped while an interactive simulation is active.
int status_text_idle(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
int window_status_text_idle(int code, const char* format, va_list args);
// The two halves of a request: queue it with its formatted text, and
// process the oldest queued request.
void post_status(const char* format, va_list args, int code);
void process_status_request();

LRESULT wip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// What the status display shows now.
struct status_display {
  HWND window;
  int mode;  // 0 hidden, 1 progress window, 10 splash
  bool stop_shown;
  std::string line1, line2;
  int queued;
};
status_display status_display_now();
// Destroys the window and forgets every request, text and time (the
// engine's end; tests start from here).
void reset_status_display();

// Links to the layers above, each may be unset: what the stop button and
// Ctrl+C do (the run layer sets its stop request), whether an interactive
// simulation is active (status_text_idle is then dropped), and overrides of
// the live outputs (whether any exist, their redraw when a status is
// cleared, their refresh in place of a shown status; unset: the live list).
extern void (*wip_stop_action)();
extern bool (*status_interactive_active)();
extern bool (*status_live_outputs_exist)();
extern void (*status_redraw_live_outputs)();
extern void (*status_refresh_live_outputs)();
