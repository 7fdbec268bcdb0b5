#pragma once
// CModelOptionsDlg: "Model Options" (template 152), opened by the "..."
// beside the project pane's model field: the packaged models (*.qpm) and
// toolsets (*.qts) of the project's model folder to choose from; "Load"
// makes the chosen ones the project's and opens the screen shown before
// again on the new model.
#include "platform/framework/afxwin.h"

class CModelOptionsDlg : public CDialog {
 public:
  enum { IDD = 152 };
  static constexpr int IDC_MODEL_FILE = 1057, IDC_TOOLSET = 1059;

  explicit CModelOptionsDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strModel, m_strToolset;  // as chosen on Load
};
