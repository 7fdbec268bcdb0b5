#pragma once
// The edit box's pages: "Edit Box" (what the box does, its variable, how
// the value is typed and, for values of run files, which run and time) and
// "Advanced" (limits, spin increment, thousands separators, the graph it
// drives).
#include "prop/pages/base_page.h"

struct PROP_EDITBOX;

class CPropEditBox : public CBasePage {
 public:
  CPropEditBox() : CBasePage(145) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  PROP_EDITBOX* Record();
  void ApplyVarTypeRule();
  void ApplyStyleRule();
  void FillParametersForStyle(int style);
  // After a stored change of the value's form: both rules and the control.
  void FormChanged();
};

class CPropEditBoxAdv : public CBasePage {
 public:
  CPropEditBoxAdv() : CBasePage(146) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void ApplyEnabling(const PROP_EDITBOX* record);
  void ChooseLimitParameter(bool minimum);
};
