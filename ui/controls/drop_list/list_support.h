#pragma once
// What the drop list and the list box share: the text an entry shows, the
// elements of a subscript selector and the choice of one, the view a view
// list switches to, the read-only list's painting, the folder a "DirList"
// verb may list, and the new font record of an entry.
#include "common/value_control_records.h"
#include "platform/framework/afx.h"
#include "platform/win32/window.h"

class CControlText;

// The entry's text as shown: through the string table when the control's
// flag for other texts is set, then with its string variables replaced.
CString ListEntryText(CControlText* control, const CString& name);
// The elements of a subscript selector: the combinations of a subscripted
// variable's subscripts (`all_combinations`), else a range's elements.
void SubscriptSelectorElements(const CString& name, BOOL all_combinations, CStringArray* out);
// The range's current selection (its first element); empty when none.
CString SubscriptSelection(const CString& name);
// The folder a list may show, native form: the given folder, or the
// project folder followed by it, made canonical; empty unless it lies in
// the project's or the model's folder (or is one of them). The current
// folder is never changed.
std::string ListableFolder(const CString& folder);
// The listing pattern's file part ("*.*" when empty); empty when it names
// a folder of its own.
CString ListingPattern(const CString& pattern);
// A new entry's font record: the control's normal colour and font, the
// control's own font in use.
PROP_FONT* NewEntryFont(CControlText* control);
// The elements of a subscript selector as its lines show them (through
// the subscript mapping, with its actions).
void MappedSubscriptElements(const CString& name, BOOL all_combinations, CStringArray* out);
// An all-combinations line chosen: each of its comma-separated parts goes
// to the engine as the element of the variable's subscript range in that
// place. False, after telling the user, when the line has another number
// of parts than the variable has ranges.
bool ChooseSubscriptCombination(const CString& name, const CString& line);
// A view list's choice: model view control `view_id` of the control's
// document shows view `number` (from 1). False, after telling the user,
// when it cannot.
bool ChooseListView(CControlText* control, int number, int view_id);
// The entry whose number is `value`; -1 when none.
INT_PTR FindListEntry(const PROP_LIST& list, float value);
// A read-only list's picture, in a paint of `hwnd`: the control's
// background, then its shown text (a string variable's text when it names
// one) in `text_area` with `format`, in the font and colour of entry
// `shown` unless that entry takes the control's.
void PaintReadOnlyList(CControlText* control, HWND hwnd, const PROP_LIST& list, int shown, const RECT& area,
                       RECT text_area, UINT format);
// The queries both lists answer alike, by `name` (case ignored): "Count"
// (the entries) and "Value" (the chosen line's entry number; a subscript
// selector's line number; else the bound variable's value, through
// `parameter`), into `number` when given. False for any other name.
bool AnswerListQuery(const PROP_LIST& list, const CString& name, int selected, const CString& parameter,
                     float* number);
