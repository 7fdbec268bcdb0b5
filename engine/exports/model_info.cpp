// A diagnostic entry for host programs: loads a binary model file and
// describes its variables, as the engine holds them.
#include <string>

#include "engine/simulation/export_text.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/engine_call.h"


namespace {

const char* comment_of(model_db model, int32_t variable) {
  uint32_t index = var_record(model, variable)[VR_COMMENT];
  handle_block comments = model_word_of(model, MDB_COMMENTS);
  if (index == 0 || comments == 0) return "";
  return hblock_at(comments, index);
}

std::string describe_model(model_db model) {
  std::string out;
  model_parts* parts = model_parts_of(model);
  uint32_t count = model_word_of(model, MDB_VARIABLE_COUNT);
  out += format_text("%u symbols\n", count);
  for (uint32_t i = 0; parts && i < count && i < parts->variable_list.size(); ++i) {
    int32_t v = parts->variable_list[i];
    const char* kind = kind_display_name(var_kind_of(model, v));
    out += format_text("%s\t%s", var_name(model, v), *kind ? kind : "-");
    for (uint32_t e = var_record(model, v)[VR_EQUATION]; e != 0;) {
      const uint32_t* record = expr_record(model, e);
      if (!record) break;
      std::string text = token_store_text(model, expr_token_string(record));
      if (!text.empty()) out += "\t" + text;
      e = expr_next_record(record);
    }
    const char* comment = comment_of(model, v);
    if (*comment) out += format_text("\t~ %s", comment);
    out += "\n";
  }
  return out;
}

}  // namespace

// Loads the model file and writes a description of its symbols into the
// buffer (cut to its size, always ended). Returns the full length of the
// description, or 0 when the engine did not start or the file did not load
// (the engine's messages say why).
DELVO_EXPORT int trevik_describe_model(const char* path, char* buffer, int size) {
  engine_entry_lock lock;
  try {
    if (engine_start_state != 1 && !engine_ensure_started()) return 0;
    ++engine_call_nesting;
    model_db model = load_binary_model(path, LOAD_WHOLE);
    std::string text = model ? describe_model(model) : std::string();
    if (model) model_free(model);
    --engine_call_nesting;
    finish_engine_call();
    if (text.empty()) return 0;
    return export_text(text, buffer, size);
  } catch (...) {
    engine_call_nesting = 0;
    return 0;
  }
}

// 1 when the current model is ready to simulate (loaded and checked), else
// 0: a host that loaded a model tells a load whose check failed (a data file
// it reads is missing) from one that succeeded, and says why from the
// messages of the load rather than from those of a later step.
DELVO_EXPORT int trevik_model_ready() {
  engine_entry_lock lock;
  return current_model && model_byte_of(current_model, MDB_BYTE_COMPILED) ? 1 : 0;
}
