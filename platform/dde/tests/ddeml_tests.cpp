// Client conversations of the DDE management library against a test
// window posing as a spreadsheet: connecting by service and topic, execute
// and request transactions, refusals, a server that never answers (the
// time-out on the manual clock) and one that hangs up.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/window_test_log.h"
#include "platform/time/clock.h"
#include "platform/win32/ddeml.h"
#include "tests/support/dde_spreadsheet_server.h"

namespace {

// Runs client conversations through the DDE management library, with a test server window whose
// mode decides how it reacts. The fixture opens one library instance per test, and its helpers
// wrap the usual order: make string handles, connect or transact, then free them. Transactions
// here are synchronous and give their result as the return value, so this callback has nothing to
// do. After each test the instance is closed and the counts of conversations, data handles, atoms
// and pairs are checked for leaks.
HDDEDATA ignore(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

class Ddeml : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    // Counted before the instance exists, so whatever the library makes for itself must be gone
    // again after DdeUninitialize too.
    conversations_before_ = plat_ddeml_conversations_alive();
    atoms_before_ = plat_atom_count();
    ASSERT_EQ(DdeInitializeW(&instance_, ignore, APPCMD_CLIENTONLY | MF_ERRORS, 0), DMLERR_NO_ERROR);
  }
  void TearDown() override {
    // Uninitialising comes first because the counts below are expected to settle only once the
    // instance is closed.
    EXPECT_TRUE(DdeUninitialize(instance_));
    EXPECT_EQ(plat_ddeml_conversations_alive(), conversations_before_);
    EXPECT_EQ(plat_ddeml_data_alive(), 0);
    EXPECT_EQ(plat_atom_count(), atoms_before_) << "every atom freed";
    EXPECT_EQ(plat_dde_pairs_alive(), 0);
    plat_set_clock(nullptr);
    window_test::fixture::TearDown();
  }
  HCONV connect(const char16_t* service, const char16_t* topic) {
    HSZ s = DdeCreateStringHandleW(instance_, service, CP_WINANSI);
    HSZ t = DdeCreateStringHandleW(instance_, topic, CP_WINANSI);
    HCONV conv = DdeConnect(instance_, s, t, nullptr);
    // The conversation is used long after this, so it must not depend on the caller's string
    // handles.
    DdeFreeStringHandle(instance_, s);
    DdeFreeStringHandle(instance_, t);
    return conv;
  }
  // The reply's text, or "(none)" with the error.
  std::string request(HCONV conv, const char16_t* item, DWORD timeout = 5000) {
    HSZ i = DdeCreateStringHandleW(instance_, item, CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, i, 1, XTYP_REQUEST, timeout, nullptr);
    DdeFreeStringHandle(instance_, i);
    if (!data) return "(none " + std::to_string(DdeGetLastError(instance_)) + ")";
    // With a null buffer DdeGetData only reports the size, and the second call copies that many
    // bytes. The size counts the terminator, so it stays in the returned string.
    std::string text(DdeGetData(data, nullptr, 0, 0), '\0');
    DdeGetData(data, reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0);
    // The reply belongs to the client; without this the data count in TearDown would not reach
    // zero.
    DdeFreeDataHandle(data);
    return text;
  }
  DWORD instance_ = 0;
  int conversations_before_ = 0, atoms_before_ = 0;
};

TEST_F(Ddeml, ConnectsExecutesAndRequests) {
  delvo_test::dde_spreadsheet_server sheet({u"Excel"});
  sheet.topics = {u"Book1.xls"};
  sheet.cells = {{u"R1C1", std::string("12.5")}, {u"R2C1", std::string("caf\xe9")}};
  EXPECT_EQ(connect(u"Excel", u"Other.xls"), nullptr);
  EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NO_CONV_ESTABLISHED);
  EXPECT_EQ(connect(u"Lotus", u"Book1.xls"), nullptr);
  // Service and topic are both spelled in another case than the server's, and must still match.
  HCONV conv = connect(u"excel", u"BOOK1.XLS");
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(sheet.conversations_open, 1);

  const std::u16string command = u"[SELECT(\"R1C1\")]";
  DWORD result = 0;
  // The length is in bytes and includes the terminator: 16 characters plus one, times two, is 34.
  EXPECT_NE(DdeClientTransaction(reinterpret_cast<const BYTE*>(command.c_str()), DWORD((command.size() + 1) * 2), conv,
                                 nullptr, 1, XTYP_EXECUTE, 5000, &result),
            nullptr);
  // The server's acknowledgement flags come back through the result argument.
  EXPECT_EQ(result, DWORD(DDE_FACK));
  EXPECT_EQ(sheet.executed, std::vector<std::u16string>{command});

  struct row {
    const char16_t* item;
    std::string reply;
  } rows[] = {
      {u"R1C1", std::string("12.5", 5)},
      {u"r2c1", std::string("caf\xe9", 5)},
      {u"R9C9", "(none " + std::to_string(DMLERR_NOTPROCESSED) + ")"},
  };
  for (const auto& r : rows) EXPECT_EQ(request(conv, r.item), r.reply);

  // A refusal gives a null result like any other failure, so the last error has to tell them
  // apart.
  sheet.mode = delvo_test::dde_spreadsheet_server::refuse;
  EXPECT_EQ(DdeClientTransaction(reinterpret_cast<const BYTE*>(command.c_str()), DWORD((command.size() + 1) * 2), conv,
                                 nullptr, 1, XTYP_EXECUTE, 5000, nullptr),
            nullptr);
  EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NOTPROCESSED);

  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_FALSE(DdeDisconnect(conv)) << "a conversation ends once";
  EXPECT_EQ(sheet.conversations_open, 0);
}

TEST_F(Ddeml, SilenceCostsTheTimeOutAndAHangUpEndsTheConversation) {
  delvo_test::dde_spreadsheet_server sheet;
  sheet.topics = {u"Book1.xls"};
  sheet.cells = {{u"A1", "1"}};
  HCONV conv = connect(u"Excel", u"Book1.xls");
  ASSERT_NE(conv, nullptr);
  plat_manual_clock clock;
  // Installed after connecting, so only the transactions run on the manual clock.
  plat_set_clock(&clock);
  sheet.mode = delvo_test::dde_spreadsheet_server::silent;
  EXPECT_EQ(request(conv, u"A1", 3000), "(none " + std::to_string(DMLERR_DATAACKTIMEOUT) + ")");
  // The wait must use up its 3000 but end before 4000, so neither an early return nor a much
  // longer wait passes.
  EXPECT_GE(clock.now, 3000u);
  EXPECT_LT(clock.now, 4000u);

  sheet.mode = delvo_test::dde_spreadsheet_server::hang_up;
  EXPECT_EQ(request(conv, u"A1"), "(none " + std::to_string(DMLERR_SERVER_DIED) + ")");
  sheet.mode = delvo_test::dde_spreadsheet_server::answer;
  // The server answers again, but the conversation ended with the hang-up and does not come back.
  EXPECT_EQ(request(conv, u"A1"), "(none " + std::to_string(DMLERR_NO_CONV_ESTABLISHED) + ")");
  // The client's handle outlives the dead conversation and still has to be closed, once.
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_EQ(sheet.conversations_open, 0);
}

}  // namespace
