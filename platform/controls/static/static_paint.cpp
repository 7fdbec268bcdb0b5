// Drawing of the "Static" control: text, icons, bitmaps, filled rectangles,
// frames and etched lines, in the classic look. The parent chooses the text
// colours and background brush through WM_CTLCOLORSTATIC.
#include <string>

#include "platform/controls/static/static_control.h"
#include "platform/win32/icons.h"

namespace plat_static {

namespace {

// Paints a static control from its window style: paint reads the style's type and either fills or
// frames the client area with system colours, draws an etched edge, or hands over to the text,
// icon, bitmap or owner-draw painter. Those painters first call control_brush, which lets the
// parent set the context's colours and choose the background, and then draw on top. The font and
// image come from the window's extra bytes and are only borrowed here. Selected objects are put
// back before a painter returns.
HWND parent_of(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  return parent ? parent : hwnd;
}

// Asks the parent for the background brush (and sets the context's colours);
// a parent that answers no brush gets the default colours.
HBRUSH control_brush(HWND hwnd, HDC dc) {
  HWND parent = GetParent(hwnd);
  LRESULT r = parent ? SendMessageW(parent, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd)) : 0;
  // The default procedure gets the same context, so it supplies both the brush and the colours
  // when there is no parent or the parent answers 0.
  if (!r) r = DefWindowProcW(parent ? parent : hwnd, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd));
  return reinterpret_cast<HBRUSH>(r);
}

std::u16string text_of(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  // One extra unit makes room for the terminator that GetWindowTextW writes; the resize below then
  // cuts the string to the count really copied, or to empty on 0.
  std::u16string text(size_t(n) + 1, u'\0');
  n = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(size_t(n > 0 ? n : 0));
  return text;
}

UINT text_format(DWORD style) {
  UINT f = DT_EXPANDTABS;
  switch (type_of(style)) {
    case SS_CENTER:
      f |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      f |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
      // Assigns instead of adding, so a simple label also loses DT_EXPANDTABS.
      f = DT_LEFT | DT_SINGLELINE;
      break;
    case SS_LEFTNOWORDWRAP:
      break;
    default:
      f |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so wrapping has to go. SS_CENTER with
  // SS_CENTERIMAGE ends as expand tabs, centre, single line and vertical centre.
  if (style & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) f = (f & ~DT_WORDBREAK) | DT_END_ELLIPSIS;
  return f;
}

void paint_text(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
  HBRUSH brush = control_brush(hwnd, dc);
  if (brush) FillRect(dc, &client, brush);
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, font_offset));
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  // Has to follow control_brush, which may set a text colour of the parent's choosing; grey wins
  // for a disabled control.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  std::u16string text = text_of(hwnd);
  RECT r = client;
  if (!text.empty()) DrawTextW(dc, text.c_str(), int(text.size()), &r, text_format(style));
  // Takes the control's font out of the context again, since the context belongs to the caller.
  if (old_font) SelectObject(dc, old_font);
}

// The image's top-left corner: the control's corner, or centred with
// SS_CENTERIMAGE.
POINT image_origin(const RECT& client, SIZE size, DWORD style) {
  if (!(style & SS_CENTERIMAGE)) return POINT{0, 0};
  // A 20 x 12 image in a 90 x 90 control starts at (35, 39). An image larger than the control gets
  // a negative origin and loses both sides evenly.
  return POINT{(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
}

void paint_icon(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
  HBRUSH brush = control_brush(hwnd, dc);
  if (brush) FillRect(dc, &client, brush);
  uint32_t icon = uint32_t(GetWindowLongPtrW(hwnd, image_offset));
  SIZE size = image_size(IMAGE_ICON, icon);
  // No image, or a handle that is none, has size 0 and leaves just the background.
  if (!size.cx) return;
  POINT at = image_origin(client, size, style);
  DrawIconEx(dc, at.x, at.y, make_handle<HICON>(icon), size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

void paint_bitmap(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
  HBRUSH brush = control_brush(hwnd, dc);
  if (brush) FillRect(dc, &client, brush);
  uint32_t bitmap = uint32_t(GetWindowLongPtrW(hwnd, image_offset));
  SIZE size = image_size(IMAGE_BITMAP, bitmap);
  if (!size.cx) return;
  POINT at = image_origin(client, size, style);
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, make_handle<HBITMAP>(bitmap));
  // If the bitmap cannot be selected the copy is skipped, but the memory context is still deleted
  // below.
  if (old && old != HGDI_ERROR) {
    BitBlt(dc, at.x, at.y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    // The bitmap is not owned here and has to leave the context before that is deleted.
    SelectObject(mem, old);
  }
  DeleteDC(mem);
}

void paint_owner_draw(HWND hwnd, HDC dc, const RECT& client) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_STATIC;
  dis.CtlID = UINT(GetDlgCtrlID(hwnd));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = client;
  // The parent expects the colours WM_CTLCOLORSTATIC sets.
  control_brush(hwnd, dc);
  // SendMessageW returns only after the handler has run, so the structure can live on this stack.
  // A control without a parent gets the message itself.
  SendMessageW(parent_of(hwnd), WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
}

// System colour brushes belong to the system and are not deleted, here or in frame.
void fill(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }
void frame(HDC dc, const RECT& r, int colour) { FrameRect(dc, &r, GetSysColorBrush(colour)); }

}  // namespace

DWORD type_of(DWORD style) { return style & SS_TYPEMASK; }

// Answers 0 x 0 for a zero handle, a failed query or a type other than icon and bitmap; callers
// take that as nothing to draw or fit to.
SIZE image_size(UINT type, uint32_t image) {
  SIZE s{0, 0};
  if (!image) return s;
  if (type == IMAGE_ICON) {
    ICONINFO info{};
    if (!GetIconInfo(make_handle<HICON>(image), &info)) return s;
    BITMAP bm{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
      s = SIZE{bm.bmWidth, bm.bmHeight};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) {
      s = SIZE{bm.bmWidth, bm.bmHeight / 2};  // AND half above the XOR half
    }
    // GetIconInfo hands out new bitmaps that the caller owns; without these deletes each icon
    // paint would leak them.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return s;
  }
  BITMAP bm{};
  if (type == IMAGE_BITMAP && GetObjectW(make_handle<HBITMAP>(image), sizeof bm, &bm) == int(sizeof bm))
    s = SIZE{bm.bmWidth, bm.bmHeight};
  return s;
}

// The filled, framed and etched types never ask the parent for colours. Frames and edges draw only
// their lines and leave the inside untouched.
void paint(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  switch (type_of(style)) {
    case SS_ICON:
      paint_icon(hwnd, dc, client, style);
      break;
    case SS_BITMAP:
      paint_bitmap(hwnd, dc, client, style);
      break;
    case SS_OWNERDRAW:
      paint_owner_draw(hwnd, dc, client);
      break;
    case SS_BLACKRECT:
      fill(dc, client, COLOR_3DDKSHADOW);
      break;
    case SS_GRAYRECT:
      fill(dc, client, COLOR_BTNSHADOW);
      break;
    case SS_WHITERECT:
      fill(dc, client, COLOR_BTNHIGHLIGHT);
      break;
    case SS_BLACKFRAME:
      frame(dc, client, COLOR_3DDKSHADOW);
      break;
    case SS_GRAYFRAME:
      frame(dc, client, COLOR_BTNSHADOW);
      break;
    case SS_WHITEFRAME:
      frame(dc, client, COLOR_BTNHIGHLIGHT);
      break;
    case SS_ETCHEDHORZ: {
      RECT r = client;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT r = client;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME: {
      RECT r = client;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      break;
    }
    case SS_ENHMETAFILE:
      // Metafiles are not drawn yet: the background only.
      if (HBRUSH brush = control_brush(hwnd, dc)) FillRect(dc, &client, brush);
      break;
    // Takes the text types as well as the type values with no case above.
    default:
      paint_text(hwnd, dc, client, style);
      break;
  }
}

}  // namespace plat_static
