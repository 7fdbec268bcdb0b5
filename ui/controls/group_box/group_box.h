#pragma once
// The group box: an etched rectangle with a caption. At run time its
// window is hidden and the screen view draws it onto the screen's
// background; in design mode its own window draws it.
#include "ui/controls/control_text.h"

class CGroupBox : public CControlText {
  DECLARE_SERIAL(CGroupBox)

 public:
  CGroupBox();
  ~CGroupBox() override;

  // A new group box placed by the screen editor at `point`: 200 x 150,
  // "Group Box".
  void PlaceAt(CPoint point);
  // Draws the box: into its own window in design mode, else (the window
  // hidden) at the control's place in the screen view's `dc`.
  void DrawGroupBox(CDC* dc);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"GroupBox"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void DrawOnBackground(CDC* dc) override { DrawGroupBox(dc); }
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_GROUPBOX; }
  BOOL IsSelectableAt(CPoint point) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  // In design mode its window draws the box's lines and caption only.
  bool ShowsScreenBeneath() override { return true; }
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Repaints the caption's band of the screen and the box.
  void RepaintCaptionBand();
  // What the caption band shows: its text and whether it is greyed.
  CString CaptionShown();
  // The caption band as last painted, so that a refresh (a run refreshes
  // every control at every step) paints it only when it changed.
  CString m_strCaptionPainted;
  bool m_bCaptionPainted = false;
};
