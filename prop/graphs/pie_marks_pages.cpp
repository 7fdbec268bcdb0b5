// The pages of pie series and of a series' marks (the labels at its points).
#include "prop/graphs/chart_element_editors.h"
#include "prop/graphs/format_pages.h"
#include "prop/pages/page_services.h"

using namespace graph_words;

// ---- pie -----------------------------------------------------------------------

CDlgGraphSeriesFormatPie_Options::CDlgGraphSeriesFormatPie_Options(PROP_GRAPH_SERIES_PIE_FORMAT* p, CWnd* parent)
    : CGraphFormatPage(573, parent) {
  // The page works on the caller's record through the field addresses given here, so the record
  // must outlive the page.
  Int(1779, &p->nExplodeBiggest, 1687, 0, 500);
  Int(1481, &p->nTotalAngle, 1686, 0, 360);
  Int(1482, &p->nDarkBorder, 1685, 0, 500);
  List(1778, &p->nMultiplePies, multiple_pies);
  Int(1483, &p->nGradientBright, 1684, -255, 255);
  Check(1679, &p->bDark3D);
  Check(1680, &p->bPatterns);
  // The action runs long after the constructor has returned, so the pointer is captured by value;
  // a reference to the parameter would dangle.
  Button(1777, [this, p] { EditPenBorder(&p->penBorder, this); });
  // The 5 is the series type, the code for which RebuildPages adds the pie pages. The marks pages
  // serve several types and pass on the one they were given.
  Button(1597, [this, p] { EditGradient(&p->gradient, 5, this); });
}

CDlgGraphSeriesFormatPie_Colours::CDlgGraphSeriesFormatPie_Colours(PROP_GRAPH_SERIES_PIE_FORMAT* p, CWnd* parent)
    : CGraphFormatPage(574, parent), m_p(p) {
  Check(1775, &p->bColourEachSlice);
  List(1774, &p->nPalette, palettes);
  Check(1773, &p->bDefaultColour);
  Colour(1776, &p->clrColour);
}

// Reads the record and not the controls, so the record must be up to date before the call. With
// bDefaultColour set and bColourEachSlice clear, both the colour and the palette are disabled.
void CDlgGraphSeriesFormatPie_Colours::UpdateControlStates() {
  Enable(1776, !m_p->bDefaultColour);
  Enable(1774, m_p->bColourEachSlice);
}

CDlgGraphSeriesFormatPie_GroupSlices::CDlgGraphSeriesFormatPie_GroupSlices(PROP_GRAPH_SERIES_PIE_FORMAT* p,
                                                                           CWnd* parent)
    : CGraphFormatPage(575, parent) {
  List(1785, &p->nGroupSlices, group_styles);
  Float(1783, &p->fGroupValue);
  Text(1782, &p->strGroupLabel);
}

CDlgGraphSeriesFormatPie_Marks::CDlgGraphSeriesFormatPie_Marks(PROP_GRAPH_SERIES_PIE_FORMAT* p, CWnd* parent)
    : CGraphFormatPage(576, parent) {
  // Control ids need to be unique only within one page: 1679 and 1684 also occur on other pages,
  // bound to other fields, and each page is a window of its own.
  Check(1679, &p->bAutoMarkPosition);
  Check(1723, &p->bVerticalCenterCallout);
  Int(1784, &p->nCalloutLegSize, 1684, 0, 500);
}

CDlgGraphSeriesFormatPie_CircledOptions::CDlgGraphSeriesFormatPie_CircledOptions(PROP_GRAPH_FORMAT_CIRCLED* c,
                                                                                 CWnd* parent)
    : CGraphFormatPage(577, parent) {
  Check(1679, &c->bCircled);
  Check(1680, &c->b3D);
  Int(1786, &c->nRotation, 1684, 0, 500);
  Button(1787, [this, c] { EditShadow(&c->shadow, this); });
}

CDlgGraphSeriesFormatPie_CircledRadius::CDlgGraphSeriesFormatPie_CircledRadius(PROP_GRAPH_FORMAT_CIRCLED* c,
                                                                               CWnd* parent)
    : CGraphFormatPage(578, parent) {
  Int(1788, &c->nHorizRadius, 1684, 0, 500);
  Check(1679, &c->bAutoHorizRadius);
  Int(1481, &c->nVertRadius, 1685, 0, 500);
  Check(1680, &c->bAutoVertRadius);
}

// ---- marks ---------------------------------------------------------------------

CDlgGraphMarksStyle::CDlgGraphMarksStyle(PROP_GRAPH_MARKS* m, int series_type, CWnd* parent)
    : CGraphFormatPage(560, parent) {
  Check(1679, &m->style.bVisible);
  Check(1689, &m->style.bAllSeriesVisible);
  List(1690, &m->style.nStyle, mark_styles);
  Int(1697, &m->style.nDrawEvery, 1684, 0, 1000);
  Check(1682, &m->style.bClipped);
  Check(1691, &m->style.bMultiLine);
  Int(1693, &m->style.nAngle, 1235, 0, 360);
  List(1694, &m->style.nTextAlign, text_aligns);
  Check(1708, &m->style.bFontSeriesColour);
  // The type is captured when the page is built. After a change of series type, the new value
  // arrives only with the new pages RebuildPages makes.
  Button(1729, [this, m, series_type] { EditGradient(&m->gradient, series_type, this); });
  Button(1597, [this, m] { EditShadow(&m->shadow, this); });
}

CDlgGraphMarksSymbol_Format::CDlgGraphMarksSymbol_Format(PROP_GRAPH_MARKS* m, int series_type, CWnd* parent)
    : CGraphFormatPage(565, parent) {
  // All fields here belong to m->symbol; its gradient and shadow are separate from those of the
  // marks, which CDlgGraphMarksStyle edits.
  Check(1679, &m->symbol.bVisible);
  Button(1722, [this, m] { EditPattern(&m->symbol.brush, this); });
  Check(1723, &m->symbol.bTransparent);
  Int(1724, &m->symbol.nTransparency, 1684, 0, 300);
  Button(1728, [this, m, series_type] { EditGradient(&m->symbol.gradient, series_type, this); });
  Button(1729, [this, m] { EditShadow(&m->symbol.shadow, this); });
}

CDlgGraphMarksMargins::CDlgGraphMarksMargins(PROP_GRAPH_MARKS_MARGINS* m, CWnd* parent)
    : CGraphFormatPage(564, parent) {
  // One units field serves all four margins, so the sides cannot have different units.
  List(1720, &m->nUnits, margin_units);
  Int(1721, &m->nLeft, 1684, 0, 300);
  Int(1481, &m->nRight, 1685, 0, 300);
  Int(1482, &m->nTop, 1686, 0, 300);
  Int(1483, &m->nBottom, 1687, 0, 300);
}

CDlgGraphMarksArrows::CDlgGraphMarksArrows(PROP_GRAPH_MARKS_ARROWS* a, CWnd* parent)
    : CGraphFormatPage(562, parent) {
  Button(1709, [this, a] { EditPenBorder(&a->pen, this); });
  Button(1597, [this, a] { EditPointer(&a->pointer, this); });
  List(1710, &a->nArrowHead, arrow_heads);
  Int(1715, &a->nLength, 1684, 0, 100);
  Int(1481, &a->nDistance, 1685, 0, 100);
  Int(1482, &a->nSize, 1686, 0, 100);
}

CDlgGraphMarksBoxFormat::CDlgGraphMarksBoxFormat(PROP_GRAPH_MARKS_BOXFORMAT* b, CWnd* parent)
    : CGraphFormatPage(582, parent) {
  Check(1679, &b->bDefaultColour);
  Colour(1808, &b->clrColour);
  Check(1680, &b->bTransparent);
  Int(1809, &b->nTransparency, 1684, 0, 100);
}

// Disabled whatever the record holds, so the user cannot change the default colour flag or the
// colour here; the transparency controls are left alone.
void CDlgGraphMarksBoxFormat::UpdateControlStates() { EnableAll({1597, 1808, 1679}, FALSE); }

// Selector 1 picks the symbol's border and any other value the border of the marks themselves.
// BuildPages passes 0 for the marks set and 1 for the symbol set.
CDlgGraphBorderPropPage::CDlgGraphBorderPropPage(PROP_GRAPH_MARKS* m, int selector, CWnd* parent)
    : CGraphFormatPage(566, parent), m_pBorder(selector == 1 ? &m->symbol.border : &m->border) {
  // A local copy lets the lambda below capture the border pointer itself.
  PROP_GRAPH_BORDER_SETTINGS* b = m_pBorder;
  List(1726, &b->nBevel, bevels);
  Button(1725, [this, b] { EditPenBorder(&b->penFrame, this); });
  Int(1727, &b->nBevelSize, 1684, 0, 300);
  Check(1679, &b->bRoundFrame);
  Int(1481, &b->nRoundSize, 1685, 0, 300);
}

CDlgGraphTextFont::CDlgGraphTextFont(PROP_GRAPH_TEXT* t, int series_type, CWnd* parent)
    : CGraphFormatPage(567, parent), m_p(t) {
  Button(1738, [this] {
    // The colour is edited in a local and written back only when the chooser returns true. The
    // redraw after it makes the swatch ask for its brush again, which WindowProc then creates in
    // the current colour.
    COLORREF colour = m_p->clrFont;
    if (ChooseFontAndColour(this, &m_p->font, &colour)) m_p->clrFont = colour;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  });
  Button(1732, [this] { EditPenBorder(&m_p->penOutline, this); });
  Button(1733, [this] { EditShadow(&m_p->shadow, this); });
  Button(1734, [this, series_type] { EditGradient(&m_p->gradient, series_type, this); });
  Check(1679, &t->bOutlineGradient);
  Int(1745, &t->nInterCharSpacing, 1235, 0, 1000);
}

void CDlgGraphTextFont::UpdateControlStates() {
  // Face name and size are shown as text taken from the stored font, so they must be set again
  // after each change of font.
  SetText(1740, m_p->font.lfFaceName);
  SetText(1741, FontPointSize(m_p->font));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

CDlgGraphTextFont::~CDlgGraphTextFont() {
  // Windows does not free a brush returned from WM_CTLCOLORSTATIC, so the last one is deleted with
  // the page.
  if (m_swatch) ::DeleteObject(m_swatch);
}

LRESULT CDlgGraphTextFont::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The swatch is painted with the text's colour.
  if (message == WM_CTLCOLORSTATIC && ::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == 1744) {
    // The control goes on painting with the brush after this handler returns, so it is kept in
    // m_swatch and deleted only at the next request. The page thus holds at most one brush, and
    // each request picks up the current clrFont.
    if (m_swatch) ::DeleteObject(m_swatch);
    m_swatch = ::CreateSolidBrush(m_p->clrFont);
    return LRESULT(m_swatch);
  }
  return CGraphFormatPage::WindowProc(message, wparam, lparam);
}
