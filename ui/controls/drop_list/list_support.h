#pragma once
// What the drop list and the list box share: the text an entry shows, the
// elements of a subscript selector, the folder a "DirList" verb may list,
// and the new font record of an entry.
#include "common/value_control_records.h"
#include "platform/framework/afx.h"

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
