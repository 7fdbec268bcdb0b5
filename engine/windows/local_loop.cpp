// The local loop runs in the platform's modal-loop service, so that nested
// loops, quits and the headless responder behave as they do for dialogs.
#include "engine/windows/local_loop.h"

#include "platform/responder/responder.h"
#include "platform/window/modal_loop.h"

int32_t local_loop_value = 0;
bool local_loop_picked = false;

namespace {
plat_modal* running_loop = nullptr;
}

int32_t run_local_loop(HWND window, int32_t default_value, const char* kind, const std::function<void()>& start) {
  plat_modal loop;
  loop.window = window;
  loop.kind = kind ? kind : "local loop";
  loop.default_result = default_value;
  local_loop_picked = false;
  plat_modal* outer = running_loop;
  running_loop = &loop;
  plat_modal_enter(loop);
  if (start) start();
  const INT_PTR result = loop.ended ? loop.result : plat_modal_run(loop);
  plat_responder_loop_ended(loop);
  running_loop = outer;
  const bool picked = local_loop_picked;
  // The outer loop's pick, if any, was made before this one began.
  local_loop_picked = false;
  return picked ? local_loop_value : static_cast<int32_t>(result);
}

void end_local_loop(HWND, int32_t value) {
  local_loop_value = value;
  local_loop_picked = true;
  if (running_loop && !running_loop->ended) plat_modal_end(*running_loop, value);
}

bool local_loop_running() { return running_loop != nullptr; }
