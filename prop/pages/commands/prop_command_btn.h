#pragma once
// The command list page: a command button's commands (mode 0), a screen's
// activation (1) or deactivation (2) commands. Rows are edited in place:
// the text with an editor whose "..." button opens the command's dialog,
// the type with a drop-down list of the command types.
#include "prop/pages/commands/base_cmd_page.h"

class CPropCommandBtn : public CBaseCmdPage {
 public:
  CPropCommandBtn() : CBaseCmdPage(141) {}
  // Called by the sheet before it adds the page.
  void SetListMode(int mode);
  int ListMode() const { return m_nMode; }
  const CString& Caption() const { return m_strListCaption; }
  // The record the mode addresses, or null.
  PROP_COMMANDBTN* GetCommandList();
  COMMAND GetCurrentCommand() override;
  int OnAddedToSheet(int index) override;
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void OnNew();
  void OnDelete();
  void OnMove(int step);
  void EditText();
  void EditType();
  void TextEdited(const COMMAND& command);
  void TypeChosen(int index);
  void Changed();

  int m_nMode = 0;
  CString m_strListCaption = u"Commands";
};
