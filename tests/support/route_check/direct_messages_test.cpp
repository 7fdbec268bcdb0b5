// Tests reach windows as a user does: by injected mouse and keys, never by
// sending a window the messages input makes (mouse, keys, WM_CONTEXTMENU),
// BM_CLICK or a control's notification. This check reads every test source
// outside the platform layer (whose own tests are of those messages) and
// refuses each call that sends one straight to a window, unless a comment
// "direct: REASON" on its line or the line before names why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const senders[] = {"SendMessage", "PostMessage", "SendDlgItemMessage", "SendNotifyMessage",
                               "CallWindowProc"};
// What a user's input makes, and what controls say to their parents.
const char* const refused[] = {"WM_LBUTTON", "WM_RBUTTON", "WM_MBUTTON", "WM_MOUSEMOVE", "WM_MOUSEWHEEL",
                               "WM_MOUSEHWHEEL", "WM_KEYDOWN", "WM_KEYUP", "WM_CHAR", "WM_SYSKEY", "WM_SYSCHAR",
                               "WM_CONTEXTMENU", "BM_CLICK", "WM_NOTIFY", "WM_NCLBUTTON", "WM_NCRBUTTON"};
// WM_COMMAND carrying a notification code.
const char* const notifications[] = {"BN_", "EN_", "CBN_", "LBN_", "STN_"};

bool is_test_source(const fs::path& relative) {
  const std::string p = relative.generic_string();
  if (p.rfind("platform/", 0) == 0 || p.rfind("build", 0) == 0 || p.rfind(".", 0) == 0) return false;
  const std::string ext = relative.extension().string();
  if (ext != ".cpp" && ext != ".h") return false;
  return p.find("/tests/") != std::string::npos || p.rfind("tests/support/", 0) == 0;
}

// The call's argument text from the '(' at `open`, to its match.
std::string arguments(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t k = open; k < text.size(); ++k) {
    if (text[k] == '(') ++depth;
    if (text[k] == ')' && --depth == 0) return text.substr(open + 1, k - open - 1);
  }
  return text.substr(open);
}

// "direct: " and a reason in a comment on the call's line or the one before.
bool excused(const std::vector<std::string>& lines, size_t line) {
  for (size_t l = line > 0 ? line - 1 : 0; l <= line && l < lines.size(); ++l) {
    const size_t at = lines[l].find("// direct:");
    if (at != std::string::npos && lines[l].find_first_not_of(' ', at + 10) != std::string::npos) return true;
  }
  return false;
}

TEST(TestRoutes, NoTestSendsAWindowWhatOnlyInputShouldMake) {
  const fs::path root = DELVO_SOURCE_ROOT;
  if (fs::exists(root / "tests/support/route_check/direct_messages_test.cpp") == false) GTEST_SKIP() << "no sources";
  std::vector<std::string> offenders;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (it->is_directory() && (relative.filename().string().rfind("build", 0) == 0 ||
                                relative.filename().string().rfind(".", 0) == 0)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !is_test_source(relative)) continue;
    if (relative.generic_string() == "tests/support/route_check/direct_messages_test.cpp") continue;
    std::ifstream in(it->path());
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::string> lines;
    std::vector<size_t> starts{0};
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') starts.push_back(k + 1);
    for (size_t l = 0; l < starts.size(); ++l)
      lines.push_back(text.substr(starts[l], (l + 1 < starts.size() ? starts[l + 1] - 1 : text.size()) - starts[l]));
    for (const char* sender : senders) {
      for (size_t at = text.find(sender); at != std::string::npos; at = text.find(sender, at + 1)) {
        size_t open = text.find('(', at);
        if (open == std::string::npos) break;
        const std::string name = text.substr(at, open - at);
        if (name.find_first_of(" ;{}\n") != std::string::npos) continue;  // not a call
        const std::string args = arguments(text, open);
        std::string what;
        for (const char* r : refused)
          if (args.find(r) != std::string::npos) what = r;
        if (what.empty() && args.find("WM_COMMAND") != std::string::npos)
          for (const char* n : notifications)
            if (args.find(n) != std::string::npos) what = std::string("WM_COMMAND with ") + n;
        if (what.empty()) continue;
        const size_t line = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        if (excused(lines, line)) continue;
        offenders.push_back(relative.generic_string() + ":" + std::to_string(line + 1) + ": " + what);
      }
    }
  }
  std::string list;
  for (const std::string& o : offenders) list += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << "tests sending a window what only a user's input should make (inject the input,"
                                    " or say why with a \"// direct: REASON\" comment):"
                                 << list;
}

}  // namespace
