#pragma once
// Global memory blocks: movable blocks named by 32-bit ids (generation and
// slot, as the other handles), so that an id stored in a 32-bit word or
// passed as decimal text finds the block again. Every block is movable,
// also one allocated with GMEM_FIXED; GlobalLock gives its address, which
// stays valid until the last GlobalUnlock (a locked block never moves).
#include "platform/win32/types.h"

using HGLOBAL = void*;
using HLOCAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

// Null (ERROR_NOT_ENOUGH_MEMORY) when the block cannot be had or is 2 GiB
// or larger. A block of 0 bytes is allowed.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's address (null for a stale id: ERROR_INVALID_HANDLE); counts
// locks up to 255.
LPVOID GlobalLock(HGLOBAL block);
// TRUE while locks remain; FALSE with NO_ERROR when the last one goes, and
// FALSE with ERROR_NOT_LOCKED for a block that was not locked.
BOOL GlobalUnlock(HGLOBAL block);
// The size asked for; 0 for a stale id.
size_t GlobalSize(HGLOBAL block);
// The lock count in the low byte.
UINT GlobalFlags(HGLOBAL block);
// The id of the block whose address (from GlobalLock) is `address`.
HGLOBAL GlobalHandle(LPCVOID address);
// Null on success; the id itself when it is stale.
HGLOBAL GlobalFree(HGLOBAL block);
// Keeps the contents up to the smaller size; what is added is zero. A locked block grows only with GMEM_MOVEABLE (its address then
// changes), as on Windows; GMEM_MODIFY changes only the flags.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);

constexpr DWORD ERROR_NOT_LOCKED = 158;
