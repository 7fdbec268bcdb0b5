#include "ui/controls/control_notify.h"

#include <vector>

#include "platform/loader/loader.h"
#include "platform/win32/menus.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/core/delvo_resources.h"

namespace {

void NotifyDocument(CControlDocument* doc, CControl* sender, int filter) {
  CControlsArray& list = doc->Controls();
  // A receiver may not add or remove controls: walk by index and check the
  // bound each time.
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    if (c == sender) continue;
    if (filter != 0 && c->GetControlType() != filter) continue;
    c->UpdateOthers(NOTIFY_REFRESH_SELF);
  }
}

}  // namespace

int NotifyAllControls(CControl* sender, int code, int filter, CControlDocument* doc, CControlView* view) {
  if (code != NOTIFY_VALUE_CHANGED && code != NOTIFY_REFRESH_ALL) return 1;
  if (!doc) {
    CControlView* v = view ? view : CControlView::GetMainView();
    doc = v ? v->GetScreenDoc() : nullptr;
  }
  control_globals& g = ControlGlobals();
  g.range_warning = 0;
  if (doc) NotifyDocument(doc, sender, filter);
  // The mini screens hear of it as a value change, whatever the code.
  for (CControlDocument* mini : MiniScreenDocs())
    if (mini != doc) NotifyDocument(mini, sender, filter);
  g.range_warning = 0;
  return 1;
}

int RebalanceSumGroup(CControl* changed, BOOL is_owner) {
  CControlDocument* doc = GetControlDocument(changed);
  CControl* owner = changed;
  if (!is_owner) {
    owner = doc ? doc->FindControlOnAnyScreen(changed->m_prop.nSumOwnerID) : nullptr;
    if (!owner) return -1;
  }
  if (owner->m_prop.arrSumGroup.IsEmpty()) return 1;

  std::vector<CControl*> members;
  for (INT_PTR i = 0; i < owner->m_prop.arrSumGroup.GetSize(); ++i)
    if (CControl* c = doc ? doc->FindControlOnAnyScreen(owner->m_prop.arrSumGroup[i]) : nullptr) members.push_back(c);
  members.push_back(owner);

  float changed_value = 0.0f;
  CString unused;
  changed->GetSumValue(&changed_value, &unused);
  float sum = 0.0f;
  int others = 0;  // sliders other than the changed control
  for (CControl* m : members) {
    float v = 0.0f;
    CString var;
    if (!m->GetSumValue(&v, &var)) continue;
    sum += v;
    if (m != changed) ++others;
  }
  float dummy = 0.0f;
  if (owner->GetSumValue(&dummy, &unused)) sum -= changed_value;
  const float remainder = owner->m_prop.fSumLimit - changed_value;

  for (CControl* m : members) {
    float v = 0.0f;
    CString var;
    if (m->GetSumValue(&v, &var) && m != changed) {
      float next;
      if (sum == 0.0f) {
        // Shared equally among the other sliders found; with none there is
        // nobody to take a share.
        if (others == 0) continue;
        next = remainder / static_cast<float>(others);
      } else {
        next = v / sum * remainder;
      }
      SetModelValue(changed, var, next, TRUE);
    }
  }
  for (CControl* m : members) m->UpdateOthers(NOTIFY_REFRESH_SELF);
  return 1;
}

void LinkSumGroups(CControlDocument* doc, CControlsArray* list) {
  if (!doc || !list) return;
  for (INT_PTR i = 0; i < list->GetSize(); ++i) {
    CControl* owner = list->GetAt(i);
    if (owner->m_prop.nSumMode != 2) continue;
    for (INT_PTR k = 0; k < owner->m_prop.arrSumGroup.GetSize(); ++k) {
      CControl* member = doc->FindControlOnAnyScreen(owner->m_prop.arrSumGroup[k]);
      if (!member) continue;
      member->m_prop.nSumOwnerID = owner->nControlID;
      member->m_prop.nSumMode = 3;
    }
  }
}

int AppendSubscriptRanges(CString* name, const CString& text) {
  const int bracket = text.Find(u'[');
  const CString base = bracket > 0 ? text.Left(bracket) : text;
  if (HasSubscriptElement(base, text)) {
    *name = text;
    return 0;
  }
  CTrevikVarAttrib attrib(-1, text, 8);
  const int answer = ControlServices().EngineOperation(12, &attrib);
  if (answer == 1 && attrib.arrItems.GetSize() > 0 && attrib.arrItems[0].CompareNoCase(text) != 0)
    *name = text + attrib.arrItems[0];
  return answer;
}

void ShowControlMenu(CPoint point, CWnd* window) {
  HMENU menu = LoadMenuW(DelvoResourceModule(), MAKEINTRESOURCEW(130));
  if (!menu) return;
  CControlView* view = nullptr;
  if (window && window->GetSafeHwnd()) view = dynamic_cast<CControlView*>(window->GetParent());
  if (!view) view = CControlView::GetMainView();
  CControlView::SetMenuCommandView(view);
  CWnd* main = ControlServices().MainWindow();
  HWND owner = main ? main->GetSafeHwnd() : (view ? view->GetSafeHwnd() : nullptr);
  const UINT command = static_cast<UINT>(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x,
                                                        point.y, 0, owner, nullptr));
  DestroyMenu(menu);
  // The focus goes back before the command runs: a command that shows a
  // window (the property sheet) must keep it, and the commands act on the
  // control that has the focus.
  if (window && window->GetSafeHwnd()) window->SetFocus();
  // The owner would get the choice as a posted command; the view that
  // carries the menu's commands out gets it directly.
  if (command && view && view->GetSafeHwnd()) view->SendMessage(WM_COMMAND, command, 0);
}
