/*
 * Ties the controls of the two Speedo pages to their public members, which
 * CAnimSpeedo::EditProperties fills beforehand and reads back when the changes are applied.
 */
#include "anim/kinds/speedo_pages.h"

#include "anim/kinds/meter_pages.h"

CSpeedoRangePage::CSpeedoRangePage() : CAnimPage(IDD_SPEEDO_RANGE) {
  AddBoundParameters(IDC_SPEEDO_FROM, IDC_SPEEDO_PARAM_FROM, &m_strFromParam, IDC_SPEEDO_TO, IDC_SPEEDO_PARAM_TO, &m_strToParam, &m_bUseParams);
}

void CSpeedoRangePage::DoDataExchange(CDataExchange* dx) {
  CAnimPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_SPEEDO_FROM, m_dFrom);
  // MFC expects each range check directly after the exchange of the same control, so that a
  // failure returns the focus there.
  DDV_MinMaxDouble(dx, m_dFrom, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  DDX_Text(dx, IDC_SPEEDO_TO, m_dTo);
  DDV_MinMaxDouble(dx, m_dTo, -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
  DDX_Check(dx, IDC_SPEEDO_SHOW_VALUE, m_bShowValue);
}

CSpeedoColourPage::CSpeedoColourPage() : CAnimPage(IDD_SPEEDO_COLOURS) {
  AddColourButton(IDC_SPEEDO_VALUE_COLOUR, &m_crValue);
  AddColourButton(IDC_SPEEDO_GAUGE_COLOUR, &m_crGauge);
  AddColourButton(IDC_SPEEDO_NEEDLE_COLOUR, &m_crNeedle);
  AddColourButton(IDC_SPEEDO_BACK_COLOUR, &m_crBackground);
}
