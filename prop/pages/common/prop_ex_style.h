#pragma once
// "Extended Styles": the control's client edge, static edge and modal
// frame bits.
#include "prop/pages/base_page.h"

class CPropExStyle : public CBasePage {
 public:
  CPropExStyle() : CBasePage(139) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
};
