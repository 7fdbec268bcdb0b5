#pragma once
// Opening things: the project's start screen, screen files, new projects
// and screens, project files, packages (zip archives unpacked into
// "tmpModel" and "tmpSubProj" of a working folder made for each open:
// package_unpack.h), Internet packages and the
// network library's project; loading a project into the view, sizing the
// host window to the project and the host window's title.
#include <cstdint>
#include <functional>

#include "platform/framework/afx.h"

// Dll_OpenFile's body; the export adds the module state.
int Dll_OpenFileImpl(const char16_t* path, int open_mode, int kind, int flag);
int LoadProjectIntoView(const CString& path, int kind);
// The project file found in the package, opened; 0 when the package cannot
// be mounted, holds an entry whose name would leave its folder, or would
// unpack beyond the package limits (said in a message).
int OpenPackage(const CString& package, int add_to_recent, CString working_folder);
// The bounds on what a package may unpack to; a package beyond any of them is
// refused with a message before anything is unpacked. The bytes a package may
// unpack to are `size_multiple` times its own size, at least `size_floor` and
// never more than `size_cap`.
struct package_limits {
  uint64_t size_multiple = 100;
  uint64_t size_floor = uint64_t(64) << 20;
  uint64_t size_cap = uint64_t(2) << 30;
  uint64_t entries = 20000;  // files and folders
  int depth = 32;            // folder levels
  uint64_t name_bytes = uint64_t(4) << 20;  // the names of all entries together
  // One file the project reads into memory (its project file, lists,
  // scripts, screens, pictures: all but the model's and the sub-projects'
  // folders, which are unpacked to disk a piece at a time).
  uint64_t entry_bytes = uint64_t(64) << 20;
};
void SetPackageLimits(const package_limits& limits);
const package_limits& PackageLimits();
// The bytes a package of `package_size` bytes may unpack to.
uint64_t PackageByteBound(uint64_t package_size);
void FitWindowToProject();
// 1 with the fit factors and the design size (640 x 480 when the project
// gives none); 0 for application type 10, which keeps them.
int ComputeScreenFit(float* x, float* y, int* width, int* height);
int Dll_CreateSubProjectImpl(const char16_t* project_file, const char16_t* folder, const char16_t* name,
                             const char16_t* model_to_copy, const char16_t* model_name);
// The host's recent-file list (designers only); set when the host attaches
// (its application object's list, platform/framework/afx_recent_files.h).
extern std::function<void(const CString&)> DelvoAddToRecentFileList;
// A package entry's name that stays inside its folder: no "..", no absolute
// path, no drive letter, no control characters.
bool IsSafePackageEntry(const CString& name);
// What the names of a package's own directory say, read before the package
// layer mounts it (mounting builds a tree of every name, so a package of
// absurd names is judged by its directory alone): an entry that is a link,
// a name that would leave the package's folder (absolute, climbing out, with
// "\\", a drive letter), more entries, folder levels or bytes of names than
// the package limits allow, or a name longer than a package name may be
// refuses the whole package.
enum class package_name_problem { none, escapes, link, too_large, too_long };
constexpr int MAX_PACKAGE_ENTRY_NAME = 259;
package_name_problem JudgePackageNames(const CString& package);
