/*
 * Hosts plug-in objects in controls. The plug-in's entries are looked up by name into one shared
 * binding, and a control makes its object from its kind name through that binding when it is
 * registered in its group, which loading from an archive also does. Painting, sizing, values,
 * copying and storing are then passed to the object if there is one. A set of living controls lets
 * the application release all objects through a hook, which has to happen while the plug-in's code
 * is still loaded.
 */
#include "ui/controls/animation/animation.h"

#include <set>

#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/hosted_content.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"

IMPLEMENT_SERIAL(CAnimControl, CControl, VERSIONABLE_SCHEMA | 20)

namespace {

// The controls alive, so that their objects can go before the plug-in does.
std::set<CAnimControl*>& live_controls() {
  static std::set<CAnimControl*> controls;
  return controls;
}

void release_every_animation() {
  // ReleaseAnimation empties a control but leaves it in the set, so the loop's iterator stays
  // valid.
  for (CAnimControl* c : live_controls()) c->ReleaseAnimation();
}

// The comma expression installs the hook during static initialization; the bool only gives that
// assignment a place to run.
const bool release_seam = (DelvoReleaseAnimations = release_every_animation, true);

// The binding follows the application's module: a module freed at exit
// (or never loaded) leaves no entry behind.
void FollowApplication() {
  animation_binding& b = AnimationBinding();
  const HMODULE loaded = DelvoAnimationModule();
  if (loaded && loaded != b.module) LoadAnimationLibrary(loaded);
}
}  // namespace

animation_binding& AnimationBinding() {
  static animation_binding binding;
  return binding;
}

int LoadAnimationLibrary(HMODULE module) {
  // The old entries go first, so a call that finds no module leaves nothing bound.
  UnloadAnimationLibrary();
  if (!module) module = DelvoAnimationModule();
  if (!module) return 0;
  animation_binding& b = AnimationBinding();
  b.module = module;
  b.create = reinterpret_cast<void*>(GetProcAddress(module, "ANIM_Dll_CreateAnimation"));
  b.list_names = reinterpret_cast<void*>(GetProcAddress(module, "ANIM_Dll_ListNames"));
  b.deinit = reinterpret_cast<void*>(GetProcAddress(module, "ANIM_Dll_DeInit"));
  // Says that a module is bound, not that every entry was found: GetProcAddress gives null for a
  // missing one, and CreateAnimation tests create itself.
  return 1;
}

// Clears the fields in place. Control records hold the addresses of create and list_names, so they
// see null at once and see the new entries after the next load.
void UnloadAnimationLibrary() { AnimationBinding() = animation_binding(); }

BOOL IsAnimationLibraryLoaded() {
  FollowApplication();
  return AnimationBinding().module ? TRUE : FALSE;
}

CAnimControl::CAnimControl() {
  (void)release_seam;
  live_controls().insert(this);
  ResetDefaults();
}

CAnimControl::~CAnimControl() {
  ReleaseAnimation();
  live_controls().erase(this);
}

void CAnimControl::ReleaseAnimation() {
  if (m_anim.pAnimation) m_anim.pAnimation->Release();
  // The null makes a second call harmless, as when the hook has run before the destructor.
  m_anim.pAnimation = nullptr;
}

void CAnimControl::ResetDefaults() {
  CControl::ResetDefaults();
  // Must come before the record is overwritten, or the only pointer to the object would be lost.
  ReleaseAnimation();
  m_anim = PROP_ANIMATION();
  m_anim.ppfnCreate = &AnimationBinding().create;
  m_anim.ppfnListNames = &AnimationBinding().list_names;
  m_prop.pTypeData = &m_anim;
}

void CAnimControl::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = nHeight = 180;
}

void CAnimControl::CreateAnimation() {
  FollowApplication();
  // An existing object is kept even if strKind has changed since; release it first to get one of
  // the new kind.
  if (m_anim.pAnimation || !AnimationBinding().create) return;
  auto create = reinterpret_cast<anim_create_fn>(AnimationBinding().create);
  m_anim.pAnimation = create(m_anim.strKind.GetString());
}

BOOL CAnimControl::CreateControlWindow(CWnd* parent, const char16_t*) {
  if (!IsAnimationLibraryLoaded()) return -1;
  return CControl::CreateControlWindow(parent, nullptr);
}

void CAnimControl::RegisterInGroup() {
  CControl::RegisterInGroup();
  CreateAnimation();
  m_prop.dwStyleEx &= ~static_cast<DWORD>(WS_EX_TRANSPARENT);
}

void CAnimControl::ApplyStyles(BOOL quiet) {
  CControl::ApplyStyles(quiet);
  if (GetSafeHwnd()) Invalidate();
}

int CAnimControl::UpdateOthers(int) {
  // Starts as the "no value" mark, so a variable that yields nothing leaves the picture as it was
  // and returns 0.
  float value = CONTROL_NA;
  GetValueWithReferences(m_anim.strVariable, &value);
  if (value == CONTROL_NA || !m_anim.pAnimation) return 0;
  m_anim.pAnimation->SetValue(value, &m_anim.strVariable);
  // RDW_UPDATENOW paints before the call returns instead of waiting for the message queue.
  RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return 1;
}

void CAnimControl::SizeToContent() {
  if (!m_anim.pAnimation) return;
  // A kind that reports no size leaves the control's own.
  int w = nWidth, h = nHeight;
  m_anim.pAnimation->GetSize(&w, &h);
  TakeHostedObjectSize(this, w, h);
}

void CAnimControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CAnimControl*>(target)) {
    t->m_anim.ppfnCreate = m_anim.ppfnCreate;
    t->m_anim.ppfnListNames = m_anim.ppfnListNames;
    t->m_anim.strVariable = m_anim.strVariable;
    t->m_anim.strKind = m_anim.strKind;
    if (t->m_anim.pAnimation) t->m_anim.pAnimation->Release();
    // The target gets an object of its own, since each control releases the one it holds.
    t->m_anim.pAnimation = m_anim.pAnimation ? m_anim.pAnimation->Clone(nullptr) : nullptr;
  }
  CControl::CopyProperties(target, offset, dx, dy);
}

LRESULT CAnimControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    // Constructed even without an object: it validates the update region, and without that
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (m_anim.pAnimation) m_anim.pAnimation->Draw(&dc, this);
    return 0;
  }
  return CControl::WindowProc(message, wparam, lparam);
}

void CAnimControl::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_anim.strVariable << m_anim.strKind;
    if (m_anim.pAnimation) {
      m_anim.pAnimation->Serialize(ar);
    } else {
      // Takes the place of the object's data, so that loading can tell that none follows.
      WriteNoObjectMarker(ar);
    }
    return;
  }
  // Files up to version 19 hold none of these fields; reading on would consume data that belongs
  // to what comes next.
  if (m_prop.nFileVersion <= 19) return;
  ar >> m_anim.strVariable >> m_anim.strKind;
  // Makes the object through CreateAnimation, so it must run after strKind is read and before the
  // object's own data.
  RegisterInGroup();
  // Saved where no object could be made: the new object keeps its defaults.
  if (m_anim.pAnimation) {
    if (!SkipNoObjectMarker(ar)) m_anim.pAnimation->Serialize(ar);
    return;
  }
  // The object's data has no length: without an object to read it the rest
  // of the screen cannot be found. The screen is not opened (and so never
  // saved over), and the user learns what it needs.
  if (!SkipNoObjectMarker(ar)) {
    CString why;
    if (!IsAnimationLibraryLoaded())
      why.Format(u"It holds an animation control (%s), which needs the animation plug-in %s, and the plug-in is "
                 u"not loaded.",
                 m_anim.strKind.GetString(), ANIMATION_PLUGIN_FILE);
    else
      why.Format(u"It holds an animation control of the kind \"%s\", which the animation plug-in does not know.",
                 m_anim.strKind.GetString());
    SetScreenReadProblem(why);
    ReadNoObjectMarker(ar);
  }
}
