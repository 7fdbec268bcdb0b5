// The Multi-Coloured Bar (declared with the Bar in bar.h).
#include <algorithm>
#include <cmath>

#include "anim/anim_draw.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/bar.h"
#include "anim/kinds/bar_pages.h"

CAnimStripeBar::CAnimStripeBar() {
  m_fValue1 = 0.0f;
  m_fValue2 = 50.0f;
}

// The argument is ignored and the caller receives a new object. A field added to this class needs
// its own line here, as CopyBaseTo is called for the base part.
CAnimBase* CAnimStripeBar::Clone(CAnimBase*) {
  auto* copy = new CAnimStripeBar;
  copy->m_nHatch = m_nHatch;
  for (int i = 0; i < 3; ++i) {
    copy->m_crBars[i] = m_crBars[i];
    copy->m_crPatterns[i] = m_crPatterns[i];
  }
  copy->m_strHatch = m_strHatch;
  copy->m_crBack = m_crBack;
  copy->m_bUseParams = m_bUseParams;
  for (int i = 0; i < 6; ++i) {
    copy->m_strParams[i] = m_strParams[i];
    copy->m_dBounds[i] = m_dBounds[i];
  }
  copy->m_nOrientation = m_nOrientation;
  CopyBaseTo(copy);
  return copy;
}

void CAnimStripeBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Version 3 is the current layout. The pattern colours come before the bar colours, and the
    // reader below repeats that order.
    ar << int32_t(3) << int32_t(m_nOrientation) << m_fValue1 << m_fValue2 << int32_t(m_crBack);
    for (COLORREF c : m_crPatterns) ar << int32_t(c);
    for (COLORREF c : m_crBars) ar << int32_t(c);
    ar << m_strHatch << int32_t(m_nHatch);
    for (double b : m_dBounds) ar << b;
    ar << int32_t(m_bUseParams);
    for (const CString& p : m_strParams) ar << p;
    SerializeBase(ar);
    return;
  }
  // The stream holds 32-bit integers, so the fields pass through int32_t variables before they are
  // converted to the members' own types.
  int32_t version = 0, orientation = 0, back = 0, hatch = 0;
  ar >> version >> orientation >> m_fValue1 >> m_fValue2 >> back;
  for (COLORREF& c : m_crPatterns) {
    int32_t v = 0;
    ar >> v;
    c = COLORREF(v);
  }
  for (COLORREF& c : m_crBars) {
    int32_t v = 0;
    ar >> v;
    c = COLORREF(v);
  }
  ar >> m_strHatch >> hatch;
  for (double& b : m_dBounds) ar >> b;
  m_nOrientation = orientation;
  m_crBack = COLORREF(back);
  m_nHatch = hatch;
  // A version 1 record stops after the six bounds; the parameter settings then keep the values
  // they had.
  if (version > 1) {
    int32_t use = 0;
    ar >> use;
    m_bUseParams = use;
    for (CString& p : m_strParams) ar >> p;
  }
  if (version >= 3) SerializeBase(ar);
}

void CAnimStripeBar::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  // A missing value empties the reading to 0 but leaves m_fValue4 and the bounds alone.
  if (AnimIsNA(value) || std::isnan(value)) {
    m_fCurrent = 0.0f;
    return;
  }
  m_fCurrent = m_fValue4 = value;
  // Infinite values cannot stretch a range.
  if (!std::isfinite(value)) return;
  // Only the outermost bounds stretch. With ranges 0 to 10, 10 to 20 and 20 to 30, a value of 35
  // makes the last one 20 to 35.
  if (value > m_dBounds[5]) m_dBounds[5] = value;
  if (value < m_dBounds[0]) m_dBounds[0] = value;
}

void CAnimStripeBar::Draw(CDC* cdc, CWnd* host) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !host) return;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  const int W = c.right - c.left, H = c.bottom - c.top;
  double b[6];
  for (int i = 0; i < 6; ++i) b[i] = m_bUseParams ? GetParameterValue(m_strParams[i], m_dBounds[i]) : m_dBounds[i];
  const double v = m_fCurrent;
  const double span = b[5] - b[0];
  // L is the pixel length along which the bar grows: the width for orientations 1 and 3, otherwise
  // the height.
  const int L = m_nOrientation == 1 || m_nOrientation == 3 ? W : H;
  // A scale without length (equal outer bounds) draws no segment.
  auto length = [&](double units) -> int {
    // With a span of 30 on 300 pixels, 10 units give 100 pixels. The clamp to a million either way
    // keeps the conversion to int defined and the sums in segment_rect from overflowing.
    if (!(span > 0.0) || !std::isfinite(span)) return 0;
    const double px = double(L) / span * units;
    return std::isfinite(px) ? int(std::max(-1e6, std::min(1e6, px))) : 0;
  };
  // Segments from the start edge; `at` is where the next one begins.
  int at = 0;
  auto segment_rect = [&](int len) -> RECT {
    RECT r{};
    // Orientation 1 grows from the right edge leftwards, 2 from the bottom upwards, 3 from the
    // left rightwards, and anything else from the top down.
    switch (m_nOrientation) {
      case 1: r = RECT{W - at - len, 0, W - at, H}; break;
      case 2: r = RECT{0, H - at - len, W, H - at}; break;
      case 3: r = RECT{at, 0, at + len, H}; break;
      default: r = RECT{0, at, W, at + len}; break;
    }
    return r;
  };
  AnimFillRect(dc, c, m_crBack);
  // In OPAQUE mode GDI fills the gaps of a hatched brush with the background colour, which the
  // loop sets to the bar's own colour.
  const int old_mode = SetBkMode(dc, OPAQUE);
  const COLORREF old_back = GetBkColor(dc);
  for (int s = 0; s < 3; ++s) {
    const double from = b[2 * s], to = b[2 * s + 1];
    // A range below the value is drawn in full, the one holding it up to the value. On 300 pixels
    // with ranges 0 to 10, 10 to 20 and 20 to 30, a value of 15 gives 100 pixels, then 50, then
    // nothing.
    const bool above = v > to;
    // The middle range leaves out its lower bound, so a value on the border to the first range
    // counts for the first alone.
    const bool inside = s == 1 ? (v > from && v <= to) : (v >= from && v <= to);
    if (!above && !inside) continue;
    const int len = length(above ? to - from : v - from);
    if (len <= 0) continue;
    const RECT r = segment_rect(len);
    HBRUSH brush = MakeBarBrush(m_nHatch, m_crBars[s], m_crPatterns[s]);
    SetBkColor(dc, m_crBars[s]);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // Segments stack end to end, each starting where the last drawn one stopped.
    at += len;
  }
  SetBkColor(dc, old_back);
  SetBkMode(dc, old_mode);
}

int CAnimStripeBar::EditProperties(CWnd* parent) {
  CBarStripDlg ranges;
  CBarStripDlg2 colours;
  CGeneralDialog general;
  ranges.m_nOrientation = m_nOrientation;
  ranges.m_bUseParams = m_bUseParams;
  for (int i = 0; i < 6; ++i) {
    ranges.m_dBounds[i] = m_dBounds[i];
    ranges.m_strParams[i] = m_strParams[i];
  }
  for (int i = 0; i < 3; ++i) {
    colours.m_crColours[i] = m_crBars[i];
    colours.m_crColours[3 + i] = m_crPatterns[i];
  }
  // The colour page uses one array of seven: 0 to 2 are the bars, 3 to 5 the patterns, 6 the
  // background.
  colours.m_crColours[6] = m_crBack;
  colours.m_strHatch = m_strHatch;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Multi-Coloured Bar", parent, [&] {
    StoreGeneralPage(&general);
    m_nOrientation = ranges.m_nOrientation;
    m_bUseParams = ranges.m_bUseParams;
    for (int r = 0; r < 3; ++r) {
      // Each range in order; equal bounds give it one unit.
      double from = ranges.m_dBounds[2 * r], to = ranges.m_dBounds[2 * r + 1];
      if (to < from) std::swap(from, to);
      if (to == from) to = from + 1.0;
      m_dBounds[2 * r] = from;
      m_dBounds[2 * r + 1] = to;
    }
    for (int i = 0; i < 6; ++i) m_strParams[i] = ranges.m_strParams[i];
    for (int i = 0; i < 3; ++i) {
      m_crBars[i] = colours.m_crColours[i];
      m_crPatterns[i] = colours.m_crColours[3 + i];
    }
    m_crBack = colours.m_crColours[6];
    m_strHatch = colours.m_strHatch;
    const int index = HatchIndexOf(m_strHatch);
    // A name without an index leaves m_nHatch, which Draw uses, as it was.
    if (index >= 0) m_nHatch = index;
  });
  sheet.AddPage(&ranges);
  sheet.AddPage(&colours);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
