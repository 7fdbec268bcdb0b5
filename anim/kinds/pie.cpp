/*
 * Shows a whole number as a filled slice of an ellipse and lets its settings be edited, copied and
 * stored. SetValue cuts an incoming value to an integer held in the bounds and keeps it in
 * m_nCurrent; Draw later asks Percentage for the slice and Text for the caption, both worked out
 * from that field. Percentage reads the bounds afresh, so a bound tied to a parameter counts at
 * drawing time as well. The property sheet works on copies held by its pages, which a callback
 * writes back.
 */
#include "anim/kinds/pie.h"

#include <cmath>

#include "anim/anim_draw.h"
#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"

namespace {

enum : int {
  IDD_PIE = 519,
  IDC_PIE_FROM = 2160,
  IDC_PIE_TO = 2161,
  IDC_PIE_TEXT_NONE = 2162,  // the first of the three text buttons
  IDC_PIE_BACK_COLOUR = 2165,
  IDC_PIE_PIE_COLOUR = 2166,
  IDC_PIE_TEXT_COLOUR = 2167,
  IDC_PIE_OUTLINE_COLOUR = 2168,
  IDC_PIE_PARAM_FROM = 2218,
  IDC_PIE_PARAM_TO = 2219,
};

class CPieDlg : public CAnimPage {
 public:
  CPieDlg() : CAnimPage(IDD_PIE) {
    AddBoundParameters(IDC_PIE_FROM, IDC_PIE_PARAM_FROM, &m_strMinParam, IDC_PIE_TO, IDC_PIE_PARAM_TO, &m_strMaxParam, &m_bUseParams);
    AddColourButton(IDC_PIE_BACK_COLOUR, &m_crBackground);
    AddColourButton(IDC_PIE_PIE_COLOUR, &m_crPie);
    AddColourButton(IDC_PIE_TEXT_COLOUR, &m_crText);
    AddColourButton(IDC_PIE_OUTLINE_COLOUR, &m_crOutline);
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_PIE_FROM, m_nMin);
    DDX_Text(dx, IDC_PIE_TO, m_nMax);
    // The index of the chosen button is the text mode itself, so the buttons must stay in the
    // order of the modes Text tests for.
    DDX_Radio(dx, IDC_PIE_TEXT_NONE, m_nTextMode);
  }
  int m_nMin = 0, m_nMax = 10, m_bUseParams = 0, m_nTextMode = 1;
  CString m_strMinParam, m_strMaxParam;
  COLORREF m_crBackground = 0, m_crPie = 0, m_crText = 0, m_crOutline = 0;
};

// The limits are tested before the cast because converting a float outside the int range is
// undefined. A missing value or NaN counts as 0.
int truncated(float value) {
  if (AnimIsNA(value) || std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return int(value);
}

}  // namespace

// Ignores its argument and returns a new object for the caller to own. A field added to the class
// must be added here too, or copies fall back to its default.
CAnimBase* CAnimPie::Clone(CAnimBase*) {
  auto* copy = new CAnimPie;
  copy->m_nCurrent = m_nCurrent;
  copy->m_nMin = m_nMin;
  copy->m_nMax = m_nMax;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strMinParam = m_strMinParam;
  copy->m_strMaxParam = m_strMaxParam;
  copy->m_crText = m_crText;
  copy->m_crPie = m_crPie;
  copy->m_crBackground = m_crBackground;
  copy->m_crOutline = m_crOutline;
  copy->m_nSpare = m_nSpare;
  copy->m_nTextMode = m_nTextMode;
  CopyBaseTo(copy);
  return copy;
}

// The order of the fields is the stored format, so writing and reading must change together; the
// background comes before the pie colour in both.
void CAnimPie::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(3) << int32_t(m_nCurrent) << int32_t(m_nMin) << int32_t(m_nMax) << int32_t(m_nSpare)
       << int32_t(m_nTextMode) << int32_t(m_crText) << int32_t(m_crBackground) << int32_t(m_crPie)
       << int32_t(m_crOutline) << int32_t(m_bUseParams) << m_strMinParam << m_strMaxParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, current = 0, lower = 0, upper = 0, spare = 0, mode = 0, text = 0, back = 0, pie = 0,
          outline = 0;
  ar >> version >> current >> lower >> upper >> spare >> mode >> text >> back >> pie >> outline;
  m_nCurrent = current;
  m_nMin = lower;
  m_nMax = upper;
  m_nSpare = spare;
  m_nTextMode = mode;
  m_crText = COLORREF(text);
  m_crBackground = COLORREF(back);
  m_crPie = COLORREF(pie);
  m_crOutline = COLORREF(outline);
  // Version 1 data ends before the parameter names and version 2 before the base class part.
  // Reading either one from older data would run past what was written.
  if (version > 1) AnimReadParameterNames(ar, &m_bUseParams, &m_strMinParam, &m_strMaxParam);
  if (version > 2) SerializeBase(ar);
}

void CAnimPie::Bounds(int* lower, int* upper) const {
  *lower = m_bUseParams ? GetParameterValueInt(m_strMinParam, m_nMin) : m_nMin;
  *upper = m_bUseParams ? GetParameterValueInt(m_strMaxParam, m_nMax) : m_nMax;
}

void CAnimPie::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  int v = truncated(value);
  // The upper bound is applied last, so it wins when the bounds are reversed: with 10 to 0, a
  // value of 5 becomes 10 and then 0.
  if (v < lower) v = lower;
  if (v > upper) v = upper;
  m_nCurrent = v;
}

int CAnimPie::Percentage() const {
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  // Subtracted as doubles, since the difference of two far apart ints can overflow.
  const double span = double(upper) - double(lower);
  if (span <= 0.0) return 0;  // no range: no slice
  const double p = (double(m_nCurrent) - double(lower)) / span * 100.0;
  // The fraction is cut, not rounded: 2 in a range of 0 to 3 gives 66.
  return p <= 0.0 ? 0 : p >= 100.0 ? 100 : int(p);
}

CString CAnimPie::Text() const {
  CString text;
  if (m_nTextMode == 1) {
    text.Format(u"%d%%", Percentage());
  } else if (m_nTextMode == 2) {
    const int v = m_nCurrent;
    // From 100000 on the value is shortened by whole division: 150000 reads 150K and 2500000 reads
    // 2M. Negative values take this first branch and are written in full.
    if (v < 100000) {
      text.Format(u"%d", v);
    } else if (v < 1000000) {
      text.Format(u"%dK", v / 1000);
    } else if (v < 1000000000) {
      text.Format(u"%dM", v / 1000000);
    } else {
      text.Format(u"%dB", v / 1000000000);
    }
  }
  return text;
}

void CAnimPie::Draw(CDC* cdc, CWnd* host) {
  HDC target = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!target || !host) return;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  const int W = c.right - c.left, H = c.bottom - c.top;
  anim_layer image;
  if (!image.Make(target, W, H)) return;
  HDC dc = image.dc;
  AnimFillRect(dc, RECT{0, 0, W, H}, m_crBackground);
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // In this mapping mode the window extent must be set before the viewport extent. The origin is
  // the centre, y grows upwards and one logical unit is half a pixel, so -W to W spans the client
  // width.
  SetWindowExtEx(dc, W, H, nullptr);
  SetViewportOrgEx(dc, W / 2, H / 2, nullptr);
  SetViewportExtEx(dc, W / 2, -H / 2, nullptr);
  const int p = Percentage();
  const double sweep = p / 100.0 * 360.0;
  const double a = sweep * 6.28318530717958 / 360.0;
  SetArcDirection(dc, AD_CLOCKWISE);
  HBRUSH brush = CreateSolidBrush(m_crPie);
  HPEN pen = CreatePen(PS_SOLID, 4, m_crOutline);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  SetTextColor(dc, m_crText);
  // The slice runs from (0, 100), straight up, to the point at the angle: 25 percent ends at (100,
  // 0), three o'clock. Equal end points make GDI draw the whole ellipse, which is right for 100
  // percent but is why 0 must be skipped.
  if (sweep != 0.0) Pie(dc, -W, H, W, -H, 0, 100, int(std::sin(a) * 100), int(std::cos(a) * 100));
  const CString text = Text();
  if (!text.IsEmpty()) {
    SetBkMode(dc, TRANSPARENT);
    RECT box{-W, H, W, -H};
    DrawTextW(dc, text.GetString(), text.GetLength(), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The old objects go back first, because a brush or pen still selected into a DC cannot be
  // deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
  // BitBlt reads its source position in the source's logical units, so the mapping and origin are
  // put back before copying.
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  BitBlt(target, 0, 0, W, H, dc, 0, 0, SRCCOPY);
}

int CAnimPie::EditProperties(CWnd* parent) {
  CPieDlg page;
  CGeneralDialog general;
  page.m_nMin = m_nMin;
  page.m_nMax = m_nMax;
  page.m_bUseParams = m_bUseParams;
  page.m_strMinParam = m_strMinParam;
  page.m_strMaxParam = m_strMaxParam;
  page.m_nTextMode = m_nTextMode;
  page.m_crBackground = m_crBackground;
  page.m_crPie = m_crPie;
  page.m_crText = m_crText;
  page.m_crOutline = m_crOutline;
  LoadGeneralPage(&general);
  // The callback holds references to both pages, so they must outlive the sheet's run.
  CAnimSheet sheet(u"Pie Control", parent, [&] {
    StoreGeneralPage(&general);
    m_nMin = page.m_nMin;
    m_nMax = page.m_nMax;
    m_bUseParams = page.m_bUseParams;
    m_strMinParam = page.m_strMinParam;
    m_strMaxParam = page.m_strMaxParam;
    m_nTextMode = page.m_nTextMode;
    m_crBackground = page.m_crBackground;
    m_crPie = page.m_crPie;
    m_crText = page.m_crText;
    m_crOutline = page.m_crOutline;
  });
  sheet.AddPage(&page);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
