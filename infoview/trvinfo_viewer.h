#pragma once
// The viewer's main dialog (template 102): binds an external-link library
// from the program's folder, gives its embedded object a child window
// ("DllWnd") that fills the dialog and tells the library every new size.
// The About box (template 100) is on the system menu.
#include <string>

#include "common/external_link.h"
#include "infoview/resource.h"
#include "platform/win32/icons.h"
#include "platform/win32/window.h"

struct trvinfo_viewer {
  std::u16string library_name = u"TrvInfoU.dll";
  HMODULE library = nullptr;  // null when not loaded or released
  HWND child = nullptr;       // hosts the embedded object
  external_link_entries entries;
  HICON icon = nullptr;
};

// Runs the dialog modally over `viewer` (its library name set); the
// dialog's result. The library is released when the dialog ends.
INT_PTR trvinfo_run(trvinfo_viewer* viewer);
// The viewer behind a shown main dialog (null for another window).
trvinfo_viewer* trvinfo_viewer_of(HWND dialog);
// The program: the dialog over "TrvInfoU.dll"; the exit code.
int trvinfo_main();
