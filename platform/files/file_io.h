#pragma once
// Whole-file reading, and replacing a file safely: the new contents go to a
// temporary name in the same folder, which is then renamed over the old one,
// so a crash never leaves a half-written file in its place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads a native path: a regular file only. False (errno set) when it
// cannot be read, and for a FIFO, device or folder (without waiting on it).
// A file of more than `max_bytes` is not read (errno EFBIG); its size then
// goes to `size` when given.
bool plat_read_file(const std::string& native_path, std::string& bytes, uint64_t max_bytes = UINT64_MAX,
                    uint64_t* size = nullptr);
// Reads exactly `size` bytes from an open descriptor into `buffer`, going on
// after reads a signal interrupted; false when the file ends or fails first.
bool plat_read_exactly(int fd, void* buffer, size_t size);
// Writes `bytes` to a native path through a temporary file and rename. A new
// file gets `mode` (less the umask); a replaced file keeps its own mode.
bool plat_write_file_replacing(const std::string& native_path, std::string_view bytes,
                               int mode = 0644);
// The same written a piece at a time: begin opens the temporary (false,
// errno set, when it cannot), each write adds to it (a failed write removes
// it), commit renames it over the file and abandon removes it.
struct plat_replacing_file {
  int fd = -1;
  std::string temp;
  std::string path;
};
bool plat_begin_replacing(plat_replacing_file& file, const std::string& native_path, int mode = 0644);
bool plat_write_replacing(plat_replacing_file& file, std::string_view bytes);
bool plat_commit_replacing(plat_replacing_file& file);
void plat_abandon_replacing(plat_replacing_file& file);
// Removes what writers killed mid-write left behind: the files of `folder`
// named `prefix` + PID + "-" + number whose process no longer exists. Files
// of live processes (this one too) and every other name stay.
void plat_remove_stale_temporaries(const std::string& folder, const std::string& prefix);
// Creates a native folder and its missing parents; the ones it creates get
// `mode`. True when the folder exists afterwards.
bool plat_make_folders(const std::string& native_path, int mode = 0700);
