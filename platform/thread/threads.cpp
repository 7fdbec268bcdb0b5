// Threads: a worker runs on a std::thread; the handle keeps its state (exit
// code, suspended start) until it is closed. Thread ids are the kernel's.
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/thread/kernel_objects.h"
#include "platform/win32/error.h"

using namespace plat_kernel;

// Starts threads whose state lives in a kernel object shared by the handle and the worker.
// CreateThread registers the object, starts the worker and waits until it has published its id;
// the worker then waits for a suspend count of 0, runs the start routine and records the result.
// ResumeThread and the queries reach the same object through the handle, under the kernel mutex.
DWORD GetCurrentThreadId() {
  thread_local DWORD id = DWORD(syscall(SYS_gettid));
  return id;
}

DWORD GetCurrentProcessId() { return DWORD(getpid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<object>();
  obj->kind = object_kind::thread;
  obj->suspended = (flags & CREATE_SUSPENDED) ? 1 : 0;
  obj->exit_code = STILL_ACTIVE;
  HANDLE h = add_object(obj);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The captured reference lets the worker record its result even after the handle was closed.
  std::thread worker([obj, start, parameter] {
    {
      std::unique_lock<std::mutex> lk(kernel_mutex());
      obj->thread_id = GetCurrentThreadId();
      kernel_changed().notify_all();
      kernel_changed().wait(lk, [&] { return obj->suspended == 0; });
    }
    DWORD code = 0;
    try {
      code = start(parameter);
    } catch (...) {
      code = DWORD(-1);  // an exception never leaves a worker
    }
    std::lock_guard<std::mutex> g(kernel_mutex());
    obj->exit_code = code;
    obj->signalled = true;
    // Runs before the notification and under the same lock, so woken waiters find the exit code,
    // the end signal and the freed mutexes together.
    thread_ended_locked(obj->thread_id);
    kernel_changed().notify_all();
  });
  {
    std::unique_lock<std::mutex> lk(kernel_mutex());
    // The worker publishes its id before it waits on suspended, so this wait ends for a suspended
    // thread too.
    kernel_changed().wait(lk, [&] { return obj->thread_id != 0; });
    if (thread_id) *thread_id = obj->thread_id;
  }
  worker.detach();
  return h;
}

DWORD ResumeThread(HANDLE thread) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(thread, object_kind::thread);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFF;
  }
  DWORD previous = obj->suspended;
  // A thread created suspended goes from 1 to 0 here and the call returns 1; a running one stays
  // at 0 and returns 0.
  if (obj->suspended > 0 && --obj->suspended == 0) kernel_changed().notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(thread, object_kind::thread);
  if (!obj || !exit_code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exit_code = obj->exit_code;
  return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(thread, object_kind::thread);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return obj->thread_id;
}
