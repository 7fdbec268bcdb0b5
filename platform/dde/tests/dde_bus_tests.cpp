// The in-process DDE bus: atoms, packed lParams, the initiate broadcast and
// the wait that dispatches until an answer arrives or the clock runs out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/tests/window_test_log.h"
#include "platform/time/clock.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dde.h"

namespace {

// Exercises the DDE bus from the bottom up: the global atom table, the packing of lParams, the bit
// layout of the record headers, and a live initiate between two windows. The atom and pair tests
// take a live count first and compare with it at the end, so they find their own leaks whatever
// was alive before. In the conversation test the server's answer is posted, so it arrives only if
// the wait dispatches messages. The last step replaces the clock so that a long time-out needs no
// real waiting.
std::u16string name_of(ATOM atom) {
  char16_t buffer[300] = {};
  UINT n = GlobalGetAtomNameW(atom, buffer, 300);
  return std::u16string(buffer, n);
}

TEST(DdeAtoms, CaseInsensitiveCountedAndBounded) {
  const int before = plat_atom_count();
  ATOM a = GlobalAddAtomW(u"Trevik");
  ASSERT_GE(a, MAXINTATOM);
  // The same name in another case gives the same atom and a second reference, which is why two
  // deletes are needed below.
  EXPECT_EQ(GlobalAddAtomW(u"TREVIK"), a);
  EXPECT_EQ(GlobalFindAtomW(u"trevik"), a);
  EXPECT_EQ(plat_atom_references(a), 2);
  EXPECT_EQ(name_of(a), u"Trevik");  // the spelling first added
  // Cut to the buffer.
  char16_t small[4] = {};
  // Four characters hold three letters and the terminator, and the returned count leaves the
  // terminator out.
  EXPECT_EQ(GlobalGetAtomNameW(a, small, 4), 3u);
  EXPECT_EQ(std::u16string(small), u"Tre");

  // Zero means success even while references remain: the first delete drops the count from 2 to 1
  // and the name is still found, the second removes it.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtomW(u"Trevik"), a);
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtomW(u"Trevik"), 0);
  // Failure is reported by handing the atom back.
  EXPECT_EQ(GlobalDeleteAtom(a), a) << "a dead atom";
  EXPECT_EQ(name_of(a), u"");
  EXPECT_EQ(plat_atom_count(), before);

  struct name_case {
    std::u16string name;
    bool accepted;
  } cases[] = {
      {std::u16string(255, u'x'), true},
      {std::u16string(256, u'x'), false},
      {u"", false},
  };
  // 255 characters is the longest name taken. Only accepted names are deleted, so the count can
  // return to its start.
  for (const auto& c : cases) {
    ATOM atom = GlobalAddAtomW(c.name.c_str());
    EXPECT_EQ(atom != 0, c.accepted) << c.name.size();
    if (atom) GlobalDeleteAtom(atom);
  }
  // Integer atoms are their number and need no freeing.
  EXPECT_EQ(GlobalAddAtomW(u"#42"), 42);
  EXPECT_EQ(name_of(42), u"#42");
  EXPECT_EQ(plat_atom_count(), before);
}

TEST(DdeParams, PairsForHandleMessagesWordsForTheRest) {
  const int before = plat_dde_pairs_alive();
  // Wider than 32 bits, so it cannot share an lParam with a second value, and a pair has to be
  // allocated.
  const UINT_PTR big_handle = UINT_PTR(0x123456789ABCULL);
  LPARAM packed = PackDDElParam(WM_DDE_DATA, big_handle, 0xC123);
  UINT_PTR low = 0, high = 0;
  ASSERT_TRUE(UnpackDDElParam(WM_DDE_DATA, packed, &low, &high));
  EXPECT_EQ(low, big_handle);
  EXPECT_EQ(high, 0xC123u);
  EXPECT_EQ(plat_dde_pairs_alive(), before + 1);
  // Reused for the acknowledgement: the same pair, new values.
  LPARAM ack = ReuseDDElParam(packed, WM_DDE_DATA, WM_DDE_ACK, DDE_FACK, 0xC123);
  EXPECT_EQ(ack, packed);
  ASSERT_TRUE(UnpackDDElParam(WM_DDE_ACK, ack, &low, &high));
  EXPECT_EQ(low, DDE_FACK);
  // Reused for a message without a pair: freed.
  LPARAM request = ReuseDDElParam(ack, WM_DDE_ACK, WM_DDE_REQUEST, 1, 0xC123);
  // Two plain words: 1 in the low half and 0xC123 in the high half, 0xC1230001 in all.
  EXPECT_EQ(request, MAKELPARAM(1, 0xC123));
  EXPECT_EQ(plat_dde_pairs_alive(), before);
  ASSERT_TRUE(UnpackDDElParam(WM_DDE_REQUEST, request, &low, &high));
  EXPECT_EQ(low, 1u);
  EXPECT_EQ(high, 0xC123u);
  // A freed pair is stale: nothing is read, nothing freed twice.
  EXPECT_FALSE(UnpackDDElParam(WM_DDE_ACK, ack, &low, &high));
  EXPECT_FALSE(FreeDDElParam(WM_DDE_ACK, ack));
  // A number that no pack call returned is refused like a stale pair.
  EXPECT_FALSE(UnpackDDElParam(WM_DDE_POKE, 12345, &low, &high));
}

TEST(DdeRecords, BitLayouts) {
  DDEACK ack{};
  ack.bAppReturnCode = 7;
  ack.fBusy = 1;
  ack.fAck = 1;
  WORD bits;
  // The flags fill the first two bytes of the record, so copying them out lets the bit-fields be
  // compared with the DDE_F masks that peers use.
  std::memcpy(&bits, &ack, 2);
  // 0x8000 for the acknowledgement, 0x4000 for busy and 7 in the low byte give 0xC007.
  EXPECT_EQ(bits, DDE_FACK | DDE_FBUSY | 7);
  DDEADVISE advise{};
  advise.fDeferUpd = 1;
  std::memcpy(&bits, &advise, 2);
  EXPECT_EQ(bits, DDE_FDEFERUPD);
  DDEDATA data{};
  data.fResponse = 1;
  data.fRelease = 1;
  data.fAckReq = 1;
  std::memcpy(&bits, &data, 2);
  EXPECT_EQ(bits, DDE_FRESPONSE | DDE_FRELEASE | DDE_FACKREQ);
  EXPECT_EQ(offsetof(DDEDATA, Value), DDE_VALUE_OFFSET);
  EXPECT_EQ(offsetof(DDEPOKE, Value), DDE_VALUE_OFFSET);
  // The spreadsheet formats are registered formats.
  EXPECT_GE(RegisterClipboardFormatW(u"XlTable"), 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"XlTable"), RegisterClipboardFormatW(u"xltable"));
}

class DdeConversation : public window_test::fixture {
 protected:
  void TearDown() override {
    // The clock was a local of the test body, which has returned by now, so it is detached before
    // the base class does its own work.
    plat_set_clock(nullptr);
    window_test::fixture::TearDown();
  }
};

TEST_F(DdeConversation, InitiateReachesTheOtherTopLevelWindowsAndTheWaitDispatches) {
  HWND client = window_test::make("client", WS_OVERLAPPED, RECT{0, 0, 10, 10});
  HWND server = window_test::make("server", WS_OVERLAPPED, RECT{0, 0, 10, 10});
  HWND child = window_test::make("child", WS_CHILD, RECT{0, 0, 5, 5}, server);
  ATOM app = GlobalAddAtomW(u"Trevik"), topic = GlobalAddAtomW(u"System");
  // Manual-reset and unsignalled: it stays set once the hook has seen the acknowledgement.
  HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  window_test::hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    // The low word of the initiate's lParam is the application atom and wParam is the asking
    // window, so the reply can go straight back with both atoms unchanged.
    if (h == server && m == WM_DDE_INITIATE && LOWORD(uintptr_t(l)) == app) {
      // The server answers later, by a posted acknowledgement.
      PostMessageW(reinterpret_cast<HWND>(w), WM_DDE_ACK, reinterpret_cast<WPARAM>(server), l);
      return 0;
    }
    if (h == client && m == WM_DDE_ACK) SetEvent(answered);
    return std::nullopt;
  };
  EXPECT_GE(plat_dde_initiate(client, app, topic), 1);
  bool child_asked = false;
  for (const auto& e : window_test::log()) child_asked |= e.hwnd == child && e.message == WM_DDE_INITIATE;
  EXPECT_FALSE(child_asked);
  // The hook sets the event only when the client's posted acknowledgement is dispatched, so
  // success shows that the wait pumps messages.
  EXPECT_EQ(plat_dde_wait(answered, 4500), WAIT_OBJECT_0);

  // A peer that never answers: the manual clock passes the limit.
  plat_manual_clock clock;
  plat_set_clock(&clock);
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(plat_dde_wait(never, 15000), DWORD(WAIT_TIMEOUT));
  // The manual clock has to have moved through the whole limit; an early return would leave it
  // short of 15000.
  EXPECT_GE(clock.now, 15000u);
  CloseHandle(never);
  CloseHandle(answered);
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
}

}  // namespace
