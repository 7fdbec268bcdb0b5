/*
 * Edits a screen's background on two pages, one for the fill colour and gradient, one for the
 * picture and its layout. Both read the typed screen record on load and write the user's choice
 * straight back to it. The button and list handlers compare with the record first, so that a click
 * which changes nothing sends no notice; a chosen colour is always passed on. Fill changes notify
 * the screen with code 0 and picture changes with code 1.
 */
#include "prop/pages/screen/prop_screen_look.h"

#include "common/general_container.h"
#include "common/screen_settings.h"
#include "platform/win32/controls.h"
#include "platform/win32/metrics.h"
#include "prop/pages/page_services.h"

// ---- Fill -----------------------------------------------------------------------

namespace {
constexpr int fill_picker = 1108, gradient_picker = 1109, default_colour = 1107;
// The position in the array is the GradientType, so the order must not change.
constexpr int gradient_buttons[3] = {1110, 1111, 1112};
}  // namespace

BOOL CPropScreenFill::OnInitDialog() {
  CBasePage::OnInitDialog();
  // Each picker is attached only if its control exists; LoadFromRecord tests the window handle for
  // the same reason.
  if (HWND fill = ::GetDlgItem(m_hWnd, fill_picker)) m_fill.SubclassWindow(fill);
  if (HWND gradient = ::GetDlgItem(m_hWnd, gradient_picker)) m_gradient.SubclassWindow(gradient);
  return TRUE;
}

void CPropScreenFill::LoadFromRecord() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!m_hWnd || !record) return;
  SetCheck(default_colour, record->fDefaultClr);
  if (m_fill.GetSafeHwnd()) m_fill.SetColour(record->FillColour);
  if (m_gradient.GetSafeHwnd()) m_gradient.SetColour(record->GradientColour);
  EnableItem(fill_picker, record->fDefaultClr == 0);
  EnableItem(gradient_picker, record->GradientType != 0);
  // Any type other than 0 and 1 shows as the third button: a stored 5 checks 1112. The record
  // keeps the 5 until one of the buttons is clicked.
  const int checked = record->GradientType == 0 ? 0 : record->GradientType == 1 ? 1 : 2;
  for (int i = 0; i < 3; ++i) SetCheck(gradient_buttons[i], i == checked);
}

// The automatic choice is stored as the system colour of that moment, so the record does not
// follow a later change of the system colours.
void CPropScreenFill::OnColourChosen(int id, COLORREF colour) {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!record || (id != fill_picker && id != gradient_picker)) return;
  // The automatic choice stands for the button face.
  if (colour > 0xFFFFFF) colour = ::GetSysColor(COLOR_BTNFACE);
  (id == fill_picker ? record->FillColour : record->GradientColour) = colour;
  NotifyScreen(0);
}

BOOL CPropScreenFill::OnControlCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return FALSE;
  PROP_SCREEN* record = GetTypedScreenProps();
  if (id == default_colour) {
    if (!record) return TRUE;
    const int state = IsChecked(default_colour);
    if (state != record->fDefaultClr) {
      record->fDefaultClr = state;
      EnableItem(fill_picker, state == 0);
      NotifyScreen(0);
    }
    return TRUE;
  }
  for (int i = 0; i < 3; ++i) {
    if (id != gradient_buttons[i]) continue;
    if (!record) return TRUE;
    // The type comes from the check marks, not from the clicked id: with 1112 checked the loop
    // ends with type 2. No check at all counts as type 0.
    int type = 0;
    for (int k = 0; k < 3; ++k)
      if (IsChecked(gradient_buttons[k])) type = k;
    if (type != record->GradientType) {
      record->GradientType = type;
      EnableItem(gradient_picker, type != 0);
      NotifyScreen(0);
    }
    return TRUE;
  }
  return FALSE;
}

LRESULT CPropScreenFill::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The sheet must stay shown while a picker's drop-down is open, or it could hide as the
    // drop-down takes the activation.
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    // The picker passes the colour in wparam and its control id in lparam. Choices are dropped
    // while the page is loading, so that filling the controls is not taken for an edit.
    case WM_PICKER_CHOSEN:
      if (!Loading()) OnColourChosen(int(lparam), COLORREF(wparam));
      return 0;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}

// ---- Image ----------------------------------------------------------------------

namespace {
constexpr int file_list = 1113;
}  // namespace

// The index of the first checked button is the bmpType; none checked gives 0, which means no
// picture.
int CPropScreenBmp::CheckedLayout() const {
  for (int i = 0; i < 8; ++i)
    if (IsChecked(layout_buttons[i])) return i;
  return 0;
}

void CPropScreenBmp::LoadFromRecord() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!m_hWnd || !record) return;
  // A bmpType outside 0 to 7 leaves all the buttons unchecked.
  for (int i = 0; i < 8; ++i) SetCheck(layout_buttons[i], record->bmpType == i);
  EnableItem(file_list, record->bmpType != 0);
  HWND list = ::GetDlgItem(m_hWnd, file_list);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  CString folder;
  // An answer of 0 leaves the list empty; the record keeps its file name either way.
  if (PropRequest(104, 10, &folder) != 0) {
    GENERALCONTAINER pictures;
    pictures.pName = CWnd::FromHandle(list);
    PropRequest(104, 116, &pictures);
    // CB_SELECTSTRING looks for an entry that begins with the name, case ignored, and starts at
    // the top because of the -1. Without a match nothing is selected.
    if (!record->strBitmapFile.IsEmpty())
      ::SendMessageW(list, CB_SELECTSTRING, WPARAM(-1), LPARAM(record->strBitmapFile.GetString()));
  }
}

BOOL CPropScreenBmp::OnControlCommand(int id, int code, HWND control) {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (id == file_list && code == CBN_SELENDOK) {
    if (!record) return TRUE;
    const int selected = int(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    if (selected < 0) return TRUE;
    // The whole name, however long.
    const int length = int(::SendMessageW(control, CB_GETLBTEXTLEN, WPARAM(selected), 0));
    CString name;
    ::SendMessageW(control, CB_GETLBTEXT, WPARAM(selected), LPARAM(name.GetBuffer(length + 1)));
    // GetBuffer was given room for the terminator; ReleaseBuffer then sets the string's length
    // from it, which the comparison below relies on.
    name.ReleaseBuffer();
    if (name != record->strBitmapFile) {
      record->strBitmapFile = name;
      NotifyScreen(1);
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  for (int button : layout_buttons) {
    if (id != button) continue;
    if (!record) return TRUE;
    const int layout = CheckedLayout();
    if (layout != record->bmpType) {
      record->bmpType = layout;
      // The file list is usable only with a layout other than 0, as on loading.
      EnableItem(file_list, layout != 0);
      NotifyScreen(1);
    }
    return TRUE;
  }
  return FALSE;
}
