#pragma once
// The graph controls' two dialogs: data labels (shown and in which style)
// and the values table of what a graph plots, with its copies to the
// clipboard and its printing.
#include <functional>

#include "common/graph_settings.h"
#include "platform/framework/afxwin.h"
#include "platform/grid/grid_ctrl.h"

class CGraphObj;

// What the values table asks of a graph (both graph controls answer it):
// the names of its plotted series and its settings block.
class graph_table_source {
 public:
  virtual ~graph_table_source() = default;
  virtual void ListTableVariables(CStringArray& names) = 0;
  virtual GRAPH_SETTINGS& TableSettings() = 0;
};

class CGraphDataLabels : public CDialog {
 public:
  enum { IDD = 531 };
  static constexpr int IDC_SHOW = 1296, IDC_STYLE = 1297, IDC_OK = 1135, IDC_CANCEL = 1136;

  CGraphDataLabels(CGraphObj* graph, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  CGraphObj* m_pGraph;
  BOOL bShow = 0;
  int nStyle = -1;
};

// The table's settings text: up to twelve fields split at every comma.
struct GRAPH_TABLE_SETTINGS {
  CString strNumberFormat = u"%.2f";
  int nWidth = 590;
  int nHeight = 344;
  BOOL bFullNames = 0;
  CString strRowTitle;
  BOOL bUseTimeRange = 0;
  float fTimeFrom = -1.0f;
  float fTimeTo = -1.0f;
  BOOL bUseExportRange = 0;
  float fExportFrom = -1.0f;
  float fExportTo = -1.0f;
  BOOL bTranspose = 0;
  void Parse(const CString& text);
};

class CGraphTableDlg : public CDialog {
 public:
  enum { IDD = 149 };
  static constexpr int IDC_GRID = 1035, IDC_EXPORT_ALL = 1043, IDC_EXPORT_RANGE = 1045, IDC_PRINT = 1044,
                       IDC_TRANSPOSE = 1138;

  CGraphTableDlg(CObject* graph, const CString& settings, CWnd* parent);
  ~CGraphTableDlg() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Fills the grid from the graph's series and the loaded runs.
  void FillTable();
  // The clipboard texts of "Export all" and "Export Range".
  CString ExportAllText() const;
  CString ExportRangeText(float from, float to) const;
  void Layout(int cx, int cy);

  // The export range dialog: the start and end times, proposed in the two
  // floats, between the lowest and highest allowed times (the table's first
  // and last): FALSE on Cancel. Null copies the proposed range.
  static std::function<BOOL(CWnd*, float lowest, float highest, float* from, float* to)> s_askExportRange;

  CGridCtrl* m_pGrid = nullptr;
  CObject* m_pSource;
  GRAPH_TABLE_SETTINGS m_settings;
  BOOL m_bTranspose = 0;
};

// Puts 8-bit text on the clipboard as CF_TEXT: FALSE (after the message
// "Failed to open clipboard!") when it cannot be opened.
BOOL CopyTextToClipboard(CWnd* owner, const CString& text);
