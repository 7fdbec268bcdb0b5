// The gallery's scratch folders: one tree per process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/gallery/gallery_scenes.h"

namespace {

std::filesystem::path& root() {
  static std::filesystem::path path;
  return path;
}

// The error code form keeps a failed removal from throwing while the process exits.
void remove_root() {
  std::error_code error;
  std::filesystem::remove_all(root(), error);
}

}  // namespace

std::string gallery_temp_folder(const char* name) {
  if (root().empty()) {
    std::error_code error;
    root() = std::filesystem::temp_directory_path(error) / ("delvo-gallery-" + std::to_string(::getpid()));
    // Registered after root() has made its static path, so at exit the removal runs before that
    // path is destroyed.
    std::atexit(remove_root);
  }
  return (root() / name).string();
}
