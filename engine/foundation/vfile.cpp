// The virtual file layer's handle interface: opening, creating, reading,
// writing, seeking and closing slots of the three kinds.
#include "engine/foundation/vfile.h"

#include <unistd.h>

#include <cstring>

#include "engine/foundation/vfile_internal.h"

using namespace vfile_detail;

// Gives paths integer handles and sends each later call on a handle to the disk, member or memory
// routines according to its slot's kind. Disk slots split further: streamed ones are picked out
// first, then held ones whose bytes gather in memory, and the rest use their own descriptor.
// Opening looks in the directory before the disk, so a memory file or member hides the disk file
// of its path. A replacement takes effect only through vfile_close; vfile_discard drops it.
int vfile_open(const char* path, int mode) { return vfile_open_ex(path, mode, 0); }

int vfile_open_ex(const char* path, int mode, int direct) {
  if (!path || !*path) return -1;
  wait_for_background_write();
  std::string canonical = canonical_string(nullptr, path);
  if (direct) return disk_open(canonical, mode, 1);
  bool found;
  int position = directory_find(canonical.c_str(), &found);
  if (!found) return disk_open(canonical, mode, 0);
  uint32_t item = directory_item(position);
  member_entry e = entry_load(item);
  if (e.kind == VF_KIND_MEMORY) return memory_open(item, mode);
  // Only the two access bits count: VF_RDWR | VF_BINARY is 0x8002, leaves 2 and is refused, while
  // VF_BINARY alone leaves 0 and opens.
  if (mode & 3) return -1;  // members are read-only
  int index = slot_take_for_entry(item, VF_KIND_MEMBER);
  // Members share the container's one descriptor, so vfile_close runs no disk_close for them.
  slot_get(index)->fd = table_get().container_fd;
  return index;
}

int vfile_create(const char* path, int memory) {
  if (!path || !*path) return -1;
  bool in_memory = memory_file_mode != 0 || memory != 0;
  // A file finished in the background goes out after those handed over
  // before it, so making one need not wait for them.
  if (in_memory || !holding_writes()) wait_for_background_write();
  std::string canonical = canonical_string(nullptr, path);
  if (in_memory) {
    // A memory file with content is reused: opened read-write, emptied.
    bool found;
    int position = directory_find(canonical.c_str(), &found);
    uint32_t item = found ? directory_item(position) : 0;
    if (item) {
      member_entry e = entry_load(item);
      // An empty memory file, or a member, is not reused and goes on to the replacing steps below.
      if (e.kind == VF_KIND_MEMORY && e.size > 0) {
        int index = memory_open(item, VF_RDWR);
        std::memset(e.block, 0, mem_block_size(e.block));
        slot_get(index)->size = 0;
        return index;
      }
    }
  }
  // The old file is not removed: a disk file is written under a temporary
  // name and renamed over it on close, a memory file replaces it when it is
  // committed or flushed.
  bool replaceable = prepare_path_for_replacing(canonical, 1);
  // Tested before `replaceable`: a memory file is made even when the disk path cannot be replaced
  // now.
  if (in_memory) return memory_create(canonical, disk_file_exists(canonical));
  if (!replaceable) return -1;
  return disk_create(canonical);
}

int32_t vfile_read(int index, void* buffer, int32_t count) {
  slot* s = slot_get(index);
  if (!s || !buffer || count <= 0) return 0;
  switch (s->kind) {
    case VF_KIND_DISK:
      if (s->stream) return stream_read(*s, buffer, count);
      return s->held ? held_read(*s, buffer, count) : disk_read(*s, buffer, count);
    case VF_KIND_MEMBER:
      return member_read(*s, buffer, count);
    case VF_KIND_MEMORY:
      return memory_read(*s, buffer, count);
    default:
      return 0;
  }
}

int32_t vfile_write(int index, const void* buffer, int32_t count) {
  slot* s = slot_get(index);
  // held_write adds `count` as a size_t without checking it, so a negative count must stop here.
  if (!s || !buffer || count <= 0) return 0;
  switch (s->kind) {
    case VF_KIND_DISK:
      if (s->stream) return 0;  // read-only
      return s->held ? held_write(*s, buffer, count) : disk_write(*s, buffer, count);
    case VF_KIND_MEMORY:
      return memory_write(*s, buffer, count);
    default:
      return 0;  // members and detached slots accept nothing
  }
}

int64_t vfile_seek(int index, int64_t offset, int origin) {
  slot* s = slot_get(index);
  if (!s) return -1;
  switch (s->kind) {
    case VF_KIND_DISK:
      if (s->stream) return stream_seek(*s, offset, origin);
      if (s->held) return held_seek(*s, offset, origin);
      // Any origin other than 1 or 2 counts from the beginning, the same rule held_seek follows.
      return lseek(s->fd, offset, origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET);
    case VF_KIND_MEMBER:
      return member_seek(*s, offset, origin);
    case VF_KIND_MEMORY:
      return memory_seek(*s, offset, origin);
    default:
      return -1;
  }
}

int vfile_set_size(int index, int64_t size) {
  slot* s = slot_get(index);
  if (!s || s->kind != VF_KIND_DISK || s->stream || size < 0) return -1;
  if (s->held) return held_set_size(*s, size);
  return ftruncate(s->fd, size) == 0 ? 0 : -1;
}

// A gap before the position is zeroed, the placed bytes are not: with 30 bytes held, position 50
// and count 20, bytes 30 to 49 become zero, 50 to 69 are the caller's to fill, and the position
// ends at 70.
uint8_t* vfile_place_bytes(int index, int64_t count) {
  slot* s = slot_get(index);
  if (!s || s->kind != VF_KIND_DISK || s->stream || !s->held || count < 0) return nullptr;
  return held_place(*s, count);
}

// Ask before vfile_close: held_close clears `held`, and the slot is then freed.
uint64_t vfile_background_serial(int index) {
  const slot* s = slot_get(index);
  return s && s->kind == VF_KIND_DISK && !s->stream && s->held ? s->held_serial : 0;
}

int vfile_close(int index) {
  slot* s = slot_get(index);
  if (!s) return 0;
  bool ok = true;
  if (s->kind == VF_KIND_DISK && !s->stream)
    ok = s->held ? held_close(*s) : disk_close(*s);
  else if (s->kind == VF_KIND_MEMORY)
    memory_close(*s);
  slot_free(index);
  return ok ? 1 : 0;
}

int vfile_discard(int index) {
  slot* s = slot_get(index);
  if (!s) return 0;
  // A held file has no temporary file until the writer makes one, so `held` is tested beside
  // temp_path to recognise an unfinished replacement.
  if (s->kind != VF_KIND_DISK || s->stream || (s->temp_path.empty() && !s->held)) return vfile_close(index);
  disk_abandon(*s);
  slot_free(index);
  return 1;
}

void vfile_close_all() {
  // Files already closed are still written; 0 then ends the writer and frees its spare rooms.
  vfile_wait_background(0);
  table* t = table_if_exists();
  if (!t) return;
  for (slot& s : t->slots)
    if (s.in_use && s.kind == VF_KIND_DISK) disk_abandon(s);
  directory_remove_kind(VF_KIND_MEMORY);
  directory_remove_kind(VF_KIND_MEMBER);
  container_close();
  // Last, because the slots walked above and the container's descriptor live in the table.
  table_drop();
}

int vfile_exists(const char* path, int disk_only) {
  if (!path || !*path) return VF_ABSENT;
  wait_for_background_write();
  std::string canonical = canonical_string(nullptr, path);
  if (!disk_only) {
    bool found;
    int position = directory_find(canonical.c_str(), &found);
    if (found) {
      int kind = entry_load(directory_item(position)).kind;
      if (kind == VF_KIND_MEMORY) return VF_IN_MEMORY;
      if (kind == VF_KIND_MEMBER) return VF_IN_CONTAINER;
    }
  }
  return disk_file_exists(canonical) ? VF_ON_DISK : VF_ABSENT;
}
