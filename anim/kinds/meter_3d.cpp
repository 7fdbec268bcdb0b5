/*
 * Paints a panel meter in two stages and keeps its settings, bounds and current value. SetValue
 * stores a reading and may widen the range; Draw then rebuilds the cached face if m_bFaceReady is
 * false, copies it to the window and adds the needle and the value. DrawFace, NeedleAngle and
 * SetValue take the range from Bounds, so scale and needle agree. Code that changes anything
 * DrawFace paints must clear m_bFaceReady, or the old face stays on screen. EditProperties works
 * on copies held by the property pages, which its callback writes back.
 */
#include "anim/kinds/meter_3d.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"

namespace {

enum : int {
  IDD_3D_RANGES = 517,
  IDD_3D_COLOURS = 518,
  IDC_3D_FROM = 2142,
  IDC_3D_TO = 2143,
  IDC_3D_TITLE = 2144,
  IDC_3D_SHOW_MINMAX = 2145,
  IDC_3D_SHOW_VALUE = 2146,
  IDC_3D_BACK_COLOUR = 2147,
  IDC_3D_GAUGE_COLOUR = 2148,
  IDC_3D_TEXT_COLOUR = 2149,
  IDC_3D_SHADOW_COLOUR = 2150,
  IDC_3D_HIGHLIGHT_COLOUR = 2151,
  IDC_3D_NEEDLE_COLOUR = 2152,
  IDC_3D_FACE_COLOUR = 2153,
  IDC_3D_RESET_COLOURS = 2154,
  IDC_3D_PARAM_TO = 2209,
  IDC_3D_PARAM_FROM = 2210,
};

constexpr double pi = 3.14159265358979323846;

// Holds its own copies of the range settings, so typing in the dialog leaves the meter alone until
// EditProperties' callback copies them back.
class C3DRangePage : public CAnimPage {
 public:
  C3DRangePage() : CAnimPage(IDD_3D_RANGES) {
    AddBoundParameters(IDC_3D_FROM, IDC_3D_PARAM_FROM, &m_strFromParam, IDC_3D_TO, IDC_3D_PARAM_TO, &m_strToParam, &m_bUseParams);
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_3D_FROM, m_dFrom);
    // Each DDV call directly follows the DDX call for its control, because MFC reports a failed
    // check on the control exchanged last.
    DDV_MinMaxDouble(dx, m_dFrom, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
    DDX_Text(dx, IDC_3D_TO, m_dTo);
    DDV_MinMaxDouble(dx, m_dTo, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
    DDX_Text(dx, IDC_3D_TITLE, m_strTitle);
    DDV_MaxChars(dx, m_strTitle, 12);
    DDX_Check(dx, IDC_3D_SHOW_MINMAX, m_bShowMinMax);
    DDX_Check(dx, IDC_3D_SHOW_VALUE, m_bShowValue);
  }
  double m_dFrom = 0, m_dTo = 10;
  CString m_strTitle, m_strFromParam, m_strToParam;
  int m_bShowMinMax = 1, m_bShowValue = 1, m_bUseParams = 0;
};

class C3DColourPage : public CAnimPage {
 public:
  C3DColourPage() : CAnimPage(IDD_3D_COLOURS) {
    AddColourButton(IDC_3D_FACE_COLOUR, &m_meter.m_crFace);
    AddColourButton(IDC_3D_HIGHLIGHT_COLOUR, &m_meter.m_crHighlight);
    AddColourButton(IDC_3D_SHADOW_COLOUR, &m_meter.m_crShadow);
    AddColourButton(IDC_3D_BACK_COLOUR, &m_meter.m_crBackground);
    AddColourButton(IDC_3D_TEXT_COLOUR, &m_meter.m_crText);
    AddColourButton(IDC_3D_NEEDLE_COLOUR, &m_meter.m_crNeedle);
    AddColourButton(IDC_3D_GAUGE_COLOUR, &m_meter.m_crGauge);
  }
  // The colour buttons were given pointers into m_meter, so resetting that meter changes the very
  // values they refer to. Other button ids return FALSE.
  BOOL OnPageButton(int id) override {
    if (id != IDC_3D_RESET_COLOURS) return FALSE;
    m_meter.ResetColours();
    return TRUE;
  }
  // The colours live in a meter of the page's own (its defaults are the
  // reset's).
  C3DMeterCtrl m_meter;
};

// Angles run anticlockwise from the right, and the sine is subtracted because screen y grows
// downwards. With centre (100, 100) and radius 50, 90 degrees gives (100, 50).
POINT at_angle(int cx, int cy, double radius, double degrees) {
  const double a = degrees * pi / 180.0;
  return POINT{AnimRound(cx + radius * std::cos(a)), AnimRound(cy - radius * std::sin(a))};
}

}  // namespace

C3DMeterCtrl::C3DMeterCtrl() { ResetColours(); }

C3DMeterCtrl::~C3DMeterCtrl() = default;

// Leaves m_bFaceReady as it is: the constructor calls it before a face exists, and the colour
// page's meter is never drawn. A caller that resets a meter on screen has to clear the flag as
// well.
void C3DMeterCtrl::ResetColours() {
  m_crFace = GetSysColor(COLOR_WINDOW);
  m_crHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_crShadow = GetSysColor(COLOR_BTNSHADOW);
  m_crBackground = GetSysColor(COLOR_BTNFACE);
  m_crText = GetSysColor(COLOR_BTNTEXT);
  m_crNeedle = RGB(255, 0, 0);
  m_crGauge = GetSysColor(COLOR_BTNTEXT);
}

// Ignores the target and returns a new object that the caller must delete. The rectangle, face
// layer and ready flag are not copied, so the copy builds its own face at its first Draw. A new
// setting has to be added here as well as in Serialize.
CAnimBase* C3DMeterCtrl::Clone(CAnimBase*) {
  auto* copy = new C3DMeterCtrl;
  copy->m_dLower = m_dLower;
  copy->m_dUpper = m_dUpper;
  copy->m_strTitle = m_strTitle;
  copy->m_bShowMinMax = m_bShowMinMax;
  copy->m_bShowValue = m_bShowValue;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strLowerParam = m_strLowerParam;
  copy->m_strUpperParam = m_strUpperParam;
  copy->m_nScaleDecimals = m_nScaleDecimals;
  copy->m_nValueDecimals = m_nValueDecimals;
  copy->m_crFace = m_crFace;
  copy->m_crHighlight = m_crHighlight;
  copy->m_crShadow = m_crShadow;
  copy->m_crBackground = m_crBackground;
  copy->m_crText = m_crText;
  copy->m_crNeedle = m_crNeedle;
  copy->m_crGauge = m_crGauge;
  copy->m_dCurrent = m_dCurrent;
  CopyBaseTo(copy);
  return copy;
}

// The stored order is the format: the upper bound comes before the lower, and the colours follow
// the order written here, not that of the declarations. Version 1 ends after the colours, 2 adds
// the two show flags, 3 the parameter names and their switch, and 4 the base data. New fields need
// a higher version and a matching test when reading.
void C3DMeterCtrl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(4) << m_dUpper << m_dLower << m_dCurrent << int32_t(m_nScaleDecimals) << int32_t(m_nValueDecimals)
       << m_strTitle << int32_t(m_crFace) << int32_t(m_crBackground) << int32_t(m_crShadow)
       << int32_t(m_crHighlight) << int32_t(m_crText) << int32_t(m_crNeedle) << int32_t(m_crGauge)
       << int32_t(m_bShowMinMax) << int32_t(m_bShowValue) << m_strLowerParam << m_strUpperParam
       << int32_t(m_bUseParams);
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, scale = 0, decimals = 0;
  int32_t colours[7] = {};
  ar >> version >> m_dUpper >> m_dLower >> m_dCurrent >> scale >> decimals >> m_strTitle;
  for (int32_t& c : colours) ar >> c;
  m_nScaleDecimals = scale;
  m_nValueDecimals = decimals;
  m_crFace = COLORREF(colours[0]);
  m_crBackground = COLORREF(colours[1]);
  m_crShadow = COLORREF(colours[2]);
  m_crHighlight = COLORREF(colours[3]);
  m_crText = COLORREF(colours[4]);
  m_crNeedle = COLORREF(colours[5]);
  m_crGauge = COLORREF(colours[6]);
  // Fields a stored version lacks keep the values the object already has. A version 2 archive, for
  // instance, supplies the show flags but leaves the parameter settings and base data untouched.
  if (version >= 2) {
    int32_t minmax = 0, value = 0;
    ar >> minmax >> value;
    m_bShowMinMax = minmax;
    m_bShowValue = value;
  }
  if (version >= 3) {
    int32_t use = 0;
    ar >> m_strLowerParam >> m_strUpperParam >> use;
    m_bUseParams = use;
  }
  if (version >= 4) SerializeBase(ar);
  m_fValue4 = float(m_dCurrent);
  // Bounds, title and colours may all have changed, so a face drawn earlier no longer fits.
  m_bFaceReady = false;
}

// Reports the square used by the last Draw, which can be smaller than the host window.
void C3DMeterCtrl::GetSize(int* width, int* height) {
  *width = m_rcDraw.Width();
  *height = m_rcDraw.Height();
}

// With parameters in use, the stored bound is passed along as the second argument of the lookup.
// The results are not put in order here, so callers must cope with equal or reversed bounds.
void C3DMeterCtrl::Bounds(double* lower, double* upper) const {
  *lower = m_bUseParams ? GetParameterValue(m_strLowerParam, m_dLower) : m_dLower;
  *upper = m_bUseParams ? GetParameterValue(m_strUpperParam, m_dUpper) : m_dUpper;
}

// NA and NaN are dropped, so the last reading stays on show. With stored bounds 0 to 10, a value
// of 12.5 makes the upper bound 12.5 and the needle stands at its upper end. With parameters in
// use the stored bounds are left alone and NeedleAngle's clamp holds the needle on the scale.
void C3DMeterCtrl::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  if (AnimIsNA(value) || std::isnan(value)) return;
  double lo = 0, hi = 0;
  Bounds(&lo, &hi);
  const double v = value;
  // Only a finite value can widen the range.
  if (std::isfinite(v) && v > hi) {
    if (!m_bUseParams) {
      m_dLower = lo;
      m_dUpper = v;
    }
    m_nScaleDecimals = 2;
    m_bFaceReady = false;
    // The next branch writes hi back to m_dUpper, so it must see the widened bound. Both branches
    // can run for one value only when the lower bound lies above the upper.
    hi = v;
  }
  if (std::isfinite(v) && v < lo) {
    if (!m_bUseParams) {
      m_dLower = v;
      m_dUpper = hi;
    }
    m_nScaleDecimals = 2;
    m_bFaceReady = false;
  }
  m_dCurrent = v;
  m_fValue4 = value;
}

// Maps the range linearly onto 120 down to 60 degrees, since larger angles lie further left. For
// bounds 0 to 10, a value of 2.5 gives 120 - 60 * 0.25 = 105 degrees.
double C3DMeterCtrl::NeedleAngle() const {
  double lo = 0, hi = 0;
  Bounds(&lo, &hi);
  // Bounds without a span leave the needle at the lower end.
  double n = hi != lo ? 120.0 - 60.0 * (m_dCurrent - lo) / (hi - lo) : 120.0;
  // Infinite operands can produce NaN, which std::clamp would pass straight through, so it is
  // replaced first.
  if (std::isnan(n)) n = 120.0;
  return std::clamp(n, 60.0, 120.0);
}

namespace {

// The band is one closed polygon: points 0 to 12 follow the outer arc from 60 to 120 degrees, and
// 13 to 25 return along the inner arc. So 0 is outer right, 12 outer left, 13 inner left and 25
// inner right, and the drawing code relies on these positions.
struct face_geometry {
  int L, T, R, B, cx, cy, ro, ri;
  POINT band[26];
  RECT window;
};

// Derives all positions from the rectangle, so face and needle match when both use m_rcDraw. A
// square of side 160 gives the pivot (80, 150), radii 120 and 60, and a margin of 8.
face_geometry face_of(const CRect& r) {
  face_geometry g{};
  g.L = r.left, g.T = r.top, g.R = r.right, g.B = r.bottom;
  g.cx = (g.L + g.R) / 2;
  g.cy = g.B - (g.B - g.T) / 16;
  g.ro = (g.B - g.T) * 6 / 8;
  g.ri = g.ro / 2;
  for (int i = 0; i < 13; ++i) {
    g.band[i] = at_angle(g.cx, g.cy, g.ro, 60 + 5 * i);
    g.band[13 + i] = at_angle(g.cx, g.cy, g.ri, 120 - 5 * i);
  }
  const int margin = (g.R - g.L) / 20;
  g.window.left = g.L + margin;
  g.window.right = g.R - margin;
  g.window.bottom = g.B - margin;
  const int below_inner = g.band[25].y + 1;  // one pixel below the inner point at 60 degrees
  // Puts the window's top at six tenths of the way from the bottom edge up to the band. For side
  // 160, below_inner is 99, so the top is 160 + int(-36.6) = 124, and the window reaches down to
  // 152.
  g.window.top = g.B + int(0.6 * (below_inner - g.B));
  return g;
}

}  // namespace

// Paints from back to front and reads m_rcDraw, so Draw must set that rectangle first.
void C3DMeterCtrl::DrawFace(HDC dc) {
  const face_geometry g = face_of(m_rcDraw);
  double lo = 0, hi = 0;
  Bounds(&lo, &hi);
  HPEN back_pen = CreatePen(PS_SOLID, 1, m_crBackground);
  HBRUSH back = CreateSolidBrush(m_crBackground);
  HGDIOBJ old_pen = SelectObject(dc, back_pen);
  HGDIOBJ old_brush = SelectObject(dc, back);
  Rectangle(dc, g.L, g.T, g.R, g.B);
  HPEN shadow = CreatePen(PS_SOLID, 1, m_crShadow);
  HPEN light = CreatePen(PS_SOLID, 1, m_crHighlight);
  SelectObject(dc, shadow);
  // The shadow edge runs one pixel above the outer arc and down the left side; the highlight runs
  // one pixel below the inner arc and up the right. The polygon is filled afterwards and covers
  // whatever overlaps the band.
  MoveToEx(dc, g.band[0].x + 1, g.band[0].y - 1, nullptr);
  for (int i = 1; i < 13; ++i) LineTo(dc, g.band[i].x, g.band[i].y - 1);
  LineTo(dc, g.band[13].x, g.band[13].y);
  SelectObject(dc, light);
  MoveToEx(dc, g.band[13].x, g.band[13].y + 1, nullptr);
  for (int i = 14; i < 26; ++i) LineTo(dc, g.band[i].x, g.band[i].y + 1);
  LineTo(dc, g.band[0].x, g.band[0].y);
  HPEN gauge = CreatePen(PS_SOLID, 1, m_crGauge);
  HBRUSH face = CreateSolidBrush(m_crFace);
  SelectObject(dc, gauge);
  SelectObject(dc, face);
  Polygon(dc, g.band, 26);
  // Ticks mark the quarter points of the range and reach a tenth of the band's depth inwards,
  // which is 6 pixels for radii 120 and 60.
  for (double t : {75.0, 90.0, 105.0}) {
    const POINT outer = at_angle(g.cx, g.cy, g.ro, t);
    const POINT inner = at_angle(g.cx, g.cy, g.ro - (g.ro - g.ri) * 0.1, t);
    MoveToEx(dc, outer.x, outer.y, nullptr);
    LineTo(dc, inner.x, inner.y);
  }
  const RECT& w = g.window;
  SelectObject(dc, shadow);
  // Each LineTo starts where the last one ended, so the pen change at the top right corner splits
  // the frame into dark left and top sides and light right and bottom ones.
  MoveToEx(dc, w.left, w.bottom, nullptr);
  LineTo(dc, w.left, w.top);
  LineTo(dc, w.right, w.top);
  SelectObject(dc, light);
  LineTo(dc, w.right, w.bottom);
  LineTo(dc, w.left, w.bottom);
  // The old pen and brush go back first, because GDI objects must not be deleted while selected in
  // a device context.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  // This flag governs the title as well as the two bounds.
  if (m_bShowMinMax) {
    HFONT font = AnimArialFont((w.bottom - w.top) * 85 / 130);
    HGDIOBJ old_font = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int th = tm.tmHeight;
    SetTextColor(dc, m_crText);
    SetBkColor(dc, m_crBackground);
    SetBkMode(dc, OPAQUE);
    AnimTextOut(dc, (w.left + w.right) / 2, w.top - th / 4, TA_CENTER | TA_BASELINE, m_strTitle);
    const int y = at_angle(g.cx, g.cy, g.ro, 90).y - th * 25 / 100;
    AnimTextOut(dc, (g.L + g.band[12].x) / 2, y, TA_LEFT | TA_BASELINE, AnimNumberLabel(lo, m_nScaleDecimals));
    AnimTextOut(dc, (g.R + g.band[0].x) / 2, y, TA_RIGHT | TA_BASELINE, AnimNumberLabel(hi, m_nScaleDecimals));
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  for (HGDIOBJ o : {HGDIOBJ(back_pen), HGDIOBJ(back), HGDIOBJ(shadow), HGDIOBJ(light), HGDIOBJ(gauge), HGDIOBJ(face)})
    DeleteObject(o);
}

void C3DMeterCtrl::Draw(CDC* cdc, CWnd* host) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !host) return;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  CRect rect(c);
  // The meter is drawn square at the window's top left: a client area of 200 by 160 uses a side of
  // 160.
  if (rect.Width() != rect.Height()) {
    const int side = std::max(0, std::min(rect.Width(), rect.Height()));
    rect = CRect(0, 0, side, side);
    m_bFaceReady = false;
  }
  // The comparison needs the previous rectangle, and DrawFace needs the new one, so the assignment
  // belongs between them.
  if (rect != m_rcDraw) m_bFaceReady = false;
  m_rcDraw = rect;
  if (!m_bFaceReady) {
    // If the layer can't be made, the flag stays false and the next paint tries again.
    if (!m_face.Make(dc, rect.Width(), rect.Height())) return;
    DrawFace(m_face.dc);
    m_bFaceReady = true;
  }
  BitBlt(dc, 0, 0, rect.Width(), rect.Height(), m_face.dc, 0, 0, SRCCOPY);
  const face_geometry g = face_of(m_rcDraw);
  // The needle, seen only inside the band.
  const POINT needle[3] = {at_angle(g.cx, g.cy, g.ro, NeedleAngle()), {g.cx + g.ri / 20, g.cy},
                           {g.cx - g.ri / 20, g.cy}};
  // The saved state covers the clip region, pen and brush, so RestoreDC undoes all three and the
  // objects can then be deleted. RGN_AND keeps any clipping already in force while limiting the
  // needle to the band.
  SaveDC(dc);
  HRGN band = CreatePolygonRgn(g.band, 26, ALTERNATE);
  ExtSelectClipRgn(dc, band, RGN_AND);
  HPEN pen = CreatePen(PS_SOLID, 1, m_crNeedle);
  HBRUSH brush = CreateSolidBrush(m_crNeedle);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  Polygon(dc, needle, 3);
  RestoreDC(dc, -1);
  DeleteObject(band);
  DeleteObject(pen);
  DeleteObject(brush);
  // The value is drawn on each paint and never into m_face, so a new reading within the range
  // doesn't need a new face.
  if (m_bShowValue) {
    const RECT& w = g.window;
    HFONT font = AnimArialFont((w.bottom - w.top) * 85 / 130);
    HGDIOBJ old_font = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SetTextColor(dc, m_crText);
    SetBkColor(dc, m_crBackground);
    SetBkMode(dc, OPAQUE);
    AnimTextOut(dc, (w.left + w.right) / 2, w.bottom - tm.tmHeight / 4, TA_CENTER | TA_BASELINE,
                AnimNumberLabel(m_dCurrent, m_nValueDecimals));
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
}

int C3DMeterCtrl::EditProperties(CWnd* parent) {
  C3DRangePage ranges;
  C3DColourPage colours;
  CGeneralDialog general;
  // The page shows the stored bounds, not those taken from parameters.
  ranges.m_dFrom = m_dLower;
  ranges.m_dTo = m_dUpper;
  ranges.m_strTitle = m_strTitle;
  ranges.m_bShowMinMax = m_bShowMinMax;
  ranges.m_bShowValue = m_bShowValue;
  ranges.m_bUseParams = m_bUseParams;
  ranges.m_strFromParam = m_strLowerParam;
  ranges.m_strToParam = m_strUpperParam;
  C3DMeterCtrl& c = colours.m_meter;
  c.m_crFace = m_crFace;
  c.m_crHighlight = m_crHighlight;
  c.m_crShadow = m_crShadow;
  c.m_crBackground = m_crBackground;
  c.m_crText = m_crText;
  c.m_crNeedle = m_crNeedle;
  c.m_crGauge = m_crGauge;
  LoadGeneralPage(&general);
  // The callback captures the pages by reference, so they have to stay alive until Run returns.
  CAnimSheet sheet(u"3D Meter Control", parent, [&] {
    StoreGeneralPage(&general);
    AnimOrderBounds(ranges.m_dFrom, ranges.m_dTo, &m_dLower, &m_dUpper);
    m_strTitle = ranges.m_strTitle;
    m_bShowMinMax = ranges.m_bShowMinMax;
    m_bShowValue = ranges.m_bShowValue;
    m_bUseParams = ranges.m_bUseParams;
    m_strLowerParam = ranges.m_strFromParam;
    m_strUpperParam = ranges.m_strToParam;
    m_crFace = c.m_crFace;
    m_crHighlight = c.m_crHighlight;
    m_crShadow = c.m_crShadow;
    m_crBackground = c.m_crBackground;
    m_crText = c.m_crText;
    m_crNeedle = c.m_crNeedle;
    m_crGauge = c.m_crGauge;
  });
  sheet.AddPage(&ranges);
  sheet.AddPage(&colours);
  sheet.AddPage(&general);
  const INT_PTR result = sheet.Run();
  // Cleared whatever the result, since the callback may have changed settings the face shows.
  m_bFaceReady = false;
  return int(result);
}
