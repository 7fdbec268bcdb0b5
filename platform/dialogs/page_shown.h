#pragma once
// A page set showing another page: a tab strip tells it once its owner has
// handled the user's change of tab, a property sheet once it has shown the
// page it changed to. Whoever judges what a user sees listens (the strict
// responder's dialog lint, which judges each page when it first shows);
// with no listener nothing happens.
#include "platform/win32/window.h"

// Called on the page set's thread; `page_set` is the strip or the sheet.
void plat_page_shown(HWND page_set);
// One listener for the process; null removes it.
void plat_set_page_shown_listener(void (*listener)(HWND page_set));
