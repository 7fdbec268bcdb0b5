#pragma once
// The virtual file layer: every binary file the engine reads or
// writes goes through small integer handles, slots of one table. A slot is
//   kind 0  a disk file,
//   kind 1  a member of the mounted packaged container (read-only, its bytes
//           descrambled as they are read),
//   kind 3  a memory file that stands for the disk file of its path until it
//           is committed or flushed.
// Paths are UTF-8. Every function that takes a path makes it canonical first
// (canonical_path below), except utf8_access, utf8_remove_file and
// utf8_rename_file. The layer raises nothing itself: failures are results
// (-1, 0 or null), and the messages and questions named below.
//
// Files that replace other files are written under a temporary name in the
// same folder and renamed over the old file when complete (vfile_create's
// slots when they are closed, text_file_open's "w" streams when
// text_file_close closes them), so a crash never loses the old file.
#include <cstdint>

#include "engine/foundation/extension_table.h"
#include <cstdio>
#include <string>

#include "engine/foundation/container_format.h"

// Open flags (C run-time values): the two low bits give the access (0 read,
// non-zero read and write), 8 appends; the binary flag changes nothing.
constexpr int VF_RDONLY = 0;
constexpr int VF_RDWR = 2;
constexpr int VF_APPEND = 8;
constexpr int VF_BINARY = 0x8000;

// Slot kinds.
constexpr int VF_KIND_DISK = 0;
constexpr int VF_KIND_MEMBER = 1;
constexpr int VF_KIND_MEMORY = 3;

// vfile_exists results.
constexpr int VF_ABSENT = 0;
constexpr int VF_ON_DISK = 1;
constexpr int VF_IN_MEMORY = 2;
constexpr int VF_IN_CONTAINER = 3;

// File types of the extension table that the layer itself names.
constexpr int FILE_TYPE_RUN = FT_QDF;
constexpr int FILE_TYPE_MODEL = FT_QMF;
constexpr int FILE_TYPE_MODEL_TEXT = FT_MDL;
constexpr int FILE_TYPE_PACKAGED_MODEL = FT_QPM;
constexpr int FILE_TYPE_PACKAGED_DATA = FT_QPA;

// Set by FILE>MEMFILE 1, cleared by any other argument: vfile_create makes
// memory files while it is non-zero.
extern int memory_file_mode;

// ---- slots ----
// A slot, or -1. A path in the directory (member or memory file) opens that;
// any other path the disk file (which must exist). With `direct` the disk
// file's bare descriptor is returned instead, without a slot.
int vfile_open(const char* path, int mode);
int vfile_open_ex(const char* path, int mode, int direct);
// A descriptor of its own on the very file a disk slot has open (one being
// written under its temporary name included): it reads that file whatever
// is later renamed over its name, and outlives the slot and the engine's
// files until vfile_release_descriptor. -1 for any other slot, or when it
// cannot be opened.
int vfile_keep_descriptor(int index);
// A new read-only slot, with a position of its own, on the file a kept
// descriptor reads; -1 when it cannot be opened.
int vfile_open_descriptor(int fd);
void vfile_release_descriptor(int fd);
// A disk file opened for reading in order, through a buffer: what is read
// is what the disk holds as it is read, and every byte read from the disk
// can go, once and in the file's order, to a sink (a digest of what was
// parsed, whatever happens to the file meanwhile). Nothing beyond the size
// the file had when opened is read. -1 when the path names a memory file or
// a member (those are not disk files), or the file cannot be opened.
int vfile_open_streamed(const char* path);
// The size of a streamed slot's file when it was opened; -1 for any other slot.
int64_t vfile_stream_size(int slot);
using vfile_stream_sink = void (*)(const uint8_t* bytes, size_t size, void* context);
// Sends a streamed slot's bytes to `sink`: those read so far, then every
// byte as it is read. False (and no sink) when some already read are no
// longer held, or for any other slot.
bool vfile_stream_to(int slot, vfile_stream_sink sink, void* context);
// Reads the rest of a streamed slot's file (to its size when opened) for the
// sink. True when the sink then had every byte of it, in order, and every
// byte read through the slot was one it had: nothing was read twice from
// the disk. The position is left as it was.
bool vfile_stream_drain(int slot);
// The first `count` bytes of a disk file opened for reading (vfile_open),
// mapped into memory from the file itself: a page comes from the system's
// cache of the file when it is first read, and one written to stays this
// process's own. Null for any other slot, a file shorter than `count`, or
// when the mapping fails. The bytes stay until vfile_unmap_bytes, whatever
// happens to the slot; the file must not be cut short meanwhile (reading
// past its new end would end the process), so this is for the program's own
// installed files, as the libraries are.
uint8_t* vfile_map_bytes(int slot, uint64_t count);
void vfile_unmap_bytes(uint8_t* bytes, uint64_t count);
// Creates or truncates for writing: a memory file when memory_file_mode is set
// or `memory` is non-zero, else a disk file (written under a temporary name
// that vfile_close renames over the old file). -1 on failure.
int vfile_create(const char* path, int memory);
// Bytes read: 0 at the end or on failure.
int32_t vfile_read(int slot, void* buffer, int32_t count);
// Bytes written: 0 for a member or a memory file opened for reading.
int32_t vfile_write(int slot, const void* buffer, int32_t count);
// New position; origin 0 begin, 1 current, 2 end. -1 for a bad slot or one of
// unknown kind (a slot whose file was dropped or unmounted while open).
int64_t vfile_seek(int slot, int64_t offset, int origin);
// Disk files only: 0 success, -1 otherwise.
int vfile_set_size(int slot, int64_t size);
// 1 on success; 0 for a bad slot or a failed close (for a created disk file
// also a failed rename over the old file, which then stays as it was).
int vfile_close(int slot);
// Closes a slot without finishing a replacement: a disk file made by
// vfile_create is dropped (its temporary file removed) and the old file stays
// as it was. Other slots close as with vfile_close. 1, or 0 for a bad slot.
// For writers that fail half-way.
int vfile_discard(int slot);
// Frees memory files, closes the container and every slot, drops the table.
// Disk files created and still open are abandoned: their temporary files are
// removed and the old files stay.
void vfile_close_all();
// VF_ABSENT, VF_ON_DISK, or (unless disk_only) VF_IN_MEMORY, VF_IN_CONTAINER.
int vfile_exists(const char* path, int disk_only);

// ---- files finished in the background ----
// While a holder lives on the engine's thread, a disk file that vfile_create
// makes keeps its bytes in memory, and vfile_close hands them to a writer
// thread that writes them to a temporary file and renames it over the old
// one; the close returns at once with 1 (a failure is told later). Making
// such a file does not wait for the writer: the files go out in the order
// they were closed, and one that waits its turn while a newer file of its
// name is closed is dropped for it (what lies under the name is whole
// either way).
// Every other function of the layer that takes a path (opening, creating a
// file written at once, probing, removing, renaming, committing) first waits
// until every file handed over is in place, so nothing the engine does sees
// a file half-written or an older version, and a later file of the same
// name is written after them.
class vfile_background_writes {
 public:
  vfile_background_writes();
  ~vfile_background_writes();
  vfile_background_writes(const vfile_background_writes&) = delete;
  vfile_background_writes& operator=(const vfile_background_writes&) = delete;
};
// Whether a file vfile_create makes now is finished in the background.
int vfile_holding_writes();
// Waits for the files being finished in the background, if any. 1 when there
// were none or they were written; 0 when one failed since the last telling
// (the old file of its name stays as it was). `keep_room` 0 also frees the
// room kept for the next one.
int vfile_wait_background(int keep_room);
// Makes the rooms the next files gather in that the writer has not made yet,
// on the calling thread: for a caller about to hand over files one after
// another with no time between them, which would otherwise gather them in
// fresh memory. Nothing before the first file is handed over.
void vfile_make_background_rooms();
// Without waiting: 0 when a file finished in the background since the last
// call (or vfile_wait_background) failed, else 1.
int vfile_background_outcome();
// For a file being finished in the background: the next `count` bytes at its
// position, to be filled in place by the caller (every one of them, before
// the file is closed) instead of written from a copy; the position moves
// past them. They stay where they are until the next write, seek, size
// change or close of the file. Null for any other file (write it instead).
uint8_t* vfile_place_bytes(int handle, int64_t count);
// What names a file being finished in the background to vfile_closed_bytes
// once it is closed; 0 for any other file.
uint64_t vfile_background_serial(int handle);
// The whole content of the file `serial` names, as it was closed, while it is
// the last file handed to the background and no later one has been made
// (nor vfile_wait_background(0) called): the writer leaves those bytes where
// they are meanwhile, so the engine can read back what it just wrote without
// a copy of its own. Null once they may have gone; `size` gets their count.
const uint8_t* vfile_closed_bytes(uint64_t serial, int64_t* size);
// Called on the writer thread before it writes a file, with the name it goes
// to (null: nothing); tests make the disk slow with it.
extern void (*vfile_background_writer_starts)(const char* target);

// ---- memory files ----
// Writes the memory file of `path` to disk (ask: -1 no questions, keep an
// identical disk file and back a different one up; 0 keep an existing disk
// file; positive ask before replacing). The path written (scratch memory), or
// null; a failed write reports it and keeps the memory file.
const char* vfile_commit(const char* path, int ask);
// The canonical path; with a non-zero `commit` a memory file is committed
// first with that value as vfile_commit's ask.
const char* vfile_disk_path(const char* path, int commit);
// which -1: write every memory file; -2: drop them all unwritten; >= 0: write
// the entry at that directory position. Files written; -1 when there is no
// table or that position holds no memory file.
int vfile_flush_memory_files(int which);
// 1 copied, 0 failed, -1 when source and target are the same path. With a
// null target the bytes go to `slot` (which stays open).
int vfile_copy(const char* source, const char* target, int slot);
// 1 when the virtual file and the disk file have the same bytes.
int vfile_same_as_disk(const char* path);
// Directory entries (members and memory files) of file type `type` directly
// in the current directory: their names without extension, in scratch memory.
int vfile_list_members(int type, char*** out_names);

// ---- packaged containers ----
// Mounts a container: the primary member's path (scratch memory), "" for a
// data container without a model member, or null (message 574 with a detail,
// or nothing when the password question was cancelled).
const char* vfile_mount_container(const char* path, const char* password);
int vfile_unmount_container();
// The 4-byte member key of a password (an obfuscation key, see
// container_format.h), least significant byte first. Inline, so that the
// container writer of the tests derives keys with this very function.
inline void password_key(const char* password, uint8_t out[4]) {
  uint32_t h = container_password_hash(password);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(h >> (8 * i));
}

// ---- paths ----
// The canonical form of `name` (with this project's separator):
// "%VAR%" expanded at the start; relative names put after `base` (else the
// current model's folder, else the current directory); "./" dropped and
// "../" resolved lexically; every "\" made "/" and runs of separators made
// one, except a leading "//" (a network path). A new text in scratch memory.
char* canonical_path(const char* base, const char* name);
// The disk form of a path: absolute against the platform's current folder,
// "/" separators, "." and ".." resolved, every existing component spelt as it
// is on disk. Empty for a path that cannot be made.
std::string canonical_path(const char* path);

// ---- removing, backing up, probing ----
// ask: -2 only drop a memory file; -1 disk file only; 0 no questions;
// positive ask (message 564) before a read-only file is made writable.
// 1 when something was removed and the path no longer exists.
int prepare_file_for_write(const char* path, int ask);
// Whether `path` can be written (a member never, a memory file always). Asks
// message 564 for a read-only disk file and closes a loaded run using the
// file. Probes without deleting anything: an existing file is left as it is
// and a file the probe had to create is removed again.
int ensure_file_writable(const char* path);
// Gives `name` the run-file extension and makes sure it can be written,
// asking for another name when not. 0 a new file (or a memory file), 1 an
// existing file that may be replaced, -1 cancelled.
int choose_writable_run_file(std::string& name, int quiet);
// Renames `path` to `path` + ".bak" (an old backup is removed). 1 renamed.
int make_backup_file(const char* path);

// ---- stdio text files and the C run-time calls on UTF-8 paths ----
// A mode beginning with "w" writes under a temporary name; text_file_close
// renames it over the old file (close such streams only with text_file_close).
FILE* text_file_open(const char* path, const char* mode);
// 0 success, EOF on failure (the old file then stays).
int text_file_close(FILE* stream);
// access(2) on the path as given (how: 0 exists, 2 write, 4 read): 0 or -1.
int utf8_access(const char* path, int how);
// 0 removed, -1 not.
int utf8_remove_file(const char* path);
// 1 renamed; 0 when it fails or the new name exists (as the C run-time does).
int utf8_rename_file(const char* old_path, const char* new_path);

// ---- services of other parts ----
// The layer calls these parts of the engine through this table; each entry is
// null until its part installs it. Null means: no loaded runs; the file
// dialogs are cancelled.
struct vfile_services {
  // The loaded run whose run file is `path` (-1 none), closing it,
  // closing its file while its memory file is written out (its handle -2),
  // and re-opening that file for reading (0 when it cannot).
  int (*find_loaded_run)(const char* path);
  int (*close_loaded_run)(int index);
  void (*suspend_run_file)(int index);
  int (*resume_run_file)(int index, const char* path);
  // The file dialog (title, proposed name, file type) -> chosen name,
  // null or "" when cancelled.
  const char* (*file_dialog)(const char* title, const char* proposed, int file_type);
  // The save dialog: asks before replacing, and gives a bare name the
  // type's extension.
  const char* (*save_dialog)(const char* title, const char* proposed, int file_type);
};
extern vfile_services vfile_links;
// Closes the loaded run whose run file is the canonical path, if one is.
void close_loaded_run_of(const std::string& canonical);

// ---- inspection (tests and diagnostics) ----
struct vfile_slot_info {
  int kind;  // -1 for a slot of unknown kind
  int32_t size;
  int32_t capacity;
  int64_t position;
  bool writable;
};
// False for a free or bad slot.
bool vfile_inspect_slot(int slot, vfile_slot_info* out);
// Directory entries in path order (members and memory files).
int vfile_directory_count();
// The path of directory position `position` (null when out of range), and
// the byte size of a memory file's block (0 for members).
const char* vfile_directory_path(int position);
uint32_t vfile_directory_block_bytes(int position);
// True while a container is mounted.
bool vfile_container_mounted();
