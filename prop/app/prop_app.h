#pragma once
// The property editor's application object: the one modeless property
// sheet, the request callback into Delvo (its CommandProc) and the small
// services the pages share.
#include <cstdint>

#include "platform/framework/afxwin.h"

class CPropSheet;

using prop_command_proc = int (*)(int code, intptr_t sub_code, void* data);

class CPropertiesApp : public CWinApp {
 public:
  CPropertiesApp();
  ~CPropertiesApp() override;
  BOOL InitInstance() override;

  // Delvo's request entry; null until Dll_Init.
  void SetCommandProc(prop_command_proc proc) { m_pfnCommandProc = proc; }
  // Calls Delvo's CommandProc; -1 without calling anything when there is
  // none yet.
  int CallCommandProc(int code, intptr_t sub_code, void* data);

  CPropSheet* GetPropSheet() const { return m_pSheet; }
  void SetHideOnDeactivate(BOOL hide);
  // The sheet tells the application it is gone (from its destructor).
  void OnSheetDestroyed(CPropSheet* sheet);

  // Show (1), hide (0) or leave (other values) the sheet; creates it on the
  // first show.
  void ShowProperties(CWnd* parent, int show, int runtime);
  // The selection: asks the object for its record and hands both to the
  // sheet; *type becomes 0 when the object answers no record.
  void SetProperties(CWnd* object, UINT* type);

  // The folder of the editor library (ends with a separator).
  const CString& ModuleFolder() const { return m_strModuleFolder; }

 private:
  CPropSheet* m_pSheet = nullptr;
  prop_command_proc m_pfnCommandProc = nullptr;
  CString m_strModuleFolder;
};

// The library's application object.
CPropertiesApp* PropApp();

// The index of the first `ch` at or after `start` that is not inside a
// double-quoted stretch (each quote character toggles quoting); -1 when none.
int FindUnquoted(const CString& text, char16_t ch, int start);

// 1 when a file or folder matching `path` exists, else 0.
int FileExists(const CString& path);

// The editor's string resource `id`; empty when there is none.
CString PropString(UINT id);
