#pragma once
// Native-path helpers of the shell's file operations.
#include <string>
#include <vector>

namespace plat_shell {

std::string parent_of(const std::string& native);
std::string base_of(const std::string& native);
bool is_folder(const std::string& native);
bool exists(const std::string& native);
// A name in `folder` (with a trailing "/") like `name` that is not taken:
// "name (2).ext", "name (3).ext", ...
std::string free_name(const std::string& folder, const std::string& name);
// The entries of a folder (not "." or ".."), sorted.
std::vector<std::string> entries_of(const std::string& native);
// 0 or a Win32 error code. Folders are copied with everything in them;
// an existing target folder is merged into.
unsigned copy_tree(const std::string& from, const std::string& to);
unsigned remove_tree(const std::string& native);
// rename(2), or a copy and a removal across file systems.
unsigned move_tree(const std::string& from, const std::string& to);
// Moves an entry into the trash folder under the layer's root, with its
// record in "Trash/info".
unsigned move_to_trash(const std::string& native);

}  // namespace plat_shell
