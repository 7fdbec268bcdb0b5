// SHFileOperationW: copy, move, delete and rename over lists of paths.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/share_table.h"
#include "platform/files/wildcard.h"
#include "platform/shell/shell_paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell.h"

using namespace plat_shell;

namespace {

constexpr int ERROR_CANCELLED_RESULT = 1223;

// The list is strings laid end to end, each with its own null, closed by an empty one: `a\0b\0\0`
// gives two items. A null list gives none.
std::vector<std::string> split_list(LPCWSTR list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (const char16_t* p = list; *p;) {
    std::u16string_view item = plat_wview(p);
    out.push_back(plat_utf16_to_utf8(item));
    p += item.size() + 1;
  }
  return out;
}

// One existing entry to work on; `folder` is recorded at expansion and not looked up again later.
struct item {
  std::string native;
  bool folder;
};

// The entries one source stands for (several when its last part has
// wildcards); 0 or an error code.
int expand(const std::string& source, std::vector<item>& out) {
  // Only the part after the last separator may hold wildcards: `docs\*.txt` splits into the folder
  // `docs\` and the pattern `*.txt`.
  size_t cut = source.find_last_of("/\\");
  std::string last = cut == std::string::npos ? source : source.substr(cut + 1);
  if (last.find_first_of("*?") == std::string::npos) {
    std::string native = plat_native_path(source);
    if (native.empty()) return ERROR_FILE_NOT_FOUND;
    out.push_back({native, is_folder(native)});
    return 0;
  }
  std::string dir = plat_native_path(cut == std::string::npos ? "." : source.substr(0, cut + 1));
  if (dir.empty() || !is_folder(dir)) return ERROR_PATH_NOT_FOUND;
  if (dir.back() != '/') dir += '/';
  std::u16string pattern = plat_utf8_to_utf16(last);
  // `out` may already hold entries, so success is judged by growth: a pattern that matches nothing
  // is an error.
  size_t before = out.size();
  for (const std::string& name : entries_of(dir))
    if (plat_wildcard_match(pattern, plat_utf8_to_utf16(name))) out.push_back({dir + name, is_folder(dir + name)});
  return out.size() > before ? 0 : ERROR_FILE_NOT_FOUND;
}

// Carries out one request in a fixed order: `run` validates the lists, expands the sources, then
// hands each entry to `transfer`, `remove` or `rename`. These return 0 or an error code, and the
// first error ends the run with earlier changes left in place. It works on the caller's structure
// by reference, so the abort flag set here reaches the caller.
class operation {
 public:
  explicit operation(SHFILEOPSTRUCTW& op) : op_(op) {}
  int run();

 private:
  bool ask(const std::string& question, const char16_t* caption) {
    if (op_.fFlags & FOF_NOCONFIRMATION) return true;
    std::u16string text = plat_utf8_to_utf16(question);
    // No is the default: an unanswered question changes nothing.
    return MessageBoxW(op_.hwnd, text.c_str(), caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  }
  int transfer(const item& from, const std::string& target, bool move);
  int remove(const item& what);
  int rename(const item& from, const std::string& to);

  SHFILEOPSTRUCTW& op_;
};

// Copies or moves one entry to an exact target path. Refusing a replacement returns 0, so that
// entry is skipped and the run goes on.
int operation::transfer(const item& from, const std::string& given_target, bool move) {
  std::string target = given_target;
  if (target == from.native) {
    if (move) return 0;  // already there
    if (!(op_.fFlags & FOF_RENAMEONCOLLISION)) return DE_SAMEFILE;
    // Copying a file onto itself is possible only under a new name, which the collision flag
    // permits.
    target = parent_of(target) + "/" + free_name(parent_of(target) + "/", base_of(target));
  }
  // The added slash keeps siblings apart: from `/a/b`, the target `/a/b/c` is refused but `/a/bc`
  // is not.
  if (from.folder && target.compare(0, from.native.size() + 1, from.native + "/") == 0) return DE_DESTSUBTREE;
  if (exists(target)) {
    bool target_folder = is_folder(target);
    if (from.folder && !target_folder) return DE_FLDDESTISFILE;
    if (!from.folder && target_folder) return DE_FILEDESTISFLD;
    if (!from.folder) {
      if (op_.fFlags & FOF_RENAMEONCOLLISION) {
        target = parent_of(target) + "/" + free_name(parent_of(target) + "/", base_of(target));
      } else if (!ask("Replace the existing file \"" + target + "\"?", u"Confirm File Replace")) {
        return 0;
      }
    }
  }
  // A move takes the source away, so it needs delete sharing from whoever has the file open; a
  // copy skips this test.
  if (move && !plat_share::path_allows(from.native.c_str(), 0x4 /* FILE_SHARE_DELETE */))
    return ERROR_SHARING_VIOLATION;
  if (access(from.native.c_str(), R_OK) != 0) return DE_ACCESSDENIEDSRC;
  unsigned e = move ? move_tree(from.native, target) : copy_tree(from.native, target);
  // A sharing violation keeps its own code; other failures are reported as an error on the
  // destination.
  if (e == ERROR_SHARING_VIOLATION) return int(e);
  return e ? ERRORONDEST : 0;
}

int operation::remove(const item& what) {
  if (!plat_share::path_allows(what.native.c_str(), 0x4 /* FILE_SHARE_DELETE */)) return ERROR_SHARING_VIOLATION;
  unsigned e = (op_.fFlags & FOF_ALLOWUNDO) ? move_to_trash(what.native) : remove_tree(what.native);
  return e ? DE_ACCESSDENIEDSRC : 0;
}

int operation::rename(const item& from, const std::string& to) {
  bool bare = to.find_first_of("/\\") == std::string::npos;
  // A bare name stays in the source's folder. A name with a separator is made a full path, which
  // must still have the same parent.
  std::string target = bare ? parent_of(from.native) + "/" + to : plat_full_path(to);
  if (target.empty()) return DE_INVALIDFILES;
  if (parent_of(target) != parent_of(plat_full_path(from.native))) return DE_DIFFDIR;
  std::string existing = plat_native_path(target);
  // A lookup that leads back to the source is no collision, so changing only the case of a name
  // goes through without a question.
  if (!existing.empty() && existing != from.native) {
    bool target_folder = is_folder(existing);
    if (from.folder && !target_folder) return DE_FLDDESTISFILE;
    if (!from.folder && target_folder) return DE_FILEDESTISFLD;
    // A folder is never renamed over another folder, while a file may replace a file after a Yes.
    if (from.folder) return ERROR_ALREADY_EXISTS;
    if (!ask("Replace the existing file \"" + existing + "\"?", u"Confirm File Replace")) return 0;
    target = existing;
  }
  if (!plat_share::path_allows(from.native.c_str(), 0x4 /* FILE_SHARE_DELETE */)) return ERROR_SHARING_VIOLATION;
  if (!plat_rename_file(from.native, target)) return ERRORONDEST;
  return 0;
}

int operation::run() {
  std::vector<std::string> sources = split_list(op_.pFrom), targets = split_list(op_.pTo);
  UINT what = op_.wFunc;
  if (what < FO_MOVE || what > FO_RENAME) return ERROR_INVALID_PARAMETER;
  if (sources.empty()) return DE_INVALIDFILES;
  if (what != FO_DELETE && targets.empty()) return DE_INVALIDFILES;
  bool multi = (op_.fFlags & FOF_MULTIDESTFILES) != 0;
  // With several destinations, source and target are paired by index, so the counts must agree.
  if (what != FO_DELETE && multi && targets.size() != sources.size()) return DE_MANYDEST;
  if (what == FO_RENAME && (sources.size() != 1 || targets.size() != 1)) return DE_MANYSRC1DEST;

  // Every source first, so that a missing one stops the whole operation
  // before anything is changed.
  std::vector<std::vector<item>> expanded(sources.size());
  bool any_folder = false, any_file = false;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (int e = expand(sources[i], expanded[i])) return e == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : e;
    for (const item& it : expanded[i]) {
      // The root may be copied, but not moved, deleted or renamed.
      if (it.native == "/" && what != FO_COPY) return DE_ROOTDIR;
      (it.folder ? any_folder : any_file) = true;
    }
  }
  if (op_.fFlags & FOF_FILESONLY) {
    // Folders alone are an error under this flag; in a mixed list they are dropped and the files
    // go ahead.
    if (!any_file && any_folder) {
      SetLastError(DE_FOLDERS_ONLY);
      return DE_FOLDERS_ONLY;
    }
    // Lists are thinned but not removed, so their indexes still match `sources` and `targets`.
    for (auto& list : expanded) std::erase_if(list, [](const item& it) { return it.folder; });
  }
  if (what == FO_RENAME) {
    // A wildcard source is fine for a rename as long as it matched exactly one entry.
    if (expanded[0].size() != 1) return DE_MANYSRC1DEST;
    return rename(expanded[0][0], targets[0]);
  }
  if (what == FO_DELETE) {
    size_t count = 0;
    for (auto& list : expanded) count += list.size();
    std::string question = count == 1 ? "Are you sure you want to delete \"" + expanded[0][0].native + "\"?"
                                      : "Are you sure you want to delete these " + std::to_string(count) + " items?";
    // One question covers the whole list, and refusing it is reported both in the flag and in the
    // result.
    if (!ask(question, u"Confirm Delete")) {
      op_.fAnyOperationsAborted = TRUE;
      return ERROR_CANCELLED_RESULT;
    }
    for (auto& list : expanded)
      for (const item& it : list)
        if (int e = remove(it)) return e;
    return 0;
  }
  bool move = what == FO_MOVE;
  size_t all_items = 0;
  for (auto& list : expanded) all_items += list.size();
  for (size_t i = 0; i < expanded.size(); ++i) {
    const std::string& dest = multi ? targets[i] : targets[0];
    std::string dest_native = plat_native_path(dest);
    bool into = !dest_native.empty() && is_folder(dest_native);
    // A pattern counts as a wildcard even if it matched one entry, so `a*.txt` to a missing `out`
    // creates the folder `out` rather than a file of that name.
    bool wildcard = expanded[i].size() != 1 || sources[i].find_first_of("*?") != std::string::npos;
    if (!into && !multi && (all_items > 1 || wildcard)) {
      // Several sources for one target: the target is a folder, made now.
      dest_native = plat_full_path(dest);
      if (dest_native.empty() || !plat_make_folders(dest_native, 0777)) return ERRORONDEST;
      into = true;
    }
    for (const item& it : expanded[i]) {
      std::string target;
      if (into) {
        // The root already ends in a slash, so none is added: `/` and `x` give `/x`.
        target = dest_native + (dest_native == "/" ? "" : "/") + base_of(it.native);
      } else {
        target = plat_full_path(dest);
        // The target names the entry itself here, so only its parent folders are made.
        if (target.empty() || !plat_make_folders(parent_of(target), 0777)) return ERRORONDEST;
        std::string existing = plat_native_path(dest);
        if (!existing.empty()) target = existing;  // the same name in another case
      }
      if (int e = transfer(it, target, move)) return e;
    }
  }
  return 0;
}

}  // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  // A caller that asks for name mappings gets null, since none are produced.
  if (op->hNameMappings && (op->fFlags & FOF_WANTMAPPINGHANDLE)) op->hNameMappings = nullptr;
  return operation(*op).run();
}
