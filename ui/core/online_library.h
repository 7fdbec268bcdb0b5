#pragma once
// Fetching over HTTP and installing: one download with a failure text
// (Dll_DownloadFile), the online model library (a settings file on a web
// server names a model's installer and updates, which are downloaded into
// a library folder beside Delvo, run, and the model's project opened), and
// internet packages (downloaded, optionally kept in the package library,
// opened). Every transfer goes through the download dialog.
//
// A downloaded program runs only when it came from an https address, and
// only after the user said Yes to a question naming the address and the
// file (default No). The company and model names of a settings file must be
// single path components.
#include "platform/framework/afx.h"

class CWininetForwarders;

// The library's one binding of the Internet entries.
CWininetForwarders& DelvoInternet();

// What the rest of Delvo does with the results; null answers 0.
extern int (*DelvoOpenProjectHook)(const CString& project_file);  // Dll_OpenFile(path, 0, 0, 0)
// The package opened and, for a designer, put on the recent files:
// OpenPackage(path, 1, "").
extern int (*DelvoOpenPackageHook)(const CString& package);
// The browser plug-in settings dialog; 1 when it ended with OK.
extern int (*DelvoPluginSetupHook)();

// Runs a downloaded program in `folder` with one blank argument and waits:
// its exit code, or -1 when it could not be started. Tests replace it.
using delvo_program_runner = int (*)(const CString& program, const CString& folder);
void DelvoSetProgramRunner(delvo_program_runner runner);

// 1 when the dialog ended with OK (with the file to use in *chosen), else
// 0 after `failure` was shown (an empty `failure`: nothing is shown, the
// dialog's own message neither; the caller says what failed).
int DelvoDownloadFile(const CString& address, const CString& target, const CString& failure, int ask_before_replace,
                      int compare_with_library, const CString& library_copy, CString* chosen);
// `library_root` is Delvo's own folder with its closing separator.
int DelvoCtrlOpenModel(const CString& address, const CString& library_root);
int InstallInternetPackage(CString address);

// A name usable as one folder or file name: not empty, not "." or "..",
// no separators, drive colons or control characters.
bool IsSinglePathComponent(const CString& name);
// The folder Internet packages are downloaded into, made when missing with
// the user's rights only: a folder of the user's own application data, or ""
// when it cannot be made or someone else could write to it (or above it).
CString InternetPackageFolder();
// The package library folder with its closing separator, or "" when it is
// not set (too short, or not an existing folder).
CString PackageLibraryLocation();
// A library location is valid when longer than three characters and an
// existing folder.
bool IsValidLibraryLocation(const CString& folder);
