#pragma once
// A file's identity as the file system sees it at one moment: the same
// stamp read later means the file was neither replaced nor written since.

#include <sys/stat.h>

struct file_stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};

  bool read(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    modified = st.st_mtim;
    return true;
  }
  bool operator==(const file_stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};
