#include "ui/screens/screen_network.h"

// The control list's array serializes its elements: clang instantiates that
// with the class, so the control's own header comes first.
#include "ui/controls/control.h"
#include "ui/core/network_messages.h"
#include "ui/screens/screen_view.h"

void InstallScreenNetworkActions(CScreenView* view) {
  network_screen_actions& actions = NetworkScreenActions();
  actions.has_document = [view] {
    return !view->GetScreenDoc()->GetPathName().IsEmpty() || !view->GetScreenDoc()->GetTitle().IsEmpty();
  };
  actions.screen = [view](int kind, const NETWORK_MESSAGE& m) {
    switch (kind) {
      case 11: view->ReloadLinkedContent(); break;
      case 13: view->RefreshStaticForms(); break;
      case 14:
        // A picture of that name changed: the background is loaded again.
        if (m.strName.CompareNoCase(view->GetScreenDoc()->GetScreenSettings()->strBitmapFile) == 0) {
          view->m_background.DeleteObject();
          if (view->GetSafeHwnd()) view->Invalidate(TRUE);
        }
        break;
      case 30:
      case 36:
      case 42: view->RefreshAfterRun(TRUE); break;
      case 39:
      case 52: {
        float value = m.fValue;
        CString name = m.strName;
        view->NotifyNetworkUpdate(&name, &value);
        break;
      }
      default: break;
    }
  };
}

void RemoveScreenNetworkActions() {
  network_screen_actions& actions = NetworkScreenActions();
  actions.has_document = nullptr;
  actions.screen = nullptr;
}
