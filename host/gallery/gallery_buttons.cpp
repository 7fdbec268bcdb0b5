/*
 * Builds a real top-level window with a screen view in it, fills the view's document with command
 * buttons, and copies the painted window into an image. MakePicture supplies both the bitmaps the
 * buttons ask for through gallery_services and the picture gallery_view paints behind them. The
 * control services and the main view are process-wide settings, so they are swapped for the
 * gallery's own and put back at the end. Looks are set before the controls are created, draw
 * states after, and the window is painted twice because the transparent button needs a finished
 * background to copy.
 */
#include "host/gallery/gallery_buttons.h"

#include "platform/framework/afxwin.h"
#include "platform/win32/gdi.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/screens/screen_view.h"

namespace {

constexpr int WIDTH = 420;
constexpr int HEIGHT = 200;

// Pictures drawn in code: "tiles.bmp" a blue and gold checker, "sky.bmp" a
// gradient band.
HBITMAP MakePicture(const CString& name, int width, int height) {
  // The bitmap is made to match the screen's DC, since a new memory DC holds a monochrome bitmap
  // and would give a monochrome result. The caller owns the returned bitmap. A name other than
  // "tiles.bmp" gets the gradient.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF c;
      if (name == u"tiles.bmp") {
        // Squares of 8 pixels: at (0, 0) the sum is 0, which gives gold; at (8, 0) it is 1, which
        // gives blue.
        c = ((x / 8 + y / 8) % 2) ? RGB(40, 70, 160) : RGB(230, 190, 60);
      } else {
        // Multiplying before dividing keeps the steps fine in whole numbers. At 140 by 80, red
        // runs from 90 to 209 and blue from 220 down to 122, within a byte.
        c = RGB(90 + 120 * x / width, 150, 220 - 100 * y / height);
      }
      SetPixel(dc, x, y, c);
    }
  // A bitmap can be selected into one DC at a time, so it is released here for the caller to use
  // in another.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Answers the controls without files or stored settings: an image name yields a drawn 32 by 32
// picture, and a profile lookup yields its fallback, so the result does not vary with the user's
// configuration.
class gallery_services : public control_services {
 public:
  HBITMAP LoadImage(const CString& file) override { return MakePicture(file, 32, 32); }
  int GetAppType() override { return 5; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

// The screen view with a picture behind the controls on its right half.
class gallery_view : public CScreenView {
 public:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_ERASEBKGND) {
      HDC dc = reinterpret_cast<HDC>(wparam);
      RECT all{0, 0, WIDTH, HEIGHT};
      HBRUSH face = CreateSolidBrush(RGB(236, 233, 216));
      FillRect(dc, &all, face);
      DeleteObject(face);
      HBITMAP sky = MakePicture(u"sky.bmp", 140, 80);
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, sky);
      // Covers x 270 to 409 and y 100 to 179. The transparent button, at (280, 120) and 120 by 40,
      // lies wholly inside it, so moving one means moving the other.
      BitBlt(dc, 270, 100, 140, 80, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
      DeleteObject(sky);
      // Nonzero tells the system that the background is done, so it is not erased again.
      return 1;
    }
    // The picture above stands for the screen's background.
    if (message == WM_PAINT) return CWnd::WindowProc(message, wparam, lparam);
    return CScreenView::WindowProc(message, wparam, lparam);
  }
};

// Returns the button so that the caller can change its look before CreateScreenControls. The
// negative font height asks for a character height of 12 pixels, and the zeroed LOGFONTW leaves
// the copied face name terminated.
CCommandBtn* AddButton(CScreenDoc* doc, const char16_t* caption, int x, int y, int w = 120, int h = 30) {
  auto* b = new CCommandBtn;
  b->m_prop.strWindowText = caption;
  b->m_prop.dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  b->nLeft = x;
  b->nTop = y;
  b->nWidth = w;
  b->nHeight = h;
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = 400;
  const char16_t face[] = u"DejaVu Sans";
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  for (PROP_FONT& f : b->m_font) f.lf = lf;
  doc->AddControl(b);
  return b;
}

}  // namespace

cairo_surface_t* gallery_command_buttons_image() {
  gallery_services services;
  // The services object lives on this function's stack, so both ways out after this point put the
  // previous one back.
  control_services* previous = SetControlServices(&services);
  CControl::ResetControlIdCounter(500);
  CWnd frame;
  const char16_t* cls = AfxRegisterWndClass(0);
  RECT outer{0, 0, WIDTH, HEIGHT};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Grows the rectangle by the frame and caption, so that the client area comes out at WIDTH by
  // HEIGHT. Its left and top may become negative, hence the subtractions below.
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  if (!frame.CreateEx(0, cls, u"Command buttons", style, CRect(40, 40, 40 + outer.right - outer.left,
                                                                  40 + outer.bottom - outer.top),
                      nullptr, 0)) {
    SetControlServices(previous);
    return nullptr;
  }
  auto* view = new gallery_view;
  CControlView* main = CControlView::GetMainView();
  CControlView::SetMainView(view);
  view->CreateView(&frame, CRect(0, 0, WIDTH, HEIGHT));
  CScreenDoc* doc = view->GetScreenDoc();

  CCommandBtn* plain = AddButton(doc, u"Run", 10, 10);
  (void)plain;
  CCommandBtn* focused = AddButton(doc, u"Focused", 140, 10);
  CCommandBtn* hovered = AddButton(doc, u"Hovered", 270, 10);
  hovered->m_cmd.bOverRideBackCol = 1;
  hovered->m_cmd.clrOverrideBack = RGB(255, 240, 170);
  hovered->m_cmd.bOverRideText = 1;
  hovered->m_cmd.clrOverrideText = RGB(160, 0, 0);
  CCommandBtn* pressed = AddButton(doc, u"Pressed", 10, 55);
  CCommandBtn* flat = AddButton(doc, u"Flat", 140, 55);
  flat->m_cmd.bFlat = 1;
  CCommandBtn* flat_hover = AddButton(doc, u"Flat, hovered", 270, 55);
  flat_hover->m_cmd.bFlat = 1;
  CCommandBtn* rounded = AddButton(doc, u"Rounded", 10, 100);
  rounded->m_cmd.bRounded = 1;
  rounded->m_cmd.bOverRideBackCol = 1;
  rounded->m_cmd.clrOverrideBack = RGB(180, 220, 255);
  CCommandBtn* picture = AddButton(doc, u"Picture", 140, 100, 120, 40);
  picture->m_cmd.bUseBitmaps = 1;
  picture->m_cmd.nBitmapBtnAlignment = 0;
  picture->m_cmd.strBitmapDefault = u"tiles.bmp";
  picture->m_cmd.bStretchBitmaps = 1;
  CCommandBtn* transparent = AddButton(doc, u"Over a picture", 280, 120, 120, 40);
  transparent->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  transparent->m_cmd.bFlat = 1;
  transparent->m_cmd.bHideFrame = 1;
  transparent->m_font[0].colour = RGB(255, 255, 255);
  CCommandBtn* disabled = AddButton(doc, u"Disabled", 10, 150);
  disabled->m_prop.bStartDisabled = 1;
  disabled->bDisabled = 1;

  view->CreateScreenControls(FALSE);
  // No pointer or keyboard acts on this window, so the hovered, pressed and focused looks are set
  // by hand.
  focused->SetDrawState(false, false, true);
  hovered->SetDrawState(true, false, false);
  pressed->SetDrawState(false, true, false);
  flat_hover->SetDrawState(true, false, false);
  rounded->SetDrawState(true, false, false);
  pump_until_idle();
  // The first pump has painted the view's picture, which is what this button copies. All controls
  // are then invalidated and pumped again so that they are drawn with the captured background in
  // place.
  transparent->CaptureBackground();
  for (INT_PTR i = 0; i < doc->Controls().GetSize(); ++i) doc->Controls()[i]->Invalidate();
  pump_until_idle();
  UpdateWindow(frame.GetSafeHwnd());
  cairo_surface_t* image = plat_window_image(frame.GetSafeHwnd());

  // The earlier main view returns before this one is deleted, so the global does not point at a
  // dead object. The services stay until the last messages have been pumped, as handlers may still
  // ask them.
  CControlView::SetMainView(main);
  view->DestroyWindow();
  delete view;
  frame.DestroyWindow();
  pump_until_idle();
  SetControlServices(previous);
  return image;
}
