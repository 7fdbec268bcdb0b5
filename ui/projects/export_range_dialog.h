#pragma once
// CExportRangeDialog: "Export Range" (template 148): the start and end
// times between which a table's rows are copied. The end must lie between
// the start and the highest allowed time, the start between the lowest
// allowed time and the end; OK is refused otherwise.
#include "platform/framework/afxwin.h"

class CExportRangeDialog : public CDialog {
 public:
  enum { IDD = 148 };
  static constexpr int IDC_START = 1044, IDC_END = 1045;

  explicit CExportRangeDialog(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;

  float m_fLowest = 0, m_fHighest = 0, m_fStart = 0, m_fEnd = 0;
};

// Runs the dialog over `parent` with the allowed times and the proposed
// range in `from` and `to`, which take the chosen range on OK: FALSE on
// Cancel (the two left alone).
BOOL AskExportRange(CWnd* parent, float lowest, float highest, float* from, float* to);
