#pragma once
// CDlgPwdUnProtect: "Unprotect screen" (template 156): one password entry.
// A caption string number above 0 replaces the template's caption.
#include "platform/framework/afxwin.h"

class CDlgPwdUnProtect : public CDialog {
 public:
  enum { IDD = 156 };
  static constexpr int IDC_PASSWORD = 1104;

  explicit CDlgPwdUnProtect(int caption_id = 0, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_strPassword;
  int m_nCaptionId;
};
