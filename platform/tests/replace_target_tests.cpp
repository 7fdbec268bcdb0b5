// Writers that replace a file by renaming a new one over it, given a FIFO
// where the file would be: the FIFO stays a FIFO (a rename would have put a
// regular file in its place, which over a device as the administrator
// destroys it). With a reader the bytes go into the FIFO; without one the
// write fails at once instead of waiting. A settings file, read before it
// is changed, is refused there. A folder named as the file is
// refused and stays a folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_copy.h"
#include "platform/files/file_io.h"
#include "platform/files/replace_target.h"
#include "platform/gdi/png.h"
#include "platform/profile/profile.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "tests/support/temp_dir.h"

namespace replace_target_tests {

bool is_fifo(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string read_available(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  return got;
}

struct writer_case {
  const char* what;
  std::function<bool(const std::string& target)> write;
  const char* bytes;  // what reaches a reader; nullptr: not compared (a picture)
  // False for a file that is read before it is changed (a settings file):
  // a FIFO there is refused, reader or not.
  bool written_into = true;
};

std::vector<writer_case> writers(const delvo_test::temp_dir& dir) {
  dir.write("source.txt", "copied bytes\n");
  return {
      {"a file written whole (settings, exports)",
       [](const std::string& t) { return plat_write_file_replacing(t, "whole bytes\n"); }, "whole bytes\n"},
      {"a file written piece by piece (delvosim-run's --out)",
       [](const std::string& t) {
         plat_replacing_file f;
         return plat_begin_replacing(f, t) && plat_write_replacing(f, "piece one\n") &&
                plat_write_replacing(f, "piece two\n") && plat_commit_replacing(f);
       },
       "piece one\npiece two\n"},
      {"a copy (CopyFile, the shell's copies)",
       [&dir](const std::string& t) { return plat_copy_file(dir.file("source.txt"), t, false) == 0; },
       "copied bytes\n"},
      {"a finished file moved over its target (document saves)",
       [&dir](const std::string& t) {
         dir.write("finished.tmp", "saved bytes\n");
         return MoveFileExW(plat_utf8_to_utf16(dir.file("finished.tmp")).c_str(), plat_utf8_to_utf16(t).c_str(),
                            MOVEFILE_REPLACE_EXISTING) != 0;
       },
       "saved bytes\n"},
      {"a settings file's value",
       [](const std::string& t) { return plat_write_private_profile_string("Section", "Key", "Value", t.c_str()); },
       nullptr, false},
      {"a picture",
       [](const std::string& t) {
         cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
         const bool saved = save_png(surface, t);
         cairo_surface_destroy(surface);
         return saved;
       },
       nullptr},
  };
}

TEST(ReplaceTarget, AFifoInTheFilesPlaceIsWrittenIntoNeverReplaced) {
  delvo_test::temp_dir dir;
  for (const writer_case& w : writers(dir)) {
    SCOPED_TRACE(w.what);
    const std::string fifo = dir.file("pipe");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nobody reads: the write fails at once, and nothing is left beside it.
    EXPECT_FALSE(w.write(fifo));
    EXPECT_TRUE(is_fifo(fifo));
    // A reader gets the bytes.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(w.write(fifo), w.written_into);
    const std::string got = read_available(reader);
    close(reader);
    EXPECT_TRUE(is_fifo(fifo));
    if (w.bytes) {
      EXPECT_EQ(got, w.bytes);
    }
    EXPECT_EQ(got.empty(), !w.written_into);
  }
  for (const writer_case& w : writers(dir)) {
    SCOPED_TRACE(std::string(w.what) + " over a folder");
    const std::string folder = dir.file("folder");
    mkdir(folder.c_str(), 0700);
    EXPECT_FALSE(w.write(folder));
    EXPECT_TRUE(is_folder(folder));
  }
}

}  // namespace replace_target_tests
