#pragma once
// The in-process table of open file handles with their access and share
// modes, keyed by device and inode, so that a second open (or a delete)
// that the first one does not allow is refused.
#include <sys/types.h>

#include "platform/win32/types.h"

namespace plat_share {

// Registers an open; false when an open handle of the same file refuses it.
bool add(dev_t dev, ino_t ino, DWORD access, DWORD share, const void* owner);
void remove(const void* owner);
// True when every open handle of the file shares `share_needed`
// (FILE_SHARE_* bits).
bool allows(dev_t dev, ino_t ino, DWORD share_needed);
// The same for a native path (true when it cannot be looked at).
bool path_allows(const char* native, DWORD share_needed);

// Access rights counted as reading and as writing.
constexpr DWORD read_rights = 0x80000000 | 0x10000000 | 0x0001;
constexpr DWORD write_rights = 0x40000000 | 0x10000000 | 0x0002 | 0x0004;
constexpr DWORD delete_right = 0x00010000;

}  // namespace plat_share
