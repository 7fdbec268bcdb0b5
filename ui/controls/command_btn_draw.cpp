// Drawing of the command button in its looks.
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metrics.h"
#include "ui/controls/command_btn.h"

void CCommandBtn::ComputeLookColours() {
  const COLORREF fill = GetFillColor();
  const COLORREF text = GetTextColour();
  // The five colours are worked out again at the start of each DrawControlItem, so a changed fill,
  // text or override shows at the next draw. An override flag counts when it is exactly 1; with
  // another value the hover colour stays the normal one.
  m_clrBack = m_clrFocusBack = fill;
  m_clrText = m_clrFocusText = text;
  m_clrHoverText = m_cmd.bOverRideText == 1 ? m_cmd.clrOverrideText : text;
  m_clrHoverBack = m_cmd.bOverRideBackCol == 1 ? m_cmd.clrOverrideBack : fill;
}

// Copies the parent's pixels from under the button, so what the parent shows at the moment of the
// call becomes the image. The size is the present nWidth by nHeight, so a resized button needs a
// new capture.
void CCommandBtn::CaptureBackground() {
  if (!GetSafeHwnd()) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  HDC parent_dc = ::GetDC(parent);
  m_background.DeleteObject();
  HBITMAP bitmap = ::CreateCompatibleBitmap(parent_dc, nWidth, nHeight);
  HDC memory = ::CreateCompatibleDC(parent_dc);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, nWidth, nHeight, parent_dc, nLeft, nTop, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(parent, parent_dc);
  // The bitmap passes to m_background, which is why it is not deleted here. It has to be out of
  // the memory DC first, since a bitmap can be selected into one DC at a time and
  // DrawCapturedBackground selects it again.
  m_background.Attach(make_handle<HGDIOBJ>(handle_id(bitmap)));
  m_bHaveBackground = true;
}

void CCommandBtn::DrawCapturedBackground(CDC* dc, const CRect& rect) {
  if (!m_bHaveBackground) return;
  HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(memory, m_background.m_hObject);
  ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

// rect is both input and output: the black frame takes one pixel off each side, and
// DrawControlItem goes on with the smaller rectangle. A focused 100 by 30 button leaves 98 by 28
// for the edge, the picture and the caption.
void CCommandBtn::DrawBackground(CDC* dc, CRect& rect, bool hovered, bool pressed, bool focused) {
  HDC hdc = dc->GetSafeHdc();
  if (m_cmd.bRounded) {
    DrawCapturedBackground(dc, rect);
    // At rest a rounded button is just the captured background; the shape appears on hover or
    // press. The captured image must go down first, because RoundRect leaves the corners outside
    // its curve untouched.
    if (hovered || pressed) {
      HBRUSH brush = ::CreateSolidBrush(m_clrHoverBack);
      HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
      HGDIOBJ old_brush = ::SelectObject(hdc, brush);
      HGDIOBJ old_pen = ::SelectObject(hdc, pen);
      ::RoundRect(hdc, rect.left, rect.top, rect.right, rect.bottom, m_cmd.nCornerSize, m_cmd.nCornerSize);
      ::SelectObject(hdc, old_pen);
      ::SelectObject(hdc, old_brush);
      ::DeleteObject(pen);
      ::DeleteObject(brush);
    }
    return;
  }
  if (!m_cmd.bFlat && (focused || m_bDefault)) {
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(hdc, &rect, black);
    ::DeleteObject(black);
    rect.DeflateRect(1, 1);
  }
  // Hover and press win over focus, in the same order as the caption colour in DrawControlItem, so
  // that text and fill stay a matching pair.
  const COLORREF back = (hovered || pressed) ? m_clrHoverBack : focused ? m_clrFocusBack : m_clrBack;
  dc->FillSolidRect(&rect, back);
}

void CCommandBtn::DrawBorder(CDC* dc, CRect& rect, bool hovered, bool pressed) {
  HDC hdc = dc->GetSafeHdc();
  if (!m_cmd.bFlat) {
    if (!pressed) {
      ::DrawEdge(hdc, &rect, EDGE_RAISED, BF_RECT);
    } else {
      HBRUSH shadow = ::CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
      ::FrameRect(hdc, &rect, shadow);
      ::DeleteObject(shadow);
    }
    return;
  }
  // bHideFrame matters for flat buttons alone, as the raised look has returned by now. A flat
  // button at rest gets no edge either way.
  if (m_cmd.bHideFrame) return;
  if (pressed) {
    ::DrawEdge(hdc, &rect, BDR_SUNKENOUTER, BF_RECT);
  } else if (hovered) {
    ::DrawEdge(hdc, &rect, BDR_RAISEDINNER, BF_RECT);
  }
}

// Draws the picture and cuts its space out of caption_area, so DrawCaption must run afterwards
// with the reduced rectangle.
void CCommandBtn::DrawBitmap(CDC* dc, const CRect& rect, bool hovered, bool pressed, CRect* caption_area) {
  CDIB* dib = &m_bmpDefault;
  // The hover picture needs a file name other than "none" and a loaded image; failing that, the
  // default picture stays during hover.
  if (hovered && !m_cmd.strBitmapHover.IsEmpty() && m_cmd.strBitmapHover.CompareNoCase(u"none") != 0 &&
      m_bmpHover.GetSafeHandle())
    dib = &m_bmpHover;
  if (!dib->GetSafeHandle()) return;
  if (m_cmd.bStretchBitmaps) dib->SetDisplaySize(rect.Width(), rect.Height());
  int w = dib->GetWidth();
  int h = dib->GetHeight();
  CRect area = rect;
  switch (m_nAlignment) {
    case 0:  // left of the caption
      if (m_cmd.bStretchBitmaps) dib->SetDisplaySize(w = rect.Height(), h = rect.Height());
      // With a 100 by 30 rect and a 16 by 16 picture, area runs from 3 to 19 across and 7 to 23
      // down, and the caption starts at 22.
      area = CRect(rect.left + 3, rect.top + (rect.Height() - h) / 2, rect.left + 3 + w, rect.top + (rect.Height() + h) / 2);
      caption_area->left = area.right + 3;
      break;
    case 1:  // above it
      // The assignments inside the call also update w and h, which the placing below uses: a 100
      // by 40 rect gives a 50 by 20 picture at (25, 3).
      if (m_cmd.bStretchBitmaps) dib->SetDisplaySize(w = rect.Width() / 2, h = rect.Height() / 2);
      area = CRect(rect.left + (rect.Width() - w) / 2, rect.top + 3, rect.left + (rect.Width() + w) / 2, rect.top + 3 + h);
      caption_area->top = area.bottom;
      break;
    case 2:  // right of it
      if (m_cmd.bStretchBitmaps) dib->SetDisplaySize(w = rect.Height(), h = rect.Height());
      area = CRect(rect.right - 3 - w, rect.top + (rect.Height() - h) / 2, rect.right - 3, rect.top + (rect.Height() + h) / 2);
      caption_area->right = area.left - 3;
      break;
    default:  // behind it
      area = CRect(rect.left, rect.top, rect.left + w, rect.top + h);
      break;
  }
  // The offset comes after caption_area was set, because DrawCaption adds the same offset itself;
  // otherwise a pressed caption would move twice.
  if (pressed) area.OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
  dib->Draw(dc, area.left, area.top);
}

void CCommandBtn::DrawCaption(CDC* dc, const CRect& rect, const CString& text, bool pressed) {
  CRect area = rect;
  if (m_cmd.nTextAlignH == 1) area.left += 2;
  if (m_cmd.nTextAlignV == 1) area.top += 2;
  if (m_cmd.nTextAlignH == 2) area.right -= 2;
  if (m_cmd.nTextAlignV == 2) area.bottom -= 2;
  if (pressed) area.OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
  // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, so a caption is not wrapped.
  UINT format = DT_SINGLELINE;
  format |= m_cmd.nTextAlignH == 1 ? DT_LEFT : m_cmd.nTextAlignH == 2 ? DT_RIGHT : DT_CENTER;
  format |= m_cmd.nTextAlignV == 1 ? DT_TOP : m_cmd.nTextAlignV == 2 ? DT_BOTTOM : DT_VCENTER;
  HDC hdc = dc->GetSafeHdc();
  // The disabled look is engraved: a highlight copy one pixel down and right, then the shadow copy
  // over it. The reverse order would let the highlight cover the text. In design mode the normal
  // colours stay.
  if (bDisabled && !bDesignMode) {
    CRect shifted = area;
    shifted.OffsetRect(1, 1);
    ::SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextW(hdc, text, text.GetLength(), &shifted, format);
    ::SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
    ::DrawTextW(hdc, text, text.GetLength(), &area, format);
    return;
  }
  ::DrawTextW(hdc, text, text.GetLength(), &area, format);
}

// Paints from back to front: background, edge, picture, caption, focus rectangle. The helpers rely
// on the text mode, font and colours prepared here.
void CCommandBtn::DrawControlItem(DRAWITEMSTRUCT* item) {
  ComputeLookColours();
  CDC* dc = CDC::FromHandle(item->hDC);
  const bool pressed = (item->itemState & ODS_SELECTED) != 0 || m_bPressed;
  const bool focused = (item->itemState & ODS_FOCUS) != 0 || m_bFocus;
  const bool hovered = m_bHover;
  CRect rect = item->rcItem;
  dc->SetBkMode(TRANSPARENT);
  const CString caption = GetDisplayText(m_prop.bStringTable_caption);
  HGDIOBJ old_font = m_cfont.GetSafeHandle() ? ::SelectObject(item->hDC, m_cfont.m_hObject) : nullptr;

  if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) {
    DrawCapturedBackground(dc, rect);
  } else {
    DrawBackground(dc, rect, hovered, pressed, focused);
  }
  if (!m_cmd.bRounded) DrawBorder(dc, rect, hovered, pressed);
  CRect caption_area = rect;
  if (m_cmd.bUseBitmaps) DrawBitmap(dc, rect, hovered, pressed, &caption_area);
  if (!caption.IsEmpty()) {
    dc->SetTextColor((hovered || pressed) ? m_clrHoverText : focused ? m_clrFocusText : m_clrText);
    DrawCaption(dc, caption_area, caption, pressed);
  }
  // Measured from item->rcItem, since rect may have lost a pixel to the black frame; the focus
  // mark thus keeps its place three pixels in.
  if (focused && !m_cmd.bFlat) {
    CRect focus = item->rcItem;
    focus.DeflateRect(3, 3);
    ::DrawFocusRect(item->hDC, &focus);
  }
  if (old_font) ::SelectObject(item->hDC, old_font);
}
