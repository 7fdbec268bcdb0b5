#pragma once
// Windows-style paths on a Linux file system. Paths may use "\" or "/", may
// carry a drive letter ("C:\x" is "/x"), and each component is matched without
// regard to case when the exact name does not exist. Relative paths resolve
// against the layer's own current folder, never the process's.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The native path for `path`. With `for_create` the last component need not
// exist (it is written as given when no case-insensitive match exists).
// Empty result: a path that cannot be resolved (too long, a missing folder).
//
// Details: "." and ".." are taken lexically ("C:\.." is "/"); "C:" alone and
// "C:\" are "/", and "C:x" is "/x"; "\\?\" in front is dropped. A result of
// PATH_MAX (4096) bytes or more, or an input that long, fails: a path is never
// cut. Components are looked up one by one: the exact name when an entry of
// that name exists, else the first (in byte order) entry of that folder whose
// name is equal without regard to case (plat_equal_nocase). The result has no
// trailing "/" (except "/" itself). On failure errno is ENAMETOOLONG (too
// long), ENOENT (a component is missing) or ENOTDIR (a component that must
// be a folder is not one).
std::string plat_native_path(std::string_view path, bool for_create = false);

// Like plat_native_path, but never fails for a missing component: the first
// component that does not exist and everything after it is kept as written
// (GetFullPathName). Empty only when the path is empty or too long.
// `found`, when given, says whether every component was found: the result
// is then what plat_native_path gives, which need not be looked up again.
std::string plat_full_path(std::string_view path, bool* found = nullptr);

// plat_native_path of each name (a plain file name) in `folder`, empty for
// one that is not there: the folder's entries are read once for all the
// names not there as written.
std::vector<std::string> plat_native_paths_in(std::string_view folder, const std::vector<std::string>& names);

// plat_native_path of a file or folder that is there, with what stat(2)
// says of it (links followed) in `st`; empty when there is nothing there.
// A path written as it exists takes one look for both.
std::string plat_existing_path(std::string_view path, struct stat* st);

// A native path with its symbolic links and dot segments resolved; empty
// when it does not exist. Trust decisions compare these forms only.
std::string plat_real_path(const std::string& native);

// The canonical form of a path that may not exist yet (any form): its
// deepest folder that exists with links and dot segments resolved, then the
// rest as written; empty when not even a folder of it exists. Judging where
// a file still to be made will land compares these forms.
std::string plat_real_path_to_be(std::string_view path);

// Whether the canonical `path` lies strictly inside the canonical `folder`
// (not the folder itself, not a sibling that merely shares its prefix).
bool plat_path_inside(const std::string& path, const std::string& folder);

// The layer's current folder (native form, with a trailing "/"). At first use
// it is the process's working folder; the process's own is never changed.
std::string plat_current_directory();
// False when the folder does not exist.
bool plat_set_current_directory(std::string_view path);

// fopen(3) on the resolved path: modes with "w" or "a" create the file (as
// written, when no other case of it exists in that folder). nullptr on
// failure, with errno set.
FILE* plat_fopen(std::string_view path, const char* mode);
// POSIX open(2) on a resolved path; -1 on failure. O_CREAT creates the last
// component as written when no other case of it exists.
int plat_open(std::string_view path, int flags, int mode = 0644);
// plat_open for a file read or written as a file: anything but a regular
// file (a FIFO, a device, a socket, a folder) is refused at once, without
// waiting on it as opening a FIFO would; errno EISDIR for a folder, else
// EINVAL.
int plat_open_regular(std::string_view path, int flags, int mode = 0644);
// True for anything that exists there, file or folder.
bool plat_file_exists(std::string_view path);
bool plat_is_directory(std::string_view path);
// Creates one folder (its parent must exist), as CreateDirectory: false when
// something of that name (in any case) already exists (errno EEXIST).
bool plat_create_directory(std::string_view path);
// Removes a file (not a folder).
bool plat_remove_file(std::string_view path);
// Renames, replacing an existing target (MoveFileEx with replace). A rename
// that changes only the case of the name does so.
bool plat_rename_file(std::string_view from, std::string_view to);
