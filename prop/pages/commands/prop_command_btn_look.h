#pragma once
// The command button's look: "Advanced" (frame, flat and rounded drawing,
// caption alignment, hover colours and sound) and "Bitmaps" (the pictures
// of the normal and hover states).
#include "platform/colour_picker/colour_picker.h"
#include "prop/pages/base_page.h"

class CPropCommandBtnAdv : public CBasePage {
 public:
  CPropCommandBtnAdv() : CBasePage(142) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  virtual void UpdateControlStates();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  CColourPicker m_text;  // 1134
  CColourPicker m_back;  // 1441
};

class CPropCommandBtnBitmaps : public CBasePage {
 public:
  CPropCommandBtnBitmaps() : CBasePage(547) {}
  BOOL OnInitDialog() override;
  void LoadFromRecord() override;
  virtual void UpdateControlStates();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;

 private:
  CColourPicker m_default;  // 1451
  CColourPicker m_hover;    // 1452
};
