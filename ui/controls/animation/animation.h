#pragma once
// The animation control: hosts one animation object of a kind the
// animation plug-in makes (a meter, a bar ...) and drives it with the
// current value of one model variable. It creates the object by kind name,
// forwards painting, size requests and values to it, and stores it inside
// the screen file through the object's own archive operation.
#include "common/anim_base.h"
#include "common/display_control_records.h"
#include "ui/controls/control.h"

// The plug-in's entries as bound (the slots the property editor reaches
// through the control's record).
struct animation_binding {
  HMODULE module = nullptr;
  void* create = nullptr;      // anim_create_fn
  void* list_names = nullptr;  // anim_list_names_fn
  void* deinit = nullptr;      // anim_deinit_fn
};
animation_binding& AnimationBinding();
// The plug-in's file as this system names it (the application loads
// "AnimkitU.dll" from its own folder).
constexpr char16_t ANIMATION_PLUGIN_FILE[] = u"libAnimkitU.so";
// Binds the entries of `module`, or with null those of the plug-in the
// application loaded at start-up; 1 when a plug-in is bound.
int LoadAnimationLibrary(HMODULE module = nullptr);
// Forgets the binding (the application frees the module).
void UnloadAnimationLibrary();
BOOL IsAnimationLibraryLoaded();

class CAnimControl : public CControl {
  DECLARE_SERIAL(CAnimControl)

 public:
  CAnimControl();
  ~CAnimControl() override;

  // A new animation control placed by the screen editor at `point`:
  // 180 x 180.
  void PlaceAt(CPoint point);
  CAnimBase* GetAnimation() const { return m_anim.pAnimation; }
  // Makes the object of the record's kind when the plug-in can and there
  // is none yet.
  void CreateAnimation();

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"AnimControl"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream&) override {}
  int GetControlType() override { return CTL_ANIMATION; }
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

  PROP_ANIMATION m_anim;

  // Releases the object (the control stays, empty).
  void ReleaseAnimation();
  // A kind draws only its own picture (a meter narrower than the control,
  // a text with no entry for the value draws nothing).
  bool ShowsScreenBeneath() override { return true; }
};
