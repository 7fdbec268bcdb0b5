/*
 * Downloads models and packages, runs installers and updates the user agrees to, and opens the
 * result. DelvoCtrlOpenModel and InstallInternetPackage both fetch through DelvoDownloadFile and
 * finish by calling a hook, so this code does not depend on how projects and packages are opened.
 * The model route reads a settings file first, and its names decide the folders and its addresses
 * the programs to run. The package route uses a private download folder, then may move the file
 * into the package library. The hooks and the program runner are shared, process-wide pointers.
 */
#include "ui/core/online_library.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/files/folder_trust.h"
#include "platform/files/paths.h"
#include "platform/files/special_folders.h"
#include "platform/win32/environment.h"
#include "platform/text/unicode.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "ui/core/download_dialog.h"
#include "ui/core/host_requests.h"
#include "ui/core/package_entry.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/wininet_forwarders.h"

extern char** environ;

// These start as null by constant initialisation, which comes before any dynamic initialiser, so
// what host_wiring.cpp stores at start-up is not overwritten here.
int (*DelvoOpenProjectHook)(const CString&) = nullptr;
int (*DelvoOpenPackageHook)(const CString&) = nullptr;
int (*DelvoPluginSetupHook)() = nullptr;

namespace {

std::string native(const CString& path) {
  return plat_native_path(plat_utf16_to_utf8(std::u16string_view(path.GetString())), true);
}

// Blocks the calling thread until the program ends. The chmod comes first because a downloaded
// file need not have execute permission, and without it the spawn would fail.
int run_program(const CString& program, const CString& folder) {
  const std::string path = native(program), where = native(folder);
  if (path.empty() || ::chmod(path.c_str(), 0700) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder is changed in the child only; this process keeps its own current folder.
  posix_spawn_file_actions_addchdir_np(&actions, where.c_str());
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(" "), nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number and 0 for success; it does not report through a negative
  // result.
  const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A program ended by a signal has no exit code and counts as -1, like one that did not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

delvo_program_runner runner = &run_program;

bool exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
bool is_folder(const CString& path) {
  const DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing key and an empty value both give "", and a value is cut at 300 characters. Code that
// must tell the two apart, such as the update loop, needs a default of its own.
CString profile_text(const CString& file, const char16_t* section, const char16_t* key) {
  char16_t value[301] = {};
  GetPrivateProfileStringW(section, key, u"", value, 301, file);
  return CString(value);
}

// Runs a downloaded program: only from an https address, only after a Yes.
bool confirmed_run(const CString& address, const CString& program, const CString& folder, int* exit_code) {
  if (address.Left(8).CompareNoCase(u"https://") != 0) {
    CString text;
    text.Format(u"The program %s was not run: it was downloaded from %s, which is not a secure (https) address.",
                program.GetString(), address.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  CString question;
  question.Format(u"Run the program %s downloaded from %s?", program.GetString(), address.GetString());
  // Anything but Yes refuses, and *exit_code then keeps the value the caller gave it.
  if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return false;
  *exit_code = runner(program, folder);
  // True means only that the runner was called; the caller must still look at *exit_code, which is
  // -1 when the start failed.
  return true;
}

}  // namespace

CWininetForwarders& DelvoInternet() {
  // First made by the application object's constructor, so it outlives
  // that object and goes with the library when it is unloaded.
  static CWininetForwarders forwarders;
  return forwarders;
}

void DelvoSetProgramRunner(delvo_program_runner r) { runner = r ? r : &run_program; }

// For example, "Demo.dpk" passes, while "a\b" and "c:x" are refused at the separator and the
// colon.
bool IsSinglePathComponent(const CString& name) {
  if (name.IsEmpty() || name == u"." || name == u"..") return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') return false;
  }
  return true;
}

int DelvoDownloadFile(const CString& address, const CString& target, const CString& failure, int ask_before_replace,
                      int compare_with_library, const CString& library_copy, CString* chosen) {
  try {
    CDlgHttpDownload dialog(&DelvoInternet());
    dialog.m_strAddress = address;
    dialog.m_strTarget = target;
    dialog.m_bAskBeforeReplace = ask_before_replace;
    dialog.m_bLibraryCompare = compare_with_library;
    dialog.m_strLibrary = library_copy;
    // May be null: the model downloads pass nullptr because they already know their target.
    dialog.m_pResultPath = chosen;
    // A caller with no failure text says what failed itself: neither the
    // dialog's own message nor an empty box comes first.
    dialog.m_bQuietFailure = failure.IsEmpty();
    if (dialog.DoModal() == IDOK) return 1;
    if (!failure.IsEmpty()) AfxMessageBox(failure, MB_OK);
    return 0;
  } catch (...) {
    // No exception leaves this function; the caller sees the same 0 as for a failed or cancelled
    // download.
    return 0;
  }
}

// Returns 0 as soon as a step before the updates fails; a skipped or failed update does not stop
// the project from being opened.
int DelvoCtrlOpenModel(const CString& address, const CString& root) {
  CString temp;
  temp.Format(u"%s\\temp", root.GetString());
  CreateDirectoryW(temp, nullptr);
  CString settings;
  settings.Format(u"%stemp\\temp.ini", root.GetString());
  // Settings left by an earlier call are removed first, so they cannot be read as the ones fetched
  // now.
  DeleteFileW(settings);
  if (!DelvoDownloadFile(address, settings, u"Problem downloading configuration file", 1, 0, CString(), nullptr))
    return 0;

  const CString company = profile_text(settings, u"Model", u"Company Name");
  // Checked before any path is built from it: a company of ".." would make the company folder the
  // root itself.
  if (!IsSinglePathComponent(company)) {
    AfxMessageBox(u"Problem reading company name from configuration file.", MB_OK);
    return 0;
  }
  const CString library = root + u"library";
  const CString company_folder = library + u"\\" + company;
  CreateDirectoryW(library, nullptr);
  CreateDirectoryW(company_folder, nullptr);
  CreateDirectoryW(company_folder + u"\\Common Files", nullptr);
  const CString model = profile_text(settings, u"Model", u"Model Name");
  if (!IsSinglePathComponent(model)) {
    AfxMessageBox(u"Problem reading model name from configuration file.", MB_OK);
    return 0;
  }
  const CString model_folder = company_folder + u"\\" + model;
  const CString project = model_folder + u"\\" + model + u".qnp";
  // The project file's presence marks the model as installed; when it exists, only the updates are
  // looked at.
  if (!exists(project)) {
    const CString location = profile_text(settings, u"Model", u"Initial Download Location");
    if (location.IsEmpty()) {
      AfxMessageBox(u"Problem reading download location from configuration file.", MB_OK);
      return 0;
    }
    if (!CreateDirectoryW(model_folder, nullptr)) {
      CString text;
      text.Format(u"Could not create directory (%s).", model_folder.GetString());
      AfxMessageBox(text, MB_OK);
      return 0;
    }
    const CString installer = model_folder + u"\\Install.exe";
    if (!DelvoDownloadFile(location, installer, u"Problem downloading model.", 1, 0, CString(), nullptr)) return 0;
    int code = -1;
    // A refusal, a failed start and a non-zero exit code all end the opening here, unlike for
    // updates below.
    if (!confirmed_run(location, installer, model_folder, &code) || code != 0) {
      AfxMessageBox(u"Problem installing model.", MB_OK);
      return 0;
    }
  }

  const CString record = model_folder + u"\\updates.ini";
  for (int n = 1;; ++n) {
    CString key;
    key.Format(u"Update %d", n);
    char16_t value[301] = {};
    // The default \x01 comes back only when the key is missing, which ends the list. With "Update
    // 1" set to no, an address in "Update 2" and no "Update 3", the loop skips 1, handles 2 and
    // stops at 3.
    if (GetPrivateProfileStringW(u"Updates", key, u"\x01", value, 301, settings) == 1 && value[0] == 1) break;
    const CString update(value);
    if (update.CompareNoCase(u"no") == 0 || update.IsEmpty()) continue;
    // The record goes by key, not by address: a new address under a number already recorded is not
    // fetched.
    if (!profile_text(record, u"Updates", key).IsEmpty()) continue;
    const CString program = model_folder + u"\\update.exe";
    // Every update uses this one file name, so the program of the previous update is removed
    // first.
    DeleteFileW(program);
    if (!DelvoDownloadFile(update, program, u"Problem downloading update.", 1, 0, CString(), nullptr)) continue;
    int code = -1;
    // A refused program is asked about again next time.
    if (!confirmed_run(update, program, model_folder, &code)) continue;
    if (code != 0) AfxMessageBox(u"Problem installing update.", MB_OK);
    // Reached once the program has been run, whatever its exit code; a failed download or a
    // refusal skips it, so that update comes up again.
    WritePrivateProfileStringW(u"Updates", key, u"yes", record);
  }
  return DelvoOpenProjectHook ? DelvoOpenProjectHook(project) : 0;
}

namespace {

// Where Internet packages arrive: a folder in the user's own application
// data. A fixed name in the shared temporary folder could be made first by
// another user, who could then swap a package before it is opened.
std::string internet_package_folder_path() {
  return plat_special_folder(special_folder::local_appdata) + "Halvora UK/DelvoNet";
}

}  // namespace

CString PackageLibraryLocation() {
  CWinApp* app = AfxGetApp();
  if (!app) return CString();
  CString location = app->GetProfileString(u"Browser Plugin", u"Library Location", u"");
  // The stored folder is checked on every call, so one deleted since it was set counts as not set.
  if (!IsValidLibraryLocation(location)) return CString();
  if (location.Right(1) != u"\\" && location.Right(1) != u"/") location += u"\\";
  return location;
}

// The length test rules out a bare drive root: "C:\" has exactly three characters.
bool IsValidLibraryLocation(const CString& folder) { return folder.GetLength() > 3 && is_folder(folder); }

CString InternetPackageFolder() {
  const std::string inner = internet_package_folder_path();
  const std::string outer = inner.substr(0, inner.rfind('/'));
  // mkdir makes one level at a time, so the outer folder comes first.
  for (const std::string& folder : {outer, inner})
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return CString();
  // Mode 0700 applies only to a folder made just now; one that already existed has to pass this
  // test.
  if (!plat_folder_private(inner)) return CString();
  return CString(plat_utf8_to_utf16(inner).c_str());
}

int InstallInternetPackage(CString address) {
  if (address.IsEmpty() || address.CompareNoCase(u"\u00AB\u00ABDELVONET\u00BBDELVONET:INTERNET\u00BB") == 0) {
    CDlgInternetPackageSelection dialog;
    if (dialog.DoModal() != IDOK) return 0;
    address = dialog.m_strAddress;
  }
  const int cut = std::max(address.ReverseFind(u'\\'), address.ReverseFind(u'/'));
  const CString file = cut >= 0 ? address.Mid(cut + 1) : CString();
  // Drops the last four characters, taken as the extension: "x/Demo.dpk" gives the file "Demo.dpk"
  // and the package "Demo". A file name of four characters or fewer leaves an empty package and is
  // refused below.
  const CString package = file.GetLength() > 4 ? file.Left(file.GetLength() - 4) : CString();
  if (!IsSinglePathComponent(file) || !IsSinglePathComponent(package)) return 0;

  const CString inner = InternetPackageFolder();
  if (inner.IsEmpty()) {
    CString text;
    text.Format(u"Could not create directory %s.", plat_utf8_to_utf16(internet_package_folder_path()).c_str());
    AfxMessageBox(text, MB_OK);
    return 0;
  }
  const CString target = inner + u"\\" + file;

  CString location = PackageLibraryLocation();
  if (location.IsEmpty()) {
    if (!DelvoPluginSetupHook || DelvoPluginSetupHook() != 1) return 0;
    location = PackageLibraryLocation();
  }
  const CString library_copy = location + package + u"\\" + file;
  CString chosen;
  if (!DelvoDownloadFile(address, target, u"Error downloading....", 0, 1, library_copy, &chosen)) return 0;

  // If the file chosen is already the library's copy, there is nothing to install and it is opened
  // directly.
  if (chosen.CompareNoCase(library_copy) != 0) {
    // The package's own wish about the library, from its project file.
    UCODE_PHYSFS_deinit();
    UCODE_PHYSFS_init(nullptr);
    int setting = -1;
    bool found = false;
    if (UCODE_PHYSFS_mount(chosen, package, 1)) {
      if (char16_t** names = UCODE_PHYSFS_enumerateFiles(package)) {
        for (char16_t** n = names; *n && !found; ++n) {
          const CString name(*n);
          if (name.Right(4).CompareNoCase(u".qnp") != 0) continue;
          found = true;
          std::string text;
          if (ReadPackageEntry(package + u"/" + name, text) == package_entry_read::read && !text.empty()) {
            const void* bytes = text.data();
            const size_t size = text.size();
            // The profile functions read files, not memory, so the entry is written out briefly
            // and deleted after the read. If any step fails, setting stays -1 and the user is
            // asked.
            const CString copy = inner + u"\\install-settings.ini";
            HANDLE out = CreateFileW(copy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (out != INVALID_HANDLE_VALUE) {
              DWORD written = 0;
              WriteFile(out, bytes, DWORD(size), &written, nullptr);
              CloseHandle(out);
              setting = int(GetPrivateProfileIntW(u"publish settings", u"Package Install Settings", -1, copy));
              DeleteFileW(copy);
            }
          }
        }
        UCODE_PHYSFS_freeList(names);
      }
    }
    // Drops the package's mount before the file may be copied and deleted below.
    UCODE_PHYSFS_deinit();
    UCODE_PHYSFS_init(nullptr);
    // Also the way out when the mount failed: a package with no project file at its top level is
    // not opened.
    if (!found) return 0;
    int answer = setting;
    if (setting == 0 || setting == -1)
      answer = AfxMessageBox(u"Would you like to install this package to the library?", MB_YESNO | MB_ICONQUESTION) ==
                       IDYES
                   ? 1
                   : 2;
    DelvoRequest(104, 123, reinterpret_cast<void*>(intptr_t(answer)));
    // The setup dialog can end with OK and still leave no valid location, so it is tested again
    // here.
    if (answer == 1 && !location.IsEmpty()) {
      const CString folder = location + package;
      if (!is_folder(folder) && !CreateDirectoryW(folder, nullptr)) {
        CString text;
        text.Format(u"Could not create directory %s.", folder.GetString());
        AfxMessageBox(text, MB_OK);
        return 0;
      }
      const bool keep_download =
          exists(library_copy) && AfxMessageBox(u"The file already exists in the library\n\nDo you want to overwrite",
                                                MB_YESNO | MB_ICONQUESTION) != IDYES;
      // When the user keeps the existing library file, or the copy fails, chosen still names the
      // download and that is what opens. The download is deleted only after a successful copy.
      if (!keep_download && CopyFileW(chosen, library_copy, FALSE)) {
        DeleteFileW(chosen);
        chosen = library_copy;
      }
    }
  }
  return DelvoOpenPackageHook ? DelvoOpenPackageHook(chosen) : 0;
}
