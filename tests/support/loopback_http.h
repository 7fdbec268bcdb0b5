#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests: it serves
// the routes it is given, one connection at a time, on a thread of its own.
// Made with `tls`, it speaks HTTPS with a self-signed certificate for
// 127.0.0.1 that it writes to certificate_file() for the client to trust.
// A route answers with a status, headers and a body; it may leave out
// Content-Length (the body then ends when the connection closes), or stall
// after part of the body until the server stops.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace delvo_test {

struct http_route {
  http_route(int status_code = 200, std::string answer = {}, std::vector<std::string> answer_headers = {})
      : status(status_code), body(std::move(answer)), headers(std::move(answer_headers)) {}
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  bool content_length = true;
  // Bytes of the body sent before the answer stalls; -1 sends it all.
  long stall_after = -1;
};

class loopback_http {
 public:
  explicit loopback_http(bool tls = false);
  ~loopback_http();
  loopback_http(const loopback_http&) = delete;
  loopback_http& operator=(const loopback_http&) = delete;

  void route(const std::string& path, http_route answer);
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path ("https://" with TLS).
  std::string url(const std::string& path) const;
  // The PEM file of the server's certificate ("" without TLS).
  const std::string& certificate_file() const { return certificate_file_; }
  // The request lines received, oldest first (with the Authorization
  // header's presence noted as " +auth").
  std::vector<std::string> requests() const;

 private:
  void serve();
  struct connection;
  void answer(connection& c);
  void make_certificate();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, http_route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
  void* tls_ = nullptr;  // the server's SSL_CTX
  std::string certificate_file_;
};

}  // namespace delvo_test
