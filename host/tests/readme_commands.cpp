// The README's commands as a user runs them: every command it shows is run
// as written, with bash, from a scratch root whose "build" is the build
// under test as a clone holds it, in two places: the build itself (its
// samples and programs where they lie), and the same programs, libraries
// and samples in a folder under the temporary folder, as a clone under /tmp
// has them, where the trust rule trusts no model's or project's folder.
// The install and build steps are left out (the second set-up command is
// this suite itself). The table below says what each command's output must
// show; a command of the README without a row fails, so the table and the
// README cannot drift apart.
//
//   readme_commands README BUILD SCRATCH [display]
//
// Without "display" every command but the one that shows windows runs; with
// it only that one, on $DISPLAY: its window is closed through the X server
// as a window manager closes it, and the host must end with status 0,
// having shown no message box.
#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef DELVO_README_DISPLAY
#include "host/display/tests/x11_display.h"
#endif

namespace fs = std::filesystem;

namespace {

struct row {
  const char* command;                   // as the README has it, install and build steps left out
  std::vector<const char*> output;       // texts standard output must hold
  std::vector<const char*> pictures;     // PNG files it must leave, not blank
  const char* window = nullptr;          // the title of the window it shows: only on an X display
  // The title of a question it may ask first on the display (in a clone
  // under a temporary folder the project's folder is not trusted), answered
  // as a user answers it: its default button.
  const char* question = nullptr;
  bool suite = false;                    // the test suite itself: not run here
};

const row table[] = {
    {"build/bin/delvosim-run build/bin/samples/population.qmf", {"Time\t", "\tPopulation\t", "\n100\t"}, {}},
    {"bash scripts/test.sh", {}, {}, nullptr, nullptr, true},
    {"build/bin/delvosim-run build/bin/samples/analysis.qmf --run base && build/bin/delvosim-run "
     "build/bin/samples/analysis.qmf --set \"prey birth rate=0.12\" --with base --tool Graph --var Prey --png prey.png",
     {},
     {"prey.png"}},
    {"build/bin/delvo-host build/bin/sample_project/Sample.qnp --display", {}, {}, "Population", "Security Warning"},
    {"printf '%s\\n' 'when message box text \"*/sample_project/MODEL/policy lies outside the trusted folders*\" press IDYES' "
     "'when message box text \"*/sample_project/MODEL/population lies outside the trusted folders*\" press IDYES' > "
     "allow.rules && "
     "build/bin/delvo-host build/bin/sample_project/Sample.qnp --responder allow.rules --button \"Graphs and tables\" "
     "--button 'Run \"policy\" at 6%' --get Population",
     {"Population\t11068.8\n"},
     {}},
    {"build/bin/delvo-host build/bin/sample_project/Sample.qnp --responder allow.rules --click 150,114 --get Population "
     "--png start.png",
     {"Population\t9635.14\n"},
     {"start.png"}},
    {"build/bin/delvo-host --help", {"usage: delvo-host"}, {}},
    {"printf '%s\\n' 'Savings = INTEG(interest, 100) ~ Dollar ~ |' 'interest = Savings * rate ~ Dollar/Year ~ |' "
     "'rate = 0.05 ~ 1/Year ~ |' 'INITIAL TIME = 0 ~ Year ~ |' 'FINAL TIME = 10 ~ Year ~ |' 'TIME STEP = 1 ~ Year ~ |' "
     "'SAVEPER = TIME STEP ~ Year ~ |' > savings.mdl && build/bin/model-builder savings.mdl savings.qpm && "
     "echo 'when dialog template 152 set 1057 \"./savings.qpm\" press IDOK' > model.rules && "
     "build/bin/delvo-host --type 2 --responder model.rules --new my_project/My.qnp --button \"...\" && "
     "build/bin/delvo-host my_project/My.qnp --send \"MENU>RUN\" --get Savings",
     {"Savings\t162.889\n"},
     {}},
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The commands the README shows: its indented code lines, and the inline
// code spans that start with one of the build's programs.
std::vector<std::string> readme_commands(const std::string& readme) {
  std::vector<std::string> found;
  std::istringstream lines(readme);
  std::string line, prose;
  while (std::getline(lines, line)) {
    if (starts_with(line, "    ") && line.find_first_not_of(' ') != std::string::npos) {
      found.push_back(line.substr(line.find_first_not_of(' ')));
    } else {
      prose += line;
      prose += '\n';
    }
  }
  for (size_t open = prose.find('`'); open != std::string::npos; open = prose.find('`', open)) {
    const size_t close = prose.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string span = prose.substr(open + 1, close - open - 1);
    for (char& c : span)
      if (c == '\n') c = ' ';
    open = close + 1;
    if (starts_with(span, "build/bin/") && span.find(' ') != std::string::npos) found.push_back(span);
  }
  return found;
}

// The command without its install and build steps.
std::string without_set_up(const std::string& command) {
  std::string kept, rest = command;
  for (;;) {
    const size_t cut = rest.find(" && ");
    const std::string part = rest.substr(0, cut);
    if (!starts_with(part, "bash scripts/install-deps.sh") && !starts_with(part, "cmake "))
      kept += (kept.empty() ? "" : " && ") + part;
    if (cut == std::string::npos) break;
    rest = rest.substr(cut + 4);
  }
  return kept;
}

// A PNG file with more than one colour in it.
bool shows_something(const fs::path& path) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  bool varied = false;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    uint32_t first = 0;
    for (int y = 0; y < height && !varied; ++y)
      for (int x = 0; x < width && !varied; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        pixel &= 0xFFFFFF;
        if (x == 0 && y == 0) first = pixel;
        else if (pixel != first) varied = true;
      }
  }
  cairo_surface_destroy(image);
  return varied;
}

// The scratch root: "build" leads to the build itself, or, for a clone
// under the temporary folder, is a folder of its own whose "bin" holds the
// build's programs and libraries (hard links where the file system allows,
// else copies: the programs know their folder by their own path) and copies
// of its folders (the samples, the sample project).
bool make_scratch(const fs::path& build, const fs::path& scratch, bool own_copy) {
  std::error_code error;
  fs::remove_all(scratch, error);
  fs::create_directories(scratch / "home", error);
  if (!own_copy) {
    fs::create_directory_symlink(build, scratch / "build", error);
    if (error) std::fprintf(stderr, "cannot set up %s: %s\n", (scratch / "build").c_str(), error.message().c_str());
    return !error;
  }
  const fs::path bin = scratch / "build" / "bin";
  fs::create_directories(bin, error);
  for (const auto& entry : fs::directory_iterator(build / "bin", error)) {
    const fs::path name = entry.path().filename();
    if (entry.is_directory()) {
      if (name != "test-tmp") fs::copy(entry.path(), bin / name, fs::copy_options::recursive, error);
    } else if (entry.is_regular_file()) {
      fs::create_hard_link(entry.path(), bin / name, error);
      if (error) {
        error.clear();
        fs::copy_file(entry.path(), bin / name, error);
      }
    }
    if (error) {
      std::fprintf(stderr, "cannot set up %s: %s\n", (bin / name).c_str(), error.message().c_str());
      return false;
    }
  }
  return true;
}

int run_command(const std::string& command, const fs::path& scratch, std::string* out, std::string* err) {
  const std::string line = "cd '" + scratch.string() + "' && bash -c '" + [&] {
    std::string quoted;
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
  }() + "' > out.txt 2> err.txt";
  const int status = std::system(line.c_str());
  *out = read_file(scratch / "out.txt");
  *err = read_file(scratch / "err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool check_output(const row& r, const fs::path& scratch, const std::string& out, const std::string& err) {
  bool ok = true;
  for (const char* text : r.output)
    if (out.find(text) == std::string::npos) {
      std::fprintf(stderr, "FAILED: `%s` printed no \"%s\":\n%s%s\n", r.command, text, out.c_str(), err.c_str());
      ok = false;
    }
  for (const char* picture : r.pictures)
    if (!shows_something(scratch / picture)) {
      std::fprintf(stderr, "FAILED: `%s` left no picture %s that shows something\n%s\n", r.command, picture, err.c_str());
      ok = false;
    }
  return ok;
}

#ifdef DELVO_README_DISPLAY
// The command in the background; its window, once shown, closed through the
// X server once it has the title the row names (the project is open); the
// host's status.
bool run_on_display(const row& r, const fs::path& scratch) {
  static x11_display x;
  if (!x.ok()) {
    std::fprintf(stderr, "no X display with XTest\n");
    return false;
  }
  const pid_t host = fork();
  if (host < 0) return false;
  if (host == 0) {
    if (chdir(scratch.c_str()) != 0) _exit(127);
    const std::string line = std::string(r.command) + " > out.txt 2> err.txt";
    execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  xcb_window_t frame = 0, answered = 0;
  for (int i = 0; i < 1500 && !(frame = x.find_titled(r.window)); ++i) {
    // The pointer over the question, Return presses its default button.
    RECT box{};
    const xcb_window_t question = r.question ? x.find_titled(r.question) : 0;
    if (question && question != answered && x.geometry(question, &box)) {
      x.move_to(POINT{(box.left + box.right) / 2, box.top + 4});
      constexpr uint32_t XK_Return = 0xFF0D;
      x.key(XK_Return, true);
      x.key(XK_Return, false);
      x.sync();
      answered = question;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (frame) x.close_window(frame);
  int status = -1;
  for (int i = 0; i < 1500 && waitpid(host, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (kill(host, 0) == 0) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
    std::fprintf(stderr, "FAILED: `%s` %s\n", r.command,
                 frame ? "did not end when its window was closed" : "showed no window");
    return false;
  }
  const std::string out = read_file(scratch / "out.txt"), err = read_file(scratch / "err.txt");
  // The one box it may show is the question answered above.
  const size_t box = err.find("[message box]");
  const bool only_the_question = answered && box == err.rfind("[message box]");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (box != std::string::npos && !only_the_question)) {
    std::fprintf(stderr, "FAILED: `%s` ended with status %d:\n%s\n", r.command, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                 err.c_str());
    return false;
  }
  return check_output(r, scratch, out, err);
}
#endif

// Every command of the README that runs here, in the scratch root as it
// was made: whether all did what their rows say.
bool run_readme(const std::string& readme, const fs::path& scratch, const char* where, bool display) {
  // The commands' settings and error log stay in the scratch root.
  setenv("DELVO_PLATFORM_ROOT", (scratch / "home").c_str(), 1);
  setenv("TREVIKERROR", scratch.c_str(), 1);
  bool ok = true;
  int ran = 0;
  for (const std::string& found : readme_commands(readme)) {
    const std::string command = without_set_up(found);
    const row* match = nullptr;
    for (const row& r : table)
      if (command == r.command) match = &r;
    if (!match) {
      std::fprintf(stderr, "FAILED: the README's command `%s` has no row in the table\n", command.c_str());
      ok = false;
      continue;
    }
    if (match->suite || (match->window != nullptr) != display) continue;
    ++ran;
#ifdef DELVO_README_DISPLAY
    if (display) {
      ok = run_on_display(*match, scratch) && ok;
      continue;
    }
#endif
    std::string out, err;
    const int status = run_command(match->command, scratch, &out, &err);
    if (status != 0) {
      std::fprintf(stderr, "FAILED (%s): `%s` ended with status %d:\n%s%s\n", where, match->command, status,
                   out.c_str(), err.c_str());
      ok = false;
      continue;
    }
    ok = check_output(*match, scratch, out, err) && ok;
  }
  if (ran == 0) {
    std::fprintf(stderr, "FAILED: the README shows no command to run here\n");
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: readme_commands README BUILD SCRATCH [display]\n");
    return 2;
  }
  const bool display = argc > 4 && std::string(argv[4]) == "display";
  const std::string readme = read_file(argv[1]);
  if (readme.empty()) return 1;
  const fs::path build = fs::absolute(argv[2]);
  // The build where it lies, the commands' own files beside it; then a
  // clone's build under the temporary folder.
  const fs::path scratch = fs::absolute(argv[3]);
  bool ok = make_scratch(build, scratch, false) && run_readme(readme, scratch, "the build", display);
  std::string temporary = (fs::temp_directory_path() / "delvo-readme-XXXXXX").string();
  if (!mkdtemp(temporary.data())) {
    std::fprintf(stderr, "FAILED: no folder under the temporary folder\n");
    return 1;
  }
  ok = make_scratch(build, temporary, true) &&
       run_readme(readme, temporary, "a clone under the temporary folder", display) && ok;
  std::error_code error;
  fs::remove_all(temporary, error);
  if (ok) std::printf("the README's commands: ok\n");
  return ok ? 0 : 1;
}
