#pragma once
// The virtual file layer's background writer held at its first file until
// the test lets it go, noting the name of every file it writes. A close that
// waited for the writer would never come back to let it go: after a long
// while the writer goes on by itself, and the test tells that it did.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/vfile.h"

namespace vfile_test {

class held_background_writer {
 public:
  held_background_writer() {
    current() = this;
    vfile_background_writer_starts = &starts;
  }
  ~held_background_writer() {
    let_go();
    vfile_wait_background(1);
    vfile_background_writer_starts = nullptr;
    current() = nullptr;
  }
  held_background_writer(const held_background_writer&) = delete;
  held_background_writer& operator=(const held_background_writer&) = delete;

  // Returns once the writer holds a file.
  void wait_until_holding() {
    std::unique_lock<std::mutex> held(lock_);
    changed_.wait(held, [&] { return !written_.empty(); });
  }
  void let_go() {
    {
      std::lock_guard<std::mutex> held(lock_);
      holding_ = false;
    }
    changed_.notify_all();
  }
  std::vector<std::string> written() {
    std::lock_guard<std::mutex> held(lock_);
    return written_;
  }
  bool went_on_by_itself() {
    std::lock_guard<std::mutex> held(lock_);
    return went_on_by_itself_;
  }

 private:
  static held_background_writer*& current() {
    static held_background_writer* writer = nullptr;
    return writer;
  }
  static void starts(const char* target) {
    held_background_writer& w = *current();
    std::unique_lock<std::mutex> held(w.lock_);
    w.written_.push_back(std::filesystem::path(target).filename().string());
    w.changed_.notify_all();
    if (!w.changed_.wait_for(held, std::chrono::seconds(30), [&] { return !w.holding_; }))
      w.went_on_by_itself_ = true;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool holding_ = true;
  bool went_on_by_itself_ = false;
  std::vector<std::string> written_;
};

}  // namespace vfile_test
