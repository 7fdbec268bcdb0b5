#pragma once
// The two "Linked Controls" pages. A screen's page edits its list of
// controls borrowed from other screens (screen file, control id), two
// parallel lists edited in place. A slider's page links other sliders of
// its screen to it as their master, with a limit on their sum.
#include "prop/pages/commands/base_cmd_page.h"

class CPropScreenLinkedCtrls : public CBaseCmdPage {
 public:
  CPropScreenLinkedCtrls() : CBaseCmdPage(539) {}
  void LoadFromRecord() override;
  // The current entry as a Linked Control command (id, screen file).
  COMMAND GetCurrentCommand() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void Changed();
  void OnNew();
  void OnDelete();
  void OnMove(int step);
  void EditScreen();
  void EditId();
  // Row `row` of both lists rewritten from the record.
  void RewriteRow(int row);
};

class CPropControlLink : public CBasePage {
 public:
  CPropControlLink() : CBasePage(535) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void EnableControls();
  void Link(int id);
  void Unlink(int id);
  void OnSelectionChanged();
  void OnRemoveAll();
  HWND List() const { return ::GetDlgItem(m_hWnd, 1332); }
  int RowId(int row) const;
};
