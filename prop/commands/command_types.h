#pragma once
// Command type numbers and names: the command list pages' list of 13
// names (each with its type number), the "Select Command Type" list (whose
// index is the type number), and the engine command groups with their
// argument templates.
#include "platform/framework/afx.h"
#include "platform/framework/afx_controls.h"

constexpr int COMMAND_TYPE_COUNT = 13;
extern const char16_t* const CommandTypeNames[COMMAND_TYPE_COUNT];
extern const int CommandTypeNumbers[COMMAND_TYPE_COUNT];
// The label of a type number: the first list entry with that number;
// empty for a number the list does not hold.
CString CommandTypeLabel(int type);

constexpr int SELECTABLE_TYPE_COUNT = 13;
extern const char16_t* const SelectableTypeNames[SELECTABLE_TYPE_COUNT];

// Empties `list` and adds the entries of `number`: 0 the 11 group texts,
// g + 1 the templates of group g; the number of entries added.
int FillSyntaxList(CComboBox* list, int number);
// The same entries as texts.
int SyntaxEntries(int number, const char16_t* const** entries);

// `text` split at each `separator` outside double quotes, quotes kept.
// Empty fields are kept: a separator at the start, or two in a row, give an
// empty field (an empty text gives one empty field).
CStringArray* SplitUnquoted(const CString& text, char16_t separator, CStringArray* fields);
// The whole number at the start of `text` (after blanks); 0 when none.
int LeadingInt(const CString& text);
float LeadingFloat(const CString& text);
