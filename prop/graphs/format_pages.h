/*
 * Declares the pages for a graph series: type, bounds and stacking, the formats of lines, bars,
 * areas and pies, and the marks with their borders and fonts. A page's constructor receives the
 * address of its record, and edits go straight into that record as the base class commits them, so
 * a page has no copy to discard on cancel. The records therefore have to outlive the pages. The
 * copy-label dialog stands apart: it derives from the plainer dialog base and exchanges nothing.
 */
#pragma once
// The graph format pages: each edits one record of the settings dialog's
// working series row in place (the record's address, never a copy).
#include "common/graph_settings.h"
#include "prop/graphs/graph_dialog.h"

using PROP_GRAPH = GRAPH_SETTINGS;

// ---- series general pages ------------------------------------------------------

class CDlgGraphRowGeneral_01 : public CGraphFormatPage {
 public:
  CDlgGraphRowGeneral_01(PROP_GRAPH* graph, int object_type, PROP_GRAPH_ROW* row, CWnd* parent);
  BOOL OnInitDialog() override;
  // Called with FALSE to fill the controls when the page opens and with TRUE on each commit. The
  // base version also moves the picker colours, so an override has to call it to keep them
  // working.
  BOOL ExchangeData(BOOL save) override;
  // The base runs this once before it fills the controls, and again after each commit, so the
  // decisions have to come from the records and not from the controls.
  void UpdateControlStates() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 private:
  void OnSeriesType();
  void OnSeriesMode();
  PROP_GRAPH* m_pGraph;
  int m_nObjectType;
  // Not owned. If the row is moved, for instance by growing an array that holds it, this pointer
  // and the page's bindings dangle.
  PROP_GRAPH_ROW* m_pRow;
};

// Sets the row's series type, resets its pointer for the type, and with a
// chart present sets the stacking of bars (and the pie's chart option).
void SetSeriesType(PROP_GRAPH_ROW& row, int type, PROP_GRAPH* graph);

// Declares only a constructor, so loading, committing and enabling are left to the base class,
// driven by the bindings a constructor registers.
class CDlgGraphRowGeneral_02 : public CGraphFormatPage {
 public:
  CDlgGraphRowGeneral_02(PROP_GRAPH* graph, PROP_GRAPH_ROW* row, CWnd* parent);
};

class CDlgGraphSeriesGeneral : public CGraphFormatPage {
 public:
  CDlgGraphSeriesGeneral(PROP_GRAPH_SERIES_GENERAL* general, CWnd* parent);
};

class CDlgGraphSeriesSensitivity : public CGraphFormatPage {
 public:
  CDlgGraphSeriesSensitivity(PROP_GRAPH_ROW* row, CWnd* parent);
  CString PageCaption() override { return u"Sensitivity"; }
};

class CDlgGraphBounds : public CGraphFormatPage {
 public:
  CDlgGraphBounds(PROP_GRAPH* graph, PROP_GRAPH_ROW* row, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_ROW* m_pRow;
};

class CDlgGraphSeriesStack : public CGraphFormatPage {
 public:
  CDlgGraphSeriesStack(PROP_GRAPH_SERIES_STACK* stack, CWnd* parent);
  void UpdateControlStates() override;
  CString PageCaption() override { return u"Stack"; }

 private:
  PROP_GRAPH_SERIES_STACK* m_pStack;
};

// "Copy label to": a label into one of the graph's titles or captions.
class CDlgGraphCopyLabelTo : public CDelvoGraphDialog {
 public:
  // The label is kept by value in m_strLabel, so the caller's string may change or go away while
  // the dialog is open. The graph is kept by address and has to stay.
  CDlgGraphCopyLabelTo(PROP_GRAPH* graph, const CString& label, int target, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL ExchangeData(BOOL) override { return TRUE; }
  // With this empty and ExchangeData moving nothing, CommitChanges has no effect on this dialog.
  void UpdateControlStates() override {}
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // Copies `label` to target 0-10 of `graph` (nothing for others).
  static void CopyLabel(PROP_GRAPH& graph, const CString& label, int target);

 private:
  PROP_GRAPH* m_pGraph;
  CString m_strLabel;
  int m_nTarget;
};

// ---- series format pages -------------------------------------------------------

class CDlgGraphSeriesFormatColourSequence : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatColourSequence(PROP_GRAPH_ROW* row, CWnd* parent);
  void UpdateControlStates() override;
  // The base version fills the lists, creates the colour pickers and loads the values, so it has
  // to run before any code here that touches them.
  BOOL OnInitDialog() override;

 private:
  PROP_GRAPH_ROW* m_pRow;
};

class CDlgGraphSeriesFormatLine : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatLine(PROP_GRAPH_SERIES_LINE_FORMAT* line, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_SERIES_LINE_FORMAT* m_p;
};

class CDlgGraphSeriesFormatFastLine : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatFastLine(PROP_GRAPH_FORMAT_FAST_LINE* line, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_FORMAT_FAST_LINE* m_p;
};

class CDlgGraphSeriesFormatBar : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatBar(PROP_GRAPH_SERIES_BAR_FORMAT* bar, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_SERIES_BAR_FORMAT* m_p;
};

class CDlgGraphSeriesFormatGantt : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatGantt(PROP_GRAPH_SERIES_GANTT_FORMAT* gantt, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_SERIES_GANTT_FORMAT* m_p;
};

class CDlgGraphSeriesFormatHighLow : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatHighLow(PROP_GRAPH_FORMAT_HIGH_LOW* high_low, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_FORMAT_HIGH_LOW* m_p;
};

class CDlgGraphSeriesFormatArea_Options : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatArea_Options(PROP_GRAPH_FORMAT_AREA* area, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_FORMAT_AREA* m_p;
};

// Shares one area record with the options page. A commit here writes only the fields this page
// binds, but the other page's controls show no change until they are loaded again.
class CDlgGraphSeriesFormatArea_Stack : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatArea_Stack(PROP_GRAPH_FORMAT_AREA* area, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_FORMAT_AREA* m_p;
};

class CDlgGraphSeriesPoint : public CGraphFormatPage {
 public:
  CDlgGraphSeriesPoint(PROP_GRAPH_SERIES_POINT* point, CWnd* parent);
  void UpdateControlStates() override;
  CString PageCaption() override;

 private:
  PROP_GRAPH_SERIES_POINT* m_p;
};

class CDlgGraphSeriesArrow : public CGraphFormatPage {
 public:
  CDlgGraphSeriesArrow(PROP_GRAPH_SERIES_ARROW* arrow, CWnd* parent);
  CString PageCaption() override { return u"Format"; }
};

// ---- pie pages -----------------------------------------------------------------

class CDlgGraphSeriesFormatPie_Options : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_Options(PROP_GRAPH_SERIES_PIE_FORMAT* pie, CWnd* parent);
};

class CDlgGraphSeriesFormatPie_Colours : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_Colours(PROP_GRAPH_SERIES_PIE_FORMAT* pie, CWnd* parent);
  void UpdateControlStates() override;

 private:
  PROP_GRAPH_SERIES_PIE_FORMAT* m_p;
};

// Options, colours, slice grouping and marks are four pages on one pie record, while the two
// circled pages work on a separate circled record.
class CDlgGraphSeriesFormatPie_GroupSlices : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_GroupSlices(PROP_GRAPH_SERIES_PIE_FORMAT* pie, CWnd* parent);
};

class CDlgGraphSeriesFormatPie_Marks : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_Marks(PROP_GRAPH_SERIES_PIE_FORMAT* pie, CWnd* parent);
};

class CDlgGraphSeriesFormatPie_CircledOptions : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_CircledOptions(PROP_GRAPH_FORMAT_CIRCLED* circled, CWnd* parent);
};

class CDlgGraphSeriesFormatPie_CircledRadius : public CGraphFormatPage {
 public:
  CDlgGraphSeriesFormatPie_CircledRadius(PROP_GRAPH_FORMAT_CIRCLED* circled, CWnd* parent);
};

// ---- marks pages ---------------------------------------------------------------

class CDlgGraphMarksStyle : public CGraphFormatPage {
 public:
  CDlgGraphMarksStyle(PROP_GRAPH_MARKS* marks, int series_type, CWnd* parent);
};

class CDlgGraphMarksSymbol_Format : public CGraphFormatPage {
 public:
  CDlgGraphMarksSymbol_Format(PROP_GRAPH_MARKS* marks, int series_type, CWnd* parent);
};

class CDlgGraphMarksMargins : public CGraphFormatPage {
 public:
  CDlgGraphMarksMargins(PROP_GRAPH_MARKS_MARGINS* margins, CWnd* parent);
};

class CDlgGraphMarksArrows : public CGraphFormatPage {
 public:
  CDlgGraphMarksArrows(PROP_GRAPH_MARKS_ARROWS* arrows, CWnd* parent);
};

class CDlgGraphMarksBoxFormat : public CGraphFormatPage {
 public:
  CDlgGraphMarksBoxFormat(PROP_GRAPH_MARKS_BOXFORMAT* box, CWnd* parent);
  void UpdateControlStates() override;
};

class CDlgGraphBorderPropPage : public CGraphFormatPage {
 public:
  // `selector` 0: the marks' own border; 1: the marks symbol's border.
  CDlgGraphBorderPropPage(PROP_GRAPH_MARKS* marks, int selector, CWnd* parent);
  // Returns the live record itself, not a copy, so writing through it changes the marks at once.
  PROP_GRAPH_BORDER_SETTINGS* Border() const { return m_pBorder; }

 private:
  PROP_GRAPH_BORDER_SETTINGS* m_pBorder;
};

class CDlgGraphTextFont : public CGraphFormatPage {
 public:
  CDlgGraphTextFont(PROP_GRAPH_TEXT* text, int series_type, CWnd* parent);
  void UpdateControlStates() override;
  // WM_PICKER_CHOSEN has to reach the base class, which commits the page on it; swallowing it here
  // would leave a chosen colour unsaved until the next commit.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  ~CDlgGraphTextFont() override;

 private:
  PROP_GRAPH_TEXT* m_p;
  // A bare GDI handle, which nothing frees on its own, hence the destructor; null until a brush is
  // made.
  HBRUSH m_swatch = nullptr;
};
