#pragma once
// CPropertiesView: the "Properties" pane, a form (template 145) on which
// the designer edits the open project's properties. Every field is read
// and written through the project queries, which save the project file at
// once: an edit or combo box commits when the focus leaves it, a check box
// when it is clicked. The host creates it from the run-time class
// Dll_ViewTwo gives.
#include "platform/framework/afx_view.h"

class CPropertiesView : public CFormView {
  DECLARE_DYNCREATE(CPropertiesView)

 public:
  enum { IDD = 145 };
  static constexpr int IDC_TITLE = 1024, IDC_SUBJECT = 1025, IDC_AUTHOR = 1026, IDC_ORGANISATION = 1027,
                       IDC_COMMENTS = 1028, IDC_SPLASH = 1029, IDC_INITIAL = 1030, IDC_HELP_FILE = 1031, IDC_ICON_FILE = 1032,
                       IDC_MODEL = 1057, IDC_MODEL_OPTIONS = 1058, IDC_INCLUDE_NAME = 1111,
                       IDC_DISABLE_NAVIGATION = 1112, IDC_HTML_HELP = 1113, IDC_DISABLE_REPLAY = 1114,
                       IDC_EXIT_MESSAGE = 1115, IDC_STARTUP_WIP = 1116, IDC_TOOLBARS = 1117, IDC_ADVANCED = 1118,
                       IDC_MENUBAR = 1120, IDC_START_EXCEL = 1121, IDC_RESET_STRINGS = 1122, IDC_CIN_STRINGS = 1123;

  CPropertiesView();
  ~CPropertiesView() override;
  // The one pane (null while there is none).
  static CPropertiesView* Current() { return s_pView; }

  // The form as a child of `parent`, made from the library's own
  // resources; filled from the project.
  BOOL Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  void OnInitialUpdate() override;
  // Every control from the project.
  void UpdateFromProject();
  // The text of `id` sent with `set` when it differs from what `get` gives.
  void CommitField(int get, int set, int id);
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // In the library's module state, whatever loop delivers the message: the
  // dialogs the pane opens and their boxes are the library's (named
  // "Delvo"), not the host program's.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void SetText(int id, const CString& text);
  CString GetText(int id) const;
  void SetCheck(int id, int value);
  void FillFileCombo(int id, const CString& pattern);
  void OnCheck(int id);

  static CPropertiesView* s_pView;
};
