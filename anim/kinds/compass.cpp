/*
 * Draws a heading as a tape of degree ticks that moves under a fixed line, and supplies its
 * settings page. SetValue reduces the value to whole degrees. Draw works out the pixels per
 * degree, takes the tape's start from FirstDegree and the texts from LabelOf, and composes the
 * picture in an off-screen layer that is copied to the target at the end. FirstDegree and the
 * value line must round alike, or the line would leave the heading's tick.
 */
#include "anim/kinds/compass.h"

#include <cmath>

#include "anim/anim_draw.h"
#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/data_source.h"
#include "anim/general_page.h"

namespace {

enum : int {
  IDD_COMPASS = 512,
  IDC_COMPASS_USE_PARAMETER = 2090,
  IDC_COMPASS_TICKS = 2098,
  IDC_COMPASS_BACK_COLOUR = 2099,
  IDC_COMPASS_LINE_COLOUR = 2100,
  IDC_COMPASS_DEGREES = 2101,
  IDC_COMPASS_LETTERS = 2102,
  IDC_COMPASS_PARAM = 2211,
};

// Indexed by m_nTickPosition. The page's list shows the same words in another order, so a choice
// is matched by its text and not by its place in the list.
const char16_t* const tick_names[3] = {u"Top", u"Bottom", u"Both"};

class CCompassPage : public CAnimPage {
 public:
  CCompassPage() : CAnimPage(IDD_COMPASS) {
    AddColourButton(IDC_COMPASS_BACK_COLOUR, &m_crBackground);
    AddColourButton(IDC_COMPASS_LINE_COLOUR, &m_crLine);
    AddParameterButton(IDC_COMPASS_DEGREES, IDC_COMPASS_PARAM, &m_strParam);
    SetUseParametersCheck(IDC_COMPASS_USE_PARAMETER, &m_bUseParam);
  }
  BOOL OnInitDialog() override {
    // Filled before the base call, so that the initial data exchange finds the current text in the
    // list.
    if (HWND combo = ::GetDlgItem(m_hWnd, IDC_COMPASS_TICKS))
      for (const char16_t* item : {u"Bottom", u"Top", u"Both"})
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return CAnimPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_CBString(dx, IDC_COMPASS_TICKS, m_strTicks);
    DDX_Text(dx, IDC_COMPASS_DEGREES, m_nDegrees);
    DDV_MinMaxInt(dx, m_nDegrees, 10, 180);
    DDX_Check(dx, IDC_COMPASS_LETTERS, m_bLetters);
  }
  CString m_strTicks, m_strParam;
  int m_nDegrees = 90, m_bLetters = 1, m_bUseParam = 0;
  COLORREF m_crBackground = 0, m_crLine = 0;
};

}  // namespace

CAnimBase* CCompass::Clone(CAnimBase*) {
  auto* copy = new CCompass;
  copy->m_fHeading = m_fHeading;
  copy->m_nTickPosition = m_nTickPosition;
  copy->m_nDegreesInView = m_nDegreesInView;
  copy->m_crBackground = m_crBackground;
  copy->m_crValueLine = m_crValueLine;
  copy->m_crReserved = m_crReserved;
  copy->m_bLetters = m_bLetters;
  copy->m_strParam = m_strParam;
  copy->m_bUseParam = m_bUseParam;
  CopyBaseTo(copy);
  return copy;
}

void CCompass::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The tick position is written as the 16-bit field it is, so changing the member's type would
    // shift everything after it in the record.
    ar << int32_t(3) << m_fHeading << m_nTickPosition << int32_t(m_nDegreesInView) << int32_t(m_crBackground)
       << int32_t(m_crValueLine) << int32_t(m_crReserved) << int32_t(m_bLetters) << m_strParam
       << int32_t(m_bUseParam);
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, degrees = 0, back = 0, line = 0, reserved = 0, letters = 0;
  ar >> version >> m_fHeading >> m_nTickPosition >> degrees >> back >> line >> reserved >> letters;
  m_nDegreesInView = degrees;
  m_crBackground = COLORREF(back);
  m_crValueLine = COLORREF(line);
  m_crReserved = COLORREF(reserved);
  m_bLetters = letters;
  // Version 1 stops after the letters flag, version 2 adds the parameter and version 3 the base's
  // block; what a record lacks keeps its present value.
  if (version >= 2) {
    int32_t use = 0;
    ar >> m_strParam >> use;
    m_bUseParam = use;
  }
  if (version >= 3) SerializeBase(ar);
}

void CCompass::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  // The number read replaces the stored one, which is also passed as the fallback for the next
  // reading.
  if (m_bUseParam) m_nDegreesInView = GetParameterValueInt(m_strParam, m_nDegreesInView);
  if (AnimIsNA(value) || !std::isfinite(value)) {
    m_fHeading = 0.0f;
  } else {
    // Whole degrees; a heading too large for whole numbers is kept within a
    // turn (only its direction is drawn).
    const double whole = std::trunc(double(value));
    // Draw converts the heading to int, so it must stay within int's range. 359.9 becomes 359.
    m_fHeading = float(std::fabs(whole) < 1e9 ? whole : std::fmod(whole, 360.0));
  }
}

// Steps back from the heading by the whole ticks that fit in half the tape. Heading 10, half width
// 180 and step 4 give 10 - 45 = -35, which becomes 325; 45 ticks later the tape is at 10 again.
// `step` must not be 0.
int CCompass::FirstDegree(int heading, int half_width, int step) {
  int d = heading - half_width / step;
  // Within one turn, so that after 359 comes 0 along the whole tape.
  d %= 360;
  // The remainder takes the sign of a negative dividend, so it can lie between -359 and -1 here.
  if (d < 0) d += 360;
  return d;
}

CString CCompass::LabelOf(int d, int letters) {
  static const char16_t* const points[8] = {u"N", u"NE", u"E", u"SE", u"S", u"SW", u"W", u"NW"};
  // `d` must be in 0 to 359, or the index leaves the array. 135 gives points[3], "SE"; without
  // letters it gives "135".
  if (letters && d % 45 == 0) return points[d / 45];
  CString text;
  text.Format(u"%d", d);
  return text;
}

void CCompass::Draw(CDC* cdc, CWnd* host) {
  HDC target = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!target || !host) return;
  RECT client{};
  ::GetClientRect(host->GetSafeHwnd(), &client);
  const int cw = client.right - client.left, H = client.bottom - client.top;
  anim_layer image;
  if (!image.Make(target, cw, H)) return;
  HDC dc = image.dc;
  int dv = m_bUseParam ? GetParameterValueInt(m_strParam, m_nDegreesInView) : m_nDegreesInView;
  if (dv < 1) dv = 1;  // no view at all would divide by nothing
  AnimFillRect(dc, RECT{0, 0, cw, H}, m_crBackground);
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old_pen = SelectObject(dc, shadow);
  // LineTo leaves out its end point. The dark line therefore runs to `cw` to reach the last
  // column, and the light one ends just short of the dark corner at the bottom left.
  MoveToEx(dc, 0, H - 1, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, cw, 0);
  SelectObject(dc, light);
  MoveToEx(dc, cw - 1, 1, nullptr);
  LineTo(dc, cw - 1, H - 1);
  LineTo(dc, 0, H - 1);
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  SelectObject(dc, black);
  SaveDC(dc);
  // Keeps ticks and labels off the frame's left and right columns.
  IntersectClipRect(dc, 1, 0, cw - 1, H);
  // The tape runs 30 pixels past both sides, so a label whose tick lies outside still shows the
  // part that reaches in.
  const int tape_left = -30, tape_right = cw + 30, W = tape_right - tape_left;
  int step = W / dv;
  // A step of 0 would divide by zero and never end the loop. On a narrow control the minimum of 2
  // shows fewer degrees than asked for: width 100 and 180 degrees give 160 / 180 = 0, raised to 2.
  if (step < 2) step = 2;
  // -672 / 72 truncates to -9, the pixel height of 7 points at 96 dots per inch.
  HFONT font = AnimArialFont(-7 * 96 / 72);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkColor(dc, m_crBackground);
  SetBkMode(dc, OPAQUE);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int th = tm.tmHeight;
  int d = FirstDegree(int(m_fHeading), W / 2, step);
  for (int x = tape_left; x < tape_right; x += step, d = (d + 1) % 360) {
    // With H = 60 the ticks are 30 pixels long at tens, 20 at the other fives and 12 elsewhere.
    const int length = d % 10 == 0 ? H / 2 : d % 5 == 0 ? H / 3 : H / 5;
    int label_top = H / 2;
    if (m_nTickPosition == 1) {
      MoveToEx(dc, x, H, nullptr);
      LineTo(dc, x, H - length);
      label_top = H / 2 - th;
    } else if (m_nTickPosition == 2) {
      // At tens the two ticks would meet in the middle, so each gives up half a text height to
      // leave room for the label.
      const int shorter = d % 10 == 0 ? th / 2 : 0;
      MoveToEx(dc, x, 0, nullptr);
      LineTo(dc, x, length - shorter);
      MoveToEx(dc, x, H, nullptr);
      LineTo(dc, x, H - length + shorter);
      label_top = H / 2 - th / 2;
    } else {
      MoveToEx(dc, x, 0, nullptr);
      LineTo(dc, x, length);
    }
    if (d % 15 == 0) AnimTextOut(dc, x, label_top, TA_TOP | TA_CENTER, LabelOf(d, m_bLetters));
  }
  HPEN line = CreatePen(PS_SOLID, 1, m_crValueLine);
  SelectObject(dc, line);
  // Rounded down to a whole tick, as in FirstDegree. A client width of 250 with step 3 gives -30 +
  // 51 * 3 = 123, not the exact middle of 125.
  const int value_x = tape_left + ((W / 2) / step) * step;
  MoveToEx(dc, value_x, 0, nullptr);
  LineTo(dc, value_x, H);
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  RestoreDC(dc, -1);
  for (HGDIOBJ o : {HGDIOBJ(shadow), HGDIOBJ(light), HGDIOBJ(black), HGDIOBJ(font), HGDIOBJ(line)}) DeleteObject(o);
  BitBlt(target, 0, 0, cw, H, dc, 0, 0, SRCCOPY);
}

int CCompass::EditProperties(CWnd* parent) {
  CCompassPage page;
  CGeneralDialog general;
  // The page shows the number in force, so the callback may store a parameter's value as the
  // control's own.
  page.m_nDegrees = m_bUseParam ? GetParameterValueInt(m_strParam, m_nDegreesInView) : m_nDegreesInView;
  page.m_crBackground = m_crBackground;
  page.m_crLine = m_crValueLine;
  page.m_strParam = m_strParam;
  page.m_bUseParam = m_bUseParam;
  page.m_bLetters = m_bLetters;
  // The position comes unchecked from a record, so one out of range shows as "Top".
  page.m_strTicks = tick_names[m_nTickPosition >= 0 && m_nTickPosition <= 2 ? m_nTickPosition : 0];
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Compass Control", parent, [&] {
    StoreGeneralPage(&general);
    m_nDegreesInView = page.m_nDegrees;
    m_crBackground = page.m_crBackground;
    m_crValueLine = page.m_crLine;
    m_strParam = page.m_strParam;
    m_bUseParam = page.m_bUseParam;
    m_bLetters = page.m_bLetters;
    for (int16_t i = 0; i < 3; ++i)
      if (page.m_strTicks.CompareNoCase(tick_names[i]) == 0) m_nTickPosition = i;
  });
  sheet.AddPage(&page);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
