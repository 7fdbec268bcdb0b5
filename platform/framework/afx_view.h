#pragma once
// Views and frames. CView shows a document in a child window (OnDraw at
// every paint); CTreeView's window is a tree control; CFormView is a dialog
// template shown as a child that scrolls when the pane is smaller than the
// form. CFrameWnd holds one view that fills its client area and routes
// commands to the active view, its document, itself and the application;
// CMiniFrameWnd is the same with a tool window's small caption.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afx_dialog.h"
#include "platform/framework/afx_doc.h"
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_wnd.h"
#include "platform/win32/tree_view.h"

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CView : public CWnd {
 public:
  // A view that goes first leaves its document's list, so the document
  // never reaches it afterwards.
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  // A child view window with the framework's own class.
  BOOL Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  virtual void OnDraw(CDC*) {}
  // A document change: the default redraws the view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hint_object);
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  // Commands: the view, then its document.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  CDocument* m_pDocument = nullptr;
};

// A tree control wrapper.
class CTreeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id);
  }
  HTREEITEM InsertItem(const char16_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const TVINSERTSTRUCTW* is) { return HTREEITEM(SendMessage(TVM_INSERTITEMW, 0, LPARAM(is))); }
  BOOL DeleteItem(HTREEITEM item) { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(item))); }
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  BOOL Expand(HTREEITEM item, UINT code) { return BOOL(SendMessage(TVM_EXPAND, code, LPARAM(item))); }
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return HTREEITEM(SendMessage(TVM_GETNEXTITEM, code, LPARAM(item))); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  BOOL SelectItem(HTREEITEM item) { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(item))); }
  BOOL SelectDropTarget(HTREEITEM item) { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(item))); }
  BOOL ItemHasChildren(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const char16_t* text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT mask) const { return UINT(SendMessage(TVM_GETITEMSTATE, WPARAM(item), LPARAM(mask))); }
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) {
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
  }
  BOOL SetItemImage(HTREEITEM item, int image, int selected_image);
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  BOOL SortChildren(HTREEITEM item) { return BOOL(SendMessage(TVM_SORTCHILDREN, 0, LPARAM(item))); }
  BOOL EnsureVisible(HTREEITEM item) { return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, LPARAM(item))); }
  HIMAGELIST SetImageList(HIMAGELIST list, int which) { return HIMAGELIST(SendMessage(TVM_SETIMAGELIST, WPARAM(which), LPARAM(list))); }
  HIMAGELIST CreateDragImage(HTREEITEM item) { return HIMAGELIST(SendMessage(TVM_CREATEDRAGIMAGE, 0, LPARAM(item))); }
  UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
};

class CTreeView : public CView {
 public:
  // The view's window is a "SysTreeView32".
  BOOL Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  CTreeCtrl& GetTreeCtrl() const;

 private:
  mutable CTreeCtrl tree_;
};

class CFormView : public CDialog {
 public:
  explicit CFormView(UINT template_id) : CDialog(template_id) {}
  // The form as a child of `parent` filling `rect`; the template's frame
  // styles are dropped and scroll bars added.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id = AFX_IDW_PANE_FIRST);
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() { UpdateData(FALSE); }
  virtual void OnUpdate(CView*, LPARAM, CObject*) { UpdateData(FALSE); }
  // The form's full size in pixels and where it is scrolled to.
  CSize GetTotalSize() const { return total_; }
  CPoint GetScrollPosition() const { return CPoint(scroll_.x, scroll_.y); }
  void ScrollToPosition(POINT at);
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CDocument* m_pDocument = nullptr;

 private:
  void UpdateBars();
  CSize total_;
  POINT scroll_{0, 0};
};

class CFrameWnd : public CWnd {
 public:
  // A top-level (or child) frame; `menu` a menu resource name or null.
  virtual BOOL Create(const char16_t* class_name, const char16_t* title, DWORD style = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = RECT{0, 0, 0, 0}, CWnd* parent = nullptr, const char16_t* menu = nullptr,
                      DWORD ex_style = 0);
  CView* GetActiveView() const { return m_pViewActive; }
  // The view that fills the frame (its window a child with AFX_IDW_PANE_FIRST).
  void SetActiveView(CView* view);
  CDocument* GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }
  virtual void RecalcLayout();
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  CView* m_pViewActive = nullptr;
};

constexpr DWORD MFS_SYNCACTIVE = 0x0100;
constexpr DWORD MFS_4THICKFRAME = 0x0200;
constexpr DWORD MFS_THICKFRAME = 0x0400;
constexpr DWORD MFS_MOVEFRAME = 0x0800;
constexpr DWORD MFS_BLOCKSYSMENU = 0x1000;

class CMiniFrameWnd : public CFrameWnd {
 public:
  // A pop-up tool window with a small caption.
  BOOL CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* title, DWORD style, const RECT& rect,
                CWnd* parent = nullptr, UINT id = 0);
};
