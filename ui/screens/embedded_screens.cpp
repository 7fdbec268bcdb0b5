// Screens embedded in static frame controls: the frames open, close,
// scale and switch them through hooks the controls declare, filled here
// from the mini-screen manager (the controls stand below the screens).
#include "ui/controls/static_frame/static_frame.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

namespace {

CWnd* OpenEmbedded(CStaticFrame* host, const CString& name, const CRect& rect) {
  if (!host->GetSafeHwnd() || name.IsEmpty()) return nullptr;
  CMiniFrame* frame = GetMiniScreenManager()->OpenMiniScreen(name, 0, host, 1, &rect);
  if (!frame) return nullptr;
  frame->SetEmbeddedIn(host);
  frame->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
  // Marks and saves of the embedded screen go to the screen that holds
  // the frame (the main screen's only when the frame has no view).
  auto* view = dynamic_cast<CScreenView*>(host->GetParentWindow());
  if (!view) view = CScreenView::Main();
  if (view) frame->GetScreenDoc()->m_pOuterDocument = view->GetScreenDoc();
  return frame;
}

void CloseEmbedded(CWnd* frame) {
  auto* f = static_cast<CMiniFrame*>(frame);
  GetMiniScreenManager()->RemoveFrame(f);
  // The frame deletes itself with its window.
  if (::IsWindow(f->GetSafeHwnd())) f->DestroyWindow();
}

void SetEmbeddedDesign(CWnd* frame, BOOL design) {
  auto* f = static_cast<CMiniFrame*>(frame);
  if (f->GetSafeHwnd()) f->EnableWindow(!design);
}

void ScaleEmbedded(CWnd* frame, float, float) {
  auto* f = static_cast<CMiniFrame*>(frame);
  if (f->GetMiniView()->GetSafeHwnd()) f->GetMiniView()->ApplyScaleFactors();
}

CSize EmbeddedPageSize(CWnd* frame) {
  const CRect r = static_cast<CMiniFrame*>(frame)->GetScreenDoc()->m_rectWindow;
  return CSize(r.Width(), r.Height());
}

}  // namespace

void FillEmbeddedScreenHooks() {
  embedded_screen_hooks& hooks = EmbeddedScreenHooks();
  hooks.open = OpenEmbedded;
  hooks.close = CloseEmbedded;
  hooks.set_design = SetEmbeddedDesign;
  hooks.scale = ScaleEmbedded;
  hooks.page_size = EmbeddedPageSize;
}
