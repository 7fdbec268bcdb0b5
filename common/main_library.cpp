#include "common/main_library.h"

#include <cwctype>

#include "platform/framework/afxwin.h"
#include "platform/framework/afx_module_state.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"

namespace {

constexpr const char* entry_names[MAIN_ENTRY_COUNT] = {
    "CommandProc",         "Dll_DoMenuCommand",   "Dll_FilterMsg",          "Dll_GetView",
    "Dll_Init",            "Dll_Version",         "Dll_OnCmdMsg",           "Dll_OpenFile",
    "Dll_NetworkMessageAvailable", "Dll_OpenFileFromArchive", "Dll_LoadImage", "Dll_CreateSubProject",
    "Dll_ShowSplashScreen", "Dll_HideSplashScreen", "Dll_ViewOne",          "Dll_ViewTwo",
    "Dll_DoInitInstance",  "Dll_DoExitInstance",  "Dll_SearchDirectory",    "Dll_SetDelvoType",
    "Dll_ProcessString"};

struct binding {
  HMODULE module = nullptr;
  bool owned = false;  // loaded by the binding (else found loaded already)
  void* entries[MAIN_ENTRY_COUNT] = {};
};

binding& bound() {
  static binding b;
  return b;
}

void clear_entries() {
  for (void*& e : bound().entries) e = nullptr;
}

constexpr DWORD folder_buffer = 260;

}  // namespace

const char* MainLibraryEntryName(int entry) {
  return entry >= 0 && entry < MAIN_ENTRY_COUNT ? entry_names[entry] : nullptr;
}

char16_t* GetModuleFolder(char16_t* buffer) {
  if (!buffer) return nullptr;
  buffer[0] = 0;
  const DWORD length = GetModuleFileNameW(AfxGetModuleState()->m_hCurrentInstanceHandle, buffer, folder_buffer);
  if (length == 0 || length >= folder_buffer) {
    buffer[0] = 0;
    return nullptr;
  }
  // Windows names ignore case; the folder is kept in lower case as the
  // library's own folder always was. Both separators end a folder here.
  int last = -1;
  for (DWORD i = 0; i < length; ++i) {
    buffer[i] = char16_t(std::towlower(wint_t(buffer[i])));
    if (buffer[i] == u'\\' || buffer[i] == u'/') last = int(i);
  }
  if (last >= 0) buffer[last + 1] = 0;
  return buffer;
}

int BindMainLibrary() {
  binding& b = bound();
  if (b.module) return 1;
  clear_entries();
  char16_t folder[folder_buffer] = {};
  GetModuleFolder(folder);
  if (folder[0]) SetCurrentDirectoryW(folder);
  const std::u16string path = std::u16string(folder) + u"DelvoU.dll";
  // Only the plug-in's own folder: the system's libraries load from the
  // installation and nowhere else. The main library that loaded the plug-in
  // is found, not loaded again: a reference of the plug-in's own would keep
  // it loaded past its host's release and free it from inside its own
  // shutdown.
  const std::string native = plat_utf16_to_utf8(path);
  b.module = plat_find_module(native);
  b.owned = false;
  if (!b.module) {
    b.module = plat_load_library(native, nullptr, plat_load_folder_only);
    b.owned = b.module != nullptr;
  }
  const DWORD error = b.module ? 0 : DWORD(ERROR_MOD_NOT_FOUND);
  if (!b.module) {
    CString text;
    text.Format(u"Failed to load Delvo.dll (error %d).", int(error));
    AfxMessageBox(text, MB_OK);
    return 0;
  }
  for (int i = 0; i < MAIN_ENTRY_COUNT; ++i) b.entries[i] = plat_get_proc_address(b.module, entry_names[i]);
  return 1;
}

int UnbindMainLibrary() {
  binding& b = bound();
  if (!b.module) return 1;
  if (b.owned) plat_free_library(b.module);
  b.module = nullptr;
  b.owned = false;
  clear_entries();
  return 1;
}

HMODULE MainLibraryModule() { return bound().module; }

void* MainLibraryEntry(int entry) {
  return entry >= 0 && entry < MAIN_ENTRY_COUNT ? bound().entries[entry] : nullptr;
}

int CallProcessString(CString* output, CString* source, int flag) {
  auto fn = reinterpret_cast<int (*)(CString*, CString*, BOOL)>(bound().entries[MAIN_ProcessString]);
  return fn ? fn(output, source, flag) : 0;
}

int CallLoadImage(CString* file, HBITMAP* bitmap) {
  auto fn = reinterpret_cast<int (*)(CString*, HBITMAP*)>(bound().entries[MAIN_LoadImage]);
  return fn ? fn(file, bitmap) : 0;
}
