#pragma once
// "Static Text": the text of a text control, its alignment, and whether it
// is a key of the project's string table.
#include "prop/pages/base_page.h"

class CPropStaticText : public CBasePage {
 public:
  CPropStaticText() : CBasePage(161) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};
