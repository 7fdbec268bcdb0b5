/*
 * Draws a scrolling trace of incoming values over a framed grid with labels. SetValue stores a
 * value and adds one segment to the plot layer; Draw rebuilds the layers when size or settings
 * change, and merges grid and plot into the window. The trace exists only as pixels in the plot
 * layer, so a new layout or scale starts it afresh. Layout must run before DrawGrid, and DrawGrid
 * before DrawPoint, because each sets plot measures the next one uses.
 */
#include "anim/kinds/oscilloscope.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"

namespace {

enum : int {
  IDD_OSCILLOSCOPE = 515,
  IDC_OSCOPE_FROM = 2170,
  IDC_OSCOPE_TO = 2171,
  IDC_OSCOPE_X_TEXT = 2172,
  IDC_OSCOPE_Y_TEXT = 2173,
  IDC_OSCOPE_SHOW_TEXT = 2174,
  IDC_OSCOPE_SHOW_GRID = 2175,
  IDC_OSCOPE_BACK_COLOUR = 2176,
  IDC_OSCOPE_GRID_COLOUR = 2177,
  IDC_OSCOPE_PLOT_COLOUR = 2178,
  IDC_OSCOPE_PARAM_FROM = 2220,
  IDC_OSCOPE_PARAM_TO = 2221,
};

// These distances belong together: a segment runs from 6 to 2 pixels left of the plot's right
// edge, 4 pixels wide like the scroll step. After the next scroll its end lies at 6, exactly where
// the next segment starts.
constexpr int shift = 4, plot_shift = 6, decimals = 2;

// Holds copies of the settings, which EditProperties fills in and its callback writes back.
class COScopeDlg : public CAnimPage {
 public:
  COScopeDlg() : CAnimPage(IDD_OSCILLOSCOPE) {
    AddBoundParameters(IDC_OSCOPE_FROM, IDC_OSCOPE_PARAM_FROM, &m_strLowerParam, IDC_OSCOPE_TO, IDC_OSCOPE_PARAM_TO, &m_strUpperParam, &m_bUseParams);
    AddColourButton(IDC_OSCOPE_BACK_COLOUR, &m_crBackground);
    AddColourButton(IDC_OSCOPE_GRID_COLOUR, &m_crGrid);
    AddColourButton(IDC_OSCOPE_PLOT_COLOUR, &m_crPlot);
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_OSCOPE_FROM, m_dLower);
    DDV_MinMaxDouble(dx, m_dLower, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
    DDX_Text(dx, IDC_OSCOPE_TO, m_dUpper);
    DDV_MinMaxDouble(dx, m_dUpper, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
    DDX_Text(dx, IDC_OSCOPE_X_TEXT, m_strXText);
    DDX_Text(dx, IDC_OSCOPE_Y_TEXT, m_strYText);
    DDX_Check(dx, IDC_OSCOPE_SHOW_TEXT, m_bShowText);
    DDX_Check(dx, IDC_OSCOPE_SHOW_GRID, m_bShowGrid);
  }
  double m_dLower = 0, m_dUpper = 0;
  CString m_strXText, m_strYText, m_strLowerParam, m_strUpperParam;
  int m_bShowText = 1, m_bShowGrid = 1, m_bUseParams = 0;
  COLORREF m_crBackground = 0, m_crGrid = 0, m_crPlot = 0;
};

// Keeps the conversion to int defined and leaves room for adding pixel offsets without overflow.
// NaN fails the v > 0 test and so gives -1000000.
int clamp_int(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1000000 : -1000000;
  return int(std::max(-1e6, std::min(1e6, v)));
}

}  // namespace

COScopeCtrl::COScopeCtrl() = default;

// Layers, rectangles and the scale factor are not copied, so the copy has no trace of its own
// until it is laid out and fed.
CAnimBase* COScopeCtrl::Clone(CAnimBase*) {
  auto* copy = new COScopeCtrl;
  copy->m_strXText = m_strXText;
  copy->m_strYText = m_strYText;
  copy->m_crBackground = m_crBackground;
  copy->m_crGrid = m_crGrid;
  copy->m_crPlot = m_crPlot;
  copy->m_dLower = m_dLower;
  copy->m_dUpper = m_dUpper;
  copy->m_bShowGrid = m_bShowGrid;
  copy->m_bShowText = m_bShowText;
  copy->m_nSpare = m_nSpare;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strLowerParam = m_strLowerParam;
  copy->m_strUpperParam = m_strUpperParam;
  copy->m_dCurrent = m_dCurrent;
  copy->m_dPrevious = m_dPrevious;
  copy->m_dRange = m_dRange;
  CopyBaseTo(copy);
  return copy;
}

// Version 1 ends with m_nSpare, 2 adds the parameter settings and 3 the base data; reading must
// keep this order. The trace itself is not stored.
void COScopeCtrl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(3) << m_strXText << m_strYText << int32_t(m_crBackground) << int32_t(m_crGrid)
       << int32_t(m_crPlot) << m_dLower << m_dUpper << int32_t(m_bShowGrid) << int32_t(m_bShowText)
       << int32_t(m_nSpare) << int32_t(m_bUseParams) << m_strLowerParam << m_strUpperParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, back = 0, grid = 0, plot = 0, show_grid = 0, show_text = 0, spare = 0;
  ar >> version >> m_strXText >> m_strYText >> back >> grid >> plot >> m_dLower >> m_dUpper >> show_grid >>
      show_text >> spare;
  m_crBackground = COLORREF(back);
  m_crGrid = COLORREF(grid);
  m_crPlot = COLORREF(plot);
  m_bShowGrid = show_grid;
  m_bShowText = show_text;
  m_nSpare = spare;
  if (version > 1) AnimReadParameterNames(ar, &m_bUseParams, &m_strLowerParam, &m_strUpperParam);
  if (version > 2) SerializeBase(ar);
  m_dRange = m_dUpper - m_dLower;
  m_bGridDrawn = false;
}

void COScopeCtrl::GetSize(int* width, int* height) {
  *width = m_rcClient.Width();
  *height = m_rcClient.Height();
}

void COScopeCtrl::Bounds(double* lower, double* upper) const {
  *lower = m_bUseParams ? GetParameterValue(m_strLowerParam, m_dLower) : m_dLower;
  *upper = m_bUseParams ? GetParameterValue(m_strUpperParam, m_dUpper) : m_dUpper;
}

// Turns a value into a pixel row, counting up from the plot's bottom. With bottom 175, height 165
// and bounds 0 to 10 the factor is 16.5, so a value of 4 gives 175 - 66 = 109. Values outside the
// bounds yield rows outside the plot, which DrawPoint clears away.
int COScopeCtrl::PlotY(double v) const {
  double lower = 0, upper = 0;
  Bounds(&lower, &upper);
  return m_rcPlot.bottom - clamp_int((v - lower) * m_dFactor);
}

void COScopeCtrl::Layout(HDC target, const CRect& client, bool printing) {
  m_rcClient = client;
  m_bLayout = false;
  // The left edge is provisional, as DrawGrid moves it to fit the labels. A client area of 300 by
  // 200 gives a plot from (20, 10) to (290, 175), with height 200 - 35 = 165.
  m_rcPlot = CRect(20, 10, client.right - 10, client.bottom - 25);
  m_nPlotHeight = client.bottom - 35;
  m_nPlotWidth = client.right - 30;
  double lower = 0, upper = 0;
  Bounds(&lower, &upper);
  // The scale follows the bounds in force; bounds without a span draw the
  // trace along the bottom.
  m_dRange = upper - lower;
  m_dFactor = m_dRange != 0.0 && std::isfinite(m_dRange) ? m_nPlotHeight / m_dRange : 0.0;
  m_bGridDrawn = false;
  // Printing draws straight onto the target, so no layers are needed.
  if (printing) {
    m_grid.Free();
    m_plot.Free();
    return;
  }
  m_grid.Make(target, client.Width(), client.Height());
  m_plot.Make(target, client.Width(), client.Height());
}

void COScopeCtrl::DrawGrid(HDC dc) {
  AnimFillRect(dc, m_rcClient, m_crBackground);
  double lower = 0, upper = 0;
  Bounds(&lower, &upper);
  const CString low = AnimNumberLabel(lower, decimals), high = AnimNumberLabel(upper, decimals);
  const int longest = m_bShowText ? std::max(low.GetLength(), high.GetLength()) : 0;
  // Allows 6 pixels a character plus 12: a longest label of 5 characters puts the left edge at 42,
  // and hidden text leaves 12. The width has to be worked out again because DrawPoint scrolls by
  // it.
  m_rcPlot.left = m_rcClient.left + 6 * longest + 12;
  m_nPlotWidth = m_rcPlot.right - m_rcPlot.left;
  const int pl = m_rcPlot.left, pt = m_rcPlot.top, pr = m_rcPlot.right, pb = m_rcPlot.bottom;
  HPEN pen = CreatePen(PS_SOLID, 1, m_crGrid);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  MoveToEx(dc, pl, pt, nullptr);
  LineTo(dc, pr + 1, pt);
  LineTo(dc, pr + 1, pb + 1);
  LineTo(dc, pl, pb + 1);
  LineTo(dc, pl, pt);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  if (m_bShowGrid) {
    // Three dotted lines, one pixel in four, stand at the middle and a quarter of the height
    // either side. For a plot from 10 to 175 they fall on rows 51, 92 and 133.
    const int mid = (pt + pb) / 2, quarter = m_nPlotHeight / 4;
    for (int y : {mid - quarter, mid, mid + quarter})
      for (int x = pl; x < pr; x += 4) SetPixel(dc, x, y, m_crGrid);
  }
  if (m_bShowText) {
    SetTextColor(dc, m_crGrid);
    SetBkMode(dc, TRANSPARENT);
    HFONT font = AnimArialFont(14, 300);
    HGDIOBJ old_font = SelectObject(dc, font);
    AnimTextOut(dc, pl - 4, pt, TA_RIGHT | TA_TOP, high);
    AnimTextOut(dc, pl - 4, pb, TA_RIGHT | TA_BASELINE, low);
    AnimTextOut(dc, (pl + pr) / 2, pb + 4, TA_CENTER | TA_TOP, m_strXText);
    HFONT turned = AnimArialFont(14, 300, 900);
    SelectObject(dc, turned);
    AnimTextOut(dc, (pl + m_rcClient.left) / 2, (pt + pb) / 2, TA_CENTER | TA_BASELINE, m_strYText);
    // Selecting the old font releases the turned one, and the first was released when the turned
    // one was selected, so both can be deleted.
    SelectObject(dc, old_font);
    DeleteObject(font);
    DeleteObject(turned);
  }
}

void COScopeCtrl::DrawPoint(HDC dc) {
  const int pl = m_rcPlot.left, pt = m_rcPlot.top, pr = m_rcPlot.right, pb = m_rcPlot.bottom;
  // Scrolls the trace left within its own layer, then blanks the strip on the right that the copy
  // leaves with old pixels.
  BitBlt(dc, pl, pt + 1, m_nPlotWidth, m_nPlotHeight, dc, pl + shift, pt + 1, SRCCOPY);
  AnimFillRect(dc, RECT{pr - shift, pt, pr, pb}, m_crBackground);
  // Both ends use the bounds in force now, even if the previous value was plotted under others.
  const int y0 = PlotY(m_dPrevious), y1 = PlotY(m_dCurrent);
  HPEN pen = CreatePen(PS_SOLID, 0, m_crPlot);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, pr - plot_shift, y0, nullptr);
  LineTo(dc, pr - 2, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
  // Nothing of the trace shows outside the plot.
  if (y0 <= pt || y1 <= pt) AnimFillRect(dc, RECT{pr - plot_shift, m_rcClient.top, pr - 1, pt + 1}, m_crBackground);
  if (y0 >= pb || y1 >= pb)
    AnimFillRect(dc, RECT{pr - plot_shift, pb + 1, pr - 1, m_rcClient.bottom + 1}, m_crBackground);
  // The next segment starts at this value, which keeps the trace joined up.
  m_dPrevious = m_dCurrent;
}

void COScopeCtrl::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  if (m_bUseParams) {
    // Parameter values overwrite the stored bounds here, so they are also what Serialize writes
    // and the dialog shows.
    m_dLower = GetParameterValue(m_strLowerParam, m_dLower);
    m_dUpper = GetParameterValue(m_strUpperParam, m_dUpper);
    // New bounds give a new scale (and new labels).
    const double range = m_dUpper - m_dLower;
    if (range != m_dRange) {
      m_dRange = range;
      m_dFactor = range != 0.0 && std::isfinite(range) ? m_nPlotHeight / range : 0.0;
      // The next Draw repaints the grid and also blanks the plot layer, as the old trace was drawn
      // to another scale.
      m_bGridDrawn = false;
    }
  }
  // NA and NaN are plotted as 0 rather than skipped, so the trace moves on with each call.
  m_dCurrent = AnimIsNA(value) || std::isnan(value) ? 0.0 : double(value);
  // Before the first layout there is no layer to draw in; the value is only remembered.
  if (m_plot.Exists()) DrawPoint(m_plot.dc);
}

void COScopeCtrl::Draw(CDC* cdc, CWnd* host) {
  CRect client;
  HDC dc = AnimTarget(cdc, host, &client);
  if (!dc) return;
  const bool printing = AnimIsPrinting(dc);
  const bool new_layout = client != m_rcClient || m_bLayout || printing;
  if (new_layout) Layout(dc, client, printing);
  if (printing) {
    DrawGrid(dc);
    DrawPoint(dc);
    return;
  }
  // Layers that couldn't be made leave nothing to combine, so the window is left as it is.
  if (!m_grid.Exists() || !m_plot.Exists()) return;
  if (!m_bGridDrawn) {
    DrawGrid(m_grid.dc);
    AnimFillRect(m_plot.dc, m_rcClient, m_crBackground);
    m_bGridDrawn = true;
  }
  // A new layout has just emptied the plot, so the latest value is drawn again. This must follow
  // DrawGrid, which settles the plot's left edge.
  if (new_layout) DrawPoint(m_plot.dc);
  anim_layer combined;
  if (!combined.Make(dc, client.Width(), client.Height())) return;
  BitBlt(combined.dc, 0, 0, client.Width(), client.Height(), m_grid.dc, 0, 0, SRCCOPY);
  // A black grid is merged with AND, which keeps black lines on a white background; other colours
  // use OR, which keeps them on a black one.
  BitBlt(combined.dc, 0, 0, client.Width(), client.Height(), m_plot.dc, 0, 0, m_crGrid == 0 ? SRCAND : SRCPAINT);
  BitBlt(dc, 0, 0, client.Width(), client.Height(), combined.dc, 0, 0, SRCCOPY);
}

int COScopeCtrl::EditProperties(CWnd* parent) {
  COScopeDlg page;
  CGeneralDialog general;
  page.m_dLower = m_dLower;
  page.m_dUpper = m_dUpper;
  page.m_strXText = m_strXText;
  page.m_strYText = m_strYText;
  page.m_bShowText = m_bShowText;
  page.m_bShowGrid = m_bShowGrid;
  page.m_bUseParams = m_bUseParams;
  page.m_strLowerParam = m_strLowerParam;
  page.m_strUpperParam = m_strUpperParam;
  page.m_crBackground = m_crBackground;
  page.m_crGrid = m_crGrid;
  page.m_crPlot = m_crPlot;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Oscilloscope Control", parent, [&] {
    StoreGeneralPage(&general);
    m_crBackground = page.m_crBackground;
    m_crGrid = page.m_crGrid;
    m_crPlot = page.m_crPlot;
    // Bounds typed in reverse are swapped: 10 and 2 are stored as 2 and 10.
    m_dLower = std::min(page.m_dLower, page.m_dUpper);
    m_dUpper = std::max(page.m_dLower, page.m_dUpper);
    m_bShowGrid = page.m_bShowGrid;
    m_bShowText = page.m_bShowText;
    m_strXText = page.m_strXText;
    m_strYText = page.m_strYText;
    m_bUseParams = page.m_bUseParams;
    m_strLowerParam = page.m_strLowerParam;
    m_strUpperParam = page.m_strUpperParam;
    // The scale follows the new bounds at the next drawing.
    m_bLayout = true;
  });
  sheet.AddPage(&page);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
