// The Document tool: its option record in tool-set files, and a run of it
// into its text output or a text file; the sector view's file.
#include "engine/analysis/document_tool.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/analysis/document_output.h"
#include "engine/analysis/text_output.h"
#include "engine/equations/units_values.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/small_drawing.h"
#include "engine/foundation/ui_questions.h"
#include "engine/windows/text_view.h"
#include "engine/windows/variable_chooser.h"
#include "engine/windows/variable_scope_links.h"

namespace {

constexpr int MSG_SAVE_TITLE = 306;
constexpr int MSG_SECTOR_NOT_OPENED = 307;
constexpr int MSG_CHOOSE_GROUP = 308;
constexpr int MSG_NOT_A_GROUP = 309;
constexpr int MSG_NOT_OPENED = 310;
constexpr int MSG_DOCUMENTING = 311;
constexpr int DOCUMENT_TOOL_INDEX = 3;  // "Document" in the tool table
constexpr int TYPE_ALL = 0;
constexpr uint32_t DISPLAY_WORKBENCH = 0x30;
constexpr uint32_t DISPLAY_LISTS = 0x2D0090;

#define AT(field) int32_t(offsetof(document_options, field))
// Reading and writing share this table, so an option is saved only if it has a row here. Rows find
// their field by offset and need not follow the order of the struct; the row with -1 closes the
// table.
const toptset_descriptor DOCUMENT_OPTION_LINE[] = {
    {AT(values_of_constants), TOPT_BYTE}, {AT(comments_of_causes), TOPT_BYTE}, {AT(values_of_others), TOPT_BYTE},
    {AT(check_units), TOPT_BYTE},         {AT(numbering), TOPT_BYTE},          {AT(equations), TOPT_BYTE},
    {AT(group_line), TOPT_BYTE},          {AT(notes), TOPT_BYTE},              {AT(range), TOPT_BYTE},
    {AT(wrap_comments), TOPT_BYTE},       {AT(kind), TOPT_BYTE},               {AT(comments), TOPT_BYTE},
    {AT(to_file), TOPT_BYTE},             {AT(units), TOPT_BYTE},              {AT(comments_of_uses), TOPT_BYTE},
    {AT(uses), TOPT_BYTE},                {AT(values_from_runs), TOPT_BYTE},   {AT(scope), TOPT_BYTE},
    {AT(order), TOPT_BYTE},               {AT(equation_form), TOPT_BYTE},      {AT(line_width), TOPT_INT},
    {AT(font), TOPT_FONT},                {-1, 0},
};
#undef AT

// The dialog type bit of files with `extension` (types below 32 only).
uint32_t bit(int type) { return type >= 0 && type < 32 ? 1u << type : 0; }
uint32_t type_bit(const char* extension) { return bit(file_dialog_type_of_extension(extension)); }

// SHOWMACRO off for the run, put back however it ends.
struct macros_hidden {
  uint8_t saved = engine_settings.macro_warning_new_over[0];
  bool active = false;
  void hide() {
    active = true;
    engine_settings.macro_warning_new_over[0] = 0;
  }
  void restore() {
    if (active) engine_settings.macro_warning_new_over[0] = saved;
    active = false;
  }
  ~macros_hidden() { restore(); }
};

std::string default_text_name(const char* extension) {
  std::string name = current_model_file();
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // Only a dot after the last slash starts an extension: "/a.b/water" keeps its whole name, and
  // "/a/water.mdl" becomes "/a/water.txt" for "txt". Without a model file name the proposal is
  // empty.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name.empty() ? std::string() : name + "." + extension;
}

// The tool's text output, made when it has none open. The tool keeps the
// output record of the output's window, which the window layer clears (and
// takes the placement from) when the window closes.
text_output* tool_window(tool_record* record, const document_options& o) {
  if (record->current_output)
    for (text_output* open : open_text_outputs())
      if (open->view && open->view->record == record->current_output) return open;
  text_output* out = open_text_output(record->name.c_str(), record->placement[0], record->placement[1],
                                      record->placement[2], record->placement[3], 0, &o.font);
  record->current_output = out && out->view ? out->view->record : nullptr;
  return out;
}

int32_t line_width_of(const document_options& o) { return o.line_width > 0 ? o.line_width : 75; }

}  // namespace

document_options default_document_options() {
  // The braces zero every option, so those not set below are off.
  document_options o{};
  o.font = engine_settings.fonts[0];
  o.line_width = 75;
  o.equations = 1;
  o.group_line = 1;
  o.notes = 1;
  o.range = 1;
  o.comments = 1;
  o.units = 1;
  o.scope = DOCUMENT_SCOPE_SKETCH_SELECTED;
  return o;
}

document_options* document_options_of(tool_record* record) {
  return tool_options_of(record, default_document_options);
}

// Without a record it only tells the size of the options. Mode 0 reads them from the next input
// line, and the other modes write them when there is a stream. The defaults go in first, so a
// missing line leaves a complete set.
int document_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(document_options));
  document_options* o = document_options_of(record);
  if (mode == 0) {
    *o = default_document_options();
    if (input_next_line(0, 0)) read_toptset(input_line(), o, DOCUMENT_OPTION_LINE);
    // The selected-sketch scope counts with the workbench one here, since a run of it can fall
    // back to the workbench variable.
    record->display_word =
        o->scope == DOCUMENT_SCOPE_WORKBENCH || o->scope == DOCUMENT_SCOPE_SKETCH_SELECTED ? DISPLAY_WORKBENCH
                                                                                            : DISPLAY_LISTS;
    record->callback = document_tool_run;
  } else if (out) {
    write_toptset(out, o, DOCUMENT_OPTION_LINE);
  }
  return int(sizeof(document_options));
}

void install_document_tool() { tool_table[DOCUMENT_TOOL_INDEX].handler = document_tool_setup; }

int write_sector_model() {
  const std::string proposed = default_text_name("mdl");
  const char* path = file_dialog(message_text(MSG_SAVE_TITLE), proposed.c_str(), FD_SAVE_CONFIRM,
                                 type_bit("mdl") | bit(TYPE_ALL), 0, type_bit("mdl"), 0, nullptr, "mdl");
  // A cancelled dialog returns 0 without a message; a file that can't be opened is reported.
  if (!path) return 0;
  const std::string chosen = path;
  FILE* file = std::fopen(chosen.c_str(), "w");
  if (!file) {
    report_numbered(LEVEL_RECOVER, MSG_SECTOR_NOT_OPENED, chosen.c_str());
    return 0;
  }
  write_sector_view(current_model, file);
  std::fclose(file);
  return 1;
}

// Settles the scope first, then the destination, then writes. The checks on group and workbench
// come before any file or window is opened, so a run that has nothing to write leaves none behind.
int document_tool_run(tool_record* record, const char*) {
  if (!record || !current_model) return 0;
  document_request r;
  r.model = current_model;
  // A copy, so the change of scope further down holds for this run only and is not stored in the
  // tool record.
  r.options = *document_options_of(record);
  document_options& o = r.options;
  if (o.scope == DOCUMENT_SCOPE_KIND && o.kind == DOCUMENT_KIND_GROUP) return write_sector_model();
  if (o.scope == DOCUMENT_SCOPE_GROUP) {
    const char* answer = select_variable_dialog(message_text(MSG_CHOOSE_GROUP), nullptr, KIND_GROUP, 0, 0, nullptr);
    if (!answer || !*answer) return 0;
    const std::string name = answer;
    r.group = symtab_lookup(r.model, name.c_str());
    if (r.group <= 0 || var_kind_of(r.model, r.group) != KIND_GROUP) {
      report_numbered(LEVEL_RECOVER, MSG_NOT_A_GROUP, name.c_str());
      return 0;
    }
  }
  // The sketch scopes: the variables the sketch marks (its selected ones, or
  // all of its current view); nothing marked but the workbench variable
  // documents the workbench variable.
  if (o.scope == DOCUMENT_SCOPE_SKETCH_SELECTED || o.scope == DOCUMENT_SCOPE_SKETCH_VIEW) {
    // One byte per record word, indexed by variable; a model without header words gives no marks
    // and so falls back to the workbench scope.
    const uint32_t words = hblock_words(r.model) ? hblock_words(r.model)[3] : 0;
    r.marked.assign(words, 0);
    if (variable_scope_links.mark_sketch_variables)
      variable_scope_links.mark_sketch_variables(o.scope == DOCUMENT_SCOPE_SKETCH_SELECTED, r.marked.data(),
                                                 r.marked.size());
    bool other = false;
    // With nothing marked, or only variable 120 while the workbench also holds 120, `other` stays
    // false and the scope becomes the workbench one.
    for (uint32_t v = 0; v < words && !other; ++v)
      other = r.marked[v] && !(workbench.model == r.model && static_cast<int32_t>(v) == workbench.variable);
    if (!other) o.scope = DOCUMENT_SCOPE_WORKBENCH;
  }
  // The workbench variable must belong to the current model; one left from another model would be
  // looked up in the wrong one.
  if (o.scope == DOCUMENT_SCOPE_WORKBENCH && (!workbench.variable || workbench.model != r.model)) return 0;

  const int32_t width = line_width_of(o);
  // A width of 75 gives 180, which begin_document doubles to 360 bytes: a line is continued from
  // 75 on, and the rest is room for a write that runs past it.
  const int32_t size = 2 * width + 30;
  macros_hidden macros;
  FILE* file = nullptr;
  text_output* out = nullptr;
  // The workbench scope always goes to the tool's window, whatever `to_file` says, and leaves the
  // macro setting alone.
  if (o.scope != DOCUMENT_SCOPE_WORKBENCH) {
    macros.hide();
    if (o.to_file) {
      const std::string proposed = default_text_name("txt");
      const char* path = file_dialog(message_text(MSG_SAVE_TITLE), proposed.c_str(), FD_SAVE_CONFIRM,
                                     type_bit("txt") | bit(TYPE_ALL), 0, type_bit("txt"), 0, nullptr, "txt");
      if (!path) return 0;
      const std::string chosen = path;
      file = std::fopen(chosen.c_str(), "w");
      if (!file) {
        // The setting and the status line are put back before the report,
        // which may not return.
        macros.restore();
        progress_status(0, "");
        report_numbered(LEVEL_RECOVER, MSG_NOT_OPENED, chosen.c_str());
        return 0;
      }
    }
  }
  if (!file && !(out = tool_window(record, o))) return 0;
  const int32_t kind = file ? DOCUMENT_FILE : DOCUMENT_TEXT_SCROLLED;
  // The closure refers to locals of this function, so it may be called only during this run.
  r.begin_output = [&] { begin_document(size, width, 0, kind, out, file); };
  // Closes the file on each way out from here. The document ends first, so that a later docprintf
  // can't reach the closed stream; a window's document stays current.
  struct closer {
    FILE*& file;
    ~closer() {
      if (!file) return;
      end_document();
      std::fclose(file);
    }
  } close_file{file};
  if (o.check_units) init_units_check(r.model, 1);
  // The workbench writer begins the output document itself, after collecting its causes; for the
  // other scopes it must be begun here.
  if (o.scope == DOCUMENT_SCOPE_WORKBENCH) {
    write_workbench_document(r);
  } else {
    progress_status(0, message_text(MSG_DOCUMENTING));
    r.begin_output();
    write_document_body(r, file != nullptr);
    progress_status(0, "");
  }
  // An unfinished line would be lost when the document ends, so it is ended now, while the stream
  // is still open; an empty one adds no blank line.
  if (*document_current_line()) docprintf("\n");
  macros.restore();
  if (out) present_output_record(out);
  return 1;
}
