/*
 * Wraps GDI handles in two families: drawing objects built on CGdiObject and device contexts built
 * on CDC. A drawing class creates its Win32 object, hands the handle to Adopt for keeping and
 * converts back to the typed handle when passed to an API. CDC forwards most drawing calls
 * straight to Win32 with its m_hDC. Its derived classes differ in how they obtain the handle and
 * how they return it.
 */
#pragma once
// Device contexts and drawing objects as framework objects. A CGdiObject
// owns its handle (DeleteObject at destruction) unless detached; CDC
// objects made by FromHandle are temporary and go when the thread idles.
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_object.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/icons.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

class CWnd;

// Holds at most one handle: Attach answers FALSE when the handle given is null or one is already
// held. To reuse an object, call DeleteObject or Detach before creating again.
class CGdiObject : public CObject {
 public:
  HGDIOBJ m_hObject = nullptr;
  CGdiObject() = default;
  ~CGdiObject() override { DeleteObject(); }
  // A copy would hold the same handle, and both destructors would then delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, LPVOID out) const { return ::GetObjectW(m_hObject, size, out); }

 protected:
  // Turns a typed handle into the general HGDIOBJ by its id and attaches it. A failed creation
  // yields null, which Attach refuses, so the Create methods answer FALSE without a check of their
  // own.
  template <class H>
  BOOL Adopt(H handle) {
    return Attach(make_handle<HGDIOBJ>(handle_id(handle)));
  }
  // The way back from Adopt. The type is not checked against the object held, so each derived
  // class asks only for its own handle type.
  template <class H>
  H As() const {
    return make_handle<H>(handle_id(m_hObject));
  }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot report failure; GetSafeHandle answers null if the pen was not made.
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  BOOL CreatePen(int style, int width, COLORREF colour) { return Adopt(::CreatePen(style, width, colour)); }
  operator HPEN() const { return As<HPEN>(); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // Explicit, so that a plain colour number is not silently taken as a brush.
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  BOOL CreateSolidBrush(COLORREF colour) { return Adopt(::CreateSolidBrush(colour)); }
  operator HBRUSH() const { return As<HBRUSH>(); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* font) { return Adopt(::CreateFontIndirectW(font)); }
  // `tenths` of a point in the face, at the screen's 96 dpi.
  BOOL CreatePointFont(int tenths, const char16_t* face);
  operator HFONT() const { return As<HFONT>(); }
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id);  // from the current module
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    return Adopt(::CreateBitmap(width, height, planes, bits, data));
  }
  operator HBITMAP() const { return As<HBITMAP>(); }
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* palette) { return Adopt(::CreatePalette(palette)); }
  BOOL CreateHalftonePalette(class CDC* dc);
  operator HPALETTE() const { return As<HPALETTE>(); }
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int left, int top, int right, int bottom) { return Adopt(::CreateRectRgn(left, top, right, bottom)); }
  operator HRGN() const { return As<HRGN>(); }
};

// The handle may be borrowed or owned. Only CreateCompatibleDC sets m_bOwned, and Detach clears
// it, so a handle given to Attach is never deleted by this class.
class CDC : public CObject {
 public:
  HDC m_hDC = nullptr;
  CDC() = default;
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  // Lets a CDC object stand where a Win32 call takes an HDC; a CDC pointer does not convert and
  // needs GetSafeHdc.
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  static CDC* FromHandle(HDC dc);  // temporary unless the handle has a CDC already
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CGdiObject* SelectStockObject(int index);
  // Returns the handle selected before. Keep it and select it back before the new object is
  // destroyed, because GDI objects must not be deleted while selected into a context.
  HGDIOBJ SelectObject(CGdiObject* object) { return ::SelectObject(m_hDC, object ? object->m_hObject : nullptr); }
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  // A null brush pointer is passed on as a null handle; the test is needed because the conversion
  // dereferences the pointer.
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
  void FillSolidRect(LPCRECT r, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  BOOL TextOut(int x, int y, const char16_t* text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
  int DrawText(const char16_t* text, int count, LPRECT r, UINT format) {
    return ::DrawTextW(m_hDC, text, count, r, format);
  }
  // A null source gives a null source context, which suits raster operations that read no source,
  // such as PATCOPY.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }

 protected:
  bool m_bOwned = false;  // CreateCompatibleDC: DeleteDC at destruction
};

// BeginPaint/EndPaint around the object's life.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint and needed unchanged by EndPaint. Handlers can read rcPaint here to
  // redraw only the invalid area.
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hWnd;
};

// GetDC/ReleaseDC around the object's life.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // Must name the window the context came from, since ~CClientDC releases against it. It is
  // protected because CWindowDC has to replace it.
  HWND m_hWnd;
};

// A context for the whole window, frame included. It needs no destructor of its own: ReleaseDC
// also returns what GetWindowDC gave.
class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* wnd);
};

// Drops the thread's temporary CDC objects (the idle clean-up).
void afx_delete_temp_gdi_objects();
