#pragma once
// The slider: a trackbar that sets one model constant (or the engine's
// special time) from its thumb, reads the constant back after every
// change, keeps its linked group at its total, and can show its value in
// a label beside it and draw over the screen's picture.
#include "common/value_control_records.h"
#include "platform/win32/custom_draw.h"
#include "ui/controls/control_text.h"

class CSliderValueLabel;

class CSlider : public CControlText {
  DECLARE_SERIAL(CSlider)

 public:
  CSlider();
  // A slider inserted on a screen at `point`: 100 x 30.
  explicit CSlider(CPoint point);
  ~CSlider() override;

  // The name set and read: the special time, the game constant while a game
  // runs (when set), else the constant.
  CString ActiveParameter();
  // The bound variable's value now (CONTROL_NA when there is none).
  float ModelValue();
  void GetBounds(float* lower, float* upper);
  void ApplyRange();
  int GetPosition();
  void SetPositionFromValue();
  // The thumb moved: its value goes to the model when it changed.
  void OnPositionChanged();
  void ReapplyRangeIfBoundsChanged();
  int CreateValueLabel();
  void UpdateValueLabel();
  void PlaceValueLabel();
  void DeleteValueLabel();
  // The label's text: prefix, the value in the record's format, suffix; a
  // format that is not one floating conversion shows as written.
  CString ValueLabelText();
  void CaptureParentBackground(CDC* dc, BOOL force);
  bool TickMode() const;
  CSliderValueLabel* ValueLabel() { return m_pLabel; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL MoveControl(const CRect& rect, BOOL snap) override;
  void ReleaseBackground() override;
  void DrawOnBackground(CDC* dc) override { CaptureParentBackground(dc, FALSE); }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"Slider"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_SLIDER; }
  void ScaleControl(float fx, float fy) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  BOOL GetSumValue(float* value, CString* variable) override;
  CString GetBoundVariable() override { return m_slider.strParameter; }
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_SLIDER m_slider;
  int m_nSF = 1;

 private:
  LRESULT OnCustomDraw(NMCUSTOMDRAW* draw);
  void DrawTransparentChannel(HDC dc);

  CSliderValueLabel* m_pLabel = nullptr;
  // The screen's picture under the slider.
  CBitmap m_background;
  bool m_bHaveBackground = false;
};

// Set while a slider turns a movement of its thumb into a value.
bool& SliderMoving();
