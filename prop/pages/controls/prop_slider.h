#pragma once
// The slider's pages: "Slider" (its parameter, range, ticks and layout)
// and "Value" (how it shows its value as text).
#include "prop/pages/base_page.h"

struct PROP_SLIDER;

class CPropSlider : public CBasePage {
 public:
  CPropSlider() : CBasePage(159) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  virtual void UpdateControls();

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  PROP_SLIDER* Record();
  void ChooseRangeParameter(bool minimum);
};

class CPropSliderValue : public CBasePage {
 public:
  CPropSliderValue() : CBasePage(552) {}
  void LoadFromRecord() override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void UpdateEnabling();
};
