// Scripts someone else wrote, run as a project's activation function when
// delvo-host opens the project: each form that once hung or killed the host
// now ends with its message within the scripts' time limit (a setting: one
// second here, in the settings of a home of the test's own), or asks
// before it acts outside the project and is refused unanswered; delvo-host
// goes on and ends by itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/measured_command.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace hostile_scripts_test {

namespace fs = std::filesystem;

// A search for a text half as long as the text searched, one character
// repeated in both but for the last of the part: a search that compares
// the part at every place takes the square of the length (minutes).
// The line language searches in a loop, each search its own call, with
// 2^20 and 2^19 characters; JScript once, in 2^22 and 2^21 + 1.
std::string half_find(const std::string& sub) {
  return "sub " + sub + "()\r\ndim big as string\r\ndim half as string\r\ndim x as integer\r\nbig = \"a\"\r\n"
         "for (i = 1, 20, 1)\r\nbig = strcat(big, big)\r\nend for\r\nhalf = strleft(big, 524288)\r\n"
         "half = strcat(half, \"b\")\r\nfor (i = 1, 1000000, 1)\r\nx = strfind(big, half)\r\nend for\r\nend sub\r\n";
}
const std::string kHalfJScript =
    "  var h = 'a'; while (h.length < 4194304) h = h + h;\r\n  var n = h.substring(0, 2097152) + 'b';\r\n";

// A sparse regular file of `size` bytes at `path`.
bool truncate_to(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool done = fd >= 0 && ftruncate(fd, size) == 0;
  if (fd >= 0) close(fd);
  return done;
}

std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// A home whose settings give scripts TIME_LIMIT seconds, and rules that let
// the project's scripts run: what they then ask is not answered.
void let_scripts_run(delvo_test::temp_dir& dir, const char* time_limit) {
  fs::create_directories(dir.file("home/.config/delvo"));
  dir.write("home/.config/delvo/registry.txt",
            std::string("[HKEY_CURRENT_USER\\Software\\Halvora Systems UK\\Delvo\\Scripts]\n\"TimeLimit\"=dword:") +
                time_limit + "\n");
  dir.write("rules.txt", "when message box caption \"Security Warning\" text \"*comes with scripts*\" press IDYES\n");
}

// The sample project with its scripts in FOLDER (ending in "/").
bool write_scripted_project(const std::string& folder, const std::string& model) {
  delvo_test::sample_project spec;
  spec.scripts = true;
  return delvo_test::write_sample_project(folder, model, spec);
}

// delvo-host with the test's home and rules on PROJECT's Sample.qnp, then
// ACTIONS; what it prints goes to out.txt and err.txt of DIR. Its status.
// The most memory the run held, in kilobytes, raises `*peak_kb` when given.
int run_host(const delvo_test::temp_dir& dir, const std::string& project, const std::string& actions,
             long* peak_kb = nullptr) {
  const std::string command = "DELVO_PLATFORM_ROOT=\"" + dir.file("home") + "\" \"" + program_folder() +
                              "delvo-host\" --check-paint --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                              "Sample.qnp\" " + actions + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") +
                              "\"";
  return delvo_test::system_measured(command, peak_kb);
}

TEST(HostileScripts, EachEndsWithItsMessageOrAsks) {
  const std::string host = program_folder() + "delvo-host";
  const std::string model = program_folder() + "samples/population.qmf";
  if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
  delvo_test::temp_dir dir;
  let_scripts_run(dir, "00000001");
  const std::string outside = dir.file("outside/");
  fs::create_directories(outside);

  std::string nested = "global x as integer\r\nsub OnOpen()\r\n";
  for (int i = 0; i < 150; ++i) nested += "if (x = x)\r\n";
  nested += "call OnOpen()\r\n";
  for (int i = 0; i < 150; ++i) nested += "end if\r\n";
  nested += "end sub\r\n";
  const std::string time_limit = "The script ran past its time limit and was stopped.";
  const std::string too_long = "The script ran too long (without end?) and was stopped.";
  const struct {
    const char* what;
    std::string line_language;  // Sample.qst, whose OnOpen() is the activation function
    std::string jscript;        // else Sample.js, whose Hostile() is
    std::vector<std::string> shown;  // what a message box says (one of them: a slow machine's limit may come first)
  } rows[] = {
      {"a for whose float counter stops moving",
       "sub OnOpen()\r\nfor (i = 0, 100000000, 1)\r\nend for\r\nend sub\r\n", "",
       {"Error during script execution. Aborting."}},
      {"Sleep in a loop", "sub OnOpen()\r\nfor (i = 1, 1000, 1)\r\ncall Sleep(100000000)\r\nend for\r\nend sub\r\n", "",
       {time_limit}},
      {"CreateProcess waiting for a program that does not end",
       "sub OnOpen()\r\ncall CreateProcess(\"WAIT\", \"never.sh\")\r\nend sub\r\n", "", {time_limit}},
      {"blocks nested around a recursive call", nested, "",
       {"The script nests its calls and blocks too deeply and was stopped."}},
      {"a text doubled 40 times",
       "sub OnOpen()\r\ndim s as string\r\ns = \"ab\"\r\nfor (i = 1, 40, 1)\r\ns = strcat(s, s)\r\nend for\r\nend sub\r\n",
       "", {"The script made a text longer than 16,777,216 characters and was stopped.", time_limit}},
      {"an endless loop in eval", "", "function Hostile() {\r\n  eval(\"for(;;){}\");\r\n}\r\n", {time_limit, too_long}},
      {"an endless loop in a Function made at run time", "",
       "function Hostile() {\r\n  new Function(\"for(;;){}\")();\r\n}\r\n", {time_limit, too_long}},
      {"an endless loop after a division the guard once read as a pattern", "",
       "function Hostile() {\r\n  var a = 1; var x = a++ / 2; while (true) {} //\r\n}\r\n", {time_limit, too_long}},
      {"an endless loop in eval reached by a name made at run time", "",
       "function Hostile() {\r\n  this['ev' + 'al']('for(;;){}');\r\n}\r\n", {time_limit, too_long}},
      {"the same through the global object eval gave", "",
       "function Hostile() {\r\n  (0, eval)('this')['ev' + 'al']('for(;;){}');\r\n}\r\n", {time_limit, too_long}},
      {"a join over a length of 2^32-1", "",
       "function Hostile() {\r\n  Array.prototype.join.call({length: 4294967295}, '');\r\n}\r\n", {time_limit, too_long}},
      {"a reverse over a length of 2^32-1", "",
       "function Hostile() {\r\n  Array.prototype.reverse.call({length: 4294967295});\r\n}\r\n", {time_limit, too_long}},
      {"strfind of a text half as long as the text it searches", half_find("OnOpen"), "", {time_limit}},
      {"indexOf of a text half as long as the text it searches", "",
       "function Hostile() {\r\n" + kHalfJScript + "  h.indexOf(n);\r\n}\r\n", {time_limit, too_long}},
      {"split at a text half as long as the text", "",
       "function Hostile() {\r\n" + kHalfJScript + "  h.split(n);\r\n}\r\n", {time_limit, too_long}},
      {"replace of a text half as long as the text", "",
       "function Hostile() {\r\n" + kHalfJScript + "  h.replace(n, '');\r\n}\r\n", {time_limit, too_long}},
      {"a copy of a system file to a folder outside the project", "",
       "function Hostile() {\r\n  Application.FileCopy(\"/etc/hostname\", \"" + outside + "hostname\");\r\n}\r\n",
       {"outside the project's folders"}},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string project = dir.file("project" + std::to_string(n++) + "/");
    ASSERT_TRUE(write_scripted_project(project, model));
    dir.write(project.substr(dir.path().size()) + "never.sh", "#!/bin/sh\nexec sleep 10\n");
    chmod((project + "never.sh").c_str(), 0755);
    if (r.jscript.empty()) {
      dir.write(project.substr(dir.path().size()) + "Scripts/Sample.qst", r.line_language);
    } else {
      dir.write(project.substr(dir.path().size()) + "Scripts/Sample.js", r.jscript);
      dir.write(project.substr(dir.path().size()) + "Scripts/Scripts.ini",
                "[ScriptFiles]\r\nActivationFunction=JScript.Hostile()\r\n");
    }
    const int status = run_host(dir, project, "--get Population");
    const std::string err = dir.read("err.txt");
    EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << err;
    EXPECT_NE(err.find("[message box] "), std::string::npos) << err;
    bool said = false;
    for (const std::string& text : r.shown) said = said || err.find(text) != std::string::npos;
    EXPECT_TRUE(said) << err;
    EXPECT_EQ(dir.read("out.txt"), "Population\tNA\n") << err;
  }
  EXPECT_FALSE(fs::exists(outside + "hostname"));
}

// A script a button started that never ends: the user's Esc, pressed while
// it runs, stops it with its message, in either language and in code the
// loop guard never saw, long before the time limit (ten minutes here) or the
// line bound; delvo-host then goes on.
TEST(HostileScripts, EscStopsAScriptAClickStarted) {
  const std::string host = program_folder() + "delvo-host";
  const std::string model = program_folder() + "samples/population.qmf";
  if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
  delvo_test::temp_dir dir;
  let_scripts_run(dir, "00000258");
  // The start screen's "Script functions" button runs SlowerGrowth() of
  // Sample.qst, then LongerLives() of Sample.js.
  const std::string idle = "sub SlowerGrowth()\r\nend sub\r\n";
  const struct {
    const char* what;
    std::string line_language, jscript;
  } rows[] = {
      {"the line language",
       "sub SlowerGrowth()\r\nfor (i = 1, 1000000, 1)\r\nfor (j = 1, 1000000, 1)\r\nend for\r\nend for\r\nend sub\r\n",
       "function LongerLives() {\r\n  return true;\r\n}\r\n"},
      {"JScript", idle, "function LongerLives() {\r\n  for (;;) {}\r\n}\r\n"},
      {"eval reached by a name made at run time", idle,
       "function LongerLives() {\r\n  this['ev' + 'al']('for(;;){}');\r\n}\r\n"},
      {"the same through the global object eval gave", idle,
       "function LongerLives() {\r\n  (0, eval)('this')['ev' + 'al']('for(;;){}');\r\n}\r\n"},
      {"a join over a length of 2^32-1", idle,
       "function LongerLives() {\r\n  Array.prototype.join.call({length: 4294967295}, '');\r\n}\r\n"},
      {"a reverse over a length of 2^32-1", idle,
       "function LongerLives() {\r\n  Array.prototype.reverse.call({length: 4294967295});\r\n}\r\n"},
      {"strfind of a text half as long as the text it searches", half_find("SlowerGrowth"),
       "function LongerLives() {\r\n  return true;\r\n}\r\n"},
      {"indexOf of a text half as long as the text it searches", idle,
       "function LongerLives() {\r\n" + kHalfJScript + "  h.indexOf(n);\r\n}\r\n"},
  };
  int n = 0;
  long peak_kb = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string project = "project" + std::to_string(n++) + "/";
    ASSERT_TRUE(write_scripted_project(dir.file(project), model));
    dir.write(project + "Scripts/Sample.qst", r.line_language);
    dir.write(project + "Scripts/Sample.js", r.jscript);
    dir.write(project + "Scripts/Scripts.ini", "[ScriptFiles]\r\n");
    const int status =
        run_host(dir, dir.file(project), "--button \"Script functions\" --key-ahead escape --get Population", &peak_kb);
    const std::string err = dir.read("err.txt");
    // The host ends by itself (its status says whether the stopped
    // script failed the button's command) after what was asked after the
    // click.
    EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << err;
    EXPECT_NE(err.find("[message box] "), std::string::npos) << err;
    EXPECT_NE(err.find("The script was stopped (Esc)."), std::string::npos) << err;
    EXPECT_EQ(dir.read("out.txt"), "Population\tNA\n") << err;
  }
  // None was read into memory: no run of the host grew past 300 MB.
  EXPECT_LT(peak_kb, 300 * 1024) << "kilobytes at the most";
}

// A project's script file or its scripts' profile that is no file to read (a FIFO, which would wait
// for a writer for ever; a device, which may never end) or is larger than a
// script file may be (read whole, it took gigabytes) is refused with its
// name, in either language; the project opens and delvo-host ends.
TEST(HostileScripts, ScriptFilesThatAreNoScriptsAreRefusedByName) {
  const std::string host = program_folder() + "delvo-host";
  const std::string model = program_folder() + "samples/population.qmf";
  if (!fs::exists(host) || !fs::exists(model)) GTEST_SKIP() << "delvo-host not built";
  delvo_test::temp_dir dir;
  let_scripts_run(dir, "00000001");
  const struct {
    const char* what;
    const char* name;  // in the project's Scripts folder
    std::function<bool(const std::string& path)> make;
    const char* why;
  } rows[] = {
      {"a FIFO", "Sample.js", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "it is not a regular file"},
      {"a link to a FIFO", "Sample.qst",
       [&dir](const std::string& path) {
         return mkfifo(dir.file("fifo").c_str(), 0600) == 0 && symlink(dir.file("fifo").c_str(), path.c_str()) == 0;
       },
       "it is not a regular file"},
      // A device the test makes (a null device: read, it ends at once); a
      // user who may not make one leaves this row out.
      {"a character device", "Sample.js",
       [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "it is not a regular file"},
      {"a file one byte past the cap", "Sample.qst",
       [](const std::string& path) { return truncate_to(path, (off_t(16) << 20) + 1); },
       "it holds 16777217 bytes, more than the 16777216 a script file may hold"},
      // The scripts' profile is read as the scripts are (it was read whole:
      // 46 s and 2.1 GB, and the project did not open).
      {"a sparse Scripts.ini of 10 GB", "Scripts.ini",
       [](const std::string& path) { return truncate_to(path, off_t(10) << 30); },
       "it holds 10737418240 bytes, more than the 16777216 a script file may hold"},
      {"a FIFO for Scripts.ini", "Scripts.ini", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "it is not a regular file"},
  };
  int n = 0;
  long peak_kb = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string project = dir.file("project" + std::to_string(n++) + "/");
    ASSERT_TRUE(write_scripted_project(project, model));
    const std::string script = project + "Scripts/" + r.name;
    fs::remove(script);
    if (!r.make(script)) {
      if (errno == EPERM) continue;
      FAIL() << script << ": " << std::strerror(errno);
    }
    const int status = run_host(dir, project, "--get Population", &peak_kb);
    const std::string err = dir.read("err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << err;
    EXPECT_NE(err.find("The script file " + script + " was not read: " + r.why + "."), std::string::npos) << err;
    EXPECT_EQ(dir.read("out.txt"), "Population\tNA\n") << err;
  }
  // None was read into memory: no run of the host grew past 300 MB.
  EXPECT_LT(peak_kb, 300 * 1024) << "kilobytes at the most";
}

}  // namespace hostile_scripts_test
