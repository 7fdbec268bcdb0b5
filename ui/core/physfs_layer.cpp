// The package file layer (see physfs_layer.h).
#include "ui/core/physfs_layer.h"

#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"

namespace {

// Wraps PhysFS for callers that use UTF-16: names are converted to UTF-8 on the way in, and
// returned strings are copied out as UTF-16. Names inside the search path are only converted,
// while real folders and archives also pass through the platform's path rules. Blocks handed to
// callers come from the allocator chosen here and must go back through this layer's free
// functions. Opening a file needs the library started and something mounted, and writing also
// needs a write folder.
const PHYSFS_Allocator& allocator() {
  // Before the library starts it has no allocator: the C one, as it uses.
  static PHYSFS_Allocator fallback{nullptr, nullptr,
                                   [](PHYSFS_uint64 n) -> void* { return std::malloc(size_t(n)); },
                                   [](void* p, PHYSFS_uint64 n) -> void* { return std::realloc(p, size_t(n)); },
                                   [](void* p) { std::free(p); }};
  const PHYSFS_Allocator* a = PHYSFS_getAllocator();
  return a ? *a : fallback;
}

// A path inside the search path, as the library wants it: UTF-8.
std::string name_of(const char16_t* wide) { return wide ? plat_utf16_to_utf8(wide) : std::string(); }

// A real folder or archive: the layer's path rules, then UTF-8.
std::string native_of(const char16_t* wide) {
  if (!wide) return {};
  const std::string path = plat_utf16_to_utf8(wide);
  const std::string native = plat_native_path(path);
  // An empty answer from the path rules keeps the converted path, so the library still gets a name
  // to try.
  return native.empty() ? path : native;
}

char16_t* wide_copy(const char* utf8) {
  if (!utf8) return nullptr;
  const std::u16string w = plat_utf8_to_utf16(utf8);
  // The extra unit holds the terminating zero that memcpy copies along with the text.
  auto* out = static_cast<char16_t*>(allocator().Malloc((w.size() + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  std::memcpy(out, w.c_str(), (w.size() + 1) * sizeof(char16_t));
  return out;
}

bool stat_of(const char16_t* name, PHYSFS_Stat& st) {
  return name && PHYSFS_stat(name_of(name).c_str(), &st) != 0;
}

}  // namespace

int UCODE_PHYSFS_init(const char16_t* argv0) {
  const std::string a = name_of(argv0);
  // name_of turns null into an empty string, so null is passed on separately to keep the two cases
  // apart for the library.
  return PHYSFS_init(argv0 ? a.c_str() : nullptr);
}

int UCODE_PHYSFS_deinit() { return PHYSFS_deinit(); }

int UCODE_PHYSFS_mount(const char16_t* folder_or_archive, const char16_t* mount_point, int append) {
  if (!folder_or_archive) return 0;
  const std::string point = name_of(mount_point);
  // A null mount point means the root of the search path to PhysFS.
  return PHYSFS_mount(native_of(folder_or_archive).c_str(), mount_point ? point.c_str() : nullptr, append);
}

int UCODE_PHYSFS_setWriteDir(const char16_t* folder) {
  const std::string native = native_of(folder);
  // Null is passed through on purpose: PhysFS then has no write folder and refuses writes.
  return PHYSFS_setWriteDir(folder ? native.c_str() : nullptr);
}

char16_t* UCODE_PHYSFS_getMountPoint(const char16_t* folder_or_archive) {
  if (!folder_or_archive) return nullptr;
  // The library's own string must not be freed by callers, so they get a copy to release with
  // UCODE_PHYSFS_free.
  return wide_copy(PHYSFS_getMountPoint(native_of(folder_or_archive).c_str()));
}

int UCODE_PHYSFS_exists(const char16_t* name) { return name && PHYSFS_exists(name_of(name).c_str()); }

int UCODE_PHYSFS_isDirectory(const char16_t* name) {
  PHYSFS_Stat st;
  return stat_of(name, st) && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

int64_t UCODE_PHYSFS_getLastModTime(const char16_t* name) {
  PHYSFS_Stat st;
  // -1 stands for a null name or an entry that cannot be examined.
  return stat_of(name, st) ? st.modtime : -1;
}

char16_t** UCODE_PHYSFS_enumerateFiles(const char16_t* folder) {
  char** names = PHYSFS_enumerateFiles(name_of(folder).c_str());
  if (!names) return nullptr;
  size_t count = 0;
  while (names[count]) ++count;
  // One slot more than the names, for the null that ends the list and that UCODE_PHYSFS_freeList
  // and callers stop at.
  auto** out = static_cast<char16_t**>(allocator().Malloc((count + 1) * sizeof(char16_t*)));
  if (out) {
    for (size_t i = 0; i < count; ++i) out[i] = wide_copy(names[i]);
    out[count] = nullptr;
  }
  // The library's list is released whether or not the wide one could be allocated.
  PHYSFS_freeList(names);
  return out;
}

void UCODE_PHYSFS_freeList(void* list) {
  if (!list) return;
  // The strings go first, because the array holding their addresses is needed to find them.
  for (void** p = static_cast<void**>(list); *p; ++p) allocator().Free(*p);
  allocator().Free(list);
}

void UCODE_PHYSFS_free(void* block) {
  if (block) allocator().Free(block);
}

PHYSFS_File* UCODE_PHYSFS_openRead(const char16_t* name) {
  return name ? PHYSFS_openRead(name_of(name).c_str()) : nullptr;
}

PHYSFS_File* UCODE_PHYSFS_openWrite(const char16_t* name) {
  return name ? PHYSFS_openWrite(name_of(name).c_str()) : nullptr;
}

int UCODE_PHYSFS_close(PHYSFS_File* file) { return file ? PHYSFS_close(file) : 0; }

int64_t UCODE_PHYSFS_read(PHYSFS_File* file, void* buffer, uint32_t object_size, uint32_t count) {
  // A null file is an error, -1; a missing buffer or a zero object size reads nothing, 0, which
  // also keeps the division below from dividing by zero.
  if (!file || !buffer || object_size == 0) return file ? 0 : -1;
  const PHYSFS_sint64 got = PHYSFS_readBytes(file, buffer, PHYSFS_uint64(object_size) * count);
  // Counts whole objects as fread does: 22 bytes read with an object size of 4 give 5. The product
  // above is formed in 64 bits, so two large 32-bit values cannot overflow it.
  return got < 0 ? -1 : got / object_size;
}

int64_t UCODE_PHYSFS_write(PHYSFS_File* file, const void* buffer, uint32_t object_size, uint32_t count) {
  if (!file || !buffer || object_size == 0) return file ? 0 : -1;
  const PHYSFS_sint64 put = PHYSFS_writeBytes(file, buffer, PHYSFS_uint64(object_size) * count);
  return put < 0 ? -1 : put / object_size;
}

int64_t UCODE_PHYSFS_fileLength(PHYSFS_File* file) { return file ? PHYSFS_fileLength(file) : -1; }

int64_t UCODE_PHYSFS_GetFileSize(const char16_t* name) {
  if (!UCODE_PHYSFS_exists(name)) return 0;
  PHYSFS_File* f = UCODE_PHYSFS_openRead(name);
  if (!f) return 0;
  const int64_t length = PHYSFS_fileLength(f);
  PHYSFS_close(f);
  // A length the library cannot tell, -1, becomes 0, so 0 may mean missing, unreadable, empty or
  // unknown.
  return length < 0 ? 0 : length;
}

int64_t UCODE_PHYSFS_ExtractFileToMemory(const char16_t* name, void** buffer, uint64_t capacity) {
  if (!buffer || !UCODE_PHYSFS_exists(name)) return 0;
  PHYSFS_File* f = UCODE_PHYSFS_openRead(name);
  if (!f) return 0;
  const int64_t length = PHYSFS_fileLength(f);
  // An empty or unknown length ends here, before the cast to unsigned could turn -1 into a huge
  // size. Capacity counts only for a caller's own buffer, which must hold the whole file.
  if (length <= 0 || (*buffer && uint64_t(length) > capacity)) {
    PHYSFS_close(f);
    return 0;
  }
  void* target = *buffer;
  if (!target) {
    target = allocator().Malloc(PHYSFS_uint64(length));
    if (!target) {
      PHYSFS_close(f);
      return 0;
    }
    *buffer = target;
  }
  // A block allocated above already belongs to the caller, even if this read fails. No terminating
  // zero is added, and the returned count may be less than the length.
  const PHYSFS_sint64 got = PHYSFS_readBytes(f, target, PHYSFS_uint64(length));
  PHYSFS_close(f);
  return got < 0 ? 0 : got;
}

int UCODE_PHYSFS_FreeFileMemoryBuffer(void** buffer) {
  if (!buffer) return 0;
  // Only the block is released; *buffer keeps its old address, so the caller must not use it
  // again.
  UCODE_PHYSFS_free(*buffer);
  return 1;
}

int UCODE_PHYSFS_ExtractFile(const char16_t* source, const char16_t* target) {
  // Copied a piece at a time: an entry of any size needs only this buffer.
  if (!UCODE_PHYSFS_exists(source)) return 0;
  PHYSFS_File* in = UCODE_PHYSFS_openRead(source);
  if (!in) return 0;
  const PHYSFS_sint64 length = PHYSFS_fileLength(in);
  // PhysFS resolves the target inside the write folder. An empty source or one of unknown length
  // creates no target and gives 0.
  PHYSFS_File* out = length > 0 ? UCODE_PHYSFS_openWrite(target) : nullptr;
  int result = out ? 1 : 0;
  std::vector<char> piece(size_t(1) << 16);
  PHYSFS_uint64 left = length > 0 ? PHYSFS_uint64(length) : 0;
  while (out && left > 0) {
    // Each read is capped by what is left of the stated length: 150000 bytes go in pieces of
    // 65536, 65536 and 18928.
    const PHYSFS_sint64 got = PHYSFS_readBytes(in, piece.data(), std::min<PHYSFS_uint64>(left, piece.size()));
    if (got <= 0) break;
    if (PHYSFS_writeBytes(out, piece.data(), PHYSFS_uint64(got)) != got) break;
    left -= PHYSFS_uint64(got);
  }
  if (out) PHYSFS_close(out);
  PHYSFS_close(in);
  return result;
}
