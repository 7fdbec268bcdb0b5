/*
 * Draws a dial with a needle whose scale widens to take in values beyond it. SetValue stores the
 * value and, when the range grows, marks the dial outdated; Draw redraws the needle layer if only
 * the value moved and leaves the rest to PaintLayers. Geometry works out every position afresh
 * from the layer's box, the angle and the bounds, so dial and needle agree as long as both layers
 * are redrawn after any of these change. Code that changes the settings has to set m_bDialOutdated
 * for that reason.
 */
#include "anim/kinds/meter.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"
#include "common/main_library.h"

namespace {
constexpr double pi = 3.14159265358979323846;
}

// Positions for one drawing, in the coordinates of the context drawn on. `a` is half the sweep in
// radians and `k` the radians for one unit of value; `lower_x`, `upper_x` and `value_x` are the
// centres of their labels.
struct CAnimMeter::geometry : CAnimGauge::box {
  double a, k;
  int cx, cy, r, w;
  int x1, y1, x2;
  int yt, yb, h;
  int lower_x, upper_x, label_y;
  int value_x, value_y;
};

CAnimMeter::CAnimMeter() = default;
CAnimMeter::~CAnimMeter() = default;

CAnimBase* CAnimMeter::Clone(CAnimBase*) {
  auto* copy = new CAnimMeter;
  copy->m_dLower = m_dLower;
  copy->m_dUpper = m_dUpper;
  copy->m_strTitle = m_strTitle;
  copy->m_dAngle = m_dAngle;
  copy->m_bShowMinMax = m_bShowMinMax;
  copy->m_bShowValue = m_bShowValue;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strLowerParam = m_strLowerParam;
  copy->m_strUpperParam = m_strUpperParam;
  copy->m_crGrid = m_crGrid;
  copy->m_crValue = m_crValue;
  copy->m_strFormat = m_strFormat;
  // The size goes along so that GetSize can answer before the copy is painted. The bitmaps do not;
  // a new meter starts with its dial outdated and makes them at its first paint.
  copy->m_rcLayer = m_rcLayer;
  copy->m_nLayerWidth = m_nLayerWidth;
  copy->m_nLayerHeight = m_nLayerHeight;
  CopyGaugeTo(copy);
  return copy;
}

void CAnimMeter::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(6) << m_dLower << m_dUpper << m_strTitle << int32_t(m_crGrid) << int32_t(m_crValue)
       << int32_t(m_crNeedle) << int32_t(m_bShowMinMax) << int32_t(m_bShowValue) << m_dAngle
       << int32_t(m_crBackground) << int32_t(m_nNeedleThickness) << int32_t(m_nGridThickness) << m_strLowerParam
       << m_strUpperParam << int32_t(m_bUseParams) << m_strFormat;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, grid = 0, value = 0, needle = 0, show_minmax = 0, show_value = 0;
  ar >> version >> m_dLower >> m_dUpper >> m_strTitle >> grid >> value >> needle >> show_minmax >> show_value >>
      m_dAngle;
  m_crGrid = COLORREF(grid);
  m_crValue = COLORREF(value);
  m_crNeedle = COLORREF(needle);
  m_bShowMinMax = show_minmax;
  m_bShowValue = show_value;
  ReadStyle(ar, version);
  if (version >= 4) {
    int32_t use = 0;
    ar >> m_strLowerParam >> m_strUpperParam >> use;
    m_bUseParams = use;
  }
  // The format is stored ahead of the base's data although it came in a later version, so it must
  // be read first. A version 5 record goes straight on to the base.
  if (version >= 6) ar >> m_strFormat;
  if (version >= 5) SerializeBase(ar);
  m_bDialOutdated = true;
}

void CAnimMeter::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  // An unchanged value ends here, before any parameter is looked up.
  if (value == m_fCurrent) return;
  const bool na = AnimIsNA(value);
  // NA shows as 0, but the check further down keeps it from widening the scale.
  m_fCurrent = na ? 0.0f : value;
  double lo = m_dLower, hi = m_dUpper;
  if (m_bUseParams) {
    lo = GetParameterValue(m_strLowerParam, m_dLower);
    hi = GetParameterValue(m_strUpperParam, m_dUpper);
  }
  // A value outside the range widens it; what cannot widen a range (NA, an
  // infinite or undefined value) leaves it.
  if (na || !std::isfinite(value)) return;
  const double v = value;
  bool changed = false;
  // Without parameters, a scale of 0 to 100 given 130 becomes 0 to 130, and given -20 it becomes
  // -20 to 100. The wider range stays after the value falls back.
  if (v > m_dUpper) {
    m_dLower = lo;
    m_dUpper = v;
    changed = true;
  }
  if (v < lo) {
    if (!changed) m_dUpper = hi;
    m_dLower = v;
    changed = true;
  }
  // The labels and the angle per unit depend on the bounds, so both layers have to be drawn again.
  if (changed) m_bDialOutdated = true;
}

CAnimMeter::geometry CAnimMeter::Geometry() const {
  geometry g{};
  static_cast<box&>(g) = Box();
  // m_dAngle is measured from the vertical to one end of the scale, in degrees: 45 gives a sweep
  // of 90.
  g.a = pi * m_dAngle / 180.0;
  // With bounds 0 to 100 and 45 degrees, k is about 0.0157. A value of 75 then lies 0.39 radians,
  // or 22.5 degrees, right of the vertical.
  const double span = m_dUpper - m_dLower;
  // Equal bounds give no scale: the needle then rests at the lower end.
  g.k = span != 0.0 && std::isfinite(span) ? 2.0 * g.a / span : 0.0;
  // In a box of 200 by 200 the centre is (100, 160), the radius 120 and the needle's width measure
  // 3. At 45 degrees the arc ends near x = 15 and x = 185, both at about y = 75.
  g.cx = (g.L + g.R) / 2;
  g.cy = g.B - g.H / 5;
  g.r = g.W * 60 / 100;
  g.w = g.r / 40;
  g.x1 = AnimRound(g.cx - g.r * std::sin(g.a));
  g.y1 = AnimRound(g.cy - g.r * std::cos(g.a));
  g.x2 = AnimRound(g.cx + g.r * std::sin(g.a));
  g.yt = g.cy - 3 * g.H / 20;
  g.yb = g.cy + g.H / 20;
  g.h = (g.yb - g.yt) / 4;
  // Halfway between the box's edge and a point three quarters of the way from the arc's end to the
  // centre. In the same box that gives 39 for the lower label and 160 for the upper.
  g.lower_x = (g.L + 1 + (g.x1 + 3 * (g.cx - g.x1) / 4)) / 2;
  g.upper_x = ((g.x2 + 3 * (g.cx - g.x2) / 4) + g.R - 1) / 2;
  g.label_y = g.yb - g.h;
  g.value_x = (g.L + g.R) / 2;
  g.value_y = g.cy - g.r - 1 - g.h;
  return g;
}

CString CAnimMeter::Label(double x, int precision) const {
  if (m_strFormat.IsEmpty()) return AnimNumberLabel(x, precision);
  // The main library's text macros format the number.
  CString macro;
  // A format of 0.0 and the number 12.5 make "@0.0,12.500000@".
  macro.Format(u"@%s,%f@", m_strFormat.GetString(), x);
  CString expanded = macro;
  // The unexpanded macro is shown only when the call reports no success and also leaves the text
  // empty; a text it did return is kept.
  if (CallProcessString(&expanded, &macro, 0) <= 0 && expanded.IsEmpty()) expanded = macro;
  return expanded;
}

void CAnimMeter::DrawDial(HDC dc) {
  const geometry g = Geometry();
  DrawFace(dc, g);
  HFONT font = AnimArialFont((g.yb - g.yt) * 3 / 5);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, m_crGrid);
  SetBkMode(dc, TRANSPARENT);
  // The switch for the two bounds governs the title as well.
  if (m_bShowMinMax) {
    AnimTextOut(dc, (g.L + g.R) / 2, g.B - 1, TA_BOTTOM | TA_CENTER, m_strTitle);
    AnimTextOut(dc, g.lower_x, g.label_y, TA_BASELINE | TA_CENTER, Label(m_dLower, 1));
    AnimTextOut(dc, g.upper_x, g.label_y, TA_BASELINE | TA_CENTER, Label(m_dUpper, 1));
  }
  HPEN grid = CreatePen(PS_SOLID, m_nGridThickness, m_crGrid);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ old_pen = SelectObject(dc, grid);
  HGDIOBJ old_brush = SelectObject(dc, white);
  // Pie runs from its first radial point to its second, here from the right end of the arc to the
  // left. Counterclockwise takes it over the top; the other direction would fill the lower part of
  // the circle.
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  Pie(dc, g.cx - g.r, g.cy - g.r, g.cx + g.r + 1, g.cy + g.r + 1, g.x2, g.y1, g.x1, g.y1);
  const int inner = g.r * 46 / 50;
  // Ticks at the middle and at a quarter and three quarters of the scale; the pie's own edges mark
  // its ends.
  for (double t : {0.0, -g.a / 2, g.a / 2}) AnimDrawTick(dc, g.cx, g.cy, g.r, inner, t);
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  AnimDrawHub(dc, g.cx, g.cy, HubRadius(g.r), m_crGrid);
  for (HGDIOBJ o : {HGDIOBJ(font), HGDIOBJ(grid), HGDIOBJ(white)}) DeleteObject(o);
}

void CAnimMeter::DrawNeedle(HDC dc) {
  const geometry g = Geometry();
  // On its own layer the fill erases the previous needle and value. When printing, the dial is
  // already on the same context and the fill would wipe it out.
  if (m_bLayered) {
    RECT all{g.L, g.T, g.R, g.B};
    AnimFillRect(dc, all, m_crBackground);
  }
  HFONT font = AnimArialFont((g.yb - g.yt) * 3 / 5);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, m_crValue);
  SetBkMode(dc, TRANSPARENT);
  // The label gives the value itself, even where the needle is held at an end of the scale.
  if (m_bShowValue) AnimTextOut(dc, g.value_x, g.value_y, TA_BASELINE | TA_CENTER, Label(m_dNeedleValue, 2));
  DrawNeedleAt(dc, g.cx, g.cy, g.r, g.w, m_dNeedleValue, m_dLower, g.k, g.a);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

void CAnimMeter::Draw(CDC* cdc, CWnd* host) {
  CRect rect;
  HDC dc = AnimTarget(cdc, host, &rect);
  if (!dc) return;
  // m_dNeedleValue was set from the same float, so the comparison is exact and a repaint without a
  // new value leaves the layer alone. A NaN differs from itself and is redrawn at each paint.
  if (m_bLayered && m_needle.Exists() && double(m_fCurrent) != m_dNeedleValue) {
    m_dNeedleValue = m_fCurrent;
    DrawNeedle(m_needle.dc);
  }
  PaintLayers(dc, rect);
}

int CAnimMeter::EditProperties(CWnd* parent) {
  CMeterRangePage ranges;
  CMeterColourPage colours;
  CMeterStylePage style;
  CGeneralDialog general;
  ranges.m_strTitle = m_strTitle;
  // The page takes whole degrees: 45.5 is shown as 45, and applying the page stores 45.
  ranges.m_nAngle = int(m_dAngle);
  // These are the bounds as they stand now, including any widening by SetValue, and applying the
  // page makes them the stored ones.
  ranges.m_dFrom = m_dLower;
  ranges.m_dTo = m_dUpper;
  ranges.m_bShowMinMax = m_bShowMinMax;
  ranges.m_bShowValue = m_bShowValue;
  ranges.m_bUseParams = m_bUseParams;
  ranges.m_strFromParam = m_strLowerParam;
  ranges.m_strToParam = m_strUpperParam;
  colours.m_crGrid = m_crGrid;
  colours.m_crValue = m_crValue;
  colours.m_crNeedle = m_crNeedle;
  colours.m_crBackground = m_crBackground;
  style.m_nNeedleThickness = m_nNeedleThickness;
  style.m_nGridThickness = m_nGridThickness;
  style.m_strFormat = m_strFormat;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Meter Control", parent, [&] {
    StoreGeneralPage(&general);
    m_strTitle = ranges.m_strTitle;
    m_dAngle = ranges.m_nAngle;
    AnimOrderBounds(ranges.m_dFrom, ranges.m_dTo, &m_dLower, &m_dUpper);
    m_bShowMinMax = ranges.m_bShowMinMax;
    m_bShowValue = ranges.m_bShowValue;
    m_bUseParams = ranges.m_bUseParams;
    m_strLowerParam = ranges.m_strFromParam;
    m_strUpperParam = ranges.m_strToParam;
    m_crGrid = colours.m_crGrid;
    m_crValue = colours.m_crValue;
    m_crNeedle = colours.m_crNeedle;
    m_crBackground = colours.m_crBackground;
    m_nNeedleThickness = style.m_nNeedleThickness;
    m_nGridThickness = style.m_nGridThickness;
    m_strFormat = style.m_strFormat;
    // Both layers are drawn again at the next paint.
    m_bDialOutdated = true;
  });
  sheet.AddPage(&ranges);
  sheet.AddPage(&colours);
  sheet.AddPage(&style);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
