// The mini-screen frame and its view (see mini_frame.h).
#include "ui/screens/mini_frame.h"

#include "common/extlink.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/screens/mini_screen_manager.h"

IMPLEMENT_DYNCREATE(CMiniView, CScreenView)

const char16_t* const kAllMiniScreens = u"All mini screens";

namespace {

constexpr UINT kViewId = 1;
// Rolling up and down keeps the frame's left, top and place among windows.
constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

int metric(int index) { return GetSystemMetrics(index); }

// Null when there is no main view or it is not a screen view, so callers test the result.
CScreenView* MainScreenView() { return dynamic_cast<CScreenView*>(CControlView::GetMainView()); }

void FocusMainView() {
  CScreenView* main = MainScreenView();
  if (main && main->GetSafeHwnd()) main->SetFocus();
}

}  // namespace

// --- CMiniView

CMiniFrame* CMiniView::GetFrame() const {
  // Looks only in the permanent handle map, which holds the real C++ objects; a temporary wrapper
  // could never cast to CMiniFrame. The cast also gives null when the parent is some other window.
  if (!GetSafeHwnd()) return nullptr;
  return dynamic_cast<CMiniFrame*>(CWnd::FromHandlePermanent(::GetParent(GetSafeHwnd())));
}

LRESULT CMiniView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETFOCUS) {
    // The base class takes the focus first; then any flashing of the frame's caption is ended,
    // since the user has reached the screen.
    const LRESULT r = CScreenView::WindowProc(message, wparam, lparam);
    if (CMiniFrame* frame = GetFrame()) ::FlashWindow(frame->GetSafeHwnd(), FALSE);
    return r;
  }
  return CScreenView::WindowProc(message, wparam, lparam);
}

// --- CMiniFrame

CMiniFrame::CMiniFrame(const CString& name) : m_strName(name) {}

// OnDestroy has already removed a frame that had a window. This second call covers a frame deleted
// without one, and finds nothing to do otherwise.
CMiniFrame::~CMiniFrame() { GetMiniScreenManager()->RemoveFrame(this); }

CString CMiniFrame::ScreenNameWithoutExtension() const {
  const int n = m_strName.GetLength();
  // "Pump.QNN" becomes "Pump" and "Pump.txt" stays whole. The length test leaves names under four
  // characters untouched.
  if (n < 4 || m_strName.Right(4).CompareNoCase(u".qnn") != 0) return m_strName;
  return m_strName.Left(n - 4);
}

void CMiniFrame::ComputeTitle() {
  CScreenDoc* doc = GetScreenDoc();
  // The stored title decides, before text processing: a title that is set but processes to nothing
  // leaves the caption text empty, and the screen name is not used.
  if (doc->GetScreenSettings()->strTitle.IsEmpty())
    m_strTitle = ScreenNameWithoutExtension();
  else
    m_strTitle = doc->GetProcessedTitle();
}

// The kind, host control and external link must be set before this call, because CreateEx runs
// OnCreate through WM_CREATE and that reads them. After FALSE the caller's pointer is dangling.
BOOL CMiniFrame::CreateMiniFrame(const char16_t* class_name, const char16_t* title, DWORD style, const RECT& rect,
                                 CWnd* parent, UINT id) {
  (void)title;  // the caption is painted here; the window text stays empty
  // A system colour used as a class brush is passed as its index plus one, so that index 0 does
  // not look like a null brush.
  if (!class_name)
    class_name = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
  // Tool windows get the small caption whose height RollUp uses; a child window has no need of the
  // style.
  const DWORD ex_style = (style & WS_CHILD) ? 0 : WS_EX_TOOLWINDOW;
  // A failed WM_CREATE destroys the window while CreateEx is still running on this object. The
  // flag stops PostNcDestroy from deleting it then, and the delete below does so once CreateEx has
  // returned.
  m_bCreating = true;
  const BOOL created = CWnd::CreateEx(ex_style, class_name, u"", style, rect, parent, id);
  m_bCreating = false;
  if (!created) {
    delete this;
    return FALSE;
  }
  GetScreenDoc()->RunActivationCommands();
  NONCLIENTMETRICSW metrics{};
  // Windows checks this size before it fills the structure. If the call fails, no caption font is
  // made and PaintCaption draws with the font already in the device context.
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_fontCaption.CreateFontIndirect(&metrics.lfCaptionFont);
  m_clrCaptionText = GetSysColor(COLOR_CAPTIONTEXT);
  ComputeTitle();
  return TRUE;
}

// Runs inside WM_CREATE, so -1 makes the whole window creation fail and CreateMiniFrame return
// FALSE. How far it goes depends on the content: an external link or a tab page stops once the
// view exists, while other frames open their screen, check its password in a designer host and
// build the controls.
int CMiniFrame::OnCreate() {
  CRect client;
  GetClientRect(&client);
  if (!m_view.CreateView(this, client, kViewId)) return -1;
  if (m_view.m_pExternal) {
    // The object makes what it shows inside the view; there is no screen.
    m_view.m_pExternal->Create(m_view.GetSafeHwnd());
    return 0;
  }
  if (m_nKind == MINI_TAB_PAGE) return 0;  // its tab control loads the page
  CScreenDoc* doc = GetScreenDoc();
  if (doc->OpenScreen(m_strName, TRUE) != 1) return -1;
  ComputeTitle();
  if (IsDesignerHost(ControlServices().GetAppType())) {
    int state = 0;
    if (!doc->CheckPassword(&state, -1)) {
      // Locked: design mode goes off and the frame closes as soon as it
      // exists (the creation itself succeeds).
      if (CDesignState* design = GetDesignState()) design->bDesignMode = 0;
      if (CWnd* main = ControlServices().MainWindow()) main->SendMessage(WM_SCREEN_DESIGN_CHANGED, 0, 0);
      // Posted, not sent: a close handled here would destroy the window in the middle of its own
      // WM_CREATE.
      PostMessage(WM_CLOSE);
    }
    m_view.m_nLockState = state;
  }
  m_view.CreateScreenControls(FALSE);
  doc->GetScreenSettings()->nScreenKind = 1;
  doc->LoadLinkedContent(TRUE, &m_view);
  // The screen's stored rectangle replaces the one given to CreateMiniFrame. The resulting WM_SIZE
  // also fits the view to the new client area.
  MoveWindow(&doc->m_rectWindow, TRUE);
  return 0;
}

// Handles WM_CLOSE, which is a request: the frame may hide, hand the decision to a script or stay
// open after Cancel. Only the path that reaches DestroyWindow ends it, so a sender must test
// whether the window still exists.
void CMiniFrame::OnClose() {
  if (m_view.m_pExternal) {
    // An external-link object's frame only goes out of sight.
    ShowWindow(SW_HIDE);
    FocusMainView();
    return;
  }
  CScreenDoc* doc = GetScreenDoc();
  PROP_SCREEN* settings = doc->GetScreenSettings();
  if (settings->fOverrideClose == 1) {
    // The screen's script decides whether it closes.
    if (doc->PromptSaveChanges() == IDCANCEL) return;
    // Reached only after the save prompt, so Cancel leaves the screen active. The window is not
    // destroyed on this path, even if the script is empty.
    doc->RunDeactivationCommands();
    const CString& script = settings->strOverrideCloseScript;
    if (!script.IsEmpty()) ControlServices().RunScript(nullptr, script);
    return;
  }
  doc->RunDeactivationCommands();
  // While rolled up, OnMovedOrSized may have stored the caption-high rectangle. This joins the
  // current corner to the full size: at (50, 60) with an unrolled size of 300 by 200 it stores
  // (50, 60, 350, 260). It comes before the prompt so that a save there has the full size.
  if (m_bRolledUp) {
    CRect now;
    GetWindowRect(&now);
    doc->m_rectWindow = CRect(now.left, now.top, now.left + m_rcUnrolled.Width(), now.top + m_rcUnrolled.Height());
  }
  if (m_nKind == MINI_FLOATING && doc->PromptSaveChanges() == IDCANCEL) {
    FocusMainView();
    return;
  }
  if (::GetCapture() == GetSafeHwnd()) ReleaseCapture();
  // The frame is deleted with its window: nothing of it is used after this.
  DestroyWindow();
  FocusMainView();
}

// Runs while the window and its children still exist. A modal frame enables the main window here,
// before its own window is gone, so that Windows can activate the main window next.
void CMiniFrame::OnDestroy() {
  // Broadcasts stop reaching this screen before its controls go.
  GetMiniScreenManager()->RemoveFrame(this);
  // A screen embedded in a static frame tells its frame it is gone.
  if (m_nKind == MINI_EMBEDDED)
    if (auto* host = dynamic_cast<CStaticFrame*>(m_pHostControl)) host->ForgetEmbeddedFrame();
  if (m_bModal)
    if (CWnd* main = ControlServices().MainWindow()) main->EnableWindow(TRUE);
}

void CMiniFrame::OnMovedOrSized() {
  // A floating frame moved or sized in a designer host is where its screen
  // opens next time.
  if (m_nKind != MINI_FLOATING || m_view.m_pExternal || !IsWindowVisible() ||
      !IsDesignerHost(ControlServices().GetAppType()))
    return;
  CRect window;
  GetWindowRect(&window);
  CScreenDoc* doc = GetScreenDoc();
  // One change of both place and size brings WM_MOVE and WM_SIZE; the second finds the rectangle
  // already stored and stops.
  if (::EqualRect(&window, &doc->m_rectWindow)) return;
  doc->m_rectWindow = window;
  // Rolling up is not an edit of the screen, so the new rectangle is kept without marking the
  // document.
  if (!m_bRolledUp) doc->SetModifiedFlag(TRUE);
}

void CMiniFrame::RollUp() {
  CRect window;
  GetWindowRect(&window);
  // A second call must not replace the full size with the caption-high one.
  if (!m_bRolledUp) m_rcUnrolled = window;
  // Set before the resize, because SetWindowPos sends WM_SIZE at once and OnMovedOrSized reads
  // this flag.
  m_bRolledUp = TRUE;
  ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, window.Width(), metric(SM_CYSMCAPTION), kKeepPlace);
}

void CMiniFrame::Unroll() {
  if (!m_bRolledUp) return;
  // Only the size of m_rcUnrolled is used below, so a frame dragged while rolled up opens where it
  // now stands.
  m_bRolledUp = FALSE;
  ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, m_rcUnrolled.Width(), m_rcUnrolled.Height(), kKeepPlace);
}

// Places the buttons from the right edge in window coordinates. With a width of 300, icons of 16
// and a frame of 4, roll-up spans 243 to 258, restore 259 to 274 and close 278 to 294.
void CMiniFrame::ComputeButtonRects() {
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int top = metric(SM_CYDLGFRAME) + metric(SM_CYFRAME) + metric(SM_CYBORDER) - metric(SM_CYEDGE);
  const int bottom = top + metric(SM_CYSMICON) - metric(SM_CYDLGFRAME);
  const int icon = metric(SM_CXSMICON);
  m_rcClose = CRect(width - metric(SM_CXFRAME) - 2 - icon, top, width - metric(SM_CXFRAME) - 2, bottom);
  m_rcRollUp = CRect(width - 2 * icon - 25, top, width - 2 * icon - 25 + icon - 1, bottom);
  m_rcRestore = CRect(width - icon - 25, top, width - icon - 25 + icon - 1, bottom);
}

// Draws at once on the window's device context, outside any paint message, so a press shows
// immediately. Roll-up and restore are greyed in opposite states: just one of them works at a
// time.
void CMiniFrame::DrawCaptionButton(int part, bool pushed) {
  HDC dc = ::GetWindowDC(GetSafeHwnd());
  if (!dc) return;
  CRect r;
  UINT state = pushed ? DFCS_PUSHED : 0;
  switch (part) {
    case CAPTION_CLOSE:
      r = m_rcClose;
      state |= DFCS_CAPTIONCLOSE;
      break;
    case CAPTION_ROLL_UP:
      r = m_rcRollUp;
      state |= DFCS_CAPTIONMIN | (m_bRolledUp ? DFCS_INACTIVE : 0);
      break;
    case CAPTION_RESTORE:
      r = m_rcRestore;
      state |= DFCS_CAPTIONMAX | (m_bRolledUp ? 0 : DFCS_INACTIVE);
      break;
    default: ::ReleaseDC(GetSafeHwnd(), dc); return;
  }
  ::DrawFrameControl(dc, &r, DFC_CAPTION, state);
  ::ReleaseDC(GetSafeHwnd(), dc);
}

// The rectangles are computed first because the buttons, the title's right limit and later hit
// tests all use them. A button looks pressed only while it is both the pressed and the hot part.
void CMiniFrame::PaintCaption() {
  ComputeButtonRects();
  DrawCaptionButton(CAPTION_CLOSE, m_nPressedPart == CAPTION_CLOSE && m_nHotPart == CAPTION_CLOSE);
  DrawCaptionButton(CAPTION_ROLL_UP, m_nPressedPart == CAPTION_ROLL_UP && m_nHotPart == CAPTION_ROLL_UP);
  DrawCaptionButton(CAPTION_RESTORE, m_nPressedPart == CAPTION_RESTORE && m_nHotPart == CAPTION_RESTORE);
  if (m_strTitle.IsEmpty()) ComputeTitle();
  HDC dc = ::GetWindowDC(GetSafeHwnd());
  if (!dc) return;
  CRect text(metric(SM_CXDLGFRAME) + metric(SM_CXBORDER) + 4, m_rcRollUp.top, m_rcRollUp.left - 2, m_rcRollUp.bottom);
  // The old font is put back before the context is released, so m_fontCaption is not left selected
  // in it.
  HGDIOBJ old_font = m_fontCaption.GetSafeHandle() ? ::SelectObject(dc, m_fontCaption.GetSafeHandle()) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_clrCaptionText);
  CRect measured = text;
  ::DrawTextW(dc, m_strTitle, -1, &measured, DT_LEFT | DT_CALCRECT | DT_SINGLELINE);
  text.top = measured.top;
  ::DrawTextW(dc, m_strTitle, -1, &text, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (old_font) ::SelectObject(dc, old_font);
  ::ReleaseDC(GetSafeHwnd(), dc);
}

// Works on the rectangles of the last PaintCaption; before the first one they are empty and every
// point is CAPTION_ELSEWHERE.
int CMiniFrame::HitTestCaption(CPoint screen_point) const {
  CPoint p = screen_point;
  ::ScreenToClient(GetSafeHwnd(), &p);
  // Shifts client coordinates towards window coordinates, in which the button rectangles are kept;
  // the caption lies above the client area, so its y is negative until then.
  p.x += 5;
  p.y += metric(SM_CYCAPTION) + metric(SM_CYFRAME);
  if (m_rcRollUp.PtInRect(p)) return m_bRolledUp ? CAPTION_DISABLED : CAPTION_ROLL_UP;
  if (m_rcRestore.PtInRect(p)) return m_bRolledUp ? CAPTION_RESTORE : CAPTION_DISABLED;
  if (m_rcClose.PtInRect(p)) return CAPTION_CLOSE;
  return CAPTION_ELSEWHERE;
}

void CMiniFrame::StopFlashing() { ::FlashWindow(GetSafeHwnd(), FALSE); }

// TRUE means the press was taken and WindowProc skips the default handling. A press elsewhere on
// the caption returns FALSE, so Windows can still start its own move.
BOOL CMiniFrame::OnNcLButtonDown(CPoint screen_point) {
  const int part = HitTestCaption(screen_point);
  switch (part) {
    case CAPTION_RESTORE:
    case CAPTION_ROLL_UP:
    case CAPTION_CLOSE:
      DrawCaptionButton(part, true);
      m_nHotPart = m_nPressedPart = part;
      // Capture brings the button release here even when the mouse has left the frame.
      SetCapture(GetSafeHwnd());
      return TRUE;
    case CAPTION_ELSEWHERE:
      m_nPressedPart = part;
      StopFlashing();
      return FALSE;
    default: return FALSE;
  }
}

LRESULT CMiniFrame::OnNcHitTest(CPoint screen_point, bool* handled) {
  *handled = false;
  // Without capture no caption button is being held, so the default hit test applies.
  if (::GetCapture() != GetSafeHwnd()) return 0;
  const int part = HitTestCaption(screen_point);
  if (part == m_nHotPart) return 0;
  m_nHotPart = part;
  if (part == CAPTION_RESTORE || part == CAPTION_ROLL_UP || part == CAPTION_CLOSE)
    DrawCaptionButton(part, part == m_nPressedPart);
  *handled = true;
  return part;
}

void CMiniFrame::OnLButtonUp() {
  // Kept in a local because the object may be deleted by the WM_CLOSE below, and the handle is
  // then all that can still be tested.
  const HWND self = GetSafeHwnd();
  switch (m_nPressedPart) {
    case CAPTION_RESTORE:
      DrawCaptionButton(CAPTION_RESTORE, false);
      Unroll();
      break;
    case CAPTION_ROLL_UP:
      DrawCaptionButton(CAPTION_ROLL_UP, false);
      RollUp();
      break;
    case CAPTION_ELSEWHERE:
      ShowWindow(SW_SHOW);
      BringWindowToTop(self);
      StopFlashing();
      break;
    case CAPTION_CLOSE:
      DrawCaptionButton(CAPTION_CLOSE, false);
      // The press is cleared and the capture released before closing, since nothing of the object
      // may be touched if the close goes through. If the window survives, through Cancel or
      // hiding, the steps after the switch simply repeat this.
      m_nPressedPart = 0;
      ReleaseCapture();
      // Closing may destroy the frame, and with it this object.
      ::SendMessageW(self, WM_CLOSE, 0, 0);
      if (!::IsWindow(self)) return;
      break;
    default: break;
  }
  m_nPressedPart = 0;
  if (::GetCapture() == self) ReleaseCapture();
}

LRESULT CMiniFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      if (CWnd::WindowProc(message, wparam, lparam) == -1) return -1;
      return OnCreate();
    }
    case WM_SIZE: {
      const LRESULT r = CWnd::WindowProc(message, wparam, lparam);
      // WM_SIZE can arrive when the view has no window, as when its creation failed.
      if (m_view.GetSafeHwnd()) m_view.MoveWindow(0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      OnMovedOrSized();
      return r;
    }
    case WM_MOVE: {
      const LRESULT r = CWnd::WindowProc(message, wparam, lparam);
      OnMovedOrSized();
      return r;
    }
    // Returns without the base class, because OnClose may have deleted this object.
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCPAINT: {
      const LRESULT r = CWnd::WindowProc(message, wparam, lparam);
      if (m_nKind == MINI_FLOATING) PaintCaption();
      return r;
    }
    case WM_NCACTIVATE:
      // The default handling repaints the standard caption, so the custom one is drawn again over
      // it. TRUE lets the change of activation go ahead.
      CWnd::WindowProc(message, wparam, lparam);
      if (m_nKind == MINI_FLOATING) PaintCaption();
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (m_nKind == MINI_FLOATING && OnNcLButtonDown(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)))) return 0;
      break;
    case WM_NCHITTEST:
      if (m_nKind == MINI_FLOATING) {
        bool handled = false;
        const LRESULT part = OnNcHitTest(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)), &handled);
        if (handled) return part;
      }
      break;
    case WM_LBUTTONUP:
      if (::GetCapture() == GetSafeHwnd()) {
        OnLButtonUp();
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}
