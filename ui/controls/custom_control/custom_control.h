#pragma once
// The custom control: hosts an object made by the customer's optional
// extension library, which paints the control, takes its mouse input,
// filters its messages, stores its data in the screen file and receives
// the values of the model variables it names; it sets model values back
// through CustomValueCallback. Without the library a custom control has no
// window, no object and ignores values and clicks.
#include "common/custom_base.h"
#include "common/display_control_records.h"
#include "ui/controls/control.h"

struct custom_binding {
  HMODULE module = nullptr;
  void* create = nullptr;      // CCustomBase* (*)(const char16_t* kind, CControl* control)
  void* list_names = nullptr;  // int (*)(CStringArray* names)
};
custom_binding& CustomBinding();
// Binds `module` (null: the library the application loaded), calling its
// Dll_Init with CommandProc and CustomValueCallback; 1 when bound.
int LoadCustomLibrary(HMODULE module = nullptr);
void UnloadCustomLibrary();
BOOL IsCustomLibraryLoaded();
// What the library's objects call to set a model value; with a control,
// the other controls hear of it when that control tells others.
void CustomValueCallback(const char16_t* name, float value, CControl* control);

class CCustomControl : public CControl {
  DECLARE_SERIAL(CCustomControl)

 public:
  CCustomControl();
  ~CCustomControl() override;

  // A new custom control placed by the screen editor at `point`: 150 x 100.
  void PlaceAt(CPoint point);
  CCustomBase* GetObject() const { return static_cast<CCustomBase*>(m_custom.pCustom); }
  // The base's notification after input, then a repaint.
  void RefreshAfterInput();

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"CustomControl"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream&) override {}
  int GetControlType() override { return CTL_CUSTOM; }
  void SizeToContent() override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_CUSTOM m_custom;

 private:
  void ReleaseObject();
};
