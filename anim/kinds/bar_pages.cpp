/*
 * Supplies the hatch patterns of the bars and moves the fields of their property pages to and from
 * the dialog controls. The constructors tie colour and parameter buttons to page fields by
 * address; DoDataExchange transfers the other fields and checks the bounds. The hatch lists are
 * filled from the same table that turns names into indexes and indexes into brushes, so a chosen
 * text can be found again.
 */
#include "anim/kinds/bar_pages.h"

#include "anim/kinds/meter_pages.h"

namespace {

struct hatch {
  const char16_t* name;
  int style;  // -1: solid
};

// The bar saves a pattern's position in its record, so reordering rows would change saved bars.
// Row 0 must stay the solid one: MakeBarBrush tests the index and does not look for -1.
const hatch hatches[] = {
    {u"None", -1},
    {u"Downward hatch (left to right) at 45 degrees", HS_BDIAGONAL},
    {u"Horizontal and vertical crosshatch", HS_CROSS},
    {u"Crosshatch at 45 degrees", HS_DIAGCROSS},
    {u"Upward hatch (left to right) at 45 degrees", HS_FDIAGONAL},
    {u"Horizontal hatch", HS_HORIZONTAL},
    {u"Vertical hatch", HS_VERTICAL},
};

void fill_hatch_list(HWND page, int id) {
  if (HWND list = ::GetDlgItem(page, id))
    for (const hatch& h : hatches) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(h.name));
}

}  // namespace

const char16_t* HatchName(int index) { return index >= 0 && index < HatchCount() ? hatches[index].name : u""; }

int HatchCount() { return int(sizeof hatches / sizeof hatches[0]); }

HBRUSH MakeBarBrush(int index, COLORREF bar, COLORREF pattern) {
  if (index <= 0 || index >= HatchCount()) return CreateSolidBrush(bar);
  return CreateHatchBrush(hatches[index].style, pattern);
}

int HatchIndexOf(const CString& name) {
  for (int i = 0; i < HatchCount(); ++i)
    if (name.CompareNoCase(hatches[i].name) == 0) return i;
  return -1;
}

CBarDlg::CBarDlg() : CAnimPage(IDD_BAR_RANGE) {
  AddBoundParameters(IDC_BAR_FROM, IDC_BAR_PARAM_FROM, &m_strFromParam, IDC_BAR_TO, IDC_BAR_PARAM_TO, &m_strToParam, &m_bUseParams);
}

void CBarDlg::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_BAR_TOP_TO_BOTTOM, m_nOrientation);
  DDX_Text(dx, IDC_BAR_FROM, m_dFrom);
  // A DDV check has to follow the DDX call of its own control, because a failure returns the focus
  // to the control exchanged last.
  DDV_MinMaxDouble(dx, m_dFrom, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  DDX_Text(dx, IDC_BAR_TO, m_dTo);
  DDV_MinMaxDouble(dx, m_dTo, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
}

CBarDlg2::CBarDlg2() : CAnimPage(IDD_BAR_COLOURS) {
  AddColourButton(IDC_BAR_BACK_COLOUR, &m_crBack);
  AddColourButton(IDC_BAR_BAR_COLOUR, &m_crBar);
  AddColourButton(IDC_BAR_PATTERN_COLOUR, &m_crPattern);
}

BOOL CBarDlg2::OnInitDialog() {
  // The entries must be there before the framework's initial data exchange selects the current
  // name among them.
  fill_hatch_list(m_hWnd, IDC_BAR_HATCH);
  return CAnimPage::OnInitDialog();
}

void CBarDlg2::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_CBString(dx, IDC_BAR_HATCH, m_strHatch);
}

CBarStripDlg::CBarStripDlg() : CAnimPage(IDD_STRIPE_RANGES) {
  // Relies on consecutive control numbers: i = 4, the start of range 3, joins bound 2028 to button
  // 2216.
  for (int i = 0; i < 6; ++i) AddParameterButton(IDC_STRIPE_BOUND_FIRST + i, IDC_STRIPE_PARAM_FIRST + i, &m_strParams[i]);
  SetUseParametersCheck(IDC_ANIM_USE_PARAMETERS, &m_bUseParams);
}

void CBarStripDlg::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_STRIPE_TOP_TO_BOTTOM, m_nOrientation);
  for (int i = 0; i < 6; ++i) {
    DDX_Text(dx, IDC_STRIPE_BOUND_FIRST + i, m_dBounds[i]);
    DDV_MinMaxDouble(dx, m_dBounds[i], -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  }
}

CBarStripDlg2::CBarStripDlg2() : CAnimPage(IDD_STRIPE_COLOURS) {
  // i = 3, the low pattern colour, belongs to button 2033.
  for (int i = 0; i < 7; ++i) AddColourButton(IDC_STRIPE_COLOUR_FIRST + i, &m_crColours[i]);
}

BOOL CBarStripDlg2::OnInitDialog() {
  fill_hatch_list(m_hWnd, IDC_STRIPE_HATCH);
  return CAnimPage::OnInitDialog();
}

void CBarStripDlg2::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_CBString(dx, IDC_STRIPE_HATCH, m_strHatch);
}
