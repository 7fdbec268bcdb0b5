#pragma once
// Threads and synchronisation objects: threads with a suspended start,
// events (manual and auto reset), recursive mutexes owned by a thread,
// critical sections, waits, interlocked operations and thread ids. Kernel
// objects are handles into one table with a generation count, so a closed
// handle fails cleanly. Time-outs of waits are real time (they wait for
// other threads); the injectable clock drives only messages, timers, Sleep
// and GetTickCount. TerminateThread is not offered: stop a worker
// cooperatively and join it.
#include <atomic>
#include <cstdint>

#include "platform/time/clock.h"
#include "platform/win32/types.h"

using HANDLE = void*;
using LPHANDLE = HANDLE*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_ABANDONED_0 = WAIT_ABANDONED;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 0x00000103;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

// Threads. The handle stays valid (and GetExitCodeThread answers) until
// CloseHandle; a thread still running when its last handle closes runs on
// detached.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id);
// Returns the previous suspend count (1 starts a suspended thread), or
// 0xFFFFFFFF on a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
DWORD GetCurrentProcessId();

// Events and mutexes (unnamed only: a name is refused with
// ERROR_INVALID_PARAMETER, as nothing here shares objects between processes).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
// ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE object);

// WAIT_OBJECT_0 (+ index), WAIT_ABANDONED(+ index) for a mutex whose owner
// ended without releasing it, WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE object, DWORD timeout_ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL wait_all, DWORD timeout_ms);

// Critical sections: recursive, owned by one thread.
struct CRITICAL_SECTION {
  void* impl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Interlocked operations on 32-bit values; they return the new value
// (Increment, Decrement) or the old one (Exchange, CompareExchange, Add).
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);
