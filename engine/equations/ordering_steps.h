#pragma once
// The ordering's walk goes as deep as the equations chain: a chain of
// 300,000 equations, each using the one before, is an item inside an item
// 300,000 deep. Each visit of the walk is therefore a coroutine (an
// `ordering_step`): a visit that orders another awaits it, and the driver
// (`ordering_run`) resumes the innermost visit from a stack of its own on
// the heap. The machine's stack holds one visit at a time however deep the
// walk goes, and the visits run in the same order as calls would. (The
// first levels of a sweep's walk of whole variables, where most walks end,
// are plain calls: whole_visit in ordering_walk.cpp.)
//
// An awaited step hands its frame to the driver, which destroys it when it
// is done, so a failure deep inside unwinds the frames one by one from the
// innermost, never through a chain of destructors.
#include <coroutine>
#include <cstddef>
#include <exception>

struct ordering_step {
  struct promise_type {
    bool result = true;
    std::exception_ptr failure;
    ordering_step get_return_object() {
      return ordering_step{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_value(bool value) { result = value; }
    void unhandled_exception() { failure = std::current_exception(); }
    // Frames come from free lists kept by size: the walk makes and ends a
    // frame at every visit.
    static void* operator new(size_t bytes);
    static void operator delete(void* frame, size_t bytes);
  };
  using handle = std::coroutine_handle<promise_type>;

  explicit ordering_step(handle h) : frame(h) {}
  ordering_step(ordering_step&& other) noexcept : frame(other.frame) { other.frame = {}; }
  ordering_step(const ordering_step&) = delete;
  ordering_step& operator=(const ordering_step&) = delete;
  ~ordering_step() {
    if (frame) frame.destroy();
  }

  // Awaited: the frame goes to the driver, which runs it next; the await
  // gives its result.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>);
  bool await_resume();

  handle frame;
};

// Runs a step, and every step it awaits, to its end; gives its result. A
// failure inside is thrown from here once every frame is gone.
bool ordering_run(ordering_step step);
