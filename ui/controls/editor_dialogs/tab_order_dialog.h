#pragma once
// CDlgSelectTabOrder: the input dialog of the screen view's "Set Tab Order"
// command: the new tab order of the selected controls, a whole number.
#include "platform/framework/afxwin.h"

class CDlgSelectTabOrder : public CDialog {
 public:
  enum { IDD = 169 };
  static constexpr int IDC_TAB_ORDER = 1147;

  explicit CDlgSelectTabOrder(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;

  int m_nTabOrder = 0;
};
