// The Internet entries over libcurl. Each request drives its own multi
// handle from the calling thread: sending pumps it until the final
// response's headers are in, reading pumps it until body bytes are waiting.
// The body is buffered up to a limit, past which the transfer pauses until
// the reader catches up.
#include <curl/curl.h>

#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/loader/lazy_library.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/wininet/wininet.h"

namespace {

// Compared with the unread bytes before a block is added, so the buffer can pass the limit by one
// block: with 262143 bytes unread, the next block is still taken whole.
constexpr size_t BODY_LIMIT = 256 * 1024;

enum class kind { session, connection, request };

// What an HINTERNET points to. The handle set stores pointers to this base, `what` tells which
// derived type may be cast to, and the virtual destructor lets InternetCloseHandle delete any of
// them.
struct inet_handle {
  explicit inet_handle(kind k) : what(k) {}
  virtual ~inet_handle() = default;
  kind what;
  INTERNET_STATUS_CALLBACK callback = nullptr;
  DWORD_PTR context = 0;
};

struct session : inet_handle {
  session() : inet_handle(kind::session) {}
  std::string agent;
  bool direct = false;
};

// Holds copies of the session's values rather than a pointer to it, so closing the session does
// not disturb an open connection.
struct connection : inet_handle {
  connection() : inet_handle(kind::connection) {}
  std::string agent, server, user, password;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  bool direct = false;
};

// One request with its transfer and the response so far. libcurl's callbacks are given its
// address, so it must stay where it is from start() until stop().
struct request : inet_handle {
  request() : inet_handle(kind::request) {}
  ~request() override { stop(); }
  // The easy handle leaves the multi handle before either is freed, and the header list goes last
  // because the easy handle refers to it. Setting the pointers to null lets start() and the
  // destructor both call this, in any state.
  void stop() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (headers) curl_slist_free_all(headers);
    easy = nullptr;
    multi = nullptr;
    headers = nullptr;
  }
  connection settings;
  std::string verb = "GET", object, url;
  bool secure = false;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  // The response as it arrives.
  long status = 0;
  std::vector<std::string> response_headers;  // the final response's lines
  bool headers_done = false;
  bool finished = false;
  bool paused = false;
  CURLcode result = CURLE_OK;
  DWORD refused = 0;  // an error the header check raised
  std::string body;
  // Bytes of `body` already handed out; the unread part is body.size() - body_read.
  size_t body_read = 0;
  std::chrono::steady_clock::time_point last_activity;
};

// Function-local statics are built on first use, so the mutex and the set do not depend on the
// order in which files are initialised.
std::mutex& handles_mutex() {
  static std::mutex m;
  return m;
}
std::set<inet_handle*>& handles() {
  static std::set<inet_handle*> set;
  return set;
}
std::atomic<DWORD> receive_timeout_ms{30000};
std::mutex trusted_mutex;
std::string trusted_certificates;  // "" the system's

// Turns a handle into its object, or null. The set is searched before the pointer is followed, so
// a null or already closed handle is just not found. The lock covers the lookup alone: the caller
// must see to it that nobody closes the handle while the result is in use.
template <class T>
T* handle_of(HINTERNET h, kind k) {
  std::lock_guard lock(handles_mutex());
  auto* p = static_cast<inet_handle*>(h);
  if (!handles().count(p) || p->what != k) return nullptr;
  return static_cast<T*>(p);
}

// From here on the handle belongs to the caller, and InternetCloseHandle frees it.
HINTERNET remember(inet_handle* h) {
  std::lock_guard lock(handles_mutex());
  handles().insert(h);
  return h;
}

std::string utf8(LPCWSTR text) { return text ? plat_utf16_to_utf8(std::u16string_view(text)) : std::string(); }

// Runs the callback on the calling thread. It gets a private copy that is gone when the call
// returns, and the length includes the terminator: "/new" is reported as 5.
void status(const inet_handle& h, DWORD code, const std::string& text) {
  if (!h.callback) return;
  std::string copy = text;
  h.callback(const_cast<inet_handle*>(&h), h.context, code, copy.data(), DWORD(copy.size() + 1));
}

bool starts_no_case(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// libcurl passes one header line per call, with its line end. Any return value other than size *
// count makes it abort the transfer, which is how a redirect is refused.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<request*>(user);
  const std::string line(data, size * count);
  r->last_activity = std::chrono::steady_clock::now();
  // Every response of a redirect chain opens with a status line, so clearing here leaves the lines
  // of the latest response alone. For "HTTP/1.1 302 Found" the number is read after the first
  // space and stops at the next one.
  if (starts_no_case(line, "HTTP/")) {
    r->response_headers.clear();
    r->status = 0;
    const size_t space = line.find(' ');
    if (space != std::string::npos) r->status = std::strtol(line.c_str() + space + 1, nullptr, 10);
  }
  // The empty line closes a header block; only now are status and Location both known.
  if (line == "\r\n" || line == "\n") {
    // Another response follows a 1xx one, so the headers must not count as done yet.
    if (r->status >= 100 && r->status < 200) return size * count;  // an interim answer
    std::string location;
    for (const auto& h : r->response_headers)
      if (starts_no_case(h, "Location:")) location = trim(h.substr(9));
    if (r->status >= 300 && r->status < 400 && !location.empty()) {
      char* here = nullptr;
      // Gives the address of the current hop, not the one first asked for, so a chain that goes
      // from https to https and then to http is caught at its last step. A relative Location has
      // no scheme and does not match "http:", nor does "https:".
      curl_easy_getinfo(r->easy, CURLINFO_EFFECTIVE_URL, &here);
      if (here && starts_no_case(here, "https:") && starts_no_case(location, "http:")) {
        // Noted before the abort, because pump prefers this code to the general write error
        // libcurl reports for it.
        r->refused = ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
        return 0;
      }
      status(*r, INTERNET_STATUS_REDIRECT, location);
      return size * count;
    }
    r->headers_done = true;
    return size * count;
  }
  r->response_headers.push_back(trim(line));
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<request*>(user);
  // Answering with a pause takes none of the block; libcurl delivers the same bytes again once the
  // transfer is resumed.
  if (r->body.size() - r->body_read >= BODY_LIMIT) {
    r->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // When everything has been read, the buffer starts again from zero, so a reader that keeps up
  // does not collect the whole body in memory.
  if (r->body_read > 0 && r->body_read == r->body.size()) {
    r->body.clear();
    r->body_read = 0;
  }
  r->body.append(data, size * count);
  r->last_activity = std::chrono::steady_clock::now();
  return size * count;
}

// Codes without a counterpart, such as a failed certificate check, become
// ERROR_INTERNET_CONNECTION_ABORTED.
DWORD error_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Drives the transfer until `ready` holds or it ends; false (last error
// set) when it failed or stalled before `ready`.
template <class F>
bool pump(request& r, F ready) {
  for (;;) {
    int running = 0;
    curl_multi_perform(r.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(r.multi, &left)) {
      if (m->msg == CURLMSG_DONE) {
        r.finished = true;
        r.result = m->data.result;
      }
    }
    // Tested before `finished`, because a short response can deliver what was waited for and end
    // in the same round.
    if (ready()) return true;
    if (r.finished) {
      // A refusal from on_header comes first, then libcurl's own result. A transfer that ended
      // well without ever satisfying `ready` counts as aborted.
      SetLastError(r.refused ? r.refused : r.result != CURLE_OK ? error_of(r.result) : ERROR_INTERNET_CONNECTION_ABORTED);
      return false;
    }
    // Measures silence, not total time: each header line or body block restarts it, so a slow but
    // steady download does not time out.
    const auto quiet = std::chrono::steady_clock::now() - r.last_activity;
    if (quiet > std::chrono::milliseconds(receive_timeout_ms.load())) {
      SetLastError(ERROR_INTERNET_TIMEOUT);
      return false;
    }
    // Sleeps until a socket has something to do, 50 ms at most, so that silence is still checked
    // regularly. With a limit of 300 ms a stall is noticed after roughly 350.
    curl_multi_poll(r.multi, nullptr, 0, 50, nullptr);
  }
}

// libcurl is bound at the first session, not when the program starts; a
// session without it fails as a session without a network stack would.
bool global_init() {
  // Must succeed before any libcurl function is called, curl_global_init included. A failed
  // attempt leaves the once flag untouched, so a later session can try again.
  if (!plat_lazy_bind(delvo_lazy_curl)) return false;
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return true;
}

// Clears what an earlier send left behind and sets up a new transfer, so one request can be sent
// again. Nothing goes over the network until pump runs.
bool start(request& r) {
  r.stop();
  r.status = 0;
  r.response_headers.clear();
  r.headers_done = r.finished = r.paused = false;
  r.result = CURLE_OK;
  r.refused = 0;
  r.body.clear();
  r.body_read = 0;
  r.easy = curl_easy_init();
  r.multi = curl_multi_init();
  if (!r.easy || !r.multi) {
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return false;
  }
  CURL* e = r.easy;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The header callback refuses a move from https to http with its own
  // error; a secure request also tells the library never to follow one.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, r.secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // The eleventh redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS, which the caller sees
  // as ERROR_HTTP_REDIRECT_FAILED.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, r.settings.agent.c_str());
  // Changes just the method word in the request. HEAD also needs NOBODY, or libcurl would wait for
  // a body that does not come.
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  if (r.verb == "HEAD") curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(receive_timeout_ms.load()));
  // Keeps libcurl from using signals, which are unsuitable in a program with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  {
    // libcurl copies the string, so the lock is needed only during the call.
    std::lock_guard lock(trusted_mutex);
    if (!trusted_certificates.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, trusted_certificates.c_str());
  }
  if (r.settings.direct) curl_easy_setopt(e, CURLOPT_PROXY, "");
  // libcurl does not copy this list, so the request keeps it until stop() frees it after the easy
  // handle.
  r.headers = curl_slist_append(r.headers, "Accept: */*");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headers);
  // Credentials travel only where nobody can read them on the way.
  if (r.secure && !r.settings.user.empty()) {
    curl_easy_setopt(e, CURLOPT_USERNAME, r.settings.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, r.settings.password.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  curl_multi_add_handle(r.multi, e);
  // Silence is counted from here, not from when the request was opened.
  r.last_activity = std::chrono::steady_clock::now();
  return true;
}

// Finds the first line with that name. The colon must follow at once, so a longer name with the
// same beginning does not match. The pointer holds until the response lines change, at the latest
// with the next send.
const std::string* find_header(const request& r, const char* name) {
  const size_t n = std::strlen(name);
  for (const auto& h : r.response_headers)
    if (h.size() > n && h[n] == ':' && strncasecmp(h.c_str(), name, n) == 0) return &h;
  return nullptr;
}

// Cuts at the first colon, so the colons in a time such as 08:12:31 stay in the value. The line
// must contain one, which find_header has checked.
std::string header_value(const std::string& line) { return trim(line.substr(line.find(':') + 1)); }

BOOL answer_text(const std::string& text, LPVOID buffer, LPDWORD length) {
  const std::u16string wide = plat_utf8_to_utf16(text);
  // Counts the terminator, while success reports the length without it: "200" needs 8 bytes and
  // comes back as 6. A null buffer is thus a way to ask for the size.
  const DWORD need = DWORD((wide.size() + 1) * sizeof(char16_t));
  if (!buffer || *length < need) {
    *length = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, wide.c_str(), need);
  *length = need - sizeof(char16_t);
  return TRUE;
}

}  // namespace

void plat_internet_set_receive_timeout(DWORD milliseconds) { receive_timeout_ms.store(milliseconds); }

// Takes effect with the next send; a transfer already under way keeps what it was started with.
void plat_internet_set_trusted_certificates(const char* pem_file) {
  std::lock_guard lock(trusted_mutex);
  trusted_certificates = pem_file ? pem_file : "";
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD access_type, LPCWSTR, LPCWSTR, DWORD) {
  if (!global_init()) {
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return nullptr;
  }
  auto* s = new session;
  s->agent = utf8(agent);
  s->direct = access_type == INTERNET_OPEN_TYPE_DIRECT;
  return remember(s);
}

// Changes this handle alone. Connections and requests already opened from it keep the callback
// they copied when they were created.
INTERNET_STATUS_CALLBACK InternetSetStatusCallbackW(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
  std::lock_guard lock(handles_mutex());
  auto* h = static_cast<inet_handle*>(handle);
  if (!handles().count(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INTERNET_INVALID_STATUS_CALLBACK;
  }
  INTERNET_STATUS_CALLBACK old = h->callback;
  h->callback = callback;
  return old;
}

HINTERNET InternetConnectW(HINTERNET session_handle, LPCWSTR server, INTERNET_PORT port, LPCWSTR user,
                           LPCWSTR password, DWORD service, DWORD, DWORD_PTR context) {
  auto* s = handle_of<session>(session_handle, kind::session);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (service != INTERNET_SERVICE_HTTP || !server || !*server) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto* c = new connection;
  c->agent = s->agent;
  c->direct = s->direct;
  c->server = utf8(server);
  // Port 0 stands for the default, 80.
  c->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
  c->user = utf8(user);
  c->password = utf8(password);
  c->callback = s->callback;
  c->context = context;
  return remember(c);
}

HINTERNET HttpOpenRequestW(HINTERNET connection_handle, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR, LPCWSTR*,
                           DWORD flags, DWORD_PTR context) {
  auto* c = handle_of<connection>(connection_handle, kind::connection);
  if (!c) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* r = new request;
  // Copies the whole connection, so the request goes on working after the connection handle is
  // closed.
  r->settings = *c;
  r->verb = verb && *verb ? utf8(verb) : "GET";
  r->object = object && *object ? utf8(object) : "/";
  // The address is joined from its parts, so the object must begin with a slash: "index.html"
  // becomes "/index.html".
  if (r->object[0] != '/') r->object.insert(0, "/");
  r->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  std::string host = c->server;
  // A host with a colon is an IPv6 address and needs brackets to set it apart from the port: "::1"
  // on port 8080 gives "[::1]:8080".
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  r->url = std::string(r->secure ? "https://" : "http://") + host + ":" + std::to_string(c->port) + r->object;
  r->callback = c->callback;
  r->context = context;
  return remember(r);
}

BOOL HttpSendRequestW(HINTERNET request_handle, LPCWSTR, DWORD, LPVOID, DWORD) {
  auto* r = handle_of<request>(request_handle, kind::request);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!start(*r)) return FALSE;
  // These two are told before the transfer runs. The address is known only after pump, so the
  // resolved and connected notices come last, behind any redirect notices.
  status(*r, INTERNET_STATUS_RESOLVING_NAME, r->settings.server);
  status(*r, INTERNET_STATUS_CONNECTING_TO_SERVER, r->settings.server);
  if (!pump(*r, [&] { return r->headers_done; })) return FALSE;
  char* ip = nullptr;
  curl_easy_getinfo(r->easy, CURLINFO_PRIMARY_IP, &ip);
  status(*r, INTERNET_STATUS_NAME_RESOLVED, ip ? ip : "");
  status(*r, INTERNET_STATUS_CONNECTED_TO_SERVER, ip ? ip : "");
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request_handle, DWORD info_level, LPVOID buffer, LPDWORD length, LPDWORD) {
  auto* r = handle_of<request>(request_handle, kind::request);
  if (!r || !length) {
    SetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!r->headers_done) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  // The low 16 bits name the item and the high bits the form of the answer: 0x20000013 is item 19,
  // the status code, as a number.
  const DWORD what = info_level & 0xFFFF;
  std::string text;
  switch (what) {
    case HTTP_QUERY_STATUS_CODE: text = std::to_string(r->status); break;
    case HTTP_QUERY_CONTENT_LENGTH:
    case HTTP_QUERY_LAST_MODIFIED: {
      const std::string* line = find_header(*r, what == HTTP_QUERY_CONTENT_LENGTH ? "Content-Length" : "Last-Modified");
      if (!line) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      text = header_value(*line);
      break;
    }
    default: SetLastError(ERROR_HTTP_HEADER_NOT_FOUND); return FALSE;
  }
  if (info_level & HTTP_QUERY_FLAG_NUMBER) {
    if (!buffer || *length < sizeof(DWORD)) {
      *length = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // Refuses text without leading digits and values that do not fit a DWORD, from 4294967296 up.
    if (end == text.c_str() || v > 0xFFFFFFFFull) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return FALSE;
    }
    *static_cast<DWORD*>(buffer) = DWORD(v);
    *length = sizeof(DWORD);
    return TRUE;
  }
  if (info_level & HTTP_QUERY_FLAG_SYSTEMTIME) {
    if (!buffer || *length < sizeof(SYSTEMTIME)) {
      *length = sizeof(SYSTEMTIME);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    const time_t t = curl_getdate(text.c_str(), nullptr);
    tm parts{};
    // curl_getdate answers -1 for text it cannot read; the same test turns away dates before 1970.
    // gmtime_r keeps the result in UTC.
    if (t < 0 || !gmtime_r(&t, &parts)) {
      SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return FALSE;
    }
    // tm counts years from 1900 and months from 0, so 94 and 10 become 1994 and 11. In SYSTEMTIME
    // the day of the week stands before the day of the month.
    auto* st = static_cast<SYSTEMTIME*>(buffer);
    *st = SYSTEMTIME{WORD(parts.tm_year + 1900), WORD(parts.tm_mon + 1), WORD(parts.tm_wday), WORD(parts.tm_mday),
                     WORD(parts.tm_hour), WORD(parts.tm_min), WORD(parts.tm_sec), 0};
    *length = sizeof(SYSTEMTIME);
    return TRUE;
  }
  return answer_text(text, buffer, length);
}

// Hands out what is buffered, up to `count`, and does not wait to fill the caller's buffer.
// Success with zero bytes means the body has ended.
BOOL InternetReadFile(HINTERNET request_handle, LPVOID buffer, DWORD count, LPDWORD read) {
  auto* r = handle_of<request>(request_handle, kind::request);
  if (!r || !read || (!buffer && count)) {
    SetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *read = 0;
  // There is no easy handle until the request has been sent.
  if (!r->easy) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (count == 0) return TRUE;
  auto waiting = [&] { return r->body.size() > r->body_read; };
  // Bytes that arrived before a failure are still handed out; the error shows once the buffer is
  // empty.
  if (!waiting() && !(r->finished && r->result == CURLE_OK)) {
    if (r->paused) {
      // Cleared before resuming, because curl_easy_pause may call on_body at once and that may
      // pause again; clearing afterwards would lose the new pause.
      r->paused = false;
      curl_easy_pause(r->easy, CURLPAUSE_CONT);
    }
    if (!pump(*r, [&] { return waiting() || (r->finished && r->result == CURLE_OK); })) return FALSE;
  }
  // After a clean end this is 0. With 1000 bytes waiting, a read of 512 gets 512 and the next one
  // 488.
  const size_t n = std::min<size_t>(count, r->body.size() - r->body_read);
  std::memcpy(buffer, r->body.data() + r->body_read, n);
  r->body_read += n;
  *read = DWORD(n);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  inet_handle* h = nullptr;
  {
    std::lock_guard lock(handles_mutex());
    auto it = handles().find(static_cast<inet_handle*>(handle));
    if (it == handles().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    h = *it;
    // Taking the handle out under the lock lets just one of two closing calls go on to delete it.
    // The deletion happens outside, so libcurl's clean-up does not hold up other handles.
    handles().erase(it);
  }
  delete h;
  return TRUE;
}

DWORD InternetErrorDlg(HWND, HINTERNET, DWORD, DWORD, LPVOID*) { return ERROR_CANCELLED; }

BOOL GetUrlCacheEntryInfoW(LPCWSTR, INTERNET_CACHE_ENTRY_INFOW*, LPDWORD) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

namespace {

// Brings functions of different signatures to the one pointer type of the table; whoever looks one
// up must cast it back to its declared signature.
template <class F>
void* address_of(F* f) {
  return reinterpret_cast<void*>(f);
}

// Exists for its initialiser, which enters the functions in the loader's table during static
// initialisation. libcurl is not needed for that; it is bound when InternetOpenW is first called.
const bool registered = [] {
  plat_register_pseudo_module("WININET", {
                                             {"GetUrlCacheEntryInfoW", address_of(&GetUrlCacheEntryInfoW)},
                                             {"HttpOpenRequestW", address_of(&HttpOpenRequestW)},
                                             {"HttpQueryInfoW", address_of(&HttpQueryInfoW)},
                                             {"HttpSendRequestW", address_of(&HttpSendRequestW)},
                                             {"InternetCloseHandle", address_of(&InternetCloseHandle)},
                                             {"InternetConnectW", address_of(&InternetConnectW)},
                                             {"InternetErrorDlg", address_of(&InternetErrorDlg)},
                                             {"InternetOpenW", address_of(&InternetOpenW)},
                                             {"InternetReadFile", address_of(&InternetReadFile)},
                                             {"InternetSetStatusCallbackW", address_of(&InternetSetStatusCallbackW)},
                                         });
  return true;
}();

}  // namespace
