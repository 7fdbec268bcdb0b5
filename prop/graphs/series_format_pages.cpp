// The pages that say how a series is drawn, one per series kind, and the
// sixteen colours of its sub-series.
#include "prop/graphs/chart_element_editors.h"
#include "prop/graphs/format_pages.h"
#include "prop/graphs/graph_settings_dlg.h"

using namespace graph_words;

// ---- Colour sequence -----------------------------------------------------------

namespace {
// The position in this table is the index into arrColourSequence, and the ids are not in numeric
// order: entry 2 is button 1379, so it edits slot 2, while button 1374 edits slot 3. Sorting the
// table would attach the buttons to other colours.
constexpr int sequence_buttons[16] = {1371, 1372, 1379, 1374, 1376, 1381, 1383, 1387,
                                      1385, 1386, 1388, 1389, 1390, 1393, 1396, 1399};
}

// The controls are bound to addresses inside the row, and m_pRow is read again at each state
// update, so the row has to outlive the page. The same holds for the records given to the other
// pages here.
CDlgGraphSeriesFormatColourSequence::CDlgGraphSeriesFormatColourSequence(PROP_GRAPH_ROW* row, CWnd* parent)
    : CGraphFormatPage(543, parent), m_pRow(row) {
  Check(1369, &row->bDefaultColours);
  for (int i = 0; i < 16; ++i) Colour(sequence_buttons[i], &row->arrColourSequence[i]);
}

// The styles are changed before the base set-up runs. Clearing WS_DISABLED matters as much as the
// frame bits, because a window that keeps it takes no mouse or keyboard input.
BOOL CDlgGraphSeriesFormatColourSequence::OnInitDialog() {
  // The template is a sheet page's: no caption or system menu here.
  ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) & ~(WS_CAPTION | WS_SYSMENU | WS_DISABLED));
  return CGraphFormatPage::OnInitDialog();
}

void CDlgGraphSeriesFormatColourSequence::UpdateControlStates() {
  for (int id : sequence_buttons) Enable(id, !m_pRow->bDefaultColours);
}

// ---- Line ----------------------------------------------------------------------

CDlgGraphSeriesFormatLine::CDlgGraphSeriesFormatLine(PROP_GRAPH_SERIES_LINE_FORMAT* l, CWnd* parent)
    : CGraphFormatPage(553, parent), m_p(l) {
  Colour(1672, &l->clrColour);
  Check(1527, &l->bUseDefaultFill);
  Check(1617, &l->bColourEachPoint);
  Check(1680, &l->bStairs);
  Check(1681, &l->bInverted);
  // After the field come the id of its companion control and the lowest and highest value, here 0
  // to 100.
  Int(1147, &l->nTransparency, 1150, 0, 100);
  Int(1152, &l->nHeight3D, 1155, 0, 100);
  List(1683, &l->nStack, line_stack);
  List(1667, &l->nTreatNulls, treat_nulls);
  Check(1631, &l->bDark3D);
  Check(1665, &l->bClickable);
  Check(1666, &l->bColourEachLine);
  // The handlers read m_p at the click and pass the address of the nested record, so an editor is
  // given the series' own data and not a copy taken when the page was built.
  Button(1578, [this] { EditPenBorder(&m_p->penBorder, this); });
  Button(1581, [this] { EditPenBorder(&m_p->penOutline, this); });
  Button(1634, [this] { EditPattern(&m_p->brush, this); });
  Button(1627, [this] { EditShadow(&m_p->shadow, this); });
  Button(1636, [this] { EditGradient(&m_p->gradient, 0, this); });
}

// The line colour can be picked once the default fill is off, and inversion once stairs are on.
// Disabling leaves bInverted at its value, so it comes back unchanged when stairs are switched on
// again.
void CDlgGraphSeriesFormatLine::UpdateControlStates() {
  Enable(1672, !m_p->bUseDefaultFill);
  Enable(1681, m_p->bStairs);
}

// ---- Fast line -----------------------------------------------------------------

CDlgGraphSeriesFormatFastLine::CDlgGraphSeriesFormatFastLine(PROP_GRAPH_FORMAT_FAST_LINE* f, CWnd* parent)
    : CGraphFormatPage(581, parent), m_p(f) {
  Check(1679, &f->bVisible);
  List(1803, &f->nStyle, pen_styles);
  List(1806, &f->nEndStyle, pen_end_styles);
  Int(1807, &f->nWidth, 1684, 0, 100);
  Int(1481, &f->nSpace, 1685, 0, 100);
  Check(1681, &f->bDefaultColour);
  Colour(1805, &f->clrColour);
  Check(1723, &f->bStairs);
  Check(1724, &f->bInverted);
  Check(1725, &f->bDrawAll);
  List(1804, &f->nTreatNulls, treat_nulls);
}

void CDlgGraphSeriesFormatFastLine::UpdateControlStates() {
  Enable(1805, !m_p->bDefaultColour);
  Enable(1724, m_p->bStairs);
  // Width (1807, 1684) and spacing (1481, 1685) depend on the style. Styles 0 to 4 take a width, 5
  // and 6 take neither, and 7 takes a spacing, so going from 2 to 7 greys the width pair and frees
  // the spacing pair. A value outside 0 to 7 matches no branch and leaves the controls as they
  // were.
  const int s = m_p->nStyle;
  if (s >= 0 && s <= 4) EnableAll({1807, 1684}, TRUE), EnableAll({1481, 1685}, FALSE);
  else if (s == 5 || s == 6) EnableAll({1807, 1684, 1481, 1685}, FALSE);
  else if (s == 7) EnableAll({1807, 1684}, FALSE), EnableAll({1481, 1685}, TRUE);
}

// ---- Bar -----------------------------------------------------------------------

CDlgGraphSeriesFormatBar::CDlgGraphSeriesFormatBar(PROP_GRAPH_SERIES_BAR_FORMAT* b, CWnd* parent)
    : CGraphFormatPage(571, parent), m_p(b) {
  List(1755, &b->nStyle, bar_styles);
  Check(1681, &b->bDefaultColour);
  Colour(1597, &b->clrColour);
  Check(1679, &b->bColourEach);
  Check(1723, &b->bDarkBar3DSides);
  Int(1758, &b->nTransparency, 1684, 0, 100);
  Int(1481, &b->nDarkBorder, 1685, 0, 100);
  Int(1759, &b->nBarDepthPercent, 1686, 0, 100);
  Int(1760, &b->nBarWidthPercent, 1687, 0, 100);
  Int(1761, &b->nBarOffsetPercent, 1688, 0, 100);
  Check(1762, &b->bBarSideMargins);
  Check(1763, &b->bAutoMarkPosition);
  Check(1769, &b->bAutoBarSize);
  Button(1752, [this] { EditPattern(&m_p->brush, this); });
  Button(1753, [this] { EditGradient(&m_p->gradient, 0, this); });
  Button(1754, [this] { EditPenBorder(&m_p->penTickLines, this); });
  Button(1756, [this] { EditShadow(&m_p->shadow, this); });
  Button(1757, [this] { EditPenBorder(&m_p->penBorder, this); });
}

// Colour-each does not block the single colour here, unlike on the Gantt page, where both flags
// must be off.
void CDlgGraphSeriesFormatBar::UpdateControlStates() { Enable(1597, !m_p->bDefaultColour); }

// ---- Gantt ---------------------------------------------------------------------

CDlgGraphSeriesFormatGantt::CDlgGraphSeriesFormatGantt(PROP_GRAPH_SERIES_GANTT_FORMAT* g, CWnd* parent)
    : CGraphFormatPage(568, parent), m_p(g) {
  Button(1746, [this] { EditPenBorder(&m_p->penConnectingLines, this); });
  Check(1679, &g->bAutoHeight);
  Int(1748, &g->nHeight, 1684, 0, 100);
  Int(1747, &g->nTransparency, 1235, 0, 100);
  Check(1681, &g->bDefaultColour);
  Colour(1597, &g->clrColour);
  Check(1723, &g->bColourEach);
}

void CDlgGraphSeriesFormatGantt::UpdateControlStates() {
  Enable(1597, !m_p->bDefaultColour && !m_p->bColourEach);
}

// ---- High-low ------------------------------------------------------------------

CDlgGraphSeriesFormatHighLow::CDlgGraphSeriesFormatHighLow(PROP_GRAPH_FORMAT_HIGH_LOW* h, CWnd* parent)
    : CGraphFormatPage(587, parent), m_p(h) {
  Button(1819, [this] { EditPenBorder(&m_p->penLines, this); });
  Button(1821, [this] { EditPenBorder(&m_p->penHigh, this); });
  Button(1820, [this] { EditPenBorder(&m_p->penLow, this); });
  Button(1823, [this] { EditPattern(&m_p->brushHigh, this); });
  Button(1822, [this] { EditPattern(&m_p->brushLow, this); });
  Colour(1824, &h->clrColour);
  Check(1679, &h->bColourEach);
  Int(1825, &h->nTransparency, 1826, 0, 100);
}

void CDlgGraphSeriesFormatHighLow::UpdateControlStates() {
  // No control on this page edits nHighLowOption, so the option comes with the record. At 1000 the
  // colour and the colour-each box are turned off; other values leave the two as they are.
  if (m_p->nHighLowOption == 1000) EnableAll({1824, 1679}, FALSE);
}

// ---- Area ----------------------------------------------------------------------

CDlgGraphSeriesFormatArea_Options::CDlgGraphSeriesFormatArea_Options(PROP_GRAPH_FORMAT_AREA* a, CWnd* parent)
    : CGraphFormatPage(579, parent), m_p(a) {
  Check(1679, &a->bStairs);
  Check(1680, &a->bInverted);
  Button(1795, [this] { EditPattern(&m_p->brush, this); });
  Button(1796, [this] { EditPattern(&m_p->brushTop, this); });
  Button(1794, [this] { EditPenBorder(&m_p->penBorder, this); });
  Button(1797, [this] { EditPenBorder(&m_p->penAreaLines, this); });
  Int(1800, &a->nTransparency, 1684, 0, 100);
  Check(1723, &a->bDark3D);
  Check(1798, &a->bDefaultColour);
  Colour(1597, &a->clrColour);
  Check(1681, &a->bColourEach);
  List(1799, &a->nTreatNulls, treat_nulls);
}

void CDlgGraphSeriesFormatArea_Options::UpdateControlStates() {
  Enable(1680, m_p->bStairs);
  // The colour is drawn only while the default colour is off, so that is
  // when it can be chosen (as on every other page).
  EnableAll({1681, 1597}, !m_p->bDefaultColour);
}

// Edits the same area record as the options page but binds other fields. Control ids are local to
// a dialog and cannot be carried over: 1679 is the stairs box there and the use-origin box here.
CDlgGraphSeriesFormatArea_Stack::CDlgGraphSeriesFormatArea_Stack(PROP_GRAPH_FORMAT_AREA* a, CWnd* parent)
    : CGraphFormatPage(580, parent), m_p(a) {
  List(1801, &a->nMultipleAreas, area_stack);
  Int(1802, &a->nStackGroup, 1684, 0, 100);
  Check(1679, &a->bUseOrigin);
  Int(1481, &a->nOrigin, 1685, 0, 500);
}

void CDlgGraphSeriesFormatArea_Stack::UpdateControlStates() {
  // Entry 0 of the stacking list takes no group number, so the number and its companion control
  // are greyed for it.
  EnableAll({1802, 1684}, m_p->nMultipleAreas != 0);
  EnableAll({1481, 1685}, m_p->bUseOrigin);
}

// ---- Pointer -------------------------------------------------------------------

CDlgGraphSeriesPoint::CDlgGraphSeriesPoint(PROP_GRAPH_SERIES_POINT* p, CWnd* parent)
    : CGraphFormatPage(556, parent), m_p(p) {
  Check(1579, &p->bVisible);
  Check(1630, &p->b3D);
  Check(1631, &p->bDark3D);
  Check(1632, &p->bInflateMargins);
  Int(1588, &p->nWidth, 1596, 0, 30);
  Int(1628, &p->nHeight, 1629, 0, 30);
  List(1582, &p->nStyle, pointer_styles);
  Check(1633, &p->bDefaultColour);
  Button(1639, [this] { EditPenBorder(&m_p->pen, this); });
  Check(1617, &p->bColourEach);
  Check(1635, &p->bIgnoreNulls);
  Int(1640, &p->nTransparency, 1600, 0, 100);
  Button(1636, [this] { EditGradient(&m_p->gradient, 0, this); });
  Button(1627, [this] { EditShadow(&m_p->shadow, this); });
  Check(1679, &p->bRandom);
}

CString CDlgGraphSeriesPoint::PageCaption() { return PointPageCaption(m_p->nSeriesKind); }

// The series kind decides which pointer settings apply, and within several kinds they then follow
// the visible box. A kind without a case, such as 5, leaves the controls untouched.
void CDlgGraphSeriesPoint::UpdateControlStates() {
  const int t = m_p->nSeriesKind;
  const BOOL v = m_p->bVisible;
  // Passing false for size forces the width and height controls off even for a visible pointer;
  // true lets them follow the visible box.
  auto common = [&](bool size) {
    EnableAll({1630, 1631, 1632, 1638, 1634, 1639, 1633, 1624, 1640, 1600, 1636, 1627}, v);
    EnableAll({1626, 1591, 1637, 1588, 1596, 1628, 1629}, size ? v : FALSE);
  };
  switch (t) {
    case 0:
      common(true);
      EnableAll({1593, 1582}, v);
      EnableAll({1617, 1635, 1679}, FALSE);
      SetText(1591, u"Width :");
      SetText(1637, u"Height :");
      break;
    case 3:
    case 32:
    case 1000:
      common(true);
      EnableAll({1617, 1635, 1679}, FALSE);
      break;
    case 4:
      common(true);
      EnableAll({1617, 1635}, v);
      Enable(1679, FALSE);
      break;
    case 8:
      common(false);
      EnableAll({1617, 1635, 1679}, FALSE);
      break;
    // For kind 9 bVisible is not consulted: the visible box itself is greyed, and the controls in
    // the second list are on whatever the flag holds.
    case 9:
      EnableAll({1579, 1630, 1631, 1582}, FALSE);
      EnableAll({1632, 1626, 1638, 1634, 1639, 1633, 1617, 1635, 1624, 1640, 1600, 1636, 1627, 1679}, TRUE);
      // Random sizing turns the two size fields into a range, with nWidth as the minimum and
      // nHeight as the maximum. Without it nWidth is the radius and nHeight cannot be edited. Both
      // branches set all six size controls, so the box can be switched either way.
      if (m_p->bRandom) {
        SetText(1591, u"Min :");
        SetText(1637, u"Max :");
        EnableAll({1591, 1588, 1596, 1637, 1628, 1629}, TRUE);
      } else {
        SetText(1591, u"Radius :");
        EnableAll({1591, 1588, 1596}, TRUE);
        EnableAll({1637, 1628, 1629}, FALSE);
      }
      break;
    default: break;
  }
}

// ---- Arrow ---------------------------------------------------------------------

CDlgGraphSeriesArrow::CDlgGraphSeriesArrow(PROP_GRAPH_SERIES_ARROW* a, CWnd* parent) : CGraphFormatPage(583, parent) {
  Int(1589, &a->nWidth, 1597, 0, 100);
  Int(1631, &a->nHeight, 1630, 0, 100);
  Int(1810, &a->nSizePercent, 1811, 0, 100);
  // This page keeps no record pointer of its own, so the handler captures the pointer by value. It
  // must stay valid for as long as the button can be pressed.
  Button(1641, [this, a] { EditPenBorder(&a->penBorder, this); });
  Check(1812, &a->bUseDefaultFill);
  Colour(1814, &a->clrColour);
  Check(1813, &a->bColourEach);
  Int(1817, &a->nTransparency, 1816, 0, 100);
  ComboText(1815, &a->strEndYValues);
  ComboText(1523, &a->strEndXValues);
}
