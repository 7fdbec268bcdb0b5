#pragma once
// Image lists: equal-sized pictures kept side by side with a mask each, made
// from bitmaps (with a mask bitmap or a mask colour) or icons, drawn
// transparently or blended for selection, and the drag image that trees and
// toolbars show while something is dragged (headless, its place is only
// recorded).
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"

struct plat_image_list;
using HIMAGELIST = plat_image_list*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// `cx` by `cy` pictures; `initial` and `grow` are only hints. Null for a
// size outside 1..256.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds every picture of the bitmap's width (a strip): its index of the first,
// -1 on failure. A null mask makes them opaque; with a mask bitmap, its
// white pixels are transparent.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of `mask_colour` are transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour);
// Replaces picture `index` with the icon, or adds it with -1; its index.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1: every picture
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// An icon made from picture `index` (the caller destroys it).
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// A new list holding a copy of picture `index` alone.
HIMAGELIST ImageList_Copy1(HIMAGELIST list, int index);

// The drag image: one at a time for the process.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotspot_x, int hotspot_y);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
BOOL ImageList_DragShowNolock(BOOL show);
void ImageList_EndDrag();
// Where the drag image is (window coordinates of the lock window), and
// whether it is shown; false when no drag runs.
bool plat_image_list_drag_state(HWND* lock, POINT* at, bool* shown);
