/*
 * Scrolls a row of bars through an off-screen bitmap and copies that bitmap to the window on each
 * paint. SetValue limits the value to the bounds in force, keeps it in m_nCurrent and lets DrawBar
 * add it at the right edge. The bitmap is made in Draw, so values that come before the first paint
 * change m_nCurrent but leave no bar. Clearing m_bFilled makes the next Draw wipe the bars and
 * paint a fresh background, which is how loaded or edited settings take effect.
 */
#include "anim/kinds/histogram.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"

namespace {

enum : int {
  IDD_HISTOGRAM = 514,
  IDC_HISTO_FROM = 2180,
  IDC_HISTO_TO = 2181,
  IDC_HISTO_SHOW_GRID = 2182,
  IDC_HISTO_BAR_COLOUR = 2183,
  IDC_HISTO_BACK_COLOUR = 2184,
  IDC_HISTO_GRID_COLOUR = 2185,
  IDC_HISTO_PARAM_FROM = 2222,
  IDC_HISTO_PARAM_TO = 2223,
};

// Holds working copies of the settings. EditProperties fills them before the sheet runs and its
// callback takes them back, so the control is not touched while the user types.
class CHistoDlg : public CAnimPage {
 public:
  CHistoDlg() : CAnimPage(IDD_HISTOGRAM) {
    AddBoundParameters(IDC_HISTO_FROM, IDC_HISTO_PARAM_FROM, &m_strLowerParam, IDC_HISTO_TO, IDC_HISTO_PARAM_TO, &m_strUpperParam, &m_bUseParams);
    AddColourButton(IDC_HISTO_BAR_COLOUR, &m_crBar);
    AddColourButton(IDC_HISTO_BACK_COLOUR, &m_crBackground);
    AddColourButton(IDC_HISTO_GRID_COLOUR, &m_crGrid);
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_HISTO_FROM, m_nLower);
    DDX_Text(dx, IDC_HISTO_TO, m_nUpper);
    DDX_Check(dx, IDC_HISTO_SHOW_GRID, m_bShowGrid);
  }
  int m_nLower = 0, m_nUpper = 100, m_bShowGrid = 1, m_bUseParams = 0;
  CString m_strLowerParam, m_strUpperParam;
  COLORREF m_crBar = 0, m_crBackground = 0, m_crGrid = 0;
};

}  // namespace

CHistogramCtrl::CHistogramCtrl() { SetRange(0, 100); }

// The history bitmap stays behind; the copy makes its own when it is drawn.
CAnimBase* CHistogramCtrl::Clone(CAnimBase*) {
  auto* copy = new CHistogramCtrl;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strLowerParam = m_strLowerParam;
  copy->m_strUpperParam = m_strUpperParam;
  copy->m_crBackground = m_crBackground;
  copy->m_crGrid = m_crGrid;
  copy->m_crBar = m_crBar;
  copy->m_bShowGrid = m_bShowGrid;
  copy->m_nLower = m_nLower;
  copy->m_nUpper = m_nUpper;
  copy->m_nCurrent = m_nCurrent;
  copy->m_bLayout = m_bLayout;
  CopyBaseTo(copy);
  return copy;
}

void CHistogramCtrl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The leading 3 is the record's version. The fields after it must keep this order, since the
    // reading half below takes them back one by one.
    ar << int32_t(3) << int32_t(m_crBackground) << int32_t(m_crBar) << int32_t(m_crGrid) << int32_t(m_nLower)
       << int32_t(m_nUpper) << int32_t(m_bShowGrid) << int32_t(m_bUseParams) << m_strLowerParam << m_strUpperParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, back = 0, bar = 0, grid = 0, lower = 0, upper = 0, show = 0;
  ar >> version >> back >> bar >> grid >> lower >> upper >> show;
  m_crBackground = COLORREF(back);
  m_crBar = COLORREF(bar);
  m_crGrid = COLORREF(grid);
  m_nLower = lower;
  m_nUpper = upper;
  m_bShowGrid = show;
  // Version 1 records end after the grid switch, and version 2 adds the parameter names. What a
  // record lacks keeps its present value.
  if (version > 1) AnimReadParameterNames(ar, &m_bUseParams, &m_strLowerParam, &m_strUpperParam);
  if (version > 2) SerializeBase(ar);
  m_bFilled = false;
}

void CHistogramCtrl::SetRange(int lower, int upper) {
  if (m_bUseParams) return;
  m_nLower = lower;
  m_nUpper = upper;
}

void CHistogramCtrl::Bounds(int* lower, int* upper) const {
  *lower = m_bUseParams ? GetParameterValueInt(m_strLowerParam, m_nLower) : m_nLower;
  *upper = m_bUseParams ? GetParameterValueInt(m_strUpperParam, m_nUpper) : m_nUpper;
}

int CHistogramCtrl::BarHeight(int height) const {
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  // Widened before subtracting: bounds of -2147483648 and 2147483647 span 4294967295, which an int
  // cannot hold.
  const long long range = (long long)upper - lower;
  // A range without span has nowhere to put a value: no bar.
  if (range <= 0) return 0;
  // With bounds 0 to 100, a current value of 25 and a height of 80, this gives 80 * 25 / 100 = 20.
  long long h = (long long)height * ((long long)m_nCurrent - lower) / range;
  // SetValue limited m_nCurrent to the bounds of that moment. They may have changed since, through
  // SetRange or a parameter, so the height is limited again here.
  if (h < 0) h = 0;
  if (h > height) h = height;
  return int(h);
}

// Each call adds a bar, even when the value is the same as before, so the history advances with
// the calls and not with the changes. NA and NaN count as 0 and are then limited like other
// values: with bounds 10 to 50 they become 10, a bar without height.
void CHistogramCtrl::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  int v = 0;
  if (!AnimIsNA(value) && !std::isnan(value)) {
    // Converting a float outside int's range is undefined, so both ends are caught first. The
    // fraction is dropped towards zero: 3.9 gives 3 and -3.9 gives -3.
    v = value >= 2147483647.0f ? 2147483647 : value <= -2147483648.0f ? -2147483647 - 1 : int(value);
  }
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  if (v > upper) v = upper;
  if (v < lower) v = lower;
  m_nCurrent = v;
  DrawBar();
}

// Repaints the whole bitmap and so erases the bars drawn so far. m_bFilled is set only once there
// is a bitmap to fill.
void CHistogramCtrl::FillHistory() {
  if (!m_history.Exists()) return;
  m_bFilled = true;
  HDC dc = m_history.dc;
  const RECT all{0, 0, m_history.width, m_history.height};
  AnimFillRect(dc, all, m_crBackground);
  if (m_bShowGrid) {
    HBRUSH grid = CreateHatchBrush(HS_HORIZONTAL, m_crGrid);
    // Transparent mode leaves the gaps between the hatch lines unpainted, so the background filled
    // above shows through.
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &all, grid);
    DeleteObject(grid);
  }
}

void CHistogramCtrl::DrawBar() {
  if (!m_history.Exists()) return;
  HDC dc = m_history.dc;
  const int W = m_rcDrawing.Width(), H = m_rcDrawing.Height();
  const int right = m_rcDrawing.right, top = m_rcDrawing.top, bottom = m_rcDrawing.bottom;
  // Moves the history four pixels left within the same bitmap. The last four columns have no
  // source of their own; the strip painted next covers them.
  BitBlt(dc, 0, 0, W, H, dc, 4, 0, SRCCOPY);
  // The new strip: the background, with the grid's lines over it.
  const RECT strip{right - 4, top, right, bottom};
  AnimFillRect(dc, strip, m_crBackground);
  if (m_bShowGrid) {
    HBRUSH grid = CreateHatchBrush(HS_HORIZONTAL, m_crGrid);
    SetBkColor(dc, m_crBackground);
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &strip, grid);
    DeleteObject(grid);
  }
  const int h = BarHeight(H);
  // The bar takes the left two pixels of the four-pixel strip and leaves two as a gap. A height of
  // 0 gives an empty rectangle.
  AnimFillRect(dc, RECT{right - 4, bottom - h, right - 2, bottom}, m_crBar);
}

void CHistogramCtrl::Draw(CDC* cdc, CWnd* host) {
  CRect client;
  HDC dc = AnimTarget(cdc, host, &client);
  if (!dc) return;
  const bool printing = AnimIsPrinting(dc);
  if (client != m_rcClient || m_bLayout || printing) {
    // A new layout starts a new history.
    m_rcClient = client;
    m_bLayout = false;
    m_bFilled = false;
    m_rcDrawing = printing ? client : CRect(0, 0, client.Width(), client.Height());
    if (!m_history.Make(dc, client.Width(), client.Height())) return;
    FillHistory();
    // The current value becomes the first bar of the new history.
    DrawBar();
  }
  if (!m_history.Exists()) return;
  // Reached with m_bFilled clear after a load or an edit: the background is repainted but no bar
  // is added, so the next one comes with the next SetValue.
  if (!m_bFilled) FillHistory();
  BitBlt(dc, client.left, client.top, m_rcDrawing.Width(), m_rcDrawing.Height(), m_history.dc, 0, 0, SRCCOPY);
}

int CHistogramCtrl::EditProperties(CWnd* parent) {
  CHistoDlg page;
  CGeneralDialog general;
  page.m_nLower = m_nLower;
  page.m_nUpper = m_nUpper;
  page.m_bShowGrid = m_bShowGrid;
  page.m_bUseParams = m_bUseParams;
  page.m_strLowerParam = m_strLowerParam;
  page.m_strUpperParam = m_strUpperParam;
  page.m_crBar = m_crBar;
  page.m_crBackground = m_crBackground;
  page.m_crGrid = m_crGrid;
  LoadGeneralPage(&general);
  // The callback refers to the local pages, which live until Run has returned.
  CAnimSheet sheet(u"Histogram Control", parent, [&] {
    StoreGeneralPage(&general);
    m_crBar = page.m_crBar;
    m_crBackground = page.m_crBackground;
    m_crGrid = page.m_crGrid;
    m_bUseParams = page.m_bUseParams;
    m_strLowerParam = page.m_strLowerParam;
    m_strUpperParam = page.m_strUpperParam;
    m_bShowGrid = page.m_bShowGrid;
    int lower = page.m_nLower, upper = page.m_nUpper;
    // Typing 100 to 0 is stored as 0 to 100, because BarHeight draws nothing for a range that runs
    // backwards.
    if (upper < lower) std::swap(lower, upper);
    // Kept also while parameters give the range: the bounds typed are the
    // parameters' fallbacks, and the range again once they are let go.
    m_nLower = lower;
    m_nUpper = upper;
    m_bFilled = false;
  });
  sheet.AddPage(&page);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
