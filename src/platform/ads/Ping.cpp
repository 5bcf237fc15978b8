// The connectivity ping: the set-up time of a TCP connection to the target (an echo request needs
// privileges a game does not have). The connection is made without blocking; isDone looks at it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdSettings.h"

namespace wl {

namespace {

class TcpPing final : public Ping {
 public:
  explicit TcpPing(std::string address) : ip_(std::move(address)), start_(std::chrono::steady_clock::now()) {
    std::string host;
    int port = 0;
    if (!ParseHostPort(ip_, host, port)) return;  // never answers
    if (host == "localhost") host = "127.0.0.1";
    sockaddr_storage ss{};
    socklen_t len = 0;
    int family = AF_INET;
    if (auto* a4 = reinterpret_cast<sockaddr_in*>(&ss); inet_pton(AF_INET, host.c_str(), &a4->sin_addr) == 1) {
      a4->sin_family = AF_INET;
      a4->sin_port = htons(static_cast<uint16_t>(port));
      len = sizeof(sockaddr_in);
    } else if (auto* a6 = reinterpret_cast<sockaddr_in6*>(&ss);
               inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) == 1) {
      family = AF_INET6;
      a6->sin6_family = AF_INET6;
      a6->sin6_port = htons(static_cast<uint16_t>(port));
      len = sizeof(sockaddr_in6);
    } else {
      return;
    }
    fd_ = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (connect(fd_, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
      Finish(true);
    } else if (errno != EINPROGRESS) {
      Finish(false);
    }
  }
  ~TcpPing() override {
    if (fd_ >= 0) close(fd_);
  }

  bool isDone() override {
    if (done_ || fd_ < 0) return done_;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    int err = 0;
    socklen_t l = sizeof err;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &l);
    Finish(err == 0);
    return done_;
  }
  int time() const override { return time_; }
  const std::string& ip() const override { return ip_; }

 private:
  // A refused or failed connection is no answer: the ping stays not done, as an echo request
  // without a reply would, and its time stays -1.
  void Finish(bool answered) {
    if (answered) {
      done_ = true;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
      time_ = static_cast<int>(ms.count());
    }
    close(fd_);
    fd_ = -1;
  }

  std::string ip_;
  std::chrono::steady_clock::time_point start_;
  int fd_ = -1;
  bool done_ = false;
  int time_ = -1;
};

}  // namespace

std::unique_ptr<Ping> AdPlatform::StartPing(const std::string& address) { return std::make_unique<TcpPing>(address); }

}  // namespace wl
