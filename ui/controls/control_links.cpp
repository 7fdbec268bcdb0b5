/*
 * Answers requests about a single control by finding it from the ID in nCode and then reading or
 * changing its sum-group fields, or passing the request to its property methods. Results go back
 * both as the return value and in the request's pointer fields, which carry plain numbers for the
 * sum-group sub-codes.
 */
#include "ui/controls/control_links.h"

#include "ui/controls/control.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"

namespace {

// The 32-bit value an address-sized field carries.
int32_t as_int(const void* field) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(field)); }
// Widening through intptr_t keeps the sign, so -1 comes back from as_int as -1 on a 64-bit system
// too.
void* as_field(int32_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

// On `doc` only the control ID counts; each mini screen is also tried by source ID before the next
// one is searched.
CControl* find_linked(CControlDocument* doc, int id) {
  if (CControl* c = doc->FindControl(id)) return c;
  for (CControlDocument* mini : MiniScreenDocs()) {
    if (mini == doc) continue;
    if (CControl* c = mini->FindControl(id, 0, FALSE)) return c;
    if (CControl* c = mini->FindControl(id, 0, TRUE)) return c;
  }
  return nullptr;
}

}  // namespace

int ControlLinkCommand(CControlDocument* doc, intptr_t sub, GENERALCONTAINER* request) {
  if (!doc || !request) return -1;
  CControl* control = find_linked(doc, static_cast<int>(request->nCode));
  if (!control) return sub == 8 ? 0 : -1;
  PROP_CONTROL& p = control->m_prop;
  switch (sub) {
    case 0:
      p.nSumMode = as_int(request->pList);
      p.nSumOwnerID = as_int(request->pData);
      return 1;
    case 1:
      request->pList = as_field(p.nSumMode);
      request->pData = as_field(p.nSumOwnerID);
      return p.nSumMode;
    case 2:
      request->pList = as_field(static_cast<int32_t>(p.arrSumGroup.GetSize()));
      request->pData = as_field(p.nSumOwnerID);
      return static_cast<int>(p.arrSumGroup.GetSize());
    case 3: {
      const int id = as_int(request->pList);
      for (INT_PTR i = 0; i < p.arrSumGroup.GetSize(); ++i) {
        if (p.arrSumGroup[i] == id) {
          p.arrSumGroup.RemoveAt(i);
          // Stops at the first match, so an ID listed twice stays in the group once.
          return 1;
        }
      }
      return 0;
    }
    case 6: return control->SetControlProperty(request);
    case 7: return control->GetControlProperty(request);
    case 8: return 1;
    default: return -1;  // 4, selecting it in the editor, is the screen editor's (screen_requests)
  }
}
