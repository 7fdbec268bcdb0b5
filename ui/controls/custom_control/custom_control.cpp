/*
 * Hosts drawing objects made by an add-on library inside a control. The library's entry points sit
 * in one shared binding, which is renewed when the application's module changes; RegisterInGroup
 * uses it to create the object from the kind name. From then on UpdateOthers feeds the object
 * model values, WindowProc passes it mouse input and painting, and CustomValueCallback brings its
 * values back to the model. The control owns its object and gives it up through Release.
 */
#include "ui/controls/custom_control/custom_control.h"

#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/hosted_content.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"

IMPLEMENT_SERIAL(CCustomControl, CControl, VERSIONABLE_SCHEMA | 20)

namespace {
void FollowApplication() {
  // Reloads only for a module that is present and different; when the application has none, the
  // current binding stays.
  const HMODULE loaded = DelvoCustomModule();
  if (loaded && loaded != CustomBinding().module) LoadCustomLibrary(loaded);
}
}  // namespace

custom_binding& CustomBinding() {
  // One static object keeps its address through every reload, so the pointers to its fields held
  // by the controls stay valid and see the new entry points.
  static custom_binding binding;
  return binding;
}

int LoadCustomLibrary(HMODULE module) {
  // Clears the old entry points first, so a failed load leaves an empty binding rather than a
  // stale one.
  UnloadCustomLibrary();
  if (!module) module = DelvoCustomModule();
  if (!module) return 0;
  custom_binding& b = CustomBinding();
  b.module = module;
  if (auto init = reinterpret_cast<custom_init_fn>(GetProcAddress(module, "Dll_Init")))
    init(DelvoPluginCommandProc, CustomValueCallback);
  // A missing export gives null: the library then counts as loaded, but RegisterInGroup makes no
  // object.
  b.create = reinterpret_cast<void*>(GetProcAddress(module, "Dll_CreateCustom"));
  b.list_names = reinterpret_cast<void*>(GetProcAddress(module, "Dll_ListNames"));
  return 1;
}

void UnloadCustomLibrary() { CustomBinding() = custom_binding(); }

BOOL IsCustomLibraryLoaded() {
  FollowApplication();
  return CustomBinding().module ? TRUE : FALSE;
}

void CustomValueCallback(const char16_t* name, float value, CControl* control) {
  SetModelValue(control, CString(name ? name : u""), value, FALSE);
  // The qualified call skips this class's own UpdateOthers, which would feed the value straight
  // back into the object that reported it.
  if (control) control->CControl::UpdateOthers(NOTIFY_VALUE_CHANGED);
}

CCustomControl::CCustomControl() { ResetDefaults(); }

CCustomControl::~CCustomControl() { ReleaseObject(); }

void CCustomControl::ReleaseObject() {
  if (GetObject()) GetObject()->Release();
  m_custom.pCustom = nullptr;
}

void CCustomControl::ResetDefaults() {
  CControl::ResetDefaults();
  // Has to come before m_custom is overwritten, or the only pointer to the object would be lost.
  ReleaseObject();
  m_custom = PROP_CUSTOM();
  m_custom.ppfnCreate = &CustomBinding().create;
  m_custom.ppfnListNames = &CustomBinding().list_names;
  m_prop.pTypeData = &m_custom;
  ReadUpdateOthersDefault(u"customctrl", 0);
}

void CCustomControl::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 150;
  nHeight = 100;
}

BOOL CCustomControl::CreateControlWindow(CWnd* parent, const char16_t*) {
  // Returns -1 rather than 0, so callers must compare with TRUE.
  if (!IsCustomLibraryLoaded()) return -1;
  return CControl::CreateControlWindow(parent, nullptr);
}

void CCustomControl::RegisterInGroup() {
  CControl::RegisterInGroup();
  FollowApplication();
  // An existing object is kept, so repeated calls are harmless to its state. The kind must be set
  // beforehand, as it decides what is created.
  if (!m_custom.pCustom && CustomBinding().create)
    m_custom.pCustom = reinterpret_cast<custom_create_fn>(CustomBinding().create)(m_custom.strKind.GetString(), this);
}

void CCustomControl::ApplyStyles(BOOL quiet) {
  CControl::ApplyStyles(quiet);
  if (GetSafeHwnd()) Invalidate();
}

void CCustomControl::RefreshAfterInput() {
  CControl::UpdateOthers(NOTIFY_VALUE_CHANGED);
  if (GetSafeHwnd()) Invalidate();
}

int CCustomControl::UpdateOthers(int) {
  CCustomBase* object = GetObject();
  if (!object) return 0;
  CStringArray names;
  object->ListVariables(&names);
  // The object draws only what it is given: without a value there is
  // nothing new to draw (a run refreshes every control at every step).
  bool given = false;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    // CONTROL_NA marks "no value": it stays in place when the lookup finds nothing, and the name
    // is then passed over.
    float value = CONTROL_NA;
    GetValueWithReferences(names[i], &value);
    if (value == CONTROL_NA || !GetSafeHwnd()) continue;
    object->SetValue(&value);
    given = true;
  }
  // One immediate redraw after the loop covers all the values given.
  if (given) RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return 0;
}

void CCustomControl::SizeToContent() {
  CCustomBase* object = GetObject();
  if (!object) return;
  int w = 0, h = 0;
  object->GetSize(&w, &h);
  TakeHostedObjectSize(this, w, h);
}

void CCustomControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CCustomControl*>(target)) {
    t->m_custom.ppfnCreate = m_custom.ppfnCreate;
    t->m_custom.ppfnListNames = m_custom.ppfnListNames;
    t->m_custom.strKind = m_custom.strKind;
    t->ReleaseObject();
    // Each control needs its own copy, because each releases its object by itself.
    t->m_custom.pCustom = GetObject() ? GetObject()->Clone() : nullptr;
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

LRESULT CCustomControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  CCustomBase* object = GetObject();
  // A filter result of 1 lets the message go on; any other result ends it with 0. Without an
  // object, or while disabled, the filter is not asked.
  if (!object || IsDisabledForInput() || object->FilterMessage(message, wparam, lparam) == 1) {
    if (object && !IsDisabledForInput()) {
      // The casts keep the sign: a drag ten pixels past the left edge arrives as 65526 and becomes
      // -10.
      const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
      if (message == WM_LBUTTONUP) {
        object->OnLButtonUp(x, y);
        RefreshAfterInput();
      } else if (message == WM_MOUSEMOVE && (wparam & MK_LBUTTON)) {
        object->OnMouseMove(x, y);
        RefreshAfterInput();
      }
    }
    if (message == WM_PAINT) {
      // Created even without an object, since it validates the area; otherwise Windows would keep
      // sending WM_PAINT.
      CPaintDC dc(this);
      if (object) object->Draw(&dc, this);
      return 0;
    }
    return CControl::WindowProc(message, wparam, lparam);
  }
  return 0;
}

void CCustomControl::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_custom.strKind;
    if (GetObject()) {
      GetObject()->Serialize(ar);
    } else {
      WriteNoObjectMarker(ar);
    }
    return;
  }
  if (m_prop.nFileVersion < 20) return;
  ar >> m_custom.strKind;
  // Creates the object from the kind just read, so that it exists before its own data is loaded.
  RegisterInGroup();
  // Saved where no object could be made: the new object keeps its defaults.
  if (GetObject()) {
    if (!SkipNoObjectMarker(ar)) GetObject()->Serialize(ar);
    return;
  }
  ReadNoObjectMarker(ar);
}
