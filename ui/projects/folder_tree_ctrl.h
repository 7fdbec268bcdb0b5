#pragma once
// CFolderTreeCtrl: a tree of one folder and everything below it, folders
// and files, each with a check box, from which the publisher picks what goes
// into a package. Folder contents are read when an item is populated;
// checking an item checks everything below it, and a folder is checked when
// all its children are. A checked item is drawn bold, and so is every
// folder that holds something checked.
#include "platform/framework/afx_commctrl.h"
#include "platform/framework/afx_menu.h"
#include "platform/framework/afx_view.h"
#include "platform/framework/afxwin.h"

class CFolderTreeCtrl : public CTreeCtrl {
 public:
  static constexpr UINT ID_SELECT_FOLDER = 32003;
  static constexpr UINT ID_DESELECT_FOLDER = 32004;
  static constexpr UINT ID_DISPLAY_FOLDER = 32005;

  // The image list from the icons 186, 181, 182, 185, 184, 183 and 188.
  void AttachImages();
  // The folder as the root item (a separator added when missing), read
  // whole, expanded, and the standard parts of a project checked; 1.
  int SetRootFolder(const CString& folder);
  // The full path of every checked item below `parent` (TVI_ROOT: the
  // whole tree), depth first, an item's children before the item.
  void CollectCheckedPaths(HTREEITEM parent, CStringArray& out);
  // The root's text, then every item's text down to `item`, with a
  // separator after each component that names a folder.
  CString GetFullPath(HTREEITEM item) const;
  // Reads the folder of `item` and adds what is not listed yet.
  void Populate(HTREEITEM item);
  // Checks (or unchecks) `item` and everything below it, then brings the
  // ancestors' checks and bold marks up to date.
  void CheckBranch(HTREEITEM item, BOOL check);
  BOOL IsBold(HTREEITEM item) const { return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  HTREEITEM InsertItemOnce(const CString& text, int image, int selected, HTREEITEM parent, BOOL has_children);
  HTREEITEM InsertFolder(const CString& name, HTREEITEM parent);
  void SetBranch(HTREEITEM item, BOOL check);
  void UpdateAncestors(HTREEITEM item);
  void InitialSelection(HTREEITEM parent);
  void OnLeftButton(CPoint point);
  void OnRightButton(CPoint point);
  void OnMenuCommand(UINT id);
  void AddCheckedEntries(HTREEITEM parent, CMenu& menu, int& count);

  CImageList m_images;
  CMenu m_menu;
};
