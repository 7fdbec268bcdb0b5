#pragma once
// The engine's files behind small integer handles. This first form holds disk
// files only; packaged container members and memory files come with the
// model-file layer.
#include <cstdint>
#include <string>

// Open flags (C run-time values).
constexpr int VF_RDONLY = 0;
constexpr int VF_RDWR = 2;
constexpr int VF_APPEND = 8;
constexpr int VF_BINARY = 0x8000;

int vfile_open(const char* path, int mode);
int vfile_open_ex(const char* path, int mode, int direct);
int vfile_create(const char* path, int memory);
int32_t vfile_read(int slot, void* buffer, int32_t count);
int32_t vfile_write(int slot, const void* buffer, int32_t count);
int64_t vfile_seek(int slot, int64_t offset, int origin);
int vfile_close(int slot);
void vfile_close_all();
// 0 absent, 1 disk file.
int vfile_exists(const char* path, int disk_only);

// The one canonical form of a path: absolute (against the platform's current
// folder), separators made "/", "." and ".." resolved, and every existing
// component spelt as it is on disk. Empty for a path that cannot be made.
std::string canonical_path(const char* path);
