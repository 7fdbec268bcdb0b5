/*
 * Connects the controls of three property pages to public members that hold the settings being
 * edited. DoDataExchange moves text and check boxes both ways and enforces the limits, while
 * colour buttons are bound by pointer in the constructor. The members start with defaults, so an
 * owner sets them before the dialog opens.
 */
#include "anim/kinds/meter_pages.h"

CMeterRangePage::CMeterRangePage() : CAnimPage(IDD_METER_RANGES) {
  AddBoundParameters(IDC_METER_FROM, IDC_METER_PARAM_FROM, &m_strFromParam, IDC_METER_TO, IDC_METER_PARAM_TO, &m_strToParam, &m_bUseParams);
}

void CMeterRangePage::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_METER_TITLE, m_strTitle);
  DDV_MaxChars(dx, m_strTitle, 12);
  DDX_Text(dx, IDC_METER_ANGLE, m_nAngle);
  DDV_MinMaxInt(dx, m_nAngle, 20, 50);
  DDX_Text(dx, IDC_METER_FROM, m_dFrom);
  DDV_MinMaxDouble(dx, m_dFrom, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  DDX_Text(dx, IDC_METER_TO, m_dTo);
  DDV_MinMaxDouble(dx, m_dTo, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  DDX_Check(dx, IDC_METER_SHOW_MINMAX, m_bShowMinMax);
  DDX_Check(dx, IDC_METER_SHOW_VALUE, m_bShowValue);
}

CMeterColourPage::CMeterColourPage() : CAnimPage(IDD_METER_COLOURS) {
  AddColourButton(IDC_METER_GRID_COLOUR, &m_crGrid);
  AddColourButton(IDC_METER_VALUE_COLOUR, &m_crValue);
  AddColourButton(IDC_METER_NEEDLE_COLOUR, &m_crNeedle);
  AddColourButton(IDC_METER_BACK_COLOUR, &m_crBackground);
}

CMeterStylePage::CMeterStylePage() : CAnimPage(IDD_METER_STYLE) {}

BOOL CMeterStylePage::OnInitDialog() {
  CAnimPage::OnInitDialog();
  // Read only at this point, so the flag must be set before the page is created. The base call
  // comes first, and the box is looked up afterwards.
  if (!m_bFormatUsed)
    if (HWND box = ::GetDlgItem(m_hWnd, IDC_STYLE_NUMBER_FORMAT)) ::EnableWindow(box, FALSE);
  return TRUE;
}

void CMeterStylePage::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_STYLE_NEEDLE_THICKNESS, m_nNeedleThickness);
  DDV_MinMaxInt(dx, m_nNeedleThickness, 1, 5);
  DDX_Text(dx, IDC_STYLE_GRID_THICKNESS, m_nGridThickness);
  DDV_MinMaxInt(dx, m_nGridThickness, 1, 5);
  // The format is exchanged without a check, even when its box is disabled.
  DDX_Text(dx, IDC_STYLE_NUMBER_FORMAT, m_strFormat);
}
