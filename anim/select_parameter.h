#pragma once
// "Select Parameter": one model parameter chosen from the main library's
// sorted list (or typed), for a range bound taken from a parameter. And the
// "Param" buttons that kind pages lay over their bound edit boxes.
#include <initializer_list>
#include <utility>

#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"

enum : int { IDD_ANIM_SELECT_PARAMETER = 526, IDC_SELECT_PARAMETER_COMBO = 2203 };

class CSelectParameterDlg : public CDialog {
 public:
  CSelectParameterDlg(const CString& name, CWnd* parent);

  // The chosen name after OK; the name given on Cancel.
  CString m_strName;

  BOOL OnInitDialog() override;
  void OnOK() override;
};

// An edit box of a bound and the "Param" button lying on it.
using anim_param_pair = std::pair<int, int>;
// Shows the "Param" buttons in place of the edit boxes when `use`, else the
// edit boxes.
void ShowParameterButtons(CWnd* page, BOOL use, std::initializer_list<anim_param_pair> pairs);
// Opens Select Parameter on `name` over `parent` and keeps what it returns.
void ChooseParameter(CWnd* parent, CString& name);
