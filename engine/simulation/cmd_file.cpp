// FILE commands: delete, rename, copy, test for existence, create, memory
// files. Command text comes from hosts, model settings and packages, so what
// it writes is confined to the trusted folders (the model's when it may be
// trusted, those the user's settings allow), the folders the host's user
// chose and a package's own working folder; anything else is asked about,
// and nobody to answer is No. The installation's folders are refused
// without a question.
#include <cstring>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/library_trust.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int MSG_COPY_FAILED = 231;
constexpr int MSG_OUTSIDE_ASK = 255;
constexpr int MSG_OUTSIDE_REFUSED = 256;
constexpr int MSG_INSTALLATION_REFUSED = 261;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// The first two arguments read as file names.
const char* file_name(const command_entry& command, size_t i) {
  const char* resolved = resolve_file_argument(command.arg(i), 0, FT_QDF, 0);
  return resolved && *resolved ? resolved : nullptr;
}

}  // namespace

int command_write_allowed(const char* path) {
  if (!path || !*path) return 0;
  const char* canonical = canonical_path(nullptr, path);
  const write_judgement judged = write_path_judged(canonical);
  if (judged == write_judgement::trusted) return 1;
  // The installation's folders are never asked about: a library put there
  // would load as the system's own, at once or at the next start.
  if (judged == write_judgement::installation) {
    report_numbered(LEVEL_ERROR, MSG_INSTALLATION_REFUSED, canonical);
    return 0;
  }
  // The question names the true reason: a model folder that cannot be
  // trusted leaves only the engine's folder and the settings' ones. It is
  // asked in the host's window; nobody there to answer is No.
  const std::string reason = write_distrust_reason();
  std::string question = format_text(message_text(MSG_OUTSIDE_ASK), canonical, reason.c_str());
  if (ask_outside(question.c_str())) return 1;
  report_numbered(LEVEL_ERROR, MSG_OUTSIDE_REFUSED, canonical, reason.c_str());
  return 0;
}

int file_command(const command_entry& command, int check_mode) {
  const std::string& sub = command.subcommand;
  bool checking = check_only(check_mode);
  const char* first = checking ? nullptr : file_name(command, 0);
  const char* second = checking ? nullptr : file_name(command, 1);
  std::string from = first ? first : "", to = second ? second : "";

  if (is(sub, "DELETE")) {
    if (checking || from.empty()) return 1;
    if (!command_write_allowed(from.c_str())) return 0;
    // A loaded run of that file is closed first; a read-only file is asked about.
    return prepare_file_for_write(from.c_str(), 1);
  }
  if (is(sub, "RENAME")) {
    if (checking || from.empty() || to.empty()) return 1;
    if (!command_write_allowed(from.c_str()) || !command_write_allowed(to.c_str())) return 0;
    std::string old_path = canonical_path(nullptr, from.c_str());
    std::string new_path = canonical_path(nullptr, to.c_str());
    if (!ensure_file_writable(old_path.c_str())) return 0;
    return utf8_rename_file(old_path.c_str(), new_path.c_str());
  }
  if (is(sub, "SHELL")) {
    // Command text never starts an outside program.
    if (checking) return 1;
    return from.empty() ? 1 : 0;
  }
  if (is(sub, "COPY")) {
    if (checking || from.empty() || to.empty()) return 1;
    if (!command_write_allowed(to.c_str()) || !ensure_file_writable(to.c_str())) return 0;
    if (vfile_copy(from.c_str(), to.c_str(), -1) != 1) {
      report_numbered(LEVEL_RECOVER, MSG_COPY_FAILED, from.c_str(), to.c_str());
      return 0;
    }
    return 1;
  }
  if (is(sub, "EXISTS")) {
    if (checking) return 1;
    return !from.empty() && vfile_exists(from.c_str(), 0) != VF_ABSENT ? 1 : 0;
  }
  if (is(sub, "CREATE")) {
    if (checking || from.empty()) return 1;
    if (!command_write_allowed(from.c_str()) || !ensure_file_writable(from.c_str())) return 0;
    FILE* out = text_file_open(from.c_str(), "w");
    if (!out) return 0;
    return text_file_close(out) == 0 ? 1 : 0;
  }
  if (is(sub, "MEMFILE")) {
    if (!checking) memory_file_mode = command.arg(0) && command.arg(0)[0] == '1';
    return 1;
  }
  if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown FILE>%s", sub.c_str());
  return 1;
}
