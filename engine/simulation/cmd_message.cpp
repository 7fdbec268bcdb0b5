// SPECIAL>MESSAGE|level|text|box text: a message reported as an error, or
// shown in a message box with a caption.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/text_variables.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Message-box levels of the window layer by icon.
constexpr int BOX_INFORMATION = 6;
constexpr int BOX_WARNING = 7;
constexpr int BOX_ERROR = 8;

std::string with_line_breaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

void message_command(const command_entry& command) {
  std::vector<std::string> args;
  // Value references are expanded in every argument (a level has none).
  for (const std::string& a : command.arguments)
    args.push_back(with_line_breaks(expand_text_variables(current_model, a.c_str())));
  int level = args.empty() ? 0 : std::atoi(args[0].c_str());
  if (args.size() < 2) {
    if (!args.empty()) report_message(LEVEL_RECOVER, "%s", args[0].c_str());
    return;
  }
  if (args.size() == 2) {
    report_message(LEVEL_RECOVER, "%s", args[1].c_str());
    return;
  }
  int box = level > 2 ? BOX_ERROR : level == 2 ? BOX_WARNING : BOX_INFORMATION;
  show_message_by_level(box, args[1].c_str(), args[2].c_str());
}
