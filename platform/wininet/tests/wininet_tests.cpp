// The Internet entries against a loopback server: streaming bodies with and
// without a length, redirects told to the status callback (never from https
// to http), Last-Modified in UTC, credentials kept off plain HTTP, a stalled
// body and a refused connection; and the pseudo-module that Delvo binds them
// through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/loader.h"
#include "platform/wininet/wininet.h"
#include "tests/support/loopback_http.h"

namespace {

using delvo_test::http_route;
using delvo_test::loopback_http;

// Shared by all tests in the file. Each fetch empties it on construction, so it holds the notices
// since the latest fetch began.
std::vector<std::pair<DWORD, std::string>> notices;

// The text is copied because the buffer behind `info` lasts only for the duration of the call.
void note_status(HINTERNET, DWORD_PTR, DWORD status, LPVOID info, DWORD) {
  notices.emplace_back(status, info ? static_cast<const char*>(info) : "");
}

// One GET through the entries, as the download dialog makes it.
struct fetch {
  // Goes through session, connection, request and send in one step. The callback has to be set
  // before InternetConnectW, since a connection copies it from the session and a request from the
  // connection; set later on the session, it would not reach them.
  explicit fetch(const loopback_http& server, const std::string& path, const char16_t* user = nullptr,
                 const char16_t* password = nullptr, DWORD flags = 0) {
    notices.clear();
    session = InternetOpenW(u"tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    InternetSetStatusCallbackW(session, &note_status);
    connection = InternetConnectW(session, u"127.0.0.1", INTERNET_PORT(server.port()), user, password,
                                  INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestW(connection, u"GET", plat_utf8_to_utf16(path).c_str(), nullptr, nullptr, nullptr,
                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | flags, 0);
    sent = HttpSendRequestW(request, nullptr, 0, nullptr, 0);
    // Read straight after the send, before another call can replace the last error.
    if (!sent) error = GetLastError();
  }
  ~fetch() {
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
  }
  // A failed query gives 0xFFFFFFFF, which none of the expected numbers equals.
  DWORD number(DWORD what) {
    DWORD value = 0, length = sizeof value;
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) ? value : 0xFFFFFFFF;
  }
  // The whole body in reads of `piece` bytes; false when a read failed.
  bool body(std::string& out, DWORD piece = 7) {
    // `piece` must be above zero: a read of zero bytes succeeds with nothing and would pass for
    // the end of the body.
    std::vector<char> buffer(piece);
    for (;;) {
      DWORD got = 0;
      // On failure `out` keeps what came before it, which the stalled-body test counts.
      if (!InternetReadFile(request, buffer.data(), piece, &got)) {
        error = GetLastError();
        return false;
      }
      // A successful read of zero bytes marks the end of the body.
      if (got == 0) return true;
      out.append(buffer.data(), got);
    }
  }
  HINTERNET session, connection, request;
  BOOL sent;
  DWORD error = 0;
};

TEST(Internet, BodiesStreamWithAndWithoutALength) {
  loopback_http server;
  const std::string big(100000, 'x');
  server.route("/sized.bin", http_route{200, big, {"Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT"}});
  http_route unsized{200, "no length here"};
  unsized.content_length = false;
  server.route("/unsized.txt", unsized);

  fetch sized(server, "/sized.bin");
  ASSERT_TRUE(sized.sent);
  EXPECT_EQ(sized.number(HTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(sized.number(HTTP_QUERY_CONTENT_LENGTH), 100000u);
  SYSTEMTIME modified{};
  DWORD length = sizeof modified;
  ASSERT_TRUE(HttpQueryInfoW(sized.request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified,
                             &length, nullptr));
  EXPECT_EQ(modified.wYear, 1994);
  EXPECT_EQ(modified.wMonth, 11);
  EXPECT_EQ(modified.wDay, 15);
  EXPECT_EQ(modified.wHour, 8) << "UTC, whatever the local zone";
  EXPECT_EQ(modified.wMinute, 12);
  EXPECT_EQ(modified.wSecond, 31);
  // Eight units are 16 bytes, too few for the date. Its 29 characters and the terminator need 30
  // units, or 60 bytes, and the failed call reports that size in `length`.
  char16_t text[8];
  length = sizeof text;
  EXPECT_FALSE(HttpQueryInfoW(sized.request, HTTP_QUERY_LAST_MODIFIED, text, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, 30 * sizeof(char16_t));
  std::string got;
  ASSERT_TRUE(sized.body(got, 1024));
  EXPECT_EQ(got, big);

  fetch plain(server, "/unsized.txt");
  ASSERT_TRUE(plain.sent);
  DWORD value = 0;
  // The earlier queries overwrote `length`, so it must be set again before each new one.
  length = sizeof value;
  EXPECT_FALSE(HttpQueryInfoW(plain.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &length,
                              nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  got.clear();
  // The 14 characters are fetched in pieces of at most 7, so the text has to be put together from
  // several reads.
  ASSERT_TRUE(plain.body(got));
  EXPECT_EQ(got, "no length here");
}

TEST(Internet, RedirectsAreFollowedAndTold) {
  loopback_http server;
  server.route("/old", http_route{302, "", {"Location: /new"}});
  server.route("/new", http_route{200, "moved here"});
  fetch f(server, "/old");
  ASSERT_TRUE(f.sent);
  // The status is that of the last response; the 302 before it was dropped when the next status
  // line came in.
  EXPECT_EQ(f.number(HTTP_QUERY_STATUS_CODE), 200u);
  std::string got;
  ASSERT_TRUE(f.body(got));
  EXPECT_EQ(got, "moved here");
  bool told = false;
  // The notice carries the Location value as the server sent it, here the relative "/new" and not
  // a full address.
  for (const auto& [status, text] : notices) told = told || (status == INTERNET_STATUS_REDIRECT && text == "/new");
  EXPECT_TRUE(told);
}

// An https address may move to another https address, never to plain
// http: what the secure request was for must not come back unprotected.
TEST(Internet, RedirectsFromHttpsToHttpAreRefused) {
  loopback_http secure(true), plain;
  // The setting is read at each send, so it must be in place before the first fetch. It holds for
  // the whole process, hence the reset at the end of the test.
  plat_internet_set_trusted_certificates(secure.certificate_file().c_str());
  plain.route("/body", http_route{200, "in the clear"});
  struct hop {
    const char* name;
    std::vector<std::string> location;
    bool followed;
  };
  // The upper-case entry shows that the scheme is compared without regard to case. The last one
  // passes a permitted https hop first, so the check has to be made at every hop and not just on
  // the first address.
  const hop hops[] = {
      {"to https", {"Location: /moved"}, true},
      {"to http", {"Location: " + plain.url("/body")}, false},
      {"to http, upper case", {"Location: HTTP://127.0.0.1:" + std::to_string(plain.port()) + "/body"}, false},
      {"to https, then http", {"Location: /again"}, false},
  };
  secure.route("/moved", http_route{200, "still secure"});
  secure.route("/again", http_route{301, "", {"Location: " + plain.url("/body")}});
  for (const hop& h : hops) {
    SCOPED_TRACE(h.name);
    // The route is set anew for each case, so all of them start from the same address.
    secure.route("/start", http_route{302, "", h.location});
    fetch f(secure, "/start", nullptr, nullptr, INTERNET_FLAG_SECURE);
    if (h.followed) {
      ASSERT_TRUE(f.sent) << f.error;
      std::string got;
      ASSERT_TRUE(f.body(got));
      EXPECT_EQ(got, "still secure");
    } else {
      EXPECT_FALSE(f.sent);
      EXPECT_EQ(f.error, DWORD(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR));
    }
  }
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(plain.requests().empty()) << plain.requests().front();
  plat_internet_set_trusted_certificates(nullptr);
}

TEST(Internet, ErrorAnswersAndCredentialsOverPlainHttp) {
  loopback_http server;
  server.route("/secret", http_route{401, "who are you", {"WWW-Authenticate: Basic realm=\"x\""}});
  fetch f(server, "/secret", u"user", u"password");
  // An answer of 401 or 404 is still an answer: the send succeeds, and the refusal shows in the
  // status code.
  ASSERT_TRUE(f.sent);
  EXPECT_EQ(f.number(HTTP_QUERY_STATUS_CODE), 401u);
  EXPECT_EQ(InternetErrorDlg(nullptr, f.request, ERROR_INTERNET_INCORRECT_PASSWORD, 0, nullptr), ERROR_CANCELLED);
  fetch missing(server, "/nothing");
  EXPECT_EQ(missing.number(HTTP_QUERY_STATUS_CODE), 404u);
  // A user name was given, but the address is plain http, so no logged request may carry the
  // "+auth" mark.
  for (const auto& line : server.requests()) EXPECT_EQ(line.find("+auth"), std::string::npos) << line;
}

TEST(Internet, AStalledBodyFailsTheReadAndARefusedConnectionTheSend) {
  // Short enough to keep the test quick. The value is process-wide and goes back to the default of
  // 30000 at the end.
  plat_internet_set_receive_timeout(300);
  {
    loopback_http server;
    http_route stalled{200, std::string(5000, 's')};
    stalled.stall_after = 1000;
    server.route("/stalled", stalled);
    fetch f(server, "/stalled");
    ASSERT_TRUE(f.sent);
    std::string got;
    // Reads of up to 512 bytes take the 1000 that were sent, for example as 512 and 488; the next
    // one finds nothing and times out.
    EXPECT_FALSE(f.body(got, 512));
    EXPECT_EQ(f.error, ERROR_INTERNET_TIMEOUT);
    EXPECT_EQ(got.size(), 1000u);
  }
  int closed_port;
  {
    // The server exists just long enough to learn a port number. Once it is destroyed, nothing
    // listens there.
    loopback_http gone;
    closed_port = gone.port();
  }
  HINTERNET session = InternetOpenW(u"tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET c = InternetConnectW(session, u"127.0.0.1", INTERNET_PORT(closed_port), nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET r = HttpOpenRequestW(c, nullptr, u"/x", nullptr, nullptr, nullptr, 0, 0);
  EXPECT_FALSE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  for (HINTERNET h : {r, c, session}) EXPECT_TRUE(InternetCloseHandle(h));
  // A second close must fail cleanly: the handle is looked up by its address in the set of open
  // ones and is not dereferenced.
  EXPECT_FALSE(InternetCloseHandle(r));
  plat_internet_set_receive_timeout(30000);
}

TEST(Internet, TheEntriesAreFoundThroughTheLoader) {
  HMODULE module = LoadLibraryW(u"wininet.dll");
  ASSERT_NE(module, nullptr);
  for (const char* name : {"GetUrlCacheEntryInfoW", "HttpOpenRequestW", "HttpQueryInfoW", "HttpSendRequestW",
                           "InternetCloseHandle", "InternetConnectW", "InternetErrorDlg", "InternetOpenW",
                           "InternetReadFile", "InternetSetStatusCallbackW"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // The loader must hand out the very function that is linked in, so the tests above also cover
  // callers that bind at run time.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "InternetReadFile")),
            reinterpret_cast<void*>(&InternetReadFile));
}

}  // namespace
