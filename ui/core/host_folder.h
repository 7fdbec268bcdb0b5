#pragma once
// The folder a host was started in. A host passes paths as its user typed
// them; the plug-ins' binding makes its own folder current while they load,
// so a relative path means the folder that was current when the host first
// called in, not whatever folder is current later.
#include "platform/framework/afx.h"

// Remembers the current folder; Dll_Init calls it before anything it starts
// can move the current folder.
void DelvoRememberHostFolder();
// The host's folder (native form, ending in "/"); empty before Dll_Init.
CString DelvoHostFolder();
// `path` as the host meant it: a relative path joined to the host's folder;
// an absolute one, an empty one and an address ("http...", the network
// markers) as given.
CString DelvoHostPath(const CString& path);
// `path` as a message shows it to the user: the project's stored paths
// separate their folders with "\", this system's with "/".
CString DelvoShownPath(const CString& path);
