#pragma once
// Writers that replace a file by renaming a new one over it (pictures, runs,
// saves, settings, exports) ask here first: a rename over a device or a FIFO
// would put a regular file in its place, which as the administrator
// destroys a system device. A regular file, a link or nothing is replaced by
// the rename; a character device or FIFO the user named is written in place
// and stays what it is; anything else (a folder, a block device, a socket)
// is refused.
#include <cstddef>
#include <string>

enum class replace_kind {
  rename,    // nothing there, a regular file or a link: the rename replaces it
  in_place,  // a character device or FIFO: written into, never replaced
  refused,   // a folder, a block device, a socket
};
replace_kind plat_replace_kind(const std::string& native);

// Writes `size` bytes into the device or FIFO at `native` without creating
// or truncating anything. A FIFO nobody reads fails at once (ENXIO) rather
// than waiting for a reader. False with errno set.
bool plat_write_in_place(const std::string& native, const void* data, size_t size);

// Writes the bytes of the file `from` into the device or FIFO at `target`
// as above; `from` stays.
bool plat_write_file_in_place(const std::string& from, const std::string& target);

// Puts the finished file `temp` in the place of `target` as the kinds above
// say; `temp` is gone afterwards, whatever happened. False with errno set
// (EISDIR for what is refused).
bool plat_replace_with(const std::string& temp, const std::string& target);
