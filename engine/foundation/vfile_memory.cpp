// Memory files: growable blocks that stand for disk files until they are
// committed or flushed; copying and comparing files.
#include <climits>
#include <cstring>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile_internal.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/paths.h"

namespace vfile_detail {

namespace {

// Growth of a memory file's block when `count` bytes do not fit at the
// position: by the write's size or 8192 bytes when the write is more than half
// the capacity, else by half the capacity; always enough for the write.
int64_t grown_capacity(int64_t capacity, int64_t position, int64_t count) {
  int64_t grown;
  // With a capacity of 8192, a write of 5000 bytes exceeds 4096 and gives 16384, while a write of
  // 100 bytes gives 12288.
  if (count > capacity / 2)
    grown = capacity + (count > 8191 ? count : 8192);
  else
    grown = capacity + capacity / 2;
  // The position may lie beyond the capacity after a seek: at capacity 8192, position 50000 and
  // count 100, the 12288 from above is raised to 50100.
  if (grown < position + count) grown = position + count;
  // Near the 32-bit limit the spare room is given up and only the exact need is taken;
  // memory_write has already refused a need above INT32_MAX.
  if (grown > INT32_MAX) grown = position + count;
  return grown;
}

// Writes a memory file's bytes to its disk file (through a temporary file).
// False when the file cannot be created or written; nothing is changed then.
bool write_to_disk(const std::string& path, const member_entry& e) {
  if (!may_replace_disk_file(existing_disk_file(path), 1)) return false;
  int index = disk_create(path);
  slot* s = slot_get(index);
  if (!s) return false;
  // A short write counts as a failure, and the output is then abandoned instead of closed, so it
  // does not take the place of the existing file.
  bool ok = disk_write(*s, e.block, e.size) == e.size;
  if (ok)
    ok = disk_close(*s);
  else
    disk_abandon(*s);
  slot_free(index);
  return ok;
}

void suspend_run(int run) {
  if (run >= 0 && vfile_links.suspend_run_file) vfile_links.suspend_run_file(run);
}

// Re-opens a suspended run's file; a run whose file cannot be re-opened is closed.
void resume_run(int run, const std::string& path) {
  if (run < 0) return;
  bool reopened = vfile_links.resume_run_file && vfile_links.resume_run_file(run, path.c_str()) != 0;
  if (!reopened && vfile_links.close_loaded_run) vfile_links.close_loaded_run(run);
}

void drop_memory_file(const std::string& path) {
  bool found;
  int position = directory_find(path.c_str(), &found);
  if (found) directory_remove_at(position);
}

}  // namespace

int memory_open(uint32_t item, int mode) {
  member_entry e = entry_load(item);
  int index = slot_take_for_entry(item, VF_KIND_MEMORY);
  slot* s = slot_get(index);
  // Any write mode sets one of the two low bits. The capacity starts at the stored size because
  // memory_close trims the block to it; an empty file starts at 0 and grows at its first write.
  if (mode & 3) {
    s->writable = true;
    s->capacity = e.size;
    s->append = (mode & VF_APPEND) != 0;
  }
  return index;
}

int memory_create(const std::string& canonical, bool replaces_disk) {
  uint32_t item = directory_add(canonical, 0);
  if (item == 0) return -1;
  member_entry old = entry_load(item);
  // An entry of the same name is reused: its old block is freed and the slots open on it are
  // detached before the new block is stored.
  if (old.kind == VF_KIND_MEMORY && old.block) mem_free(old.block);
  slots_detach_entry(item);
  member_entry e;
  e.kind = VF_KIND_MEMORY;
  e.block = mem_calloc(MEMORY_FILE_FIRST_CAPACITY);
  // vfile_commit reads this mark: when it is set, an existing disk file is replaced without a
  // question or a backup.
  e.replaces_disk = replaces_disk ? 1 : 0;
  entry_store(item, e);
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = VF_KIND_MEMORY;
  s->entry = item;
  s->writable = true;
  s->capacity = MEMORY_FILE_FIRST_CAPACITY;
  return index;
}

int32_t memory_read(slot& s, void* buffer, int32_t count) {
  if (s.position >= s.size) return 0;
  // The entry is loaded again at each read, since a write through another slot may have
  // reallocated the block and stored a new pointer there.
  member_entry e = entry_load(s.entry);
  int64_t available = s.size - s.position;
  // Another slot may have shrunk the block since this one was opened.
  int64_t in_block = static_cast<int64_t>(mem_block_size(e.block)) - s.position;
  if (available > in_block) available = in_block;
  if (available <= 0) return 0;
  // The end of the file shortens the read: at size 1000 and position 900, a request for 512 bytes
  // returns 100, and the next one returns 0.
  int32_t n = count < available ? count : static_cast<int32_t>(available);
  std::memcpy(buffer, static_cast<char*>(e.block) + s.position, static_cast<size_t>(n));
  s.position += n;
  return n;
}

int32_t memory_write(slot& s, const void* buffer, int32_t count) {
  if (!s.writable) return 0;
  // In append mode each write goes to the end, whatever an earlier seek has set.
  if (s.append) s.position = s.size;
  if (s.position + count > INT32_MAX) return 0;
  member_entry e = entry_load(s.entry);
  int64_t real = mem_block_size(e.block);
  // Another slot's close may have trimmed the block below the capacity remembered here; without
  // this correction the copy could run past the block's end.
  if (s.capacity > real) s.capacity = static_cast<int32_t>(real);
  if (s.capacity - s.position < count) {
    int64_t capacity = grown_capacity(s.capacity, s.position, count);
    e.block = mem_realloc(e.block, static_cast<size_t>(capacity));  // growth is zero-filled
    // The moved block must be stored at once, because other slots find it only through the entry.
    // The entry's size stays as it was until memory_close.
    entry_store(s.entry, e);
    s.capacity = static_cast<int32_t>(capacity);
  }
  std::memcpy(static_cast<char*>(e.block) + s.position, buffer, static_cast<size_t>(count));
  s.position += count;
  if (s.position > s.size) s.size = static_cast<int32_t>(s.position);
  return count;
}

int64_t memory_seek(slot& s, int64_t offset, int origin) {
  int64_t target = origin == 1 ? s.position + offset : origin == 2 ? s.size + offset : offset;
  if (target < 0) target = 0;
  // Only a writable slot may go past the end: at size 100, an offset of 50 from the end gives 100
  // for a reader and 150 for a writer. A later write there leaves a gap of zeros, as new block
  // space is zero-filled.
  if (!s.writable && target > s.size) target = s.size;
  if (target > INT32_MAX) target = INT32_MAX;
  s.position = target;
  return target;
}

void memory_close(slot& s) {
  if (!s.writable) return;
  member_entry e = entry_load(s.entry);
  // The spare capacity is released here, so the block matches the size stored below. An empty file
  // keeps its block as it is.
  if (s.size > 0) e.block = mem_realloc(e.block, static_cast<size_t>(s.size));
  e.kind = s.kind;
  e.start = s.start;
  e.size = s.size;
  e.reserved = s.reserved;
  std::memcpy(e.key, s.key, 4);
  entry_store(s.entry, e);
}

}  // namespace vfile_detail

using namespace vfile_detail;

// Returns the path of the file that now holds the data, or null on failure. With ask -1 no
// question is put and a differing disk file is backed up first; 0 keeps the disk file and drops
// the memory file; a positive value asks; a lower negative value replaces without this question.
const char* vfile_commit(const char* path, int ask) {
  wait_for_background_write();
  if (!path) return nullptr;
  std::string canonical = canonical_string(nullptr, path);
  bool found;
  int position = directory_find(canonical.c_str(), &found);
  uint32_t item = found ? directory_item(position) : 0;
  if (item == 0 || entry_load(item).kind != VF_KIND_MEMORY) return ask == -1 ? nullptr : scratch_copy(canonical);

  std::string disk = existing_disk_file(canonical);
  if (!disk.empty() && !entry_load(item).replaces_disk) {
    if (ask == -1) {
      // Equal contents need neither a backup nor a write, and the memory file stays in the
      // directory.
      if (vfile_same_as_disk(canonical.c_str())) return scratch_copy(canonical);
      if (!make_backup_file(canonical.c_str())) return nullptr;
    } else if (ask == 0 || (ask > 0 && !ask_yes_no(message_text(MSG_REPLACE_DISK_FILE)))) {
      drop_memory_file(canonical);
      return scratch_copy(canonical);
    } else {
      // Replacing it, as prepare_file_for_write would remove it.
      close_loaded_run_of(canonical);
      if (!may_replace_disk_file(disk, ask)) {
        report_numbered(LEVEL_RECOVER, MSG_CANNOT_REMOVE, canonical.c_str());
        return nullptr;
      }
    }
  }

  std::string written = canonical;
  int out = disk_create(canonical);
  // When the file cannot be created in its own folder, its bare name is tried in the default
  // folder: "/a/b/x.dat" becomes "x.dat" in the model's folder, or in the current directory if
  // there is no model folder. With ask -1 this fallback is not tried.
  if (out < 0 && ask != -1) {
    size_t cut = canonical.find_last_of('/');
    std::string in_default = canonical_string(nullptr, canonical.substr(cut + 1).c_str());
    if (in_default != canonical) {
      std::string there = existing_disk_file(in_default);
      if (!there.empty() && (ask == 0 || !ask_yes_no(message_text(MSG_REPLACE_DISK_FILE))))
        return scratch_copy(in_default);  // the file there stays; so does the memory file
      if (there.empty() || may_replace_disk_file(there, ask)) out = disk_create(in_default);
      written = in_default;
    }
  }
  if (out < 0) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return nullptr;
  }

  // Copy in 512-byte blocks; the memory file goes only once the disk file is
  // complete under its name.
  // (A question's window work may have dropped the memory file meanwhile.)
  position = directory_find(canonical.c_str(), &found);
  item = found ? directory_item(position) : 0;
  if (item == 0 || entry_load(item).kind != VF_KIND_MEMORY) {
    disk_abandon(*slot_get(out));
    slot_free(out);
    return nullptr;
  }
  bool ok = true;
  int in = memory_open(item, VF_RDONLY);
  char buffer[COPY_BLOCK_BYTES];
  for (;;) {
    int32_t n = memory_read(*slot_get(in), buffer, COPY_BLOCK_BYTES);
    if (n <= 0) break;
    if (disk_write(*slot_get(out), buffer, n) != n) {
      ok = false;
      break;
    }
  }
  slot_free(in);
  if (ok)
    ok = disk_close(*slot_get(out));
  else
    disk_abandon(*slot_get(out));
  slot_free(out);
  // On failure the memory file is still in the directory, so its data is kept and the commit can
  // be repeated.
  if (!ok) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_WRITE, written.c_str());
    return nullptr;
  }
  drop_memory_file(canonical);
  return scratch_copy(written);
}

const char* vfile_disk_path(const char* path, int commit) {
  wait_for_background_write();
  if (!path) return nullptr;
  std::string canonical = canonical_string(nullptr, path);
  if (commit) {
    bool found;
    int position = directory_find(canonical.c_str(), &found);
    if (found && entry_load(directory_item(position)).kind == VF_KIND_MEMORY) {
      // The nonzero flag is also passed on as the commit's ask value. If the commit fails, the
      // canonical path is still returned, so a result does not prove that the file was written.
      if (const char* written = vfile_commit(canonical.c_str(), commit)) return written;
    }
  }
  return scratch_copy(canonical);
}

// A value of 0 or more selects one directory position, -2 discards all memory files, and other
// negative values write them all. Returns the number written, or -1 without a directory or when
// the chosen position holds no memory file.
int vfile_flush_memory_files(int which) {
  wait_for_background_write();
  table* t = table_if_exists();
  if (!t) return -1;
  std::vector<int> positions;
  if (which >= 0) {
    uint32_t item = directory_item(which);
    if (item == 0 || entry_load(item).kind != VF_KIND_MEMORY) return -1;
    positions.push_back(which);
  } else {
    // The order is from last to first because removing an entry shifts those behind it: after
    // position 2 is removed, 0 and 1 are still right.
    for (int position = static_cast<int>(t->sorted.size()) - 1; position >= 0; --position)
      positions.push_back(position);
  }
  int written = 0;
  std::vector<std::string> failed;
  for (int position : positions) {
    uint32_t item = directory_item(position);
    if (item == 0) continue;
    member_entry e = entry_load(item);
    if (e.kind != VF_KIND_MEMORY) continue;
    std::string path = entry_path(item);
    int run = loaded_run_of(path);
    // The run lets go of its file before the entry is removed or replaced, and afterwards re-opens
    // it under the same path, from disk or, after a failed write, from memory.
    suspend_run(run);
    if (which == -2) {
      directory_remove_at(position);
      if (run >= 0 && vfile_links.close_loaded_run) vfile_links.close_loaded_run(run);
      continue;
    }
    if (write_to_disk(path, e)) {
      directory_remove_at(position);
      ++written;
    } else {
      failed.push_back(path);  // the memory file stays, the run reads it again
    }
    resume_run(run, path);
  }
  // Messages come only after the loop, when the collected positions are no longer needed.
  for (const std::string& path : failed) report_numbered(LEVEL_RECOVER, MSG_CANNOT_WRITE, path.c_str());
  return written;
}

// Returns 1 for a complete copy, 0 for a failure and -1 when both names are the same file. Without
// a target name the data goes to target_slot, which stays open for the caller.
int vfile_copy(const char* source, const char* target, int target_slot) {
  wait_for_background_write();
  if (!source) return 0;
  std::string from = canonical_string(nullptr, source);
  std::string to = target ? canonical_string(nullptr, target) : std::string();
  if (target && name_compare(from.c_str(), to.c_str()) == 0) return -1;
  int in = vfile_open(from.c_str(), VF_RDONLY | VF_BINARY);
  if (in < 0) return 0;
  int out = target ? vfile_create(to.c_str(), 0) : target_slot;
  if (out < 0) {
    vfile_close(in);
    return 0;
  }
  bool at_end = false;
  char buffer[COPY_BLOCK_BYTES];
  for (;;) {
    int32_t n = vfile_read(in, buffer, COPY_BLOCK_BYTES);
    if (n <= 0) {
      at_end = true;
      break;
    }
    if (vfile_write(out, buffer, n) != n) break;
  }
  bool closed = true;
  if (target) {
    slot* s = slot_get(out);
    if (!at_end && s && s->kind == VF_KIND_DISK) {
      disk_abandon(*s);  // a short copy never replaces the old file
      slot_free(out);
    } else {
      // The close is part of the result, since a disk file gets its final name only there.
      closed = vfile_close(out) == 1;
    }
  }
  vfile_close(in);
  return at_end && closed ? 1 : 0;
}

int vfile_same_as_disk(const char* path) {
  wait_for_background_write();
  if (!path) return 0;
  std::string canonical = canonical_string(nullptr, path);
  // The same name is opened twice: through the layer, which can find a memory file, and directly
  // on disk.
  int virtual_file = vfile_open(canonical.c_str(), VF_RDONLY | VF_BINARY);
  int disk = disk_open(canonical, VF_RDONLY, 0);
  bool same = virtual_file >= 0 && disk >= 0;
  // Seeking to the end gives the sizes, so files of different length are told apart without
  // reading; both must then be rewound before the comparison.
  if (same) same = vfile_seek(virtual_file, 0, 2) == vfile_seek(disk, 0, 2);
  if (same) same = vfile_seek(virtual_file, 0, 0) == 0 && vfile_seek(disk, 0, 0) == 0;
  char a[COPY_BLOCK_BYTES], b[COPY_BLOCK_BYTES];
  while (same) {
    int32_t n = vfile_read(virtual_file, a, COPY_BLOCK_BYTES);
    int32_t m = vfile_read(disk, b, COPY_BLOCK_BYTES);
    if (n != m || std::memcmp(a, b, static_cast<size_t>(n)) != 0) same = false;
    if (n <= 0) break;
  }
  if (virtual_file >= 0) vfile_close(virtual_file);
  if (disk >= 0) vfile_close(disk);
  return same ? 1 : 0;
}
