/*
 * Resolves a path to its native form, reads it under a size cap, and sorts failure into missing,
 * which leaves the refusal text empty, or refused, which explains itself.
 */
#include "platform/files/named_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"

named_read plat_read_named_file(std::string_view path, std::string& bytes, uint64_t cap, std::string* refusal,
                                std::string_view kind) {
  bytes.clear();
  if (refusal) refusal->clear();
  const std::string native = plat_native_path(path);
  uint64_t size = 0;
  if (!native.empty() && plat_read_file(native, bytes, cap, &size)) return named_read::read;
  // Saved before later calls can change errno; an unresolved path counts as missing whatever the
  // cause, even one too long.
  const int error = native.empty() ? ENOENT : errno;
  if (error == ENOENT || error == ENOTDIR) {
    errno = error;
    return named_read::missing;
  }
  if (refusal) {
    // The message keeps the caller's spelling, not the resolved path: "Lists\a.txt" shows as
    // "Lists/a.txt".
    std::string shown(path);
    for (char& c : shown)
      if (c == '\\') c = '/';
    std::string why;
    if (error == EFBIG)
      why = "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " a " +
            std::string(kind) + " may hold";
    else if (error == EINVAL || error == EISDIR)
      why = "it is not a regular file";
    else
      why = std::strerror(error);
    *refusal = "The " + std::string(kind) + " " + shown + " was not read: " + why + ".";
  }
  // Building the message may have changed errno.
  errno = error;
  return named_read::refused;
}
