#pragma once

// A relay on 127.0.0.1 between a client and the test server that can cut
// the link at one chosen moment of the next statement execution: before
// the server has the statement, or after the server has run (and, in
// autocommit, committed) it but before its answer reaches the client. Any
// later connection is relayed as it is.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

class DroppingProxy {
 public:
  enum class Cut { None, BeforeTheServer, AfterTheServer };

  // Listens on `listenOn`, any address of the loopback range.
  DroppingProxy(const std::string& host, unsigned port, const std::string& listenOn = "127.0.0.1")
      : host_(host), port_(port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, listenOn.c_str(), &addr.sin_addr);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stop_, O_CLOEXEC) != 0) {
      throw std::runtime_error("the proxy cannot listen");
    }
    listenPort_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~DroppingProxy() {
    (void)!::write(stop_[1], "x", 1);
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (std::thread& t : relays_) t.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  unsigned port() const { return listenPort_; }

  // Cuts the link at the next statement execution (COM_STMT_EXECUTE) that
  // any relayed connection sends.
  void CutNextExecution(Cut when) { armed_ = when; }
  // How many links were cut.
  int cuts() const { return cuts_; }

 private:
  static constexpr unsigned char kStmtExecute = 0x17;

  // Follows the client's packets ([3-byte length][sequence][payload]) to
  // tell where a command packet begins.
  struct ClientPackets {
    unsigned char header[5];
    size_t have = 0;      // bytes of the header collected
    size_t toSkip = 0;    // bytes of the current payload still to come

    // The offset in the chunk of the first execution packet that starts in
    // it (0 when its header began in an earlier chunk), or -1.
    long FindExecution(const char* data, size_t n) {
      long found = -1;
      size_t i = 0;
      while (i < n) {
        if (toSkip > 0) {
          const size_t k = std::min(toSkip, n - i);
          i += k;
          toSkip -= k;
          continue;
        }
        const size_t start = i;
        header[have++] = static_cast<unsigned char>(data[i++]);
        const size_t length = have >= 3 ? (header[0] | header[1] << 8 | header[2] << 16) : 0;
        if (have == 4 && length == 0) {
          have = 0;
        } else if (have == 5) {
          if (header[3] == 0 && header[4] == kStmtExecute && found < 0) {
            found = static_cast<long>(start >= 4 ? start - 4 : 0);
          }
          toSkip = length - 1;
          have = 0;
        }
      }
      return found;
    }
  };

  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) return;
      if (fds[1].revents != 0) return;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      ::inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
      if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        continue;
      }
      std::lock_guard lock(mutex_);
      relays_.emplace_back([this, client, server] { Relay(client, server); });
    }
  }

  static bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
      if (k <= 0) return false;
      p += k;
      n -= static_cast<size_t>(k);
    }
    return true;
  }

  void Relay(int client, int server) {
    ClientPackets packets;
    bool executionSent = false;
    char buf[1 << 16];
    for (;;) {
      pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0 || fds[2].revents != 0) break;
      if (fds[0].revents != 0) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        const long at = packets.FindExecution(buf, static_cast<size_t>(n));
        if (at >= 0 && armed_ == Cut::BeforeTheServer) {
          armed_ = Cut::None;
          SendAll(server, buf, static_cast<size_t>(at));
          ++cuts_;
          break;
        }
        if (at >= 0 && armed_ == Cut::AfterTheServer) executionSent = true;
        if (!SendAll(server, buf, static_cast<size_t>(n))) break;
      }
      if (fds[1].revents != 0) {
        const ssize_t n = ::recv(server, buf, sizeof buf, 0);
        if (n <= 0) break;
        if (executionSent) {  // the server has answered: it ran the statement
          armed_ = Cut::None;
          ++cuts_;
          break;
        }
        if (!SendAll(client, buf, static_cast<size_t>(n))) break;
      }
    }
    ::close(client);
    ::close(server);
  }

  std::string host_;
  unsigned port_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  unsigned listenPort_ = 0;
  std::atomic<Cut> armed_{Cut::None};
  std::atomic<int> cuts_{0};
  std::mutex mutex_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};

}  // namespace zv::test
