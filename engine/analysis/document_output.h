#pragma once
// The engine's document writer: every text-producing analysis tool and the
// equation renderer write through docprintf into one engine-wide document,
// which breaks long lines, squeezes whitespace, indents, and delivers each
// finished line to a line list, a text output, a file or the message output.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/document_tree_node.h"
#include "engine/equations/document_layout.h"

struct grid_output;
struct text_output;

// Where finished lines go.
enum document_destination : int32_t {
  DOCUMENT_LINE_LIST = 0,        // tree_node list, each line with its tag
  DOCUMENT_TEXT_SCROLLED = 1,    // a text output, scrolled to its end at every line
  DOCUMENT_TEXT = 2,             // a text output left where it is
  DOCUMENT_FILE = 3,             // an open text stream
  DOCUMENT_MESSAGES = 4,         // the message output, as plain messages
  DOCUMENT_TEXT_KEPT = 5,        // as 2
};

// Starts a new document, replacing the current one: a line buffer of
// 2 × size bytes, lines continued once they reach `width`, the break mode
// (-1 to 4: what ends a line and how a continued line is marked), the
// destination kind, its text output (kinds 1, 2, 5) or stream (kind 3).
// Indentation, line tag and line list start empty; the renderer's output
// routine becomes docprintf. The whitespace mode is left as it is.
void begin_document(int32_t size, int32_t width, int32_t break_mode, int32_t kind, text_output* output,
                    FILE* file);
// Ends the current document: lines go to a line list again and the renderer
// writes to the error log again. Call it before closing a document's stream
// or freeing its output, so that nothing writes to them afterwards.
void end_document();
// The same for a grid output as destination (kind 1): each finished line
// becomes a grid line, cut at its tabs into cells while the grid tab-split
// flag is set.
void begin_grid_document(int32_t size, int32_t width, int32_t break_mode, grid_output* grid);
// printf-style: appends to the current line and ends lines by the rules of
// the break and whitespace modes. A write that would fill the buffer is cut
// (reported at levels 5 and 10) and writing goes on.
void docprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A text holding newlines: each line wrapped (print_wrapped) from column
// tabs × 5 with `tabs` tabs before continuation lines (continued lines end in
// a backslash when `continuation` is 1); every line but the last is followed
// by a newline and `tabs` tabs.
void docprint_indented_text(const char* text, int32_t tabs, int32_t continuation);

// The line tag stored with each line of a line list: callers set it to the
// variable whose text follows.
int32_t document_line_tag();
void set_document_line_tag(int32_t variable);
// Indentation written at the start of every new line: n >= 0 blanks, -n
// tabs. It is the renderer's indentation count, so the renderer's nesting
// indents document lines too.
int32_t document_indentation();
void set_document_indentation(int32_t indentation);
// The grid tab-split flag (cleared by begin_document): a grid destination
// cuts each line at its tabs.
bool document_grid_tab_split();
void set_document_grid_tab_split(bool on);
// The lines collected by a line-list document (first node; null when none).
tree_node* document_line_list();
// The collected lines as texts (the unfinished line excluded).
std::vector<std::string> document_lines();
// The text held in the line buffer, not yet ended.
const char* document_current_line();

// Called when a text output record or a grid goes: the document stops
// writing into it.
void document_forget_output(const void* output);

// The line width and whitespace mode: engine/equations/document_layout.h.
