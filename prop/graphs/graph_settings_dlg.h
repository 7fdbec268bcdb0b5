#pragma once
// The graph settings dialog: one series row edited on a working copy under
// tabs that follow the row's series type, some of them nested page sets.
// The caller copies the row back only after OK.
#include <vector>

#include "common/graph_settings.h"
#include "prop/graphs/graph_dialog.h"

using PROP_GRAPH = GRAPH_SETTINGS;

class CDlgDelvoGraphSettings;

// Pages under a tab control, tab i showing page i (the settings dialog
// keeps its General page apart, before them).
class graph_page_tabs {
 public:
  ~graph_page_tabs() { DeletePages(); }
  void Attach(HWND tab, const CRect& rect) {
    m_hTab = tab;
    m_rect = rect;
  }
  // Creates `page` in the tab control, adds its tab at the end with
  // `caption` (the page's own caption when empty) and keeps it.
  CDelvoGraphDialog* Add(CDelvoGraphDialog* page, const CString& caption, int top_offset = 0);
  // Deletes the pages and every tab from `first_tab` on.
  void DeletePages(int first_tab = 0);
  void HideAll();
  void Show(int index);
  // The tab control, and `dialog` around it with its items beyond the
  // control, grow to show every page (and `also`) whole.
  void FitDialog(HWND dialog, HWND also = nullptr);
  // The settings dialog the pages tell of their changes (none inside a
  // nested set).
  void SetOwner(CDlgDelvoGraphSettings* owner) { m_pOwner = owner; }
  int Count() const { return int(m_pages.size()); }
  CDelvoGraphDialog* Page(int index) const { return m_pages.at(size_t(index)); }
  HWND Tab() const { return m_hTab; }
  const CRect& Rect() const { return m_rect; }

 private:
  HWND m_hTab = nullptr;
  CDlgDelvoGraphSettings* m_pOwner = nullptr;
  CRect m_rect;
  std::vector<CDelvoGraphDialog*> m_pages;
};

class CDlgGraphRowGeneral_01;

class CDlgDelvoGraphSettings : public CDialog {
 public:
  // `source` (may be null) is copied into the working row.
  CDlgDelvoGraphSettings(PROP_GRAPH* graph, int object_type, const PROP_GRAPH_ROW* source, CWnd* parent);
  ~CDlgDelvoGraphSettings() override;

  INT_PTR DoModal() override;
  BOOL UpdateAllPages(BOOL save);
  void RebuildPages();
  BOOL ShowPage(int tab);
  // The tab captions in order (tests and the page Parts' checks).
  PROP_GRAPH_ROW& Row() { return m_row; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  PROP_GRAPH* m_pGraph;
  int m_nObjectType;
  PROP_GRAPH_ROW m_row;
  CDlgGraphRowGeneral_01* m_pGeneral = nullptr;
  graph_page_tabs m_tabs;
};

// A nested set of format pages (kinds 0 marks, 1 symbol, 2 text, 3 pie,
// 4 circled, 5 area).
class CDlgDelvoGraphPropPages : public CDelvoGraphDialog {
 public:
  CDlgDelvoGraphPropPages(int kind, const CString& name, PROP_GRAPH_ROW* row, CWnd* parent);
  CString GetName() const { return m_strName; }
  CString PageCaption() override { return m_strName; }
  void BuildPages();
  BOOL ShowPage(int index);
  BOOL ExchangeData(BOOL save) override { return UpdateData(save); }
  void UpdateControlStates() override {}
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  int PageCount() const { return m_tabs.Count(); }

 private:
  int m_nKind;
  CString m_strName;
  PROP_GRAPH_ROW* m_pRow;
  graph_page_tabs m_tabs;
};

// The tab caption of the point page by the series type its record was
// last reset for.
CString PointPageCaption(int point_series_type);
