// rc: compiles one module's resource sources into the C++ file that fills its
// resource table, and checks the module's templates against the table of
// templates first.
//
//   rc --out FILE.cpp --module NAME [--check TABLE] SOURCE...
//
// A fault in a source or a template that the checker finds wrong fails with
// the place and exit status 1; the output is then not written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rc/rc_source.h"

int main(int argc, char** argv) {
  std::string out_path, module, check_path;
  std::vector<std::string> sources;
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    if ((a == "--out" || a == "--module" || a == "--check") && k + 1 < argc) {
      (a == "--out" ? out_path : a == "--module" ? module : check_path) = argv[++k];
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "rc: unknown option %s\n", a.c_str());
      return 2;
    } else {
      sources.push_back(a);
    }
  }
  if (out_path.empty() || module.empty()) {
    std::fprintf(stderr, "usage: rc --out FILE.cpp --module NAME [--check TABLE] SOURCE...\n");
    return 2;
  }
  try {
    rc::module_source source;
    for (const std::string& s : sources) rc::read_source(s, source);
    if (!check_path.empty()) {
      std::ifstream in(check_path, std::ios::binary);
      if (!in) throw rc::compile_error("cannot read \"" + check_path + "\"");
      std::stringstream all;
      all << in.rdbuf();
      std::vector<std::string> faults = rc::check_templates(source, module, all.str(), check_path);
      for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
      if (!faults.empty()) return 1;
    }
    std::string text = rc::write_table_source(rc::compile(source), module);
    // Written under a temporary name, so a failed run never leaves half a file.
    const std::string temporary = out_path + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary);
      out << text;
      if (!out) throw rc::compile_error("cannot write \"" + temporary + "\"");
    }
    if (std::rename(temporary.c_str(), out_path.c_str()) != 0) throw rc::compile_error("cannot write \"" + out_path + "\"");
  } catch (const rc::compile_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
