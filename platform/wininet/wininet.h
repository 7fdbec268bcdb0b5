#pragma once
// HTTP in place of the system's Internet library, over libcurl: the ten
// entries Delvo binds at run time, found through the loader's pseudo-module
// "wininet.dll" (they are also declared here for the layer's tests).
//
// A request is streamed: HttpSendRequestW returns once the final response's
// headers have arrived (redirects followed and reported through the status
// callback), InternetReadFile hands out the body as it comes. Only http and
// https are fetched; a redirect from https to plain http is refused
// (ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR); a user name and password given to
// InternetConnectW are sent only over https. A body that stops arriving
// fails the read after the receive time-out (ERROR_INTERNET_TIMEOUT).
// There is no Internet cache (GetUrlCacheEntryInfoW finds nothing) and no
// credentials dialog (InternetErrorDlg answers ERROR_CANCELLED). Handles
// are not thread-affine: one thread uses a request at a time.
#include <cstdint>

#include "platform/win32/types.h"
#include "platform/win32/window.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                          DWORD info_length);
inline INTERNET_STATUS_CALLBACK const INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(intptr_t(-1));

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;

constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;
constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;
constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;
constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
constexpr DWORD INTERNET_STATUS_REDIRECT = 110;

constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;

constexpr DWORD FLAGS_ERROR_UI_FILTER_FOR_ERRORS = 0x01;
constexpr DWORD FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS = 0x02;
constexpr DWORD FLAGS_ERROR_UI_FLAGS_GENERATE_DATA = 0x04;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;

constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_FORCE_RETRY = 12032;
constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12039;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

struct INTERNET_CACHE_ENTRY_INFOW;

HINTERNET InternetOpenW(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR proxy_bypass, DWORD flags);
INTERNET_STATUS_CALLBACK InternetSetStatusCallbackW(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);
HINTERNET InternetConnectW(HINTERNET session, LPCWSTR server, INTERNET_PORT port, LPCWSTR user, LPCWSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* accept_types, DWORD flags, DWORD_PTR context);
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headers_length, LPVOID optional,
                      DWORD optional_length);
// Text answers are UTF-16 with *length in bytes (without the terminator on
// success, the size needed with ERROR_INSUFFICIENT_BUFFER); with
// HTTP_QUERY_FLAG_NUMBER a DWORD; with HTTP_QUERY_FLAG_SYSTEMTIME a
// SYSTEMTIME in UTC.
BOOL HttpQueryInfoW(HINTERNET request, DWORD info_level, LPVOID buffer, LPDWORD length, LPDWORD index);
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD count, LPDWORD read);
BOOL InternetCloseHandle(HINTERNET handle);
DWORD InternetErrorDlg(HWND owner, HINTERNET request, DWORD error, DWORD flags, LPVOID* data);
BOOL GetUrlCacheEntryInfoW(LPCWSTR url, INTERNET_CACHE_ENTRY_INFOW* info, LPDWORD size);

// How long a read waits for more of a body before it fails (30000 ms until
// set).
void plat_internet_set_receive_timeout(DWORD milliseconds);
// Certificates (a PEM file) that https addresses are checked against
// instead of the system's; null or "" goes back to the system's. For a
// private server such as a test's.
void plat_internet_set_trusted_certificates(const char* pem_file);
