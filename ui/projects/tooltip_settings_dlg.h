#pragma once
// CDlgToolTipSettings: the "Tooltips" page of the advanced project
// properties (template 536): whether the project's tooltips wrap their
// text, and after how many characters. Every change is written at once.
#include "platform/framework/afxwin.h"

class CDlgToolTipSettings : public CDialog {
 public:
  enum { IDD = 536 };
  static constexpr int IDC_WRAP = 1138, IDC_LENGTH = 1172;

  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  int m_bLoading = 0;
};
