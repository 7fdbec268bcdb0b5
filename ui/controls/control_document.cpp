/*
 * Holds one screen's controls: owns them, finds them by ID or window, orders them for the Tab key
 * and moves them to and from an archive. Lookups start on this document's list and, where asked,
 * go on through the shared list from MiniScreenDocs, which holds pointers without owning them.
 * Whatever removes controls also clears the focus pointer, so it cannot outlast the control it
 * names.
 */
#include "ui/controls/control_document.h"

#include <algorithm>

#include "ui/controls/control.h"
#include "ui/controls/control_view.h"

std::vector<CControlDocument*>& MiniScreenDocs() {
  static std::vector<CControlDocument*> docs;
  return docs;
}

CControlDocument::~CControlDocument() { DeleteAllControls(); }

void CControlDocument::DeleteAllControls() {
  m_focus = nullptr;
  m_controls.DeleteAll();
}

void CControlDocument::AddControl(CControl* control) {
  control->m_pDocument = this;
  m_controls.Add(control);
  SetModifiedFlag(TRUE);
}

// Does nothing for a control that is not in this list. The entry leaves the list before the window
// is destroyed, so a lookup or broadcast set off by DestroyWindow no longer meets the dying
// control, and bClosing is already set by then.
void CControlDocument::RemoveControl(CControl* control) {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) {
    if (m_controls[i] != control) continue;
    m_controls.RemoveAt(i);
    if (m_focus == control) m_focus = nullptr;
    if (control->GetSafeHwnd()) {
      control->bClosing = TRUE;
      control->DestroyWindow();
    }
    delete control;
    return;
  }
}

void CControlDocument::SerializeControls(CArchive& ar) {
  if (ar.IsStoring()) {
    m_controls.Serialize(ar);
    return;
  }
  // Loading goes through a separate list, so an exception halfway deletes only the new controls
  // and leaves m_controls as it was.
  CControlsArray loaded;
  try {
    loaded.Serialize(ar);
  } catch (...) {
    loaded.DeleteAll();
    throw;
  }
  for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
    loaded[i]->m_pDocument = this;
    m_controls.Add(loaded[i]);
  }
  // The controls now belong to m_controls, so the temporary list is emptied without deleting them.
  loaded.RemoveAll();
}

CControl* CControlDocument::FindControl(int id, int type, BOOL by_source) {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) {
    CControl* c = m_controls[i];
    if ((by_source ? c->nSourceID : c->nControlID) != id) continue;
    if (type == 0 || c->GetControlType() == type) return c;
  }
  return nullptr;
}

CControl* CControlDocument::FindControlOnAnyScreen(int id, int type, BOOL by_source) {
  if (CControl* c = FindControl(id, type, by_source)) return c;
  for (CControlDocument* doc : MiniScreenDocs())
    if (doc != this)
      if (CControl* c = doc->FindControl(id, type, by_source)) return c;
  return nullptr;
}

CControl* CControlDocument::FindControlByIdOrSource(int id) {
  if (CControl* c = FindControlOnAnyScreen(id, 0, FALSE)) return c;
  return FindControlOnAnyScreen(id, 0, TRUE);
}

int CControlDocument::IndexOfControl(CWnd* window) {
  // The handle comparison requires a real handle; otherwise two windows not yet created would
  // match on null.
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i] == window || (window && window->GetSafeHwnd() && m_controls[i]->GetSafeHwnd() == window->GetSafeHwnd()))
      return int(i);
  return -1;
}

std::vector<CControl*> CControlDocument::TabOrder() {
  std::vector<CControl*> order;
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]->m_prop.nClipboardIndex >= 0) order.push_back(m_controls[i]);
  std::stable_sort(order.begin(), order.end(), [](const CControl* a, const CControl* b) {
    return a->m_prop.nClipboardIndex < b->m_prop.nClipboardIndex;
  });
  return order;
}

CControl* CControlDocument::NextInTabOrder(CControl* from, bool backwards) {
  const std::vector<CControl*> order = TabOrder();
  if (order.empty()) return nullptr;
  const auto it = std::find(order.begin(), order.end(), from);
  // A control outside the order, such as one with a negative index, enters at the first control,
  // or at the last when going backwards.
  if (it == order.end()) return backwards ? order.back() : order.front();
  const size_t at = static_cast<size_t>(it - order.begin());
  if (backwards) return order[at == 0 ? order.size() - 1 : at - 1];
  return order[(at + 1) % order.size()];
}

CControlDocument* GetControlDocument(CWnd* window) {
  if (auto* control = dynamic_cast<CControl*>(window))
    if (control->m_pDocument) return control->m_pDocument;
  if (window && window->GetSafeHwnd())
    if (auto* view = dynamic_cast<CControlView*>(window->GetParent())) return view->GetScreenDoc();
  CControlView* main = CControlView::GetMainView();
  return main ? main->GetScreenDoc() : nullptr;
}
