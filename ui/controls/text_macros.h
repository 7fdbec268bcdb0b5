#pragma once
// Text macros: tokens between "@" characters in any text a control shows
// or sends, replaced by current values when the text is used (variable
// values, run and file names, the engine status, string-table entries,
// variable attributes, run values, string variables), "EQUATION[...]"
// forms and the templates of graph series titles.
#include "platform/framework/afx.h"

// Expands `source` into `output` (`graph_time` null when not drawn for a
// graph); with the string-table flag the result is then taken as an entry
// number. The expansion's result; -1 on an exception.
int ProcessControlText(CString* output, CString* source, BOOL use_string_table, const float* graph_time);
// 1, or 0 when a run-value macro failed (the output is then untouched).
int ExpandControlText(const CStringArray& tokens, CString* output, CString* source, const float* graph_time);
void ExpandGraphSeriesText(const CString& series, CString* output, const CString& pattern, int kind);
void ExpandEquationMacros(CString* text);
void ReplaceStringVariable(CString* text, const CString& token, const CString& pattern);
int ExpandAtReferences(CString* text);
CString ExpandStringVariables(const CString& text);
int GetValueWithReferences(const CString& name, float* value);
// The engine status word's text ("Idle", "In simulation" ...).
CString EngineStatusText(int status);
// A variable's value as a macro shows it; FALSE when the pattern is not
// one floating conversion (the token then stays as written).
BOOL FormatMacroValue(CString* out, const CString& pattern, double value);
