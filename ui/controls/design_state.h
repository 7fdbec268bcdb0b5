#pragma once
// The design state: the one record that says whether the screen editor's
// design mode is on. It exists only in the designer hosts (made when the
// host registers the main screen view, deleted when the project's screens
// close or the main view goes); elsewhere nothing is ever in design mode.
// Every view, mini screen, tab page and control asks it.
#include "platform/framework/afx.h"
// The clipboard's array needs the whole class where it is made.
#include "ui/controls/control.h"

struct CDesignState {
  CDesignState() = default;
  ~CDesignState();
  CDesignState(const CDesignState&) = delete;
  CDesignState& operator=(const CDesignState&) = delete;

  int bDesignMode = 0;
  // The grid is shown in design mode.
  int bGrid = 0;
  // Copies made by Copy and Cut; the state owns them.
  CArray<CControl*, CControl*> clipboard;
  // The insert command chosen and not yet placed, 0 for none.
  int nPendingInsert = 0;

  // Deletes the copies on the clipboard and empties it.
  void ClearClipboard();
};

// The design state, or null when there is none.
CDesignState* GetDesignState();
// Makes the design state when there is none; the state.
CDesignState* CreateDesignState();
// Deletes the design state and its clipboard.
void DeleteDesignState();
// 1 while the design state exists and its design mode is on.
BOOL IsDesignMode();
