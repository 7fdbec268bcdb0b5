#pragma once
// The modal editors of a chart element's building blocks: a pen, a fill
// pattern, a point marker and a shadow, each on a copy of its block that
// replaces the block only on OK; and gradient editing with the chart
// component's own gradient editor, on a chart that is never shown.
#include "common/graph_records.h"
#include "prop/graphs/graph_dialog.h"

namespace chart {
class chart_object;
}

class CDlgTChartPenBorderEditor : public CGraphFormatPage {
 public:
  CDlgTChartPenBorderEditor(const PROP_GRAPH_PEN_BORDER_SETTINGS& pen, CWnd* parent);
  void UpdateControlStates() override;
  void OnEnterKey() override;
  PROP_GRAPH_PEN_BORDER_SETTINGS m_pen;
};

class CDlgTChartPatternEditor : public CGraphFormatPage {
 public:
  CDlgTChartPatternEditor(const PROP_GRAPH_PATTERN_SETTINGS& pattern, CWnd* parent);
  void UpdateControlStates() override;
  void OnEnterKey() override;
  PROP_GRAPH_PATTERN_SETTINGS m_pattern;
};

class CDlgTChartShadowEditor : public CGraphFormatPage {
 public:
  CDlgTChartShadowEditor(const PROP_GRAPH_SHADOW_SETTINGS& shadow, CWnd* parent);
  void UpdateControlStates() override;
  void OnEnterKey() override;
  PROP_GRAPH_SHADOW_SETTINGS m_shadow;
};

class CDlgTChartPointerEditor : public CGraphFormatPage {
 public:
  CDlgTChartPointerEditor(const PROP_GRAPH_SERIES_MARKS_POINTER& pointer, CWnd* parent);
  void OnEnterKey() override;
  PROP_GRAPH_SERIES_MARKS_POINTER m_pointer;
};

// Each runs its editor over `parent`; the block changes only on OK (true).
bool EditPenBorder(PROP_GRAPH_PEN_BORDER_SETTINGS* pen, CWnd* parent);
bool EditPattern(PROP_GRAPH_PATTERN_SETTINGS* pattern, CWnd* parent);
bool EditShadow(PROP_GRAPH_SHADOW_SETTINGS* shadow, CWnd* parent);
bool EditPointer(PROP_GRAPH_SERIES_MARKS_POINTER* pointer, CWnd* parent);
// The chart component's gradient editor on a series of `series_kind` (0 a
// line, 5 a pie; other kinds edit nothing); true when the record changed.
bool EditGradient(PROP_GRAPH_GRADIENT_SETTINGS* gradient, int series_kind, CWnd* parent);

// The record into a chart gradient object and back.
void GradientToChart(chart::chart_object& gradient, const PROP_GRAPH_GRADIENT_SETTINGS& record);
void GradientFromChart(const chart::chart_object& gradient, PROP_GRAPH_GRADIENT_SETTINGS& record);
