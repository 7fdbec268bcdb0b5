#pragma once
// CFindReplace: the input dialog of the screen view's "Find and Replace"
// command: a text to find (its box remembers the texts searched for while
// the library is loaded), its replacement and whether case counts.
#include "platform/framework/afxwin.h"

class CFindReplace : public CDialog {
 public:
  enum { IDD = 160 };
  static constexpr int IDC_FIND = 1009;
  static constexpr int IDC_REPLACE = 1011;
  static constexpr int IDC_CASE = 1001;
  static constexpr int IDC_WHOLE_WORD = 1005;
  static constexpr int IDC_FIND_NEXT = 1065;
  static constexpr int IDC_REPLACE_ONE = 1007;
  static constexpr int IDC_REPLACE_ALL = 1017;

  explicit CFindReplace(CWnd* parent = nullptr);

  // The texts searched for so far, in the order first used.
  static CStringArray& RememberedTexts();

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_strFind;
  CString m_strReplace;
  int m_bCaseSensitive = 0;
};
