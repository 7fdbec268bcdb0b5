/*
 * Edits pen, pattern, shadow, pointer and gradient records in modal dialogs. Each constructor
 * copies the incoming record into a member and binds control ids to that member's fields; the base
 * page then loads and commits through those bindings. The Edit functions run a dialog and hand the
 * result back on OK. The pointer editor opens the other editors on parts of its own copy, and
 * gradients take a detour through a chart object's numbered properties.
 */
#include "prop/graphs/chart_element_editors.h"

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_editors.h"

using namespace graph_words;

// ---- Border Editor -------------------------------------------------------------

CDlgTChartPenBorderEditor::CDlgTChartPenBorderEditor(const PROP_GRAPH_PEN_BORDER_SETTINGS& pen, CWnd* parent)
    : CGraphFormatPage(195, parent), m_pen(pen) {
  Check(1579, &m_pen.bVisible);
  List(1582, &m_pen.nEndStyle, pen_end_styles);
  List(1584, &m_pen.nStyle, pen_styles);
  // 1588 is the edit box and 1596 its spin button. The limits 0 to 20 alone only bound the spin;
  // setting checked also makes the exchange refuse a typed 21.
  Int(1588, &m_pen.nWidth, 1596, 0, 20).checked = true;
  Int(1585, &m_pen.nSpace, 1236, 0, 20).checked = true;
  Check(1595, &m_pen.bDefaultColour);
  Colour(1587, &m_pen.clrColour);
}

void CDlgTChartPenBorderEditor::UpdateControlStates() {
  const BOOL v = m_pen.bVisible;
  EnableAll({1582, 1584, 1588, 1596, 1585, 1236, 1595}, v);
  // The colour needs both conditions: a visible pen with the default colour still ticked keeps its
  // picker disabled.
  Enable(1587, v && !m_pen.bDefaultColour);
}

void CDlgTChartPenBorderEditor::OnEnterKey() {
  // Commits first because CommitChanges also copies the pickers' colours into the record; the
  // exchange in CDialog::OnOK skips colour bindings. CDialog::OnOK then closes the dialog only if
  // its own exchange passes.
  CommitChanges();
  CDialog::OnOK();
}

// ---- Pattern Editor ------------------------------------------------------------

CDlgTChartPatternEditor::CDlgTChartPatternEditor(const PROP_GRAPH_PATTERN_SETTINGS& pattern, CWnd* parent)
    : CGraphFormatPage(561, parent), m_pattern(pattern) {
  List(1700, &m_pattern.nStyle, fill_patterns);
  Check(1679, &m_pattern.bDefaultColour);
  Colour(1701, &m_pattern.clrColour);
  Colour(1702, &m_pattern.clrBackColour);
  Check(1703, &m_pattern.bTransparent);
}

void CDlgTChartPatternEditor::UpdateControlStates() { Enable(1701, !m_pattern.bDefaultColour); }

void CDlgTChartPatternEditor::OnEnterKey() {
  CommitChanges();
  CDialog::OnOK();
}

// ---- Shadow Editor -------------------------------------------------------------

CDlgTChartShadowEditor::CDlgTChartShadowEditor(const PROP_GRAPH_SHADOW_SETTINGS& shadow, CWnd* parent)
    : CGraphFormatPage(555, parent), m_shadow(shadow) {
  Check(1579, &m_shadow.bVisible);
  Int(1620, &m_shadow.nHorizSize, 1621, 0, 20);
  Int(1590, &m_shadow.nVertSize, 1598, 0, 20);
  Int(1592, &m_shadow.nTransparency, 1600, 0, 100);
  // The final false makes this field not live: typing in it commits nothing at once, and the value
  // is read with the next commit or on OK.
  Int(1594, &m_shadow.nBlur, 1602, 0, 100, false);
  Check(1618, &m_shadow.bClip);
  Check(1595, &m_shadow.bDefaultColour);
  Colour(1587, &m_shadow.clrColour);
}

void CDlgTChartShadowEditor::UpdateControlStates() {
  const BOOL v = m_shadow.bVisible;
  EnableAll({1626, 1620, 1621, 1622, 1590, 1591, 1598, 1592, 1593, 1600, 1594, 1599, 1602, 1618, 1595}, v);
  Enable(1587, v && !m_shadow.bDefaultColour);
}

void CDlgTChartShadowEditor::OnEnterKey() {
  CommitChanges();
  CDialog::OnOK();
}

// ---- Pointer Editor ------------------------------------------------------------

CDlgTChartPointerEditor::CDlgTChartPointerEditor(const PROP_GRAPH_SERIES_MARKS_POINTER& pointer, CWnd* parent)
    : CGraphFormatPage(563, parent) {
  m_pointer.CopyFrom(pointer);
  Check(1579, &m_pointer.bVisible);
  Check(1630, &m_pointer.b3D);
  Check(1631, &m_pointer.bDark3D);
  List(1582, &m_pointer.nStyle, pointer_styles);
  Int(1588, &m_pointer.nWidth, 1596, 0, 100);
  Int(1628, &m_pointer.nHeight, 1629, 0, 100);
  Int(1592, &m_pointer.nTransparency, 1600, 0, 100);
  // The nested editors write into this dialog's copy, so cancelling the pointer editor also drops
  // changes already accepted in them.
  Button(1634, [this] { EditPattern(&m_pointer.brush, this); });
  Button(1639, [this] { EditPenBorder(&m_pointer.pen, this); });
  Button(1636, [this] { EditGradient(&m_pointer.gradient, 0, this); });
  Button(1627, [this] { EditShadow(&m_pointer.shadow, this); });
}

void CDlgTChartPointerEditor::OnEnterKey() {
  CommitChanges();
  CDialog::OnOK();
}

// ---- the entries ---------------------------------------------------------------

namespace {

// Runs `editor` and hands its copy back on OK. The framework's own OK (a
// click on the button) exchanges and checks once more first.
template <class Editor, class Record>
bool run_editor(Record* record, CWnd* parent, Record Editor::*copy) {
  if (!record) return false;
  Editor editor(*record, parent);
  // The editor object outlives its window, so the copy can still be read after DoModal returns.
  if (editor.DoModal() != IDOK) return false;
  *record = editor.*copy;
  return true;
}

}  // namespace

bool EditPenBorder(PROP_GRAPH_PEN_BORDER_SETTINGS* pen, CWnd* parent) {
  // The member pointer tells the template both which dialog class to run and which member to
  // return.
  return run_editor(pen, parent, &CDlgTChartPenBorderEditor::m_pen);
}

bool EditPattern(PROP_GRAPH_PATTERN_SETTINGS* pattern, CWnd* parent) {
  return run_editor(pattern, parent, &CDlgTChartPatternEditor::m_pattern);
}

bool EditShadow(PROP_GRAPH_SHADOW_SETTINGS* shadow, CWnd* parent) {
  return run_editor(shadow, parent, &CDlgTChartShadowEditor::m_shadow);
}

bool EditPointer(PROP_GRAPH_SERIES_MARKS_POINTER* pointer, CWnd* parent) {
  if (!pointer) return false;
  CDlgTChartPointerEditor editor(*pointer, parent);
  if (editor.DoModal() != IDOK) return false;
  // run_editor is not used here because the pointer record goes back through CopyFrom instead of
  // plain assignment.
  pointer->CopyFrom(editor.m_pointer);
  return true;
}

// ---- gradients -----------------------------------------------------------------

void GradientToChart(chart::chart_object& g, const PROP_GRAPH_GRADIENT_SETTINGS& r) {
  // With the main switch off only property 4 is written, so the object keeps its earlier values
  // and its sub-gradient is left alone.
  if (r.bVisible == 1) {
    // The record's numbering does not follow the property ids: value 1 is 203, values 2 to 4 are
    // 201, 202 and 204, and value 5 is 1. GradientFromChart must use the same pairs.
    g.put(203, int32_t(r.nMainValue1));
    g.put(1, int32_t(r.nMainValue5));
    g.put(2, int32_t(r.clrMain1));
    g.put(3, int32_t(r.clrMain2));
    g.put(5, int32_t(r.clrMain3));
    g.put(201, int32_t(r.nMainValue2));
    g.put(202, int32_t(r.nMainValue3));
    g.put(204, int32_t(r.nMainValue4));
    chart::chart_object& sub = g.object(206);
    if (r.bSubVisible == 1) {
      sub.put(203, int32_t(r.nSubValue1));
      sub.put(1, int32_t(r.nSubValue5));
      sub.put(2, int32_t(r.clrSub1));
      sub.put(3, int32_t(r.clrSub2));
      sub.put(5, int32_t(r.clrSub3));
      sub.put(201, int32_t(r.nSubValue2));
      sub.put(202, int32_t(r.nSubValue3));
      sub.put(204, int32_t(r.nSubValue4));
    }
    sub.put(4, r.bSubVisible != 0);
  }
  g.put(4, r.bVisible != 0);
}

void GradientFromChart(const chart::chart_object& g, PROP_GRAPH_GRADIENT_SETTINGS& r) {
  const chart::chart_object* sub = g.find_object(206);
  auto main = [&](int id) { return int(chart::as_number(g.get(id))); };
  // An absent sub-gradient reads as all zeros, so its switch is off and its three colours become
  // 0.
  auto inner = [&](int id) { return sub ? int(chart::as_number(sub->get(id))) : 0; };
  auto flag = [](const chart::chart_value& v) { return chart::as_number(v) != 0 ? 1 : 0; };
  r.bVisible = flag(g.get(4));
  r.bSubVisible = sub ? flag(sub->get(4)) : 0;
  r.nMainValue1 = main(203);
  r.nSubValue1 = inner(203);
  r.nMainValue2 = main(201);
  r.nMainValue3 = main(202);
  r.nMainValue4 = main(204);
  r.nSubValue2 = inner(201);
  r.nSubValue3 = inner(202);
  r.nSubValue4 = inner(204);
  r.nMainValue5 = main(1);
  r.nSubValue5 = inner(1);
  r.clrMain1 = COLORREF(main(2));
  r.clrMain2 = COLORREF(main(3));
  r.clrMain3 = COLORREF(main(5));
  r.clrSub1 = COLORREF(inner(2));
  r.clrSub2 = COLORREF(inner(3));
  r.clrSub3 = COLORREF(inner(5));
}

bool EditGradient(PROP_GRAPH_GRADIENT_SETTINGS* gradient, int series_kind, CWnd* parent) {
  if (!gradient || (series_kind != 0 && series_kind != 5)) return false;
  // A chart that is never shown: only its series' gradient object is used.
  chart::CChartCtrl chart;
  chart.SetSize(0, 0);
  const int at = chart.AddSeries(series_kind);
  // The local variable named chart does not hide the namespace, since a name before :: is looked
  // up only among namespaces and types.
  chart::chart_object* g = chart::series_gradient(chart.Series(at), series_kind);
  if (!g) return false;
  GradientToChart(*g, *gradient);
  if (!chart::EditGradient(parent ? parent->GetSafeHwnd() : nullptr, *g)) return false;
  GradientFromChart(*g, *gradient);
  return true;
}
