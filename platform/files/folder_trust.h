#pragma once
// Whether a folder may hold native code that runs without asking: the judgment
// of the trust rule that the engine (compiled-model and user libraries) and
// Delvo (the engine library beside a project) share.
#include <cstdint>
#include <string>
#include <vector>

// True when the canonical `folder` and every folder above it belong to this
// user (or to the system's administrator) and nobody else may write to any of
// them. A folder anyone else can write to, or any folder below one (a shared
// temporary folder, sticky bit or not), can be handed a library, or have its
// sub-folder swapped, by another local user.
bool plat_folder_private(const std::string& folder);

// True when a model's or project's `folder` (any form; judged canonically) may
// be trusted for the native code beside its files: a folder of its own (not a
// file-system root, the home folder or a temporary folder itself, nor a folder
// inside a temporary folder) that is private as above.
bool plat_own_folder_trusted(const std::string& folder);

// Why such a folder is not trusted, for the questions that say so.
enum class folder_distrust {
  none,       // it is trusted
  missing,    // it cannot be found
  root,       // a file-system root itself
  home,       // the home folder itself
  temporary,  // a temporary folder, or inside one
  shared,     // other users may write to it or to a folder above it
  package,    // it holds what a package brought (its working folder)
};
folder_distrust plat_own_folder_distrust(const std::string& folder);

// The folder in which every open of a package gets a working folder of its
// own ("Delvo Packages" in the user's application data): native, with a
// trailing "/", not made here. What lies in it came out of a package, which
// is outside content wherever it was found: no folder in it is trusted for
// native code. A model there writes its runs beside itself: each working
// folder is private, made fresh for one open and removed after it.
std::string plat_package_work_area();
// True when `folder` (any form; judged canonically) is that folder or lies
// in it.
bool plat_in_package_work_area(const std::string& folder);

// A folder held by its identity as it was when it was pinned: its canonical
// path and the device and inode found there. Trust is decided once, when the
// user opens a project or a model; a later rename, or a link swapped in
// where the folder was, must not carry that trust to another folder.
struct plat_folder_pin {
  std::string real;  // canonical; "" holds no folder
  uint64_t device = 0;
  uint64_t inode = 0;
};
// `folder` (any form) pinned as it is now; one that cannot be found holds none.
plat_folder_pin plat_pin_folder(const std::string& folder);
// The pinned folder's canonical path while that path still leads, with no
// link on the way, to the folder pinned; "" once it was moved, replaced or
// removed (what then lies at its path was never judged).
std::string plat_pinned_folder(const plat_folder_pin& pin);

// The open project's own folder, pinned when the project was opened (its
// folder, or for a package the private folder it was unpacked into for this
// open) and held for the process: what the project's own commands and
// scripts do afterwards never moves it. None until a project opens.
void plat_set_project_folder(const plat_folder_pin& pin);
const plat_folder_pin& plat_project_folder();

// The canonical folders in which a project's own file changes (its
// scripts', its plug-ins') are made without asking: the project's pinned
// folder (its model's folder lies inside it) while it is still in place.
std::vector<std::string> plat_project_change_folders();

// True when the canonical `folder` is one of the temporary folders (the
// layer's, TMPDIR, /tmp, /var/tmp, /dev/shm) or lies inside one.
bool plat_in_temporary_folder(const std::string& folder);

// The installation's folders, canonical: the running program's and the one
// the system's own libraries load from (this layer's). Code loads from
// them; nothing that a model, project, script or package asks for is ever
// written there.
std::vector<std::string> plat_installation_folders();

// True when the canonical `target` (a file there or to be made) lies in one
// of `installation` folders or below one, and not inside one of `own`
// folders (a model's or project's own folder that lies below the
// installation's, where it keeps its own files). Such a write is refused,
// whoever asks: a library put there runs as the system's own.
bool plat_installation_write(const std::string& target, const std::vector<std::string>& installation,
                             const std::vector<std::string>& own);
