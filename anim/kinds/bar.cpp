/*
 * Shows a value as one bar: it is clamped to a range, scaled to a rectangle along one axis and
 * painted with a solid or hatched brush. SetValue stores the clamped value and Draw scales it;
 * both ask Bounds for the range, so a changed parameter counts from the next call of either. The
 * property pages work on copies, which a callback writes back. Records begin with a version
 * number, and their fields must be read in the order they are written.
 */
#include "anim/kinds/bar.h"

#include <cmath>

#include "anim/anim_draw.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/bar_pages.h"

namespace {

// `length` pixels of `extent` for `part` of `span`, truncated; none for a
// range without length.
int scaled(int extent, double span, double part) {
  // The negated test also turns away NaN, which `span <= 0.0` would let through.
  if (!(span > 0.0) || !std::isfinite(span)) return 0;
  const double v = double(extent) / span * part;
  if (!std::isfinite(v)) return 0;
  // Limits the result before the cast, since converting a double beyond int's range is undefined.
  // Extent 200, span 10 and part 2.5 give 50.
  if (v > 1e6) return 1000000;
  if (v < -1e6) return -1000000;
  return int(v);
}

}  // namespace

CAnimBar::CAnimBar() { m_fValue2 = 10.0f; }

CAnimBase* CAnimBar::Clone(CAnimBase*) {
  auto* copy = new CAnimBar;
  copy->m_strMinParam = m_strMinParam;
  copy->m_strMaxParam = m_strMaxParam;
  copy->m_bUseParams = m_bUseParams;
  copy->m_nHatch = m_nHatch;
  copy->m_crBar = m_crBar;
  copy->m_crPattern = m_crPattern;
  copy->m_strHatch = m_strHatch;
  copy->m_crBack = m_crBack;
  copy->m_nOrientation = m_nOrientation;
  CopyBaseTo(copy);
  return copy;
}

void CAnimBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(3) << int32_t(m_nOrientation) << m_fValue1 << m_fValue2 << int32_t(m_crBack) << int32_t(m_crPattern)
       << int32_t(m_crBar) << m_strHatch << int32_t(m_nHatch) << int32_t(m_bUseParams) << m_strMinParam
       << m_strMaxParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, orientation = 0, back = 0, pattern = 0, bar = 0, hatch = 0;
  ar >> version >> orientation >> m_fValue1 >> m_fValue2 >> back >> pattern >> bar >> m_strHatch >> hatch;
  m_nOrientation = orientation;
  m_crBack = COLORREF(back);
  m_crPattern = COLORREF(pattern);
  m_crBar = COLORREF(bar);
  m_nHatch = hatch;
  // Version 1 ends before the parameter names and version 2 before the base's block, so neither is
  // read from a record that lacks it.
  if (version > 1) AnimReadParameterNames(ar, &m_bUseParams, &m_strMinParam, &m_strMaxParam);
  if (version > 2) SerializeBase(ar);
}

void CAnimBar::Bounds(float* lower, float* upper) const {
  *lower = m_fValue1;
  *upper = m_fValue2;
  if (m_bUseParams) {
    *lower = GetParameterValueFloat(m_strMinParam, m_fValue1);
    *upper = GetParameterValueFloat(m_strMaxParam, m_fValue2);
  }
}

void CAnimBar::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  // An NA or NaN value leaves the last reading in place.
  if (AnimIsNA(value) || std::isnan(value)) return;
  // The parameters' bounds hold for this value; the stored bounds stay what
  // the page set (they are the fallbacks).
  float lower = 0, upper = 0;
  Bounds(&lower, &upper);
  if (value > upper) value = upper;
  if (value < lower) value = lower;
  // A bound can itself be NA, and clamping may have handed it to `value`.
  if (AnimIsNA(value)) {
    m_fCurrent = 0.0f;
    return;
  }
  m_fCurrent = m_fValue4 = value;
}

// The bar grows from its starting edge by the scaled distance from `lower`. With orientation 1,
// width 200, bounds 0 to 10 and value 2.5, it reaches from 200 - 50 = 150 to 200.
RECT CAnimBar::BarRect(int orientation, int w, int h, double lower, double upper, double value) {
  const double span = upper - lower, d = value - lower;
  switch (orientation) {
    case 1: return RECT{w - scaled(w, span, d), 0, w, h};
    case 2: return RECT{0, h - scaled(h, span, d), w, h};
    case 3: return RECT{0, 0, scaled(w, span, d), h};
    default: return RECT{0, 0, w, scaled(h, span, d)};
  }
}

void CAnimBar::Draw(CDC* cdc, CWnd* host) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !host) return;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  float lower = 0, upper = 0;
  Bounds(&lower, &upper);
  // Parameters may have moved the bounds since SetValue, so the stored value is clamped again.
  if (m_fCurrent < lower) m_fCurrent = lower;
  if (m_fCurrent > upper) m_fCurrent = upper;
  const RECT bar = BarRect(m_nOrientation, c.right - c.left, c.bottom - c.top, lower, upper, m_fCurrent);
  AnimFillRect(dc, c, m_crBack);
  HBRUSH brush = MakeBarBrush(m_nHatch, m_crBar, m_crPattern);
  // In OPAQUE mode GDI fills the gaps of a hatch brush with the background colour, so the
  // pattern's lines lie on the bar's own colour.
  const COLORREF old_back = SetBkColor(dc, m_crBar);
  const int old_mode = SetBkMode(dc, OPAQUE);
  FillRect(dc, &bar, brush);
  SetBkMode(dc, old_mode);
  SetBkColor(dc, old_back);
  DeleteObject(brush);
}

int CAnimBar::EditProperties(CWnd* parent) {
  CBarDlg range;
  CBarDlg2 colours;
  CGeneralDialog general;
  range.m_nOrientation = m_nOrientation;
  range.m_dFrom = m_fValue1;
  range.m_dTo = m_fValue2;
  range.m_bUseParams = m_bUseParams;
  range.m_strFromParam = m_strMinParam;
  range.m_strToParam = m_strMaxParam;
  colours.m_crBack = m_crBack;
  colours.m_crBar = m_crBar;
  colours.m_crPattern = m_crPattern;
  colours.m_strHatch = m_strHatch;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Bar Control", parent, [&] {
    StoreGeneralPage(&general);
    m_nOrientation = range.m_nOrientation;
    m_fValue1 = float(range.m_dFrom);
    m_fValue2 = float(range.m_dTo);
    m_bUseParams = range.m_bUseParams;
    m_strMinParam = range.m_strFromParam;
    m_strMaxParam = range.m_strToParam;
    m_crBack = colours.m_crBack;
    m_crBar = colours.m_crBar;
    m_crPattern = colours.m_crPattern;
    m_strHatch = colours.m_strHatch;
    const int index = HatchIndexOf(m_strHatch);
    // An unknown name keeps the former index, and Draw goes by the index, not the name.
    if (index >= 0) m_nHatch = index;
  });
  sheet.AddPage(&range);
  sheet.AddPage(&colours);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
