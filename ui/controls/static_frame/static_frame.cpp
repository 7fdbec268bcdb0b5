/*
 * Shows a fill, a picture or another screen inside a rectangle. nAdditionalFrameType selects the
 * content: 1 is a picture file and 2 an embedded screen, both named by strAdditionalInfo.
 * RegisterInGroup loads that content, and DrawFrame paints the fill or picture on a DC supplied by
 * its caller, since the frame's own window paints nothing. Embedded screens are opened, scaled and
 * closed through the functions in EmbeddedScreenHooks, each tested before use because it may not
 * be set. Destroying the window drops both picture and embedded screen.
 */
#include "ui/controls/static_frame/static_frame.h"

#include "platform/win32/metrics.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_view.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/project_files.h"

IMPLEMENT_SERIAL(CStaticFrame, CControl, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr DWORD SUNKEN = 0x1000;
constexpr DWORD EDGES = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
constexpr DWORD EDGES_OR_MODAL = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;

// Build numbers count only from version 51 on; an earlier version fails whatever its build.
bool AtLeast(const PROP_CONTROL& p, int build) { return p.nFileVersion >= 51 && p.nBuild >= build; }
}  // namespace

// One set of hooks shared by all frames, returned by reference so that it can be filled in from
// outside.
embedded_screen_hooks& EmbeddedScreenHooks() {
  static embedded_screen_hooks hooks;
  return hooks;
}

CStaticFrame::CStaticFrame() { ResetDefaults(); }

CStaticFrame::~CStaticFrame() {
  m_picture.DeleteObject();
  // If the window was destroyed first, WM_DESTROY has already closed the screen and cleared the
  // pointer, so it is not closed twice.
  if (m_pEmbedded && EmbeddedScreenHooks().close) EmbeddedScreenHooks().close(m_pEmbedded);
  m_pEmbedded = nullptr;
}

void CStaticFrame::ResetDefaults() {
  CControl::ResetDefaults();
  m_frame = PROP_STATICFRAME();
  m_frame.clrFill = GetSysColor(COLOR_BTNFACE);
  m_prop.pTypeData = &m_frame;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | SS_NOTIFY;
  m_prop.dwStyleEx = WS_EX_TRANSPARENT;
}

void CStaticFrame::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
}

// A dialog-style edge does not count here, although SizeToContent leaves room for it.
bool CStaticFrame::IsBordered() const {
  return (m_prop.dwStyleEx & EDGES) != 0 || (m_frame.dwStaticStyle & SUNKEN) != 0;
}

void CStaticFrame::LoadPicture() {
  // The old picture goes first: a refused name or a file that fails to load leaves the frame empty
  // instead of showing the previous picture.
  m_picture.DeleteObject();
  // The name comes from the screen file: only files of the project's own
  // folders are shown.
  if (!IsConfinedFileName(m_frame.strAdditionalInfo)) return;
  if (!m_picture.LoadImageFile(m_frame.strAdditionalInfo)) return;
  CRect client(0, 0, nWidth, nHeight);
  // With a window the picture is fitted to the client area, which excludes the edges; without one
  // the control's full size has to do.
  if (GetSafeHwnd()) GetClientRect(&client);
  m_picture.SetDisplaySize(client.Width(), client.Height());
}

BOOL CStaticFrame::ReloadImage(const CString& name) {
  if (name.CompareNoCase(m_frame.strAdditionalInfo) == 0) RecreateWindow();
  return TRUE;
}

void CStaticFrame::RecreateWindow() {
  // Fetched before the old window goes. Destroying that window also closes the embedded screen and
  // deletes the picture, through WM_DESTROY.
  CWnd* parent = GetParentWindow();
  if (GetSafeHwnd()) DestroyWindow();
  if (parent) CreateControlWindow(parent, u"STATIC");
  MarkDocumentModified();
}

int CStaticFrame::SetControlProperty(GENERALCONTAINER* container) {
  // The control commands "Change Frame Image" and "Change Frame" arrive as
  // these two verbs with the new picture or screen name.
  if (container && container->pData) {
    const CString& verb = *static_cast<CString*>(container->pData);
    const CString name = container->pName ? *static_cast<CString*>(container->pName) : CString();
    if (verb.CompareNoCase(u"ChangeFrameImage") == 0) {
      m_frame.strAdditionalInfo = name;
      RedrawParentArea(nullptr);
      m_frame.nAdditionalFrameType = 1;
      RecreateWindow();
      return 1;
    }
    if (verb.CompareNoCase(u"ChangeFrameScreen") == 0) {
      m_frame.strAdditionalInfo = name;
      RedrawParentArea(nullptr);
      m_frame.nAdditionalFrameType = 2;
      // OpenEmbeddedScreen keeps a screen that is already open, so without this close the new name
      // would have no effect.
      CloseEmbeddedScreen();
      OpenEmbeddedScreen();
      return 1;
    }
  }
  return CControl::SetControlProperty(container);
}

BOOL CStaticFrame::GetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData &&
      static_cast<CString*>(container->pData)->CompareNoCase(u"GetContents") == 0) {
    // Only a picture or an embedded screen has a name to report; other frames answer N/A.
    const bool named = m_frame.nAdditionalFrameType == 1 || m_frame.nAdditionalFrameType == 2;
    if (container->pName) *static_cast<CString*>(container->pName) = named ? m_frame.strAdditionalInfo : u"N/A";
    return 0;
  }
  return CControl::GetControlProperty(container);
}

void CStaticFrame::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CStaticFrame*>(target)) t->m_frame = m_frame;
  CControl::CopyProperties(target, offset, dx, dy);
}

BOOL CStaticFrame::CreateControlWindow(CWnd* parent, const char16_t*) {
  const BOOL ok = CControl::CreateControlWindow(parent, u"STATIC");
  // Puts the frame beneath its sibling windows, so that it does not cover controls lying inside
  // it.
  if (ok) ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return ok;
}

void CStaticFrame::RegisterInGroup() {
  CControl::RegisterInGroup();
  // Done before the type is looked at, so a frame that no longer shows a picture does not keep the
  // old one.
  m_picture.DeleteObject();
  if (m_frame.nAdditionalFrameType == 3 || m_frame.strAdditionalInfo.IsEmpty()) return;
  if (m_frame.nAdditionalFrameType == 1) LoadPicture();
  if (m_frame.nAdditionalFrameType == 2) OpenEmbeddedScreen();
}

// Does not touch the control's own rectangle: it only fits the picture or the embedded screen to
// the size already set.
void CStaticFrame::OnRectChanged() {
  if (m_frame.nAdditionalFrameType == 1 && m_picture.m_hObject) m_picture.SetDisplaySize(nWidth, nHeight);
  if (m_pEmbedded && m_pEmbedded->GetSafeHwnd()) m_pEmbedded->MoveWindow(0, 0, nWidth, nHeight, TRUE);
}

void CStaticFrame::ApplyStyles(BOOL) {
  // A changed static style takes effect only in a new window.
  RecreateWindow();
}

// Only a band 14 pixels wide along the edge selects the frame, leaving the inside free for the
// controls placed there. A frame of 28 pixels or less in either direction has no inside and can be
// selected anywhere.
BOOL CStaticFrame::IsSelectableAt(CPoint point) {
  CRect inner(0, 0, nWidth, nHeight);
  if (GetSafeHwnd()) GetClientRect(&inner);
  inner.DeflateRect(14, 14);
  return inner.PtInRect(point) ? FALSE : TRUE;
}

void CStaticFrame::ScaleControl(float fx, float fy) {
  CControl::ScaleControl(fx, fy);
  if (m_pEmbedded && EmbeddedScreenHooks().scale) EmbeddedScreenHooks().scale(m_pEmbedded, fx, fy);
}

void CStaticFrame::SizeToContent() {
  if (m_frame.strAdditionalInfo.IsEmpty()) return;
  const CRect old = GetControlRect();
  int w = nWidth, h = nHeight;
  if (m_frame.nAdditionalFrameType == 1 && m_picture.m_hObject) {
    w = m_picture.GetBitmapWidth();
    h = m_picture.GetBitmapHeight();
  } else if (m_pEmbedded && EmbeddedScreenHooks().page_size) {
    const CSize page = EmbeddedScreenHooks().page_size(m_pEmbedded);
    w = page.cx;
    h = page.cy;
  }
  // Makes room for the edges around the content: a 100 x 80 picture in a frame with a client edge
  // needs 108 x 88.
  if (m_prop.dwStyleEx & EDGES_OR_MODAL) {
    w += 8;
    h += 8;
  } else if (m_frame.dwStaticStyle & SUNKEN) {
    w += 5;
    h += 5;
  }
  MoveControl(CRect(nLeft, nTop, nLeft + w, nTop + h), FALSE);
  // Fits the picture or embedded screen to the size just set.
  OnRectChanged();
  // The old rectangle with a margin is redrawn, which clears what a shrinking frame leaves behind.
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
}

void CStaticFrame::SetDesignMode(BOOL design) {
  if (m_pEmbedded && EmbeddedScreenHooks().set_design) EmbeddedScreenHooks().set_design(m_pEmbedded, design);
  CControl::SetDesignMode(design);
}

int CStaticFrame::UpdateOthers(int code) {
  // The screen asks its frames to show their embedded screens again when
  // it reloads what it links to.
  if (code == NOTIFY_REFRESH_SELF) ShowEmbeddedScreen();
  return CControl::UpdateOthers(code);
}

// `at_origin` is for a DC whose origin is the frame's own corner; otherwise the frame's position
// is added.
void CStaticFrame::DrawFrame(CDC* dc, BOOL at_origin) {
  const int x = at_origin ? 0 : nLeft;
  const int y = at_origin ? 0 : nTop;
  if (IsPicture()) {
    // A picture frame without a loaded picture draws nothing, not even the fill.
    if (!m_picture.m_hObject) return;
    const bool bordered = IsBordered();
    const int app = ControlServices().GetAppType();
    // The runtime player stretches the picture over the frame.
    if (app == 5 || app == 12) m_picture.SetDisplaySize(nWidth - (bordered ? 8 : 0), nHeight - (bordered ? 8 : 0));
    // Shifted by one pixel to stay clear of a border.
    m_picture.Draw(dc, x + (bordered ? 1 : 0), y + (bordered ? 1 : 0));
    return;
  }
  if (!m_frame.bFillFrame) return;
  const CRect rect(x, y, x + nWidth, y + nHeight);
  dc->FillSolidRect(&rect, m_frame.bDefaultColour ? GetSysColor(COLOR_BTNFACE) : m_frame.clrFill);
}

// Can be called repeatedly: an open screen is kept and only fitted again. Returns null when there
// is no open hook or the hook fails.
CWnd* CStaticFrame::OpenEmbeddedScreen() {
  const CRect rect(0, 0, nWidth, nHeight);
  if (!m_pEmbedded) {
    embedded_screen_hooks& hooks = EmbeddedScreenHooks();
    if (!hooks.open) return nullptr;
    m_pEmbedded = hooks.open(this, m_frame.strAdditionalInfo, rect);
    if (!m_pEmbedded) return nullptr;
  }
  OnRectChanged();
  // Repeats the frame's present mode, so that a screen opened just now takes it over.
  SetDesignMode(IsDesignMode());
  return m_pEmbedded;
}

int CStaticFrame::CloseEmbeddedScreen() {
  m_picture.DeleteObject();
  if (m_pEmbedded && EmbeddedScreenHooks().close) EmbeddedScreenHooks().close(m_pEmbedded);
  // Cleared even without a close hook, so that later calls do not use the old pointer.
  m_pEmbedded = nullptr;
  return 1;
}

void CStaticFrame::ShowEmbeddedScreen() {
  if (m_frame.nAdditionalFrameType != 2 || m_frame.strAdditionalInfo.IsEmpty()) return;
  // Opens the screen on demand if an earlier attempt failed or it has been closed.
  if (!m_pEmbedded && !OpenEmbeddedScreen()) return;
  if (m_pEmbedded->GetSafeHwnd()) {
    ::SetWindowPos(m_pEmbedded->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pEmbedded->ShowWindow(SW_SHOW);
  }
}

LRESULT CStaticFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The update region must be validated although nothing is drawn, or Windows would keep sending
    // WM_PAINT.
    case WM_PAINT:
      // The screen view draws the picture or fill onto its background.
      ::ValidateRect(m_hWnd, nullptr);
      return 0;
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its child windows do, so the embedded screen is closed
      // while its window still exists.
      CloseEmbeddedScreen();
      break;
    default:
      break;
  }
  return CControl::WindowProc(message, wparam, lparam);
}

void CStaticFrame::WriteXml(std::ostream& out) {
  using namespace control_xml;
  CControl::WriteXml(out);
  write_tag(out, "<StaticFrame>", 6);
  write_ulong(out, "dwStaticStyle", m_frame.dwStaticStyle, 8);
  write_text(out, "strAdditionalInfo", m_frame.strAdditionalInfo, 8);
  write_int(out, "nAdditionalFrameType", m_frame.nAdditionalFrameType, 8);
  write_tag(out, "</StaticFrame>", 6);
  write_tag(out, "</control>", 4);
}

void CStaticFrame::Serialize(CArchive& ar) {
  CControl::Serialize(ar);
  PROP_STATICFRAME& f = m_frame;
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(f.dwStaticStyle) << f.strAdditionalInfo << f.nAdditionalFrameType;
    ar << f.bFillFrame << static_cast<DWORD>(f.clrFill) << f.bDefaultColour;
    // The reserved lists carry the editor's frame type in the integers.
    ar << 0 << 1 << f.nFrameType << 0 << 0 << 0 << 0 << 0;
    return;
  }
  const PROP_CONTROL& p = m_prop;
  // Records below version 20 have no frame part in this layout; SerializeLegacy reads those.
  if (p.nFileVersion < 20) return;
  DWORD style = 0;
  ar >> style >> f.strAdditionalInfo;
  f.dwStaticStyle = style;
  if (AtLeast(p, 68)) ar >> f.nAdditionalFrameType;
  if (AtLeast(p, 299)) {
    DWORD colour = 0;
    ar >> f.bFillFrame >> colour >> f.bDefaultColour;
    f.clrFill = colour;
  }
  if (!AtLeast(p, 332)) return;
  // Seven lists follow, each a count and then its values. Storing writes list 0 empty, list 1 with
  // the frame type as its one integer, and lists 2 to 6 empty.
  int count = 0;
  ar >> count;
  // Values without a use are skipped by count, which keeps the archive in step for what follows.
  SkipArchiveValues(ar, 0, count, 0);
  ar >> count;
  if (count > 0) {
    ar >> f.nFrameType;
    // Starts at index 1, as the first integer has just been read.
    SkipArchiveValues(ar, 1, count, 1);
  } else {
    // Without a stored frame type it is derived from the content type. For other content types it
    // is set to 0 only when no name is given, and otherwise stays as it was.
    switch (f.nAdditionalFrameType) {
      case 1: f.nFrameType = 1; break;
      case 2: f.nFrameType = 2; break;
      case 3: f.nFrameType = 0; break;
      default:
        if (f.strAdditionalInfo.IsEmpty()) f.nFrameType = 0;
        break;
    }
  }
  for (int kind = 2; kind <= 6; ++kind) {
    ar >> count;
    SkipArchiveValues(ar, 0, count, kind);
  }
}

// The oldest records (file version 19 or lower).
void CStaticFrame::SerializeLegacy(CArchive& ar) {
  DWORD style = 0, ex = 0, static_style = 0;
  ar >> style >> ex >> static_style;
  m_prop.dwStyleEx = ex;
  // Both style words end up in the static style; the window style is set afresh at the end.
  m_frame.dwStaticStyle = static_style | style;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  // No id is read from this record, so each of these frames gets the same one.
  nControlID = 499;
  nSourceID = nControlID;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
}
