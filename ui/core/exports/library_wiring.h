#pragma once
// libDelvoU.so fills the seams the layers below it declare: the controls'
// services, the core object's screen requests and text macros, the engine
// binding's notice before a model load. The library's exports call it right
// after the application object (and with it the core) exists, and again in
// Dll_Init, once every static of the library exists: filling a seam twice
// changes nothing.
#include <cstdint>

class CDelvoBase;

void DelvoWireLibrary(CDelvoBase& core);

// What the core object asks of screens, controls and mini screens
// (CommandProc codes 1, 2/1, 2/5, 2/6, 10, 101, 106, 112, 114, 116, 119,
// 120, 122, 124, 128): the answer the request protocol gives.
int DelvoScreenRequest(int code, intptr_t sub, void* data);
