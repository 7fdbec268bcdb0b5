// Device contexts and drawing objects (see afx_gdi.h).
#include "platform/framework/afx_gdi.h"

#include <map>
#include <memory>

#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_wnd.h"

namespace {

// Ties device context handles to CDC objects through two maps kept per thread, and carries out the
// longer methods of the drawing classes. Attach enters an object in the permanent map and Detach
// takes it out; FromHandle looks there first and otherwise makes, or reuses, a temporary object
// that the map owns. The paint, client and window contexts attach in their constructors and give
// the handle back to the system in their destructors.
struct dc_maps {
  std::map<HDC, CDC*> permanent;
  std::map<HDC, std::unique_ptr<CDC>> temporary;
};
dc_maps& maps() {
  thread_local dc_maps m;
  return m;
}

}  // namespace

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach empties the member before the handle is deleted, so the destructor's own call finds
  // nothing left to delete.
  return ::DeleteObject(Detach());
}

BOOL CFont::CreatePointFont(int tenths, const char16_t* face) {
  LOGFONTW lf{};
  // Adding 360, half of 720, rounds to the nearest pixel: 120 tenths give 11880 / 720 = 16, stored
  // as -16. A negative height asks for character height, not cell height.
  lf.lfHeight = -((tenths * 96 + 360) / 720);
  for (int k = 0; face && face[k] && k < 31; ++k) lf.lfFaceName[k] = face[k];
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Adopt(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Adopt(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Adopt(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }

CDC::~CDC() {
  if (m_bOwned && m_hDC) ::DeleteDC(m_hDC);
  Detach();
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& m = maps();
  auto it = m.permanent.find(dc);
  if (it != m.permanent.end()) return it->second;
  auto& temp = m.temporary[dc];
  if (!temp) {
    temp = std::make_unique<CDC>();
    temp->m_hDC = dc;
  }
  return temp.get();
}

BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  maps().permanent[dc] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  auto& m = maps();
  auto it = m.permanent.find(dc);
  // The entry is erased only if it is this object's, since a later Attach of the same handle
  // elsewhere may have replaced it.
  if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
  m_hDC = nullptr;
  m_bOwned = false;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (!Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr))) return FALSE;
  m_bOwned = true;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach resets m_bOwned, so it has to be read first.
  const bool owned = m_bOwned;
  HDC dc = Detach();
  return owned ? ::DeleteDC(dc) : TRUE;
}

CGdiObject* CDC::SelectStockObject(int index) {
  ::SelectObject(m_hDC, ::GetStockObject(index));
  return nullptr;
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old.x, old.y);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(m_hDC, r, brush);
  ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, colour);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  // Detaching first removes the map entry while the handle is still valid, and leaves ~CDC a null
  // handle. EndPaint works from m_ps.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// The base constructor has taken the screen's context, which must be released first because Attach
// refuses a second handle. m_hWnd is then set to the real window so that ~CClientDC releases
// against it.
CWindowDC::CWindowDC(CWnd* wnd) : CClientDC(nullptr) {
  ::ReleaseDC(nullptr, Detach());
  m_hWnd = wnd ? wnd->m_hWnd : nullptr;
  Attach(::GetWindowDC(m_hWnd));
}

void afx_delete_temp_gdi_objects() {
  auto gone = std::move(maps().temporary);
  maps().temporary.clear();
  // The objects are destroyed when the local map goes out of scope; with a null handle their
  // destructors touch no device context. Pointers got earlier from FromHandle for these objects
  // dangle afterwards.
  for (auto& [dc, object] : gone) object->m_hDC = nullptr;
}
