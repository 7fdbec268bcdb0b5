#pragma once
// The project string table ("stringtable.txt", section "strings"), the
// texts controls show for their captions and tooltips, and the subscript
// mapping store ("SubscriptMapping.ini", section "Subscript Mappings").
#include "platform/framework/afx.h"

class CControl;

// The entry `number` ("##" when missing); 0 for a number below 1.
int LookupStringTable(int number, CString* text);
// The caption (or another text) as the control shows it: string-variable
// captions, string-table numbers, mapped subscript groups.
CString ControlDisplayText(CControl* control, int flag);
// A shown element name back to the model's: 1 mapped, 0 not, -1 empty.
int MapSubscriptText(const CString& text, CString* mapped);
// Every element of a list to its shown name: 1, 0 or -1.
int MapSubscriptTextWithActions(const CString& list, CString* mapped);
// Maps every bracketed group of the text (with `replace`). 1.
int MapSubscriptsInText(CString* text, BOOL replace);
// The project folder (with its closing "\") and the model folder.
CString ProjectFolder();
CString ModelFolder();
