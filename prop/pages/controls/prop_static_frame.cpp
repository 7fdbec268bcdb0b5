/*
 * Edits how a frame control is drawn: plain, with a project image or with a mini screen, and with
 * which fill. The low byte of dwStaticStyle tells a picture from a plain frame, and
 * nAdditionalFrameType tells the two picture kinds apart. FillNames lists the names for the
 * current kind, and a picked name goes to strAdditionalInfo. Edits to the record end in changed(),
 * which re-applies the control and marks the screen as modified.
 */
#include "prop/pages/controls/prop_static_frame.h"

#include "common/display_control_records.h"
#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "platform/win32/metrics.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

namespace {
constexpr int type_list = 1177, name_caption = 1302, name_list = 1178, sunken = 1176, fill_frame = 1179;
constexpr int fill_picker = 1479, default_fill = 1012;

PROP_STATICFRAME* frame_record() { return GetTypedProps<PROP_STATICFRAME>(11); }

void changed() {
  ApplyToControl();
  MarkScreenModified();
}
}  // namespace

BOOL CPropStaticFrame::OnInitDialog() {
  CBasePage::OnInitDialog();
  if (HWND picker = ::GetDlgItem(m_hWnd, fill_picker)) m_picker.SubclassWindow(picker);
  return TRUE;
}

void CPropStaticFrame::LoadFromRecord() {
  PROP_STATICFRAME* record = frame_record();
  if (!m_hWnd || !record) return;
  ::SendMessageW(::GetDlgItem(m_hWnd, type_list), CB_RESETCONTENT, 0, 0);
  for (const char16_t* t : {u"Frame", u"Image", u"Mini Screen"}) ComboAdd(m_hWnd, type_list, t);
  SetCheck(fill_frame, record->bFillFrame);
  SetCheck(default_fill, record->bDefaultColour);
  if (m_picker.GetSafeHwnd()) m_picker.SetColour(record->clrFill);
  SetCheck(sunken, (record->dwStaticStyle & sunken_bit) != 0);
  // A picture frame shows what it holds; any other style is a frame (the
  // same style "Frame" writes).
  const bool picture = (record->dwStaticStyle & 0xFF) == picture_style;
  // nAdditionalFrameType keeps its last value when Frame is chosen, so it counts only while the
  // style's low byte is 14. Without that test a plain frame could show as Image.
  int entry = 0;
  if (picture && record->nAdditionalFrameType == 1) entry = 1;
  if (picture && record->nAdditionalFrameType == 2) entry = 2;
  ComboSelect(m_hWnd, type_list, entry);
  EnableItem(name_list, picture);
  FillNames();
  UpdateControls();
}

void CPropStaticFrame::FillNames() {
  PROP_STATICFRAME* record = frame_record();
  if (!record) return;
  const int kind = record->nAdditionalFrameType;
  if (kind != 1 && kind != 2) return;
  CString folder;
  SetItemText(name_caption, kind == 1 ? u"Image:" : u"Mini Screen:");
  // A zero answer stops before the list is emptied, so its earlier names remain.
  if (PropRequest(104, kind == 1 ? 10 : 13, &folder) == 0) return;
  HWND list = ::GetDlgItem(m_hWnd, name_list);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  CString pattern(u"\\*.*");
  GENERALCONTAINER request;
  request.pName = CWnd::FromHandle(list);
  // The pattern is passed by address, so it has to outlive the PropRequest call below.
  if (kind == 2) request.pData = &pattern;
  PropRequest(104, kind == 1 ? 116 : 81, &request);
  // The search starts at the top (-1) and takes the first item that begins with the stored name;
  // when none does, nothing is selected.
  if (!record->strAdditionalInfo.IsEmpty())
    ::SendMessageW(list, CB_SELECTSTRING, WPARAM(-1), LPARAM(record->strAdditionalInfo.GetString()));
}

void CPropStaticFrame::UpdateControls() {
  // The check box is read here, not the record, so LoadFromRecord sets fill_frame before calling.
  const BOOL fill = IsChecked(fill_frame);
  EnableItem(default_fill, fill);
  EnableItem(fill_picker, fill);
}

BOOL CPropStaticFrame::OnControlCommand(int id, int code, HWND control) {
  PROP_STATICFRAME* record = frame_record();
  if (id == type_list && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const int kind = ComboSelection(m_hWnd, type_list);
    if (kind < 0) return TRUE;
    record->nFrameType = kind;
    if (kind == 0) {
      record->strAdditionalInfo.Empty();
      // Just the low byte changes, so the sunken bit survives: 0x100E becomes 0x1000 and then
      // 0x1008.
      record->dwStaticStyle = (record->dwStaticStyle & ~DWORD(0xFF)) | frame_style;
    } else {
      record->dwStaticStyle = picture_style;
      // Set before FillNames, which reads the kind from the record to choose the caption and the
      // request.
      record->nAdditionalFrameType = kind;
      FillNames();
    }
    EnableItem(name_list, kind != 0);
    changed();
    return TRUE;
  }
  if (id == name_list && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const int at = int(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    if (at < 0) return TRUE;
    // The length leaves out the closing null, hence the extra character in the buffer;
    // ReleaseBuffer then takes the length from that null.
    const int length = int(::SendMessageW(control, CB_GETLBTEXTLEN, WPARAM(at), 0));
    CString name;
    ::SendMessageW(control, CB_GETLBTEXT, WPARAM(at), LPARAM(name.GetBuffer(length + 1)));
    name.ReleaseBuffer();
    record->strAdditionalInfo = name;
    changed();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (!record) return TRUE;
  switch (id) {
    case sunken:
      if (IsChecked(sunken)) {
        record->dwStaticStyle |= sunken_bit;
      } else {
        record->dwStaticStyle &= ~sunken_bit;
      }
      changed();
      return TRUE;
    case fill_frame:
      record->bFillFrame = IsChecked(fill_frame);
      changed();
      UpdateControls();
      return TRUE;
    case default_fill:
      record->bDefaultColour = IsChecked(default_fill);
      changed();
      return TRUE;
    default: return FALSE;
  }
}

LRESULT CPropStaticFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The keep-shown state is set while the picker is open and cleared as it closes, so the two
    // cases must stay paired.
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      if (!Loading())
        if (PROP_STATICFRAME* record = frame_record()) {
          const COLORREF colour = COLORREF(wparam);
          // A plain RGB colour fits in 24 bits. Anything larger is stored as the button face
          // colour.
          record->clrFill = colour > 0xFFFFFF ? ::GetSysColor(COLOR_BTNFACE) : colour;
          changed();
        }
      return 0;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}
