// The driver of the ordering's steps and the free lists of their frames.
#include "engine/equations/ordering_steps.h"

#include <new>
#include <vector>

namespace {

// The ordering runs one at a time (its context is one), so its driver and
// frames need no guard; a driver started inside a step (a walk of its own)
// stands in for the outer one until it ends.
struct step_driver {
  std::vector<ordering_step::handle> frames;  // the innermost last
  bool last_result = true;
};
step_driver* current_driver = nullptr;
// The stack of the outermost driver, kept between runs: the ordering runs
// once for every variable it starts from, and a fresh stack each time was
// an allocation and a free per variable.
// A deep walk's stack goes back to the heap.
std::vector<ordering_step::handle> spare_frames;
void keep_frames(const step_driver* outer, step_driver& driver) {
  if (!outer && driver.frames.capacity() <= 4096) driver.frames.swap(spare_frames);
}

// The walk's coroutines have a handful of frame sizes. A free list keeps at
// most FRAMES_KEPT frames of one size: a deep chain's frames go back to the
// heap once it is ordered.
constexpr int SIZES = 8;
constexpr size_t FRAMES_KEPT = 4096;
struct free_frame {
  free_frame* next;
};
struct frame_list {
  size_t bytes = 0;
  size_t count = 0;
  free_frame* head = nullptr;
};
// The frames kept go back to the heap when the library is unloaded (or the
// program ends): nothing else would reach them then.
struct kept_frames {
  frame_list lists[SIZES];
  ~kept_frames() {
    for (frame_list& list : lists)
      while (free_frame* frame = list.head) {
        list.head = frame->next;
        ::operator delete(frame);
      }
  }
};
kept_frames frame_lists;

frame_list* list_for(size_t bytes) {
  for (frame_list& list : frame_lists.lists) {
    if (list.bytes == bytes) return &list;
    if (list.bytes == 0) {
      list.bytes = bytes;
      return &list;
    }
  }
  return nullptr;
}

}  // namespace

void* ordering_step::promise_type::operator new(size_t bytes) {
  frame_list* list = list_for(bytes);
  if (list && list->head) {
    free_frame* frame = list->head;
    list->head = frame->next;
    --list->count;
    return frame;
  }
  return ::operator new(bytes);
}

void ordering_step::promise_type::operator delete(void* frame, size_t bytes) {
  frame_list* list = list_for(bytes);
  if (!list || list->count >= FRAMES_KEPT) {
    ::operator delete(frame);
    return;
  }
  auto* kept = static_cast<free_frame*>(frame);
  kept->next = list->head;
  list->head = kept;
  ++list->count;
}

void ordering_step::await_suspend(std::coroutine_handle<>) {
  current_driver->frames.push_back(frame);
  frame = {};
}

bool ordering_step::await_resume() { return current_driver->last_result; }

bool ordering_run(ordering_step step) {
  step_driver driver;
  step_driver* const outer = current_driver;
  if (!outer) driver.frames.swap(spare_frames);
  current_driver = &driver;
  driver.frames.push_back(step.frame);
  step.frame = {};
  while (!driver.frames.empty()) {
    const ordering_step::handle top = driver.frames.back();
    top.resume();
    // Not done: it awaits the step now on top.
    if (!top.done()) continue;
    driver.frames.pop_back();
    std::exception_ptr failure = top.promise().failure;
    driver.last_result = top.promise().result;
    top.destroy();
    if (failure) {
      // No step catches: the failure leaves the whole walk.
      while (!driver.frames.empty()) {
        driver.frames.back().destroy();
        driver.frames.pop_back();
      }
      current_driver = outer;
      keep_frames(outer, driver);
      std::rethrow_exception(failure);
    }
  }
  current_driver = outer;
  keep_frames(outer, driver);
  return driver.last_result;
}
