// Placeholder until the combo box is built.
#include "platform/win32/controls.h"

BOOL GetComboBoxInfo(HWND, COMBOBOXINFO*) { return FALSE; }
int DlgDirListComboBoxW(HWND, LPWSTR, int, int, UINT) { return 0; }
