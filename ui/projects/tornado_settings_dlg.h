#pragma once
// CDlgTrvInfoSensTornado: the "Trevik Sensitivity Tornado" page of the
// advanced project properties (template 191): whether the sensitivity
// tornado tool loads with the project, whether as a mini screen, and the
// mini screen's place and size. Every change is written at once.
#include "platform/framework/afxwin.h"

class CDlgTrvInfoSensTornado : public CDialog {
 public:
  enum { IDD = 191 };
  static constexpr int IDC_LOAD = 1124, IDC_AS_MINI = 1125, IDC_CENTRE = 1170, IDC_X = 1171, IDC_Y = 1172,
                       IDC_WIDTH = 1173, IDC_HEIGHT = 1174;

  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void EnableControls();

  int m_bLoading = 0;
};
