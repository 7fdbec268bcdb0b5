/*
 * Declares the drawing interface around a device context, which carries the selected objects,
 * colours, modes, clip region and mapping that the drawing calls use. A caller creates a pen,
 * brush, bitmap or region, selects it into the context, draws, selects the previous object back
 * and then deletes its own. Shapes take logical coordinates, which the mapping turns into device
 * coordinates, while regions are given in device coordinates from the start. The only code with a
 * body is a set of inline templates that pass typed handles on to the functions taking HGDIOBJ.
 */
#pragma once
// Drawing with Win32 names: device contexts, pens, brushes, bitmaps, blits,
// regions, clipping and mapping modes. Text and fonts are in gdi_text.h,
// metrics and system colours in metrics.h (both included here). The C++
// side is under platform/gdi/.
#include <type_traits>

#include "platform/win32/loader.h"
#include "platform/win32/rect.h"
#include "platform/win32/visual_types.h"

// ---- Object kinds (GetObjectType) and stock objects ----
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory context has its own kind, so code that asks GetObjectType whether a handle is a device
// context must accept both this and OBJ_DC.
constexpr DWORD OBJ_MEMDC = 10;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// Two names for one index: the brush paints nothing, which leaves the inside of a shape untouched.
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// A colour uses only the low 24 bits, so white is 0x00FFFFFF and a value with all bits set cannot
// be mistaken for one.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
// This failure value is not zero, so a test for a null handle alone does not catch it.
#define HGDI_ERROR (make_handle<HGDIOBJ>(0xFFFFFFFFu))

// ---- Pens and brushes ----
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
// Selects the bits that hold the line style, so other bits in the same value do not disturb a
// comparison: 0x10002 & 0xF is 2, PS_DOT.
constexpr UINT PS_STYLE_MASK = 0x0000000F;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGPEN {
  UINT lopnStyle;
  // Only x is the width; y is not used. The field is a POINT to keep the Windows layout.
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // The meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN,
  // nothing for solid and null brushes. It is pointer-sized so that a handle fits.
  ULONG_PTR lbHatch;
};

// ---- Attributes ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Constants of different attributes share values: ALTERNATE, TRANSPARENT, BLACKONWHITE and
// AD_COUNTERCLOCKWISE are each a plain int 1. The compiler therefore accepts one in place of
// another, so match the constant to the setter.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

// Each value less one is a truth table of four bits, indexed by 2 * pen + destination. R2_COPYPEN
// is 13, so 12 or binary 1100: the result is 1 exactly where the pen bit is 1.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
// 7 - 1 is binary 0110, an exclusive or. Drawing the same line twice with it restores the pixels,
// which suits rubber bands and drag outlines.
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// ---- Raster operations (ROP3): bits 16-23 are the truth table ----
constexpr DWORD SRCCOPY = 0x00CC0020;
// The table byte is indexed by 4 * pattern + 2 * source + destination. 0xEE is binary 11101110,
// zero only at 0 and 4, where source and destination are both 0: a plain or of the two.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
// This one reads the source as well: 0xFB is zero only at index 2, with pattern 0, source 1 and
// destination 0. PatBlt has no source to give it, so it belongs with BitBlt and StretchBlt.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// ---- Mapping modes ----
constexpr int MM_TEXT = 1;
// From here to MM_TWIPS a unit has a fixed physical size and y grows upwards, unlike MM_TEXT, so
// moving down the page takes negative y. In MM_TWIPS 1440 units are an inch, or 96 pixels on a 96
// dpi device.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
// This mode and MM_ANISOTROPIC take their scale from the window and viewport extents. Here the two
// axes are kept at equal scale, so a circle stays round; MM_ANISOTROPIC lets them differ.
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// ---- Regions ----
constexpr int ERROR = 0;
// An empty region is a success with the value NULLREGION, so failure must be tested against 0 and
// not read from an empty result.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
// The order of the operands matters for this mode alone: it keeps the part of the first region
// that lies outside the second.
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// ---- Device capabilities ----
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
// The SIZE pair is in millimetres and the RES pair in pixels, so the two must not be mixed in one
// calculation.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
// Pixels per logical inch, used to turn points into pixels: 12 points at 96 are 12 * 96 / 72 = 16
// pixels.
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;
// The RC_ values are bits in the answer for RASTERCAPS and are tested with &, whereas the DT_
// values above are whole answers for TECHNOLOGY and are compared with ==.
constexpr int RC_BITBLT = 1;
constexpr int RC_BITMAP64 = 8;
constexpr int RC_DI_BITMAP = 0x80;
constexpr int RC_DIBTODEV = 0x200;
constexpr int RC_STRETCHBLT = 0x800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---- Bitmaps and DIBs ----
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance in bytes between rows, padding included. Step through pixels with this value and
  // not with one worked out from the width.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct RGBQUAD {
  // Blue comes first here, while COLORREF has red in its low byte and PALETTEENTRY starts with
  // red. Copying between them needs the two swapped.
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive means that the bottom row is first in memory, negative
  // that the top row is.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, and then the size has to be computed from rows padded to four bytes. Five
  // pixels at 24 bits take 15 bytes, so a row takes 16.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // 0 stands for the full table at 8 bits or fewer, for example 256 entries at 8 bits, and not for
  // an absent one.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// DIB headers are exchanged as raw bytes in files and memory, so padding or a wider field type
// would shift what follows.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // The array is really as long as the colour table, so sizeof(BITMAPINFO) covers a single entry.
  // A 256-colour image needs 40 + 256 * 4 = 1064 bytes.
  RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
// CreateDIBitmap fills the new bitmap from `bits` only when `init` has this flag; otherwise the
// contents are left undefined.
constexpr DWORD CBM_INIT = 4;

// ---- Palettes (valid handles that change nothing on a true-colour device) ----
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // Another array declared with one entry; palNumEntries gives the real count, and the caller must
  // allocate room for all of them.
  PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);

// ---- Edges, frame controls and focus rectangles ----
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
// An edge joins one outer and one inner line. EDGE_RAISED is 1 | 4 = 5, while EDGE_ETCHED pairs a
// sunken outer line with a raised inner one, which looks like a groove.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
// Asks DrawEdge to shrink the caller's rectangle to the area inside the edge, which is why its
// `rect` is not const.
constexpr UINT BF_ADJUST = 0x2000;

// ---- Device contexts ----
HDC CreateCompatibleDC(HDC dc);
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* init);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// `saved` is a number returned by SaveDC, or a negative count back from the present state, so -1
// undoes the latest save. States saved after the restored one are dropped.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
DWORD GetObjectType(HGDIOBJ object);

// ---- Objects ----
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Keep it and select it back before deleting your
// own, since an object should not be deleted while a context uses it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// The structure written to `out` depends on the kind of object, for example BITMAP for a bitmap or
// LOGPEN for a pen, so `size` must be that of the matching structure.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
COLORREF GetNearestColor(HDC dc, COLORREF colour);

// The typed handles convert to HGDIOBJ as they do with Windows' own headers.
template <class H>
concept gdi_handle = std::is_same_v<H, HPEN> || std::is_same_v<H, HBRUSH> || std::is_same_v<H, HFONT> ||
                     std::is_same_v<H, HBITMAP> || std::is_same_v<H, HRGN> || std::is_same_v<H, HPALETTE>;
// The inner call passes an HGDIOBJ, for which the ordinary function is preferred to this template,
// so the call does not recurse. The templates below rely on the same rule.
template <gdi_handle H>
inline HGDIOBJ SelectObject(HDC dc, H object) {
  return SelectObject(dc, make_handle<HGDIOBJ>(handle_id(object)));
}
template <gdi_handle H>
inline BOOL DeleteObject(H object) {
  return DeleteObject(make_handle<HGDIOBJ>(handle_id(object)));
}
template <gdi_handle H>
inline int GetObjectW(H object, int size, LPVOID out) {
  return GetObjectW(make_handle<HGDIOBJ>(handle_id(object)), size, out);
}
// HDC is admitted here beside the object handles because contexts have kinds of their own, OBJ_DC
// and OBJ_MEMDC. It stays out of the concept, so the select and delete templates do not take one.
template <class H>
  requires gdi_handle<H> || std::is_same_v<H, HDC>
inline DWORD GetObjectType(H object) {
  return GetObjectType(make_handle<HGDIOBJ>(handle_id(object)));
}

// ---- Attributes ----
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT org);

// ---- Lines and shapes (logical coordinates) ----
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_BUTTON = 4;
// The low values mean different things for each type: 0 is the close button with DFC_CAPTION and a
// check box with DFC_BUTTON. Being 0, neither can be tested with &. The flags from DFCS_INACTIVE
// on are separate bits to be added.
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- Bitmaps and blits ----
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// *bits receives the address of the bitmap's own pixels, which the caller may read and write
// directly. That memory belongs to the bitmap and goes away with it.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// `info` is both input and output, so it is not const: the caller sets the wanted format, and with
// null `bits` the call reports the bitmap's format instead of copying rows.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);

// Images from files (module resources come with the resource tables).
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;
// A .bmp file (IMAGE_BITMAP with LR_LOADFROMFILE); the result is an HBITMAP.
// LR_LOADTRANSPARENT turns the colour of the first pixel into the window
// colour. 0 for a missing or malformed file or resource.
// With a module, the module's bitmap, icon or cursor resource (an icon or
// cursor the image nearest to width x height, 0 meaning 32; LR_SHARED gives
// the shared one of LoadIconW/LoadCursorW); without one, a stock icon or
// cursor. LR_LOADFROMFILE also reads .ico and .cur files.
HGDIOBJ LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
// The module's bitmap resource (a DIB), as a device-dependent bitmap.
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Quarter turns only (the three points make a rectangle with sides along
// the axes); any other parallelogram fails.
BOOL PlgBlt(HDC dest, const POINT* points, HDC src, int src_x, int src_y, int width, int height, HBITMAP mask,
            int mask_x, int mask_y);

// ---- Regions (device coordinates) ----
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
// `dest` must already be a valid region, since its contents are replaced and no new handle is
// made; it may also be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN region, LPRECT box);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
BOOL PaintRgn(HDC dc, HRGN region);

// ---- Clipping ----
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, LPRECT box);
// The answer is not one of the region codes: 1 means that a clip region was copied into `region`,
// 0 that there is none, and -1 an error.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);

// ---- Mapping modes ----
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT org);
// Extents count only in the isotropic and anisotropic modes, so call SetMapMode first. In
// MM_ISOTROPIC set the window extent before the viewport extent, which is then adjusted to keep
// the axes equal.
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* ext);
// A device coordinate is (logical - window origin) * viewport extent / window extent + viewport
// origin. With extents 500 and 1000, window origin 0 and viewport origin 10, logical 200 lands on
// 110.
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT org);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* ext);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
// Converts the points in place, so keep a copy if the logical values are needed later.
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);

#include "platform/win32/gdi_text.h"
#include "platform/win32/icons.h"
#include "platform/win32/metrics.h"
#include "platform/win32/monitors.h"
