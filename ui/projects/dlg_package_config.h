#pragma once
// CDlgPackageConfig: "Publish Package" (template 172): the files and
// folders that go into the package, picked in a folder tree of the project
// folder, and how the package is installed on the user's side.
#include "platform/framework/afxwin.h"
#include "ui/core/project.h"
#include "ui/projects/folder_tree_ctrl.h"

class CDlgPackageConfig : public CDialog {
 public:
  enum { IDD = 172 };
  static constexpr int IDC_TREE = 1151;
  static constexpr int IDC_SPECIFY_PASSWORD = 1152;
  static constexpr int IDC_FORCE_LIBRARY = 1153;
  static constexpr int IDC_LET_USER_CHOOSE = 1154;
  static constexpr int IDC_FORCE_TEMPORARY = 1155;
  static constexpr int IDC_PASSWORD = 1006;

  explicit CDlgPackageConfig(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The checked paths appended to `out`; its new count.
  INT_PTR GetCheckedPaths(CStringArray& out) const;

  PackagePublishSettings m_settings;
  CStringArray m_arrPaths;
  CFolderTreeCtrl m_tree;
};
