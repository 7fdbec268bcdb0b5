#pragma once
// The main library (DelvoU.dll) bound back by a plug-in: the animation
// plug-in and the script library load it from their own folder and look up
// its exports by name. One binding per plug-in library (each links its own
// copy of this code). Requests by number go through the CommandProc address
// the main library hands over at initialisation instead.
#include <cstdint>

#include "platform/win32/loader.h"
#include "platform/win32/types.h"
#include "platform/win32/visual_types.h"

class CString;

// The exports looked up, in lookup order. The three the main library does
// not export stay null.
enum main_library_entry : int {
  MAIN_CommandProc,
  MAIN_DoMenuCommand,
  MAIN_FilterMsg,
  MAIN_GetView,
  MAIN_Init,
  MAIN_Version,
  MAIN_OnCmdMsg,
  MAIN_OpenFile,
  MAIN_NetworkMessageAvailable,
  MAIN_OpenFileFromArchive,
  MAIN_LoadImage,
  MAIN_CreateSubProject,
  MAIN_ShowSplashScreen,
  MAIN_HideSplashScreen,
  MAIN_ViewOne,
  MAIN_ViewTwo,
  MAIN_DoInitInstance,
  MAIN_DoExitInstance,
  MAIN_SearchDirectory,
  MAIN_SetDelvoType,
  MAIN_ProcessString,
  MAIN_ENTRY_COUNT
};

// The export names, in lookup order.
const char* MainLibraryEntryName(int entry);

// The folder of the calling plug-in (the module of the current module
// state) in lower case, ending with its separator, into `buffer` (at least
// 260 units); null for a null buffer or a path that does not fit (a path is
// never cut).
char16_t* GetModuleFolder(char16_t* buffer);
// Loads the main library from the plug-in's folder (which becomes the
// current folder) and looks up every entry: 1 when bound or bound already,
// 0 when the library could not be loaded (a message box says so).
int BindMainLibrary();
// Frees the library and forgets every entry; always 1.
int UnbindMainLibrary();
// The bound module (null while unbound) and one entry (null while unbound
// or not exported).
HMODULE MainLibraryModule();
void* MainLibraryEntry(int entry);

// Dll_ProcessString(output, source, flag) through the binding; 0 unbound.
int CallProcessString(CString* output, CString* source, int flag);
// Dll_LoadImage(file name, bitmap out) through the binding; 0 unbound.
int CallLoadImage(CString* file, HBITMAP* bitmap);
