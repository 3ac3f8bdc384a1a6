#pragma once
// An HTTP server on 127.0.0.1 with an ephemeral port, run on its own thread for one test, and a
// frame pump that steps a headless engine until a condition holds (or a wall-clock limit).

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "engine/Engine.h"

namespace tbtest {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  // Binds and starts serving; the handlers must be registered first.
  void Start() {
    // A client that hangs up mid-answer must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    server_.set_read_timeout(2, 0);
    server_.set_write_timeout(2, 0);
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Steps `engine` with the headless frame time (sleeping a little between frames so real time
// passes) until `done` or `limitSeconds` of wall time. Returns whether `done` held. `worstFrame`
// (if given) receives the longest Step in seconds.
inline bool PumpUntil(engine::Engine& engine, const std::function<bool()>& done,
                      double limitSeconds = 5.0, double* worstFrame = nullptr) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  double worst = 0;
  bool ok = done();
  while (!ok && std::chrono::duration<double>(clock::now() - start).count() < limitSeconds) {
    const auto before = clock::now();
    engine.Step(engine.headlessFrameTime());
    worst = std::max(worst, std::chrono::duration<double>(clock::now() - before).count());
    ok = done();
    if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (worstFrame) *worstFrame = worst;
  return ok;
}

// A port on loopback where nothing listens (bound, then closed).
inline int DeadPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace tbtest
