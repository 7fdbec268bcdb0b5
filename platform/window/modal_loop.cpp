// The modal-loop service (see modal_loop.h).
#include "platform/window/modal_loop.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/win32/input.h"
#include "platform/window/window_state.h"

namespace {

thread_local std::vector<plat_modal*> loops;
std::mutex responder_mu;
plat_modal_responder the_responder;

plat_modal_responder responder() {
  std::lock_guard<std::mutex> g(responder_mu);
  return the_responder;
}

void leave(plat_modal& loop) {
  loops.erase(std::remove(loops.begin(), loops.end(), &loop), loops.end());
  loop.entered = false;
}

// A responder that keeps saying "acted" without anything happening would
// spin; after this many idle answers in a row the loop ends.
constexpr int max_idle_rounds = 100000;

}  // namespace

namespace plat_win {
void modal_window_dying(HWND hwnd) {
  // A loop whose window is destroyed without an end cannot be answered any
  // more: it ends with its default result.
  for (plat_modal* m : loops)
    if (m->window == hwnd && !m->ended) plat_modal_end(*m, m->default_result);
}
}  // namespace plat_win

void plat_set_modal_responder(plat_modal_responder r) {
  std::lock_guard<std::mutex> g(responder_mu);
  the_responder = std::move(r);
}

void plat_modal_enter(plat_modal& loop) {
  if (loop.entered) return;
  loop.entered = true;
  loops.push_back(&loop);
  loop.depth = int(loops.size());
}

INT_PTR plat_modal_run(plat_modal& loop) {
  plat_modal_enter(loop);
  bool disabled_owner = false;
  if (!loop.ended && loop.owner && IsWindowEnabled(loop.owner)) {
    EnableWindow(loop.owner, FALSE);
    disabled_owner = true;
  }
  int idle_rounds = 0;
  while (!loop.ended) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      idle_rounds = 0;
      if (msg.message == WM_QUIT) {
        loop.quit = true;
        plat_modal_end(loop, loop.default_result);
        PostQuitMessage(int(msg.wParam));  // the loop outside ends too
        break;
      }
      if (loop.filter && loop.filter(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (plat_win::paint_check_idle()) continue;
    if (loop.owner && IsWindow(loop.owner)) SendMessageW(loop.owner, WM_ENTERIDLE, 0, LPARAM(loop.window));
    if (loop.ended) break;
    plat_idle_answer answer = plat_idle_answer::none;
    try {
      if (loop.on_idle) {
        answer = loop.on_idle(loop);
      } else if (auto r = responder()) {
        answer = r(loop);
      }
    } catch (...) {
      // A failing answer ends the loop with its default, owner enabled again.
      std::fprintf(stderr, "modal loop (%s): the responder failed\n", loop.kind);
      answer = plat_idle_answer::none;
    }
    if (loop.ended) break;
    // On a display the user answers what nothing else did: the loop waits
    // for input instead of ending.
    if (answer == plat_idle_answer::none && plat_win::presenter()) answer = plat_idle_answer::wait;
    if (answer == plat_idle_answer::acted && ++idle_rounds < max_idle_rounds) continue;
    if (answer == plat_idle_answer::wait) {
      WaitMessage();
      continue;
    }
    if (idle_rounds >= max_idle_rounds)
      std::fprintf(stderr, "modal loop (%s): the responder acted %d times with no effect\n", loop.kind, idle_rounds);
    plat_modal_end(loop, loop.default_result);
  }
  if (disabled_owner && IsWindow(loop.owner)) EnableWindow(loop.owner, TRUE);
  leave(loop);
  return loop.result;
}

void plat_modal_end(plat_modal& loop, INT_PTR result) {
  if (loop.ended) return;
  loop.ended = true;
  loop.result = result;
}

bool plat_modal_end(HWND window, INT_PTR result) {
  for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
    if ((*it)->window == window && !(*it)->ended) {
      plat_modal_end(**it, result);
      return true;
    }
  }
  return false;
}

plat_modal* plat_modal_current() { return loops.empty() ? nullptr : loops.back(); }

int plat_modal_depth() { return int(loops.size()); }
