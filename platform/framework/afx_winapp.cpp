// CWinThread, CWinApp and the application accessors.
#include "platform/framework/afx_winapp.h"

#include <cstdio>

#include "platform/framework/afx_box_owner.h"
#include "platform/framework/afx_wnd.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/window/pump.h"

// --- CWinThread ---

CWinThread::~CWinThread() {
  // The object owns the thread handle. Closing it doesn't stop the thread, so a thread that
  // deletes its own object can still run on to its return.
  if (m_hThread) CloseHandle(m_hThread);
}

// Runs on the new thread. Either the given procedure supplies the exit code, or the object does
// through InitInstance and Run; when InitInstance answers FALSE, ExitInstance gives the code and
// no message loop starts.
DWORD CWinThread::thread_entry(LPVOID self) {
  auto* t = static_cast<CWinThread*>(self);
  DWORD code = 0;
  try {
    if (t->m_pfnThreadProc) {
      code = t->m_pfnThreadProc(t->m_pThreadParams);
    } else {
      code = t->InitInstance() ? DWORD(t->Run()) : DWORD(t->ExitInstance());
    }
  } catch (const std::exception& e) {
    // A standard exception ends this thread with exit code 0xFFFFFFFF instead of leaving the entry
    // function.
    std::fprintf(stderr, "thread: %s\n", e.what());
    code = DWORD(-1);
  }
  // The exit code sits in a local because the object may be gone after this line.
  if (t->m_bAutoDelete) delete t;
  return code;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stack_size, LPSECURITY_ATTRIBUTES security) {
  // One object runs one thread: a second call is refused while the first handle is held.
  if (m_hThread) return FALSE;
  // The thread is created suspended whatever the caller asked, so m_hThread and m_nThreadID are
  // stored before thread_entry can run and perhaps delete the object.
  m_hThread = ::CreateThread(security, stack_size, &thread_entry, this, flags | CREATE_SUSPENDED, &m_nThreadID);
  if (!m_hThread) return FALSE;
  // Started only once the object is complete (and not at all when the
  // caller asked for a suspended start).
  if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD CWinThread::ResumeThread() { return m_hThread ? ::ResumeThread(m_hThread) : DWORD(-1); }

int CWinThread::Run() {
  MSG msg;
  LONG idle = 0;
  for (;;) {
    // Idle work runs only while the queue is empty. With the default OnIdle, round 0 answers TRUE,
    // the queue is checked again, round 1 answers FALSE, and the loop goes on to block in
    // GetMessageW.
    while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
    }
    // WM_QUIT gives 0 and an error gives -1; both end the loop.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Each message taken from the queue starts the idle rounds again from 0.
    idle = 0;
  }
  const int code = ExitInstance();
  // A nonzero code from ExitInstance wins; otherwise the value posted with WM_QUIT is used. After
  // PostQuitMessage(3) and an ExitInstance of 0, the result is 3.
  return code ? code : int(msg.wParam);
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  // The walk climbs from the message's window to the main window, or to the topmost parent when
  // there is no main window.
  return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, msg);
}

BOOL CWinThread::OnIdle(LONG count) {
  // The first idle round updates the user interface; the second lets the
  // temporary objects go.
  if (count == 0) return TRUE;
  // Dropping one lock and taking it back frees the temporary objects only if that lock was the
  // last: a count of 1 goes to 0 and back to 1, while 2 goes to 1 and frees nothing. Pointers from
  // FromHandle must therefore not be kept across idle time.
  if (count == 1) AfxUnlockTempMaps(TRUE), AfxLockTempMaps();
  return FALSE;
}

// The priority argument is ignored. With m_bAutoDelete left TRUE the thread deletes the object
// when it ends, so a caller that wants to wait on it starts it with CREATE_SUSPENDED, clears the
// flag and then calls ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT stack_size, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
  auto* t = new CWinThread(proc, param);
  if (!t->CreateThread(flags, stack_size, security)) {
    delete t;
    return nullptr;
  }
  return t;
}

// --- CWinApp ---

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, &CWinApp::OnContextHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char16_t* app_name) {
  // The application of the module whose static data holds it; an object on
  // the heap or the stack belongs to the current module.
  m_pModuleState = AfxGetModuleStateOfAddress(this);
  // An address outside any known module, or a module that already has an application, falls back
  // to the current module, whose application pointer is then replaced.
  if (!m_pModuleState || m_pModuleState->m_pCurrentWinApp) m_pModuleState = AfxGetModuleState();
  m_pModuleState->m_pCurrentWinApp = this;
  // Needed before set_names, which derives the missing names from this module's path.
  m_hInstance = m_pModuleState->m_hCurrentInstanceHandle;
  if (app_name) m_strAppName = app_name;
  set_names();
}

CWinApp::~CWinApp() {
  // The pointer is cleared only if it still names this object, so an application registered later
  // keeps its place.
  if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) m_pModuleState->m_pCurrentWinApp = nullptr;
}

// Fills in only the names that are still empty. The profile name and help path build on the
// application name, so that one comes first.
void CWinApp::set_names() {
  if (m_strAppName.IsEmpty()) {
    // The module's file name without a "lib" prefix and ".so" or another
    // extension: libDelvoU.so is "DelvoU".
    std::string path = plat_module_path(m_hInstance);
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 3 && name.compare(0, 3, "lib") == 0) name = name.substr(3);
    // The name is cut at its first dot, so "libfoo.so.1" becomes "foo"; a leading dot doesn't
    // count, as it would leave nothing.
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    m_strAppName = CString(name);
  }
  // The m_psz pointers refer to the text of the CString members, so whoever changes such a string
  // must set its pointer again, as SetRegistryKey does.
  m_pszAppName = m_strAppName;
  if (m_strProfileName.IsEmpty()) m_strProfileName = m_strAppName;
  m_pszProfileName = m_strProfileName;
  if (m_strHelpFilePath.IsEmpty()) {
    std::string path = plat_module_path(m_hInstance);
    const size_t slash = path.find_last_of('/');
    // The help file lies beside the module: /opt/x/libDelvoU.so gives /opt/x/DelvoU.HLP.
    m_strHelpFilePath = CString(path.substr(0, slash + 1)) + m_strAppName + CString(u".HLP");
  }
  m_pszHelpFilePath = m_strHelpFilePath;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWinThread::PreTranslateMessage(msg); }

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

int CWinApp::DoMessageBox(const char16_t* prompt, UINT type, UINT) {
  HWND owner = AfxBoxOwner(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr);
  // An icon chosen by the caller is kept.
  if ((type & MB_ICONMASK) == 0) {
    // The framework's default icons: a question for yes/no, else an exclamation.
    const UINT buttons = type & MB_TYPEMASK;
    type |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
  }
  return ::MessageBoxW(owner, prompt, m_pszAppName, type);
}


void CWinApp::SetRegistryKey(const char16_t* key) {
  // A null or empty key switches the profile functions back to the INI file.
  m_strRegistryKey = key ? CString(key) : CString();
  m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
}

void CWinApp::SetRegistryKey(UINT id) {
  CString key;
  key.LoadString(id);
  SetRegistryKey(key);
}

namespace {

// Software\<key>\<application>\<section>, made when `create`.
HKEY section_key(const CWinApp& app, const char16_t* section, bool create) {
  CString path = CString(u"Software\\") + app.m_strRegistryKey + CString(u"\\") + app.m_strProfileName +
                 CString(u"\\") + CString(section);
  HKEY key = nullptr;
  LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                          : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

CString ini_file(const CWinApp& app) { return app.m_strProfileName + CString(u".INI"); }

}  // namespace

CString CWinApp::GetProfileString(const char16_t* section, const char16_t* entry, const char16_t* fallback) {
  if (m_strRegistryKey.IsEmpty()) {
    // The buffer holds 4096 characters including the terminator; the returned count leaves the
    // terminator out.
    std::u16string buffer(4096, u'\0');
    DWORD n = GetPrivateProfileStringW(section, entry, fallback ? fallback : u"", buffer.data(), DWORD(buffer.size()),
                                       ini_file(*this));
    buffer.resize(n);
    return CString(std::move(buffer));
  }
  HKEY key = section_key(*this, section, false);
  if (!key) return CString(fallback);
  DWORD type = 0, size = 0;
  CString out(fallback);
  // The first query asks for type and size only, the second fetches the text. A value that isn't
  // REG_SZ yields the fallback.
  if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The registry counts bytes, two to a character. "abc" stored with its terminator has size 8:
    // the buffer gets 5 characters, is cut to 4, and loses the terminator to leave 3.
    std::u16string buffer(size / 2 + 1, u'\0');
    if (RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) == ERROR_SUCCESS) {
      buffer.resize(size / 2);
      while (!buffer.empty() && buffer.back() == u'\0') buffer.pop_back();
      out = CString(std::move(buffer));
    }
  }
  RegCloseKey(key);
  return out;
}

BOOL CWinApp::WriteProfileString(const char16_t* section, const char16_t* entry, const char16_t* value) {
  if (m_strRegistryKey.IsEmpty()) return WritePrivateProfileStringW(section, entry, value, ini_file(*this));
  HKEY key = section_key(*this, section, true);
  if (!key) return FALSE;
  LSTATUS status;
  // A null entry removes the whole section. The section's own key is closed first, and the tree is
  // deleted through the application's key above it.
  if (!entry) {
    RegCloseKey(key);
    CString path = CString(u"Software\\") + m_strRegistryKey + CString(u"\\") + m_strProfileName;
    HKEY app_key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &app_key) != ERROR_SUCCESS) return FALSE;
    status = RegDeleteTreeW(app_key, section);
    RegCloseKey(app_key);
    return status == ERROR_SUCCESS;
  }
  // A null value deletes the entry.
  if (!value) {
    status = RegDeleteValueW(key, entry);
  } else {
    const std::u16string_view text = plat_wview(value);
    // The size is in bytes and includes the terminator: "abc" is written as (3 + 1) * 2 = 8 bytes.
    status = RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD((text.size() + 1) * 2));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

UINT CWinApp::GetProfileInt(const char16_t* section, const char16_t* entry, int fallback) {
  if (m_strRegistryKey.IsEmpty()) return GetPrivateProfileIntW(section, entry, fallback, ini_file(*this));
  HKEY key = section_key(*this, section, false);
  // A negative fallback comes back as its unsigned pattern; converting the result to int restores
  // it.
  if (!key) return UINT(fallback);
  DWORD type = 0, value = 0, size = sizeof value;
  UINT out = UINT(fallback);
  // Only a four-byte REG_DWORD counts; a number stored as text yields the fallback.
  if (RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value)
    out = value;
  RegCloseKey(key);
  return out;
}

BOOL CWinApp::WriteProfileInt(const char16_t* section, const char16_t* entry, int value) {
  if (m_strRegistryKey.IsEmpty()) {
    CString text;
    text.Format(u"%d", value);
    return WritePrivateProfileStringW(section, entry, text, ini_file(*this));
  }
  HKEY key = section_key(*this, section, true);
  if (!key) return FALSE;
  const DWORD v = DWORD(value);
  const LSTATUS status = RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(const char16_t* section, const char16_t* entry, std::vector<BYTE>& data) {
  // Cleared first, so a failed read never leaves the caller's old bytes behind.
  data.clear();
  if (m_strRegistryKey.IsEmpty()) {
    // In an INI file the bytes are written as letters 'A' + nibble, low first.
    CString text = GetProfileString(section, entry);
    // Each byte takes two letters, so an odd length can't be decoded, and empty text counts as no
    // value.
    if (text.IsEmpty() || text.GetLength() % 2) return FALSE;
    for (int k = 0; k < text.GetLength(); k += 2)
      data.push_back(BYTE((text[k] - u'A') | ((text[k + 1] - u'A') << 4)));
    return TRUE;
  }
  HKEY key = section_key(*this, section, false);
  if (!key) return FALSE;
  DWORD type = 0, size = 0;
  BOOL ok = RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY;
  if (ok) {
    data.resize(size);
    ok = RegQueryValueExW(key, entry, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    // The vector ends with the number of bytes really read, or empty on failure.
    data.resize(ok ? size : 0);
  }
  RegCloseKey(key);
  return ok;
}

BOOL CWinApp::WriteProfileBinary(const char16_t* section, const char16_t* entry, const BYTE* data, UINT size) {
  if (m_strRegistryKey.IsEmpty()) {
    std::u16string text;
    for (UINT k = 0; k < size; ++k) {
      // The byte 0x3C becomes "MD": low nibble 12 gives 'M', high nibble 3 gives 'D'.
      // GetProfileBinary relies on this order.
      text += char16_t(u'A' + (data[k] & 0xF));
      text += char16_t(u'A' + (data[k] >> 4));
    }
    return WriteProfileString(section, entry, text.c_str());
  }
  HKEY key = section_key(*this, section, true);
  if (!key) return FALSE;
  const LSTATUS status = RegSetValueExW(key, entry, 0, REG_BINARY, data, size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// --- Accessors ---

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

const char16_t* AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  if (app) return app->m_pszAppName;
  // No application: the module's own name, as an application would have it.
  thread_local CString name;
  std::string path = plat_module_path(AfxGetInstanceHandle());
  std::string file = path.substr(path.find_last_of('/') + 1);
  // The same trimming as in CWinApp::set_names; the two must stay in step.
  if (file.size() > 3 && file.compare(0, 3, "lib") == 0) file = file.substr(3);
  const size_t dot = file.find('.');
  if (dot != std::string::npos && dot > 0) file = file.substr(0, dot);
  name = CString(file);
  return name;
}

// Picks a box's owner so that it appears above the window the user is working in, such as an open
// dialog.
HWND AfxBoxOwner(HWND main) {
  HWND active = ::GetActiveWindow();
  if (active && !main) return active;
  if (active && main) {
    // If the active window is the main window or is owned by it, directly or through other
    // windows, it becomes the owner.
    for (HWND w = active; w; w = ::GetWindow(w, GW_OWNER))
      if (w == main) return active;
  }
  // An unrelated active window is used only when the main window is disabled, as it is under a
  // modal dialog.
  return main && !::IsWindowEnabled(main) ? active : main;
}

int AfxMessageBox(const char16_t* text, UINT type, UINT help_id) {
  // The call is virtual, so an application's own DoMessageBox also receives these messages.
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, help_id);
  return ::MessageBoxW(::GetActiveWindow(), text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT id, UINT type, UINT help_id) {
  CString text;
  text.LoadString(id);
  // A help id of UINT(-1) means none was given, and the string's id serves instead.
  return AfxMessageBox(text, type, help_id == UINT(-1) ? id : help_id);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (!app->InitInstance()) {
    // Run calls ExitInstance itself, so it is called here only when Run is skipped.
    const int code = app->ExitInstance();
    return code;
  }
  return app->Run();
}
