// Opening files, projects and packages (see open_file.h).
#include "ui/core/open_file.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/files/paths.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/message_box.h"
#include "platform/win32/metrics.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/error_log.h"
#include "ui/core/online_library.h"
#include "ui/core/package_entry.h"
#include "ui/core/package_unpack.h"
#include "ui/core/package_files.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"
#include "ui/core/screen_view_base.h"
#include "ui/core/splash_wnd.h"
#include "ui/core/value_manager.h"

std::function<void(const CString&)> DelvoAddToRecentFileList;

namespace {

constexpr char16_t NETWORK_PATH[] = u"\u00AB\u00ABDELVONET\u00BBDELVONET:NETWORK\u00BB";
constexpr char16_t INTERNET_PATH[] = u"\u00AB\u00ABDELVONET\u00BBDELVONET:INTERNET\u00BB";
// The two marker values of the project-opened notice to the host.
constexpr WPARAM PROJECT_OPENED_MARK1 = 0x44564C4F;
constexpr LPARAM PROJECT_OPENED_MARK2 = 0x50524F4A;

int app_type() {
  CDelvoBase* core = DelvoCore();
  return core ? core->EngineHost().app_type : 5;
}

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

CString query_text(int sub) {
  CString text;
  query(sub, &text);
  return text;
}

bool designer(int type) { return type == 2 || type == 11; }

void add_to_recent(const CString& path) {
  if (!designer(app_type()) || !DelvoAddToRecentFileList) return;
  CString p = path;
  p.Replace(u"/", u"\\");
  DelvoAddToRecentFileList(p);
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

CString add_separator(const CString& folder) {
  if (folder.IsEmpty() || is_separator(folder[folder.GetLength() - 1])) return folder;
  return folder + u"\\";
}

void set_host_title(const CString& shown) {
  HWND main = DelvoHostWindow();
  if (!main || shown.IsEmpty()) return;
  const int type = app_type();
  CString title;
  switch (type) {
    case 2: title = u"Delvo Developer : " + shown; break;
    case 11: title = u"Delvo Developer (Network Version) : " + shown; break;
    case 5:
    case 12:
      title = query(11) == 1 ? query_text(26) + u" : " + shown : shown;
      break;
    default: return;
  }
  SetWindowTextW(main, title.GetString());
}

// The extension: the text from the last "." (empty without one).
CString extension_of(const CString& path) {
  const int dot = path.ReverseFind(u'.');
  const int sep = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  return dot > sep ? path.Mid(dot) : CString();
}

// A picture of the package as an icon (the picture loader gives bitmaps):
// its colours with an empty mask, so every pixel shows.
HICON package_icon(const CString& name) {
  HBITMAP picture = nullptr;
  DelvoLoadImage(&name, &picture);
  if (!picture) return nullptr;
  BITMAP info{};
  GetObjectW(picture, sizeof(info), &info);
  HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
  ICONINFO parts{TRUE, 0, 0, mask, picture};
  HICON icon = info.bmWidth > 0 && info.bmHeight > 0 ? CreateIconIndirect(&parts) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(picture);
  return icon;
}

void load_icons() {
  CString icon;
  if (query(101, &icon) <= 0 || icon.IsEmpty()) return;
  HWND main = DelvoHostWindow();
  if (!main) return;
  try {
    HGDIOBJ small_icon = nullptr;
    HGDIOBJ large_icon = nullptr;
    if (query(131) != 1) {
      const CString path = query_text(20) + icon;
      small_icon = LoadImageW(nullptr, path.GetString(), IMAGE_ICON, 11, 12, LR_LOADFROMFILE | LR_DEFAULTSIZE);
      large_icon = LoadImageW(nullptr, path.GetString(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    } else {
      // One picture of the package serves both sizes.
      small_icon = make_handle<HGDIOBJ>(handle_id(package_icon(icon)));
    }
    if (small_icon) SetClassLongPtrW(main, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(small_icon));
    if (large_icon || small_icon)
      SetClassLongPtrW(main, GCLP_HICON, reinterpret_cast<LONG_PTR>(large_icon ? large_icon : small_icon));
  } catch (...) {
  }
}

}  // namespace

bool IsSafePackageEntry(const CString& name) {
  if (name.IsEmpty() || is_separator(name[0])) return false;
  if (name.GetLength() >= 2 && name[1] == u':') return false;
  for (int i = 0; i < name.GetLength(); ++i)
    if (name[i] < 0x20 || name[i] == 0x7F) return false;
  int start = 0;
  for (int i = 0; i <= name.GetLength(); ++i) {
    if (i == name.GetLength() || is_separator(name[i])) {
      const CString part = name.Mid(start, i - start);
      if (part == u"..") return false;
      start = i + 1;
    }
  }
  return true;
}

int ComputeScreenFit(float* x, float* y, int* width, int* height) {
  if (app_type() == 10) return 0;
  int w = query(126);
  int h = query(127);
  // A project without a design size is laid out for 640 x 480.
  if (w <= 0 || h <= 0) {
    w = 640;
    h = 480;
  }
  *width = w;
  *height = h;
  *x = float(GetSystemMetrics(SM_CXSCREEN)) / float(w);
  *y = float(GetSystemMetrics(SM_CYSCREEN)) / float(h);
  return 1;
}

void FitWindowToProject() {
  HWND main = DelvoHostWindow();
  if (!main) return;
  float x = 1.0f, y = 1.0f;
  int width = 640, height = 480;
  ComputeScreenFit(&x, &y, &width, &height);
  const int resize = query(21);
  if (!(x > 0) || !(y > 0)) return;
  if (resize) {
    query(161, &x);
    query(162, &y);
  }
  const int desk_w = GetSystemMetrics(SM_CXSCREEN);
  const int desk_h = GetSystemMetrics(SM_CYSCREEN);
  int left = 0, top = 0;
  const int type = app_type();
  if (type == 5 || type == 12) {
    if (resize) {
      ShowWindow(main, SW_SHOWMAXIMIZED);
      return;
    }
    left = std::max(0, desk_w / 2 - width / 2);
    top = std::max(0, desk_h / 2 - height / 2);
  } else {
    if (width >= desk_w && height >= desk_h) return;
    left = std::max(0, (desk_w - width) / 2);
    top = std::max(0, (desk_h - height) / 2);
  }
  SetWindowPos(main, nullptr, left, top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
  ShowWindow(main, SW_SHOWDEFAULT);
}

int LoadProjectIntoView(const CString& path, int kind) {
  CDelvoBase* core = DelvoCore();
  CScreenViewBase* view = DelvoScreenView();
  query(121);
  if (core && core->GetEngine()) core->GetEngine()->ForgetAnswers();
  if (core && core->value_manager) core->value_manager->RemoveAll();
  // The project's external-link objects go with it: nothing may still show
  // one.
  view->CloseMiniScreens();
  view->CloseExternalLinkScreen();
  view->SetHidden(TRUE);
  view->SetDocTitle(CString());
  // The project's controls are numbered from 500 again, not after the
  // controls of the project before.
  view->ResetControlIds();
  const int result = DelvoCommandProc(105, reinterpret_cast<intptr_t>(path.GetString()), nullptr);
  FitWindowToProject();
  const int type = app_type();
  if (result == -1) {
    if (type == 3 || type == 9) {
      if (view->GetSafeHwnd()) view->Invalidate(TRUE);
    } else {
      view->SetHidden(FALSE);
      CString text;
      text.Format(u"Failed to open: %s", path.GetString());
      AfxMessageBox(text, MB_OK);
    }
  } else {
    if (core && core->script_manager)
      core->script_manager->Init(ScriptCallback, view->GetSafeHwnd(), query_text(20));
    Dll_OpenFileImpl(nullptr, 0, 0, 0);
    FitWindowToProject();
    if ((type == 5 || type == 12) && kind == 0)
      if (HWND main = DelvoHostWindow()) SendMessageW(main, WM_USER + 27, PROJECT_OPENED_MARK1, PROJECT_OPENED_MARK2);
    if (type != 3 && type != 9) {
      view->OpenStartupExternalLinks();
      CString help;
      const CString folder = query_text(20);
      if (CWinApp* app = AfxGetApp()) {
        if (query(9, &help) >= 1 && !help.IsEmpty()) app->SetHelpFilePath((folder + help).GetString());
        else app->SetHelpFilePath(u"");
      }
      view->RegisterEngineCallbackWindow();
    }
    view->SetHidden(FALSE);
  }
  DelvoCommandProc(106, 105, const_cast<char16_t*>(u"OnProjectOpen()"));
  load_icons();
  return result;
}

namespace {

package_limits limits_in_force;

// What the package would put on disk, counted before anything is made there:
// a damaged or hostile package refuses here, not part way through unpacking.
struct package_survey {
  uint64_t bytes = 0;
  uint64_t entries = 0;
  bool unsafe_name = false;
  bool too_large = false;
  CString large_entry;  // an entry read into memory that is larger than one may be
};

// Whether the top-level entry `name` is a folder unpacked to disk (the
// model's, the sub-projects'): every other file but a top-level help file
// is read into memory.
bool unpacked_folder(const CString& name) {
  return name.CompareNoCase(u"model") == 0 || name.CompareNoCase(u"SubProjects") == 0;
}

// Every name below `folder` (at `depth` folders down), checked and counted;
// the walk stops at the first name or bound it fails.
void survey_package(const CString& folder, int depth, uint64_t byte_bound, package_survey& s, bool unpacked = false) {
  char16_t** names = UCODE_PHYSFS_enumerateFiles(folder.GetString());
  if (!names) return;
  for (char16_t** p = names; *p && !s.unsafe_name && !s.too_large && s.large_entry.IsEmpty(); ++p) {
    const CString entry = *p;
    if (!IsSafePackageEntry(entry) || entry.Find(u'\\') >= 0) {
      s.unsafe_name = true;
      break;
    }
    const CString inside = folder.IsEmpty() ? entry : folder + u"/" + entry;
    if (++s.entries > limits_in_force.entries) {
      s.too_large = true;
    } else if (UCODE_PHYSFS_isDirectory(inside.GetString())) {
      if (depth + 1 > limits_in_force.depth) s.too_large = true;
      else survey_package(inside, depth + 1, byte_bound, s, unpacked || (depth == 0 && unpacked_folder(entry)));
    } else {
      const uint64_t size = uint64_t(std::max<int64_t>(UCODE_PHYSFS_GetFileSize(inside.GetString()), 0));
      s.bytes += size;
      if (s.bytes > byte_bound) s.too_large = true;
      else if (!unpacked && !(depth == 0 && entry.GetLength() > 4 && entry.Right(4).CompareNoCase(u".chm") == 0) &&
               size > limits_in_force.entry_bytes)
        s.large_entry = inside.Mid(inside.Find(u'/') + 1);
    }
  }
  UCODE_PHYSFS_freeList(names);
}

uint64_t package_file_size(const CString& package) {
  struct stat st;
  const std::string native = plat_native_path(package.ToUtf8());
  return !native.empty() && stat(native.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

}  // namespace

void SetPackageLimits(const package_limits& limits) { limits_in_force = limits; }
const package_limits& PackageLimits() { return limits_in_force; }

uint64_t PackageByteBound(uint64_t package_size) {
  const package_limits& l = limits_in_force;
  const uint64_t multiple = package_size > l.size_cap / std::max<uint64_t>(l.size_multiple, 1)
                                ? l.size_cap
                                : package_size * l.size_multiple;
  return std::min(l.size_cap, std::max(l.size_floor, multiple));
}

package_name_problem JudgePackageNames(const CString& package) {
  const std::string native = plat_native_path(package.ToUtf8());
  unzFile zip = native.empty() ? nullptr : unzOpen64(native.c_str());
  if (!zip) return package_name_problem::none;  // not a zip the package layer could read either
  // A name that leaves the folder or a link outweighs the bounds, and the
  // bounds a name that is only too long: the directory is read on for them,
  // but never past the bound on entries.
  const package_limits& limits = limits_in_force;
  package_name_problem found = package_name_problem::none;
  auto note = [&](package_name_problem p) {
    if (found == package_name_problem::none || (found == package_name_problem::too_long && p == package_name_problem::too_large))
      found = p;
  };
  uint64_t entries = 0, name_bytes = 0;
  std::vector<char> name(65536);
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size() - 1), nullptr, 0, nullptr, 0) != UNZ_OK) {
      found = package_name_problem::escapes;
      break;
    }
    std::string entry(name.data(), std::min<size_t>(info.size_filename, name.size() - 1));
    // A link made on a Unix system says so in the upper half of its
    // attributes.
    if ((info.version >> 8) == 3 && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK) {
      found = package_name_problem::link;
      break;
    }
    if (!entry.empty() && entry.back() == '/') entry.pop_back();  // a folder's own entry
    const CString wide = CString::FromUtf8(entry);
    if (!IsSafePackageEntry(wide) || wide.Find(u'\\') >= 0) {
      found = package_name_problem::escapes;
      break;
    }
    name_bytes += info.size_filename;
    const auto levels = std::count(entry.begin(), entry.end(), '/');
    if (++entries > limits.entries || name_bytes > limits.name_bytes || levels > limits.depth) {
      note(package_name_problem::too_large);
      if (entries > limits.entries) break;
    }
    if (wide.GetLength() > MAX_PACKAGE_ENTRY_NAME) note(package_name_problem::too_long);
  }
  unzClose(zip);
  return found;
}

namespace {

void refuse_package(const char16_t* format, const CString& file) {
  CString text;
  text.Format(format, file.GetString(), MAX_PACKAGE_ENTRY_NAME);
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

constexpr char16_t PACKAGE_TOO_LARGE[] =
    u"The package %s cannot be opened: unpacked, it would hold more data, more files or more levels of folders "
    u"than a package may.";
constexpr char16_t PACKAGE_ESCAPES[] = u"The package %s cannot be opened: it holds a name that leads outside its folder.";

}  // namespace

// The working folder is always one made for this open (package_unpack.h):
// a folder beside the package, used again by every open, could hold what
// another put there.
int OpenPackage(const CString& package, int add_to_recent_flag, CString) {
  UCODE_PHYSFS_deinit();
  UCODE_PHYSFS_init(nullptr);
  const int sep = std::max(package.ReverseFind(u'\\'), package.ReverseFind(u'/'));
  const CString file = package.Mid(sep + 1);
  const CString folder = package.Left(sep + 1);
  // The package's own directory is judged before the package layer reads
  // it: that layer passes over some names (an absolute one, one that climbs
  // out) and would let the rest of the package through without a word, and
  // it builds a tree of every name, however deep or many.
  switch (JudgePackageNames(package)) {
    case package_name_problem::link:
      refuse_package(u"The package %s cannot be opened: it holds a link, which could lead outside its folder.", file);
      return 0;
    case package_name_problem::escapes: refuse_package(PACKAGE_ESCAPES, file); return 0;
    case package_name_problem::too_large: refuse_package(PACKAGE_TOO_LARGE, file); return 0;
    case package_name_problem::too_long:
      refuse_package(u"The package %s cannot be opened: it holds a name longer than %d characters.", file);
      return 0;
    case package_name_problem::none: break;
  }
  if (!UCODE_PHYSFS_mount(package.GetString(), file.GetString(), 1)) {
    // Nothing opens: the user hears which file and why.
    const DWORD attributes = GetFileAttributesW(package.GetString());
    CString text;
    if (attributes == INVALID_FILE_ATTRIBUTES)
      text.Format(u"The package %s cannot be opened: the file was not found.", package.GetString());
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      text.Format(u"The package %s cannot be opened: it is a folder, not a package file.", package.GetString());
    else
      text.Format(u"The package %s cannot be opened: it is not a zip archive, or it is damaged.", package.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return 0;
  }
  // The package's names and sizes are judged before any folder is made for
  // them: a name that would leave the package's folder, or more bytes, files
  // or folder levels than the bounds allow (a package bomb), opens nothing.
  package_survey survey;
  survey_package(file, 0, PackageByteBound(package_file_size(package)), survey);
  const bool refused = survey.unsafe_name || survey.too_large || !survey.large_entry.IsEmpty();
  const std::string work = refused ? std::string() : MakePackageWorkFolder();
  if (work.empty()) {
    UCODE_PHYSFS_deinit();
    UCODE_PHYSFS_init(nullptr);
    if (!survey.large_entry.IsEmpty())
      AfxMessageBox(PackageEntryRefusal(file, survey.large_entry, limits_in_force.entry_bytes), MB_OK | MB_ICONSTOP);
    else if (survey.too_large) refuse_package(PACKAGE_TOO_LARGE, file);
    else if (survey.unsafe_name) refuse_package(PACKAGE_ESCAPES, file);
    else refuse_package(u"The package %s cannot be opened: no private folder could be made to unpack it in.", file);
    return 0;
  }
  CProject::Instance()->SetPackageWorkFolder(work);
  const CString sub_projects = CString::FromUtf8(work) + u"tmpSubProj\\";
  CString package_folder = folder;
  query(113, &package_folder);
  CString package_path = package;
  query(124, &package_path);
  CString mount;
  if (char16_t* m = UCODE_PHYSFS_getMountPoint(package.GetString())) {
    mount = m;
    UCODE_PHYSFS_free(m);
  }
  char16_t** names = UCODE_PHYSFS_enumerateFiles(mount.GetString());
  CString project_file, model_entry, sub_entry;
  bool unpacked = true;
  if (names) {
    for (char16_t** p = names; *p; ++p) {
      const CString entry = *p;
      CString whole = mount + entry;
      query(108, &whole);
      const CString lower = [&] {
        CString l = entry;
        l.MakeLower();
        return l;
      }();
      if (lower.GetLength() > 4 && lower.Right(4) == u".chm" && !UCODE_PHYSFS_isDirectory(whole.GetString()))
        unpacked = UnpackPackageFile(work, whole, "tmpModel", entry) && unpacked;
      if (lower.GetLength() > 4 && lower.Right(4) == u".qnp") {
        project_file = entry;
        CString e = entry;
        query(110, &e);
        CString m = mount;
        query(111, &m);
      }
      if (UCODE_PHYSFS_isDirectory(whole.GetString())) {
        char16_t** inner = UCODE_PHYSFS_enumerateFiles(whole.GetString());
        for (char16_t** q = inner; inner && *q; ++q) {
          CString item = whole + u"/" + *q;
          query(108, &item);
        }
        UCODE_PHYSFS_freeList(inner);
      }
      if (entry.CompareNoCase(u"model") == 0) model_entry = mount + entry;
      if (entry.CompareNoCase(u"SubProjects") == 0) sub_entry = mount + entry;
    }
    UCODE_PHYSFS_freeList(names);
  }
  if (!model_entry.IsEmpty()) unpacked = UnpackPackageFolder(work, model_entry, "tmpModel") && unpacked;
  if (!sub_entry.IsEmpty()) unpacked = UnpackPackageFolder(work, sub_entry, "tmpSubProj") && unpacked;
  if (!unpacked) {
    // A model half unpacked would run as something the package is not.
    CProject::Instance()->SetPackageWorkFolder(std::string());
    UCODE_PHYSFS_deinit();
    UCODE_PHYSFS_init(nullptr);
    refuse_package(u"The package %s cannot be opened: its files could not be unpacked.", file);
    return 0;
  }
  query(123, reinterpret_cast<void*>(intptr_t(2)));
  const int result = project_file.IsEmpty() ? -1 : Dll_OpenFileImpl((mount + project_file).GetString(), 0, 0, 1);
  CString sub_folder = sub_projects;
  query(137, &sub_folder);
  if (add_to_recent_flag) add_to_recent(package);
  return result;
}

int Dll_OpenFileImpl(const char16_t* path_in, int open_mode, int kind, int flag) {
  // Opening can take a while (a package unpacked, a model set up): the wait
  // cursor shows for all of it.
  CWaitCursor wait;
  CScreenViewBase* view = DelvoScreenView();
  const int previous_mode = query(131);
  const CString previous_screen = view->GetDocTitle();
  CString shown;
  int result = -1;
  const int type = app_type();
  try {
    if (!path_in) {
      CString splash;
      if (type != 3 && type != 4 && type != 8 && type != 9 && type != 10 && query(24, &splash) > 0 &&
          !splash.IsEmpty()) {
        CDelvoBase* core = DelvoCore();
        const CString library_folder = core ? CString(core->EngineHost().delvo_folder) : CString();
        ShowSplashScreen(splash.GetString(), 1, nullptr, 5, type, library_folder);
      }
      CString initial;
      if (query(12, &initial) >= 1 && !initial.IsEmpty() && !IsSafePackageEntry(initial)) {
        // The first screen is one of the project's own, named within its
        // folders: one given by a whole path or climbing out is named and
        // refused (it opened nothing, and nothing said so).
        CString text;
        text.Format(u"The project's initial screen %s lies outside its screens' folders: it was not opened.",
                    initial.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
      } else if (!initial.IsEmpty()) {
        view->SetDocTitle(CString());
        result = DelvoCommandProc(2, 0, const_cast<char16_t*>(initial.GetString()));
        shown = initial;
        // A screen with a title of its own names itself in the host's title.
        CString title;
        if (view->GetMacroTitle(&title)) shown = title;
      }
    } else if (open_mode == 1) {
      CString path = path_in;
      bool ok = false;
      if (kind == 0 || kind == 2 || kind == 4) view->PromptSaveChanges();
      CString project_file;
      if (kind == 0 || kind == 4) {
        // The mini screens shown are the project's that is left.
        view->CloseMiniScreens();
        CString p = path;
        if (query(2, &p) >= 1) {
          project_file = query_text(8);
          query(38, const_cast<char16_t*>(u"Main.QNN"));
          path = u"Main.QNN";
          kind = 2;
        }
      }
      if (kind == 2 || kind == 1) ok = view->CreateScreen(path, kind == 1 ? 1 : 0) == 1;
      if (ok) {
        result = 1;
        // The host's title names the screen the view shows: a new mini
        // screen is only a file until it is opened.
        if (kind == 2) shown = path;
        // A new project is on the recent files, as every project opened.
        if (!project_file.IsEmpty()) add_to_recent(project_file);
        // A designer's panes show the new project (its first screen, the
        // initial screen) or the new screen at once.
        if (designer(type)) DelvoCommandProc(106, 1, nullptr);
      } else {
        CString text;
        text.Format(u"Failed to create: %s", path.GetString());
        AfxMessageBox(text, MB_OK);
      }
    } else {
      const CString path = path_in;
      if (path.CompareNoCase(NETWORK_PATH) == 0) {
        return type == 11 || type == 12 ? DelvoCommandProc(121, 5, nullptr) : -1;
      }
      if (path.CompareNoCase(INTERNET_PATH) == 0 || (path.GetLength() >= 4 && path.Left(4).CompareNoCase(u"http") == 0)) {
        if (type >= 10 && type <= 12) {
          query(121);
          query(122);
          query(130, reinterpret_cast<void*>(intptr_t(1)));
          return InstallInternetPackage(path);
        }
        AfxMessageBox(u"That file cannot be opened using this version of Delvo.", MB_OK);
        return -1;
      }
      const CString ext = extension_of(path);
      if (ext.GetLength() == 4) {
        if (ext.CompareNoCase(u".QNN") == 0) {
          view->RunDeactivationCommands();
          view->CloseExternalLinkScreen();
          DelvoErrorLog().Write(u"Opening Doc : ", 0);
          DelvoErrorLog().Write(path, 1);
          result = view->OpenScreen(path, kind);
          if (result == 1) {
            if (query(11) == 1) view->SetFrameTitle(query_text(26));
            view->SetDocTitle(path);
            shown = path;
            CString title;
            if (view->GetMacroTitle(&title)) shown = title;
          } else if (previous_mode != 2 && !previous_screen.IsEmpty() && previous_screen.CompareNoCase(path) != 0) {
            // The user stays on the screen shown before, but the caller
            // hears that this one failed: a success here would send it on
            // (and into the way-back history) as if the screen were shown.
            Dll_OpenFileImpl(previous_screen.GetString(), 0, 0, 0);
            return result == 1 ? 0 : result;
          }
        } else if (ext.CompareNoCase(u".dpk") == 0) {
          query(121);
          query(122);
          query(130, reinterpret_cast<void*>(intptr_t(1)));
          // A relative or bare name is taken from the current folder now:
          // the folders the package unpacks into must not move when later
          // calls (the engine's among them) change the current folder.
          CString whole = path;
          const std::string full = plat_full_path(path.ToUtf8());
          if (!full.empty()) whole = CString::FromUtf8(full);
          result = OpenPackage(whole, 1, CString());
          if (result == 0) {
            query(130, reinterpret_cast<void*>(intptr_t(0)));
            return -111;
          }
          return result;
        } else if (ext.CompareNoCase(u".QNP") == 0 || (ext.CompareNoCase(u".dat") == 0 && (type == 3 || type == 9))) {
          if (flag != 0) {
            result = LoadProjectIntoView(path, kind);
          } else {
            query(121);
            query(122);
            query(130, reinterpret_cast<void*>(intptr_t(0)));
            if (CheckFileExists(path, 1) == 1) {
              result = LoadProjectIntoView(path, kind);
              add_to_recent(path);
            }
          }
          // The start screen has named the host's title: the project's
          // path does not replace it.
        }
      } else {
        // A name without a screen file's extension: an external-link
        // object's screen.
        view->RunDeactivationCommands();
        view->CloseExternalLinkScreen();
        result = view->OpenExternalLinkScreen(path, kind);
        shown = path;
      }
    }
    if (!shown.IsEmpty()) set_host_title(shown);
  } catch (...) {
    AfxMessageBox(u"Error : code:050", MB_OK);
  }
  return result;
}

int Dll_CreateSubProjectImpl(const char16_t* project_file, const char16_t* folder, const char16_t* name,
                             const char16_t* model_to_copy, const char16_t* model_name) {
  if (!project_file || !folder || !name) return -1;
  CString current = query_text(8);
  const int sep = std::max(current.ReverseFind(u'\\'), current.ReverseFind(u'/'));
  current = current.Mid(sep + 1);
  GENERALCONTAINER request;
  CString title = name;
  CString model = model_name ? model_name : u"";
  request.pData = const_cast<char16_t*>(project_file);
  request.nCode = reinterpret_cast<intptr_t>(&title);
  request.pList = &model;
  request.pName = &current;
  if (query(70, &request) <= 0) return -1;
  if (query(71, const_cast<char16_t*>(name)) != -1) {
    const CString base = add_separator(folder);
    if (model_to_copy && model_name) {
      const CString target = base + u"model\\" + model_name;
      if (!CopyFileW(model_to_copy, target.GetString(), TRUE)) {
        CString text;
        text.Format(u"The model %s could not be copied to %s.", model_to_copy, target.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
      }
    }
    // An empty screen to start from: a screen file a screen opens from.
    DelvoScreenView()->CreateEmptyScreenFile(base + u"screens\\Main.QNN");
  }
  DelvoCommandProc(106, 0, nullptr);
  return 1;
}
