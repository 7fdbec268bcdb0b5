// The own run: a read slot kept on the file this process wrote, from before
// the file was renamed into place, so no other writer can come in between.
#include "engine/simulation/run_own.h"

#include <string>

#include "engine/foundation/text_names.h"
#include "engine/foundation/run_file_format.h"
#include "engine/foundation/vfile.h"

namespace {

struct own_run_record {
  std::string wanted;  // the canonical path asked for, until it is written
  std::string path;    // the path written
  int fd = -1;         // a descriptor on the file written there
};

own_run_record& own() {
  static own_run_record record;
  return record;
}

}  // namespace

void own_run_named(const char* run_name) {
  forget_own_run();
  own().wanted = run_name && *run_name ? run_file_path(run_name) : "";
}

bool own_run_wanted(const char* path) {
  return path && !own().wanted.empty() && name_compare(own().wanted.c_str(), path) == 0;
}

void keep_own_run(const char* path, int fd) {
  forget_own_run();
  own().path = path ? path : "";
  own().fd = fd;
}

int own_run_reopen(const char* path) {
  const own_run_record& r = own();
  if (r.fd < 0 || !path || name_compare(r.path.c_str(), path) != 0) return -1;
  return vfile_open_descriptor(r.fd);
}

void own_run_replaced(const char* path) {
  own_run_record& r = own();
  if (r.fd < 0 || !path || name_compare(r.path.c_str(), path) != 0) return;
  vfile_release_descriptor(r.fd);
  r.fd = -1;
  r.path.clear();
}

void forget_own_run() {
  own_run_record& r = own();
  vfile_release_descriptor(r.fd);
  r = own_run_record{};
}
