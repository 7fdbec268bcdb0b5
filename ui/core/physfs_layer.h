#pragma once
// The package file layer: packages (zip archives) and folders mounted into
// one read-only search path with one write folder, over PhysicsFS, with
// wide (UTF-16, surrogate pairs included) paths and names. Folder and
// archive paths given to mount and setWriteDir follow the platform layer's
// path rules; names inside the search path use "/".
//
// Every string, list and buffer handed out is made with the library's
// allocator: free it here (UCODE_PHYSFS_free, _freeList,
// _FreeFileMemoryBuffer), never with free().
#include <cstdint>

#define DELVO_PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

struct PHYSFS_File;

DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_init(const char16_t* argv0);
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_deinit();
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_mount(const char16_t* folder_or_archive, const char16_t* mount_point, int append);
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_setWriteDir(const char16_t* folder);
DELVO_PACKAGE_EXPORT char16_t* UCODE_PHYSFS_getMountPoint(const char16_t* folder_or_archive);
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_exists(const char16_t* name);
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_isDirectory(const char16_t* name);
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_getLastModTime(const char16_t* name);
DELVO_PACKAGE_EXPORT char16_t** UCODE_PHYSFS_enumerateFiles(const char16_t* folder);
DELVO_PACKAGE_EXPORT void UCODE_PHYSFS_freeList(void* list);
DELVO_PACKAGE_EXPORT void UCODE_PHYSFS_free(void* block);
DELVO_PACKAGE_EXPORT PHYSFS_File* UCODE_PHYSFS_openRead(const char16_t* name);
DELVO_PACKAGE_EXPORT PHYSFS_File* UCODE_PHYSFS_openWrite(const char16_t* name);
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_close(PHYSFS_File* file);
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_read(PHYSFS_File* file, void* buffer, uint32_t object_size,
                                               uint32_t count);
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_write(PHYSFS_File* file, const void* buffer, uint32_t object_size,
                                                uint32_t count);
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_fileLength(PHYSFS_File* file);
// 0 when the file is missing or cannot be opened.
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_GetFileSize(const char16_t* name);
// The whole file into *buffer: a new block of exactly its length when
// *buffer is null, else the caller's block of `capacity` bytes, which must
// hold the whole file (nothing is read otherwise). The bytes read; 0 for a
// missing, empty or unopenable file, or one that does not fit.
DELVO_PACKAGE_EXPORT int64_t UCODE_PHYSFS_ExtractFileToMemory(const char16_t* name, void** buffer,
                                                              uint64_t capacity);
// 0 for a null pointer; else frees *buffer (left as it is) and answers 1.
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_FreeFileMemoryBuffer(void** buffer);
// Copies a file of the search path into the write folder; 1 when copied
// (an empty file is not: 0, and no file is made).
DELVO_PACKAGE_EXPORT int UCODE_PHYSFS_ExtractFile(const char16_t* source, const char16_t* target);
