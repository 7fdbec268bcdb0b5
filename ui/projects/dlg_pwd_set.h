#pragma once
// CDlgPwdSet: "Protect screen" (template 158): a new screen password typed
// twice (at most 16 characters each) and whether the runtime player asks
// for it. OK is refused until both entries are the same.
#include "platform/framework/afxwin.h"

class CDlgPwdSet : public CDialog {
 public:
  enum { IDD = 158 };
  static constexpr int IDC_NEW = 1106;
  static constexpr int IDC_CONFIRM = 1105;
  static constexpr int IDC_ASK = 1134;
  static constexpr int MAX_LENGTH = 16;

  explicit CDlgPwdSet(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  // The new password when both entries agree, else empty.
  CString GetPassword() const;

  CString m_strNew;
  CString m_strConfirm;
  int m_bAsk = 0;
};
