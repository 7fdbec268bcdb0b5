#pragma once
// The entry points of an external-link library: a library outside the system
// that shows an embedded object in a window we give it. Each entry point is
// looked up first under its "EXDLL_" name, then, when still missing, under its
// plain name; Destroy is finally also found as "DestroyEmbeddedObject".
// Only CreateEmbeddedObject and OnResizeEmbeddedObject have a fixed calling
// form; the others are kept as found for the callers that know them.
#include "platform/win32/loader.h"
#include "platform/win32/window.h"

// CreateEmbeddedObject(host window, 0): the object lives in the host window.
using external_link_create_fn = LONG (*)(HWND host, LONG reserved);
// OnResizeEmbeddedObject(width, height): the host's new client size.
using external_link_resize_fn = void (*)(int width, int height);

struct external_link_entries {
  FARPROC RequestInfoFromArray_SXD = nullptr;
  FARPROC RequestInfoFromArray_XD = nullptr;
  FARPROC UpdateArray_SXD = nullptr;
  FARPROC UpdateArray_XD = nullptr;
  FARPROC Command = nullptr;
  external_link_create_fn CreateEmbeddedObject = nullptr;
  FARPROC Destroy = nullptr;
  FARPROC OnGetFocus = nullptr;
  FARPROC RequestInfo = nullptr;
  FARPROC RequestInfoSS = nullptr;
  FARPROC OnLoseFocus = nullptr;
  external_link_resize_fn OnResizeEmbeddedObject = nullptr;
  FARPROC SendString = nullptr;
  FARPROC Update = nullptr;
  FARPROC UpdateSS = nullptr;
};

// Looks up all fifteen entry points of `library` (missing ones stay null).
// Nothing is called.
void external_link_bind(HMODULE library, external_link_entries* entries);

// The three an embedded object cannot do without: CreateEmbeddedObject,
// Destroy (under any of its names) and OnResizeEmbeddedObject.
bool external_link_complete(const external_link_entries& entries);
