#pragma once
// CDlgConfirmDelete: "Confirm delete" (template 150): a screen or mini
// screen taken out of the project, and on request its file sent to the
// recycle bin (only after the project let it go).
#include "platform/framework/afxwin.h"

class CDlgConfirmDelete : public CDialog {
 public:
  enum { IDD = 150 };
  enum { KIND_MINI_SCREEN = 30, KIND_SCREEN = 31 };
  static constexpr int IDC_REMOVE = 1080;
  static constexpr int IDC_DELETE = 1081;

  explicit CDlgConfirmDelete(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;

  int m_bDeleteFromDisk = 0;
  const char16_t* m_pszFileName = nullptr;  // the caller's
  int m_nKind = KIND_SCREEN;
};
