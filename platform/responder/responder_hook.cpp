// The responder as the modal-loop service's hook. A loop that idles is looked
// up (kind, caption, template, module, text), recorded once, and answered by
// the first matching rule once. What follows, per kind:
//   - message boxes: a pressed or answered id ends the box when it is one of
//     its buttons, else the box ends with its default (noted);
//   - dialogs and property sheets: the actions go through the dialog's own
//     messages; without a rule the default push button is pressed, or in
//     strict mode the dialog ends with IDCANCEL and is listed as unanswered;
//   - hooked colour and font dialogs: the same, except that a pick
//     (pick_colour, pick_font) is put into the dialog's controls and then
//     OK is pressed, and that without a rule, or when the dialog is still
//     open after its rule, it is cancelled (its default result) in either
//     mode, as the windowless common dialogs are;
//   - menus and drop-downs end with the chosen command or entry.
// A loop still running after its rule acted gets one more idle round (its
// messages are handled), then ends as if unanswered after all: a box with
// its default button, a dialog by pressing its default push button (and, if
// that does not end it, with that button's id).
// In strict mode a dialog, sheet or windowed picker is linted once it is set
// up (when it first idles), and again when a page set in it, or in a
// modeless dialog or sheet, shows a page for the first time (a change of
// tab); each fault is a failure like a rule that could not act, once: a
// test fails on a dialog a user would see laid out wrong.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/dialogs/dialog_lint.h"
#include "platform/dialogs/page_shown.h"
#include "platform/responder/responder_internal.h"
#include "platform/text/unicode.h"
#include "platform/win32/thread.h"
#include "platform/window/presenter.h"

namespace {

enum class phase {
  fresh,           // recorded, nothing done yet
  acted,           // the rule's actions ran; one idle round given
  pressed_default  // the default button was pressed; the next idle ends the loop
};

struct open_loop {
  const plat_modal* loop = nullptr;
  HWND window = nullptr;
  int depth = 0;
  bool recorded = false;
  uint64_t serial = 0;
  phase step = phase::fresh;
  bool is_box = false;
  std::vector<int> buttons;
  UINT icon = 0;
  INT_PTR fallback = 0;
  std::string name;  // as recorded (name_loop)
};

// The loops of this thread that the responder knows, outermost first.
thread_local std::vector<std::shared_ptr<open_loop>> open_loops;

bool same_loop(const open_loop& o, const plat_modal& loop) {
  return o.loop == &loop && o.window == loop.window && o.depth == loop.depth;
}

// Loops deeper than `loop`, or at its depth but not it, have ended unseen.
void forget_ended(const plat_modal& loop) {
  std::erase_if(open_loops, [&](const std::shared_ptr<open_loop>& o) {
    return o->depth > loop.depth || (o->depth == loop.depth && !same_loop(*o, loop));
  });
}

std::shared_ptr<open_loop> find_loop(const plat_modal& loop) {
  for (auto& o : open_loops)
    if (same_loop(*o, loop)) return o;
  return nullptr;
}

std::shared_ptr<open_loop> find_or_add(const plat_modal& loop) {
  forget_ended(loop);
  if (auto o = find_loop(loop)) return o;
  auto o = std::make_shared<open_loop>();
  o->loop = &loop;
  o->window = loop.window;
  o->depth = loop.depth;
  open_loops.push_back(o);
  return o;
}

bool is_box_kind(const char* kind) {
  return std::strcmp(kind, PLAT_UI_MESSAGE_BOX) == 0 || std::strcmp(kind, PLAT_UI_OVERWRITE) == 0;
}
bool is_dialog_kind(const char* kind) {
  return std::strcmp(kind, PLAT_UI_DIALOG) == 0 || std::strcmp(kind, PLAT_UI_PROPERTY_SHEET) == 0;
}
// The colour and font dialogs run as windows when hooked: their rules act
// through the dialog, a pick ends with OK, and anything else cancels.
bool is_picker_kind(const char* kind) {
  return std::strcmp(kind, PLAT_UI_COLOUR) == 0 || std::strcmp(kind, PLAT_UI_FONT) == 0;
}
bool is_choice_kind(const char* kind) {
  return std::strcmp(kind, PLAT_UI_MENU) == 0 || std::strcmp(kind, PLAT_UI_DROPDOWN) == 0;
}

std::u16string window_text(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return {};
  int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::u16string text(size_t(n) + 1, u'\0');
  int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

plat_ui_event describe(const plat_modal& loop, const open_loop& o) {
  plat_ui_event e;
  e.kind = loop.kind ? loop.kind : "";
  e.caption = window_text(loop.window);
  e.text = loop.text;
  e.template_id = loop.template_id;
  e.module = loop.module ? loop.module : "";
  e.buttons = o.buttons;
  e.icon = o.icon;
  e.owner = loop.owner;
  e.window = loop.window;
  e.thread = GetCurrentThreadId();
  // What a user would see wrong in it, now that it is set up.
  if (plat_responder_strict() && (is_dialog_kind(e.kind.c_str()) || is_picker_kind(e.kind.c_str())) &&
      loop.window && IsWindow(loop.window)) {
    e.lint = plat_dialog_lint(loop.window);
    e.hidden = plat_dialog_hidden_items(loop.window);
  }
  return e;
}

void note(const open_loop& o, const std::string& text) {
  if (text.empty()) return;
  plat_responder_update(o.serial, [&](plat_ui_event& e) {
    if (!e.note.empty()) e.note += "; ";
    e.note += text;
  });
}

// The loop in a user's words: its kind, number and caption.
std::string name_loop(const plat_modal& loop) {
  std::string out = loop.kind ? loop.kind : "";
  if (loop.template_id) out += " " + std::to_string(loop.template_id);
  const std::u16string caption = window_text(loop.window);
  if (!caption.empty()) out += " \"" + plat_utf16_to_utf8(caption) + "\"";
  return out;
}

// A rule's action that could not be done: noted on the record and listed
// as a failure (which fails a strict test).
void fail(const plat_modal& loop, const open_loop& o, const std::string& why) {
  if (why.empty()) return;
  note(o, why);
  plat_responder_record_failure(name_loop(loop), why);
}

void end_loop(plat_modal& loop, INT_PTR result) {
  if (is_dialog_kind(loop.kind) || is_picker_kind(loop.kind))
    plat_responder_end_dialog(loop, result);
  else
    plat_modal_end(loop, result);
}

void act_on_box(plat_modal& loop, open_loop& o, const std::vector<plat_ui_action>& actions) {
  for (const plat_ui_action& a : actions) {
    if (loop.ended) return;
    switch (a.type) {
      case plat_ui_action::press:
      case plat_ui_action::answer: {
        const bool has = std::find(o.buttons.begin(), o.buttons.end(), a.id) != o.buttons.end();
        if ((has || o.buttons.empty()) && a.id != IDHELP) {
          // The box's own button clicked, where it shows one.
          POINT at{};
          if (loop.window && GetDlgItem(loop.window, a.id) &&
              plat_responder_reach(loop.window, a.id, nullptr, &at).empty()) {
            plat_responder_click_at(loop, at);
            if (loop.ended) return;
          }
          plat_modal_end(loop, a.id);
        } else {
          fail(loop, o, "no button " + std::to_string(a.id) + ": ended with the default");
          plat_modal_end(loop, loop.default_result);
        }
        return;
      }
      case plat_ui_action::run:
        if (a.call) a.call(loop.window);
        break;
      default:
        fail(loop, o, "an action a message box cannot take");
        break;
    }
  }
}

void act_on_choice(plat_modal& loop, open_loop& o, const std::vector<plat_ui_action>& actions) {
  for (const plat_ui_action& a : actions) {
    if (loop.ended) return;
    switch (a.type) {
      case plat_ui_action::choose_menu:
      case plat_ui_action::answer:
      case plat_ui_action::press: {
        // Only an item the menu shows, enabled.
        std::string why =
            loop.check_choice ? loop.check_choice(a.id) : std::string();
        if (loop.ended) return;
        if (!why.empty()) {
          fail(loop, o, why);
          plat_modal_end(loop, loop.default_result);
        } else {
          plat_modal_end(loop, a.id);
        }
        return;
      }
      case plat_ui_action::choose_item: {
        if (loop.choice_rect) {
          // The entry clicked where it shows.
          const RECT r = loop.choice_rect(a.index);
          if (r.right > r.left && r.bottom > r.top)
            plat_responder_click_at(loop, POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2});
          if (loop.ended) return;
          fail(loop, o, r.right > r.left ? "entry " + std::to_string(a.index) + " took no click"
                                         : "no entry " + std::to_string(a.index));
          plat_modal_end(loop, loop.default_result);
          return;
        }
        LRESULT i = a.index;
        if (!a.text.empty()) i = SendMessageW(loop.window, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(a.text.c_str()));
        const LRESULT count = loop.window ? SendMessageW(loop.window, LB_GETCOUNT, 0, 0) : 0;
        if (i < 0 || (loop.window && i >= count)) {
          fail(loop, o, a.text.empty() ? "no entry " + std::to_string(a.index)
                                       : "no entry \"" + plat_utf16_to_utf8(a.text) + "\"");
          plat_modal_end(loop, loop.default_result);
        } else {
          plat_modal_end(loop, INT_PTR(i));
        }
        return;
      }
      case plat_ui_action::run:
        if (a.call) a.call(loop.window);
        break;
      default:
        fail(loop, o, "an action a menu cannot take");
        break;
    }
  }
}

void act(plat_modal& loop, open_loop& o, const std::vector<plat_ui_action>& actions) {
  if (o.is_box) return act_on_box(loop, o, actions);
  if (is_choice_kind(loop.kind)) return act_on_choice(loop, o, actions);
  bool picked = false;
  for (const plat_ui_action& a : actions) {
    if (loop.ended) return;
    std::string failed = plat_responder_act_on_dialog(loop, a);
    const bool pick = a.type == plat_ui_action::pick_colour || a.type == plat_ui_action::pick_font;
    picked = picked || (pick && failed.empty());
    fail(loop, o, failed);
  }
  // A colour or font picked is a colour or font chosen, as without a window
  // (a pick that could not be made chooses nothing).
  if (picked && is_picker_kind(loop.kind) && !loop.ended && IsWindow(loop.window))
    plat_responder_press(loop.window, IDOK);
}

// The press of the default push button that ends an unanswered (or only
// partly answered) dialog in command-line runs.
plat_idle_answer press_default(plat_modal& loop, open_loop& o) {
  o.fallback = plat_responder_default_id(loop.window);
  o.step = phase::pressed_default;
  plat_responder_press(loop.window, int(o.fallback));
  return plat_idle_answer::acted;
}

plat_idle_answer unanswered(plat_modal& loop, open_loop& o) {
  // Shown on a display, what no rule answers waits for the user.
  if (plat_get_presenter()) return plat_idle_answer::wait;
  if (is_dialog_kind(loop.kind) && IsWindow(loop.window)) {
    if (plat_responder_strict()) {
      plat_responder_mark_unanswered(o.serial);
      end_loop(loop, IDCANCEL);
      return plat_idle_answer::acted;
    }
    return press_default(loop, o);
  }
  end_loop(loop, loop.default_result);
  return plat_idle_answer::acted;
}

plat_idle_answer respond(plat_modal& loop) {
  std::shared_ptr<open_loop> o = find_or_add(loop);
  o->is_box = is_box_kind(loop.kind);
  if (!o->recorded) {
    plat_ui_event seen = describe(loop, *o);
    const std::vector<std::string> lint = seen.lint;
    plat_responder_pick pick = plat_responder_record(std::move(seen), true);
    o->recorded = true;
    o->serial = pick.serial;
    o->name = name_loop(loop);
    if (plat_responder_strict() && (is_dialog_kind(loop.kind) || is_picker_kind(loop.kind)) && loop.window &&
        IsWindow(loop.window))
      plat_responder_judge_layout(loop.window, o->name, lint);
    if (pick.matched && !loop.answered) {
      loop.answered = true;
      o->step = phase::acted;
      plat_responder_update(o->serial, [](plat_ui_event& e) { e.answered = true; });
      act(loop, *o, pick.actions);  // may run nested loops: `o` is shared, not a reference into the list
      return plat_idle_answer::acted;
    }
    return unanswered(loop, *o);
  }
  switch (o->step) {
    case phase::fresh:
      return unanswered(loop, *o);
    case phase::acted:
      if (is_dialog_kind(loop.kind) && IsWindow(loop.window)) return press_default(loop, *o);
      end_loop(loop, loop.default_result);
      return plat_idle_answer::acted;
    case phase::pressed_default:
      end_loop(loop, o->fallback);
      return plat_idle_answer::acted;
  }
  return plat_idle_answer::none;
}

// A page set showed another page: in strict mode the dialog it lies in is
// judged again when the page had not shown before. A dialog whose loop has
// not idled yet is judged then, whole, as it is set up.
void page_shown(HWND page_set) {
  if (!plat_responder_strict() || !page_set || !IsWindow(page_set)) return;
  HWND root = GetAncestor(page_set, GA_ROOT);
  if (!root || !IsWindowVisible(root)) return;
  std::string name;
  for (const auto& o : open_loops) {
    if (o->window != root) continue;
    if (!o->recorded) return;
    name = o->name;
  }
  if (name.empty()) {
    // A modeless dialog or sheet: named by its kind and caption.
    name = plat_lint_is_sheet(root) ? PLAT_UI_PROPERTY_SHEET : PLAT_UI_DIALOG;
    const std::u16string caption = window_text(root);
    if (!caption.empty()) name += " \"" + plat_utf16_to_utf8(caption) + "\"";
  }
  plat_responder_judge_new_pages(root, name);
}

plat_idle_answer hook(plat_modal& loop) {
  // Loops without a kind (trackers, the engine's local loops) show nothing
  // to answer: they end with their default, unrecorded.
  if (!loop.kind || !*loop.kind) return plat_idle_answer::none;
  plat_idle_answer answer = respond(loop);
  if (loop.ended) {
    if (auto o = find_loop(loop)) {
      INT_PTR result = loop.result;
      plat_responder_update(o->serial, [&](plat_ui_event& e) { e.result = result; });
    }
  }
  return answer;
}

}  // namespace

void plat_responder_install() {
  plat_set_modal_responder(hook);
  plat_set_page_shown_listener(page_shown);
}

void plat_responder_ensure_installed() {
  static std::once_flag once;
  std::call_once(once, [] { plat_responder_install(); });
}

void plat_responder_describe_box(const plat_modal& loop, std::vector<int> buttons, UINT icon) {
  plat_responder_ensure_installed();
  auto o = find_or_add(loop);
  o->is_box = true;
  o->buttons = std::move(buttons);
  o->icon = icon;
}

void plat_responder_loop_ended(const plat_modal& loop) {
  if (!loop.kind || !*loop.kind) return;
  std::shared_ptr<open_loop> o = find_loop(loop);
  if (!o) {
    o = std::make_shared<open_loop>();
    o->loop = &loop;
  }
  if (!o->recorded) {
    // Ended before it ever idled (input, a quit, an end during
    // initialisation): recorded now, unanswered.
    o->serial = plat_responder_record(describe(loop, *o), false).serial;
    o->recorded = true;
  }
  INT_PTR result = loop.result;
  plat_responder_update(o->serial, [&](plat_ui_event& e) {
    e.result = result;
    e.chosen = loop.chosen;
  });
  plat_responder_tell_ended(o->serial);
  std::erase_if(open_loops, [&](const std::shared_ptr<open_loop>& x) { return x == o; });
  if (loop.window) plat_responder_forget_layout(loop.window);
}
