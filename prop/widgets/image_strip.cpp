/*
 * Cuts a bitmap resource into an image list, taking height and count from the bitmap: 64 pixels at
 * width 16 give 4 pictures. FALSE means no bitmap or no list.
 */
#include "prop/widgets/image_strip.h"

#include "platform/framework/afx_module_state.h"
#include "platform/win32/gdi.h"
#include "platform/win32/resources.h"

BOOL LoadImageStrip(UINT bitmap, int width, COLORREF mask, int grow, CImageList* images) {
  HBITMAP picture = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmap));
  if (!picture) return FALSE;
  BITMAP info{};
  ::GetObjectW(picture, sizeof info, &info);
  const BOOL made = images->Create(width, info.bmHeight, ILC_COLOR24 | ILC_MASK, info.bmWidth / width, grow);
  if (made) images->Add(picture, mask);
  ::DeleteObject(picture);
  return made;
}
