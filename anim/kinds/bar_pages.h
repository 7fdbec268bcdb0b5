#pragma once
// The bars' pages ("Bar", "Multi-Coloured Bar"; the Custom Shaped Bar shows
// the Bar's range page too) and the hatch patterns the bars share.
#include "anim/anim_page.h"

enum : int {
  IDD_BAR_RANGE = 500,
  IDD_BAR_COLOURS = 501,
  IDD_STRIPE_RANGES = 509,
  IDD_STRIPE_COLOURS = 510,
  // Bar range page.
  IDC_BAR_TOP_TO_BOTTOM = 2010,  // the first of the four orientation buttons
  IDC_BAR_FROM = 2014,
  IDC_BAR_TO = 2015,
  IDC_BAR_PARAM_FROM = 2206,
  IDC_BAR_PARAM_TO = 2207,
  // Bar colour page.
  IDC_BAR_BACK_COLOUR = 2016,
  IDC_BAR_BAR_COLOUR = 2017,
  IDC_BAR_PATTERN_COLOUR = 2018,
  IDC_BAR_HATCH = 2019,
  // Multi-coloured bar range page: orientation buttons, then the six
  // bounds (range 1 from, to, range 2 from, to, range 3 from, to) and the
  // "Param" buttons on them.
  IDC_STRIPE_TOP_TO_BOTTOM = 2020,
  IDC_STRIPE_BOUND_FIRST = 2024,
  IDC_STRIPE_PARAM_FIRST = 2212,
  // Multi-coloured bar colour page: low, middle, high bar colours, low,
  // middle, high pattern colours, back colour, hatch list.
  IDC_STRIPE_COLOUR_FIRST = 2030,
  IDC_STRIPE_HATCH = 2037,
};

// Hatch patterns by index (0 a solid bar) with their names.
const char16_t* HatchName(int index);
int HatchCount();
// The brush of pattern `index`: solid in `bar`, else the hatch in `pattern`.
HBRUSH MakeBarBrush(int index, COLORREF bar, COLORREF pattern);
// The index of a name (no case), or -1.
int HatchIndexOf(const CString& name);

class CBarDlg : public CAnimPage {
 public:
  CBarDlg();
  void DoDataExchange(CDataExchange* dx) override;
  int m_nOrientation = 0;
  double m_dFrom = 0.0, m_dTo = 10.0;
  int m_bUseParams = 0;
  CString m_strFromParam, m_strToParam;
};

class CBarDlg2 : public CAnimPage {
 public:
  CBarDlg2();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  COLORREF m_crBack = 0, m_crBar = 0, m_crPattern = 0;
  CString m_strHatch;
};

class CBarStripDlg : public CAnimPage {
 public:
  CBarStripDlg();
  void DoDataExchange(CDataExchange* dx) override;
  int m_nOrientation = 0;
  double m_dBounds[6] = {};
  int m_bUseParams = 0;
  CString m_strParams[6];
};

class CBarStripDlg2 : public CAnimPage {
 public:
  CBarStripDlg2();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  COLORREF m_crColours[7] = {};  // low, middle, high bar; low, middle, high pattern; back
  CString m_strHatch;
};
