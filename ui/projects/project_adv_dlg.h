#pragma once
// "Advanced" (template 206): the advanced project properties, five pages on
// a tab control: the website of the about box, the Flexitune behaviour,
// the screen size, the sensitivity tornado tool and the tooltips. Each page
// is a modeless child dialog on the tab control that reads the project when
// it starts and writes each change back through the project queries.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afxwin.h"

class CProjectAdvancedProperties : public CDialog {
 public:
  enum { IDD = 162 };
  static constexpr int IDC_WEBSITE = 1119;
  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // The website shown written to the project when it differs from the
  // stored one: on the page's own "Dismiss", when the field is left and when
  // the dialog closes, so that a website typed is kept however the user
  // leaves.
  void Commit();
};

class CPropProjAdvFlexitune : public CDialog {
 public:
  enum { IDD = 163 };
  static constexpr int IDC_SIMULATE = 1122;
  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
};

class CProjectAdvPropTabDlg : public CDialog {
 public:
  enum { IDD = 206 };
  static constexpr int IDC_TABS = 1120;
  static constexpr int IDC_DISMISS = 1121;
  static constexpr int PAGES = 5;

  explicit CProjectAdvPropTabDlg(CWnd* parent = nullptr);
  ~CProjectAdvPropTabDlg() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  // Shows the page of tab `index` and hides the others.
  void ShowPage(int index);
  // Sizes the tab strip (and the dialog) to the largest page and puts every
  // page in its display area.
  void FitPages();
  CDialog* Page(int index) const { return index >= 0 && index < PAGES ? m_pages[index] : nullptr; }

 private:
  CTabCtrl m_tabs;
  CDialog* m_pages[PAGES] = {};
};
