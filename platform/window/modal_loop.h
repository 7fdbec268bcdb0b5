#pragma once
// The modal-loop service: every modal thing (dialogs, message boxes, pop-up
// menus, property sheets, trackers, the engine's local loops) runs its loop
// here. The loop disables the owner and enables it again at the end, nests
// to any depth, passes WM_QUIT on to the loops outside it (it ends and
// re-posts the quit), and may be ended before it starts (EndDialog from
// WM_INITDIALOG). Headless, a loop whose queue runs empty asks its own idle
// handler or else the installed responder; when neither acts, it ends with
// its default result: it never spins. With a presenter installed (a real
// display), a loop that nothing answers waits for the user's input instead.
#include <functional>
#include <string>

#include "platform/win32/window.h"

enum class plat_idle_answer {
  acted,  // something was done (an answer given, a message posted): look at the queue again
  wait,   // wait for a message (another thread will post or send one)
  none,   // nothing to do: the loop ends with its default result
};

struct plat_modal {
  HWND window = nullptr;       // the modal window; plat_modal_end finds the loop by it
  HWND owner = nullptr;        // disabled while the loop runs
  const char* kind = "";       // "dialog", "message box", "menu", ... for the responder
  INT_PTR default_result = 0;  // the result when nothing answers (or a quit ends the loop)
  // What the responder matches and records beside the window's caption: the
  // template or resource number (0 none), the module that owns it, and the
  // message text of a box.
  int template_id = 0;
  const char* module = "";
  std::u16string text;
  // What the loop ended with, for the record, where its kind names a
  // choice (a colour dialog's colour); set by its owner before it reports
  // the end.
  std::u16string chosen;
  // Set by the responder once it has handled this loop, so it acts once.
  bool answered = false;
  // Takes a message before it is dispatched (IsDialogMessage); true: consumed.
  std::function<bool(MSG&)> filter;
  // For a loop that ends with a choice (a menu's command): why `choice`
  // cannot be chosen now (absent, greyed), empty when it can. The
  // responder asks before it chooses.
  std::function<std::string(INT_PTR)> check_choice;
  // For a loop that ends with an entry picked (a drop-down palette): where
  // entry `choice` shows, on the screen (empty when it shows none). The
  // responder picks by a click there.
  std::function<RECT(INT_PTR)> choice_rect;
  // The loop's own idle handling; without it the installed responder answers.
  std::function<plat_idle_answer(plat_modal&)> on_idle;

  // State, kept by the service.
  bool ended = false;
  bool quit = false;  // ended by WM_QUIT (re-posted for the loop outside)
  INT_PTR result = 0;
  int depth = 0;  // 1 for the outermost loop
  bool entered = false;
};

using plat_modal_responder = std::function<plat_idle_answer(plat_modal&)>;
// The scripted responder installs itself here (null removes it).
void plat_set_modal_responder(plat_modal_responder responder);

// Registers the loop with the calling thread before its window is
// initialised, so that an end during initialisation is kept.
void plat_modal_enter(plat_modal& loop);
// Runs the loop (entering it first if needed) until it ends; its result.
INT_PTR plat_modal_run(plat_modal& loop);
// Ends a loop: the innermost running one whose window is `window`. False
// when there is none.
bool plat_modal_end(HWND window, INT_PTR result);
void plat_modal_end(plat_modal& loop, INT_PTR result);
// The calling thread's innermost loop (null when none) and the depth.
plat_modal* plat_modal_current();
int plat_modal_depth();
