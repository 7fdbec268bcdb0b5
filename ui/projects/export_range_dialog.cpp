// "Export Range" (see export_range_dialog.h).
#include "ui/projects/export_range_dialog.h"

#include "platform/framework/afx_dataexchange.h"

// Asks for a start and an end time within given limits; AskExportRange wraps the dialog and hands
// the values in and out.
CExportRangeDialog::CExportRangeDialog(CWnd* parent) : CDialog(IDD, parent) {}

void CExportRangeDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_END, m_fEnd);
  DDX_Text(dx, IDC_START, m_fStart);
  // Both fields are read before either is checked, as each is a bound of the other. With start 60
  // and end 40 the first check fails, and PrepareEditCtrl has made the end field the one that gets
  // the focus.
  if (dx->m_bSaveAndValidate) {
    dx->PrepareEditCtrl(IDC_END);
    DDV_MinMaxFloat(dx, m_fEnd, m_fStart, m_fHighest);
    dx->PrepareEditCtrl(IDC_START);
    DDV_MinMaxFloat(dx, m_fStart, m_fLowest, m_fEnd);
  }
}

BOOL AskExportRange(CWnd* parent, float lowest, float highest, float* from, float* to) {
  CExportRangeDialog dialog(parent);
  dialog.m_fLowest = lowest;
  dialog.m_fHighest = highest;
  dialog.m_fStart = *from;
  dialog.m_fEnd = *to;
  if (dialog.DoModal() != IDOK) return FALSE;
  *from = dialog.m_fStart;
  *to = dialog.m_fEnd;
  return TRUE;
}
