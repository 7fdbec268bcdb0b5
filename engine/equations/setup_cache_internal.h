#pragma once
// Inside the records kept in the user's cache folder: what the record of a
// model's run code and the proof of a model file's checks share (the
// engine's build, the folder's key, reading a file whole).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/keyed_hash.h"
#include "platform/files/file_io.h"

namespace setup_cache_detail {

// The GNU build id of the object holding the engine (empty when it has
// none: then nothing is kept).
const std::string& build_id();

// The key of the folder's records (made, with the folder, when missing or
// unsound); false when the folder is not the user's alone.
bool folder_key(const std::string& folder, hash_key* key);

// After a record or proof was written: removes the oldest records and
// proofs of the folder (never `just_written`) while they hold more than
// `setup_cache_room` bytes, down to three quarters of it.
void trim_kept_files(const std::string& folder, const std::string& just_written);
// Marks a record or proof as used now (the trim removes the oldest first).
void mark_kept_file_used(const std::string& path);

// A regular file read whole (nothing when it cannot be). Read, not mapped:
// a file cut short by someone else while it is read must not fault. The
// room is not cleared first, it is all read into.
class whole_file {
 public:
  whole_file(const std::string& path, bool follow_links) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      const size_t size = size_t(st.st_size);
      // Words, so that a record is read as words in place.
      words_.reset(new uint32_t[(size + 3) / 4]);
      if (plat_read_exactly(fd, words_.get(), size)) size_ = size;
    }
    ::close(fd);
  }
  const uint8_t* data() const { return size_ ? reinterpret_cast<const uint8_t*>(words_.get()) : nullptr; }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint32_t[]> words_;
  size_t size_ = 0;
};

}  // namespace setup_cache_detail
