/*
 * Downloads one HTTP or HTTPS file behind a modal dialog and offers a second small dialog for
 * entering an address. OnInitDialog checks the address and the target, then starts a worker thread
 * that runs Transfer. The worker touches no progress control itself: it stores pending texts and
 * numbers under m_textMutex and posts WM_DOWNLOAD_STATUS, and the dialog's thread copies them to
 * the controls in ApplyTexts. A final WM_DOWNLOAD_DONE carries the outcome and ends the dialog.
 * Cancelling sets m_bAbort, which the worker polls between steps, so the dialog stays open until
 * the worker has reported back.
 */
#include "ui/core/download_dialog.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/messages.h"
#include "platform/time/clock.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/files.h"
#include "platform/window/modal_loop.h"
#include "ui/core/wininet_forwarders.h"

namespace {

// One user-visible message. DownloadText finds it by id, so gaps in the ids and the order of the
// table do not matter.
struct numbered_text {
  UINT id;
  const char16_t* text;
};

// FillText replaces %1 and %2 and leaves other percent signs alone, so with 42 as the first value
// "%1% of" becomes "42% of".
constexpr numbered_text TEXTS[] = {
    {103, u"%1 from %2"},
    {104, u"Connected to %1"},
    {105, u"Resolving name: %1"},
    {106, u"Resolved name to %1"},
    {107, u"Connecting to %1"},
    {108, u"Redirecting to %1"},
    {109, u"Getting file information"},
    {111, u"An error occurred while attempting to download the file, Error:%1"},
    {112, u"An error occurred connecting to the server, Error:%1"},
    {113, u"Failed to receive a valid response from the server"},
    {114, u"Failed to receive a valid HTTP response from the server"},
    {115, u"An error occurred while downloading the file, Error:%1"},
    {116, u"%1% of %2 Completed"},
    {117, u"Retrieving the file"},
    {118, u"%1 of %2"},
    {119, u"%1 sec"},
    {120, u"%1 min"},
    {121, u"%1 min %2 sec"},
    {122, u"%1 Bytes"},
    {123, u"%1 KB"},
    {125, u"%1 MB"},
    {127, u"%1 (%2 copied)"},
    {128, u"%1 Bytes/Sec"},
    {129, u"%1 KB/Sec"},
    {130, u"The file '%1' already exists.\nDo you want to replace it?"},
    {131, u"An error occured while opening the file to be downloaded, Error:%1"},
    {132, u"Aborting transfer"},
};

constexpr int IDC_ANIMATION = 1007, IDC_FILE_LINE = 1008, IDC_PROGRESS = 1009, IDC_TIME_LEFT = 1010,
              IDC_RATE = 1011, IDC_STATUS = 1013, IDC_ADDRESS = 1155;

CString number(uint64_t n) {
  CString s;
  s.Format(u"%llu", static_cast<unsigned long long>(n));
  return s;
}

// Below 1024 the count is shown as whole bytes, below 1048576 as KB with one decimal, otherwise as
// MB with two: 1536 gives "1.5 KB" and 1572864 gives "1.50 MB".
CString size_text(uint64_t bytes) {
  CString s;
  if (bytes < 1024) return FillText(122, number(bytes));
  if (bytes < 1048576) {
    s.Format(u"%0.1f", double(bytes) / 1024.0);
    return FillText(123, s);
  }
  s.Format(u"%0.2f", double(bytes) / 1048576.0);
  return FillText(125, s);
}

}  // namespace

// An interval of zero milliseconds counts as a rate of 0 instead of dividing by zero. Rates under
// 10 KB keep two decimals: 5120 bytes in 1000 ms give "5.00 KB/Sec", while 1536000 bytes give
// "1500 KB/Sec".
CString TransferRateText(uint64_t bytes, DWORD milliseconds) {
  // Bytes a second: the bytes a millisecond times 1024 were shown as
  // "Bytes/Sec" before, 2.4 % too many, and KB/Sec read 2.4 % too few.
  const double per_second = milliseconds ? double(bytes) * 1000.0 / double(milliseconds) : 0.0;
  CString r;
  if (per_second < 1024) {
    r.Format(u"%0.0f", per_second);
    return FillText(128, r);
  }
  const double kilobytes = per_second / 1024.0;
  r.Format(kilobytes < 10 ? u"%0.2f" : u"%0.0f", kilobytes);
  return FillText(129, r);
}

namespace {

// Seconds since 1970 as a file time (100 ns since 1601).
FILETIME file_time_of(time_t t) {
  // A time before 1970 also works: the negative value wraps as unsigned and adding the offset
  // wraps it back, so -1 becomes 11644473599 seconds.
  const uint64_t v = (uint64_t(t) + 11644473600ull) * 10000000ull;
  return FILETIME{DWORD(v & 0xFFFFFFFF), DWORD(v >> 32)};
}

// Succeeds for regular files alone, so a missing path or a directory counts as no file. On failure
// *out is left unchanged.
bool modified_time_of(const CString& path, time_t* out) {
  struct stat st {};
  const std::string native = plat_native_path(plat_utf16_to_utf8(std::u16string_view(path.GetString())));
  if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *out = st.st_mtime;
  return true;
}

}  // namespace

// An unknown id gives an empty string, not an error.
CString DownloadText(UINT id) {
  for (const auto& t : TEXTS)
    if (t.id == id) return CString(t.text);
  return CString();
}

CString FillText(UINT id, const CString& first, const CString& second) {
  CString text = DownloadText(id);
  text.Replace(u"%1", first);
  text.Replace(u"%2", second);
  return text;
}

bool ParseDownloadAddress(const CString& address, download_address* out) {
  CString rest = address;
  rest.Trim();
  download_address a;
  if (rest.Left(7).CompareNoCase(u"http://") == 0) {
    rest = rest.Mid(7);
  } else if (rest.Left(8).CompareNoCase(u"https://") == 0) {
    rest = rest.Mid(8);
    a.secure = true;
    // This is the default for https; an explicit port further down overrides it.
    a.port = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    return false;
  }
  int slash = rest.Find(u'/');
  CString host = slash < 0 ? rest : rest.Left(slash);
  a.object = slash < 0 ? CString(u"/") : rest.Mid(slash);
  // The test looks at the host part alone, so an @ later in the path is still accepted.
  if (host.Find(u'@') >= 0 || host.IsEmpty()) return false;  // no credentials in addresses
  const int colon = host.ReverseFind(u':');
  if (colon >= 0) {
    const CString port = host.Mid(colon + 1);
    // Five digits at most keep p at or below 99999, so the sum cannot overflow before the range
    // check rejects values such as 70000.
    if (port.IsEmpty() || port.GetLength() > 5) return false;
    long p = 0;
    for (int i = 0; i < port.GetLength(); ++i) {
      if (port[i] < u'0' || port[i] > u'9') return false;
      p = p * 10 + (port[i] - u'0');
    }
    if (p <= 0 || p > 65535) return false;
    a.port = INTERNET_PORT(p);
    host = host.Left(colon);
  }
  if (host.IsEmpty() || host.FindOneOf(u" \t\\") >= 0) return false;
  a.server = host;
  *out = a;
  return true;
}

// ---- CDlgHttpDownload ------------------------------------------------------

CDlgHttpDownload::CDlgHttpDownload(CWininetForwarders* internet, CWnd* parent)
    : CDialog(IDD, parent), m_pInternet(internet) {}

// The worker uses this object and its handles, so it must have ended before anything is closed.
// The handles are then closed from the innermost outward: request, connection, session.
CDlgHttpDownload::~CDlgHttpDownload() {
  if (m_hThread) {
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
  }
  if (m_pInternet) {
    if (m_hRequest) m_pInternet->InternetCloseHandle(m_hRequest);
    if (m_hConnection) m_pInternet->InternetCloseHandle(m_hConnection);
    if (m_hSession) m_pInternet->InternetCloseHandle(m_hSession);
  }
}

BOOL CDlgHttpDownload::OnInitDialog() {
  CDialog::OnInitDialog();
  // An address typed without a scheme gets a second try as http, so "example.com/a.zip" works. One
  // that already has a scheme but is malformed fails again, because "http:" or "https:" is then
  // read as a host with an empty port.
  if (!ParseDownloadAddress(m_strAddress, &m_address) &&
      !ParseDownloadAddress(u"http://" + m_strAddress, &m_address)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The question comes before the worker exists, so declining it costs no network traffic and
  // leaves the existing file alone.
  if (m_bAskBeforeReplace && GetFileAttributesW(m_strTarget) != INVALID_FILE_ATTRIBUTES &&
      Ask(FillText(130, m_strTarget), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CString& object = m_address.object;
  int cut = object.ReverseFind(u'/');
  if (cut < 0) cut = object.ReverseFind(u'\\');
  // The name is what follows the last slash: "/files/a.zip" gives "a.zip". For the bare object "/"
  // the slash itself is kept, so the line is not left without a name.
  m_strFileName = cut >= 0 && object.GetLength() >= 2 ? object.Mid(cut + 1) : object;
  SetDlgItemTextW(m_hWnd, IDC_FILE_LINE, FillText(103, m_strFileName, m_address.server));
  SendDlgItemMessageW(m_hWnd, IDC_ANIMATION, ACM_OPENW, 0, LPARAM(MAKEINTRESOURCEW(1024)));
  if (!m_pInternet || !m_pInternet->LoadWininet()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Created suspended so that m_hThread and the idle hook are both in place before the worker runs
  // its first step.
  m_hThread = CreateThread(nullptr, 0, &CDlgHttpDownload::ThreadEntry, this, CREATE_SUSPENDED, nullptr);
  if (!m_hThread) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // While the worker runs the dialog waits for its messages, whatever a
  // headless run's responder would press.
  if (plat_modal* loop = plat_modal_current())
    loop->on_idle = [this](plat_modal&) { return m_bFinished ? plat_idle_answer::none : plat_idle_answer::wait; };
  ResumeThread(m_hThread);
  return TRUE;
}

void CDlgHttpDownload::OnOK() {}  // Enter does not end a transfer

// Without a running worker the dialog closes at once. Otherwise this just raises the abort flag
// and disables the button; the dialog ends when WM_DOWNLOAD_DONE arrives, which may take as long
// as the network call in progress.
void CDlgHttpDownload::OnCancel() {
  if (m_bFinished || !m_hThread) {
    CDialog::OnCancel();
    return;
  }
  m_bAbort.store(1);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
  m_strStatus = DownloadText(132);
  SetDlgItemTextW(m_hWnd, IDC_STATUS, m_strStatus);
}

// Runs on the dialog's thread and moves the worker's pending values to the controls. A text is set
// again only if it differs from the one shown, which avoids needless repainting. Several posted
// messages may find the same values, and the later ones then change no text.
void CDlgHttpDownload::ApplyTexts() {
  std::lock_guard lock(m_textMutex);
  auto set = [&](CString& shown, const CString& next, int id) {
    if (next == shown) return;
    shown = next;
    if (id) SetDlgItemTextW(m_hWnd, id, shown);
  };
  set(m_strStatus, m_strNextStatus, IDC_STATUS);
  set(m_strRate, m_strNextRate, IDC_RATE);
  set(m_strTimeLeft, m_strNextTimeLeft, IDC_TIME_LEFT);
  if (m_strNextTitle != m_strTitle) {
    m_strTitle = m_strNextTitle;
    SetWindowTextW(m_hWnd, m_strTitle);
  }
  m_nProgressPos = m_nNextPos;
  m_nProgressRange = m_nNextRange;
  // The range is in KB and stays 0 when the length is unknown or rounds to nothing, in which case
  // the bar is left untouched.
  if (m_nProgressRange > 0) {
    SendDlgItemMessageW(m_hWnd, IDC_PROGRESS, PBM_SETRANGE32, 0, m_nProgressRange);
    SendDlgItemMessageW(m_hWnd, IDC_PROGRESS, PBM_SETPOS, WPARAM(m_nProgressPos), 0);
  }
  // The animation runs once the server answered.
  if (m_bConnected.load() && !m_bAnimating) {
    m_bAnimating = true;
    SendDlgItemMessageW(m_hWnd, IDC_ANIMATION, ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
  }
}

LRESULT CDlgHttpDownload::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DOWNLOAD_STATUS: ApplyTexts(); return 0;
    // The code in wparam is 0 for a normal end or an abort, 1 for a failure described in
    // m_strError, and 2 for a failure the user has already been told about. The abort flag is
    // tested first, so a cancelled transfer gives IDCANCEL even though the worker posts 0.
    case WM_DOWNLOAD_DONE:
      ApplyTexts();
      // Set before a message can appear, so the idle hook stops waiting for the worker and
      // OnCancel may close the dialog.
      m_bFinished = 1;
      if (m_bAbort.load() || wparam == 2) {
        EndDialog(IDCANCEL);
      } else if (wparam == 0) {
        EndDialog(IDOK);
      } else {
        if (!m_bQuietFailure) Ask(m_strError, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
      }
      return 0;
    // While the worker runs, closing the window is treated like Cancel, so the abort still goes
    // through the worker.
    case WM_CLOSE:
      if (!m_bFinished) {
        OnCancel();
        return 0;
      }
      break;
    default: break;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

int CDlgHttpDownload::Ask(const CString& text, UINT type) { return AfxMessageBox(text, type); }

// Posting does not wait for the dialog's thread. A send could deadlock with the destructor, which
// blocks that thread until the worker ends.
void CDlgHttpDownload::PostDone(WPARAM code) { PostMessageW(m_hWnd, WM_DOWNLOAD_DONE, code, 0); }

// Keeps just the latest text: if the dialog's thread is busy, an earlier status may be replaced
// before it is shown.
void CDlgHttpDownload::SetStatus(const CString& text) {
  {
    std::lock_guard lock(m_textMutex);
    m_strNextStatus = text;
  }
  PostMessageW(m_hWnd, WM_DOWNLOAD_STATUS, 0, 0);
}

void CDlgHttpDownload::StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  auto* self = reinterpret_cast<CDlgHttpDownload*>(context);
  // The context is the object pointer given to InternetConnect and HttpOpenRequest. The session is
  // opened without one, so its own notifications can arrive with zero.
  if (!self) return;
  const CString text(plat_utf8_to_utf16(info ? static_cast<const char*>(info) : "").c_str());
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME: self->SetStatus(FillText(105, text)); break;
    case INTERNET_STATUS_NAME_RESOLVED: self->SetStatus(FillText(106, text)); break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER: self->SetStatus(FillText(107, text)); break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER: self->SetStatus(FillText(104, text)); break;
    case INTERNET_STATUS_REDIRECT: self->SetStatus(FillText(108, text)); break;
    default: break;
  }
}

DWORD CDlgHttpDownload::ThreadEntry(LPVOID self) {
  static_cast<CDlgHttpDownload*>(self)->Transfer();
  return 0;
}

// Stores the message before posting, so the dialog's thread finds m_strError complete when it
// handles code 1. Texts 113 and 114 have no %1, so their code is not shown.
void CDlgHttpDownload::Fail(UINT id, DWORD code, bool remove_file) {
  CString number_text;
  number_text.Format(u"%d", int(code));
  m_strError = FillText(id, number_text);
  // The file was opened without sharing, so it must be closed before it can be deleted.
  if (m_hFile) {
    CloseHandle(m_hFile);
    m_hFile = nullptr;
  }
  // m_strPartial is empty until the transfer chooses its temporary name, so earlier failures
  // delete nothing.
  if (remove_file && !m_strPartial.IsEmpty()) DeleteFileW(m_strPartial);
  PostDone(1);
}

DWORD CDlgHttpDownload::CacheFlags() {
  // There is no Internet cache to resynchronise with unless the binding
  // reports an entry; without one every request reloads.
  DWORD size = 0;
  m_pInternet->GetUrlCacheEntryInfo(m_strAddress, nullptr, &size);
  return INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION;
}

// The worker's whole job: connect, request, compare with the library copy, receive, rename. Each
// way out goes through PostDone or Fail exactly once, since the dialog waits for that message to
// end. The Internet handles stay open for the destructor to close.
void CDlgHttpDownload::Transfer() {
  auto aborted = [&] { return m_bAbort.load() != 0; };
  if (aborted()) return PostDone(0);
  m_hSession = m_pInternet->InternetOpen(u"Delvo", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!m_hSession) return Fail(111, GetLastError());
  // Handles opened from the session inherit its callback, so it has to be set before
  // InternetConnect for the connection steps to be reported.
  if (m_pInternet->InternetSetStatusCallback(m_hSession, &CDlgHttpDownload::StatusCallback) ==
      INTERNET_INVALID_STATUS_CALLBACK)
    return Fail(111, GetLastError());
  if (aborted()) return PostDone(0);
  // Without a user name both credentials are passed as null, so a password alone is ignored.
  const bool named = !m_strUser.IsEmpty();
  m_hConnection = m_pInternet->InternetConnect(m_hSession, m_address.server, m_address.port,
                                               named ? m_strUser.GetString() : nullptr,
                                               named ? m_strPassword.GetString() : nullptr, INTERNET_SERVICE_HTTP, 0,
                                               reinterpret_cast<DWORD_PTR>(this));
  if (!m_hConnection) return Fail(112, GetLastError());
  m_bConnected.store(1);
  if (aborted()) return PostDone(0);
  DWORD flags = CacheFlags();
  if (m_address.secure) flags |= INTERNET_FLAG_SECURE;
  const char16_t* accept[] = {u"*/*", nullptr};
  m_hRequest = m_pInternet->HttpOpenRequest(m_hConnection, u"GET", m_address.object, nullptr, nullptr, accept, flags,
                                            reinterpret_cast<DWORD_PTR>(this));
  if (!m_hRequest) return Fail(112, GetLastError());

  DWORD status_code = 0;
  // Repeats the same request while the server (401) or a proxy (407) asks for credentials.
  // InternetErrorDlg stores what the user enters with the request handle, so the next send uses
  // it.
  for (;;) {
    if (aborted()) return PostDone(0);
    if (!m_pInternet->HttpSendRequest(m_hRequest, nullptr, 0, nullptr, 0)) return Fail(112, GetLastError());
    char16_t status_text[16] = {};
    DWORD length = sizeof status_text;
    if (!m_pInternet->HttpQueryInfo(m_hRequest, HTTP_QUERY_STATUS_CODE, status_text, &length, nullptr))
      return Fail(113, 0, false);
    status_code = 0;
    // Reads the leading digits, so "404" becomes 404. Text without digits gives 0, which is
    // refused below like any other code except 200.
    for (const char16_t* c = status_text; *c >= u'0' && *c <= u'9'; ++c) status_code = status_code * 10 + DWORD(*c - u'0');
    if (status_code != 401 && status_code != 407) break;
    char discard[50];
    DWORD got = 0;
    // The body of the refusal has to be read to its end before the request can be sent again on
    // the same connection.
    while (m_pInternet->InternetReadFile(m_hRequest, discard, sizeof discard, &got) && got) {
    }
    const DWORD answer = m_pInternet->InternetErrorDlg(
        m_hWnd, m_hRequest, ERROR_INTERNET_INCORRECT_PASSWORD,
        FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS | FLAGS_ERROR_UI_FLAGS_GENERATE_DATA,
        nullptr);
    // Without a retry the answer is a refusal, not a file.
    if (answer != ERROR_INTERNET_FORCE_RETRY) return Fail(114, status_code);
  }
  if (status_code != 200) return Fail(114, status_code);

  SetStatus(DownloadText(109));
  SYSTEMTIME modified{};
  DWORD length = sizeof modified;
  if (m_pInternet->HttpQueryInfo(m_hRequest, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified, &length,
                                 nullptr)) {
    tm parts{};
    // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. HTTP dates are
    // in GMT, hence timegm and not mktime, which would apply the local time zone.
    parts.tm_year = modified.wYear - 1900;
    parts.tm_mon = modified.wMonth - 1;
    parts.tm_mday = modified.wDay;
    parts.tm_hour = modified.wHour;
    parts.tm_min = modified.wMinute;
    parts.tm_sec = modified.wSecond;
    m_tModified = timegm(&parts);
    m_bModifiedKnown = true;
    char16_t text[2048] = {};
    // The size is in bytes and leaves out one character, so the zeroed buffer keeps its
    // terminator.
    DWORD text_length = sizeof text - sizeof(char16_t);
    if (m_pInternet->HttpQueryInfo(m_hRequest, HTTP_QUERY_LAST_MODIFIED, text, &text_length, nullptr))
      m_strModified = text;
  }

  CString target = m_strTarget;
  time_t library_time = 0;
  // Compares to the second with the file in the library. Equal times open the library copy without
  // a download. If the library is newer, Yes opens it and No downloads to m_strTarget. If the
  // server is newer, Yes replaces the library copy and No again leaves it for m_strTarget.
  if (m_bLibraryCompare && m_bModifiedKnown && modified_time_of(m_strLibrary, &library_time)) {
    if (library_time == m_tModified) {
      Ask(u"This file is already in your library. Opening library version!", MB_OK | MB_ICONINFORMATION);
      if (m_pResultPath) *m_pResultPath = m_strLibrary;
      return PostDone(0);
    }
    if (library_time > m_tModified) {
      if (Ask(u"A newer version of this file is already in your library.\nDo you want to open the existing one "
              u"instead?",
              MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (m_pResultPath) *m_pResultPath = m_strLibrary;
        return PostDone(0);
      }
    } else if (Ask(u"This appears to be a newer version of the file already in your library.\n\nDo you want to "
                   u"update to this version?",
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
      target = m_strLibrary;
    }
  }

  DWORD content_length = 0;
  length = sizeof content_length;
  // Servers may omit the length. The transfer then runs without percentage, time left or the final
  // size check.
  const bool known = m_pInternet->HttpQueryInfo(m_hRequest, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                                &content_length, &length, nullptr) != 0;
  if (known) {
    std::lock_guard lock(m_textMutex);
    // Rounds to the nearest KB: 1536 bytes give 2, and 400 bytes give 0, which leaves the bar
    // unused.
    m_nNextRange = int((uint64_t(content_length) + 512) / 1024);
  }

  SetStatus(DownloadText(117));
  // The data goes to a temporary name beside the target, so an existing file survives a failed or
  // cancelled transfer. The same folder also keeps the final move on one volume, which MoveFileExW
  // needs without a copy flag.
  m_strPartial = target + u".download";
  DeleteFileW(m_strPartial);
  m_hFile = CreateFileW(m_strPartial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    // The rest of the class treats null as "no file open", so the invalid handle value must not
    // stay in the member.
    m_hFile = nullptr;
    CString code;
    code.Format(u"%d", int(GetLastError()));
    Ask(FillText(131, code), MB_OK | MB_ICONEXCLAMATION);
    m_strPartial.Empty();
    // The user has just seen the message, so code 2 ends the dialog without a second one.
    return PostDone(2);
  }

  const DWORD started = GetTickCount();
  DWORD last_tick = started;
  uint64_t bytes = 0, last_bytes = 0;
  // No real percentage is -1, so the first block updates the title even at 0 %.
  int last_percent = -1;
  char block[1024];
  for (;;) {
    DWORD got = 0;
    if (!m_pInternet->InternetReadFile(m_hRequest, block, sizeof block, &got)) return Fail(115, GetLastError());
    // A successful read of zero bytes marks the end of the body.
    if (got == 0 || aborted()) break;
    DWORD written = 0;
    if (!WriteFile(m_hFile, block, got, &written, nullptr) || written != got) return Fail(115, GetLastError());
    bytes += got;
    ShowProgress(bytes, content_length, known, started, &last_tick, &last_bytes, &last_percent);
  }
  // Gives the file the server's time instead of the download time. This is what lets a later
  // library comparison find the two equal.
  if (m_bModifiedKnown) {
    const FILETIME t = file_time_of(m_tModified);
    SetFileTime(m_hFile, &t, &t, &t);
  }
  // Must come before the delete and the move below, which would fail on a file held open without
  // sharing.
  CloseHandle(m_hFile);
  m_hFile = nullptr;
  if (aborted()) {
    DeleteFileW(m_strPartial);
    return PostDone(0);
  }
  // A connection can end early without a read error, so a known length must match exactly before
  // the target is replaced.
  if (known && bytes != content_length) return Fail(115, ERROR_INTERNET_CONNECTION_ABORTED);
  if (!MoveFileExW(m_strPartial, target, MOVEFILE_REPLACE_EXISTING)) return Fail(115, GetLastError());
  // Set after the move, so the caller does not receive the path of a file that was never put in
  // place.
  if (m_pResultPath) *m_pResultPath = target;
  PostDone(0);
}

// Called after each block of up to 1024 bytes, but posts a message just when the percentage
// changes or more than a second has passed, so small blocks do not flood the dialog. The starred
// parameters carry the state from one call to the next.
void CDlgHttpDownload::ShowProgress(uint64_t bytes, uint64_t total, bool known, DWORD started, DWORD* last_tick,
                                    uint64_t* last_bytes, int* last_percent) {
  bool changed = false;
  std::lock_guard lock(m_textMutex);
  if (known && total > 0) {
    // The product is computed in 64 bits; in 32 bits it would overflow from about 43 MB on.
    const int percent = int(bytes * 100 / total);
    if (percent != *last_percent) {
      *last_percent = percent;
      m_strNextTitle = FillText(116, number(uint64_t(percent)), m_strFileName);
      m_nNextPos = int(bytes / 1024);
      changed = true;
    }
  }
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps around to zero.
  if (now - *last_tick > 1000) {
    // The rate covers the time since the last update, while the time left below uses the average
    // since the start and so varies less.
    m_strNextRate = TransferRateText(bytes - *last_bytes, now - *last_tick);
    if (known && bytes) {
      // Time per byte so far, times the bytes still to come: 10000 ms for 1000000 of 4000000 bytes
      // leave about 30 seconds. Below, 90 seconds read "1 min 30 sec" and 120 read "2 min".
      const uint64_t seconds = uint64_t(double(now - started) / double(bytes) * double(total - bytes) / 1000.0);
      CString time_text;
      if (seconds >= 60 && seconds % 60)
        time_text = FillText(121, number(seconds / 60), number(seconds % 60));
      else if (seconds >= 60)
        time_text = FillText(120, number(seconds / 60));
      else
        time_text = FillText(119, number(seconds));
      m_strNextTimeLeft = FillText(127, time_text, FillText(118, size_text(bytes), size_text(total)));
    }
    *last_tick = now;
    *last_bytes = bytes;
    changed = true;
  }
  if (changed) PostMessageW(m_hWnd, WM_DOWNLOAD_STATUS, 0, 0);
}

// ---- CDlgInternetPackageSelection ------------------------------------------

CDlgInternetPackageSelection::CDlgInternetPackageSelection(CWnd* parent) : CDialog(IDD, parent) {}

// m_strAddress serves both ways: the caller's value fills the field here, and OnOK writes the
// edited text back.
BOOL CDlgInternetPackageSelection::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemTextW(m_hWnd, IDC_ADDRESS, m_strAddress);
  return TRUE;
}

// Takes the text as typed, up to 2047 characters, without checking that it is a valid address.
// OnInitDialog of the download dialog does that check for the address it is given.
void CDlgInternetPackageSelection::OnOK() {
  char16_t text[2048] = {};
  GetDlgItemTextW(m_hWnd, IDC_ADDRESS, text, 2048);
  m_strAddress = text;
  EndDialog(IDOK);
}
