// Reading command arguments: values, variable references, file names, and
// the positional argument array.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "engine/equations/reference_resolve.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/var_reference.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_changes.h"

std::vector<std::string> command_args;

// Empty arguments are kept: the handlers read by position, and an empty one
// asks for the default ("RUN||OPTIONS" names no output file).
void command_argv(const command_entry& command) { command_args = command.arguments; }

void clear_command_argv() { command_args.clear(); }

namespace {

bool starts_name(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

}  // namespace

variable_slot resolve_reference_slot(model_db model, const char* text, int mode) {
  variable_slot found;
  if (!model || !text) return found;
  int32_t index = -1;
  int kind = resolve_variable_reference(model, text, nullptr, &index, true, mode, &found.variable);
  if (!kind) {
    // A known name whose elements do not fit still names its variable, so
    // that callers can tell a wrong element from an unknown name.
    std::string copy = text;
    var_reference record{};
    found.variable = parse_variable_reference(copy.data(), &record, false, false) && record.name
                         ? std::max(symtab_lookup(model, record.name), 0)
                         : 0;
    if (found.variable) found.kind = var_kind_of(model, found.variable);
    return found;
  }
  found.kind = static_cast<uint8_t>(kind);
  found.place = index;
  model_parts* parts = model_parts_of(model);
  if (kind != KIND_LOOKUP && kind != KIND_TEXT && parts && index >= 0 &&
      static_cast<size_t>(index) < parts->values.size())
    found.slot = index;
  return found;
}

float command_value(const char* text) {
  if (!text) return na_value();
  while (*text == ' ' || *text == '\t') ++text;
  if (starts_name(static_cast<unsigned char>(*text)) || *text == '"') {
    variable_slot v = resolve_reference_slot(current_model, text);
    if (v.slot < 0 || v.kind < 1 || v.kind > 25) return na_value();
    // During a run the run's own values; before it, the values the next run
    // starts from.
    if (run_phase > 3 && sim_model == current_model && sim_values && v.slot < sim_slot_count) return sim_values[v.slot];
    if (const run_working_copies* changes = run_changes())
      if (size_t(v.slot) < changes->values.size()) return changes->values[size_t(v.slot)];
    return model_parts_of(current_model)->values[v.slot];
  }
  const char* p = text;
  if (*p == '+') ++p;
  double value = 0;
  auto [end, ec] = std::from_chars(p, p + std::strlen(p), value);
  if (ec != std::errc() || end == p) return na_value();
  return static_cast<float>(value);
}

const char* resolve_file_argument(const char* text, int, int file_type, int) {
  if (!text) return nullptr;
  std::string name = text;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (!name.empty() && name[0] == '?') {
    size_t skip = name.size() > 1 && name[1] == '!' ? 2 : 1;
    if (!vfile_links.file_dialog) return nullptr;
    const char* chosen = vfile_links.file_dialog(nullptr, name.c_str() + skip, file_type);
    if (!chosen || !*chosen) return nullptr;
    name = chosen;
  } else if (!name.empty() && name[0] == '!') {
    const char* run = run_name_with_extension(file_type);
    if (!run) return nullptr;
    name = run;
  } else if (!name.empty() && name[0] == '@') {
    name.erase(0, 1);
  }
  if (name.empty()) return nullptr;
  return scratch_strdup(name.c_str());
}

const char* run_name_with_extension(int file_type) {
  model_parts* parts = model_parts_of(current_model);
  if (!parts || parts->run.run_name.empty()) return nullptr;
  return add_standard_extension(parts->run.run_name.c_str(), file_type, 1);
}
