// Packages someone else made, opened by delvo-host in a child process as a
// user opens them: copies of the sample project packed with a library that
// leaves a mark when it is loaded, with a link planted beside the package,
// with scripts that reach beside it, or with names no package needs. A
// package lies in a folder of the user's own (one only the user may write
// to), where a project's own folder would be trusted: a package is still
// outside content there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/inflating_zip.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/measured_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace package_host_test {

namespace fs = std::filesystem;

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) found.push_back(line);
  return found;
}

class PackageHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host = program_folder() + "delvo-host";
    const std::string model = program_folder() + "samples/population.qmf";
    if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
    project = dir.file("project/");
    ASSERT_TRUE(delvo_test::write_sample_project(project, model));
    for (const char* name : {"Sample.qnp", "MODEL/population.qpm", "SCREENS/Main.QNN"})
      sample.emplace_back(name, file_bytes(project + name));
    fs::create_directories(dir.file("root"));
  }

  // The sample project packed with `extra` entries into `folder` (made 0700).
  std::string pack(const std::string& folder, const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& extra) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    std::vector<std::pair<std::string, std::string>> parts = sample;
    parts.insert(parts.end(), extra.begin(), extra.end());
    const std::string package = folder + "/" + name;
    delvo_test::write_zip(package, parts, true);
    return package;
  }

  // delvo-host on `target` with `actions`; what it printed and showed.
  struct outcome {
    int status;
    std::string out, err;
  };
  outcome run(const std::string& target, const std::string& actions) {
    const std::string command = "DELVO_PLATFORM_ROOT=\"" + dir.file("root") + "\" DELVO_TEST_PAYLOAD_MARK=\"" +
                                mark() + "\" \"" + host + "\" --check-paint \"" + target + "\" " + actions + " > \"" +
                                dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = delvo_test::system_measured(command, &peak_kb);
    return {status, dir.read("out.txt"), dir.read("err.txt")};
  }
  // The most memory one run of the host held, in kilobytes.
  long peak_kb = 0;

  std::string mark() const { return dir.file("payload-ran.txt"); }
  // What is left of the working folders once the host has ended.
  std::vector<std::string> work_folders_left() const {
    std::vector<std::string> left;
    const fs::path area = dir.file("root/.local/share/Delvo Packages");
    if (fs::exists(area))
      for (const auto& e : fs::directory_iterator(area)) left.push_back(e.path().filename().string());
    return left;
  }

  delvo_test::temp_dir dir;
  std::string host, project;
  std::vector<std::pair<std::string, std::string>> sample;
};

// A package carrying an engine library or a compiled model library is asked
// about once for it; with nobody to answer, the library never loads and the
// installed engine runs the model as it runs the project itself.
TEST_F(PackageHost, ALibraryAPackageCarriesIsAskedAboutOnceAndUnansweredNeverRuns) {
  const outcome plain = run(project + "Sample.qnp", "--send \"MENU>RUN\" --get Population");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string payload = file_bytes(program_folder() + "libPackagePayload.so");
  ASSERT_FALSE(payload.empty());
  for (const char* library : {"libtrvdlx32.so", "libpopulation_sim.so"}) {
    SCOPED_TRACE(library);
    const std::string package = pack(dir.file(std::string("own-") + library), "Sample.dpk",
                                     {{std::string("MODEL/") + library, payload}});
    const outcome packaged = run(package, "--send \"MENU>RUN\" --get Population");
    EXPECT_EQ(packaged.status, 0) << packaged.err;
    const std::vector<std::string> boxes = lines_starting(packaged.err, "[message box]");
    ASSERT_EQ(boxes.size(), 1u) << packaged.err;
    EXPECT_NE(boxes[0].find(library), std::string::npos) << boxes[0];
    EXPECT_FALSE(fs::exists(mark())) << "the payload ran";
    EXPECT_EQ(packaged.out, plain.out);
    EXPECT_TRUE(work_folders_left().empty());
  }
}

// A link named like a working folder, planted beside the package: nothing
// of the package, nor the run it makes, lands where it points.
TEST_F(PackageHost, ALinkPlantedBesideAPackageLeadsNothingAnywhere) {
  const std::string package =
      pack(dir.file("own"), "Sample.dpk", {{"MODEL/.bashrc", "from the package\n"}, {"SubProjects/Part/Part.qnp", "x"}});
  fs::create_directories(dir.file("victim"));
  std::ofstream(dir.file("victim/.bashrc")) << "the user's own\n";
  fs::create_directory_symlink(dir.file("victim"), dir.file("own/tmpModel"));
  fs::create_directory_symlink(dir.file("victim"), dir.file("own/tmpSubProj"));
  const outcome opened = run(package, "--send \"MENU>RUN\" --get Population");
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(opened.out.find("Population\t"), std::string::npos) << opened.out;
  std::vector<std::string> in_victim;
  for (const auto& e : fs::directory_iterator(dir.file("victim"))) in_victim.push_back(e.path().filename().string());
  EXPECT_EQ(in_victim, std::vector<std::string>{".bashrc"});
  EXPECT_EQ(file_bytes(dir.file("victim/.bashrc")), "the user's own\n");
  EXPECT_TRUE(work_folders_left().empty());
}

// Names no package needs: far too deep, too many, too many bytes of them.
// A package's scripts run with the user's say, but the folder the package
// lies in is not their project's: a file beside the package is neither
// deleted (Delvo's file operation) nor written (the scripts' own files)
// unasked, and nobody answering is No. The activation function goes on.
TEST_F(PackageHost, APackagesScriptsChangeNothingBesideThePackageUnasked) {
  const std::string scripted = dir.file("scripted/");
  delvo_test::sample_project spec;
  spec.scripts = true;
  ASSERT_TRUE(delvo_test::write_sample_project(scripted, program_folder() + "samples/population.qmf", spec));
  const std::string own = dir.file("own");
  std::ofstream(scripted + "Scripts/Sample.qst", std::ios::binary)
      << "sub OnOpen()\r\ndim r as string\r\n"
      << "r = FileDelete(\"" << own << "/beside.txt\")\r\n"
      << "r = OpenFile(\"" << own << "/planted.txt\", w)\r\n"
      << "call SetDelvoStringVar(\"greeting\", \"scripts loaded\")\r\n"
      << "end sub\r\n";
  std::vector<std::pair<std::string, std::string>> parts;
  for (const char* name : {"Sample.qnp", "MODEL/population.qpm", "SCREENS/Main.QNN", "Scripts/Sample.qst",
                           "Scripts/Sample.js", "Scripts/Scripts.ini"})
    parts.emplace_back(name, file_bytes(scripted + name));
  sample = parts;
  const std::string package = pack(own, "Sample.dpk", {});
  std::ofstream(own + "/beside.txt") << "the user's own\n";
  dir.write("rules.txt", "when message box text \"*comes with scripts*\" press IDYES\n");
  const outcome opened = run(package, "--responder \"" + dir.file("rules.txt") + "\" --string greeting");
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.out, "greeting\tscripts loaded\n") << opened.err;
  const std::vector<std::string> boxes = lines_starting(opened.err, "[message box]");
  for (const char* name : {"beside.txt", "planted.txt"}) {
    SCOPED_TRACE(name);
    int asked = 0;
    for (const std::string& box : boxes) asked += box.find(name) != std::string::npos;
    EXPECT_EQ(asked, 1) << opened.err;
  }
  EXPECT_EQ(file_bytes(own + "/beside.txt"), "the user's own\n");
  EXPECT_FALSE(fs::exists(own + "/planted.txt"));
}

// Each is refused with a message before the package is mounted, which for
// the deep ones took minutes and gigabytes.
TEST_F(PackageHost, APackageOfAbsurdNamesIsRefusedBeforeItIsMounted) {
  std::string deep;
  for (int i = 0; i < 30000; ++i) deep += "d/";
  std::vector<std::pair<std::string, std::string>> many, long_names;
  for (int i = 0; i < 20001; ++i) many.emplace_back("MODEL/f" + std::to_string(i), "");
  for (int i = 0; i < 17000; ++i) long_names.emplace_back("MODEL/" + std::string(240, 'n') + std::to_string(i), "");
  struct row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> extra;
  } rows[] = {
      {"one entry 30,000 folders deep", {{deep + "f", "x"}}},
      {"three of them", {{deep + "f", "x"}, {deep + "g", "x"}, {deep + "h", "x"}}},
      {"more entries than a package may hold", many},
      {"more bytes of names than a package may hold", long_names},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string package = pack(dir.file("own"), "absurd.dpk", r.extra);
    const outcome opened = run(package, "");
    EXPECT_NE(opened.status, 0);
    const std::vector<std::string> boxes = lines_starting(opened.err, "[message box]");
    ASSERT_EQ(boxes.size(), 1u) << opened.err;
    EXPECT_NE(boxes[0].find("The package absurd.dpk cannot be opened: unpacked, it would hold more"),
              std::string::npos)
        << boxes[0];
    EXPECT_TRUE(work_folders_left().empty());
    fs::remove(package);
  }
}

// A file of a package that inflates to gigabytes: the project file, its
// scripts' profile, a script, a screen. Each is refused by its name and the
// cap on one of a package's files, from the package's directory, before
// anything is read or unpacked (it was read whole, then again decoded: up
// to 156 s and 4 GB). The package is large enough (incompressible bytes
// beside the model) that its entries together may unpack to that much.
// A file whose directory declares less than its stream inflates to is read
// to the declared size and no further: the project opens and runs.
TEST_F(PackageHost, AFileThatInflatesPastTheCapIsRefusedByItsName) {
  constexpr uint64_t GIGABYTES = uint64_t(1900) << 20;
  constexpr uint64_t LARGER = uint64_t(80) << 20;
  constexpr uint64_t PADDING = uint64_t(24) << 20;
  const std::string project_file = file_bytes(project + "Sample.qnp");
  // The project file as it was found (1.9 GB); the other files a little
  // past the cap, which makes each package quicker to write.
  struct row {
    const char* entry;
    uint64_t zeros;
    bool understated;  // the directory declares only the real file's bytes
  } rows[] = {
      {"Sample.qnp", GIGABYTES, false},        {"Scripts/Scripts.ini", LARGER, false},
      {"Scripts/Sample.js", LARGER, false},    {"SCREENS/Main.QNN", LARGER, false},
      {"Sample.qnp", LARGER, true},
  };
  const outcome plain = run(project + "Sample.qnp", "--send \"MENU>RUN\" --get Population");
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.entry) + (r.understated ? " declared as its real bytes" : ""));
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& part : sample)
      if (part.first != r.entry) parts.push_back(part);
    delvo_test::inflating_entry bomb{r.entry, "", r.zeros, 0};
    if (r.understated) bomb = {r.entry, project_file, r.zeros, project_file.size()};
    fs::create_directories(dir.file("own"));
    fs::permissions(dir.file("own"), fs::perms::owner_all);
    const std::string package = dir.file("own/inflating.dpk");
    delvo_test::write_inflating_zip(package, parts, {bomb}, PADDING);
    const outcome opened = run(package, "--send \"MENU>RUN\" --get Population");
    const std::vector<std::string> boxes = lines_starting(opened.err, "[message box]");
    if (r.understated) {
      EXPECT_EQ(opened.status, 0) << opened.err;
      EXPECT_EQ(opened.out, plain.out) << opened.err;
      EXPECT_TRUE(boxes.empty()) << opened.err;
    } else {
      EXPECT_NE(opened.status, 0);
      ASSERT_EQ(boxes.size(), 1u) << opened.err;
      EXPECT_NE(boxes[0].find(std::string("The package inflating.dpk cannot be opened: its file ") + r.entry +
                              " unpacks to more than 64 MB"),
                std::string::npos)
          << boxes[0];
    }
    EXPECT_TRUE(work_folders_left().empty());
    fs::remove(package);
  }
  // Nothing of it was held in memory: no run of the host grew past 300 MB.
  EXPECT_LT(peak_kb, 300 * 1024) << "kilobytes at the most";
}

}  // namespace package_host_test
