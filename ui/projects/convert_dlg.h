#pragma once
// CConvertDlg: the small modeless progress window shown while a project is
// packed or converted (template 200): a looping animation, and a progress
// bar (1009) whose range and position the caller sets.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afxwin.h"

class CConvertDlg : public CDialog {
 public:
  enum { IDD = 200 };
  static constexpr int IDC_PROGRESS = 1009;
  static constexpr int IDC_ANIMATION = 1000;

  CConvertDlg(const CString& title, int show_progress, CWnd* parent);
  ~CConvertDlg() override;
  // Made modeless from its template over the parent.
  BOOL Create();
  BOOL OnInitDialog() override;
  CProgressCtrl& Progress() { return m_progress; }

  CString m_strTitle;
  int m_bShowProgress;

 private:
  CWnd* m_pAnimation = nullptr;
  CProgressCtrl m_progress;
};
