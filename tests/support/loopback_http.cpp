#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace delvo_test {

// One accepted client, plain or through TLS.
struct loopback_http::connection {
  int fd = -1;
  SSL* ssl = nullptr;
  // Waits at most 2 s for bytes; 0 at the end or on a failure.
  ssize_t receive(char* buffer, size_t size) {
    // Bytes that TLS has already decrypted lie in the SSL object, where poll on the socket cannot
    // see them; waiting then could time out with data at hand.
    if (!ssl || SSL_pending(ssl) == 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return 0;
    }
    if (ssl) {
      const int n = SSL_read(ssl, buffer, int(size));
      return n > 0 ? n : 0;
    }
    const ssize_t n = ::recv(fd, buffer, size, 0);
    return n > 0 ? n : 0;
  }
  void send_all(const std::string& bytes) {
    size_t sent = 0;
    // One call may take only part of the bytes. A client that has gone ends the loop quietly, and
    // MSG_NOSIGNAL keeps a plain send from raising SIGPIPE.
    while (sent < bytes.size()) {
      const ssize_t n = ssl ? SSL_write(ssl, bytes.data() + sent, int(bytes.size() - sent))
                            : ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }
};

namespace {

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

loopback_http::loopback_http(bool tls) {
  // Done before the thread starts, because serve() reads tls_ without a lock.
  if (tls) make_certificate();
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname then reports, so servers running
  // side by side do not collide.
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 8);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

loopback_http::~loopback_http() {
  stopping_ = true;
  stopped_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // The thread uses the listener and the TLS context, so it must have ended before either is
  // released.
  thread_.join();
  ::close(listener_);
  if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
  if (!certificate_file_.empty()) std::remove(certificate_file_.c_str());
}

// A fresh key and a self-signed certificate for 127.0.0.1, valid for a day.
void loopback_http::make_certificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starts an hour in the past, so a small clock difference does not make it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  // Clients match the address against the alternative name, and CA:TRUE lets the certificate serve
  // as its own trust root.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signed last, since the signature covers the names, dates and extensions set above.
  X509_sign(cert, key, EVP_sha256());

  char path[] = "/tmp/delvo-loopback-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd >= 0) {
    FILE* out = ::fdopen(fd, "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    certificate_file_ = path;
  }
  SSL_CTX* context_tls = SSL_CTX_new(TLS_server_method());
  // The context takes its own references to certificate and key, so both are freed below.
  SSL_CTX_use_certificate(context_tls, cert);
  SSL_CTX_use_PrivateKey(context_tls, key);
  tls_ = context_tls;
  X509_free(cert);
  EVP_PKEY_free(key);
}

void loopback_http::route(const std::string& path, http_route answer) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(answer);
}

std::string loopback_http::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

// Returns a copy, as the server thread may append to the log once the lock is released.
std::vector<std::string> loopback_http::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void loopback_http::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // Wakes every 50 ms at the latest, so that stopping_ is looked at even when no client comes.
    if (::poll(&p, 1, 50) <= 0) continue;
    connection c;
    c.fd = ::accept(listener_, nullptr, nullptr);
    if (c.fd < 0) continue;
    if (tls_) {
      // A client that never finishes the handshake does not hold the server.
      timeval limit{2, 0};
      ::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      c.ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
      SSL_set_fd(c.ssl, c.fd);
      if (SSL_accept(c.ssl) == 1) answer(c);
      SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
    } else {
      answer(c);
    }
    ::close(c.fd);
  }
}

void loopback_http::answer(connection& client) {
  std::string head;
  char buffer[4096];
  // Reads up to the blank line that ends the head; a request body is not waited for. A client that
  // closes or pauses for 2 s before that gets no answer and is not logged.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = client.receive(buffer, sizeof buffer);
    if (n <= 0) return;
    head.append(buffer, size_t(n));
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  // For "GET /a.txt HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from 4,
  // "/a.txt". A query string stays part of it and must be in the route too.
  const size_t first = line.find(' '), second = line.find(' ', first + 1);
  const std::string path = first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
  http_route route;
  route.status = 404;
  route.body = "no such file";
  {
    // Held only to log and to copy the route, so a slow client does not block the test's calls
    // during sending.
    std::lock_guard lock(mutex_);
    const bool auth = head.find("\r\nAuthorization:") != std::string::npos;
    requests_.push_back(line + (auth ? " +auth" : ""));
    auto it = routes_.find(path);
    if (it != routes_.end()) route = it->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
  out += "Connection: close\r\n";
  for (const auto& h : route.headers) out += h + "\r\n";
  // Without this header the client learns the body's end from the connection closing.
  if (route.content_length) out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  out += "\r\n";
  if (route.stall_after < 0) {
    client.send_all(out + route.body);
    return;
  }
  // With stall_after 10 and a body of 100 bytes, the header can promise 100 while 10 are sent; the
  // connection then stays open until the server stops, and no other client is served meanwhile.
  client.send_all(out + route.body.substr(0, size_t(route.stall_after)));
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [&] { return stopping_.load(); });
}

}  // namespace delvo_test
