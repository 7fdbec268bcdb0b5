#pragma once
// Starting programs. The program is named apart from its parameters and is
// never searched for: it runs, after its path is made canonical, only from
// the application's folder, a folder the settings allow
// (plat_shell_trust_folder) or a folder the caller trusts for this call (a
// project's or model's folder); anywhere else the user is asked, and
// nobody answering means No. The process handle is signalled when the
// program ends, so a caller can wait for it.
#include <string>
#include <vector>

#include "platform/win32/thread.h"


struct STARTUPINFOW {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // always null here
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// `application` is the program; `command_line` the whole command line as
// on Windows, whose first word (the program's name) is skipped and whose
// rest are the parameters (blanks separate, double quotes group). FALSE
// with ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT (a document, not a
// program) or ERROR_ACCESS_DENIED (refused).
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, void* process_attributes, void* thread_attributes,
                    BOOL inherit_handles, DWORD flags, void* environment, LPCWSTR current_directory,
                    STARTUPINFOW* startup, PROCESS_INFORMATION* info);
// The program's exit code, STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);

// The same with the parameters as one text and folders trusted for this
// call (native or Windows paths).
BOOL plat_create_process(LPCWSTR program, LPCWSTR parameters, LPCWSTR current_directory,
                         const std::vector<std::u16string>& trusted_folders, PROCESS_INFORMATION* info);
