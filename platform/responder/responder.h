#pragma once
// The scripted responder: one hook answers every modal thing the layer shows
// headless (message boxes, template dialogs, common dialogs, pop-up menus,
// combo drop-downs, property sheets). Tests and command-line runs give it
// rules: "when a `kind` matching `selector` opens, do `actions`". Everything
// shown is recorded, answered or not. Without a matching rule a message box
// takes its default button, a common dialog is cancelled, and a template
// dialog presses its default push button, except in strict mode (tests),
// where it ends with IDCANCEL and is recorded as unanswered. A loop still
// running after its rule acted gets one more idle round for the messages the
// actions caused, then ends as if unanswered (strict mode aside: a rule did
// act). Loops without a kind are not the responder's: they end with their
// default, unrecorded. In strict mode every dialog, sheet and windowed
// picker is linted once set up, and what the lint finds is a failure too.
// Thread-safe: workers may raise message boxes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/window.h"
#include "platform/window/modal_loop.h"

// Kinds as the modal loops name them (plat_modal::kind).
inline constexpr const char* PLAT_UI_MESSAGE_BOX = "message box";
inline constexpr const char* PLAT_UI_DIALOG = "dialog";
inline constexpr const char* PLAT_UI_FILE_OPEN = "file open";
inline constexpr const char* PLAT_UI_FILE_SAVE = "file save";
inline constexpr const char* PLAT_UI_OVERWRITE = "overwrite prompt";
inline constexpr const char* PLAT_UI_COLOUR = "colour";
inline constexpr const char* PLAT_UI_FONT = "font";
inline constexpr const char* PLAT_UI_FOLDER = "folder";
inline constexpr const char* PLAT_UI_MENU = "menu";
inline constexpr const char* PLAT_UI_DROPDOWN = "combo drop-down";
inline constexpr const char* PLAT_UI_PROPERTY_SHEET = "property sheet";
inline constexpr const char* PLAT_UI_PRINT = "print";
// The framework's context-help mode: ended by a click (which a `run` action
// injects), Esc or a right click; unanswered, it ends without help.
inline constexpr const char* PLAT_UI_CONTEXT_HELP = "context help";

struct plat_ui_action {
  enum type_t {
    press,        // click button `id` (a box's button id)
    set_text,     // click into item `id`, select all and type `text`
    choose_item,  // choose entry `index` (or the one whose text is `text`) of list or combo `id` by the mouse
    answer,       // end with `id` (IDYES, IDOK, ...): the shown button carrying it clicked (IDCANCEL: Esc)
    pick_path,    // file and folder dialogs: `text` is the path ("dir\0a\0b" for multiple selection)
    pick_colour,  // colour dialog: `value` is the COLORREF
    pick_font,    // font dialog: `text` the face, `value` the height, `id` the weight
    choose_menu,  // pop-up menu: command `id` (0 chooses nothing)
    run,          // call `call` with the modal window: it injects input, nothing else
  };
  type_t type = press;
  int id = 0;
  int index = -1;
  uint32_t value = 0;
  std::u16string text;
  std::function<void(HWND)> call;
};

// A rule matches when every selector field that is set matches: the kind
// exactly, the template number, the module name (no case), and the caption
// and text as patterns ('*' any run, '?' one character; no case).
struct plat_ui_rule {
  std::string kind;
  int template_id = 0;
  std::string module;
  std::u16string caption;
  std::u16string text;
  std::vector<plat_ui_action> actions;
  int times = -1;  // how often the rule may act; -1 always
};

// One record per thing shown.
struct plat_ui_event {
  std::string kind;
  std::u16string caption;
  std::u16string text;
  int template_id = 0;
  std::string module;
  std::vector<int> buttons;  // a box's button ids, in order
  UINT icon = 0;             // a box's MB_ICON* bits
  HWND owner = nullptr;
  HWND window = nullptr;
  DWORD thread = 0;
  bool answered = false;  // a rule acted
  INT_PTR result = 0;     // how it ended
  std::string note;       // what the responder could not do ("no button 4"), else empty
  // What it ended with, where its kind names a choice: a colour dialog's
  // colour chosen ("#RRGGBB"); empty when nothing was chosen.
  std::u16string chosen;
  // Strict mode: what the dialog lint found in the dialog or sheet once it
  // was set up (platform/dialogs/dialog_lint.h), each fault also listed as
  // a failure, and the ids of its items hidden then, for the caller to
  // judge against what shows them.
  std::vector<std::string> lint;
  std::vector<int> hidden;
};

// Rules are tried newest first; a rule whose `times` runs out stops matching.
void plat_responder_add(plat_ui_rule rule);
void plat_responder_clear_rules();
// Strict mode (tests): an unanswered template dialog ends with IDCANCEL.
void plat_responder_set_strict(bool strict);
bool plat_responder_strict();
// Whether a user could click `item` inside the top-level window or dialog
// `top`: empty, with the item's centre (screen coordinates), when it and
// its parents are shown and enabled, its centre lies in `top`'s client area
// and nothing covers it; else why not ("item 1058 hidden").
std::string plat_user_reach(HWND top, HWND item, POINT* centre);
// Reads rules from a text file for command-line runs (format in
// responder_file.cpp); false with a message in `error` on a bad line.
bool plat_responder_load_file(const char* utf8_path, std::string* error);

// The record, oldest first, the unanswered template dialogs of strict
// mode, and every lint fault of the record, each after its dialog's kind and
// template.
std::vector<plat_ui_event> plat_responder_log();
std::vector<plat_ui_event> plat_responder_unanswered();
void plat_responder_clear_log();
// The rules that could not act and, in strict mode, the lint's faults, one
// line each after the dialog's kind, template and caption ("dialog 160
// \"Caption\": item 1009 hidden", "dialog 191 \"Formatting\": laid out
// wrong: item 1504 ..."), oldest first; cleared with the log.
std::vector<std::string> plat_responder_failures();
// Called (in strict mode) at once for each failure, on the loop's thread:
// test support fails the running test there.
void plat_responder_set_failure_hook(std::function<void(const std::string&)> hook);

// For the layer's modal things that have no loop of their own (common
// dialogs): records `event` and returns the actions of the first matching
// rule (empty: unanswered). `event.result` is filled in by the caller later
// through plat_responder_set_result.
std::vector<plat_ui_action> plat_responder_consult(plat_ui_event event, size_t* log_index);
void plat_responder_set_result(size_t log_index, INT_PTR result, bool answered, std::u16string chosen = {});

// Called on the showing thread as each thing is recorded (`ended` false:
// it shows now) and again when it has ended, its result and choice
// recorded: a host tells the user of each as it happens. Null removes it.
void plat_responder_set_event_hook(std::function<void(const plat_ui_event&, bool ended)> hook);

// Installs the responder as the modal-loop service's hook. The first message
// box, common dialog or rule installs it once by itself; call this to put it
// back after a test replaced the hook.
void plat_responder_install();

// For the owners of modal loops. A message box describes its buttons (ids in
// order, the closing ones) and icon after plat_modal_enter and before
// plat_modal_run; every owner reports the end after plat_modal_run, so that
// the record holds the result (and a loop that ended before it ever idled
// is recorded too).
void plat_responder_describe_box(const plat_modal& loop, std::vector<int> buttons, UINT icon);
void plat_responder_loop_ended(const plat_modal& loop);

// '*' any run, '?' one character, without regard to case (the selectors'
// patterns).
bool plat_responder_pattern_match(std::u16string_view pattern, std::u16string_view text);
