#pragma once
// CProjAdvScreenSize: the "Screen Size" page of the advanced project
// properties (template 532): the project's screen size chosen from the
// old fixed sizes or typed as a custom size, and "Resize now" for the
// host's frame.
#include "platform/framework/afxwin.h"

class CProjAdvScreenSize : public CDialog {
 public:
  enum { IDD = 532 };
  static constexpr int IDC_RESIZE = 1138, IDC_SIZES = 1137, IDC_X = 1158, IDC_Y = 1159, IDC_RESIZE_NOW = 1163,
                       IDC_DESKTOP = 1164, IDC_WINDOW = 1165;
  static constexpr int NOT_SET = 0, CUSTOM = 10;

  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void EnableControls();
  // The stored size from the list's choice (sub-codes 128 and 129).
  void OnSizeChosen();
  // Moves the host's frame to the project's size; nothing for a size that
  // is not set (X or Y 0 or less), a frame that has that width already, or
  // a desktop narrower than the size.
  void ResizeNow();

 private:
  int m_bLoading = 0;
};
