#pragma once
// CDlgPluginSetup: "Plugin Setup" (template 189): the folder of the local
// package library, whether to look for a new version of the browser
// plug-in at start-up, and the packages kept in the library, which it can
// delete (never the one in use).
#include "platform/framework/afxwin.h"

class CDlgPluginSetup : public CDialog {
 public:
  enum { IDD = 189 };
  static constexpr int IDC_CHECK_VERSION = 1140, IDC_BROWSE = 1154, IDC_LOCATION = 1155, IDC_DELETE = 1156,
                       IDC_PACKAGES = 1157;

  explicit CDlgPluginSetup(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  // The library's packages into the list (made inactive without a valid
  // library).
  void FillPackages();
  void OnBrowse();
  void OnDelete();
};

// The settings of the section "Browser Plugin" of the application's
// profile.
CString PluginLibraryLocation();
int PluginStartupVersionCheck();
// Where the version file is fetched from and where the user is sent for a
// new version: "Update Location" (an address ending in "/"), else the
// maker's download folder.
CString PluginUpdateLocation();
// Deletes the package file `path`, which must be a ".dpk" inside the
// library folder `library`: 1 deleted, 0 refused or failed.
int DeleteLibraryPackage(const CString& path, const CString& library);
