#pragma once
// CPrintDlg: "Print Graph" (template 154), the screen view's print command.
// It lists the printable objects of the current screen and then of every
// open mini screen and tab page (graphs, chart graphs, tables, model views
// and engine tool views) and prints or exports the one the user picks: each
// kind does its own printing; model views and tool views are printed by
// the engine through tool commands into their windows.
#include <vector>

#include "platform/framework/afxwin.h"

class CControl;
class CControlDocument;
class CScreenView;

class CPrintDlg : public CDialog {
 public:
  enum { IDD = 154 };
  static constexpr int IDC_OBJECTS = 1098;
  static constexpr int IDC_PRINT = 32869;
  static constexpr int IDC_EXPORT = 1101;

  explicit CPrintDlg(CScreenView* view);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  // The listed controls, in the order of the list's entries.
  std::vector<CControl*> m_objects;

 private:
  void AddControls(CControlDocument* doc);
  CControl* Selected();
  void Print();
  void Export();
  CScreenView* m_pView;
};

// Whether a control of this type is listed by the dialog.
bool IsPrintableControlType(int type);
