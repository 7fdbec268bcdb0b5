// The view's listings for the property editor and the project: the
// controls of a screen file, the controls of the shown screens by
// category, and the navigation back through the history.
#include <memory>
#include <vector>

#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_view.h"

namespace {

// The label of a screen file's control in the listing, by its type.
CString listing_line(CControl* control) {
  int type = control->GetControlType();
  if (type == CTL_DELVOGRAPH) type = CTL_GRAPH;
  if (type == CTL_SCREEN2) type = CTL_SCREEN;
  const char16_t* label = ControlTypeLabel(type);
  if (type == CTL_TABLE) label = u"Table Control, %d";
  else if (!*label) label = u"Control, %d";
  CString line;
  line.Format(label, control->nControlID);
  return line;
}

// What a category tells when the screens hold none of its controls.
const char16_t* none_message(int category) {
  switch (category) {
    case 0: return u"No graphs are available";
    case 1: return u"No Trevik tools on screen";
    case 2: return u"No multimedia controls on screen";
    case 3: return u"No model views on screen";
    case 6: return nullptr;
    case 9: return u"No Delvo tables on screen";
    default: return u"No relevant controls on screen.";
  }
}

bool in_category(int category, int type) {
  switch (category) {
    case 0: return type == CTL_GRAPH || type == CTL_DELVOGRAPH;
    case 1: return type == CTL_TREVIKTOOL;
    case 2: return type == CTL_MULTIMEDIA;
    case 3: return type == CTL_MODELVIEW;
    case 4: return type == CTL_MODELVIEW || type == CTL_TREVIKTOOL || type == CTL_GRAPH || type == CTL_DELVOGRAPH;
    case 5: return type == CTL_STATICFRAME;
    case 6: return type == CTL_SLIDER;
    case 8: return true;
    case 9: return type == CTL_TABLE;
    default: return false;
  }
}

}  // namespace

CWnd* ListingTarget(GENERALCONTAINER* container) {
  auto* target = container ? static_cast<CWnd*>(container->pName) : nullptr;
  return target && target->GetSafeHwnd() ? target : nullptr;
}

int CScreenView::ListControlsOfScreenFile(const CString& name, CWnd* list) {
  auto doc = std::make_unique<CScreenDoc>();
  if (doc->OpenScreenByName(name, 0) != 1) return 1;
  CControlsArray& controls = doc->Controls();
  for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
    const CString line = listing_line(controls[i]);
    if (list && list->GetSafeHwnd()) list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
  }
  return 1;
}

int CScreenView::FillControlComboByKind(int category, GENERALCONTAINER* container) {
  // The string variables are the project's to list.
  if (category == 7) return ControlServices().CommandProc(104, 136, container);
  CWnd* target = ListingTarget(container);
  if (!target) return 1;
  CControlsArray& controls = m_doc.Controls();
  for (INT_PTR i = 0; i < controls.GetSize(); ++i) {
    CControl* c = controls[i];
    if (!in_category(category, c->GetControlType())) continue;
    CString text;
    if (category == 6) {
      text.Format(u"%s, %d", c->GetBoundVariable().GetString(), c->nControlID);
      const LRESULT at = target->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
      if (at >= 0) target->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(c->nControlID));
      continue;
    }
    if (category == 8)
      text.Format(u"%s: %s, %d", c->GetTypeName().GetString(), c->GetControlText().GetString(), c->nSourceID);
    else
      text.Format(u"%s, %d", c->GetControlText().GetString(), c->nControlID);
    target->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  GetMiniScreenManager()->FillControlCombo(category, container);
  // Sliders go to a list box; everything else to a combo box.
  const bool list_box = category == 6;
  if (target->SendMessage(list_box ? LB_GETCOUNT : CB_GETCOUNT, 0, 0) > 0) {
    target->SendMessage(list_box ? LB_SETCURSEL : CB_SETCURSEL, 0, 0);
  } else if (const char16_t* message = none_message(category)) {
    ControlServices().MessageBox(message, u"", MB_OK);
  }
  return 1;
}

namespace {

// Opens the newest name of `history` (taken off it) with CommandProc code 2
// and `sub_code` (4 back, 3 forward); 1.
int navigate(std::vector<CString>& history, int sub_code) {
  if (history.empty()) return 1;
  const CString name = history.back();
  history.pop_back();
  ControlServices().CommandProc(2, sub_code, const_cast<char16_t*>(name.GetString()));
  return 1;
}

}  // namespace

int CScreenView::OnNavigateBack() { return navigate(m_back, 4); }

int CScreenView::OnNavigateForward() { return navigate(m_forward, 3); }

BOOL CScreenView::CanNavigate(BOOL back) {
  const std::vector<CString>& history = back ? m_back : m_forward;
  return !history.empty() && ControlServices().CommandProc(104, 29, nullptr) != 0;
}
