#pragma once
// CSaveListEditorDlg: builds and edits a save list, the names of the model
// variables whose values a run saves (a ".lst" file, normally in the
// project's model folder, one name a line). A command "Display Savelist
// Control:" opens it, with or without a file name.
#include "platform/framework/afxwin.h"

class CSaveListEditorDlg : public CDialog {
 public:
  enum { IDD = 164 };
  static constexpr int IDC_FILE = 1124;
  static constexpr int IDC_CHOOSE = 1125;
  static constexpr int IDC_CLEAR = 1126;
  static constexpr int IDC_LIST = 1127;
  static constexpr int IDC_DELETE = 1128;
  static constexpr int IDC_MODIFY = 1129;
  static constexpr int IDC_ADD = 1130;
  static constexpr int IDC_EDIT = 1131;
  static constexpr int IDC_SELECT = 1132;
  static constexpr int IDC_CONFIRM = 1133;
  static constexpr int IDC_SELECT_ADD = 1134;

  explicit CSaveListEditorDlg(CWnd* parent = nullptr);
  CSaveListEditorDlg(const CString& file, CWnd* parent);

  // Reads the file named in the file field (completed with the model
  // folder when it names no folder); the names are added to the list.
  void LoadList();
  // Writes the list (OK): 1 when the dialog may close.
  int SaveList();
  // Adds a name unless the list holds it already (no case).
  void AddName(const CString& name);
  // The names in the list, in its (sorted) order.
  CStringArray* GetNames(CStringArray* out);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  CString m_strEdit;
  CString m_strFile;

 private:
  void ChooseFile();
  void DeleteSelected();
  void ModifySelected();
  // The model's variable chooser; its choice, or empty when cancelled.
  CString ChooseVariable();
  CString FieldText(int id);
  // TRUE when `path` names an existing file inside the project or model
  // folder (the only files this dialog writes over).
  static BOOL MayWrite(const CString& path);
  // The file name of the command: only a name inside the project's
  // folders is read.
  BOOL m_bFromCommand = FALSE;
};
