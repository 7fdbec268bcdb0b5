#pragma once
// How controls reach model values and runs: all through the core object's
// operations (ControlServices): setting a constant with string-variable
// names and sum groups, reading current values, reading one value of a
// loaded run by kind, expanding a template over a run's time points,
// subscript tests and mapping, and the run and file name macros.
#include "common/control_records.h"

class CControl;

// The missing value (NA) of the engine.
constexpr float CONTROL_NA = -1.298074214633707e33f;

int SetModelValue(CControl* control, const CString& name, float value, BOOL no_rebalance);
int GetModelValue(const CString& name, float* value);
// Kinds: 0 start, 1 end, 2 special time (then as 3), 3 at the time, 4 the
// first value, 5 the last, other: the last when the time is past the end.
int GetRunValue(const CString& variable, float* value, float* time, const CString* run_name, int* run_index,
                int kind);
int BuildTimeSeriesTexts(CStringArray* out, const CString& run, int count, const CString& pattern);
BOOL HasSubscriptElement(const CString& variable, const CString& text);
void ClearSubscriptElementCache();
int MapSubscriptList(CString* text, int form);
int CollectMacroTokens(const CString& text, CStringArray* tokens);
int ExpandFileMacro(CString* token, const char16_t* keyword, int operation, const char16_t* extension,
                    CString* macro);
// The run file of a loaded run: its name with ".qdf" unless it already ends
// in it (compared without regard to case), as the engine lists runs either way.
CString RunFileName(const CString& run);
// The series of a run through the engine binding: the number of points,
// -1 for an empty run file or variable name.
int FetchTrevikData(CTrevikData* data);
// The ranges of a subscripted name (the engine is asked when the name has
// no brackets); -1 when it has none.
int SplitSubscripts(CTrevikVarAttrib* attrib);
// Formats one value with a pattern from a screen text: the pattern must
// hold exactly one floating conversion ("%THOU" groups digits), else FALSE
// and `out` untouched.
BOOL FormatControlNumber(CString* out, const CString& pattern, double value);
// Groups the whole-number digits of the first number in `text` by three
// with the user's thousands separator; a sign, the fraction, an exponent
// and any text around the number stay as they are, and a text without
// digits is returned unchanged ("High" stays "High", "-123.5" stays).
CString GroupThousands(const CString& text);
