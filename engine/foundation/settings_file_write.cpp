// Writing settings back into a settings file: the first line of each key
// (as the reader finds it: the text before the first "=", case ignored)
// gets the new value, keys the file lacks are added at its end, and every
// other line stays as it was. The file is replaced through a temporary file
// and a rename, so a failed write leaves the old one whole.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/settings_file.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"

namespace {

std::string last_read_settings_file;

bool same_key(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void remember_settings_file(const char* file_name) { last_read_settings_file = file_name ? file_name : ""; }

std::string last_settings_file() { return last_read_settings_file; }

bool write_settings_keys(const std::string& file_name, const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::string path = plat_native_path(file_name, true);
  std::string old;
  plat_read_file(path, old);  // a missing file is written new
  const std::string eol = old.find("\r\n") != std::string::npos || old.empty() ? "\r\n" : "\n";
  std::vector<bool> done(keys.size(), false);
  std::string out;
  size_t at = 0;
  while (at < old.size()) {
    size_t end = old.find('\n', at);
    const size_t next = end == std::string::npos ? old.size() : end + 1;
    std::string line = old.substr(at, next - at);
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    const size_t eq = bare.find('=');
    if (!bare.empty() && bare[0] != '[' && bare[0] != '!' && bare[0] != ';' && eq != std::string::npos) {
      const std::string key = bare.substr(0, eq);
      for (size_t k = 0; k < keys.size(); ++k) {
        if (done[k] || !same_key(key, keys[k].first)) continue;
        line = key + "=" + keys[k].second + (line.size() > bare.size() ? line.substr(bare.size()) : eol);
        done[k] = true;
        break;
      }
    }
    out += line;
    at = next;
  }
  if (!out.empty() && out.back() != '\n') out += eol;
  for (size_t k = 0; k < keys.size(); ++k)
    if (!done[k]) out += keys[k].first + "=" + keys[k].second + eol;
  return plat_write_file_replacing(path, out);
}
