#pragma once
// The property-sheet pages of the graph controls and of the table's lists:
// "Parameters" (series rows, or a table's values rows or format entries),
// the graph's "Advanced 1", "Advanced 2", "Titles", "Sensitivity" and
// "Colours", and the chart graph's "Graph".
#include <vector>

#include "common/colour_dialogs.h"
#include "common/graph_settings.h"
#include "platform/framework/afx_checklistbox.h"
#include "prop/graphs/table_dialogs.h"
#include "prop/pages/base_page.h"

class CPropGraph : public CBaseListPage {
 public:
  CPropGraph() : CBaseListPage(148) {}
  // 0 graph and chart graph series, 1 a table's values rows, 2 its format
  // entries.
  void SetMode(int mode) { m_nMode = mode; }
  int OnAddedToSheet(int index) override;
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  int CurrentList() const;
  int Count();
  void OnNew();
  void OnEdit();
  void OnDelete();
  void OnMove(bool up);
  void OnCheckChange();
  // The list item `index` set to `text` (checked from `right_axis` when the
  // list has boxes).
  void SetItem(int index, const CString& text, int right_axis);
  int m_nMode = 0;
  CCheckListBox m_checks;
};

class CPropGraphAdv1 : public CBasePage {
 public:
  CPropGraphAdv1() : CBasePage(150) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  void TakeLineWidth();
  int m_nLineWidth = 1;
  float m_fConversion = 1.0f;
  float m_fStart = 0.0f;
};

class CPropGraphAdv2 : public CBasePage {
 public:
  CPropGraphAdv2() : CBasePage(531) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};

class CPropGraphAdv3 : public CBasePage {
 public:
  CPropGraphAdv3() : CBasePage(537) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};

class CPropGraphAdv4 : public CBasePage {
 public:
  CPropGraphAdv4() : CBasePage(546) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void TakeBounds();
  CDelvoColourPicker m_pickers[8];
  float m_fBounds[8] = {};
};

class CPropGraphColours : public CBasePage {
 public:
  CPropGraphColours() : CBasePage(543) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  CDelvoColourPicker m_pickers[16];
};

class CPropDelvoGraph : public CBasePage {
 public:
  CPropDelvoGraph() : CBasePage(549) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};

// The chart component's editor over the selected graph's chart (the
// "&Settings..." and "Show graph properties" buttons): everything in design
// mode, at run time what the graph's run-time options allow. True when the
// user changed the chart.
bool ShowChartEditor(CWnd* page, bool chart_graph, const GRAPH_SETTINGS* g, bool runtime);

// Every page the sheet shows for graphs, chart graphs and tables, and the
// page set of each of those types.
struct CGraphPageSet {
  CGraphPageSet() {
    m_tableRows.SetMode(1);
    m_tableFormats.SetMode(2);
  }
  std::vector<CBasePage*> Pages(int type) {
    switch (type) {
      case 6: return {&m_parameters, &m_advanced1, &m_advanced2, &m_titles, &m_colours, &m_sensitivity};
      case 20: return {&m_table, &m_tableRows, &m_tableFormats};
      case 21: return {&m_parameters, &m_chart};
      default: return {};
    }
  }
  CPropGraph m_parameters;
  CPropGraphAdv1 m_advanced1;
  CPropGraphAdv2 m_advanced2;
  CPropGraphAdv3 m_titles;
  CPropGraphColours m_colours;
  CPropGraphAdv4 m_sensitivity;
  CPropTable m_table;
  CPropGraph m_tableRows;
  CPropGraph m_tableFormats;
  CPropDelvoGraph m_chart;
};
