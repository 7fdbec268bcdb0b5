#pragma once
// How the host-interface services (pictures and files from packages,
// sounds, downloads, network messages, file operations) ask the rest of
// Delvo for what they need: the project's folders and open mode, its
// package entries, the network library, opening a file. Every request is a
// CommandProc request; tests put a handler of their own in its place.
#include <cstdint>

#include "platform/framework/afx.h"

using delvo_request_handler = int (*)(int code, intptr_t sub, void* data);

// The request's result; -1 when nothing answers it.
int DelvoRequest(int code, intptr_t sub, void* data);
// Replaces the handler (null: CommandProc again). Tests only.
void DelvoSetRequestHandler(delvo_request_handler handler);

// Project queries (CommandProc code 104) in the forms used here.
// The text of a get-text query ("" when it is refused).
CString DelvoProjectText(int sub);
// The project's open mode: 0 folder, 1 package, 2 network library.
int DelvoOpenMode();
// The package entry whose last part equals `name` (case ignored); false
// when none does.
bool DelvoFindPackageEntry(const CString& name, CString* entry);
