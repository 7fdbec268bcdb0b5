#pragma once
// CommandProc's first level: the requests the library answers itself
// (screens, file operations, the host, the network library, help); every
// other code goes to the core object's DispatchCommand. The sub-code is
// pointer-sized: several requests carry an address in it.
#include <cstdint>

#include "platform/win32/window.h"

class CStringArray;

// The request function plug-ins and outside libraries are given.
using delvo_command_proc = int (*)(int code, intptr_t sub_code, void* data);

// The whole protocol. The core's exception for requests without a handler
// travels out of it; the exported CommandProc turns it into -1.
int DelvoCommandProc(int code, intptr_t sub_code, void* data);
// What the plug-ins and the script host are given: the same protocol, with
// a request that has no handler answered -1 (an exception must not cross
// into another library).
int DelvoPluginCommandProc(int code, intptr_t sub_code, void* data);

// Handlers that other parts of the library fill in when they are there;
// null answers -1.
extern int (*DelvoFileOperation)(int sub_code, void* data);
extern int (*DelvoNetCommandProc)(int code, intptr_t sub_code, void* data);
extern int (*DelvoWinHelp)(intptr_t help_data, void* command);
// Code 125: one line per element of every subscript range with its
// mapping; the library fills it (null: the project's own mapping list).
extern int (*DelvoSubscriptMappingList)(CStringArray* lines);

// The host's main window (null: none) for requests to the host.
HWND DelvoHostWindow();

// WM_USER+28 with a GENERALCONTAINER of the request to the host's main
// window; 0.
int ForwardRequestToHost(int sub_code, void* data);

// Every stored subscript mapping as one line: the index of the last line.
class CStringArray;
int GetSubscriptMappingList(CStringArray* lines);
