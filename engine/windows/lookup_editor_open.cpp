// Opening the lookup editor for a lookup named by the user: the lookup
// found in the current model, its comment and units, the definition text
// its range and reference points come from, the dialog, and the points
// written back into the coming run's working copies.
#include <string>
#include <vector>

#include "engine/equations/reference_resolve.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/units_values.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_changes.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/lookup_editor_parse.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/lookup_editor_store.h"
#include "platform/win32/gdi_text.h"

lookup_editor_state lookup_editor;

namespace {

constexpr int TEMPLATE_LOOKUP_EDITOR = 175;
constexpr int COMMENT_PARTS = 3;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The comment with runs of blanks made one, cut at each "\!" into at most
// three parts (the third keeps any further cuts).
void split_lookup_comment(const char* comment, std::string parts[COMMENT_PARTS]) {
  std::string text;
  for (const char* p = comment; *p; ++p) {
    if (blank(*p)) {
      if (text.empty() || text.back() != ' ') text += ' ';
    } else {
      text += *p;
    }
  }
  int part = 0;
  size_t at = 0;
  while (part < COMMENT_PARTS - 1) {
    size_t cut = text.find("\\!", at);
    if (cut == std::string::npos) break;
    parts[part++] = text.substr(at, cut - at);
    at = cut + 2;
  }
  parts[part] = text.substr(at);
}

const char* comment_of(model_db model, int32_t variable) {
  uint32_t index = var_record(model, variable)[VR_COMMENT];
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  if (index == 0 || comments == 0) return "";
  return hblock_at(comments, index);
}

// The text after the first "(" of the equation that defines the element
// `offset` of the variable: the element's equation when the variable has
// one per element, else its only one. Empty for none.
std::string definition_text(model_db model, int32_t variable, int64_t offset) {
  std::vector<uint32_t> chain;
  for (uint32_t e = var_record(model, variable)[VR_EQUATION]; e != 0 && chain.size() < 100000;) {
    const uint32_t* record = expr_record(model, e);
    if (!record) {
      report_message(LEVEL_INTERNAL, "GT1142%s", message_text(201));
      return "";
    }
    chain.push_back(e);
    e = expr_next_record(record);
  }
  if (chain.empty()) return "";
  size_t which = chain.size() == 1 ? 0 : size_t(offset);
  if (offset < 0 || which >= chain.size()) return "";
  const uint32_t* record = expr_record(model, chain[which]);
  std::string text;
  if (uint32_t tokens = expr_token_string(record)) {
    text = token_store_text(model, tokens);
  } else {
    render_capture capture;
    print_equation_record(model, chain[which]);
    text = capture.text();
  }
  size_t open = text.find('(');
  return open == std::string::npos ? "" : text.substr(open + 1);
}

}  // namespace

void reset_lookup_editor() {
  lookup_editor = lookup_editor_state{};
  forget_lookup_run_capacity();
}

int edit_lookup_by_name(const char* name) {
  // The editor runs between runs, or beside Flexitune's prepared run.
  if (run_phase >= 5 || (run_phase != 0 && !lookup_live_active())) return 0;
  if (!name) name = "";
  reset_lookup_editor();
  lookup_editor_state& e = lookup_editor;
  const LONG units = GetDialogBaseUnits();
  e.margin_h = std::max(1, int(LOWORD(units)));
  e.margin_v = std::max(1, int(HIWORD(units)) / 2);
  e.name = name;

  model_db model = current_model;
  int32_t place = -1, variable = 0;
  const int kind = model ? resolve_variable_reference(model, name, nullptr, &place, true, RESOLVE_PLAIN, &variable) : 0;
  if (kind != KIND_LOOKUP || place < 0 || variable <= 0) {
    report_message(LEVEL_RECOVER, "Lost Lookup %s", name);
    return 0;
  }
  if (!ensure_run_changes(0)) return 0;

  e.record = place;
  split_lookup_comment(comment_of(model, variable), e.comment);
  if (uint32_t entry = var_record(model, variable)[VR_UNITS]) e.units = units_text(model, entry);
  const int64_t offset = int64_t(place) - int64_t(var_record(model, variable)[VR_SLOT]);
  const std::string definition = definition_text(model, variable, offset);

  std::vector<float> x, y;
  read_working_lookup(place, &x, &y);
  e.live_capacity = int32_t(x.size());
  parse_lookup_definition(definition.empty() ? nullptr : definition.c_str(), x, y);

  const INT_PTR result = lang_dialog_box(TEMPLATE_LOOKUP_EDITOR, dialog_owner_window(nullptr), lookup_ed_proc, 0);
  e.dialog = nullptr;
  if (result != 1) return 0;
  write_back_lookup();
  return 1;
}
