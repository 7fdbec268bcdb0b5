// The wiring of the engine's layers as the programs start it: a lower layer
// reaches an upper one only through a seam the upper one fills, and a seam
// nothing fills makes a user's action do nothing without a word. delvosim-run
// and delvo-host (which binds the engine through libDelvoU.so) each start
// the real libraries, run the sample model and list every seam member with
// --links; each must be filled, but for the few below, each with its reason.
// The engine lists every member of every seam it declares (its build fails
// when a seam gains a member it does not list); the last case checks that
// no seam declared in the engine's headers is missing from the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/foundation/engine_state.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Members left empty on purpose, and why.
const std::map<std::string, std::string> left_empty = {
    // Filled for the length of a run, and put back when it ends.
    {"interp_services.fpe_handler", "set by each run's fault guard while the run lasts"},
    {"interp_services.external_function_check", "set by each run's fault guard while the run lasts"},
    {"random_links.noise_seed", "set by each run's preparation while the run lasts"},
    {"random_links.integration_method", "set by each run's preparation while the run lasts"},
    {"random_links.run_pool", "set by each run's preparation while the run lasts"},
    {"random_links.slot_name", "set by each run's preparation while the run lasts"},
    // No peer here.
    {"live_output_links.show_current_time",
     "no time display dialog exists here: no window of the engine shows an interactive run's time"},
    {"tool_links.run_tool",
     "every tool kind's setup handler installs its own callback: no tool is left for another runner"},
    {"interp_services.family[FAM_SAVE]",
     "no service computes the save-list marks of derived data; the verifier refuses code that needs it"},
    // Not built yet.
    {"interp_services.na_load_report", "not built: no run keeps the save list that its report walks"},
};

// The "engine link" lines a program printed: member -> filled.
std::map<std::string, bool> links_of(const std::string& text) {
  std::map<std::string, bool> links;
  std::istringstream lines(text);
  std::string line;
  const std::string lead = "engine link\t";
  while (std::getline(lines, line)) {
    if (line.compare(0, lead.size(), lead) != 0) continue;
    const size_t tab = line.rfind('\t');
    links[line.substr(lead.size(), tab - lead.size())] = line.substr(tab + 1) == "1";
  }
  return links;
}

// What is wrong with a program's list: members empty without a reason, and
// reasons that no longer hold (the member is filled now).
std::string wiring_faults(const std::map<std::string, bool>& links) {
  std::string faults;
  for (const auto& [member, filled] : links) {
    const bool excused = left_empty.count(member) != 0;
    if (!filled && !excused) faults += "  " + member + " is empty: nothing fills it\n";
    if (filled && excused) faults += "  " + member + " is filled now: take it off the test's list\n";
  }
  for (const auto& [member, why] : left_empty)
    if (!links.count(member)) faults += "  " + member + " is not listed by the engine\n";
  return faults;
}

class EngineLinks : public ::testing::Test {
 protected:
  std::string sample() const { return engine_folder() + "samples/population.qmf"; }
  // Runs a command line with standard output and error in files of the
  // test's folder; the exit status.
  int run(const std::string& arguments) {
    const std::string command = arguments + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    return std::system(command.c_str());
  }
  // delvosim-run's list of links after a run of the sample model.
  std::map<std::string, bool> delvosim_run_links() {
    const std::string runner = engine_folder() + "delvosim-run";
    const std::string model = dir.file("population.qmf");
    fs::copy_file(sample(), model, fs::copy_options::overwrite_existing);
    EXPECT_EQ(run("\"" + runner + "\" \"" + model + "\" --links"), 0) << dir.read("err.txt");
    return links_of(dir.read("err.txt"));
  }
  delvo_test::temp_dir dir;
};

TEST_F(EngineLinks, DelvosimRunFillsEveryLink) {
  if (!fs::exists(engine_folder() + "delvosim-run") || !fs::exists(sample())) GTEST_SKIP() << "delvosim-run not built";
  const std::map<std::string, bool> links = delvosim_run_links();
  ASSERT_FALSE(links.empty()) << dir.read("err.txt");
  EXPECT_EQ(wiring_faults(links), "");
}

TEST_F(EngineLinks, DelvoHostFillsEveryLink) {
  const std::string host = engine_folder() + "delvo-host";
  if (!fs::exists(host) || !fs::exists(sample())) GTEST_SKIP() << "delvo-host not built";
  ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), sample()));
  ASSERT_EQ(run("\"" + host + "\" \"" + dir.file("project/Sample.qnp") + "\" --send \"MENU>RUN\" --links"), 0)
      << dir.read("err.txt");
  const std::map<std::string, bool> links = links_of(dir.read("out.txt"));
  ASSERT_FALSE(links.empty()) << dir.read("out.txt") << dir.read("err.txt");
  EXPECT_EQ(wiring_faults(links), "");
}

// Every seam the engine's headers declare (an `extern` of a services or
// links table) is among those the engine lists.
TEST_F(EngineLinks, EverySeamDeclaredIsListed) {
  if (!fs::exists(engine_folder() + "delvosim-run") || !fs::exists(sample())) GTEST_SKIP() << "delvosim-run not built";
  std::set<std::string> listed;
  for (const auto& [member, filled] : delvosim_run_links()) listed.insert(member.substr(0, member.find('.')));
  ASSERT_FALSE(listed.empty()) << dir.read("err.txt");
  const std::regex seam(R"(^extern\s+(\w+)\s+(\w+)\s*;)");
  std::string missing;
  int declared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(DELVO_SOURCE_ROOT) / "engine")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, seam)) continue;
      const std::string type = m[1], name = m[2];
      const bool is_seam = std::regex_search(type, std::regex("(_services|_services_t|_links_t|_source)$")) ||
                           std::regex_search(name, std::regex("_links$"));
      if (!is_seam) continue;
      ++declared;
      if (!listed.count(name)) missing += "  " + name + " (" + entry.path().filename().string() + ")\n";
    }
  }
  EXPECT_GT(declared, 0) << "no seam found under " << DELVO_SOURCE_ROOT;
  EXPECT_EQ(missing, "") << "seams the engine's link table does not list";
}

}  // namespace
