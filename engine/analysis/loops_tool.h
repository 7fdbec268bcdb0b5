#pragma once
// The Loops tool: the feedback loops through the workbench variable whose
// links are dynamic, shortest first, listed in a text output.
#include <cstdint>
#include <cstdio>

#include "engine/analysis/loops_search.h"
#include "engine/foundation/model_db.h"

struct text_output;
struct tool_record;

// The loops to list, in listing order: dynamic, hidden variables dropped
// from the paths and repeated paths removed while SHOWMACRO is off, sorted
// by length, limited to 8000 (790) and, unless the user wants them all, to
// 50 (791). Refusals: 788 (neither a level nor an auxiliary), 789 (no
// uses), 793 (no loop); each leaves `ok` false.
std::vector<loop_path> loops_to_list(model_db model, int32_t variable, bool* ok);
// Runs the tool on `variable`: the loops listed in a new text output titled
// "name : tool" (returned), null when refused.
text_output* list_feedback_loops(model_db model, int32_t variable, const char* tool_name, const int16_t* placement);
// The tool-table entry: runs on the current model's workbench variable.
int loops_tool_run(tool_record* record, const char* option);
// The tool-table handler: the row's lines kept as read, the display word
// 0xF0080 and loops_tool_run as the callback. Loops has no option record (0).
int loops_tool_setup(int mode, tool_record* record, FILE* out, char* line);
// Puts the handler into the Loops row of the tool table.
void install_loops_tool();
