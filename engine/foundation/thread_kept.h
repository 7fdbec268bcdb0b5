// Scratch kept per thread between calls, in a form that lets the engine
// library unload. A C++ thread_local object with a destructor pins the shared
// library that defines it for the rest of the process (the runtime keeps it
// loaded until every thread's copy is destroyed), so a host that closes the
// engine and binds it again would find the old engine, state and all. A POSIX
// key pins nothing: it is deleted when the library unloads, with the calling
// thread's copy. Copies of other threads still alive then are let go unfreed,
// as their destructors may no longer be called once the code is gone.
#pragma once

#include <pthread.h>

template <class T>
class thread_kept {
 public:
  thread_kept() { made_ = pthread_key_create(&key_, &destroy) == 0; }
  ~thread_kept() {
    delete fallback_;
    if (!made_) return;
    destroy(pthread_getspecific(key_));
    pthread_key_delete(key_);
  }
  thread_kept(const thread_kept&) = delete;
  thread_kept& operator=(const thread_kept&) = delete;

  // The calling thread's copy, made on first use.
  T& get() {
    if (!made_) {
      // The process ran out of keys: one copy for every thread, as the engine
      // runs its set-up on one thread at a time.
      if (!fallback_) fallback_ = new T();
      return *fallback_;
    }
    if (void* held = pthread_getspecific(key_)) return *static_cast<T*>(held);
    T* fresh = new T();
    pthread_setspecific(key_, fresh);
    return *fresh;
  }

 private:
  static void destroy(void* held) { delete static_cast<T*>(held); }

  pthread_key_t key_{};
  bool made_ = false;
  T* fallback_ = nullptr;
};
