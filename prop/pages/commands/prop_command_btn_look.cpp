/*
 * Runs two pages over the same command button record. OnInitDialog attaches the colour pickers and
 * fills lists, LoadFromRecord copies the record into the controls, and OnControlCommand and
 * WindowProc copy choices back. The bitmap lists and each page's two pickers are written back as
 * groups, so the controls have to show the record before a change is taken. UpdateControlStates
 * disables the controls whose switch is off.
 */
#include "prop/pages/commands/prop_command_btn_look.h"

#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

namespace {

// Asked for again at each use, because the selected object can change while the page lives. Null
// means there is nothing to edit.
PROP_COMMANDBTN* button() { return GetTypedProps<PROP_COMMANDBTN>(3); }

// SubclassWindow takes over a window the dialog template has already made, so this runs once per
// dialog window, from OnInitDialog.
void attach_picker(CWnd* page, int id, CDelvoColourPicker* picker) {
  if (HWND item = ::GetDlgItem(page->GetSafeHwnd(), id)) {
    picker->SubclassWindow(item);
    picker->SetDefaultText(u"None");
  }
}

// Emptying the list first lets a page refill it at each load without doubling the lines.
void fill_lines(HWND page, int id, std::initializer_list<const char16_t*> lines) {
  ::SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  for (const char16_t* line : lines) ComboAdd(page, id, line);
}

}  // namespace

// ---- Advanced -----------------------------------------------------------------

BOOL CPropCommandBtnAdv::OnInitDialog() {
  CBasePage::OnInitDialog();
  attach_picker(this, 1134, &m_text);
  attach_picker(this, 1441, &m_back);
  // The hover sounds: the ".wav" files of the project's multimedia folder.
  CString folder;
  // The search pattern is the folder and "*.wav" joined as they are, so the folder has to end in a
  // separator.
  if (PropRequest(104, 66, &folder) > 0 && !folder.IsEmpty()) {
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((folder + u"*.wav").GetString(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
          ComboAdd(m_hWnd, 1278, found.cFileName);
      } while (::FindNextFileW(h, &found));
      ::FindClose(h);
    }
  }
  ::SendDlgItemMessageW(m_hWnd, 1278, CB_INSERTSTRING, 0, LPARAM(u"none"));
  // What ComboSelection returns for these two lists is stored as nTextAlignH and nTextAlignV, so
  // reordering the lines would change the meaning of existing records.
  fill_lines(m_hWnd, 1477, {u"H Align:Centre", u"H Align:Left", u"H Align:Right"});
  fill_lines(m_hWnd, 1478, {u"V Align:Centre", u"V Align:Top", u"V Align:Bottom"});
  return TRUE;
}

void CPropCommandBtnAdv::LoadFromRecord() {
  PROP_COMMANDBTN* b = button();
  if (!m_hWnd || !b) return;
  SetCheck(1133, b->bHideFrame);
  SetCheck(1226, b->bFlat);
  SetCheck(1439, b->bOverRideBackCol);
  SetCheck(1440, b->bOverRideText);
  SetCheck(1228, b->bRounded);
  // Both pickers are set because WindowProc later writes both colours back, whichever one was
  // changed.
  m_text.SetColour(b->clrOverrideText);
  m_back.SetColour(b->clrOverrideBack);
  ComboSelectText(m_hWnd, 1278, b->strHoverSound);
  ComboSelect(m_hWnd, 1477, b->nTextAlignH);
  ComboSelect(m_hWnd, 1478, b->nTextAlignV);
  UpdateControlStates();
}

void CPropCommandBtnAdv::UpdateControlStates() {
  PROP_COMMANDBTN* b = button();
  if (!b) return;
  EnableItem(1441, b->bOverRideBackCol);
  EnableItem(1134, b->bOverRideText);
}

BOOL CPropCommandBtnAdv::OnControlCommand(int id, int code, HWND) {
  if (id == 1278 && code == CBN_SELCHANGE) {
    // The sound is stored whatever the sheet shows, and marks nothing.
    if (PROP_COMMANDBTN* b = static_cast<PROP_COMMANDBTN*>(GetObjectType() == 3 ? GetControlTypeProps() : nullptr))
      b->strHoverSound = ComboSelectedText(m_hWnd, 1278);
    return TRUE;
  }
  PROP_COMMANDBTN* b = button();
  if ((id == 1477 || id == 1478) && code == CBN_SELCHANGE) {
    if (!b) return TRUE;
    (id == 1477 ? b->nTextAlignH : b->nTextAlignV) = ComboSelection(m_hWnd, id);
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  // One pointer serves the five switches. Without a record it stays null: the click counts as
  // handled but writes nothing, while an unknown id returns FALSE. For example, 1439 points at
  // bOverRideBackCol, which takes the box's state and then enables or disables picker 1441.
  int* field = nullptr;
  switch (id) {
    case 1133: field = b ? &b->bHideFrame : nullptr; break;
    case 1226: field = b ? &b->bFlat : nullptr; break;
    case 1439: field = b ? &b->bOverRideBackCol : nullptr; break;
    case 1440: field = b ? &b->bOverRideText : nullptr; break;
    case 1228: field = b ? &b->bRounded : nullptr; break;
    default: return FALSE;
  }
  if (!field) return TRUE;
  *field = IsChecked(id);
  if (id == 1439 || id == 1440 || id == 1228) UpdateControlStates();
  ApplyToControl();
  return TRUE;
}

// WM_USER + 1002 and 1003 are a pair that switches PropKeepShown on and off, so both have to be
// handled. WM_USER + 1004 stores both picker colours without asking which one changed.
LRESULT CPropCommandBtnAdv::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 1002 || message == WM_USER + 1003) {
    PropKeepShown(message == WM_USER + 1002);
    return 0;
  }
  if (message == WM_USER + 1004) {
    if (PROP_COMMANDBTN* b = button()) {
      b->clrOverrideText = m_text.GetColour();
      b->clrOverrideBack = m_back.GetColour();
      ApplyToControl();
    }
    return 0;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}

// ---- Bitmaps ------------------------------------------------------------------

BOOL CPropCommandBtnBitmaps::OnInitDialog() {
  CBasePage::OnInitDialog();
  attach_picker(this, 1451, &m_default);
  attach_picker(this, 1452, &m_hover);
  for (int id : {1442, 1443}) {
    GENERALCONTAINER request;
    // FromHandle can return a temporary wrapper, so the pointer is good for this request only. The
    // "none" line follows at index 0, ahead of whatever the list then holds, since CB_INSERTSTRING
    // does not sort.
    request.pName = CWnd::FromHandle(::GetDlgItem(m_hWnd, id));
    PropRequest(104, 116, &request);
    ::SendDlgItemMessageW(m_hWnd, id, CB_INSERTSTRING, 0, LPARAM(u"none"));
  }
  // The names are selected by their text, which has to wait until both lists are filled.
  if (PROP_COMMANDBTN* b = button()) {
    ComboSelectText(m_hWnd, 1442, b->strBitmapDefault);
    ComboSelectText(m_hWnd, 1443, b->strBitmapHover);
  }
  return TRUE;
}

void CPropCommandBtnBitmaps::LoadFromRecord() {
  PROP_COMMANDBTN* b = button();
  if (!m_hWnd || !b) return;
  SetCheck(1445, b->bUseBitmaps);
  ComboSelectText(m_hWnd, 1442, b->strBitmapDefault);
  ComboSelectText(m_hWnd, 1443, b->strBitmapHover);
  fill_lines(m_hWnd, 1444,
             {u"Bitmap left, text right", u"Bitmap top, text bottom", u"Bitmap right, text left",
              u"Bitmap middle, text middle"});
  ComboSelect(m_hWnd, 1444, b->nBitmapBtnAlignment);
  ComboSelect(m_hWnd, 1446, b->nBitmapBtnPressedStyle);
  SetCheck(1517, b->bStretchBitmaps);
  m_default.SetColour(b->clrExtra1);
  m_hover.SetColour(b->clrExtra2);
  ApplyToControl();
  // Comes after the lists are set, because the state of 1517 depends on the line selected in 1444.
  UpdateControlStates();
}

void CPropCommandBtnBitmaps::UpdateControlStates() {
  PROP_COMMANDBTN* b = button();
  if (!b) return;
  for (int id : {1442, 1443, 1444, 1446, 1447, 1448, 1449, 1450, 1451, 1452}) EnableItem(id, b->bUseBitmaps);
  EnableItem(1517, b->bUseBitmaps && ComboSelection(m_hWnd, 1444) == 3);
}

BOOL CPropCommandBtnBitmaps::OnControlCommand(int id, int code, HWND) {
  PROP_COMMANDBTN* b = button();
  if ((id == 1442 || id == 1443 || id == 1444 || id == 1446) && code == CBN_SELCHANGE) {
    if (!b) return TRUE;
    // A change in one list stores all four, so the other three have to show the record's values
    // already.
    b->strBitmapDefault = ComboSelectedText(m_hWnd, 1442);
    b->strBitmapHover = ComboSelectedText(m_hWnd, 1443);
    b->nBitmapBtnAlignment = ComboSelection(m_hWnd, 1444);
    b->nBitmapBtnPressedStyle = ComboSelection(m_hWnd, 1446);
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (id == 1445) {
    if (!b) return TRUE;
    // Stored before UpdateControlStates runs, which reads bUseBitmaps from the record and not from
    // the box.
    b->bUseBitmaps = IsChecked(1445);
    UpdateControlStates();
    ApplyToControl();
    return TRUE;
  }
  if (id == 1517) {
    if (!b) return TRUE;
    b->bStretchBitmaps = IsChecked(1517);
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

LRESULT CPropCommandBtnBitmaps::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 1002 || message == WM_USER + 1003) {
    PropKeepShown(message == WM_USER + 1002);
    return 0;
  }
  if (message == WM_USER + 1004) {
    if (PROP_COMMANDBTN* b = button()) {
      b->clrExtra1 = m_default.GetColour();
      b->clrExtra2 = m_hover.GetColour();
      ApplyToControl();
    }
    return 0;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}
