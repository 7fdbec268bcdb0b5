#pragma once
// What every page reaches the sheet and the selected object through. Each
// service answers null, -1 or does nothing when the sheet or the selection
// is missing.
#include "common/control_records.h"
#include "common/screen_settings.h"
#include "platform/framework/afxwin.h"

class CPropSheet;

// The object-data exchange with Delvo's objects (WM_USER+50).
constexpr UINT WM_PROP_EXCHANGE = WM_USER + 50;

CPropSheet* GetPropSheet();
PROP_CONTROL* GetControlProps();
PROP_SCREEN* GetScreenProps();
CWnd* GetControlWindow();
// The selected object's type code; 0 without a sheet.
int GetObjectType();
// The three looks of the selected control (normal, focused, last clicked).
PROP_FILL* GetControlAppearance();
void* GetControlTypeProps();
// The kind's own record when the selection is of `type`, else null: every
// handler that writes a kind's record goes through this, so a notification
// arriving while another kind is selected writes nothing.
template <class T>
T* GetTypedProps(int type) {
  return GetObjectType() == type ? static_cast<T*>(GetControlTypeProps()) : nullptr;
}
// The screen's record when the selection is a screen or a mini screen
// (types 1 and 22), else null: the screen pages' guard.
PROP_SCREEN* GetTypedScreenProps();
int GetControlId();
CString GetControlIdText();

// The control re-applies its block (WM_USER+50 wParam 1, lParam `code`).
void ApplyToControl(LPARAM code = 0);
void MarkScreenModified();
// WM_USER+50 with wParam code + 1 to the screen, then MarkScreenModified.
void NotifyScreen(int code);

void ShowDlgItem(CWnd* page, int id, int show);
// Request 103/4 with the combo box itself (flag 0 only).
void FillParameterCombo(CWnd* page, CComboBox* combo, int flag);
// Request 103/5 (103/10 when `all`) with a container naming the combo box.
void FillVariableCombo(CWnd* page, CComboBox* combo, int all);
// The font dialog on `font` and `colour`, over the window of `parent`;
// true on OK (both written).
bool ChooseFontAndColour(CWnd* parent, LOGFONTW* font, COLORREF* colour);

// Calls Delvo's CommandProc through the application object (-1 without it).
// Windows travel as the framework's window objects (CWnd*), which both
// libraries share; only the script list (102/1) takes a window handle.
int PropRequest(int code, intptr_t sub_code, void* data);
// Switches the sheet's hide-on-deactivate for the scope (modal dialogs).
class CKeepSheetShown {
 public:
  CKeepSheetShown();
  ~CKeepSheetShown();
  CKeepSheetShown(const CKeepSheetShown&) = delete;
  CKeepSheetShown& operator=(const CKeepSheetShown&) = delete;
};

// Keeps the sheet shown (true) or lets it hide again (false): the colour
// picker's drop-down opening and closing.
void PropKeepShown(bool keep);
