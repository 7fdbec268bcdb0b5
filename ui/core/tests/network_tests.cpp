// Network messages and screens against a stand-in network library: every
// message kind is applied or ignored as the open mode says, and only names
// of the project's screens are opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "tests/support/fixture_folder.h"
#include "ui/core/host_requests.h"
#include "ui/core/network_messages.h"

namespace {

struct fake_library {
  fake_library() {
    module = LoadLibraryW(CString(plat_utf8_to_utf16(delvo_test::fixture_folder("fake_net") + "libFakeNetU.so").c_str()));
    proc = reinterpret_cast<int (*)(int, intptr_t, void*)>(GetProcAddress(module, "NET_CommandProc"));
    queue = reinterpret_cast<void (*)(int, const char16_t*, const char16_t*, float)>(GetProcAddress(module, "FakeNetQueue"));
    screen = reinterpret_cast<void (*)(const char16_t*, const char*)>(GetProcAddress(module, "FakeNetScreen"));
    log = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "FakeNetLog"));
    reinterpret_cast<void (*)()>(GetProcAddress(module, "FakeNetReset"))();
  }
  // The function pointers lead into the module, so none may be called once it is freed.
  ~fake_library() { FreeLibrary(module); }
  HMODULE module;
  int (*proc)(int, intptr_t, void*);
  void (*queue)(int, const char16_t*, const char16_t*, float);
  void (*screen)(const char16_t*, const char*);
  const char* (*log)();
};

// Null stands for having no network library: answer_network then returns -1 for code 121.
fake_library* net = nullptr;
int open_mode = 0;
std::vector<std::string> requests;  // what reached Delvo's own codes

// Code 121 goes on to the library and 104/131 reports open_mode, both unrecorded. Any other
// request is recorded as "code/sub" plus its text and answered with 1.
int answer_network(int code, intptr_t sub, void* data) {
  if (code == 121) return net && net->proc ? net->proc(code, sub, data) : -1;
  if (code == 104 && sub == 131) return open_mode;
  std::string line = std::to_string(code) + "/" + std::to_string(sub);
  if (code == 2) line += " " + plat_utf16_to_utf8(static_cast<const char16_t*>(data));
  if (code == 104 && sub == 92) {
    // Here nCode carries the address of the name's CString and pList that of the value, giving
    // "104/92 Greeting=hello".
    auto* r = static_cast<GENERALCONTAINER*>(data);
    line += " " + plat_utf16_to_utf8(std::u16string_view(reinterpret_cast<CString*>(r->nCode)->GetString())) + "=" +
            plat_utf16_to_utf8(std::u16string_view(static_cast<CString*>(r->pList)->GetString()));
  }
  requests.push_back(line);
  return 1;
}

class Network : public ::testing::Test {
 protected:
  void SetUp() override {
    net = &library;
    requests.clear();
    open_mode = 0;
    DelvoSetRequestHandler(&answer_network);
    // The actions are shared beyond this fixture, so they are copied before being replaced. The
    // lambdas below capture this and must not outlive the test; TearDown puts the copy back.
    kept_actions = NetworkScreenActions();
    auto& a = NetworkScreenActions();
    a.has_document = [] { return true; };
    a.screen = [this](int kind, const NETWORK_MESSAGE& m) {
      // std::to_string writes six decimals, so 2.5f is recorded as "2.500000".
      screen_calls.push_back(std::to_string(kind) + " " + plat_utf16_to_utf8(std::u16string_view(m.strName.GetString())) +
                             " " + std::to_string(m.fValue));
    };
    a.set_value = [this](const CString& name, float value) {
      screen_calls.push_back("set " + plat_utf16_to_utf8(std::u16string_view(name.GetString())) + " " +
                             std::to_string(value));
    };
    a.is_project_screen = [](const CString& name, bool mini) {
      return mini ? name.CompareNoCase(u"Popup.qnn") == 0 : name.CompareNoCase(u"Main.qnn") == 0;
    };
  }
  void TearDown() override {
    NetworkScreenActions() = kept_actions;
    DelvoSetRequestHandler(nullptr);
    net = nullptr;
  }
  fake_library library;
  std::vector<std::string> screen_calls;
  network_screen_actions kept_actions;  // the library's own wiring, put back
};

TEST_F(Network, MessagesAreAppliedByKindAndOnlyProjectScreensOpen) {
  library.queue(10, u"Main.qnn", nullptr, 0);
  library.queue(10, u"..\\..\\secret.qnn", nullptr, 0);
  library.queue(10, u"Other.qnn", nullptr, 0);
  library.queue(12, u"Popup.qnn", nullptr, 0);
  library.queue(38, u"Price", nullptr, 2.5f);
  library.queue(51, u"Greeting", u"hello", 0);
  library.queue(48, nullptr, nullptr, 0);
  library.queue(99, u"ignored", nullptr, 0);
  EXPECT_EQ(DelvoNetworkMessageAvailable(), 0);
  // Of the three kind 10 names only Main.qnn passes is_project_screen. Kind 10 arrives as 2/0 and
  // kind 12 as 2/1, while kind 99 leaves no trace.
  EXPECT_EQ(requests, (std::vector<std::string>{"2/0 Main.qnn", "2/1 Popup.qnn", "104/92 Greeting=hello", "106/2"}));
  // Kind 38 sets the value and then tells the screens with kind 52. Kind 51 also reaches them as
  // 52, with -1 for its number.
  EXPECT_EQ(screen_calls,
            (std::vector<std::string>{"set Price 2.500000", "52 Price 2.500000", "52 Greeting -1.000000"}));
}

TEST_F(Network, ValuesAndStringsAreIgnoredWhileTheProjectIsServed) {
  open_mode = 2;
  library.queue(38, u"Price", nullptr, 2.5f);
  library.queue(51, u"Greeting", u"hello", 0);
  // Kind 52 only informs the screens, so it still gets through in mode 2, where 38 and 51 are
  // dropped.
  library.queue(52, u"Price", nullptr, 3.0f);
  DelvoNetworkMessageAvailable();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(screen_calls, (std::vector<std::string>{"52 Price 3.000000"}));
}

TEST_F(Network, ScreensComeFromTheLibraryByRequestKind) {
  library.screen(u"Main.qnn", "screen bytes");
  std::string loaded;
  auto load = [&](const void* bytes, size_t size) {
    loaded.assign(static_cast<const char*>(bytes), size);
    return true;
  };
  EXPECT_EQ(LoadNetworkScreen(load, u"Main.qnn", 2), 1);
  EXPECT_EQ(loaded, "screen bytes");
  EXPECT_EQ(LoadNetworkScreen(load, u"Popup.qnn", 5), 0);
  EXPECT_EQ(LoadNetworkScreen(load, u"../Main.qnn", 2), 0);
  // Request kind 2 reaches the library as kind 10, and 5 as kind 0. The path with "../" has no log
  // line: it was refused before the library was asked.
  EXPECT_EQ(std::string(library.log()), "121/11 kind 10 Main.qnn\n121/11 kind 0 Popup.qnn\n");
  // From here code 121 is answered with -1: the screen load hands that on, while the message check
  // still returns 0.
  net = nullptr;
  EXPECT_EQ(LoadNetworkScreen(load, u"Main.qnn", 2), -1);
  EXPECT_EQ(DelvoNetworkMessageAvailable(), 0);
}

}  // namespace
