// Painting a screen: the background (colour, gradient or picture), the
// frames that controls draw onto it, the design grid, then the drawn
// shapes and the embedded items. The background is composed off screen and
// copied to the window in one step; controls with windows paint
// themselves.
#include "platform/win32/gdi.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/rect_item.h"
#include "ui/projects/plugin_command.h"
#include "ui/screens/screen_view.h"

void (*CScreenView::s_drawItems)(CScreenView*, CDC*) = nullptr;

namespace {

int red(COLORREF c) { return int(c & 0xFF); }
int green(COLORREF c) { return int((c >> 8) & 0xFF); }
int blue(COLORREF c) { return int((c >> 16) & 0xFF); }

}  // namespace

void PaintScreenGradient(CDC* dc, const CRect& r, COLORREF first, COLORREF second, int type) {
  const int dr = red(second) - red(first), dg = green(second) - green(first), db = blue(second) - blue(first);
  const int n = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (n == 0) return;
  const int extent = type == 1 ? r.bottom : r.right;
  const float step = float(extent) / float(n);
  const float sr = float(dr) / float(n), sg = float(dg) / float(n), sb = float(db) / float(n);
  for (int i = 0; i < n; ++i) {
    const int from = int(step * float(i)), to = int(step * float(i + 1));
    const COLORREF colour = RGB(red(first) + int(sr * float(i)), green(first) + int(sg * float(i)),
                                blue(first) + int(sb * float(i)));
    if (type == 1) dc->FillSolidRect(0, from, r.right, to - from, colour);
    else dc->FillSolidRect(from, 0, to - from, r.bottom, colour);
  }
}

void PaintScreenGrid(CDC* dc, const CRect& r, int spacing) {
  if (spacing <= 0) return;
  CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = dc->SelectObject(&pen);
  dc->SetBkMode(TRANSPARENT);
  for (int x = spacing * (r.left / spacing); x < r.right; x += spacing) {
    if (x == 0) continue;
    dc->MoveTo(x, r.top);
    dc->LineTo(x, r.bottom);
  }
  for (int y = spacing * (r.top / spacing); y < r.bottom; y += spacing) {
    if (y == 0) continue;
    dc->MoveTo(r.left, y);
    dc->LineTo(r.right, y);
  }
  dc->SelectObject(old);
}

void CScreenView::PaintBackground(CDC* dc, const CRect& client) {
  PROP_SCREEN& s = *m_doc.GetEffectiveScreenSettings();
  const CRect& r = client;
  if (s.GradientType != 0) PaintScreenGradient(dc, r, s.FillColour, s.GradientColour, s.GradientType);
  else dc->FillSolidRect(&r, s.fDefaultClr == 1 ? GetSysColor(COLOR_BTNFACE) : s.FillColour);
  if (s.bmpType != 0 && !s.strBitmapFile.IsEmpty()) {
    if (!m_background.m_hObject && m_background.LoadImageFile(s.strBitmapFile, dc)) {
      const int type = ControlServices().GetAppType();
      if (s.bmpType == 7) {
        m_background.SetDisplaySize(r.Width(), r.Height());
      } else if (IsRuntimePlayer(type) || IsPluginHost(type)) {
        float fx = 1.0f, fy = 1.0f;
        ControlServices().CommandProc(104, 163, &fx);
        ControlServices().CommandProc(104, 164, &fy);
        m_background.SetDisplaySize(int(float(m_background.GetBitmapWidth()) * fx),
                                    int(float(m_background.GetBitmapHeight()) * fy));
      }
    }
    if (m_background.m_hObject) {
      const int w = m_background.GetWidth(), h = m_background.GetHeight();
      switch (s.bmpType) {
        case 1: m_background.DrawTiled(dc, r); break;
        case 2: m_background.Draw(dc, (r.right - w) / 2, (r.bottom - h) / 2); break;
        case 3:
        case 7: m_background.Draw(dc, 0, 0); break;
        case 4: m_background.Draw(dc, r.right - w, 0); break;
        case 5: m_background.Draw(dc, 0, r.bottom - h); break;
        case 6: m_background.Draw(dc, r.right - w, r.bottom - h); break;
        default: break;
      }
    }
  }
  // Frames and group boxes draw onto the background itself.
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    if (!c->GetSafeHwnd()) continue;
    const int type = c->GetControlType();
    if (type == CTL_GROUPBOX && IsDesignMode()) c->ShowWindow(SW_SHOW);
    else if (type == CTL_GROUPBOX || type == CTL_STATICFRAME || type == CTL_SLIDER) c->DrawOnBackground(dc);
  }
  const CDesignState* state = GetDesignState();
  if (state && state->bDesignMode && state->bGrid)
    PaintScreenGrid(dc, r, ControlServices().ProfileInt(u"General", u"GridSize", 30));
}

void CScreenView::OnPaint() {
  CPaintDC paint(this);
  try {
    CRect client;
    GetClientRect(&client);
    // A plug-in host without a project shows its banner instead.
    if (CControlView::GetMainView() == this && DrawPluginBanner(&paint, client)) return;
    // Composed off screen, then copied in one step: only the box to be
    // painted, which is all a control's redraw asks for. A value shown
    // during a run redraws its area at every step: the off-screen bitmap is
    // kept from paint to paint (made again only for a larger client), where
    // making and clearing one of the whole screen each time cost more than
    // the run.
    CRect box;
    box.IntersectRect(&client, &paint.m_ps.rcPaint);
    if (!box.IsRectEmpty()) {
      const CSize need(std::max<int>(client.Width(), m_offScreenSize.cx), std::max<int>(client.Height(), m_offScreenSize.cy));
      if (!m_offScreen.m_hObject || need != m_offScreenSize) {
        m_offScreen.DeleteObject();
        m_offScreenSize = m_offScreen.CreateCompatibleBitmap(&paint, need.cx, need.cy) ? need : CSize(0, 0);
      }
      CDC memory;
      const bool off_screen = m_offScreen.m_hObject && memory.CreateCompatibleDC(&paint);
      CDC* target = off_screen ? &memory : &paint;
      HGDIOBJ old = off_screen ? memory.SelectObject(&m_offScreen) : nullptr;
      if (off_screen) ::IntersectClipRect(memory.GetSafeHdc(), box.left, box.top, box.right, box.bottom);
      PaintBackground(target, client);
      if (off_screen) {
        paint.BitBlt(box.left, box.top, box.Width(), box.Height(), &memory, box.left, box.top, SRCCOPY);
        memory.SelectObject(old);
      }
    }
    CDrawObjsArray& shapes = m_doc.DrawObjects();
    for (INT_PTR i = 0; i < shapes.GetSize(); ++i) shapes[i]->Draw(&paint);
    if (s_drawItems) s_drawItems(this, &paint);
    if (IsDesignMode()) {
      if (m_pSelectedItem && m_doc.m_pItemTracker) {
        CRect r = m_pSelectedItem->GetRect();
        r.InflateRect(4, 4);
        m_doc.m_pItemTracker->m_rect = r;
        m_doc.m_pItemTracker->Draw(&paint);
      }
      if (m_pTracker) m_pTracker->DrawSelection(&paint);
      // The shapes over the marks, then the handles of the current one.
      for (INT_PTR i = 0; i < shapes.GetSize(); ++i) shapes[i]->Draw(&paint);
      CDrawObj* current = DrawEditState().selected;
      if (current && !current->m_bFromTemplate && m_doc.IndexOfDrawObject(current) >= 0) current->DrawHandles(&paint);
    }
  } catch (...) {
    ControlServices().MessageBox(u"Serious error while painting screen.", u"", MB_OK);
  }
}
