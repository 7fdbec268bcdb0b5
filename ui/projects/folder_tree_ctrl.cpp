// The folder tree of the publish dialog (see folder_tree_ctrl.h).
#include "ui/projects/folder_tree_ctrl.h"

#include "platform/win32/files.h"
#include "platform/win32/icons.h"
#include "platform/win32/shell.h"
#include "ui/core/delvo_resources.h"

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so a missing path must
// be ruled out first or it would pass for a folder.
bool is_folder(const CString& path) {
  const DWORD a = GetFileAttributesW(path.GetString());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Compares the end of the text without regard to case. Only the text's slashes are turned round,
// so `tail` has to be written with backslashes: "C:/p/Images/" ends with "\IMAGES\".
bool ends_with_nocase(const CString& text, const char16_t* tail) {
  const CString t(tail);
  if (text.GetLength() < t.GetLength()) return false;
  CString end = text.Right(t.GetLength());
  // Either separator stands for the one the table names.
  end.Replace(u'/', u'\\');
  return end.CompareNoCase(t) == 0;
}

// What starts checked: the folders and files a project needs to run.
bool is_standard_part(const CString& path) {
  // The entries with a closing backslash match folders only, because GetFullPath puts a separator
  // after a folder and none after a file. The match is on the path's end, so a folder of that name
  // counts at any depth.
  static const char16_t* const parts[] = {u"\\MODEL\\", u"\\IMAGES\\", u"\\GRAPHS\\",          u"\\SCREENS\\",
                                          u"\\SCRIPTS\\", u"\\MINI SCREENS\\", u".QNP",         u".CHM",
                                          u".ini",        u"\\stringtable.txt", u".qst"};
  for (const char16_t* p : parts)
    if (ends_with_nocase(path, p)) return true;
  return false;
}

// Whether the folder holds anything but "." and "..".
bool has_entries(const CString& folder) {
  WIN32_FIND_DATAW data{};
  CString pattern = folder;
  if (!pattern.IsEmpty() && !is_separator(pattern[pattern.GetLength() - 1])) pattern += u"\\";
  pattern += u"*";
  HANDLE find = FindFirstFileW(pattern.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  // The loop stops at the first real entry, so a large folder costs no full listing; the handle is
  // closed on either way out.
  do {
    const CString name = data.cFileName;
    if (name != u"." && name != u"..") any = true;
  } while (!any && FindNextFileW(find, &data));
  FindClose(find);
  return any;
}

}  // namespace

void CFolderTreeCtrl::AttachImages() {
  m_images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 7, 1);
  // The order fixes the image indexes used elsewhere: 0 and 1 are a folder plain and selected, 2
  // to 5 the root's drive pictures, 6 a file. Reordering the ids changes the pictures of every
  // item.
  static const int icons[] = {186, 181, 182, 185, 184, 183, 188};
  for (int id : icons) {
    HICON icon = LoadIconW(DelvoResourceModule(), MAKEINTRESOURCEW(id));
    m_images.Add(icon);
  }
  SetImageList(m_images, TVSIL_NORMAL);
}

// Returns the child of that text when there is one, untouched, so its check, bold mark and
// expansion survive when Populate reads the same folder again. The text comparison is exact, case
// included.
HTREEITEM CFolderTreeCtrl::InsertItemOnce(const CString& text, int image, int selected, HTREEITEM parent,
                                          BOOL has_children) {
  for (HTREEITEM child = GetChildItem(parent ? parent : TVI_ROOT); child; child = GetNextSiblingItem(child))
    if (GetItemText(child) == text) return child;
  TVINSERTSTRUCTW is{};
  is.hParent = parent ? parent : TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  is.item.pszText = const_cast<char16_t*>(text.GetString());
  is.item.iImage = image;
  is.item.iSelectedImage = selected;
  is.item.cChildren = has_children ? 1 : 0;
  HTREEITEM item = InsertItem(&is);
  if (item) SetCheck(item, FALSE);
  return item;
}

// The item goes in first, marked as childless, because GetFullPath can only build the path from an
// item already in the tree. The child mark, which gives the expand button, follows once the disk
// shows the folder has entries.
HTREEITEM CFolderTreeCtrl::InsertFolder(const CString& name, HTREEITEM parent) {
  int image = 0, selected = 1;
  if (!parent || parent == TVI_ROOT) {
    // A root is a whole folder of the disk here: a fixed drive's picture.
    image = selected = 5;
    CString root = name;
    if (root.GetLength() >= 2 && root[1] == u':') {
      // GetDriveTypeW wants the drive's root, so "C:\Proj\" is cut to "C:\". Other drive types
      // keep picture 5.
      switch (GetDriveTypeW(root.Left(3).GetString())) {
        case DRIVE_CDROM: image = selected = 2; break;
        case DRIVE_REMOVABLE: image = selected = (root[0] == u'A' || root[0] == u'a') ? 4 : 3; break;
        default: break;
      }
    }
  }
  HTREEITEM item = InsertItemOnce(name, image, selected, parent, FALSE);
  if (!item) return nullptr;
  const CString path = GetFullPath(item);
  if (has_entries(path)) {
    TVITEMW tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    tv.cChildren = 1;
    SendMessage(TVM_SETITEMW, 0, LPARAM(&tv));
  }
  return item;
}

// The chain is gathered from the item up to the root and joined from its end. For a.jpg in Images
// it holds "a.jpg", "Images", "C:\Proj\": the path starts as "C:\Proj\", becomes "C:\Proj\Images\"
// and ends as "C:\Proj\Images\a.jpg". Each component below the root is looked up on the disk to
// decide on its separator.
CString CFolderTreeCtrl::GetFullPath(HTREEITEM item) const {
  CStringArray chain;
  for (HTREEITEM at = item; at; at = GetParentItem(at)) chain.Add(GetItemText(at));
  if (chain.GetSize() == 0) return CString();
  CString path = chain[chain.GetSize() - 1];
  for (INT_PTR i = chain.GetSize() - 2; i >= 0; --i) {
    path += chain[i];
    if (is_folder(path)) path += u"\\";
  }
  return path;
}

int CFolderTreeCtrl::SetRootFolder(const CString& folder) {
  CString root = folder;
  // GetFullPath adds no separator after the root's text, so the root must carry its own or the
  // first name below would run into it.
  if (root.IsEmpty() || !is_separator(root[root.GetLength() - 1])) root += u"\\";
  HTREEITEM item = InsertFolder(root, TVI_ROOT);
  if (item) Populate(item);
  InitialSelection(TVI_ROOT);
  return 1;
}

// Reads one level only. Repeated calls are expected, from both mouse buttons and from
// InitialSelection, and InsertItemOnce keeps them from doubling items.
void CFolderTreeCtrl::Populate(HTREEITEM item) {
  if (!item) return;
  const CString path = GetFullPath(item);
  if (!is_folder(path)) return;  // a file has nothing below it
  WIN32_FIND_DATAW data{};
  CString pattern = path;
  if (!is_separator(pattern[pattern.GetLength() - 1])) pattern += u"\\";
  const CString folder = pattern;
  pattern += u"*";
  HANDLE find = FindFirstFileW(pattern.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    if (is_folder(folder + name)) {
      InsertFolder(name, item);
      // What comes under a checked folder is checked with it.
      if (GetCheck(item)) SetBranch(item, TRUE);
    } else if (GetFileAttributesW((folder + name).GetString()) != INVALID_FILE_ATTRIBUTES) {
      InsertItemOnce(name, 6, 6, item, FALSE);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Walks the whole folder tree on the disk. Each child is populated before it is expanded, since
// expanding needs items below it, and its own check comes after the recursion, when everything
// CheckBranch has to cover is already in the tree.
void CFolderTreeCtrl::InitialSelection(HTREEITEM parent) {
  for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    Populate(child);
    Expand(child, TVE_TOGGLE);
    InitialSelection(child);
    if (is_standard_part(GetFullPath(child))) CheckBranch(child, TRUE);
  }
}

// Sets check and bold together down the branch but leaves the ancestors stale; CheckBranch follows
// it with UpdateAncestors.
void CFolderTreeCtrl::SetBranch(HTREEITEM item, BOOL check) {
  SetCheck(item, check);
  SetItemState(item, check ? TVIS_BOLD : 0, TVIS_BOLD);
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) SetBranch(child, check);
}

// Both passes climb from the nearest parent, so each level reads children that are already up to
// date. With one of three files checked, the folder is unchecked (not all) but bold (at least
// one), and that bold mark carries on up to the root. Every ancestor has at least one child here,
// so "all" is never true of an empty folder.
void CFolderTreeCtrl::UpdateAncestors(HTREEITEM item) {
  for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up)) {
    bool all = true;
    for (HTREEITEM c = GetChildItem(up); c && all; c = GetNextSiblingItem(c)) all = GetCheck(c) != FALSE;
    SetCheck(up, all ? TRUE : FALSE);
  }
  for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up)) {
    bool any = false;
    for (HTREEITEM c = GetChildItem(up); c && !any; c = GetNextSiblingItem(c)) any = IsBold(c);
    SetItemState(up, any ? TVIS_BOLD : 0, TVIS_BOLD);
  }
}

void CFolderTreeCtrl::CheckBranch(HTREEITEM item, BOOL check) {
  if (!item) return;
  SetBranch(item, check);
  UpdateAncestors(item);
}

void CFolderTreeCtrl::CollectCheckedPaths(HTREEITEM parent, CStringArray& out) {
  for (HTREEITEM child = GetChildItem(parent ? parent : TVI_ROOT); child; child = GetNextSiblingItem(child)) {
    // The recursion does not depend on the child's own check: an unchecked folder may still hold
    // checked files.
    CollectCheckedPaths(child, out);
    if (GetCheck(child)) out.Add(GetFullPath(child));
  }
}

void CFolderTreeCtrl::OnLeftButton(CPoint point) {
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  // TVHT_ONITEM covers the icon, the label and the check box; a press anywhere else is dropped
  // here.
  if (!item || !(flags & TVHT_ONITEM)) return;
  SelectItem(item);
  SetFocus();
  // The folder is read before the check or the expansion, so both act on what it holds now.
  Populate(item);
  if (flags & TVHT_ONITEMSTATEICON) CheckBranch(item, !GetCheck(item));
  else Expand(item, TVE_TOGGLE);
}

// Lists checked items at every depth, also below unchecked folders, and adds to the caller's
// count. All lines share the id 32000, which OnMenuCommand has no case for, so choosing one does
// nothing.
void CFolderTreeCtrl::AddCheckedEntries(HTREEITEM parent, CMenu& menu, int& count) {
  for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
    if (GetCheck(child)) {
      menu.AppendMenu(MF_STRING, 32000, GetFullPath(child).GetString());
      ++count;
    }
    AddCheckedEntries(child, menu, count);
  }
}

void CFolderTreeCtrl::OnRightButton(CPoint point) {
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  if (!item || !(flags & TVHT_ONITEM)) return;
  // OnMenuCommand works on the selected item, so the item under the pointer has to be selected
  // before the menu opens.
  SelectItem(item);
  SetFocus();
  Populate(item);
  // The menu is a member built anew for each click; the previous one is destroyed first, and the
  // last one on WM_DESTROY.
  m_menu.DestroyMenu();
  m_menu.CreatePopupMenu();
  const CString text = GetItemText(item);
  CString title;
  // Only a root has no parent. Its text begins with the drive letter, so "C:\Proj\" gives "Display
  // Disk C".
  if (GetParentItem(item)) title.Format(u"Display Folder %s", text.GetString());
  else title.Format(u"Display Disk %c", text.IsEmpty() ? u' ' : text[0]);
  title = CString(u' ', 27) + title + CString(u' ', 28);
  m_menu.AppendMenu(MF_STRING, ID_DISPLAY_FOLDER, title.GetString());
  m_menu.AppendMenu(MF_SEPARATOR);
  if (GetCheck(item)) m_menu.AppendMenu(MF_STRING, ID_DESELECT_FOLDER, u"Deselect this folder and all SubFolder");
  else m_menu.AppendMenu(MF_STRING, ID_SELECT_FOLDER, u"Select this folder and all SubFolder");
  m_menu.AppendMenu(MF_SEPARATOR);
  // Anything checked further down makes a direct child bold, so one look at the children tells
  // whether the full walk is worth making.
  bool any_bold = false;
  for (HTREEITEM c = GetChildItem(item); c && !any_bold; c = GetNextSiblingItem(c)) any_bold = IsBold(c);
  int count = 0;
  if (any_bold) AddCheckedEntries(item, m_menu, count);
  if (count == 0) m_menu.AppendMenu(MF_STRING, 0, u"0 Subfolder Selected");
  CRect window;
  GetWindowRect(&window);
  m_menu.TrackPopupMenu(TPM_LEFTBUTTON, point.x + window.left, point.y + window.top, this);
}

void CFolderTreeCtrl::OnMenuCommand(UINT id) {
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  switch (id) {
    case ID_DISPLAY_FOLDER:
      ShellExecuteW(GetSafeHwnd(), nullptr, GetFullPath(item).GetString(), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    case ID_SELECT_FOLDER: CheckBranch(item, TRUE); break;
    case ID_DESELECT_FOLDER: CheckBranch(item, FALSE); break;
    default: break;
  }
}

LRESULT CFolderTreeCtrl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // The tree's own handling never sees the press: the check box and
      // the expansion are this control's.
      OnLeftButton(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
      return 0;
    case WM_RBUTTONDOWN:
      OnRightButton(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
      return 0;
    case WM_COMMAND:
      // A zero high word with a zero lparam marks a menu choice; control notifications and
      // accelerators go on to the base class.
      if (HIWORD(wparam) == 0 && lparam == 0) {
        OnMenuCommand(LOWORD(wparam));
        return 0;
      }
      break;
    case WM_DESTROY: m_menu.DestroyMenu(); break;
    default: break;
  }
  return CTreeCtrl::WindowProc(message, wparam, lparam);
}
