#pragma once
// CDlgHttpDownload: downloads one file over HTTP into a local file while a
// modal progress dialog (template 205, "File Download") shows what happens.
// All network and file work runs on a worker thread; the dialog ends with
// IDOK when the result is ready (the file downloaded, or the package
// library's copy chosen instead) and IDCANCEL on failure, refusal or abort,
// after the user has seen the error text.
//
// The Internet entries are the application object's forwarders (bound on
// first use). The body goes to a temporary file beside the target, which
// replaces the target only when the whole body has arrived: a failed or
// aborted transfer leaves no partial file, and a file that was there before
// a failed transfer is still there.
//
// CDlgInternetPackageSelection (template 171): the address of a package to
// install, preset to "http://www.".
#include <atomic>
#include <ctime>
#include <mutex>

#include "platform/framework/afxwin.h"
#include "platform/wininet/wininet.h"

class CWininetForwarders;

// The dialog's texts by number ("%1", "%2" are filled in).
CString DownloadText(UINT id);
CString FillText(UINT id, const CString& first, const CString& second = CString());

// An address split as the dialog uses it: "http" or "https", server, object
// path (starting with "/") and port. False for anything else.
struct download_address {
  bool secure = false;
  CString server, object;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
};
bool ParseDownloadAddress(const CString& address, download_address* out);

// The transfer rate line for `bytes` received in `milliseconds`: bytes a
// second below 1024, else kilobytes a second (two decimals below 10).
CString TransferRateText(uint64_t bytes, DWORD milliseconds);

class CDlgHttpDownload : public CDialog {
 public:
  enum { IDD = 205 };
  static constexpr UINT WM_DOWNLOAD_DONE = 0x8001;    // WM_APP+1: wParam 0 done, 1 failed, 2 ended silently
  static constexpr UINT WM_DOWNLOAD_STATUS = 0x8002;  // the worker's new texts are waiting

  explicit CDlgHttpDownload(CWininetForwarders* internet, CWnd* parent = nullptr);
  ~CDlgHttpDownload() override;

  // Inputs.
  CString m_strAddress, m_strTarget, m_strUser, m_strPassword, m_strLibrary;
  int m_bAskBeforeReplace = 1;
  int m_bLibraryCompare = 0;
  CString* m_pResultPath = nullptr;
  // A failure ends the dialog without its own message: the caller says
  // what failed.
  int m_bQuietFailure = 0;

  // What the dialog showed last (also for tests): the title, status line,
  // progress position and range (in KB; range 0 when the length is unknown)
  // and the error text.
  CString m_strTitle, m_strStatus, m_strRate, m_strTimeLeft, m_strError;
  int m_nProgressPos = 0, m_nProgressRange = 0;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  static DWORD ThreadEntry(LPVOID self);
  static void StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length);
  void Transfer();
  DWORD CacheFlags();
  // Ends the worker with error `id` (111, 112, 114, 115: the partial file
  // goes; 113 keeps it) and `code` for "%1".
  void Fail(UINT id, DWORD code, bool remove_file = true);
  void SetStatus(const CString& text);
  void ShowProgress(uint64_t bytes, uint64_t total, bool known, DWORD started, DWORD* last_tick, uint64_t* last_bytes,
                    int* last_percent);
  int Ask(const CString& text, UINT type);
  void PostDone(WPARAM code);
  void ApplyTexts();

  CWininetForwarders* m_pInternet;
  download_address m_address;
  CString m_strFileName, m_strPartial;
  HINTERNET m_hSession = nullptr, m_hConnection = nullptr, m_hRequest = nullptr;
  HANDLE m_hThread = nullptr;
  HANDLE m_hFile = nullptr;
  std::atomic<int> m_bAbort{0};
  // Set by the worker once the server answered; the dialog then starts its
  // animation (once).
  std::atomic<int> m_bConnected{0};
  bool m_bAnimating = false;
  int m_bFinished = 0;
  bool m_bModifiedKnown = false;
  time_t m_tModified = 0;
  CString m_strModified;
  std::mutex m_textMutex;
  CString m_strNextTitle, m_strNextStatus, m_strNextRate, m_strNextTimeLeft;
  int m_nNextPos = 0, m_nNextRange = 0;
};

class CDlgInternetPackageSelection : public CDialog {
 public:
  enum { IDD = 171 };
  explicit CDlgInternetPackageSelection(CWnd* parent = nullptr);
  CString m_strAddress = u"http://www.";
  BOOL OnInitDialog() override;
  void OnOK() override;
};
