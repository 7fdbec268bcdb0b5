#pragma once
// Shell functions: special folders, file operations on lists of paths, and
// opening documents and programs.
#include "platform/win32/loader.h"
#include "platform/win32/visual_types.h"

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);

// ---- Special folders ---------------------------------------------------------
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = 0x0005;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The folder, native and without a trailing "/", into `path` (MAX_PATH
// units). Application data, common files and the Windows folder are the
// layer's special folders (special_folders.h); the others are folders under
// its root ("Documents", "Desktop", "Program Files", "Common Documents",
// "All Users", the Windows folder's "System32"). A folder that does not
// exist gives E_FAIL unless CSIDL_FLAG_CREATE creates it; an unknown CSIDL
// E_INVALIDARG.
HRESULT SHGetFolderPathW(HWND owner, int csidl, void* token, DWORD flags, LPWSTR path);

// ---- File operations ---------------------------------------------------------
constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
constexpr FILEOP_FLAGS FOF_CONFIRMMOUSE = 0x0002;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;
constexpr FILEOP_FLAGS FOF_SIMPLEPROGRESS = 0x0100;
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;
constexpr FILEOP_FLAGS FOF_NORECURSION = 0x1000;

// Results other than 0 and the system error codes.
constexpr int DE_SAMEFILE = 0x71;
constexpr int DE_MANYSRC1DEST = 0x72;
constexpr int DE_DIFFDIR = 0x73;
constexpr int DE_ROOTDIR = 0x74;
constexpr int DE_OPCANCELLED = 0x75;
constexpr int DE_DESTSUBTREE = 0x76;
constexpr int DE_ACCESSDENIEDSRC = 0x78;
constexpr int DE_PATHTOODEEP = 0x79;
constexpr int DE_MANYDEST = 0x7A;
constexpr int DE_INVALIDFILES = 0x7C;
constexpr int DE_DESTSAMETREE = 0x7D;
constexpr int DE_FLDDESTISFILE = 0x7E;
constexpr int DE_FILEDESTISFLD = 0x80;
constexpr int DE_FILENAMETOOLONG = 0x81;
constexpr int ERRORONDEST = 0x10000;
// Every source of a FOF_FILESONLY operation was a folder: nothing was done.
constexpr int DE_FOLDERS_ONLY = 0x10000000;

struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // paths, each ended by a zero, the list by a second zero
  LPCWSTR pTo;    // the same (one path unless FOF_MULTIDESTFILES)
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCTW = SHFILEOPSTRUCTW*;

// 0 on success, else a DE_ code, a system error code (ERROR_FILE_NOT_FOUND
// for a source that does not exist, ERROR_CANCELLED when a question was
// answered No), ERRORONDEST when the target cannot be written, or
// DE_FOLDERS_ONLY (also left as the last error). Sources may end in
// wildcards. Copies and moves into an existing folder keep their names;
// a single source to a path that is not a folder takes that name; several
// sources go into the target folder, which is created. Without
// FOF_NOCONFIRMATION, replacing and deleting ask through the message box
// (No skips the item; for a delete, cancels); FOF_RENAMEONCOLLISION
// gives the copy a free name ("name (2).ext") instead. FOF_ALLOWUNDO makes
// a delete a move into the trash folder under the layer's root
// (local application data "Trash/files", with a "Trash/info" record).
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);

// ---- Opening -----------------------------------------------------------------
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// Opens a URL or a document with the desktop's handler (xdg-open), or runs a
// program with its parameters. A program (an executable file, a script or a
// desktop entry) runs only from the application's own folder or a folder
// given to plat_shell_trust_folder, after its path is made canonical; for
// any other the user is asked through the message box (default No). The
// result, cast to an integer, is above 32 on success, else an SE_ERR_ code.
// While a test record is on (shell/shell_execute.h) nothing is started.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                        int show);
