#pragma once
// A kept run's name held by the one delvosim-run that makes it. The runner
// prints its table and draws its tools from the run file it wrote, read
// back by name: a second runner writing a run of the same name in between
// would have the first print the second's numbers as its own. So a runner
// holds the name from before its run until it ends, and another asking for
// it meanwhile is refused, told which process holds it.
//
// The hold is an abstract socket named after the run file (its folder's
// real path and its name without extension, as the engine gives it the
// run-file extension), bound by the holder: it goes with the process
// however that ends, leaves nothing on disk, and is seen by every process
// of the machine's network namespace. A name bound by another user is not
// taken for a hold (nobody else can refuse the user's runs).
#include <string>

class run_name_lock {
 public:
  run_name_lock() = default;
  ~run_name_lock();
  run_name_lock(const run_name_lock&) = delete;
  run_name_lock& operator=(const run_name_lock&) = delete;

  // Holds the run file of `run` (a run name as the engine takes it:
  // relative ones against `model`'s folder). False when another process
  // of this user holds it; `holder` is then its process id (0 unknown).
  bool take(const std::string& run, const std::string& model, int* holder);

 private:
  int fd_ = -1;
};
