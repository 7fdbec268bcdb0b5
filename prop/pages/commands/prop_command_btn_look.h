#pragma once
// The command button's look: "Advanced" (frame, flat and rounded drawing,
// caption alignment, hover colours and sound) and "Bitmaps" (the pictures
// of the normal and hover states).
#include "common/colour_dialogs.h"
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
  CDelvoColourPicker m_text;  // 1134
  CDelvoColourPicker m_back;  // 1441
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
  CDelvoColourPicker m_default;  // 1451
  CDelvoColourPicker m_hover;    // 1452
};
