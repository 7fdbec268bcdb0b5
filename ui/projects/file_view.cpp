// The "Files" pane (see file_view.h).
#include "ui/projects/file_view.h"

#include "common/general_container.h"
#include "platform/framework/afx_box_owner.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/framework/afx_menu.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/custom_draw.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/shell.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"
#include "ui/core/delvo_base.h"
#include "ui/core/delvo_resources.h"
#include "ui/core/host_folder.h"
#include "ui/core/online_library.h"
#include "ui/core/open_file.h"
#include "ui/core/project.h"
#include "ui/core/set_cur_dir.h"
#include "ui/projects/confirm_delete_dlg.h"

// Shows the project as a tree of fixed folder items and lets the user open, add, remove and drag
// the files below them. FillTree rebuilds the rows from queries to the project; the handlers
// change the project or the disk and then fill the tree again instead of editing rows. The fixed
// items must exist before the first fill, so Create runs OnInitialUpdate ahead of FillTree.
// WindowProc and OnChildNotify turn messages into handler calls, and the handlers tell what a row
// is from its parent, image and caption.
IMPLEMENT_DYNCREATE(CFileView, CObject)

CFileView* CFileView::s_pFileView = nullptr;

namespace {

// The {index, name} record of the indexed project queries (73).
struct indexed_name {
  // Set by the caller to say which entry is wanted; the name is left for the query to fill.
  int index;
  CString name;
};

// What data points to depends on the sub-command: 20 fills a CString with the project folder, 73
// works on an indexed_name, and 78 takes the characters of a name.
int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

// Callers append names directly, as in folder + u"ExtProg.qst", so they count on the path ending
// in a backslash. Where an empty folder matters it has to be tested for, as FillTree and
// MoveBetween do.
CString project_folder() {
  CString folder;
  query(20, &folder);
  return folder;
}

// Without a core the answer is 5, which OnDoubleClick does not count as a designer (2 or 11), so
// it opens sub-projects without asking.
int app_type() {
  CDelvoBase* core = DelvoCore();
  return core ? core->EngineHost().app_type : 5;
}

bool ends_with_nocase(const CString& text, const char16_t* tail) {
  const CString t(tail);
  return text.GetLength() >= t.GetLength() && text.Right(t.GetLength()).CompareNoCase(t) == 0;
}

// The pane's questions and notices carry the library's name, as its other
// boxes do, whatever the host program is called.
int say(const CString& text, UINT type) {
  CWnd* main = AfxGetMainWnd();
  // Only a type without an icon is given one: plain MB_OK gets the exclamation mark, MB_OKCANCEL
  // the question mark. shell_open passes MB_ICONSTOP and keeps it.
  if ((type & MB_ICONMASK) == 0)
    type |= (type & MB_TYPEMASK) == MB_OK ? MB_ICONEXCLAMATION : MB_ICONQUESTION;
  return ::MessageBoxW(AfxBoxOwner(main ? main->GetSafeHwnd() : nullptr), text.GetString(), CDelvoDllApp::kName,
                       type);
}

// Opens a file or folder with the desktop's program for it; what stopped
// it (nothing there, no program to open it with) is said, naming it.
void shell_open(const CString& file, const CString& folder) {
  CWnd* main = AfxGetMainWnd();
  const intptr_t r = reinterpret_cast<intptr_t>(ShellExecuteW(main ? main->GetSafeHwnd() : nullptr, u"open",
                                                              file.IsEmpty() ? nullptr : file.GetString(), nullptr,
                                                              folder.GetString(), SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; anything lower is an error code, which
  // the branches below turn into text.
  if (r > 32) return;
  const CString shown = DelvoShownPath(file);
  CString text;
  if (r == SE_ERR_FNF || r == SE_ERR_PNF)
    text.Format(u"%s cannot be opened: it does not exist.", shown.GetString());
  else if (r == SE_ERR_NOASSOC)
    text.Format(u"%s cannot be opened: no program to open it with is installed.", shown.GetString());
  else
    text.Format(u"%s could not be opened.", shown.GetString());
  say(text, MB_OK | MB_ICONSTOP);
}

// The folder on disk below the project folder that a fixed item stands for.
struct folder_of_item {
  const char16_t* caption;
  const char16_t* folder;
};
// The captions serve as keys and are compared exactly, so they must stay the same as the texts
// given to AddFixed in OnInitialUpdate. "External Dlls" has no row because it stands for no
// folder.
constexpr folder_of_item FOLDERS[] = {
    {u"Mini Screen Files", u"Mini Screens"}, {u"Screen Files", u"Screens"}, {u"Sub Projects", u"SubProjects"},
    {u"Common Files", u"Common"},            {u"Multimedia", u"Multimedia"}, {u"Images", u"Images"},
    {u"Model Files", u"Model"},              {u"Scripts", u"Scripts"},
};

// The result is null for a caption without a row. Code that appends it to a path must rule such
// items out first, as OnDoubleClick does with m_hExternal.
const char16_t* folder_for(const CString& caption) {
  for (const folder_of_item& f : FOLDERS)
    if (caption == f.caption) return f.folder;
  return nullptr;
}

// The moves a drag may make, by the captions of the two folder items.
struct move_pair {
  const char16_t* from;
  const char16_t* to;
};
// Each direction needs its own row. Common Files to Images and Images to Common Files are both
// listed; Images to Multimedia is not, so MoveBetween refuses it.
constexpr move_pair MOVES[] = {
    {u"Screen Files", u"Common Files"},      {u"Screen Files", u"Mini Screen Files"},
    {u"Mini Screen Files", u"Common Files"}, {u"Mini Screen Files", u"Screen Files"},
    {u"Common Files", u"Images"},            {u"Common Files", u"Mini Screen Files"},
    {u"Common Files", u"Screen Files"},      {u"Common Files", u"Multimedia"},
    {u"Multimedia", u"Common Files"},        {u"Images", u"Common Files"},
    {u"Model Files", u"Common Files"},
};

}  // namespace

CFileView::CFileView() { s_pFileView = this; }

CFileView::~CFileView() {
  delete m_pDragImage;
  // The pointer is cleared only if it still names this pane, since a pane constructed later will
  // have put itself there.
  if (s_pFileView == this) s_pFileView = nullptr;
}

HTREEITEM CFileView::AddFixed(const char16_t* text, HTREEITEM parent, int image, int selected) {
  TVINSERTSTRUCTW is{};
  is.hParent = parent ? parent : TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // The tree control copies the text on insertion, so the buffer need not outlive the call and the
  // cast does not lead to a write.
  is.item.pszText = const_cast<char16_t*>(text);
  is.item.iImage = image;
  is.item.iSelectedImage = selected;
  return GetTreeCtrl().InsertItem(&is);
}

BOOL CFileView::Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id, void* context) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!CTreeView::Create(class_name, window_name, style, rect, parent, id, context)) return FALSE;
  OnInitialUpdate();
  FillTree();
  return TRUE;
}

void CFileView::OnInitialUpdate() {
  CTreeCtrl& tree = GetTreeCtrl();
  // The image list and the styles are set up once, while the items below are rebuilt on every
  // call. Without the flag a second call would create the list again.
  if (!m_bImages) {
    m_bImages = true;
    m_images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 7, 1);
    if (HBITMAP bitmap = LoadBitmapW(DelvoResourceModule(), MAKEINTRESOURCEW(135))) {
      // Pixels of the given colour become transparent. The bitmap is cut into 16-pixel images
      // whose order must match the IMAGE_ constants, and it can be deleted afterwards because the
      // list keeps its own copy.
      m_images.Add(bitmap, RGB(0, 128, 128));
      DeleteObject(bitmap);
    }
    tree.SetImageList(m_images, TVSIL_NORMAL);
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  }
  tree.DeleteAllItems();
  // DeleteAllItems has made the old handles invalid. The others are assigned anew below, but this
  // one is set only by FillTree, which would otherwise take the dead handle for an existing row.
  m_hExtProg = nullptr;
  m_hProject = AddFixed(u"Project", TVI_ROOT, IMAGE_PROJECT, IMAGE_PROJECT);
  m_hCommon = AddFixed(u"Common Files", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hExternal = AddFixed(u"External Dlls", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hImages = AddFixed(u"Images", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hMiniScreens = AddFixed(u"Mini Screen Files", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hModel = AddFixed(u"Model Files", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hMultimedia = AddFixed(u"Multimedia", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hScreens = AddFixed(u"Screen Files", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hSubProjects = AddFixed(u"Sub Projects", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  m_hScripts = AddFixed(u"Scripts", m_hProject, IMAGE_FOLDER, IMAGE_FOLDER_OPEN);
  tree.Expand(m_hProject, TVE_EXPAND);
}

void CFileView::DeleteChildren(HTREEITEM item) {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM c = tree.GetChildItem(item); c;) {
    // The next sibling is fetched first, because a deleted item can no longer be asked for it.
    HTREEITEM next = tree.GetNextSiblingItem(c);
    tree.DeleteItem(c);
    c = next;
  }
}

void CFileView::ListInto(HTREEITEM folder, int sub, const char16_t* pattern, int image) {
  CStringArray names;
  CString p = pattern;
  // The request carries the pattern in and the list of names out. Both are pointers to locals, so
  // they hold only for the duration of the query.
  GENERALCONTAINER request;
  request.pList = &names;
  request.pData = &p;
  query(sub, &request);
  // A directory search with "*.*" also yields the "." and ".." entries, which are not files of the
  // project.
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i] != u"." && names[i] != u"..") AddFixed(names[i].GetString(), folder, image, image);
  GetTreeCtrl().SortChildren(folder);
}

void CFileView::FillTree() {
  // m_bBusy holds off a refill while OnDoubleClick is still working with item handles that the
  // refill would delete. m_hProject stands for the whole fixed part of the tree, which has to be
  // there first.
  if (m_bBusy || !GetSafeHwnd() || !m_hProject) return;
  CTreeCtrl& tree = GetTreeCtrl();
  // Only the children go; the folder items stay, so their stored handles remain valid from one
  // fill to the next.
  for (HTREEITEM item : {m_hMiniScreens, m_hScreens, m_hExternal, m_hSubProjects, m_hCommon, m_hMultimedia, m_hImages,
                         m_hModel, m_hScripts})
    DeleteChildren(item);
  ListInto(m_hScreens, 80, u"\\*.QNN", IMAGE_FILE);
  ListInto(m_hMiniScreens, 81, u"\\*.QNN", IMAGE_FILE);
  const int sub_projects = query(72);
  for (int i = 0; i < sub_projects; ++i) {
    indexed_name pair{i, CString()};
    // An index whose query does not return 1, or that comes back without a name, is passed over
    // and gets no row.
    if (query(73, &pair) == 1 && !pair.name.IsEmpty())
      AddFixed(pair.name.GetString(), m_hSubProjects, IMAGE_PROJECT, IMAGE_PROJECT);
  }
  tree.SortChildren(m_hSubProjects);
  ListInto(m_hCommon, 79, u"\\*.*", IMAGE_FILE);
  ListInto(m_hImages, 83, u"\\*.*", IMAGE_FILE);
  ListInto(m_hMultimedia, 82, u"\\*.*", IMAGE_FILE);
  ListInto(m_hModel, 84, u"\\*.*", IMAGE_FILE);
  ListInto(m_hScripts, 85, u"\\*.*", IMAGE_FILE);

  const CString folder = project_folder();
  // The ExtProg row follows the file on disk: it is added when the file appears and deleted when
  // the file is gone. Keeping its handle prevents a second row on the next fill, as this item is
  // not below any of the emptied folders.
  const bool ext_prog = !folder.IsEmpty() && CheckFileExists(folder + u"ExtProg.qst", 0) == 1;
  if (ext_prog && !m_hExtProg) m_hExtProg = AddFixed(u"ExtProg.QST", m_hProject, IMAGE_FILE, IMAGE_FILE);
  if (!ext_prog && m_hExtProg) {
    tree.DeleteItem(m_hExtProg);
    m_hExtProg = nullptr;
  }
  // The query hands back an array that is only read here and not freed. A null array or a null
  // entry gives no rows.
  CExternalDll** links = nullptr;
  const int count = query(7, &links);
  for (int i = 0; links && i < count; ++i) {
    if (!links[i]) continue;
    // The image is more than decoration: OnDoubleClick reads it back and opens a link only if it
    // has IMAGE_LINK_STARTUP.
    const int image = links[i]->IsLoadedAtStartup() ? IMAGE_LINK_STARTUP : IMAGE_LINK;
    AddFixed(links[i]->GetName(), m_hExternal, image, image);
  }
  tree.SortChildren(m_hExternal);
  tree.Expand(m_hProject, TVE_EXPAND);
  tree.Expand(m_hScreens, TVE_EXPAND);
  Invalidate(TRUE);
}

HTREEITEM CFileView::FolderItem(const char16_t* caption) const {
  for (HTREEITEM item : {m_hExternal, m_hMiniScreens, m_hScreens, m_hSubProjects, m_hCommon, m_hMultimedia, m_hImages,
                         m_hModel, m_hScripts})
    if (item && GetTreeCtrl().GetItemText(item) == caption) return item;
  return nullptr;
}

// The project item and the ExtProg row are not folders in this sense, so they give false.
bool CFileView::IsFixedFolder(HTREEITEM item) const {
  return item && (item == m_hMiniScreens || item == m_hScreens || item == m_hSubProjects || item == m_hCommon ||
                  item == m_hMultimedia || item == m_hImages || item == m_hModel || item == m_hScripts ||
                  item == m_hExternal);
}

void CFileView::OnDoubleClick(HTREEITEM item) {
  if (!item) return;
  CTreeCtrl& tree = GetTreeCtrl();
  // Set until the work below is done, as message boxes and opened files may lead back to FillTree
  // while item and parent are in use.
  m_bBusy = 1;
  const CString text = tree.GetItemText(item);
  const HTREEITEM parent = tree.GetParentItem(item);
  const CString folder = project_folder();
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  tree.SendMessage(TVM_GETITEMW, 0, LPARAM(&tv));
  bool refill = false;
  // The order of these tests matters. The name is tested before the parent, so a .QNN file listed
  // under Common Files opens as a screen instead of going to the shell.
  if (ends_with_nocase(text, u".QNN")) {
    CString name = text;
    DelvoCommandProc(2, parent == m_hMiniScreens ? 1 : 0, const_cast<char16_t*>(name.GetString()));
  } else if (tv.iImage == IMAGE_LINK_STARTUP) {
    Dll_OpenFileImpl(text.GetString(), 0, 0, 0);
  } else if (item == m_hExtProg) {
    CString path = folder + u"ExtProg.qst";
    DelvoCommandProc(118, 1, const_cast<char16_t*>(path.GetString()));
  } else if (tv.iImage == IMAGE_PROJECT && item != m_hProject) {
    const int type = app_type();
    const bool designer = type == 2 || type == 11;
    // Only a designer is asked; for other application types the test ends at the first operand and
    // no box appears.
    if (!designer ||
        say(u"Are you sure you want to close this project and open another?", MB_OKCANCEL) == IDOK) {
      CString path;
      path.Format(u"%sSubProjects\\%s\\%s.QNP", folder.GetString(), text.GetString(), text.GetString());
      if (IsSinglePathComponent(text)) Dll_OpenFileImpl(path.GetString(), 0, 0, 0);
      refill = true;
    }
  } else if (parent == m_hScripts) {
    CString path = folder + u"Scripts\\" + text;
    DelvoCommandProc(118, 1, const_cast<char16_t*>(path.GetString()));
  } else if (parent == m_hCommon || parent == m_hImages || parent == m_hModel || parent == m_hMultimedia) {
    const CString sub = folder + folder_for(tree.GetItemText(parent)) + u"\\";
    if (IsSinglePathComponent(text)) shell_open(sub + text, sub);
  } else if (IsFixedFolder(item) && item != m_hExternal) {
    // The folder itself is what the shell opens (without a name it opens
    // nothing).
    shell_open(folder + folder_for(text), folder);
  }
  m_bBusy = 0;
  // This has to come after m_bBusy is cleared, or FillTree would return at once.
  if (refill) FillTree();
}

// The states are, in order, for adding a file, removing a file and removing a sub-project. They
// are written only when the result is true, so callers must test it before reading them.
bool CFileView::MenuStates(HTREEITEM item, UINT states[3]) const {
  if (!item) return false;
  const CString text = GetTreeCtrl().GetItemText(item);
  if (text.IsEmpty()) return false;
  const UINT on = MF_ENABLED, off = MF_GRAYED;
  if (ends_with_nocase(text, u".QNN")) {
    states[0] = on, states[1] = on, states[2] = off;
  } else if (item == m_hScreens || item == m_hMiniScreens || item == m_hSubProjects) {
    states[0] = on, states[1] = off, states[2] = off;
  } else if (GetTreeCtrl().GetParentItem(item) == m_hSubProjects) {
    states[0] = off, states[1] = off, states[2] = on;
  } else {
    return false;
  }
  return true;
}

// Answers for the pane's commands when they come from outside its own popup menu. An update
// request sets the enabled state from MenuStates; an execution request is sent on as WM_COMMAND,
// which WindowProc handles without coming back here. A disabled command still returns TRUE, so
// nobody else down the route gets it.
BOOL CFileView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (id == ID_ADD_FILE || id == ID_REMOVE || id == ID_ADD_SUBPROJECT || id == ID_REMOVE_SUBPROJECT) {
    UINT states[3];
    // "Add Sub-Project" is greyed in the menu itself.
    const bool on = id != ID_ADD_SUBPROJECT && GetSafeHwnd() && MenuStates(GetTreeCtrl().GetSelectedItem(), states) &&
                    states[id == ID_ADD_FILE ? 0 : id == ID_REMOVE ? 1 : 2] == MF_ENABLED;
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->Enable(on);
      return TRUE;
    }
    if (code == 0 && !extra) {
      if (on) SendMessage(WM_COMMAND, id, 0);
      return TRUE;
    }
  }
  return CTreeView::OnCmdMsg(id, code, extra, info);
}

void CFileView::OnRightButton(CPoint point) {
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.HitTest(point);
  UINT states[3];
  if (!item || tree.GetItemText(item).IsEmpty()) return;
  // The command handlers work on the selected item, not on the one under the mouse, so the row is
  // selected before the menu opens.
  tree.SelectItem(item);
  if (!MenuStates(item, states)) return;
  CMenu menu;
  if (!menu.Attach(LoadMenuW(DelvoResourceModule(), MAKEINTRESOURCEW(132)))) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  popup->EnableMenuItem(ID_ADD_FILE, MF_BYCOMMAND | states[0]);
  popup->EnableMenuItem(ID_REMOVE, MF_BYCOMMAND | states[1]);
  popup->EnableMenuItem(ID_REMOVE_SUBPROJECT, MF_BYCOMMAND | states[2]);
  CPoint at = point;
  // The click is in client coordinates, but TrackPopupMenu expects screen coordinates.
  ClientToScreen(m_hWnd, &at);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CFileView::OnAddFile() {
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  // A selection on the mini screen folder or on one of its rows means a mini screen; anything
  // else, even no selection, means a screen. The same flag must choose both the folder (13 or 23)
  // and the command that adds the name (0 or 1).
  const bool mini = item && (item == m_hMiniScreens || tree.GetParentItem(item) == m_hMiniScreens);
  CString folder;
  query(mini ? 13 : 23, &folder);
  {
    CSetCurDir in_folder(folder.str());
    CFileDialog dialog(TRUE, u"*.QNN", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"Screen Files (*.QNN)|*.QNN||",
                       this);
    if (dialog.DoModal() == IDOK) {
      const CString path = dialog.GetPathName();
      if (CheckFileExists(path, 1) == 1) {
        CString name = dialog.GetFileName();
        // A file of that name already there stays as it is; the name is
        // added to the project either way.
        CopyFileW(path.GetString(), (folder + name).GetString(), TRUE);
        query(mini ? 0 : 1, const_cast<char16_t*>(name.GetString()));
      }
      FillTree();
    }
  }
}

void CFileView::OnRemove() {
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  if (!item) return;
  const CString name = tree.GetItemText(item);
  const HTREEITEM parent = tree.GetParentItem(item);
  int kind = 0;
  if (parent == m_hScreens) {
    CString initial;
    // The screen named by query 12 may not be removed. The comparison ignores case, as Windows
    // file names do.
    query(12, &initial);
    if (initial.CompareNoCase(name) == 0) {
      say(DelvoResourceString(61510), MB_OK);
      return;
    }
    kind = CDlgConfirmDelete::KIND_SCREEN;
  } else if (parent == m_hMiniScreens) {
    kind = CDlgConfirmDelete::KIND_MINI_SCREEN;
  } else {
    return;  // other screen files (under Common Files) are only listed
  }
  CDlgConfirmDelete dialog(this);
  // The dialog keeps only the pointer, so name must live until DoModal returns.
  dialog.m_pszFileName = name.GetString();
  dialog.m_nKind = kind;
  EnableWindow(FALSE);
  const INT_PTR result = dialog.DoModal();
  EnableWindow(TRUE);
  // The dialog has already done the removal in its own OnOK; only the rows are left to bring up to
  // date.
  if (result == IDOK) FillTree();
}

void CFileView::OnRemoveSubProject() {
  HTREEITEM item = GetTreeCtrl().GetSelectedItem();
  if (item) {
    CString name = GetTreeCtrl().GetItemText(item);
    // The item's parent is not looked at here: MenuStates enables this command only for rows
    // directly below Sub Projects.
    if (!name.IsEmpty()) query(78, const_cast<char16_t*>(name.GetString()));
  }
  FillTree();
}

// Screens may go to the two screen folders or Common Files, and .jpg and .bmp to Images or Common
// Files. Any other extension, such as .wav, falls to the last rule.
bool CFileView::AcceptsDrop(HTREEITEM folder, const CString& extension) const {
  if (!folder) return false;
  if (extension.CompareNoCase(u".qnn") == 0)
    return folder == m_hMiniScreens || folder == m_hScreens || folder == m_hCommon;
  if (extension.CompareNoCase(u".jpg") == 0 || extension.CompareNoCase(u".bmp") == 0)
    return folder == m_hImages || folder == m_hCommon;
  return folder == m_hModel || folder == m_hCommon || folder == m_hMultimedia;
}

BOOL CFileView::MoveBetween(const CString& from_caption, const CString& to_caption, const CString& file) {
  const char16_t* from = nullptr;
  const char16_t* to = nullptr;
  for (const move_pair& m : MOVES)
    if (from_caption == m.from && to_caption == m.to) {
      from = folder_for(m.from);
      to = folder_for(m.to);
    }
  // Only a plain file name moves, between two folders of the project.
  if (!from || !to || !IsSinglePathComponent(file)) return FALSE;
  const CString folder = project_folder();
  if (folder.IsEmpty()) return FALSE;
  // Pump.QNN dragged from Screen Files to Common Files goes from Screens\Pump.QNN to
  // Common\Pump.QNN below the project folder. MoveFileW fails if the target name exists, so no
  // file is overwritten.
  return MoveFileW((folder + from + u"\\" + file).GetString(), (folder + to + u"\\" + file).GetString());
}

void CFileView::OnBeginDrag(HTREEITEM item, CPoint point) {
  CTreeCtrl& tree = GetTreeCtrl();
  if (!item || item == m_hMiniScreens || item == m_hScreens || item == m_hExternal || item == m_hProject ||
      item == m_hSubProjects || item == m_hCommon)
    return;
  const HTREEITEM parent = tree.GetParentItem(item);
  if (parent == m_hSubProjects || parent == m_hExternal) return;
  m_bDragging = 1;
  m_hDragItem = item;
  m_hDropItem = nullptr;
  m_strDropText.Empty();
  m_strDragText = tree.GetItemText(item);
  // The last four characters include the dot for a three-letter extension: "pump.jpg" gives
  // ".jpg", the form AcceptsDrop compares with.
  m_strDragExtension = m_strDragText.Right(4);
  delete m_pDragImage;
  m_pDragImage = new CImageList;
  // CreateDragImage leaves the new image list to its caller; attaching it lets m_pDragImage free
  // it.
  m_pDragImage->Attach(tree.CreateDragImage(item));
  if (m_pDragImage->GetSafeHandle()) {
    m_pDragImage->BeginDrag(0, CPoint(0, 0));
    CImageList::DragEnter(this, point);
  }
  // With the mouse captured, the moves and the button release still arrive when the pointer has
  // left the pane.
  SetCapture(m_hWnd);
}

void CFileView::OnDragMove(CPoint point) {
  if (m_pDragImage && m_pDragImage->GetSafeHandle()) CImageList::DragMove(point);
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.HitTest(point);
  // Over empty space or a folder that does not accept the file, the last accepted target stays in
  // force and highlighted.
  if (!item) return;
  HTREEITEM folder = item;
  // Pointing at a file counts as pointing at the folder that holds it.
  if (!AcceptsDrop(folder, m_strDragExtension)) folder = tree.GetParentItem(item);
  if (!AcceptsDrop(folder, m_strDragExtension)) return;
  m_hDropItem = folder;
  m_strDropText = tree.GetItemText(folder);
  tree.SelectDropTarget(folder);
}

void CFileView::OnDragEnd() {
  CTreeCtrl& tree = GetTreeCtrl();
  const HTREEITEM from_folder = tree.GetParentItem(m_hDragItem);
  bool below = false;
  // Walks from the target up to the root to see whether the dragged item is one of its ancestors,
  // since nothing can be moved into itself.
  for (HTREEITEM up = m_hDropItem; up && !below; up = tree.GetParentItem(up)) below = up == m_hDragItem;
  const bool refused = m_hDropItem && (m_hDropItem == m_hDragItem || below || m_hDropItem == from_folder);
  if (m_pDragImage && m_pDragImage->GetSafeHandle()) {
    CImageList::DragLeave(this);
    CImageList::EndDrag();
  }
  delete m_pDragImage;
  m_pDragImage = nullptr;
  ReleaseCapture();
  // The drag state is cleared before any box opens, because the box runs its own message loop and
  // mouse messages must not continue the drag.
  m_bDragging = 0;
  tree.SelectDropTarget(nullptr);
  if (refused) {
    MessageBeep(0);
    return;
  }
  if (say(u"Are you sure you want to move the file?", MB_OKCANCEL) != IDOK) return;
  MoveBetween(tree.GetItemText(from_folder), m_strDropText, m_strDragText);
  // Runs whether or not the move succeeded, so the rows show what the project now reports.
  FillTree();
}

BOOL CFileView::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    switch (header->code) {
      case NM_DBLCLK:
        OnDoubleClick(GetTreeCtrl().GetSelectedItem());
        if (result) *result = 0;
        return TRUE;
      case TVN_BEGINDRAGW: {
        const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lparam);
        OnBeginDrag(tree->itemNew.hItem, CPoint(tree->ptDrag.x, tree->ptDrag.y));
        if (result) *result = 0;
        return TRUE;
      }
      // These are answered here and go no further. The popup menu is opened from WM_RBUTTONDOWN in
      // WindowProc instead.
      case NM_RCLICK:
      case TVN_BEGINRDRAGW:
      case NM_RETURN:
        if (result) *result = 0;
        return TRUE;
      default: break;
    }
  }
  return CTreeView::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CFileView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The library's module state, as every pane's: what its commands open is
  // the library's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A case that breaks still passes its message to CTreeView at the end, so the tree keeps its
  // normal behaviour; WM_PAINT and the pane's own commands return early.
  switch (message) {
    case WM_PAINT:
      // The tree control paints itself (the view's own painting would
      // leave the pane blank).
      return CWnd::WindowProc(message, wparam, lparam);
    case WM_RBUTTONDOWN:
      OnRightButton(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
      break;
    case WM_KEYUP:
      if (wparam == VK_F5) FillTree();
      break;
    case WM_MOUSEACTIVATE: {
      // The property sheet lets go of whatever it showed.
      if (auto* app = dynamic_cast<CDelvoDllApp*>(AfxGetApp()); app && app->m_pfnPropSetProperties)
        reinterpret_cast<int (*)(HWND, int)>(app->m_pfnPropSetProperties)(nullptr, 0);
      break;
    }
    case WM_MOUSEMOVE:
      if (m_bDragging) OnDragMove(CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
      break;
    case WM_LBUTTONUP:
      if (m_bDragging) OnDragEnd();
      break;
    case WM_COMMAND:
      // A zero lparam and a zero high word mark a menu choice, as opposed to a control's
      // notification or an accelerator, whose high word is 1.
      if (lparam == 0 && HIWORD(wparam) == 0) {
        switch (LOWORD(wparam)) {
          case ID_ADD_FILE: OnAddFile(); return 0;
          case ID_REMOVE: OnRemove(); return 0;
          case ID_ADD_SUBPROJECT: return 0;
          case ID_REMOVE_SUBPROJECT: OnRemoveSubProject(); return 0;
          default: break;
        }
      }
      break;
    default: break;
  }
  return CTreeView::WindowProc(message, wparam, lparam);
}
