// SKETCH commands: the sketch shown in the host window that the tool-command
// export named. Hosts send them in two forms: "SKETCH>ZOOM|50" and, from the
// screens, with a first argument "SK" and long names
// ("SKETCH>FLEXITUNEVISIBLE|SK|1"); both do the same.
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/flexitune.h"
#include "engine/foundation/ui_questions.h"

// Runs one SKETCH command on the sketch that belongs to current_tool_window. sketch_command brings
// both argument forms to one shape, finds the window, then matches the subcommand name branch by
// branch and hands the work to the function pointers in sketch_links and flexitune_links. Both
// tables start out null, and without find_sketch_window no sketch is found, so known commands
// answer 1 with nothing done.
sketch_services sketch_links = {};
flexitune_services flexitune_links = {};

namespace {

constexpr int MSG_BAD_ZOOM = 247;
constexpr int MSG_FIRST_VIEW = 248;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

engine_window find_sketch(engine_window parent) {
  return sketch_links.find_sketch_window ? sketch_links.find_sketch_window(parent) : 0;
}

}  // namespace

int sketch_command(const command_entry& given, int check_mode) {
  command_entry command = given;
  if (!command.arguments.empty() && name_compare(command.arguments[0].c_str(), "SK") == 0)
    command.arguments.erase(command.arguments.begin());
  std::string sub = command.subcommand;
  if (is(sub, "FLEXITUNEVISIBLE")) sub = "FLXTNVISIBLE";
  bool checking = check_only(check_mode);
  const char* first = command.arg(0);
  // A non-zero sketch also proves that find_sketch_window is installed. Branches below then call
  // set_zoom, select_view, show_behaviour and set_hidden_level without a null test, so these must
  // be installed together with it.
  engine_window sketch = !checking && first ? find_sketch(current_tool_window) : 0;

  if (is(sub, "ZOOM")) {
    if (!sketch || !first) return 1;
    std::string text = first;
    if (text[0] == '?') {
      const char* answer = ask_user_text(text.c_str() + 1, "75");
      if (!answer) return 1;
      text = answer;
    }
    int32_t percent = 0;
    // 5 or 10 to 500 is accepted; 7 or 501 gives message 247, but the command still answers 1 and
    // the sequence goes on.
    if (text_scanf(text.c_str(), "%d", &percent) == 1 && (percent == 5 || (percent >= 10 && percent <= 500)))
      sketch_links.set_zoom(sketch, percent);
    else
      report_numbered(LEVEL_RECOVER, MSG_BAD_ZOOM);
    return 1;
  }
  if (is(sub, "CHOOSEVIEW")) {
    if (checking || !sketch) return 1;
    const char* name = command.nonempty_arg(0) ? first : message_text(MSG_FIRST_VIEW);
    return sketch_links.select_view(sketch, name, 0);
  }
  if (is(sub, "NEXTVIEW") || is(sub, "PREVVIEW")) {
    if (checking || !sketch) return 1;
    return sketch_links.select_view(sketch, nullptr, is(sub, "NEXTVIEW") ? 1 : -1);
  }
  if (is(sub, "SHOWBEHAVIOR")) {
    if (!sketch || !first) return 1;
    return sketch_links.show_behaviour(sketch, first[0] != '0');
  }
  if (is(sub, "SHOWHIDDEN")) {
    if (!sketch || !first) return 1;
    // A lone sign passes 1 or -1 with a last argument of 1; a number such as 2 is passed as it is
    // with 0. Text that gives no number leaves level 0.
    if (first[0] == '+' && !first[1]) return sketch_links.set_hidden_level(sketch, 1, 1);
    if (first[0] == '-' && !first[1]) return sketch_links.set_hidden_level(sketch, -1, 1);
    int32_t level = 0;
    text_scanf(first, "%d", &level);
    return sketch_links.set_hidden_level(sketch, level, 0);
  }
  if (is(sub, "FLXTNVISIBLE")) {
    if (checking || !sketch || !first || flexitune_state == 0) return 1;
    if (flexitune_links.collect_variables) flexitune_links.collect_variables(sketch, first[0] == '0' ? 2 : 1);
    interactive_run_request(2);
    return 1;
  }
  if (is(sub, "RUNVISIBLE")) {
    // Looked up again because sketch stays 0 when the command has no arguments, and this one may
    // come without them.
    engine_window window = checking ? 0 : find_sketch(current_tool_window);
    if (!window || flexitune_state != 0 || !sketch_links.post_run_visible) return 1;
    // Publishes the arguments, with a leading SK already gone, in command_args for the length of
    // the call.
    command_argv(command);
    int result = sketch_links.post_run_visible(window);
    clear_command_argv();
    return result;
  }
  if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown SKETCH>%s", sub.c_str());
  return 0;
}
