/*
 * Helpers for controls that host an object: they fit the control to the object's size, mark in the
 * archive that no object was stored, hold one read problem until it is collected, and paint a
 * plain background.
 */
#include "ui/controls/hosted_content.h"

#include "platform/win32/gdi.h"
#include "platform/win32/metrics.h"

namespace {
constexpr DWORD EDGES_OR_MODAL = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;
constexpr DWORD NO_OBJECT_DATA = 0x4F4E414E;
}  // namespace

void TakeHostedObjectSize(CControl* control, int width, int height) {
  CRect old = control->GetControlRect();
  old.InflateRect(10, 10);
  // Edge styles take room from the object, so 200 x 100 becomes 210 x 110.
  if (control->m_prop.dwStyleEx & EDGES_OR_MODAL) {
    width += 10;
    height += 10;
  }
  control->nWidth = width;
  control->nHeight = height;
  control->ApplyPosition(FALSE);
  if (CWnd* parent = control->GetParentWindow()) ::InvalidateRect(parent->GetSafeHwnd(), &old, TRUE);
  control->MarkDocumentModified();
}

void WriteNoObjectMarker(CArchive& ar) { ar << NO_OBJECT_DATA; }

void ReadNoObjectMarker(CArchive& ar) {
  DWORD marker = 0;
  ar >> marker;
  if (marker != NO_OBJECT_DATA) AfxThrowArchiveException(CArchiveException::badSchema);
}

bool SkipNoObjectMarker(CArchive& ar) {
  BYTE next[4] = {};
  // Peeking leaves the archive where it was, so on false the caller can still read these bytes as
  // object data.
  if (ar.Peek(next, 4) != 4) return false;
  const DWORD word = DWORD(next[0]) | DWORD(next[1]) << 8 | DWORD(next[2]) << 16 | DWORD(next[3]) << 24;
  if (word != NO_OBJECT_DATA) return false;
  ReadNoObjectMarker(ar);
  return true;
}

namespace {
CString& screen_read_problem() {
  static CString text;
  return text;
}
}  // namespace

void SetScreenReadProblem(const CString& text) { screen_read_problem() = text; }

CString TakeScreenReadProblem() {
  CString text = screen_read_problem();
  // Taking the text clears it, so one problem is reported once; a later Set before that replaces
  // it.
  screen_read_problem().Empty();
  return text;
}

void FillWithWindowColour(HWND window, HDC dc) {
  RECT client{};
  ::GetClientRect(window, &client);
  HBRUSH face = ::CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  ::FillRect(dc, &client, face);
  ::DeleteObject(face);
}
