#pragma once
// "Static Frame": whether a frame control draws a plain frame, a picture of
// the project or a mini screen, and how it is filled.
#include "common/colour_dialogs.h"
#include "prop/pages/base_page.h"

class CPropStaticFrame : public CBasePage {
 public:
  CPropStaticFrame() : CBasePage(160) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  virtual void UpdateControls();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The low byte of the frame's style: a picture, and a plain grey frame.
  static constexpr DWORD picture_style = 14;
  static constexpr DWORD frame_style = 8;
  static constexpr DWORD sunken_bit = 0x1000;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  void FillNames();
  CDelvoColourPicker m_picker;
};
