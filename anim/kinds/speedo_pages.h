/*
 * Declares the two pages as plain holders of edited copies, together with the dialog and control
 * ids that their code uses.
 */
#pragma once
// The Speedo's "Range" and "Colours" pages (it shows the Meter's "Style"
// page too).
#include "anim/anim_page.h"

// These ids must match the dialog resources. The parameter button for the upper bound has the
// lower number, 2209.
enum : int {
  IDD_SPEEDO_RANGE = 504,
  IDD_SPEEDO_COLOURS = 505,
  IDC_SPEEDO_FROM = 2065,
  IDC_SPEEDO_TO = 2067,
  IDC_SPEEDO_SHOW_VALUE = 2084,
  IDC_SPEEDO_PARAM_TO = 2209,
  IDC_SPEEDO_PARAM_FROM = 2210,
  IDC_SPEEDO_VALUE_COLOUR = 2068,
  IDC_SPEEDO_BACK_COLOUR = 2070,
  IDC_SPEEDO_NEEDLE_COLOUR = 2072,
  IDC_SPEEDO_GAUGE_COLOUR = 2074,
};

class CSpeedoRangePage : public CAnimPage {
 public:
  CSpeedoRangePage();
  void DoDataExchange(CDataExchange* dx) override;
  double m_dFrom = 0.0, m_dTo = 200.0;
  int m_bShowValue = 1, m_bUseParams = 0;
  CString m_strFromParam, m_strToParam;
};

class CSpeedoColourPage : public CAnimPage {
 public:
  CSpeedoColourPage();
  COLORREF m_crValue = 0, m_crGauge = 0, m_crNeedle = 0, m_crBackground = 0;
};
