/*
 * Shows a whole number as a row of pictures cut from a strip bitmap. SetValue converts the value
 * to an int, Cells turns that into one strip index per place, and Draw copies those cells side by
 * side. LoadStyle supplies the strip and the cell size that Draw and GetSize depend on, so it must
 * run again whenever the style changes. Each object owns its strip and deletes it.
 */
#include "anim/kinds/digital_counter.h"

#include <cmath>
#include <cstdio>

#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/animkit_app.h"
#include "anim/general_page.h"

namespace {

enum : int {
  IDD_COUNTER_SETTINGS = 506,
  IDC_COUNTER_DIGITS = 2086,
  IDC_COUNTER_STYLE = 2088,
  IDC_COUNTER_ZERO_PADDING = 2094,
};

// The numbers are bitmap resources and also go into saved records as the style, so a style must
// keep its number.
const CDigitST::style_name styles[] = {
    {u"Large Style 1", 400}, {u"Large Style 2", 401}, {u"Large Style 3", 402}, {u"Small Style 1", 416},
    {u"Small Style 2", 417}, {u"Small Style 3", 418}, {u"Small Style 4", 419},
};

// The record's version: 4 keeps the zero padding, which version 3 left out.
constexpr int32_t record_version = 4;

class CCounterPage : public CAnimPage {
 public:
  CCounterPage() : CAnimPage(IDD_COUNTER_SETTINGS) {}
  BOOL OnInitDialog() override {
    if (HWND combo = ::GetDlgItem(m_hWnd, IDC_COUNTER_STYLE))
      for (const auto& s : styles) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name));
    return CAnimPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_COUNTER_DIGITS, m_nDigits);
    DDV_MinMaxInt(dx, m_nDigits, 1, 10);
    DDX_Check(dx, IDC_COUNTER_ZERO_PADDING, m_bZeroPadding);
    DDX_CBString(dx, IDC_COUNTER_STYLE, m_strStyle);
  }
  int m_nDigits = 4, m_bZeroPadding = 0;
  CString m_strStyle;
};

}  // namespace

const CDigitST::style_name* CDigitST::Styles(int* count) {
  *count = int(sizeof styles / sizeof styles[0]);
  return styles;
}

CDigitST::CDigitST() { LoadStyle(m_nStyle, m_nDigits); }

CDigitST::~CDigitST() {
  if (m_hStrip) DeleteObject(m_hStrip);
}

// Does not set m_nStyle; callers do that themselves. The old strip is deleted first, so after a
// failed load the counter has none, while digit count and cell size stay as they were.
int CDigitST::LoadStyle(int style, int digits) {
  if (m_hStrip) DeleteObject(m_hStrip);
  m_hStrip = LoadBitmapW(AnimResourceModule(), MAKEINTRESOURCEW(style));
  if (!m_hStrip) return 0;
  BITMAP bm{};
  GetObjectW(m_hStrip, sizeof bm, &bm);
  m_nCellHeight = bm.bmHeight;
  // A strip holds twelve cells of equal width: ten digits, the blank at 10 and the minus sign at
  // 11.
  m_nCellWidth = bm.bmWidth / 12;
  if (digits <= 10) m_nDigits = digits;
  return 1;
}

CAnimBase* CDigitST::Clone(CAnimBase*) {
  auto* copy = new CDigitST;
  copy->m_nDigits = m_nDigits;
  copy->m_nStyle = m_nStyle;
  copy->m_bZeroPadding = m_bZeroPadding;
  copy->m_nShown = m_nShown;
  copy->m_nCellWidth = m_nCellWidth;
  copy->m_nCellHeight = m_nCellHeight;
  // The copy loads a strip of its own, because a shared handle would be deleted by both
  // destructors.
  copy->LoadStyle(m_nStyle, m_nDigits);
  CopyBaseTo(copy);
  return copy;
}

void CDigitST::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << record_version << int32_t(m_nDigits) << int32_t(m_nStyle) << int32_t(m_bZeroPadding);
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, digits = 0, style = 0;
  ar >> version >> digits >> style;
  // Version 2 has the padding but no base block, and version 3 the reverse. Reading the wrong one
  // would misplace everything after it.
  if (version == 2 || version >= 4) {
    int32_t padding = 0;
    ar >> padding;
    m_bZeroPadding = padding;
  }
  if (version >= 3) SerializeBase(ar);
  m_nStyle = style;
  // A stored count outside 1 to 10 keeps the one the counter had.
  LoadStyle(m_nStyle, digits >= 1 && digits <= 10 ? digits : m_nDigits);
}

void CDigitST::GetSize(int* width, int* height) {
  *width = m_nDigits * m_nCellWidth;
  *height = m_nCellHeight;
}

void CDigitST::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  if (AnimIsNA(value) || std::isnan(value)) {
    m_nShown = 0;
  } else if (value >= 2147483647.0f) {
    m_nShown = 2147483647;
  } else if (value <= -2147483648.0f) {
    m_nShown = -2147483647 - 1;
  } else {
    m_nShown = int(value);
  }
}

// Returns exactly `places` cells. With four places, 42 gives 10, 10, 4, 2, or 0, 0, 4, 2 with zero
// padding; -42 gives 10, 11, 4, 2 either way. The sign takes a place too, so -1234 does not fit
// and gives four 11s.
std::vector<int> CDigitST::Cells() const {
  const int places = m_nDigits < 1 ? 1 : m_nDigits > 10 ? 10 : m_nDigits;
  char text[32];
  std::snprintf(text, sizeof text, "%*d", places, m_nShown);
  const std::string s(text);
  std::vector<int> cells;
  if (int(s.size()) > places) {
    // It does not fit: a row of minus signs rather than digits that lie.
    cells.assign(size_t(places), 11);
    return cells;
  }
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      cells.push_back(c - '0');
    } else if (c == '-') {
      cells.push_back(11);
    } else {
      cells.push_back(m_bZeroPadding && m_nShown >= 0 ? 0 : 10);
    }
  }
  return cells;
}

void CDigitST::Draw(CDC* cdc, CWnd*) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !m_hStrip) return;
  HDC strip = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(strip, m_hStrip);
  const std::vector<int> cells = Cells();
  for (size_t i = 0; i < cells.size(); ++i)
    BitBlt(dc, int(i) * m_nCellWidth, 0, m_nCellWidth, m_nCellHeight, strip, cells[i] * m_nCellWidth, 0, SRCCOPY);
  // The strip must be out of the memory DC before that is deleted, since GDI cannot delete a
  // bitmap still selected into a DC.
  SelectObject(strip, old);
  DeleteDC(strip);
}

int CDigitST::EditProperties(CWnd* parent) {
  CCounterPage settings;
  CGeneralDialog general;
  settings.m_nDigits = m_nDigits;
  settings.m_bZeroPadding = m_bZeroPadding;
  // A style not in the table leaves the page's text unset; if no name matches afterwards, the
  // callback keeps the style number.
  for (const auto& s : styles)
    if (s.id == m_nStyle) settings.m_strStyle = s.name;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Digital Counter", parent, [&] {
    StoreGeneralPage(&general);
    m_nDigits = settings.m_nDigits;
    m_bZeroPadding = settings.m_bZeroPadding;
    for (const auto& s : styles)
      if (settings.m_strStyle == s.name) m_nStyle = s.id;
    LoadStyle(m_nStyle, m_nDigits);
  });
  sheet.AddPage(&settings);
  sheet.AddPage(&general);
  const INT_PTR result = sheet.Run();
  // Loads again whatever the sheet returned, so strip and cell size match the style now held.
  LoadStyle(m_nStyle, m_nDigits);
  return int(result);
}
