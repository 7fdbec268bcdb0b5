// Removing, probing and backing up files; choosing a writable run file;
// listing the directory's files of one type.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile_internal.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/paths.h"

namespace vfile_detail {

namespace {

constexpr int LIST_GROWTH = 20;

bool folder_allows_new_files(const std::string& native) {
  size_t cut = native.find_last_of('/');
  std::string folder = cut == 0 ? std::string("/") : native.substr(0, cut);
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

// Opens the disk file for writing as it is, or creates it at `target` (the
// native path it would be made at) when it does not exist and removes it
// again: nothing on disk changes.
bool probe_disk_write(const std::string& target, const std::string& existing) {
  if (!existing.empty()) {
    int fd = plat_open_regular(existing, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return folder_allows_new_files(existing);  // a replacement is made beside it
  }
  if (target.empty()) return false;
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  unlink(target.c_str());
  return true;
}

// The disk file at a native path as plat_native_path found it for making
// (the file in whatever case it has, or the name as written), when there is
// one: what existing_disk_file finds, without looking the path up again.
std::string existing_at(const std::string& target) {
  struct stat st;
  if (target.empty() || stat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  return target;
}

bool asks_before_replacing_run_file() {
  return engine_settings.macro_warning_new_over[3] != 0;
}

}  // namespace

int loaded_run_of(const std::string& canonical) {
  return vfile_links.find_loaded_run ? vfile_links.find_loaded_run(canonical.c_str()) : -1;
}

bool prepare_path_for_replacing(const std::string& canonical, int ask) {
  if (file_type_of(canonical, -1) == FILE_TYPE_RUN) close_loaded_run_of(canonical);
  bool found;
  int position = directory_find(canonical.c_str(), &found);
  if (found) directory_remove_at(position);
  return may_replace_disk_file(existing_disk_file(canonical), ask);
}

}  // namespace vfile_detail

using namespace vfile_detail;

void close_loaded_run_of(const std::string& canonical) {
  int run = loaded_run_of(canonical);
  if (run >= 0 && vfile_links.close_loaded_run) vfile_links.close_loaded_run(run);
}

int prepare_file_for_write(const char* path, int ask) {
  wait_for_background_write();
  if (!path) return 0;
  std::string canonical = canonical_string(nullptr, path);
  if (file_type_of(canonical, -1) == FILE_TYPE_RUN) {
    if (ask == -2) return 0;
    close_loaded_run_of(canonical);
  }
  bool removed = false;
  bool found;
  int position = directory_find(canonical.c_str(), &found);
  if (found && ask != -1) {
    directory_remove_at(position);
    removed = true;
    if (ask == -2) return 1;
  } else if (ask == -2) {
    return 0;
  }
  // A read-only file is made writable first (as Windows will not delete it):
  // without asking when ask <= 0, else after question 564.
  std::string native = existing_disk_file(canonical);
  if (!native.empty() && may_replace_disk_file(native, ask) && unlink(native.c_str()) == 0) removed = true;
  return removed && vfile_exists(canonical.c_str(), 0) == VF_ABSENT ? 1 : 0;
}

namespace {

// ensure_file_writable of a file that is not one of the layer's own, with
// its native path as plat_native_path finds it for making (`target`) and
// the file there, if any (`native`).
int ensure_disk_file_writable(const std::string& canonical, const std::string& target, const std::string& native) {
  if (!native.empty() && is_read_only(native)) {
    if (!ask_yes_no(message_text(MSG_READ_ONLY))) return 0;
    if (!may_replace_disk_file(native, 0)) return 0;
  }
  close_loaded_run_of(canonical);
  // Probing never deletes: the file it probed stays until its replacement is
  // complete (the first form removed it here, so every run start deleted the
  // previous run file before the new run existed).
  return probe_disk_write(target, native) ? 1 : 0;
}

}  // namespace

int ensure_file_writable(const char* path) {
  wait_for_background_write();
  if (!path) return 0;
  std::string canonical = canonical_string(nullptr, path);
  bool found;
  int position = directory_find(canonical.c_str(), &found);
  if (found) {
    if (entry_load(directory_item(position)).kind == VF_KIND_MEMBER) return 0;
    close_loaded_run_of(canonical);
    return 1;
  }
  // One look finds the file, in whatever case, or where it would be made.
  const std::string target = plat_native_path(canonical, true);
  return ensure_disk_file_writable(canonical, target, existing_at(target));
}

int choose_writable_run_file(std::string& name, int quiet) {
  wait_for_background_write();
  name = with_run_extension(name);
  const std::string canonical = canonical_string(nullptr, name.c_str());
  bool listed = false;
  directory_find(canonical.c_str(), &listed);
  int exists;
  std::string target, native;
  if (listed) {
    exists = vfile_exists(name.c_str(), 0);
  } else {
    // Not one of the layer's own files: one look at the disk says whether
    // it is there and where the probe goes, where the check for it and the
    // probe each looked it up.
    target = plat_native_path(canonical, true);
    native = existing_at(target);
    exists = native.empty() ? VF_ABSENT : VF_ON_DISK;
  }
  if (exists == VF_IN_MEMORY) return 0;
  if (exists == VF_ABSENT) {
    if (listed ? ensure_file_writable(name.c_str()) : ensure_disk_file_writable(canonical, target, native)) return 0;
  } else {
    bool replace = true;
    if (exists != VF_IN_CONTAINER && quiet == 0 && asks_before_replacing_run_file()) {
      int answer = ask_yes_no_cancel(message_text(MSG_REPLACE_RUN_FILE));
      if (answer < 0) return -1;
      replace = answer > 0;
    }
    if (replace && ensure_file_writable(name.c_str())) return 1;
  }
  for (;;) {
    bool member = vfile_exists(name.c_str(), 0) == VF_IN_CONTAINER;
    report_numbered(LEVEL_RECOVER, member ? MSG_RUN_IN_CONTAINER : MSG_RUN_NOT_WRITABLE);
    const char* chosen =
        vfile_links.file_dialog ? vfile_links.file_dialog(message_text(MSG_CHOOSE_RUN_FILE), "", FILE_TYPE_RUN)
                                : nullptr;
    if (!chosen || !*chosen) return -1;
    name = with_run_extension(chosen);
    if (ensure_file_writable(name.c_str())) return 1;
  }
}

int make_backup_file(const char* path) {
  wait_for_background_write();
  if (!path) return 0;
  std::string canonical = canonical_string(nullptr, path);
  // Nothing to back up: an old backup stays as it is.
  if (!disk_file_exists(canonical)) return 0;
  std::string backup = canonical + ".bak";
  prepare_file_for_write(backup.c_str(), 0);
  return plat_rename_file(canonical, backup) ? 1 : 0;
}

int vfile_list_members(int type, char*** out_names) {
  if (out_names) *out_names = nullptr;
  int count = 0, capacity = 0;
  char** names = nullptr;
  // The current directory (not the model's folder), canonical, with its "/".
  std::string folder = canonical_string(plat_current_directory().c_str(), "");
  int folder_length = static_cast<int>(folder.size());
  for (int position = 0; position < vfile_directory_count(); ++position) {
    std::string path = entry_path(directory_item(position));
    if (static_cast<int>(path.size()) <= folder_length) continue;
    if (name_compare_n(folder.c_str(), path.c_str(), folder_length) != 0) continue;
    std::string rest = path.substr(static_cast<size_t>(folder_length));
    if (rest.find_first_of("/:\\") != std::string::npos) continue;
    if (file_type_of(path, -1) != type) continue;
    size_t point = rest.find_last_of('.');
    if (point != std::string::npos) rest.resize(point);
    if (out_names) {
      if (count == capacity) {
        capacity += LIST_GROWTH;
        auto** grown = static_cast<char**>(scratch_alloc(sizeof(char*) * static_cast<size_t>(capacity)));
        if (count) std::memcpy(grown, names, sizeof(char*) * static_cast<size_t>(count));
        names = grown;
      }
      names[count] = scratch_copy(rest);
    }
    ++count;
  }
  if (out_names) *out_names = names;
  return count;
}
