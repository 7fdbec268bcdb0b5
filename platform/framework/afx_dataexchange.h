#pragma once
// Dialog data exchange: DoDataExchange lists its fields with DDX_* calls
// (control to member when saving, member to control when loading) and
// checks them with DDV_* calls right after each field. Saving stops at the
// first field whose text is bad or out of range: the user is told with the
// framework's prompt (through AfxMessageBox), the focus goes to that
// control (an edit's text selected), the fields before it keep the values
// already stored, the ones after it are untouched, and UpdateData answers
// FALSE.
//
// Numbers are read and written in the C locale: blanks around the text are
// allowed, anything else after the number is not. float shows up to 6
// significant digits and double 15; `long` fields hold 32-bit values, as
// the code written for them expects.
#include "platform/framework/afx_wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}

  // The control with `id` becomes the one checks and failures refer to.
  // A missing control is a fault of the program: CNotSupportedException.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Moves the focus to the last prepared control and stops the exchange
  // (CUserException); the prompt has been shown already.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// Text fields.
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);

// Buttons, lists and combo boxes.
void DDX_Check(CDataExchange* dx, int id, int& value);
// `id` is the first radio button of its group: the index of the checked one
// (-1 none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Loading selects the first entry that begins with the text (CBString) or
// equals it (CBStringExact), else puts the text in the edit part.
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Subclasses the control into `control` the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Checks of the field just exchanged (only when saving).
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE min, BYTE max);
void DDV_MinMaxShort(CDataExchange* dx, short value, short min, short max);
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD min, DWORD max);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float min, float max);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max);
// Saving: at most `count` characters. Loading: the edit (or combo box) of
// the field accepts no more.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

// The framework's prompts (shown through AfxMessageBox).
inline constexpr const char16_t* AFX_PROMPT_WHOLE_NUMBER = u"Enter a whole number.";
inline constexpr const char16_t* AFX_PROMPT_UNSIGNED_NUMBER = u"Enter a whole number, zero or more.";
inline constexpr const char16_t* AFX_PROMPT_NUMBER = u"Enter a number.";
inline constexpr const char16_t* AFX_PROMPT_WHOLE_RANGE = u"Enter a whole number from %1 to %2.";
inline constexpr const char16_t* AFX_PROMPT_NUMBER_RANGE = u"Enter a number from %1 to %2.";
inline constexpr const char16_t* AFX_PROMPT_MAX_CHARS = u"Enter no more than %1 characters.";
