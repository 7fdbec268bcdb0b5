/*
 * Turns method calls into control messages and casts the replies back to typed results. The
 * control classes hold no state of their own: positions, ranges and tabs live in the control's
 * window, so a window must exist before the other methods mean anything. CImageList is different,
 * being no window but the owner of an image list handle, which it destroys when it is replaced or
 * when the object ends.
 */
#pragma once
// The common controls as CWnd classes: thin wrappers of their messages.
#include "platform/framework/afx_wnd.h"
#include "platform/win32/image_list.h"
#include "platform/win32/progress.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/tooltips.h"
#include "platform/win32/trackbar.h"
#include "platform/win32/updown.h"

class CSliderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASSW, nullptr, style, rect, parent, id);
  }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& lo, int& hi) const { lo = GetRangeMin(), hi = GetRangeMax(); }
  void SetRangeMin(int lo, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, lo); }
  void SetRangeMax(int hi, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, hi); }
  // Both ends as 32-bit values (the packed TBM_SETRANGE holds 16 bits each).
  void SetRange(int lo, int hi, BOOL redraw = FALSE) {
    // The lower end is set without a redraw, so that only the second message may repaint, once
    // both ends are in place.
    SendMessage(TBM_SETRANGEMIN, FALSE, lo);
    SendMessage(TBM_SETRANGEMAX, redraw, hi);
  }
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
  // Returns the size in force before the call, as SetPageSize does.
  int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, size)); }
  int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
  int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
  void GetChannelRect(LPRECT r) const { SendMessage(TBM_GETCHANNELRECT, 0, LPARAM(r)); }
  void GetThumbRect(LPRECT r) const { SendMessage(TBM_GETTHUMBRECT, 0, LPARAM(r)); }
};

class CSpinButtonCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASSW, nullptr, style, rect, parent, id);
  }
  // A null buddy is sent as a null window, which leaves the control without one. The result is the
  // previous buddy.
  CWnd* SetBuddy(CWnd* buddy) { return FromHandle(HWND(SendMessage(UDM_SETBUDDY, WPARAM(buddy ? buddy->m_hWnd : nullptr)))); }
  CWnd* GetBuddy() const { return FromHandle(HWND(SendMessage(UDM_GETBUDDY))); }
  // UDM_SETRANGE wants the upper end in the low word: SetRange(0, 100) sends 0x00000064. The WORD
  // casts keep a negative end from spreading its sign bits into the other half.
  void SetRange(short lo, short hi) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(WORD(hi), WORD(lo))); }
  void SetRange32(int lo, int hi) { SendMessage(UDM_SETRANGE32, WPARAM(lo), LPARAM(hi)); }
  // The control writes both ends through these pointers, so lo and hi are outputs only.
  void GetRange32(int& lo, int& hi) const { SendMessage(UDM_GETRANGE32, WPARAM(&lo), LPARAM(&hi)); }
  // The previous position comes back in 16 bits; the cast through short restores its sign, so
  // 0xFFFB becomes -5. Use SetPos32 for values outside the range of a short.
  int SetPos(int pos) { return int(short(SendMessage(UDM_SETPOS, 0, MAKELPARAM(WORD(pos), 0)))); }
  int GetPos() const { return int(DWORD(SendMessage(UDM_GETPOS))); }
  int SetPos32(int pos) { return int(SendMessage(UDM_SETPOS32, 0, pos)); }
  int GetPos32(BOOL* error = nullptr) const { return int(SendMessage(UDM_GETPOS32, 0, LPARAM(error))); }
  int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
  BOOL SetAccel(int count, const UDACCEL* accel) { return BOOL(SendMessage(UDM_SETACCEL, WPARAM(count), LPARAM(accel))); }
};

class CProgressCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
  }
  // The order is the reverse of the spin button's: PBM_SETRANGE takes the lower end in the low
  // word, so SetRange(0, 100) sends 0x00640000.
  void SetRange(short lo, short hi) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(WORD(lo), WORD(hi))); }
  void SetRange32(int lo, int hi) { SendMessage(PBM_SETRANGE32, WPARAM(lo), LPARAM(hi)); }
  // Returns the position before the change, as do OffsetPos and StepIt.
  int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
  int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
  int OffsetPos(int delta) { return int(SendMessage(PBM_DELTAPOS, WPARAM(delta))); }
  int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(step))); }
  int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

class CTabCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id);
  }
  int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
  LONG InsertItem(int index, const char16_t* text) {
    TCITEMW item{};
    // The mask names the text alone, so the zeroed image and parameter fields are not taken as
    // values.
    item.mask = TCIF_TEXT;
    // TCITEMW has one non-const text pointer for both reading and writing; an insertion only reads
    // it, which makes the cast acceptable.
    item.pszText = const_cast<LPWSTR>(text);
    return LONG(SendMessage(TCM_INSERTITEMW, WPARAM(index), LPARAM(&item)));
  }
  LONG InsertItem(int index, TCITEMW* item) { return LONG(SendMessage(TCM_INSERTITEMW, WPARAM(index), LPARAM(item))); }
  BOOL GetItem(int index, TCITEMW* item) const { return BOOL(SendMessage(TCM_GETITEMW, WPARAM(index), LPARAM(item))); }
  BOOL SetItem(int index, TCITEMW* item) { return BOOL(SendMessage(TCM_SETITEMW, WPARAM(index), LPARAM(item))); }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
  int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(TCM_SETCURSEL, WPARAM(index))); }
  BOOL GetItemRect(int index, LPRECT r) const { return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(index), LPARAM(r))); }
  // With larger TRUE, r goes in as the display area and comes out as the window rectangle that
  // surrounds it; with FALSE the conversion runs the other way. The result replaces r.
  void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, WPARAM(larger), LPARAM(r)); }
  int HitTest(TCHITTESTINFO* info) const { return int(SendMessage(TCM_HITTEST, 0, LPARAM(info))); }
  // The list set before is returned, not destroyed, so it is still the caller's to deal with.
  HIMAGELIST SetImageList(HIMAGELIST list) { return HIMAGELIST(SendMessage(TCM_SETIMAGELIST, 0, LPARAM(list))); }
};

// An image list owned by the object (destroyed with it unless detached).
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  // Copying is barred because two objects with one handle would both destroy it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  HIMAGELIST m_hImageList = nullptr;
  // Lends the handle without giving up ownership; use Detach to take it over.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The old list goes first, so when creation fails the object is left empty and does not keep
    // its former images.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
  }
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    // Clearing the handle lets the destructor, or a second call, find nothing left to destroy.
    m_hImageList = nullptr;
    return TRUE;
  }
  BOOL Attach(HIMAGELIST list) {
    DeleteImageList();
    m_hImageList = list;
    return list != nullptr;
  }
  HIMAGELIST Detach() {
    // The handle is cleared but not destroyed, so from here the caller must destroy the list.
    HIMAGELIST l = m_hImageList;
    m_hImageList = nullptr;
    return l;
  }
  int Add(HBITMAP bitmap, HBITMAP mask) { return ImageList_Add(m_hImageList, bitmap, mask); }
  // Needs no mask bitmap: the pixels of the given colour become the transparent ones.
  int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap, mask); }
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL Draw(HDC dc, int index, POINT at, UINT style) { return ImageList_Draw(m_hImageList, index, dc, at.x, at.y, style); }
  // ImageList_GetIcon makes a new icon, which the caller must destroy.
  HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, 0); }
  COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
  // A drag runs BeginDrag, DragEnter, DragMove for each mouse move, DragLeave, then EndDrag.
  // DragLeave should get the same window as DragEnter.
  BOOL BeginDrag(int index, POINT hotspot) { return ImageList_BeginDrag(m_hImageList, index, hotspot.x, hotspot.y); }
  static BOOL DragEnter(CWnd* lock, POINT at) { return ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, at.x, at.y); }
  static BOOL DragMove(POINT at) { return ImageList_DragMove(at.x, at.y); }
  static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->m_hWnd : nullptr); }
  static void EndDrag() { ImageList_EndDrag(); }
};
