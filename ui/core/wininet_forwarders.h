#pragma once
// The application object's binding of "wininet.dll": bound on the first use
// of any forwarder, each of the ten entries looked up by name (a missing one
// stays null). Every forwarder binds first, then calls the entry with its
// arguments unchanged, or answers 0 when the entry is not bound. A failed
// load shows "Failed to load wininet.dll" and is tried again next time.
#include "platform/win32/loader.h"
#include "platform/wininet/wininet.h"

class CWininetForwarders {
 public:
  virtual ~CWininetForwarders();
  int LoadWininet();
  void FreeWininet();

  BOOL GetUrlCacheEntryInfo(LPCWSTR url, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size);
  HINTERNET HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                            LPCWSTR* accept_types, DWORD flags, DWORD_PTR context);
  BOOL HttpQueryInfo(HINTERNET request, DWORD info_level, LPVOID buffer, LPDWORD length, LPDWORD index);
  BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headers_length, LPVOID optional,
                       DWORD optional_length);
  BOOL InternetCloseHandle(HINTERNET handle);
  HINTERNET InternetConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, LPCWSTR user, LPCWSTR password,
                            DWORD service, DWORD flags, DWORD_PTR context);
  DWORD InternetErrorDlg(HWND owner, HINTERNET request, DWORD error, DWORD flags, LPVOID* data);
  HINTERNET InternetOpen(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass, DWORD flags);
  BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD count, LPDWORD read);
  INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);

  // The library's name (tests point it at a name that is not there).
  const char16_t* m_pszWininetName = u"wininet.dll";

 private:
  HMODULE m_hWininet = nullptr;
  decltype(&::GetUrlCacheEntryInfoW) m_pfnGetUrlCacheEntryInfo = nullptr;
  decltype(&::HttpOpenRequestW) m_pfnHttpOpenRequest = nullptr;
  decltype(&::HttpQueryInfoW) m_pfnHttpQueryInfo = nullptr;
  decltype(&::HttpSendRequestW) m_pfnHttpSendRequest = nullptr;
  decltype(&::InternetCloseHandle) m_pfnInternetCloseHandle = nullptr;
  decltype(&::InternetConnectW) m_pfnInternetConnect = nullptr;
  decltype(&::InternetErrorDlg) m_pfnInternetErrorDlg = nullptr;
  decltype(&::InternetOpenW) m_pfnInternetOpen = nullptr;
  decltype(&::InternetReadFile) m_pfnInternetReadFile = nullptr;
  decltype(&::InternetSetStatusCallbackW) m_pfnInternetSetStatusCallback = nullptr;
};
