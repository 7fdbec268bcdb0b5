/*
 * Passes WinINet calls on to wininet.dll, which is loaded at the first call instead of being
 * linked. Each forwarder runs LoadWininet, which fills the table of function pointers once, and
 * then calls its own pointer, or returns 0 when that is null. FreeWininet, also run by the
 * destructor, unloads the library and clears the table.
 */
#include "ui/core/wininet_forwarders.h"

#include "platform/framework/afxwin.h"

CWininetForwarders::~CWininetForwarders() { FreeWininet(); }

namespace {

// GetProcAddress gives null for a name the library does not export. That null is stored without a
// message, and only the forwarder concerned then answers 0.
template <class T>
void bind(HMODULE module, const char* name, T* entry) {
  *entry = reinterpret_cast<T>(GetProcAddress(module, name));
}

}  // namespace

int CWininetForwarders::LoadWininet() {
  // The module handle alone marks the table as filled, which keeps repeated calls cheap. After a
  // failed load it stays null, so the next forwarded call tries again and shows the message again.
  if (m_hWininet) return 1;
  m_hWininet = LoadLibraryW(m_pszWininetName);
  if (!m_hWininet) {
    AfxMessageBox(u"Failed to load wininet.dll", MB_OK);
    return 0;
  }
  // The names must match the exports exactly. Functions that take text are bound in their wide "W"
  // form, to suit the LPCWSTR parameters.
  bind(m_hWininet, "GetUrlCacheEntryInfoW", &m_pfnGetUrlCacheEntryInfo);
  bind(m_hWininet, "HttpOpenRequestW", &m_pfnHttpOpenRequest);
  bind(m_hWininet, "HttpQueryInfoW", &m_pfnHttpQueryInfo);
  bind(m_hWininet, "HttpSendRequestW", &m_pfnHttpSendRequest);
  bind(m_hWininet, "InternetCloseHandle", &m_pfnInternetCloseHandle);
  bind(m_hWininet, "InternetConnectW", &m_pfnInternetConnect);
  bind(m_hWininet, "InternetErrorDlg", &m_pfnInternetErrorDlg);
  bind(m_hWininet, "InternetOpenW", &m_pfnInternetOpen);
  bind(m_hWininet, "InternetReadFile", &m_pfnInternetReadFile);
  bind(m_hWininet, "InternetSetStatusCallbackW", &m_pfnInternetSetStatusCallback);
  return 1;
}

void CWininetForwarders::FreeWininet() {
  if (!m_hWininet) return;
  FreeLibrary(m_hWininet);
  m_hWininet = nullptr;
  // These pointers lead into the library just released, so they must not outlive it. Once they and
  // the handle are null, a later forwarder can load and bind everything afresh.
  m_pfnGetUrlCacheEntryInfo = nullptr;
  m_pfnHttpOpenRequest = nullptr;
  m_pfnHttpQueryInfo = nullptr;
  m_pfnHttpSendRequest = nullptr;
  m_pfnInternetCloseHandle = nullptr;
  m_pfnInternetConnect = nullptr;
  m_pfnInternetErrorDlg = nullptr;
  m_pfnInternetOpen = nullptr;
  m_pfnInternetReadFile = nullptr;
  m_pfnInternetSetStatusCallback = nullptr;
}

// Expands to two statements, so it has to stand as the whole body of a function, not under a bare
// `if`. `entry` is evaluated after LoadWininet and so sees the pointer just bound. The 0 becomes
// FALSE or a null handle, depending on the return type.
#define DELVO_FORWARD(entry, ...) \
  LoadWininet();                  \
  return entry ? entry(__VA_ARGS__) : 0

BOOL CWininetForwarders::GetUrlCacheEntryInfo(LPCWSTR url, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size) {
  DELVO_FORWARD(m_pfnGetUrlCacheEntryInfo, url, info, size);
}
HINTERNET CWininetForwarders::HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version,
                                              LPCWSTR referrer, LPCWSTR* accept_types, DWORD flags,
                                              DWORD_PTR context) {
  DELVO_FORWARD(m_pfnHttpOpenRequest, connection, verb, object, version, referrer, accept_types, flags, context);
}
BOOL CWininetForwarders::HttpQueryInfo(HINTERNET request, DWORD info_level, LPVOID buffer, LPDWORD length,
                                       LPDWORD index) {
  DELVO_FORWARD(m_pfnHttpQueryInfo, request, info_level, buffer, length, index);
}
BOOL CWininetForwarders::HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headers_length, LPVOID optional,
                                         DWORD optional_length) {
  DELVO_FORWARD(m_pfnHttpSendRequest, request, headers, headers_length, optional, optional_length);
}
// Closing takes the same path, so a call after FreeWininet loads the library again.
BOOL CWininetForwarders::InternetCloseHandle(HINTERNET handle) { DELVO_FORWARD(m_pfnInternetCloseHandle, handle); }
HINTERNET CWininetForwarders::InternetConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, LPCWSTR user,
                                              LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  DELVO_FORWARD(m_pfnInternetConnect, session, server, port, user, password, service, flags, context);
}
DWORD CWininetForwarders::InternetErrorDlg(HWND owner, HINTERNET request, DWORD error, DWORD flags, LPVOID* data) {
  DELVO_FORWARD(m_pfnInternetErrorDlg, owner, request, error, flags, data);
}
HINTERNET CWininetForwarders::InternetOpen(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass,
                                           DWORD flags) {
  DELVO_FORWARD(m_pfnInternetOpen, agent, access_type, proxy, bypass, flags);
}
// When the entry is not bound, the result is 0 and `*read` is left untouched, so callers must
// check the result before using the count.
BOOL CWininetForwarders::InternetReadFile(HINTERNET request, LPVOID buffer, DWORD count, LPDWORD read) {
  DELVO_FORWARD(m_pfnInternetReadFile, request, buffer, count, read);
}
INTERNET_STATUS_CALLBACK CWininetForwarders::InternetSetStatusCallback(HINTERNET handle,
                                                                       INTERNET_STATUS_CALLBACK callback) {
  DELVO_FORWARD(m_pfnInternetSetStatusCallback, handle, callback);
}
