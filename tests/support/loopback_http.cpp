#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace delvo_test {

namespace {

void send_all(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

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

loopback_http::loopback_http() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
  thread_.join();
  ::close(listener_);
}

void loopback_http::route(const std::string& path, http_route answer) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(answer);
}

std::string loopback_http::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> loopback_http::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void loopback_http::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void loopback_http::answer(int client) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, size_t(n));
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  const size_t first = line.find(' '), second = line.find(' ', first + 1);
  const std::string path = first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
  http_route route;
  route.status = 404;
  route.body = "no such file";
  {
    std::lock_guard lock(mutex_);
    const bool auth = head.find("\r\nAuthorization:") != std::string::npos;
    requests_.push_back(line + (auth ? " +auth" : ""));
    auto it = routes_.find(path);
    if (it != routes_.end()) route = it->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
  out += "Connection: close\r\n";
  for (const auto& h : route.headers) out += h + "\r\n";
  if (route.content_length) out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  out += "\r\n";
  if (route.stall_after < 0) {
    send_all(client, out + route.body);
    return;
  }
  send_all(client, out + route.body.substr(0, size_t(route.stall_after)));
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [&] { return stopping_.load(); });
}

}  // namespace delvo_test
