// langc: compiles the language catalogue into the engine's language file.
//
//   langc --out <file> [--map <file>] [--version-bytes a,b,c,d] <catalogue files...>
//
// --map writes a readable index of the resources; --version-bytes writes
// other version bytes than 6,0,2,0 (for test files). Exit status 0 on success,
// 1 when a catalogue line is wrong (every fault is told as file:line), 2 for
// bad arguments or files that cannot be read or written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/langc/catalogue.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: langc --out <file> [--map <file>] [--version-bytes a,b,c,d] <catalogue files...>\n");
  return 2;
}

bool parse_version(const char* text, std::array<uint8_t, 4>* version) {
  unsigned v[4];
  char tail;
  if (std::sscanf(text, "%u,%u,%u,%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (v[i] > 255) return false;
    (*version)[i] = static_cast<uint8_t>(v[i]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path, map_path;
  langc::build_options options;
  std::vector<langc::source_text> sources;
  for (int i = 1; i < argc; ++i) {
    bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && has_value) {
      out_path = argv[++i];
    } else if (!std::strcmp(argv[i], "--map") && has_value) {
      map_path = argv[++i];
    } else if (!std::strcmp(argv[i], "--version-bytes") && has_value) {
      if (!parse_version(argv[++i], &options.version)) return usage();
    } else if (argv[i][0] == '-') {
      return usage();
    } else {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "langc: cannot read %s\n", argv[i]);
        return 2;
      }
      std::ostringstream text;
      text << in.rdbuf();
      sources.push_back({argv[i], text.str()});
    }
  }
  if (out_path.empty() || sources.empty()) return usage();

  langc::build_result result = langc::compile_sources(sources, options);
  if (!result.ok) {
    for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "langc: %zu error(s); %s not written\n", result.errors.size(), out_path.c_str());
    return 1;
  }
  std::string error;
  if (!langc::write_file_atomic(out_path, result.image, &error) ||
      (!map_path.empty() &&
       !langc::write_file_atomic(map_path, std::vector<uint8_t>(result.resource_map.begin(), result.resource_map.end()),
                                 &error))) {
    std::fprintf(stderr, "langc: %s\n", error.c_str());
    return 2;
  }
  return 0;
}
