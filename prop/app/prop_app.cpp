/*
 * Keeps the editor's one application object and, through it, a single modeless property sheet that
 * is created on the first show and then hidden and shown again. Show requests and selections pass
 * through the application to the sheet, while requests to the host leave through a stored
 * callback. Application and sheet know each other, so whichever goes first has to unhook itself.
 */
#include "prop/app/prop_app.h"

#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "prop/sheet/prop_sheet.h"

namespace {
CPropertiesApp* g_app = nullptr;
}  // namespace

CPropertiesApp::CPropertiesApp() : CWinApp(u"Delvo") {
  g_app = this;
  // The address of a function in this library tells the loader which module's folder is wanted.
  m_strModuleFolder = plat_utf8_to_utf16(plat_module_folder_of(reinterpret_cast<const void*>(&PropApp)));
}

CPropertiesApp::~CPropertiesApp() {
  // The sheet is destroyed only with its owner; a sheet still alive when
  // the library goes forgets the application it would tell.
  if (m_pSheet) m_pSheet->DetachFromApp();
  if (g_app == this) g_app = nullptr;
}

BOOL CPropertiesApp::InitInstance() {
  SetRegistryKey(u"Halvora");
  return TRUE;
}

int CPropertiesApp::CallCommandProc(int code, intptr_t sub_code, void* data) {
  if (!m_pfnCommandProc) return -1;
  return m_pfnCommandProc(code, sub_code, data);
}

void CPropertiesApp::SetHideOnDeactivate(BOOL hide) {
  if (m_pSheet) m_pSheet->m_bHideOnDeactivate = hide ? 1 : 0;
}

void CPropertiesApp::OnSheetDestroyed(CPropSheet* sheet) {
  if (m_pSheet == sheet) m_pSheet = nullptr;
}

void CPropertiesApp::ShowProperties(CWnd* parent, int show, int runtime) {
  if (!m_pSheet && show == 1) {
    auto* sheet = new CPropSheet(parent);
    sheet->SetRuntimeMode(runtime);
    m_pSheet = sheet;
    // The library has no main window of its own: the active window owns it.
    CWnd* owner = CWnd::FromHandle(::GetActiveWindow());
    if (!sheet->Create(owner ? owner : parent)) {
      m_pSheet = nullptr;
      // Detached before deletion, so that the destructor of the failed sheet has no application to
      // report to.
      sheet->DetachFromApp();
      delete sheet;
      return;
    }
    sheet->CenterWindow();
  }
  if (!m_pSheet || !m_pSheet->GetSafeHwnd()) return;
  if (show == 0) {
    m_pSheet->ShowWindow(SW_HIDE);
  } else if (show == 1 && !m_pSheet->IsWindowVisible()) {
    m_pSheet->ShowWindow(SW_SHOWNORMAL);
  }
}

// A nonzero type first fetches the record: 1 and 22 are read as screens, other values as controls.
// Past the guard, SetObject runs even when a missing record has just reset the type to 0.
void CPropertiesApp::SetProperties(CWnd* object, UINT* type) {
  if (!m_pSheet || !m_pSheet->GetSafeHwnd() || !object || !type) return;
  if (*type != 0) {
    const LRESULT record = object->GetSafeHwnd() ? object->SendMessage(WM_USER + 50, 0, 0) : 0;
    if (!record) {
      *type = 0;
    } else if (*type == 1 || *type == 22) {
      m_pSheet->SetScreenProps(reinterpret_cast<PROP_SCREEN*>(record));
    } else {
      m_pSheet->SetControlProps(reinterpret_cast<PROP_CONTROL*>(record));
    }
  }
  m_pSheet->SetObject(object, type);
}

CPropertiesApp* PropApp() { return g_app; }

// Scanning begins at 0 because quotes before start decide whether start lies inside a quoted
// stretch. In a"b,c",d a search for a comma from 3 passes the one at 3 and returns 6.
int FindUnquoted(const CString& text, char16_t ch, int start) {
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (i >= start && !quoted && c == ch) return i;
  }
  return -1;
}

int FileExists(const CString& path) {
  if (path.IsEmpty()) return 0;
  return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

// Text beyond 1023 characters is cut off, since the buffer also holds the terminator.
CString PropString(UINT id) {
  char16_t buffer[1024] = {};
  const int length = LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
  return length > 0 ? CString(buffer, length) : CString();
}
