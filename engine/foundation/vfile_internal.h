#pragma once
// Inside the virtual file layer: the table, the member directory and the
// helpers that the layer's files share. Not for use outside vfile*.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/foundation/vfile.h"

namespace vfile_detail {

// The memory a held file's bytes gather in (see vfile_background.cpp): a
// large block is backed by huge pages where the system gives them, so that
// touching it first costs one fault for every 2 MB instead of one for every
// 4 KB page (on a busy machine hundreds of those cost more than a re-run).
void* room_allocate(size_t bytes);
void room_free(void* block) noexcept;
template <class T>
struct room_allocator {
  using value_type = T;
  room_allocator() = default;
  template <class U>
  room_allocator(const room_allocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(room_allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t) noexcept { room_free(p); }
  // Bytes a room grows by are left as they are, not cleared: a file's
  // bytes are written over them (and what must read as zero is cleared
  // where it is needed), and clearing megabytes first doubled the cost.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <class U>
  bool operator==(const room_allocator<U>&) const { return true; }
};
using room_bytes = std::vector<uint8_t, room_allocator<uint8_t>>;

// A directory entry, as loaded from (and stored to) its item of the directory
// handle block. The item holds these fields followed by the NUL-terminated
// canonical path.
struct member_entry {
  int32_t kind = 0;      // VF_KIND_MEMBER or VF_KIND_MEMORY
  int32_t start = 0;     // member: offset of its first byte in the container
  int32_t size = 0;      // bytes
  int32_t reserved = 0;  // member: copied from the container's entry
  void* block = nullptr; // memory file: its block (mem_calloc), owned by the entry
  uint8_t key[4] = {0, 0, 0, 0};  // member: the scrambling key of its bytes
  uint8_t primary = 0;
  // Memory file made by vfile_create while a disk file of its path existed:
  // that disk file is the old version this memory file replaces (the layer
  // no longer deletes it when the memory file is made), so committing does
  // not treat it as a different file that is in the way.
  uint8_t replaces_disk = 0;
};

// A disk file read in order through a buffer (vfile_open_streamed): every
// byte read from the descriptor goes to the sink once, as it comes.
struct read_stream {
  read_stream() = default;
  read_stream(const read_stream&) = delete;
  read_stream& operator=(const read_stream&) = delete;
  ~read_stream();
  int fd = -1;
  int64_t size = 0;          // the size when opened: nothing beyond is read
  int64_t position = 0;      // where the next read of the slot starts
  int64_t taken = 0;         // bytes read from the descriptor, in order
  int64_t buffer_start = 0;  // the file offset of buffer[0]
  int32_t buffer_fill = 0;
  // Bytes before the buffer were read again, past the sink: what the sink
  // saw is then not all that was read.
  bool reread = false;
  vfile_stream_sink sink = nullptr;
  void* sink_context = nullptr;
  std::unique_ptr<uint8_t[]> buffer;
};

// Kind of a slot whose file went away while it was open (its memory file
// dropped, its container unmounted): reads give 0, seeks -1, close frees it.
constexpr int KIND_DETACHED = -1;

struct slot {
  bool in_use = false;
  int32_t kind = 0;
  int32_t start = 0;
  int32_t size = 0;
  int32_t reserved = 0;
  uint8_t key[4] = {0, 0, 0, 0};
  uint32_t entry = 0;     // directory item of a member or memory file
  int32_t capacity = 0;   // memory file opened for writing
  int64_t position = 0;   // member and memory file
  bool writable = false;
  bool append = false;
  int fd = -1;            // disk file's own descriptor (members read the container's)
  // A disk file made by vfile_create: `fd` is open on `temp_path`, which
  // vfile_close renames to `target_path`.
  std::string temp_path;
  std::string target_path;
  // A disk file made while writes go to the background (vfile_background_writes):
  // its bytes gather here, `position` is where the next write goes, and
  // closing hands them to the background writer, which makes the temporary
  // file beside `temp_beside` (no descriptor is open meanwhile).
  bool held = false;
  room_bytes held_bytes;
  uint64_t held_serial = 0;  // names the file to vfile_closed_bytes
  std::string temp_beside;
  // A disk file read in order (vfile_open_streamed); read-only.
  std::unique_ptr<read_stream> stream;
};

struct table {
  handle_block directory = 0;    // item block of the entries
  std::vector<uint32_t> sorted;  // entry items in path order (name_compare)
  std::vector<slot> slots;
  int container_fd = -1;
  int64_t container_bytes = 0;
};

constexpr size_t SLOT_GROWTH = 10;
constexpr size_t DIRECTORY_GROWTH = 10;
constexpr int32_t MEMORY_FILE_FIRST_CAPACITY = 8192;
constexpr int32_t COPY_BLOCK_BYTES = 512;
// Paths longer than this are refused (the platform's limit; never cut).
constexpr size_t PATH_LIMIT = 4095;

// The table, or null when none exists yet; table_get creates it.
table* table_if_exists();
table& table_get();
void table_drop();

// ---- the directory ----
// Position of `path` in the sorted references; on a miss the insertion
// position, with *found false.
int directory_find(const char* path, bool* found);
// The item at a directory position, 0 when out of range.
uint32_t directory_item(int position);
// vfile_add_member: the entry of `path`, made when missing, with its primary
// flag and path set. 0 when the path is too long.
uint32_t directory_add(const std::string& path, int primary);
member_entry entry_load(uint32_t item);
void entry_store(uint32_t item, const member_entry& entry);
// The entry's path, copied (the block may move when it grows).
std::string entry_path(uint32_t item);
// Removes the entry at a position: a memory file's block is freed, and every
// open slot of that entry is detached.
void directory_remove_at(int position);
// Drops every entry of one kind (unmounting drops the members).
void directory_remove_kind(int kind);

// ---- slots ----
int slot_take();
slot* slot_get(int index);
// Takes a slot for directory entry `item`, its fields copied from the entry
// and its position at 0; returns the slot's index.
int slot_take_for_entry(uint32_t item, int kind);
void slot_free(int index);
// Detaches every open slot of an entry.
void slots_detach_entry(uint32_t item);

// ---- files written in the background (vfile_background.cpp) ----
// Whether a file made now is held in memory, and the room its bytes gather in
// with the serial that names the new file.
bool holding_writes();
room_bytes take_held_room(uint64_t* serial);
int32_t held_read(slot& s, void* buffer, int32_t count);
int32_t held_write(slot& s, const void* buffer, int32_t count);
int64_t held_seek(slot& s, int64_t offset, int origin);
int held_set_size(slot& s, int64_t size);
// The next `count` bytes of a held file at its position, for the caller to
// fill; the position moves past them.
uint8_t* held_place(slot& s, int64_t count);
// A held file abandoned: its bytes go back to the layer's rooms.
void held_forget(slot& s);
// Hands the slot's bytes, descriptor and names to the background writer (the
// slot keeps none of them), in place of a version of the same name still
// waiting its turn. True; a writer that cannot be started writes them at
// once, and the result is that write's.
bool held_close(slot& s);
// Waits until every file handed to the background writer is in place.
extern bool background_write_running;
void join_background_writer();
inline void wait_for_background_write() {
  if (background_write_running) join_background_writer();
}

// ---- paths ----
std::string canonical_string(const char* base, const char* name);
char* scratch_copy(const std::string& text);
// Native path of an existing disk file (not a folder), empty when none.
std::string existing_disk_file(const std::string& canonical);
bool disk_file_exists(const std::string& canonical);
// Extension test through the engine's extension table.
int file_type_of(const std::string& path, int default_type);
// The name with ".qdf" when it has no extension (add_standard_extension).
std::string with_run_extension(const std::string& name);

// ---- disk files ----
int disk_open(const std::string& canonical, int mode, int direct);
int32_t stream_read(slot& s, void* buffer, int32_t count);
int64_t stream_seek(slot& s, int64_t offset, int origin);
// A new disk file slot for `canonical` under a temporary name. -1 on failure.
int disk_create(const std::string& canonical);
int32_t disk_read(slot& s, void* buffer, int32_t count);
int32_t disk_write(slot& s, const void* buffer, int32_t count);
// Closes the descriptor; a created file is renamed over its target. False
// when either fails (the temporary file is then removed).
bool disk_close(slot& s);
// Closes a created disk file without renaming it (its temporary file goes).
void disk_abandon(slot& s);
// Read-only in the Windows sense: no owner write permission, or not writable.
bool is_read_only(const std::string& native);
// Whether an existing disk file may be replaced: a read-only one is made
// writable first, without asking when ask <= 0, else after question 564.
bool may_replace_disk_file(const std::string& native, int ask);
// Opens a temporary file beside `native_target`: its descriptor (-1 on
// failure) and its path. A replaced file's mode is kept (made owner-writable).
int temp_file_beside(const std::string& native_target, std::string& temp_path);
// The path a finished temporary file is renamed to: a symbolic link is
// followed so that the file it names is replaced, not the link.
std::string replacement_target(const std::string& native_target);

// ---- files being replaced, loaded runs ----
// prepare_file_for_write without removing the disk file: closes a loaded run
// of the path, drops its directory entry, and tells whether an existing disk
// file may be replaced (see may_replace_disk_file).
bool prepare_path_for_replacing(const std::string& canonical, int ask);
int loaded_run_of(const std::string& canonical);

// ---- memory files ----
int memory_open(uint32_t item, int mode);
int memory_create(const std::string& canonical, bool replaces_disk);
int32_t memory_read(slot& s, void* buffer, int32_t count);
int32_t memory_write(slot& s, const void* buffer, int32_t count);
int64_t memory_seek(slot& s, int64_t offset, int origin);
void memory_close(slot& s);

// ---- container members ----
int32_t member_read(slot& s, void* buffer, int32_t count);
int64_t member_seek(slot& s, int64_t offset, int origin);
void container_close();

// ---- messages of the layer ----
constexpr int MSG_REPLACE_DISK_FILE = 559;
constexpr int MSG_CANNOT_REMOVE = 560;
constexpr int MSG_CANNOT_CREATE = 561;
constexpr int MSG_CANNOT_WRITE = 562;
constexpr int MSG_READ_ONLY = 564;
constexpr int MSG_REPLACE_RUN_FILE = 565;
constexpr int MSG_RUN_IN_CONTAINER = 566;
constexpr int MSG_RUN_NOT_WRITABLE = 567;
constexpr int MSG_CHOOSE_RUN_FILE = 568;
constexpr int MSG_CONTAINER_FAILED = 574;
constexpr int MSG_DETAIL_TOO_SHORT = 581;
constexpr int MSG_DETAIL_SIGNATURE = 582;
constexpr int MSG_DETAIL_DIRECTORY_DAMAGED = 583;
constexpr int MSG_DETAIL_VERSION = 584;
constexpr int MSG_DETAIL_DIRECTORY_INCOMPLETE = 585;
constexpr int MSG_DETAIL_MARKER = 586;
constexpr int MSG_DETAIL_KIND = 587;
constexpr int MSG_DETAIL_CONTENTS_DAMAGED = 589;
constexpr int MSG_DETAIL_CHECK_WORD = 590;
constexpr int MSG_ASK_PASSWORD = 591;
constexpr int MSG_DETAIL_PASSWORD = 592;
constexpr int MSG_DETAIL_BYTE_ORDER = 593;

}  // namespace vfile_detail
