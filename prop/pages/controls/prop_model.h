#pragma once
// "Model": the model view's sketch view, zoom and scroll bars.
#include "prop/pages/base_page.h"

struct PROP_MODELVIEW;

class CPropModel : public CBasePage {
 public:
  CPropModel() : CBasePage(151) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  PROP_MODELVIEW* Record();
};
