#pragma once
// Win32 file handles: kernel objects (CloseHandle closes them) over POSIX
// file descriptors, on the layer's path rules. Sharing is enforced among
// the handles of this process (one table; other processes are not seen):
// an open that the share modes of the handles already open refuse fails
// with ERROR_SHARING_VIOLATION, as does DeleteFileW of a file open without
// FILE_SHARE_DELETE. Each handle has its own position. A file without any
// write bit is read-only for every user (as GetFileAttributesW says), so
// opening it for writing fails with ERROR_ACCESS_DENIED.
#include "platform/win32/files.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with
// ERROR_ALREADY_EXISTS as the last error; CREATE_NEW on one fails with
// ERROR_FILE_EXISTS. A folder opens only with FILE_FLAG_BACKUP_SEMANTICS
// (for its times). FILE_ATTRIBUTE_READONLY makes a new file without write
// bits; FILE_FLAG_DELETE_ON_CLOSE removes the file when the handle closes.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags_and_attributes, HANDLE template_file);
// TRUE with *read 0 at the end of the file. `overlapped` must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, void* overlapped);
// The new position's low half (the high half in *high when given).
// INVALID_SET_FILE_POINTER with a last error on failure, with NO_ERROR
// when that is the real low half.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD high);
// Cuts or extends the file at the handle's position.
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Times are 100 ns units since 1601-01-01 UTC. The creation time is the
// birth time where the file system keeps one, else the last write time;
// SetFileTime cannot change it. Null (or zero) times are left as they are.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* access, FILETIME* write);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* access, const FILETIME* write);
