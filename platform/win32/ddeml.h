#pragma once
// The DDE management library over the in-process DDE bus (win32/dde.h):
// client conversations with another window of this process. String handles
// are global atoms; a conversation is a hidden window of ours talking to
// the server window that answered its initiate; transactions wait, with
// the caller's time-out, while the thread's messages are dispatched. Only
// synchronous client transactions (execute, request) exist; no server side.
#include <cstdint>

#include "platform/win32/dde.h"

struct plat_hsz__;
struct plat_hconv__;
struct plat_hddedata__;
using HSZ = plat_hsz__*;
using HCONV = plat_hconv__*;
using HDDEDATA = plat_hddedata__*;
using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 ULONG_PTR data1, ULONG_PTR data2);

struct CONVCONTEXT {
  UINT cb;
  UINT wFlags;
  UINT wCountryID;
  int iCodePage;
  DWORD dwLangID;
  DWORD dwSecurity;
};

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD MF_ERRORS = 0x02000000;
constexpr int CP_WINANSI = 1004;
constexpr int CP_WINUNICODE = 1200;

constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_FIRST = 0x4000;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_LAST = 0x4011;

// An instance id in *instance (DMLERR_NO_ERROR), or an error. Only client
// instances (APPCMD_CLIENTONLY) are made.
UINT DdeInitializeW(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
// Ends the instance's conversations and the instance.
BOOL DdeUninitialize(DWORD instance);
// The error of the instance's last failed call, cleared as it is read.
UINT DdeGetLastError(DWORD instance);

HSZ DdeCreateStringHandleW(DWORD instance, LPCWSTR text, int code_page);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
DWORD DdeQueryStringW(DWORD instance, HSZ hsz, LPWSTR buffer, DWORD size, int code_page);

// Opens a conversation with the first window that answers the service and
// topic; null (DMLERR_NO_CONV_ESTABLISHED) when none does.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const CONVCONTEXT* context);
// Ends the conversation (terminate sent, the answer awaited briefly).
BOOL DdeDisconnect(HCONV conv);

// Execute (`data` the command bytes) or request (`item` in `format`).
// Waits up to `timeout_ms` for the answer: execute gives a non-null value
// when acknowledged; request the reply's data handle, which the caller
// frees. Null on failure, with the reason in DdeGetLastError.
HDDEDATA DdeClientTransaction(const BYTE* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type,
                             DWORD timeout_ms, DWORD* result);

HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags);
// Copies at most `size` bytes from `offset`; with no buffer, the data's size.
DWORD DdeGetData(HDDEDATA data, BYTE* buffer, DWORD size, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// Live conversations and data handles (tests).
int plat_ddeml_conversations_alive();
int plat_ddeml_data_alive();
