#pragma once
// The trust rule for native code named by a model or a command (compiled-model
// libraries, user libraries): such a library is loaded without asking only
// from a trusted folder, judged on its canonical path (links resolved), and
// what is loaded is exactly the file that was judged.
//
// Trusted folders: the engine's own folder itself (for loading only: nothing
// a model asks for is written there; not the folders below it, where a
// sample model may write its runs), and, with everything below them, the
// model's own folder when it is a folder of its own (not the home folder,
// a temporary folder or a file-system root itself, where anybody's files lie
// beside the model) that no other user can write to, nor to any folder above
// it (so never a folder under a shared temporary folder, and never a
// package's working folder: a package is outside content), and the folders
// the user's settings allow (registry
// value "TrustedFolders" under HKEY_CURRENT_USER\Software\Halvora\Trevik DLL,
// folders separated by ";"). A library anywhere else is loaded only when the
// user says yes to the question (ask_outside: the host's message box, or
// question_responder in tests; without an answer, no).
//
// The model's own folder is pinned by identity (its canonical path, device
// and inode) when it is decided: by the host, when its user opened a project
// or a model (pin_own_folder); in a host that never says, when a model is
// loaded. Once the host has said, loading another model (a project's
// SPECIAL>LOADMODEL) changes nothing: a model outside the own folder is asked
// about, and what lies beside it is not the model's own. A folder moved away,
// or a link put where it was, holds nothing own any more.
#include <string>

#include "platform/loader/loader.h"

// True when the canonical form of `path` lies in a trusted folder.
bool library_path_trusted(const std::string& path);
// True when a file at `path` (which need not exist yet) lies in a trusted
// folder, a folder the host's user chose, or the working folder of the
// package the current model came out of, once its folder's links are
// resolved; a link at `path` itself is followed to the file it names.
bool write_path_trusted(const std::string& path);
// The same judgement with why: trusted, outside the trusted folders (the
// user may be asked), or in the installation's folders (the engine's, the
// program's, and below them outside the model's own folder), where nothing
// is written whoever asks.
enum class write_judgement { trusted, outside, installation };
write_judgement write_path_judged(const std::string& path);
// Why a path lies outside the trusted folders, as the clause the write
// question and its refusal end with: "" when the model's folder is trusted
// (or there is no model), else why the model's folder is not.
std::string write_distrust_reason();
// A folder the host program's user chose for the engine's files (a run they
// named, the program's own scratch folder): writes there (and below) count as
// the user's own for the rest of the process. False when it does not exist.
bool allow_write_folder(const std::string& folder);
// The host's decision: `folder` (any form; "" for none) is the model's own
// folder from now on, whatever model is loaded later.
void pin_own_folder(const std::string& folder);
// A model was loaded from `folder`: while no host has decided, that folder
// becomes the own folder, pinned as it is now.
void own_folder_model_loaded(const std::string& folder);
// True when the model at `model_path` may be loaded only if the user says
// yes: a host has decided the own folder and the model lies outside it (and
// outside the host's folders and the settings' ones).
bool model_load_outside(const std::string& model_path);
// True when a model in `folder` makes that folder trusted.
bool model_folder_may_be_trusted(const std::string& folder);
// Loads the library file at `native_path` under the trust rule: its canonical
// path is judged, asked about with `question` (one "%s": the canonical path)
// when it is not trusted, and exactly that file is loaded; a file replaced
// or moved meanwhile is not. Null when it is refused (`refused` is then set)
// or does not load.
// With `remember`, the answer stands while the same model is loaded (a library
// bound for every run is asked about once).
HMODULE load_trusted_library(const std::string& native_path, const char* question, bool* refused = nullptr,
                             bool remember = false);
