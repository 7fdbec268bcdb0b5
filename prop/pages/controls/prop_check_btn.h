#pragma once
// "Check Button": the variables the check button sets, or its toggling of
// the project's work-in-progress state with its ID number.
#include "prop/pages/base_page.h"

struct PROP_CHECKBUTTON;

class CPropCheckBtn : public CBasePage {
 public:
  CPropCheckBtn() : CBasePage(140) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void UpdateEnabling();
  PROP_CHECKBUTTON* Record();
};
