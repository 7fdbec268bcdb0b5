#pragma once
// The table's own page and the dialogs that edit a table's format entries
// and values rows. A dialog works on its own copy and the page writes the
// copy back only after OK.
#include "common/table_records.h"
#include "common/colour_dialogs.h"
#include "prop/graphs/graph_dialog.h"
#include "prop/pages/base_page.h"

// "Table": the table-wide settings, each change written at once.
class CPropTable : public CBasePage {
 public:
  CPropTable() : CBasePage(548) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  void UpdateControls();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void ReadBack(PROP_DELVOTABLE& table);
  CDelvoColourPicker m_background;
};

// A format entry ("Formatting", template 191).
class CTableFormatDlg : public CBaseCmdDlg {
 public:
  CTableFormatDlg(PROP_DELVOTABLE_FORMAT* entry, CWnd* parent);
  void GetCommand(COMMAND*) override {}
  // The working copies into `entry` ("No description" for an empty one).
  void SaveTo(PROP_DELVOTABLE_FORMAT* entry);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_DELVOTABLE_FORMAT m_work;

 private:
  void UpdateStates();
  PROP_DELVOTABLE_FORMAT* m_pEntry;
  CDelvoColourPicker m_fill;
};

// The table row settings: "General" and "Format" under tabs, on the
// dialog's working row.
class CDlgDelvoTableSettings : public CDialog {
 public:
  CDlgDelvoTableSettings(PROP_DELVOTABLE* table, int object_type, const PROP_DELVOTABLE_VALUES_ROW* source,
                         CWnd* parent);
  ~CDlgDelvoTableSettings() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_DELVOTABLE_VALUES_ROW m_row;

 private:
  void ShowPage(int index);
  std::vector<CDelvoGraphDialog*> m_pages;
};

class CDlgTableRowGeneral_01 : public CGraphFormatPage {
 public:
  CDlgTableRowGeneral_01(PROP_DELVOTABLE_VALUES_ROW* row, CWnd* parent);
  BOOL OnInitDialog() override;
  void UpdateControlStates() override;

 private:
  PROP_DELVOTABLE_VALUES_ROW* m_pRow;
};

class CDlgTableRowGeneral_02 : public CGraphFormatPage {
 public:
  CDlgTableRowGeneral_02(PROP_DELVOTABLE_VALUES_ROW* row, CWnd* parent);
  void UpdateControlStates() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  ~CDlgTableRowGeneral_02() override;

 private:
  PROP_DELVOTABLE_VALUES_ROW* m_pRow;
  HBRUSH m_swatch = nullptr;
};

// "Substitute cell contents": value and text pairs, changed only on OK.
class CDlgTableCellSubstitutes : public CDialog {
 public:
  CDlgTableCellSubstitutes(CArray<double, double>* values, CStringArray* texts, CWnd* parent);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Select(int row);
  CArray<double, double>* m_pValues;
  CStringArray* m_pTexts;
  int m_nFilling = 0;
};

// The name a values row or a format entry shows in the page's list.
CString TableRowDisplayName(const PROP_DELVOTABLE_VALUES_ROW& row);
CString TableFormatDisplayName(const PROP_DELVOTABLE_FORMAT& entry);
