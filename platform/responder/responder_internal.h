#pragma once
// The responder's own services shared by its files: the record with its
// rules (responder_store.cpp) and the modal-loop hook (responder_hook.cpp).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"

// Records `event` and, when `match` is set, finds the first matching rule
// (newest first), using up one of its `times`. The serial names the record
// for later updates, whatever happens to the log meanwhile.
struct plat_responder_pick {
  uint64_t serial = 0;
  bool matched = false;
  std::vector<plat_ui_action> actions;
};
plat_responder_pick plat_responder_record(plat_ui_event event, bool match);
// Changes a record in place (under the lock: `change` must not call out).
void plat_responder_update(uint64_t serial, const std::function<void(plat_ui_event&)>& change);
// Tells the event hook that the record's thing has ended (not under the
// lock).
void plat_responder_tell_ended(uint64_t serial);
// Puts the record on the list of unanswered template dialogs.
void plat_responder_mark_unanswered(uint64_t serial);
// Installs the hook once per process.
void plat_responder_ensure_installed();

// What a rule does to a dialog-like loop (responder_actions.cpp). Each returns
// a note when it could not do it (empty when it did).
std::string plat_responder_act_on_dialog(plat_modal& loop, const plat_ui_action& action);
// EndDialog when the window is a dialog, else the loop's own end.
void plat_responder_end_dialog(plat_modal& loop, INT_PTR id);
// The dialog's default push button (DM_GETDEFID), else IDOK.
int plat_responder_default_id(HWND dialog);
// Presses button `id` of the dialog: BM_CLICK on the item, or WM_COMMAND
// (id, BN_CLICKED) to the dialog when it has no such item.
void plat_responder_press(HWND dialog, int id);

// Acting as a user (responder_input.cpp). The item a rule names: the
// dialog's own, else the shown one inside its pages or panes.
HWND plat_responder_find_item(HWND dialog, int id);
// Whether a user could reach item `id`: empty, with the item and its centre
// on the screen, else why not ("item 1009 hidden", "item 4 covered by 1530").
std::string plat_responder_reach(HWND dialog, int id, HWND* item, POINT* centre);
// Handles what injected input caused, as `loop` handles its messages.
void plat_responder_settle(plat_modal& loop);
void plat_responder_click_at(plat_modal& loop, POINT at);
void plat_responder_keys(plat_modal& loop, std::initializer_list<UINT> held, UINT vk);
// Clicks into the item, selects all it holds and types `text` over it; a
// note when it could not.
std::string plat_responder_type_into(plat_modal& loop, HWND dialog, int id, const std::u16string& text);
// Chooses entry `index` (or the one reading `text`) of a list or combo box
// as a user does: the entry clicked (a combo box dropped first), or reached
// with the arrow keys when out of sight.
std::string plat_responder_choose(plat_modal& loop, HWND dialog, int id, int index, const std::u16string& text);
// Records a failure (a rule that could not act, a lint fault): `what` names
// the loop, `why` the item and the reason. In strict mode the installed
// failure hook hears it.
void plat_responder_record_failure(const std::string& what, const std::string& why);

// The strict responder's judgements of layouts (responder_layout.cpp), per
// top-level dialog `root`: what the lint found (`lint`) that was not
// reported for it before is a failure under `name`, and the pages shown
// now count as judged.
void plat_responder_judge_layout(HWND root, const std::string& name, const std::vector<std::string>& lint);
// Lints `root` when it shows a page no judgement saw, as above.
void plat_responder_judge_new_pages(HWND root, const std::string& name);
// Forgets one dialog's judgements (its loop ended), or every one (the log
// cleared).
void plat_responder_forget_layout(HWND root);
void plat_responder_forget_layouts();
