#pragma once
// An image list cut from one bitmap resource of the editor: pictures
// `width` pixels wide, `mask` the transparent colour.
#include "platform/framework/afx_commctrl.h"

BOOL LoadImageStrip(UINT bitmap, int width, COLORREF mask, int grow, CImageList* images);
