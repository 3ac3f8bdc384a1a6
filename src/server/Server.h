#pragma once
// Server: tollivar-server's HTTP front — save-game, invites, the social network with its
// device login, the share page and post images, the sandbox store and the bundle CDN, all on
// one port. Every request reads and writes through Storage; nothing a second process would
// miss is kept here (the rate limits and the bundle file cache are per process by design).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tb::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8640;  // 0 picks a free port
  std::string dataDir;
  std::string db;             // "postgresql://..." or a SQLite file; empty: dataDir/server.sqlite3
  std::string bundlesDir;     // empty: dataDir/bundles
  std::string postImagesDir;  // the generated post images
  std::string publicUrl;      // how clients reach us; empty: from each request's Host header
  std::string receiptKey;     // empty: made once and kept in the database
  int threads = 256;          // one per open connection (keep-alive holds its thread)
  int dbConnections = 16;
  // SQLite waits for the disk on every commit (survives a machine crash, not only a killed
  // server; a few ms per save).
  bool sqliteFullSync = false;
  // PostgreSQL waits for the WAL flush of every commit (synchronous_commit on); otherwise its
  // commits are asynchronous, with the same promise as SQLite's default.
  bool postgresFullSync = false;
  double rateLimitPerSecond = 50;
  double rateLimitBurst = 200;
  // Requests without a token (login, approval page, receipt checks, pictures) per peer address;
  // behind a balancer that is the balancer's address, hence the higher default.
  double addressRateLimitPerSecond = 200;
  double addressRateLimitBurst = 2000;
  int deviceCodeSeconds = 600;
  int pollIntervalSeconds = 5;
  bool accessLog = true;
  // Unix milliseconds; tests move time with it. Empty: the system clock.
  std::function<int64_t()> clock;
};

class Server {
 public:
  // Opens and migrates the storage; throws when it cannot.
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket; returns the port (the chosen one for port 0), or -1.
  int Bind();
  // Serves until Stop(); call after Bind().
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb::server
