#include "ui/controls/design_state.h"

#include "ui/controls/control.h"

namespace {
// A plain pointer, not an object with a destructor: the main screen view
// deletes the state when it goes, which may be after the library's other
// statics are gone.
CDesignState* g_state = nullptr;
}  // namespace

CDesignState::~CDesignState() { ClearClipboard(); }

void CDesignState::ClearClipboard() {
  for (INT_PTR i = 0; i < clipboard.GetSize(); ++i) delete clipboard[i];
  clipboard.RemoveAll();
}

CDesignState* GetDesignState() { return g_state; }

CDesignState* CreateDesignState() {
  if (!g_state) g_state = new CDesignState;
  return g_state;
}

void DeleteDesignState() {
  CDesignState* state = g_state;
  g_state = nullptr;
  delete state;
}

BOOL IsDesignMode() { return g_state && g_state->bDesignMode == 1 ? TRUE : FALSE; }
