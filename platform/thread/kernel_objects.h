#pragma once
// The table of kernel objects (threads, events, mutexes) behind HANDLE
// values: 32-bit ids with a generation count. One mutex and one condition
// variable serve every object, so a wait on several objects sees any change.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/win32/thread.h"

namespace plat_kernel {

// A file search (FindFirstFileW) is a kernel object too, so its handle is
// never taken for another's; only FindClose closes it.
// An open file (CreateFileW) is one too; its payload closes it.
// A started program (CreateProcessW) is signalled when it has ended.
enum class object_kind { thread, event, mutex, file_search, file, process };

struct object {
  object_kind kind = object_kind::event;
  bool signalled = false;  // threads: ended; events: set
  bool manual_reset = false;
  DWORD suspended = 0;
  DWORD thread_id = 0;
  DWORD exit_code = 0;
  DWORD owner = 0;  // mutexes: owning thread and recursion count
  DWORD count = 0;
  bool abandoned = false;
  std::shared_ptr<void> payload;  // the kind's own data (a file search's entries)
};

std::mutex& kernel_mutex();
std::condition_variable& kernel_changed();
// With the kernel mutex held where named _locked.
HANDLE add_object(std::shared_ptr<object> obj);
object* find_locked(HANDLE h, object_kind kind);
std::shared_ptr<object> find_any_locked(HANDLE h);
// Closes the object if it is of `kind`; false (ERROR_INVALID_HANDLE) if not.
bool close_object(HANDLE h, object_kind kind);
// Releases the mutexes a finished thread still owns (they become abandoned).
void thread_ended_locked(DWORD thread_id);

}  // namespace plat_kernel
