// Threads and synchronisation objects, and messages sent across threads.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/tests/window_test_log.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"

namespace {

// Exercises waits, thread handles and cross-thread messages with small worker functions. A test
// keeps the shared data on its own stack and passes its address to CreateThread, so it must wait
// for the worker to end before it returns. Events and waits on the thread handle order the two
// sides, and what a worker wrote is read only after such a wait. Where both sides own windows,
// each must go on answering sends while it waits in one of its own.
struct mutex_holder {
  HANDLE mutex;
  HANDLE taken;
  HANDLE release;
};

// Takes the mutex, reports that through taken, and keeps it until release is set. The release has
// to happen on this thread, as only the owner may do it. The 5 becomes the thread's exit code.
DWORD hold_mutex(LPVOID p) {
  auto* h = static_cast<mutex_holder*>(p);
  WaitForSingleObject(h->mutex, INFINITE);
  SetEvent(h->taken);
  WaitForSingleObject(h->release, INFINITE);
  ReleaseMutex(h->mutex);
  return 5;
}

TEST(ThreadSync, TimedMutexTimesOutThenTheWaiterGoesOnWithoutIt) {
  mutex_holder h{CreateMutexW(nullptr, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                 CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE worker = CreateThread(nullptr, 0, hold_mutex, &h, 0, nullptr);
  // Without this wait the test might get the mutex first, and the time-out below would not be
  // certain.
  ASSERT_EQ(WaitForSingleObject(h.taken, INFINITE), WAIT_OBJECT_0);
  // The owner keeps it: a short wait times out and the caller "draws anyway".
  EXPECT_EQ(WaitForSingleObject(h.mutex, 5), WAIT_TIMEOUT);
  // The wait that timed out gave no ownership, so this thread has nothing to release.
  EXPECT_FALSE(ReleaseMutex(h.mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  SetEvent(h.release);
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(worker, &code));
  EXPECT_EQ(code, 5u);
  // Released: now it is ours, recursively.
  EXPECT_EQ(WaitForSingleObject(h.mutex, 0), WAIT_OBJECT_0);
  // The owner's count is now two: two releases succeed and the third, at zero, fails.
  EXPECT_EQ(WaitForSingleObject(h.mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(h.mutex));
  EXPECT_TRUE(ReleaseMutex(h.mutex));
  EXPECT_FALSE(ReleaseMutex(h.mutex));
  for (HANDLE x : {worker, h.mutex, h.taken, h.release}) EXPECT_TRUE(CloseHandle(x));
}

struct waiter {
  HANDLE event;
  std::atomic<int>* woken;
};

// Counts before it returns, so once the thread handle is signalled its increment has been made.
DWORD wait_once(LPVOID p) {
  auto* w = static_cast<waiter*>(p);
  if (WaitForSingleObject(w->event, INFINITE) == WAIT_OBJECT_0) ++*w->woken;
  return 0;
}

TEST(ThreadSync, AnAutoResetEventWakesOneWaiter) {
  std::atomic<int> woken{0};
  waiter w{CreateEventW(nullptr, FALSE, FALSE, nullptr), &woken};
  HANDLE threads[2] = {CreateThread(nullptr, 0, wait_once, &w, 0, nullptr),
                       CreateThread(nullptr, 0, wait_once, &w, 0, nullptr)};
  // It does not matter whether the threads are waiting yet: the event stays set until one wait
  // takes it.
  SetEvent(w.event);
  // Exactly one of the two finishes; the other still waits.
  DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
  ASSERT_LT(first, WAIT_OBJECT_0 + 2);
  EXPECT_EQ(woken.load(), 1);
  // first - WAIT_OBJECT_0 is the index of the finished thread, so 1 minus it is the other one:
  // index 0 gives threads[1].
  EXPECT_EQ(WaitForSingleObject(threads[1 - (first - WAIT_OBJECT_0)], 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(w.event, 0), WAIT_TIMEOUT);  // the set was used up
  SetEvent(w.event);
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(woken.load(), 2);
  // A manual-reset event stays set.
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  for (HANDLE x : {threads[0], threads[1], w.event, manual}) CloseHandle(x);
}

DWORD report_id(LPVOID p) {
  *static_cast<DWORD*>(p) = GetCurrentThreadId();
  return 9;
}

TEST(ThreadSync, SuspendedStartAndClosedHandles) {
  DWORD seen = 0, id = 0;
  HANDLE t = CreateThread(nullptr, 0, report_id, &seen, CREATE_SUSPENDED, &id);
  ASSERT_TRUE(t);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  // A suspended thread has not ended, so it has no exit code of its own yet.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  // The answer is the suspend count from before the call: 1 means suspended once, and running now.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(seen, id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(t));
  // A closed handle fails cleanly, however it is used.
  EXPECT_FALSE(CloseHandle(t));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
  // ResumeThread reports failure as all bits set, since 0 is a valid earlier count.
  EXPECT_EQ(ResumeThread(t), 0xFFFFFFFFu);
  EXPECT_FALSE(SetEvent(t));
  // A named event is refused here; the events the other tests use have no name.
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"Global\\named"), nullptr);
}

TEST(ThreadSync, CriticalSectionsAndInterlocked) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // recursive
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
  // Increment and decrement answer the new value, the others the old one. v goes 5, 6, 1, 7, stays
  // 7 because the compare with 1 fails, then 10 and 9.
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedExchange(&v, 1), 6);
  EXPECT_EQ(InterlockedCompareExchange(&v, 7, 1), 1);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 1), 7);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 7);
  EXPECT_EQ(InterlockedDecrement(&v), 9);
}

struct sender {
  HWND target;
  LRESULT answer = 0;
  DWORD worker_thread = 0;
};

// The send returns only when the window procedure has answered, so the quit message is posted
// after the answer is stored. Posted first, it could end the test's loop while the send still
// needed it.
DWORD send_from_worker(LPVOID p) {
  auto* s = static_cast<sender*>(p);
  s->worker_thread = GetCurrentThreadId();
  s->answer = SendMessageW(s->target, WM_USER + 7, 2, 3);
  PostMessageW(s->target, WM_USER + 8, 0, 0);
  return 0;
}

TEST(ThreadSync, SendMessageFromAWorkerWhileTheUiThreadPumps) {
  using namespace window_test;
  register_class(u"LogWnd");
  HWND dlg = make("dlg", WS_POPUP, RECT{0, 0, 10, 10});
  DWORD handled_on = 0;
  hook() = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_USER + 7) {
      handled_on = GetCurrentThreadId();
      // With 2 and 3 sent this gives 23; swapped parameters would give 32.
      return LRESULT(w * 10 + l);
    }
    if (m == WM_USER + 8) PostQuitMessage(0);
    return std::nullopt;
  };
  sender s{dlg};
  HANDLE worker = CreateThread(nullptr, 0, send_from_worker, &s, 0, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(s.answer, 23);
  EXPECT_EQ(handled_on, GetCurrentThreadId());  // the window's own thread ran its procedure
  EXPECT_EQ(GetWindowThreadProcessId(dlg, nullptr), GetCurrentThreadId());
  CloseHandle(worker);
  hook() = nullptr;
  DestroyWindow(dlg);
}

// The test sets ui before the thread starts; the worker sets worker_window, which the test may
// read only once ready is set.
struct ping_pong {
  HWND ui;
  HWND worker_window = nullptr;
  HANDLE ready;
};

LRESULT worker_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    // Answering needs the UI thread, which is itself waiting in a send.
    auto* p = reinterpret_cast<ping_pong*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // With w = 20 the UI window answers 40, and 41 goes back to the first sender.
    return SendMessageW(p->ui, WM_USER + 2, w, 0) + 1;
  }
  if (m == WM_USER + 3) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

DWORD worker_loop(LPVOID param) {
  auto* p = static_cast<ping_pong*>(param);
  WNDCLASSW wc{0, worker_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"WorkerWnd"};
  RegisterClassW(&wc);
  // The window has to be created on this thread, because messages for it go to the queue of the
  // thread that made it.
  p->worker_window = CreateWindowExW(0, u"WorkerWnd", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // worker_proc reads this pointer at the first WM_USER + 1, so it must be stored before ready
  // lets the test send.
  SetWindowLongPtrW(p->worker_window, GWLP_USERDATA, LONG_PTR(p));
  SetEvent(p->ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  DestroyWindow(p->worker_window);
  return 0;
}

TEST(ThreadSync, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  using namespace window_test;
  HWND ui = make("ui", WS_POPUP, RECT{0, 0, 10, 10});
  hook() = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 2) return LRESULT(w * 2);
    return std::nullopt;
  };
  ping_pong p{ui, nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE worker = CreateThread(nullptr, 0, worker_loop, &p, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(p.ready, INFINITE), WAIT_OBJECT_0);
  // While it waits here, this thread must still run its own window's procedure for WM_USER + 2;
  // otherwise both threads would wait for good.
  EXPECT_EQ(SendMessageW(p.worker_window, WM_USER + 1, 20, 0), 41);
  DWORD_PTR result = 0;
  // The return value only tells that the send was answered within 3000 ms; the answer is in
  // result: 5 * 2 + 1 = 11.
  EXPECT_EQ(SendMessageTimeoutW(p.worker_window, WM_USER + 1, 5, 0, SMTO_NORMAL, 3000, &result), 1);
  EXPECT_EQ(result, 11u);
  // PostQuitMessage ends the loop of the thread that calls it, so the worker is asked by message
  // to call it itself.
  PostMessageW(p.worker_window, WM_USER + 3, 0, 0);
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(p.worker_window));
  CloseHandle(worker);
  CloseHandle(p.ready);
  hook() = nullptr;
  DestroyWindow(ui);
}

}  // namespace
