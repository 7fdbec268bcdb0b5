#pragma once
// "Radio Button": the value the radio button writes and the variables it
// writes it to.
#include "prop/pages/base_page.h"

struct PROP_RADIOBTN;

class CPropRadioBtn : public CBasePage {
 public:
  CPropRadioBtn() : CBasePage(153) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  PROP_RADIOBTN* Record();
  float m_fValue = 0.0f;
};
