#pragma once
// The Meter's pages: "Meter Title And Ranges", "Animation Meter Colours"
// and "Style" (the Speedo shows the Style page too).
#include "anim/anim_page.h"

enum : int {
  IDD_METER_RANGES = 502,
  IDD_METER_COLOURS = 503,
  IDD_METER_STYLE = 511,
  IDC_METER_TITLE = 2005,
  IDC_METER_FROM = 2007,
  IDC_METER_TO = 2008,
  IDC_METER_ANGLE = 2009,
  IDC_METER_SHOW_MINMAX = 2082,
  IDC_METER_SHOW_VALUE = 2083,
  IDC_METER_PARAM_TO = 2204,
  IDC_METER_PARAM_FROM = 2205,
  IDC_METER_GRID_COLOUR = 2059,
  IDC_METER_NEEDLE_COLOUR = 2061,
  IDC_METER_VALUE_COLOUR = 2063,
  IDC_METER_BACK_COLOUR = 2089,
  IDC_STYLE_NEEDLE_THICKNESS = 2095,
  IDC_STYLE_GRID_THICKNESS = 2096,
  IDC_STYLE_NUMBER_FORMAT = 2230,
};

class CMeterRangePage : public CAnimPage {
 public:
  CMeterRangePage();
  void DoDataExchange(CDataExchange* dx) override;
  CString m_strTitle;
  int m_nAngle = 45;
  double m_dFrom = 0.0, m_dTo = 20.0;
  int m_bShowMinMax = 1, m_bShowValue = 1, m_bUseParams = 0;
  CString m_strFromParam, m_strToParam;
};

class CMeterColourPage : public CAnimPage {
 public:
  CMeterColourPage();
  COLORREF m_crGrid = 0, m_crValue = 0, m_crNeedle = 0, m_crBackground = 0;
};

class CMeterStylePage : public CAnimPage {
 public:
  CMeterStylePage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int m_nNeedleThickness = 1, m_nGridThickness = 1;
  CString m_strFormat;
  // False for a kind that draws no number with the format (the Speedo): the
  // box is shown greyed, as what is typed there would be kept nowhere.
  bool m_bFormatUsed = true;
};

// Bounds on the kinds' pages lie within these.
inline constexpr double ANIM_BOUND_LIMIT = 1.7e300;
