// The DDE server in one process, after MENU>RUN of a model: a client window
// initiates with the listening window, requests items with labels, runs and
// patterns, pokes, advises (immediate, deferred, after the next run and on
// demand), executes bracketed commands, and terminates.
#include <cstring>
#include <string>
#include <vector>

#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/dde_server.h"
#include "engine/windows/dialog_links.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/text/unicode.h"

namespace {

// One message as the client heard it. The item and text are filled only for DATA, the status only
// for an ACK that is not the answer to the initiate; otherwise they stay empty or 0.
struct received {
  UINT message;
  HWND from;
  std::string item;
  std::string text;  // DATA: the value without its line end
  WORD status;       // ACK
};

class DdeServer : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    load_test_model();
    // The run comes before the conversation is opened, so the first requests already have the
    // values of a finished run to read.
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base") + "&MENU>RUN").c_str()), 1);
    install_dialog_links();
    ASSERT_NE(dde_server_listener(), nullptr);
    window_test::register_class(u"DdeClient");
    window_test::hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      // The range starts at WM_DDE_TERMINATE and so leaves out WM_DDE_INITIATE: the client never
      // takes an initiate for itself.
      if (h != client_ || m < WM_DDE_TERMINATE || m > WM_DDE_EXECUTE) return std::nullopt;
      take(m, reinterpret_cast<HWND>(w), l);
      return 0;
    };
    client_ = window_test::make("client", WS_OVERLAPPED, RECT{0, 0, 10, 10}, nullptr, 0, 0, u"DdeClient");
    ATOM app = GlobalAddAtomW(u"trevik"), topic = GlobalAddAtomW(u"System");
    // The server answers during this call, so got_ can be checked without pumping. The name is in
    // lower case here, and its case makes no difference to the match. The two atoms remain the
    // caller's and are deleted straight afterwards.
    plat_dde_initiate(client_, app, topic);
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
    ASSERT_EQ(got_.size(), 1u);
    // Until this is set, take() reads an ACK as the answer to the initiate, whose parameter is two
    // plain atoms and not a packed pair. It must therefore be set before any other acknowledgement
    // can arrive.
    server_ = got_[0].from;
    got_.clear();
  }
  void TearDown() override {
    // The hook refers to this fixture, so it is removed before the pumping and the closing of
    // windows below can call it again.
    window_test::hook() = nullptr;
    remove_dialog_links();
    pump_until_idle();
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // What the client hears, with every handle and atom freed as a client must.
  void take(UINT m, HWND from, LPARAM l) {
    received r{m, from, {}, {}, 0};
    if (m == WM_DDE_ACK && !server_) {
      // The answer to the initiate: application and topic atoms.
      GlobalDeleteAtom(LOWORD(uintptr_t(l)));
      GlobalDeleteAtom(HIWORD(uintptr_t(l)));
    } else if (m == WM_DDE_ACK || m == WM_DDE_DATA) {
      UINT_PTR low = 0, high = 0;
      // The two halves are read out first, because freeing the packed parameter makes it unusable.
      UnpackDDElParam(m, l, &low, &high);
      FreeDDElParam(m, l);
      if (m == WM_DDE_ACK) {
        r.status = WORD(low);
        if (high >= MAXINTATOM) GlobalDeleteAtom(ATOM(high));
        else if (high) GlobalFree(reinterpret_cast<HGLOBAL>(high));  // an EXECUTE block comes back
      } else {
        HGLOBAL block = reinterpret_cast<HGLOBAL>(low);
        const char* at = static_cast<const char*>(GlobalLock(block));
        r.text = at + DDE_VALUE_OFFSET;
        // Drops the two characters of the line end, so "0.5\r\n" is kept as "0.5"; a shorter text
        // is left as it is.
        if (r.text.size() >= 2) r.text.resize(r.text.size() - 2);
        GlobalUnlock(block);
        GlobalFree(block);
        char16_t name[256] = {};
        // The name has to be read before the atom is deleted on the next line.
        r.item = plat_utf16_to_utf8(std::u16string_view(name, GlobalGetAtomNameW(ATOM(high), name, 256)));
        GlobalDeleteAtom(ATOM(high));
      }
    }
    got_.push_back(r);
  }
  // Returns only once the queue is idle, so the server's answers are in got_ by then. A different
  // sender can be given to pose as a window outside the conversation.
  void post(UINT m, LPARAM l, HWND from = nullptr) {
    PostMessageW(server_, m, reinterpret_cast<WPARAM>(from ? from : client_), l);
    pump_until_idle();
  }
  void request(const std::string& item, HWND from = nullptr) {
    post(WM_DDE_REQUEST, PackDDElParam(WM_DDE_REQUEST, 1, GlobalAddAtomW(plat_utf8_to_utf16(item).c_str())), from);
  }
  std::string value_of_request(const std::string& item) {
    got_.clear();
    request(item);
    // Anything but exactly one DATA message, such as a refusal or a second answer, gives the
    // marker text and fails the comparison.
    return got_.size() == 1 && got_[0].message == WM_DDE_DATA ? got_[0].text : "(no data)";
  }
  void advise(const std::string& item, WORD flags) {
    HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
    // Two words: the advise flags, then the format, 1 for text. The block goes to the server with
    // the message and is not freed here.
    WORD* at = static_cast<WORD*>(GlobalLock(options));
    at[0] = flags;
    at[1] = 1;
    GlobalUnlock(options);
    post(WM_DDE_ADVISE, PackDDElParam(WM_DDE_ADVISE, reinterpret_cast<UINT_PTR>(options),
                                      GlobalAddAtomW(plat_utf8_to_utf16(item).c_str())));
  }
  WORD execute(const std::u16string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    got_.clear();
    // An EXECUTE carries its block directly in the parameter, without packing. Old messages are
    // cleared first, so the acknowledgement looked at is the one for this command.
    post(WM_DDE_EXECUTE, reinterpret_cast<LPARAM>(block));
    return !got_.empty() && got_.back().message == WM_DDE_ACK ? got_.back().status : 0xFFFF;
  }
  HWND client_ = nullptr, server_ = nullptr;
  std::vector<received> got_;
};

TEST_F(DdeServer, RequestsGiveTheRunsValuesWithLabelsRunsAndPatterns) {
  // A label replaces the number only when its value matches: 0.5 finds "half", while a lone 0.25
  // leaves "0.5". A run or a variable that does not exist gives "--" and still counts as data. In
  // the last case the width of 5 pads "0.5" with two spaces and the doubled sign prints one
  // percent.
  struct item_case {
    const char* item;
    const char* expected;
  } cases[] = {
      {"rate@END", "0.5"},
      {"rate@END?0.25=quarter?0.5=half", "half"},
      {"rate@END?0.25=quarter", "0.5"},
      {"rate&*1@END%.2f", "0.50"},
      {"rate&*9@END", "--"},
      {"nosuch@END", "--"},
      {"price[south]@START", "2"},
      // Patterns that are not one floating conversion are never printf's.
      {"rate@END%s", "0.5"},
      {"rate@END%n", "0.5"},
      {"rate@END%f %f", "0.5"},
      {"rate@END%5.1f%%", "  0.5%"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of_request(c.item), c.expected) << c.item;
  // A format other than text is refused.
  got_.clear();
  post(WM_DDE_REQUEST, PackDDElParam(WM_DDE_REQUEST, 7, GlobalAddAtomW(u"rate")));
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].message, UINT(WM_DDE_ACK));
  // A status of 0 is the refusal: the message is an ACK, but its DDE_FACK bit is clear.
  EXPECT_EQ(got_[0].status, 0);
}

TEST_F(DdeServer, PokesAreAcknowledgedAndStrangersGetNothing) {
  const int pairs = plat_dde_pairs_alive();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
  WORD* at = static_cast<WORD*>(GlobalLock(data));
  // DDE_FRELEASE makes the server responsible for freeing the block, so it is not touched again
  // after the post.
  at[0] = DDE_FRELEASE;
  at[1] = 1;
  GlobalUnlock(data);
  got_.clear();
  post(WM_DDE_POKE, PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(data), GlobalAddAtomW(u"rate")));
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].status, DDE_FACK);
  // A window that is not the partner gets no data and no answer here.
  HWND stranger = window_test::make("stranger", WS_OVERLAPPED, RECT{0, 0, 5, 5});
  got_.clear();
  // got_ records only what reaches the client's window, so its staying empty shows that the
  // stranger's request was not answered to the real partner.
  request("rate@END", stranger);
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(plat_dde_pairs_alive(), pairs);
}

TEST_F(DdeServer, AdviseLoopsSendAtOnceAfterRunsAndOnDemandButNotDeferred) {
  got_.clear();
  advise("rate@END", DDE_FACKREQ);
  // The acknowledgement asked for comes first, then the current value at once, without waiting for
  // a run.
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0].message, UINT(WM_DDE_ACK));
  EXPECT_EQ(got_[1].message, UINT(WM_DDE_DATA));
  EXPECT_EQ(got_[1].item, "rate@END");
  got_.clear();
  advise("stock@END", DDE_FDEFERUPD);
  EXPECT_TRUE(got_.empty()) << "no acknowledgement asked, no data for a deferred loop";
  EXPECT_TRUE(dde_server_advised);

  // The next run: new data for the live loop only.
  got_.clear();
  // Two loops are open now. Only the one that was not deferred sends its value, so a single
  // message arrives after the run.
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0.25&MENU>RUN"), 1);
  pump_until_idle();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].text, "0.25");
  got_.clear();
  // A transmit on demand sends the live loop's value again although nothing has changed since the
  // last one.
  dde_server_transmit();
  pump_until_idle();
  EXPECT_EQ(got_.size(), 1u);

  // Unadvised, nothing more.
  post(WM_DDE_UNADVISE, PackDDElParam(WM_DDE_UNADVISE, 0, GlobalAddAtomW(u"RATE@END")));
  // Clears whatever the unadvise itself brought, so that only the transmit below is measured. The
  // item was given as RATE@END and still ends the loop opened as rate@END.
  got_.clear();
  dde_server_transmit();
  pump_until_idle();
  EXPECT_TRUE(got_.empty());
}

TEST_F(DdeServer, ExecuteRunsBracketedCommandsAndTerminateEndsBothSides) {
  // The second command fails (unknown variable): its result is the low byte.
  WORD status = execute(u"[SIMULATE>SETVAL|rate=0.3] ignored [SIMULATE>SETVAL|nosuch=1]");
  // DDE_FACK says that the commands were taken and not that they worked; the failure shows only as
  // 0 in the low byte. The text between the brackets is skipped, and the first command keeps its
  // effect although the second fails.
  EXPECT_EQ(status & DDE_FACK, DDE_FACK);
  EXPECT_EQ(status & DDE_FAPPSTATUS, 0);
  EXPECT_FLOAT_EQ(value_of("rate"), 0.3f);
  status = execute(u"[SIMULATE>SETVAL|rate=0.4][SIMULATE>SETVAL|other rate=0.1]");
  EXPECT_EQ(status, DDE_FACK | 1);
  EXPECT_FLOAT_EQ(value_of("other rate"), 0.1f);

  // An EXECUTE that arrives while one runs (its command asks a question,
  // and the question's loop dispatches) is answered busy and not run.
  const float rate_before = value_of("rate");
  std::vector<WORD> nested;
  // Called from inside the outer EXECUTE. It posts a second one and pumps until that is answered,
  // so the nested message meets the server while it is still at work.
  question_responder = [&](const std::string&) {
    const std::u16string text = u"[SIMULATE>SETVAL|rate=0.9]";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    // The outer acknowledgement cannot have come yet, so whatever is added from this index on
    // answers the nested message.
    const size_t before = got_.size();
    PostMessageW(server_, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client_), reinterpret_cast<LPARAM>(block));
    pump_until_idle();
    for (size_t i = before; i < got_.size(); ++i) nested.push_back(got_[i].status);
    return 1;
  };
  status = execute(u"[SPECIAL>ASKYESNO|Go on?]");
  // The function captures local variables by reference and must not outlive this test.
  question_responder = nullptr;
  ASSERT_EQ(nested.size(), 1u);
  // Busy alone, without DDE_FACK, tells the client that the command was not run; the unchanged
  // rate confirms that 0.9 was never set.
  EXPECT_EQ(nested[0], DDE_FBUSY);
  EXPECT_FLOAT_EQ(value_of("rate"), rate_before);

  got_.clear();
  post(WM_DDE_TERMINATE, 0);
  // The server answers a terminate with one of its own, then drops the conversation and destroys
  // its window.
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].message, UINT(WM_DDE_TERMINATE));
  EXPECT_TRUE(dde_server_conversations().empty());
  EXPECT_FALSE(IsWindow(server_));
}

}  // namespace
