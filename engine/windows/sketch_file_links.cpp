// File links on sketch objects, under the trust rule.
#include "engine/windows/sketch_file_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/tool_sets.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_file.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "platform/files/paths.h"
#include "platform/win32/input.h"
#include "platform/win32/message_box.h"

namespace {

constexpr int MSG_CANNOT_OPEN = 1313;
constexpr int MSG_REPLACE = 1276;
constexpr int MSG_ASK_OPEN = 2730;
constexpr int MSG_ASK_COMMANDS = 2731;
constexpr int MSG_PROGRAM = 2732;
constexpr int MSG_RUN_OUTSIDE = 2733;
constexpr int MSG_SCHEME = 2734;
constexpr int MSG_ASK_MODEL = 2735;
constexpr int MSG_GAME_INPUT = 233;
constexpr int MENU_RUN = 501;
constexpr int MENU_IMPORT_DAT = 533;

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string canonical(const std::string& native) { return plat_real_path(native); }

bool inside(const std::string& path, const std::string& folder) { return plat_path_inside(path, folder); }

// Programs are never started from a link: executable files, and scripts and
// launchers by their extension even without the bit.
bool is_program(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & 0111) return true;
  size_t dot = native.find_last_of('.');
  std::string ext = dot == std::string::npos || native.find('/', dot) != std::string::npos ? "" : lower(native.substr(dot));
  for (const char* e : {".sh", ".desktop", ".exe", ".com", ".bat", ".py", ".pl", ".jar", ".appimage", ".run"})
    if (ext == e) return true;
  return false;
}

// The target's native path: relative names in the model's folder.
std::string native_target(const std::string& target) {
  std::string folder = current_model_folder();
  bool absolute = !target.empty() && (target[0] == '/' || target[0] == '\\' || (target.size() > 1 && target[1] == ':'));
  std::string full = absolute || folder.empty() ? target : folder + (folder.back() == '/' ? "" : "/") + target;
  return plat_native_path(full);
}

// A question about a model's link. Unanswered (no user to ask), the answer
// is No: the model chose the target, not the user.
bool user_says_yes(int message, const std::string& argument) {
  std::string question = format_text(message_text(message), argument.c_str());
  if (question_responder) return question_responder(question) == 1;
  if (engine_non_interactive) {
    report_message(LEVEL_PLAIN, "%s - answered No without asking", question.c_str());
    return false;
  }
  ++engine_modal_count;
  int answer = utf8_message_box(question.c_str(), "", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  --engine_modal_count;
  return answer == IDYES;
}

// Documents and addresses: the desktop opens them after the question.
void open_with_shell(HWND owner, const std::string& target) {
  if (!user_says_yes(MSG_ASK_OPEN, target)) return;
  HINSTANCE done = utf8_shell_execute(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
  if (reinterpret_cast<intptr_t>(done) <= 32) report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, target.c_str());
}

void run_command_link(const std::string& native) {
  // Commands from a link are commands from outside: nothing runs while a
  // dialog or a run is under way.
  if (engine_modal_count != 0 || commands_restricted()) return;
  std::string real = canonical(native);
  if (real.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, native.c_str());
    return;
  }
  if (!library_path_trusted(real) && !user_says_yes(MSG_ASK_COMMANDS, real)) return;
  // Exactly the file judged, as one name (mode 1 takes no comma list).
  ++engine_call_nesting;
  run_command_file(real.c_str(), 1);
  --engine_call_nesting;
}

// Another model replaces this one, as SPECIAL>LOADMODEL does; one from a
// folder the user does not trust only after a Yes (its compiled library, if
// any, then meets the library rule of its own).
void model_link(const std::string& native) {
  if (engine_modal_count != 0 || commands_restricted()) return;
  std::string real = canonical(native);
  if (real.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, native.c_str());
    return;
  }
  if (!library_path_trusted(real) && !user_says_yes(MSG_ASK_MODEL, real)) return;
  ++engine_call_nesting;
  run_command_text(("SPECIAL>LOADMODEL|" + real).c_str());
  --engine_call_nesting;
}

// Custom graph and report definitions read for the loaded model.
void graphs_link(const std::string& native, const std::string& target) {
  std::string real = canonical(native);
  if (real.empty() || !run_command_text(("SPECIAL>READCUSTOM|" + real).c_str()))
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, target.c_str());
}

// Game inputs count only while the game waits for them.
void game_input_link(const std::string& native) {
  if (game_state != 2 && game_state != 4) return;
  if (!read_change_file(native.c_str(), 3, 0)) report_numbered(LEVEL_RECOVER, MSG_GAME_INPUT, native.c_str());
}

void run_file_link(const std::string& target) {
  std::string run = sketch_run_file_in_folder(target, current_model_folder());
  if (run.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_OUTSIDE, target.c_str());
    return;
  }
  struct stat st;
  if (stat(run.c_str(), &st) == 0 && !user_says_yes(MSG_REPLACE, run)) return;
  model_parts_of(current_model)->run.run_name = run.substr(0, run.size() - 4);
  do_menu_command(MENU_RUN);
}

}  // namespace

sketch_link_kind classify_sketch_link(const std::string& text, std::string* target) {
  size_t bar = text.find('|');
  if (bar == std::string::npos) return SKETCH_LINK_NOTHING;
  std::string file = trimmed(text.substr(0, bar));
  if (target) *target = file;
  if (file.empty()) return SKETCH_LINK_NOTHING;
  size_t scheme_end = file.find("://");
  if (scheme_end != std::string::npos) {
    std::string scheme = lower(file.substr(0, scheme_end));
    return scheme == "http" || scheme == "https" ? SKETCH_LINK_ADDRESS : SKETCH_LINK_REFUSED;
  }
  switch (file_type_of(file.c_str(), -1)) {
    case FT_QDF: return SKETCH_LINK_RUN;
    case FT_CMD: case FT_QDO: return SKETCH_LINK_COMMANDS;
    case FT_CIN: return SKETCH_LINK_CHANGES;
    case FT_DAT: return SKETCH_LINK_DATA;
    case FT_QTS: case FT_STS: return SKETCH_LINK_TOOLS;
    case FT_QMF: return SKETCH_LINK_MODEL;
    case FT_QCF: return SKETCH_LINK_GRAPHS;
    case FT_GIN: return SKETCH_LINK_GAME_INPUT;
    case FT_QGD: case FT_QGF: return SKETCH_LINK_IGNORED;
    default: return SKETCH_LINK_DOCUMENT;
  }
}

std::string sketch_run_file_in_folder(const std::string& target, const std::string& model_folder) {
  std::string folder = canonical(plat_native_path(model_folder));
  if (folder.empty() || target.empty()) return "";
  std::string name = target;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name[0] == '/' || (name.size() > 1 && name[1] == ':')) {
    // A full path counts only when it names a place in the model's folder.
    std::string native = plat_native_path(name);
    if (native.empty()) native = name;
    size_t slash = native.find_last_of('/');
    std::string parent = canonical(slash == 0 ? "/" : native.substr(0, slash));
    if (parent != folder && !inside(parent, folder)) return "";
    name = parent.substr(folder.size()) + native.substr(slash);
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
  }
  // Relative: no step may climb out of the folder.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (parts.empty()) return "";
  std::string path = folder;
  for (const std::string& p : parts) path += "/" + p;
  std::string ext = path.size() > 4 ? lower(path.substr(path.size() - 4)) : "";
  if (ext != ".qdf") path += ".qdf";
  // Links inside the folder may point out of it: the real folder decides.
  size_t slash = path.find_last_of('/');
  std::string parent = canonical(path.substr(0, slash));
  if (parent.empty() || (parent != folder && !inside(parent, folder))) return "";
  std::string real = canonical(path);
  if (!real.empty() && !inside(real, folder)) return "";
  return parent + path.substr(slash);
}

int follow_sketch_file_link(output_record* record, const uint8_t* node) {
  sketch_fields* sk = sketch_of(record);
  ReleaseCapture();
  sk->under_cursor = 0;
  std::string text;
  if (node[2] == SK_COMMENT || (node[17] & 4) || node[2] >= SK_BITMAP) {
    uint32_t head = (node[19] & 0x20) ? SN_HEADER_FACE : SN_HEADER;
    uint32_t len = static_cast<uint16_t>(sk16(node, 0));
    if (len > head)
      text.assign(reinterpret_cast<const char*>(node + head),
                  strnlen(reinterpret_cast<const char*>(node + head), len - head));
  }
  std::string target;
  sketch_link_kind kind = classify_sketch_link(text, &target);
  if (kind == SKETCH_LINK_NOTHING || kind == SKETCH_LINK_IGNORED) return 2;
  HWND owner = sk->surface;
  if (kind == SKETCH_LINK_ADDRESS) {
    open_with_shell(owner, target);
    return 2;
  }
  if (kind == SKETCH_LINK_REFUSED) {
    report_numbered(LEVEL_RECOVER, MSG_SCHEME, target.c_str());
    return 2;
  }
  std::string native = native_target(target);
  if (native.empty()) native = target;
  if (is_program(native)) {
    report_numbered(LEVEL_RECOVER, MSG_PROGRAM, target.c_str());
    return 2;
  }
  // What acts on the loaded model only follows links of its own sketch.
  bool own = sk->model && sk->model == current_model;
  switch (kind) {
    case SKETCH_LINK_RUN:
      if (own) run_file_link(target);
      break;
    case SKETCH_LINK_COMMANDS:
      if (own) run_command_link(native);
      break;
    case SKETCH_LINK_MODEL:
      if (own) model_link(native);
      break;
    case SKETCH_LINK_GRAPHS:
      if (own) graphs_link(native, target);
      break;
    case SKETCH_LINK_GAME_INPUT:
      if (own) game_input_link(native);
      break;
    case SKETCH_LINK_CHANGES:
      if (own && !apply_change_file(native.c_str())) report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, target.c_str());
      break;
    case SKETCH_LINK_DATA:
      if (own) {
        command_args = {native};
        do_menu_command(MENU_IMPORT_DAT);
        command_args.clear();
      }
      break;
    case SKETCH_LINK_TOOLS: {
      int which = file_type_of(target.c_str(), -1) == FT_STS ? 1 : 0;
      free_toolset_table(which);
      if (!read_settings_file(native.c_str(), which)) report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, target.c_str());
      break;
    }
    default: {
      // A file in the virtual file layer is written out first.
      const char* on_disk = vfile_disk_path(native.c_str(), 1);
      if (!on_disk || !*on_disk) {
        report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, target.c_str());
        break;
      }
      open_with_shell(owner, on_disk);
      break;
    }
  }
  return 2;
}
