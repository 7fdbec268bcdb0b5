/*
 * Lets the user edit four attributes of a drawn shape in a modal dialog. RunDrawObjectDialog seeds
 * the dialog's fields, and OnInitDialog shows them. From then on the pickers' messages update the
 * colour fields directly, while the weight and the no-fill box are read back by the framework's
 * exchange on OK.
 */
#include "prop/draw/draw_obj_dlg.h"

#include "platform/framework/afx_dataexchange.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/metrics.h"
#include "prop/pages/page_services.h"

namespace {
constexpr int fill_picker_id = 1222, line_picker_id = 1224, no_fill_id = 1223, weight_id = 1192;
}  // namespace

CDrawObjDlg::CDrawObjDlg(CWnd* parent) : CDialog(176, parent) {}

INT_PTR CDrawObjDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

void CDrawObjDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, weight_id, m_nWeight);
  // Must directly follow the weight's transfer, so that a failed check returns the user to that
  // edit box. A weight of 0 or 51 keeps the dialog open.
  DDV_MinMaxInt(dx, m_nWeight, 1, 50);
  DDX_Check(dx, no_fill_id, m_bNoFill);
}

BOOL CDrawObjDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HWND fill = ::GetDlgItem(m_hWnd, fill_picker_id)) m_fillPicker.SubclassWindow(fill);
  if (HWND line = ::GetDlgItem(m_hWnd, line_picker_id)) m_linePicker.SubclassWindow(line);
  m_fillPicker.SetColour(m_clrFill);
  m_linePicker.SetColour(m_clrLine);
  // Has to come after CDialog::OnInitDialog, which ticks the box that this reads.
  ApplyNoFillRule();
  return TRUE;
}

void CDrawObjDlg::ApplyNoFillRule() {
  m_bNoFill = ::IsDlgButtonChecked(m_hWnd, no_fill_id) == BST_CHECKED ? 1 : 0;
  if (HWND fill = ::GetDlgItem(m_hWnd, fill_picker_id)) ::EnableWindow(fill, !m_bNoFill);
}

BOOL CDrawObjDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == no_fill_id && HIWORD(wparam) == BN_CLICKED) {
    ApplyNoFillRule();
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

LRESULT CDrawObjDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    switch (message) {
      case WM_PICKER_CHOSEN: {
        // The automatic choice stands for the button face.
        const COLORREF colour = COLORREF(wparam) > 0xFFFFFF ? ::GetSysColor(COLOR_BTNFACE) : COLORREF(wparam);
        // The message carries the colour in wparam and the picker's control id in lparam.
        if (int(lparam) == line_picker_id) m_clrLine = colour;
        if (int(lparam) == fill_picker_id) m_clrFill = colour;
        return 0;
      }
      case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
      case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
      default: break;
    }
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

int RunDrawObjectDialog(int* filled, COLORREF* fill, COLORREF* line, int* weight) {
  if (!filled || !fill || !line || !weight) return IDCANCEL;
  CKeepSheetShown keep;
  CDrawObjDlg dialog;
  // Inverted here and again on the way back, so any non-zero fill switch returns as 1.
  dialog.m_bNoFill = *filled ? 0 : 1;
  dialog.m_clrFill = *fill;
  dialog.m_clrLine = *line;
  dialog.m_nWeight = *weight;
  const INT_PTR result = dialog.DoModal();
  if (result != IDOK) return int(result);
  *filled = dialog.m_bNoFill ? 0 : 1;
  *fill = dialog.m_clrFill;
  *line = dialog.m_clrLine;
  *weight = dialog.m_nWeight;
  return IDOK;
}
