#pragma once
// The settings lines stored with a binary model: the model's working settings
// (loaded runs, the files and switches of the next run, the time axis, unit
// synonyms, spreadsheet aliases, reference modes, display values), kept in
// the model's side record while it is loaded and written back into its file
// before another model replaces it.
//
// Where the lines are: header offset 108 of a binary model gives the start of
// its text section. The section opens with the closing line of the sketch,
// then the graph and report definitions, then a marker line (the nine bytes
// of SETTINGS_LINES_MARKER) and the settings lines, "N:value" each, to the
// end of the file. The definitions reader stops at the marker; the settings
// reader looks for the marker from the start of the section (a section that
// begins with it has no definitions).
#include <cstdint>
#include <string>

#include "engine/foundation/model_db.h"

extern const char SETTINGS_LINES_MARKER[9];

// Mode 0 only initialises the model's settings; mode 1 initialises them and
// then reads the settings lines of `file_name` ("mdl.tmp" when null) in
// `folder` (a path of its own when `file_name` is absolute). 1, or 0 after an
// internal error (settings of one model initialised twice).
int read_mdl_settings(model_db model, const char* folder, const char* file_name, int mode);

// Writes the model's settings lines back into its file (`path`, "mdl.tmp"
// when null): the file is written anew under a temporary name and renamed
// over the old one. 1 when rewritten; 0 when the model has no text section,
// the file has no marker line, is a member of a packaged container, or
// cannot be written (the file then stays as it was).
int write_mdl_file(model_db model, const char* path);

// The settings lines of a model as text, CR LF after each line, in the order
// they are written (the marker line not included).
std::string settings_lines_text(model_db model);

// The file offset of the marker line in the text section that begins at
// `text_offset`; -1 when the section holds none or cannot be read.
int64_t find_settings_marker(const char* path, uint32_t text_offset);

// Services of other parts that the lines use; each is null until its part
// installs it. Line 1 loads each run into the model's list of displayed runs
// (without the service the names are only listed); line 8 loads a
// graph-definition file and gives its set number (0 failed); the entries of
// reference modes (line 32) keep only references that resolve to a value
// (without the resolver, only those whose names all exist).
struct settings_lines_services {
  int (*load_run)(model_db model, const char* run_file);
  int (*load_graph_file)(model_db model, const char* path);
  bool (*reference_resolves)(model_db model, const char* reference);
};
extern settings_lines_services settings_lines_links;
