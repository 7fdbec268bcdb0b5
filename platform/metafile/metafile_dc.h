#pragma once
// Metafile contexts as the drawing layer sees them.
#include "platform/win32/gdi.h"

// Drops the open entry of a metafile context deleted with DeleteDC instead
// of closed (nothing is made of what it recorded). Other contexts: nothing.
void plat_forget_metafile_dc(HDC dc);
