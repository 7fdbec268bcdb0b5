#include "tests/support/sample_project/sample_project.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/container_writer.h"

namespace delvo_test {

std::string sample_project_text(const sample_project& spec) {
  std::ostringstream out;
  out << ";Delvo project file\r\n"
      << "[VERSION]\r\nmajor=51\r\nminor=468\r\n"
      << "[PROPERTIES]\r\ntitle=" << spec.title << "\r\n"
      << "Screen Size X=" << spec.screen_x << "\r\nScreen Size Y=" << spec.screen_y << "\r\n"
      << "initial screen=Main.QNN\r\n" << spec.extra_properties
      << "[IMAGES]\r\ndir=IMAGES\r\n"
      << "[MODEL]\r\ndir=MODEL\r\nmodel file=" << spec.model_stem << ".qpm\r\n"
      << "[SCREENS]\r\ndir=SCREENS\r\n0=Main.QNN\r\n"
      << "[MINI SCREENS]\r\ndir=MINI SCREENS\r\n";
  return out.str();
}

bool write_sample_project(const std::string& folder, const std::string& model_file, const sample_project& spec) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(folder) / "MODEL", error);
  fs::create_directories(fs::path(folder) / "SCREENS", error);
  std::ifstream in(model_file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  container_spec container;
  container.members.push_back({"readme.txt", "The sample model of the sample project."});
  container.members.push_back({spec.model_stem + ".qmf", bytes.str()});
  write_container((fs::path(folder) / "MODEL" / (spec.model_stem + ".qpm")).string(), container);
  std::ofstream project(fs::path(folder) / "Sample.qnp", std::ios::binary);
  project << sample_project_text(spec);
  return bool(project);
}

}  // namespace delvo_test
