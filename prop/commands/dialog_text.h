#pragma once
// Small helpers over a dialog's controls: the texts of items and of combo
// box entries.
#include "platform/framework/afxwin.h"

CString DlgText(HWND dialog, int id);
void SetDlgText(HWND dialog, int id, const CString& text);
// The text of a combo box's selected entry; empty when none is selected.
CString ComboSelectedText(HWND dialog, int id);
// Selects the entry whose whole text is `text` (no case); -1 when none.
int ComboSelectText(HWND dialog, int id, const CString& text);
void ComboAdd(HWND dialog, int id, const char16_t* text);
int ComboSelection(HWND dialog, int id);
void ComboSelect(HWND dialog, int id, int index);
