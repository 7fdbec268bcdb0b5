#pragma once
// CFileView: the "Files" pane, a tree of the open project's files by
// project folder. Every listing comes from the project queries; from the
// tree the user opens screens, mini screens, sub-projects, scripts and other
// files, adds and removes screen files, removes sub-projects and moves files
// between the project's folders by dragging. The host creates it from the
// run-time class Dll_ViewOne gives.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afx_view.h"

class CFileView : public CTreeView {
  DECLARE_DYNCREATE(CFileView)

 public:
  enum image { IMAGE_PROJECT = 0, IMAGE_FOLDER = 1, IMAGE_FOLDER_OPEN = 2, IMAGE_FILE = 3, IMAGE_LINK_STARTUP = 4,
               IMAGE_LINK = 5 };
  static constexpr UINT ID_ADD_FILE = 32950;
  static constexpr UINT ID_REMOVE = 32951;
  static constexpr UINT ID_ADD_SUBPROJECT = 32954;
  static constexpr UINT ID_REMOVE_SUBPROJECT = 32955;

  CFileView();
  ~CFileView() override;
  // The one pane (null while there is none).
  static CFileView* Current() { return s_pFileView; }

  // The tree as a child of `parent`, made with its fixed items and filled
  // from the project (a host makes the pane and shows it, nothing more).
  BOOL Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  void OnInitialUpdate() override;
  // Rebuilds every listing (not while a double click is handled).
  void FillTree();

  // What the pane does for the user (the handlers call these).
  void OnDoubleClick(HTREEITEM item);
  void OnAddFile();
  void OnRemove();
  void OnRemoveSubProject();
  // The context menu's states for `item`: 0 no menu, else MF_ flags of
  // "Add File...", "Remove" and "Remove Sub-Project" in that order.
  bool MenuStates(HTREEITEM item, UINT states[3]) const;
  // The move of a dragged file between two folder items (by caption);
  // FALSE when the pair moves nothing or the move failed.
  BOOL MoveBetween(const CString& from_caption, const CString& to_caption, const CString& file);
  // Whether `folder` (a fixed folder item) takes a file with `extension`
  // (".qnn", ".jpg" ...) dropped on it.
  bool AcceptsDrop(HTREEITEM folder, const CString& extension) const;

  HTREEITEM FolderItem(const char16_t* caption) const;
  HTREEITEM ProjectItem() const { return m_hProject; }
  HTREEITEM ExtProgItem() const { return m_hExtProg; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  // The context menu's commands from the host's route: their states follow
  // the selected item, as the menu shows them for it.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  HTREEITEM AddFixed(const char16_t* text, HTREEITEM parent, int image, int selected);
  void ListInto(HTREEITEM folder, int sub, const char16_t* pattern, int image);
  void DeleteChildren(HTREEITEM item);
  void OnRightButton(CPoint point);
  void OnBeginDrag(HTREEITEM item, CPoint point);
  void OnDragMove(CPoint point);
  void OnDragEnd();
  bool IsFixedFolder(HTREEITEM item) const;

  static CFileView* s_pFileView;

  HTREEITEM m_hExternal = nullptr, m_hMiniScreens = nullptr, m_hProject = nullptr, m_hScreens = nullptr,
            m_hSubProjects = nullptr, m_hCommon = nullptr, m_hMultimedia = nullptr, m_hImages = nullptr,
            m_hModel = nullptr, m_hScripts = nullptr;
  HTREEITEM m_hExtProg = nullptr;
  CImageList* m_pDragImage = nullptr;
  int m_bBusy = 0;
  int m_bDragging = 0;
  HTREEITEM m_hDragItem = nullptr, m_hDropItem = nullptr;
  CString m_strDragText, m_strDragExtension, m_strDropText;
  CImageList m_images;
  bool m_bImages = false;
};
