#pragma once
// The "General" page every animation kind's sheet ends with: whether the
// value shown comes from the top loaded run, and at which time (typed in,
// or the engine's initial, final or special time).
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"

enum : int {
  IDD_ANIM_GENERAL = 527,
  IDC_GENERAL_DISPLAY_TIME = 1329,
  IDC_GENERAL_USE_RUN_VALUE = 1330,
  IDC_GENERAL_TIME_FROM_ENGINE = 1331,
  IDC_GENERAL_TIME_LABEL = 1332,
  IDC_GENERAL_TIME_CHOICE = 1333,
};

class CGeneralDialog : public CPropertyPage {
 public:
  CGeneralDialog();

  int m_bUseRunValue = 0;
  float m_fDisplayTime = 0.0f;
  int m_nTimeChoice = -1;
  int m_bTimeFromEngine = 0;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 private:
  bool shown_ = false;
  // Reads the controls and shows the edit box or the list as the two check
  // boxes say.
  void ApplyChoices();
};
