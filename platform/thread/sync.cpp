// Events, mutexes, waits, critical sections and interlocked operations.
#include <chrono>
#include <vector>

#include "platform/thread/kernel_objects.h"
#include "platform/win32/error.h"

using namespace plat_kernel;

// Implements events and mutexes as entries in the kernel table, and the waits on them. Creation
// adds an object, SetEvent and ReleaseMutex change its state under the kernel mutex and wake the
// waiters, and WaitForMultipleObjects checks its objects with ready after each wake-up and takes
// them with acquire. Critical sections and interlocked operations stand apart from the table: the
// first wrap a heap-allocated recursive mutex, the second are sequentially consistent atomics.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  if (name && *name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<object>();
  obj->kind = object_kind::event;
  obj->manual_reset = manual_reset != FALSE;
  obj->signalled = initial_state != FALSE;
  HANDLE h = add_object(obj);
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

BOOL SetEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(event, object_kind::event);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  obj->signalled = true;
  // Waiters share one condition variable, so waking a single one might pick a thread that waits
  // for something else. With an auto-reset event the first waiter to acquire it clears it, and the
  // others go back to waiting.
  kernel_changed().notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(event, object_kind::event);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  obj->signalled = false;
  return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  if (name && *name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<object>();
  obj->kind = object_kind::mutex;
  if (initial_owner) {
    obj->owner = GetCurrentThreadId();
    obj->count = 1;
  }
  HANDLE h = add_object(obj);
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  std::lock_guard<std::mutex> g(kernel_mutex());
  object* obj = find_locked(mutex, object_kind::mutex);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (obj->owner != GetCurrentThreadId() || obj->count == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // A mutex taken twice has count 2: the first release leaves 1 and keeps the owner, the second
  // frees it and wakes the waiters.
  if (--obj->count == 0) {
    obj->owner = 0;
    kernel_changed().notify_all();
  }
  return TRUE;
}

namespace {

// A mutex is also ready for the thread that owns it, which makes it recursive; the other kinds
// depend on signalled alone.
bool ready(const object& o, DWORD me) {
  if (o.kind == object_kind::mutex) return o.owner == 0 || o.owner == me;
  return o.signalled;
}

// Takes a ready object; true when it was an abandoned mutex.
bool acquire(object& o, DWORD me) {
  if (o.kind == object_kind::event && !o.manual_reset) o.signalled = false;
  if (o.kind != object_kind::mutex) return false;
  o.owner = me;
  o.count++;
  bool abandoned = o.abandoned;
  o.abandoned = false;
  return abandoned;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  DWORD me = GetCurrentThreadId();
  std::unique_lock<std::mutex> lk(kernel_mutex());
  // These references keep the objects alive if another thread closes a handle during the wait.
  std::vector<std::shared_ptr<object>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto obj = find_any_locked(handles[i]);
    // A file search or an open file is not something to wait for.
    if (!obj || obj->kind == object_kind::file_search || obj->kind == object_kind::file) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(obj);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (wait_all) {
      bool all = true;
      // Nothing is taken until all are ready in one pass under the lock, so this call never holds
      // part of the set while it waits for the rest.
      for (auto& o : objects) all = all && ready(*o, me);
      if (all) {
        bool abandoned = false;
        // acquire stands first in the ||, so it still runs for the remaining objects after one was
        // found abandoned.
        for (auto& o : objects) abandoned = acquire(*o, me) || abandoned;
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      // The lowest ready index wins and is added to the result: with objects 1 and 2 ready, the
      // call returns WAIT_OBJECT_0 + 1 and leaves object 2 untouched.
      for (DWORD i = 0; i < count; ++i)
        if (ready(*objects[i], me)) return (acquire(*objects[i], me) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    if (timeout_ms == 0) return WAIT_TIMEOUT;
    if (timeout_ms == INFINITE)
      kernel_changed().wait(lk);
    else if (kernel_changed().wait_until(lk, deadline) == std::cv_status::timeout)
      timeout_ms = 0;  // one last look, then time out
  }
}

DWORD WaitForSingleObject(HANDLE object, DWORD timeout_ms) {
  return WaitForMultipleObjects(1, &object, FALSE, timeout_ms);
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (section) section->impl = new std::recursive_mutex();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  // Deleting a null pointer does nothing and impl is cleared afterwards, so a second call has no
  // effect.
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }

LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
  // On failure the builtin writes the current value into comparand; on success comparand already
  // equals the old value. Either way the old value is returned: a target of 5 with comparand 3
  // stays 5 and gives 5.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
