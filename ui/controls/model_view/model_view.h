#pragma once
// The model view: one view of the loaded model's sketch, drawn by the
// engine into the control's window. The control keeps which view is shown,
// the zoom and the scroll-bar setting, asks the engine to show that view,
// and passes the view commands of buttons and lists on to the engine.
#include "common/display_control_records.h"
#include "common/control_records.h"
#include "ui/controls/control.h"

class CControlDocument;

class CModel : public CControl {
  DECLARE_SERIAL(CModel)

 public:
  CModel();
  ~CModel() override;

  // A new model view placed by the screen editor at `point`: 250 x 200.
  void PlaceAt(CPoint point);
  // Shows the view in the control's window (engine operation 10).
  void Refresh();
  // View `index` counted from 0: 1, or 0 for an index below 0.
  int SelectView(int index);
  // One view forward or back, clamped with a message at either end: 1
  // when the view changed.
  int StepView(BOOL forward);
  // Zoom by 20 in or out, clamped to 20..300 with a message: 1 when it
  // changed within the limits.
  int StepZoom(BOOL in);
  // More or fewer hidden variables shown.
  void ShowHidden(BOOL more);
  // A command of the View kind on the model view it names in `doc`.
  static int ExecuteViewCommand(const COMMAND& command, CControlDocument* doc);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"ModelView"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream&) override {}
  CString GetControlText() override;
  int GetControlType() override { return CTL_MODELVIEW; }
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_MODELVIEW m_view;

 private:
  // A sketch tool command into the control's window.
  void SendToolCommand(const char16_t* command);
};

// Every model view of the current screen shows its view again.
void RefreshModelViews();
