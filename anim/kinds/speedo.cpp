/*
 * Shows a value as a needle on a round dial, keeps the range that scales it, and copies, saves and
 * edits the settings. SetValue stores the value and may widen the range; a later Draw brings the
 * picture up to date. Dial and needle are painted by separate methods into separate layers, so a
 * new value repaints just the needle layer, while m_bDialOutdated marks a change that the dial has
 * to follow. Both painters take their measures from Geometry, which works them out afresh from the
 * current box and bounds.
 */
#include "anim/kinds/speedo.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"
#include "anim/kinds/speedo_pages.h"

namespace {
constexpr double pi = 3.14159265358979323846;
}

// Adds to the box edges what both painters need: a is half the sweep in radians, k the radians per
// unit of value, cx, cy and r the centre and radius of the circle.
struct CAnimSpeedo::geometry : CAnimGauge::box {
  double lo, hi, a, k;
  int cx, cy, r, w, yt, yb, h;
};

CAnimBase* CAnimSpeedo::Clone(CAnimBase*) {
  auto* copy = new CAnimSpeedo;
  copy->m_dLower = m_dLower;
  copy->m_dUpper = m_dUpper;
  copy->m_bShowValue = m_bShowValue;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strLowerParam = m_strLowerParam;
  copy->m_strUpperParam = m_strUpperParam;
  copy->m_crValue = m_crValue;
  copy->m_crGauge = m_crGauge;
  CopyGaugeTo(copy);
  return copy;
}

void CAnimSpeedo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The leading 5 is the record version. The reader takes fields purely by position, so their
    // order and widths must stay as they are.
    ar << int32_t(5) << m_dLower << m_dUpper << int32_t(m_crValue) << int32_t(m_crNeedle) << int32_t(m_crGauge)
       << int32_t(m_bShowValue) << int32_t(m_crBackground) << int32_t(m_nNeedleThickness)
       << int32_t(m_nGridThickness) << int32_t(m_bUseParams) << m_strLowerParam << m_strUpperParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, value = 0, needle = 0, gauge = 0, show = 0;
  ar >> version >> m_dLower >> m_dUpper >> value >> needle >> gauge >> show;
  m_crValue = COLORREF(value);
  m_crNeedle = COLORREF(needle);
  m_crGauge = COLORREF(gauge);
  m_bShowValue = show;
  // ReadStyle stands where the writer puts the background colour and the two thicknesses, so it
  // must come before the parameter names.
  ReadStyle(ar, version);
  // Older records end earlier; the steps skipped here leave the members as they were.
  if (version >= 4) AnimReadParameterNames(ar, &m_bUseParams, &m_strLowerParam, &m_strUpperParam);
  if (version >= 5) SerializeBase(ar);
  m_bDialOutdated = true;
}

void CAnimSpeedo::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  double v = value;
  if (AnimIsNA(value)) {
    m_fCurrent = 0.0f;
    v = m_dLower;  // NA keeps the range
  } else {
    m_fCurrent = value;
  }
  // Infinite or undefined values cannot widen the range.
  if (std::isfinite(v)) {
    // With bounds 0 and 200, a value of 250 moves the upper bound to 250. Nothing here narrows the
    // range again, and Serialize saves the widened one.
    if (v > m_dUpper) {
      m_dUpper = v;
      m_bDialOutdated = true;
    }
    if (v < m_dLower) {
      m_dLower = v;
      m_bDialOutdated = true;
    }
  }
  m_fValue4 = m_fCurrent;
}

CAnimSpeedo::geometry CAnimSpeedo::Geometry() const {
  geometry g{};
  static_cast<box&>(g) = Box();
  g.lo = m_dLower;
  g.hi = m_dUpper;
  if (m_bUseParams) {
    g.lo = GetParameterValue(m_strLowerParam, m_dLower);
    g.hi = GetParameterValue(m_strUpperParam, m_dUpper);
  }
  g.a = pi;
  // For bounds 0 and 200, k is 2 * pi / 200, about 0.0314, so 50 units make a quarter turn.
  const double span = g.hi - g.lo;
  // Equal bounds give no scale: the needle rests at the lower end.
  g.k = span != 0.0 && std::isfinite(span) ? 2.0 * g.a / span : 0.0;
  // With L = T = 0, R = B = W = H = 200 and a grid thickness of 2, the centre is 100, r is 199 *
  // 50 / 100 = 99, yt is 70, yb is 110 and h is 10.
  g.cx = g.cy = std::min((g.L + g.R) / 2, g.B - g.H / 5);
  g.r = (g.W - m_nGridThickness / 2) * 50 / 100;
  g.w = g.r / 40;
  g.yt = g.cy - 3 * g.H / 20;
  g.yb = g.cy + g.H / 20;
  g.h = (g.yb - g.yt) / 4;
  return g;
}

void CAnimSpeedo::DrawDial(HDC dc) {
  const geometry g = Geometry();
  DrawFace(dc, g);
  HPEN gauge = CreatePen(PS_SOLID, m_nGridThickness, m_crGauge);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ old_pen = SelectObject(dc, gauge);
  HGDIOBJ old_brush = SelectObject(dc, white);
  // GDI leaves out the right and bottom edges of the bounding box; the + 1 keeps the circle
  // symmetric about its centre.
  Ellipse(dc, g.cx - g.r, g.cy - g.r, g.cx + g.r + 1, g.cy + g.r + 1);
  const int inner = g.r * 46 / 50;
  for (double t : {0.0, pi, -g.a / 2, g.a / 2}) AnimDrawTick(dc, g.cx, g.cy, g.r, inner, t);
  // The old objects go back first, because GDI does not delete a pen or brush that is still
  // selected.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  AnimDrawHub(dc, g.cx, g.cy, HubRadius(g.r), m_crGauge);
  for (HGDIOBJ o : {HGDIOBJ(gauge), HGDIOBJ(white)}) DeleteObject(o);
}

// Draws m_dNeedleValue, not m_fCurrent, so Draw has to copy the new value across before calling
// this.
void CAnimSpeedo::DrawNeedle(HDC dc) {
  const geometry g = Geometry();
  if (m_bLayered) AnimFillRect(dc, RECT{g.L, g.T, g.R, g.B}, m_crBackground);
  HFONT font = AnimArialFont((g.yb - g.yt) / 2);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, m_crValue);
  SetBkMode(dc, TRANSPARENT);
  if (m_bShowValue) {
    AnimFillRect(dc, RECT{g.cx - 10, g.cy - 20, g.cx + 10, g.cy - 10}, m_crBackground);
    AnimTextOut(dc, g.cx, g.cy - 10 - g.h, TA_BASELINE | TA_CENTER, AnimNumberLabel(m_dNeedleValue, 2));
  }
  DrawNeedleAt(dc, g.cx, g.cy, g.r, g.w, m_dNeedleValue, g.lo, g.k, g.a);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

void CAnimSpeedo::Draw(CDC* cdc, CWnd* host) {
  CRect rect;
  HDC dc = AnimTarget(cdc, host, &rect);
  if (!dc) return;
  if (!PaintLayers(dc, rect)) return;
  // The layers are already painted here; only a value that differs from the one last drawn costs a
  // new needle and a new combination.
  if (double(m_fCurrent) != m_dNeedleValue) {
    m_dNeedleValue = m_fCurrent;
    DrawNeedle(m_needle.dc);
    AnimCombineLayers(dc, m_rcLayer.left, m_rcLayer.top, m_dial, m_needle);
  }
}

int CAnimSpeedo::EditProperties(CWnd* parent) {
  CSpeedoRangePage range;
  CSpeedoColourPage colours;
  CMeterStylePage style;
  CGeneralDialog general;
  range.m_dFrom = m_dLower;
  range.m_dTo = m_dUpper;
  range.m_bShowValue = m_bShowValue;
  range.m_bUseParams = m_bUseParams;
  range.m_strFromParam = m_strLowerParam;
  range.m_strToParam = m_strUpperParam;
  colours.m_crValue = m_crValue;
  colours.m_crGauge = m_crGauge;
  colours.m_crNeedle = m_crNeedle;
  colours.m_crBackground = m_crBackground;
  style.m_nNeedleThickness = m_nNeedleThickness;
  style.m_nGridThickness = m_nGridThickness;
  style.m_bFormatUsed = false;
  LoadGeneralPage(&general);
  // The pages hold copies, and the members change only in this callback. It captures the local
  // pages by reference, so it must not outlive this function.
  CAnimSheet sheet(u"Speedo Control", parent, [&] {
    StoreGeneralPage(&general);
    AnimOrderBounds(range.m_dFrom, range.m_dTo, &m_dLower, &m_dUpper);
    m_bShowValue = range.m_bShowValue;
    m_bUseParams = range.m_bUseParams;
    m_strLowerParam = range.m_strFromParam;
    m_strUpperParam = range.m_strToParam;
    m_crValue = colours.m_crValue;
    m_crGauge = colours.m_crGauge;
    m_crNeedle = colours.m_crNeedle;
    m_crBackground = colours.m_crBackground;
    m_nNeedleThickness = style.m_nNeedleThickness;
    m_nGridThickness = style.m_nGridThickness;
    m_bDialOutdated = true;
  });
  sheet.AddPage(&range);
  sheet.AddPage(&colours);
  sheet.AddPage(&style);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
