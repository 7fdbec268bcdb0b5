#pragma once
// Compound files (structured storage): a tree of storages and streams in
// one file, read and written through libgsf's MS-OLE reader and writer.
//
// The whole tree is a working copy in memory. Storages list their entries
// and streams read their bytes from the source file only when first opened;
// what is never opened is copied from the source at save time, so a save
// leaves untouched sub-storages exactly as they were. Saving writes a new
// file under a temporary name and renames it over the old one.
//
// Names are UTF-16, at most 31 units (the format's limit; libgsf would
// silently store longer names as empty ones), and may not contain "/", "\",
// ":" or "!". Lookup ignores case (simple case folding); names are kept as
// written.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class compound_result {
  ok,
  not_found,   // no entry of that name (or no such file)
  exists,      // an entry of that name is already there
  bad_name,    // empty, longer than 31 units, or with a forbidden character
  wrong_kind,  // a stream where a storage was asked for, or the reverse
  read_only,   // the file was opened for reading only
  damaged,     // not a compound file, or its structure or data is broken
  io_error,    // the file could not be read or written (errno kept)
};

using compound_clsid = std::array<uint8_t, 16>;

struct compound_entry {
  std::u16string name;
  bool storage = false;
  uint64_t size = 0;  // streams: bytes; storages: 0
};

namespace plat_compound {
struct node;
struct file_state;
}  // namespace plat_compound

// An open stream. Its bytes are shared by every handle to the same stream;
// each handle has its own position.
class compound_stream {
 public:
  compound_stream() = default;
  bool valid() const { return node_ != nullptr; }
  std::u16string name() const;
  uint64_t size() const;
  uint64_t tell() const { return pos_; }
  // origin 0 start, 1 current, 2 end; a position before the start fails.
  // Past the end is allowed: a write there fills the gap with zeros.
  bool seek(int64_t offset, int origin = 0);
  // Bytes read (0 at the end).
  size_t read(void* out, size_t count);
  // read_only when the file is; else ok.
  compound_result write(const void* data, size_t count);
  compound_result set_size(uint64_t size);
  // All the stream's bytes.
  const std::vector<uint8_t>& bytes() const;

 private:
  friend class compound_storage;
  std::shared_ptr<plat_compound::node> node_;
  std::shared_ptr<plat_compound::file_state> file_;
  uint64_t pos_ = 0;
};

class compound_storage {
 public:
  compound_storage() = default;
  bool valid() const { return node_ != nullptr; }
  std::u16string name() const;
  // The entries in the file's order, new ones at the end. damaged when the
  // source's directory cannot be read.
  compound_result entries(std::vector<compound_entry>& out);
  compound_result open_storage(std::u16string_view name, compound_storage& out);
  compound_result open_stream(std::u16string_view name, compound_stream& out);
  // `replace`: an existing entry of that name (either kind) is removed
  // first; otherwise it gives `exists`.
  compound_result create_storage(std::u16string_view name, compound_storage& out, bool replace = false);
  compound_result create_stream(std::u16string_view name, compound_stream& out, bool replace = false);
  compound_result remove(std::u16string_view name);
  compound_result rename(std::u16string_view from, std::u16string_view to);
  compound_clsid clsid() const;
  compound_result set_clsid(const compound_clsid& id);
  // Copies every entry of this storage into `target` (replacing entries of
  // the same names), as the storage's own bytes.
  compound_result copy_to(compound_storage& target);

 private:
  friend class compound_file;
  std::shared_ptr<plat_compound::node> node_;
  std::shared_ptr<plat_compound::file_state> file_;
};

class compound_file {
 public:
  compound_file() = default;
  // A new, empty file that save() writes to `path` (nothing is written
  // before). An empty path makes a file that only saves to memory or
  // through save_as.
  static compound_file create(std::string_view path);
  // Opens `path` (platform path rules). With `want_write`, a file that
  // cannot be written (or whose folder cannot) is opened read-only
  // instead: read_only() tells.
  static compound_result open(std::string_view path, bool want_write, compound_file& out);
  // Opens a copy of a memory block, read-write (save_to_memory gives it back).
  static compound_result open_memory(const void* data, size_t size, compound_file& out);

  bool valid() const { return file_ != nullptr; }
  bool read_only() const;
  const std::string& path() const;
  compound_storage root();
  // Writes the tree to the file's path through a temporary name and rename.
  compound_result save();
  // Writes to another path (same rules); the file then belongs to that path
  // and becomes writable.
  compound_result save_as(std::string_view path);
  compound_result save_to_memory(std::vector<uint8_t>& out);

 private:
  std::shared_ptr<plat_compound::file_state> file_;
};

// True when `name` can name an entry: 1-31 UTF-16 units without "/", "\",
// ":" or "!".
bool plat_compound_name_ok(std::u16string_view name);
