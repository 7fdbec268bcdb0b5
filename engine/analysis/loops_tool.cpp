// The Loops tool.
#include "engine/analysis/loops_tool.h"

#include <set>
#include <string>

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/text_output.h"
#include "engine/equations/compile_model.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/workbench.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Lists the feedback loops through the workbench variable in a text window. The tool table calls
// loops_tool_setup to read or write a tool set's row, and that puts loops_tool_run on the record
// as its callback. A run passes the current model's variable to list_feedback_loops, which gets
// the finished list from loops_to_list before it opens a window, so a refusal leaves no empty
// output behind.
constexpr int MSG_NOT_LEVEL_OR_AUXILIARY = 788;
constexpr int MSG_NO_USES = 789;
constexpr int MSG_TOO_MANY_LOOPS = 790;
constexpr int MSG_LIST_ALL = 791;
constexpr int MSG_LOOP_HEADING = 792;
constexpr int MSG_NO_LOOP = 793;
constexpr int LEVEL_NOTICE = 7;
constexpr size_t MOST_LOOPS = 8000;
constexpr size_t LOOPS_WITHOUT_ASKING = 50;
constexpr int32_t DOCUMENT_SIZE = 512;
constexpr uint32_t LOOPS_DISPLAY_WORD = 0xF0080;
constexpr const char* LOOPS_ROW = "Loops";

const char* display_name(model_db model, int32_t variable) {
  return variable_display_name(model, variable, NAME_QUOTES_KEEP);
}

// Shortest first; an entry moves back only past strictly longer ones.
void sort_by_length(std::vector<loop_path>* loops) {
  std::vector<loop_path>& t = *loops;
  const size_t n = t.size();
  // Insertion sort over shrinking gaps, which may reorder paths of equal length: lengths 2, 2, 1,
  // 3 come out with the two 2s exchanged, since the 1 jumps over the second to trade places with
  // the first. Another sort would change the listing and which paths survive the limits.
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    for (size_t i = gap; i < n; ++i) {
      loop_path moving = std::move(t[i]);
      size_t j = i;
      for (; j >= gap && t[j - gap].size() > moving.size(); j -= gap) t[j] = std::move(t[j - gap]);
      t[j] = std::move(moving);
    }
  }
}

}  // namespace

std::vector<loop_path> loops_to_list(model_db model, int32_t variable, bool* ok) {
  *ok = false;
  if (!model_valid_index(model, variable)) return {};
  const uint8_t kind = var_kind_of(model, variable);
  if (kind != KIND_LEVEL && kind != KIND_AUXILIARY) {
    // A report at this level can leave by an engine_recovery exception; the return serves the case
    // where it comes back.
    report_numbered(LEVEL_RECOVER, MSG_NOT_LEVEL_OR_AUXILIARY, display_name(model, variable));
    return {};
  }
  if (variable_users(model, variable).empty()) {
    report_numbered(LEVEL_RECOVER, MSG_NO_USES, display_name(model, variable));
    return {};
  }
  bool found = false;
  std::vector<loop_path> loops = find_loops_through(model, variable, &found);
  if (!found) {
    report_numbered(LEVEL_NOTICE, MSG_NO_LOOP, display_name(model, variable));
    return {};
  }
  // found stays true even if this drops every loop; the list is then empty and ok ends up false
  // without a message.
  loops = dynamic_loops(model, variable, loops);
  const bool hide_macros = !show_macro_variables();
  if (hide_macros) {
    for (loop_path& path : loops) {
      loop_path kept;
      // The first variable stays even when it is internal to a macro, so hiding does not empty a
      // path.
      for (size_t i = 0; i < path.size(); ++i)
        if (i == 0 || !variable_is_macro_internal(model, path[i])) kept.push_back(path[i]);
      path = std::move(kept);
    }
  }
  // Done after the hiding, so the order follows the lengths that are shown.
  sort_by_length(&loops);
  if (loops.size() > MOST_LOOPS) {
    // Reported without unwinding: the first 8000 are listed whatever the
    // caller's recovery point would do with the report.
    try {
      report_numbered(LEVEL_RECOVER, MSG_TOO_MANY_LOOPS, static_cast<int>(loops.size()));
    } catch (const engine_recovery&) {
    }
    loops.resize(MOST_LOOPS);
  }
  // Hiding can make different paths equal: [B, m, C] and [B, n, C] both become [B, C] when m and n
  // are hidden. The set keeps the first of each and leaves the order alone. This runs after the
  // cut to 8000, so the list may end up shorter than that.
  if (hide_macros) {
    std::vector<loop_path> distinct;
    std::set<loop_path> seen;
    for (loop_path& path : loops)
      if (seen.insert(path).second) distinct.push_back(std::move(path));
    loops = std::move(distinct);
  }
  // The question gives the number left after repeats are removed; a no keeps the 50 shortest.
  if (loops.size() > LOOPS_WITHOUT_ASKING &&
      !ask_yes_no(message_text(MSG_LIST_ALL), static_cast<int>(loops.size())))
    loops.resize(LOOPS_WITHOUT_ASKING);
  *ok = !loops.empty();
  return loops;
}

text_output* list_feedback_loops(model_db model, int32_t variable, const char* tool_name, const int16_t* placement) {
  bool ok = false;
  const std::vector<loop_path> loops = loops_to_list(model, variable, &ok);
  if (!ok) return nullptr;
  const std::string title = format_text("%s : %s", display_name(model, variable), tool_name ? tool_name : "Loops");
  // Without a placement, -1 is passed for all four window values.
  text_output* out = open_text_output(title.c_str(), placement ? placement[0] : -1, placement ? placement[1] : -1,
                                      placement ? placement[2] : -1, placement ? placement[3] : -1, 0, nullptr);
  if (!out) return nullptr;
  begin_document(DOCUMENT_SIZE, DOCUMENT_SIZE, 0, DOCUMENT_TEXT_SCROLLED, out, nullptr);
  int number = 0;
  for (const loop_path& path : loops) {
    // The heading is formatted first and passed as an argument, so a percent sign in it is not
    // read as a format. The size counts the path's variables without the workbench variable, which
    // is printed on its own line below.
    docprintf("%s\n", format_text(message_text(MSG_LOOP_HEADING), ++number, static_cast<int>(path.size())).c_str());
    docprintf("  %s\n", display_name(model, variable));
    for (int32_t v : path) docprintf("       %s\n", display_name(model, v));
  }
  return out;
}

int loops_tool_run(tool_record* record, const char*) {
  // A variable index means something just within its own model, so the run is refused when the
  // workbench belongs to another one.
  if (!workbench.variable || workbench.model != current_model) return 0;
  return list_feedback_loops(current_model, workbench.variable, record ? record->name.c_str() : nullptr,
                             record ? record->placement : nullptr) != nullptr;
}

int loops_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return 0;
  if (mode == 0) {
    // The row's lines in a tool set are kept and written back as read.
    const int32_t count = tool_table[record->table_index].option_line_count;
    // Reads no more lines than the table gives for this row, and stops early when the input ends.
    for (int32_t i = 0; i < count && input_next_line(0, 0); ++i) {
      std::string line = input_line();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      record->option_lines.push_back(line);
    }
    record->display_word = LOOPS_DISPLAY_WORD;
    record->callback = loops_tool_run;
  } else if (out) {
    for (const std::string& line : record->option_lines) std::fprintf(out, "%s\n", line.c_str());
  }
  return 0;
}

// Finds the row by its name, so the table may be reordered without a change here.
void install_loops_tool() {
  for (tool_kind& row : tool_table)
    if (std::string(row.name) == LOOPS_ROW) row.handler = loops_tool_setup;
}
