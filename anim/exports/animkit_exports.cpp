// libAnimkitU.so's entries: the main library hands over its request
// function, lists the kinds and makes animation objects by kind name. Each
// entry selects the plug-in's module state for its duration and lets no
// exception reach the main library.
#include "anim/animkit_app.h"
#include "anim/kind_table.h"
#include "common/main_library.h"

#define ANIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
CAnimkitApp theApp;  // the plug-in's application object
// Set once the plug-in's statics are being destroyed (the process is ending
// with the plug-in loaded): a late ANIM_Dll_DeInit then touches none of them.
bool statics_gone = false;
struct statics_watch {
  ~statics_watch() { statics_gone = true; }
} watch;  // made after theApp, so destroyed before it
}  // namespace

ANIM_EXPORT void ANIM_Dll_Init(anim_command_proc command_proc) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    theApp.m_pfnCommandProc = command_proc;
    BindMainLibrary();
  } catch (...) {
  }
}

ANIM_EXPORT int ANIM_Dll_ListNames(CStringArray* names) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return ListAnimationNames(names);
  } catch (...) {
    return 0;
  }
}

ANIM_EXPORT CAnimBase* ANIM_Dll_CreateAnimation(const char16_t* kind) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return CreateAnimationByName(kind);
  } catch (...) {
    return nullptr;
  }
}

ANIM_EXPORT void ANIM_Dll_DeInit() {
  if (statics_gone) return;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    UnbindMainLibrary();
  } catch (...) {
  }
}
