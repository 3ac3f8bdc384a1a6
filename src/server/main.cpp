// tollivar-server: the game's own server. See docs/server.md.

#include <pthread.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/Server.h"

#ifndef TB_POST_IMAGES_DIR
#define TB_POST_IMAGES_DIR ""
#endif

namespace {

constexpr const char* kHelp = R"(Usage: tollivar-server [options]

Serves the Tollivar Bingo save-game, invite, social network (device login), share page, sandbox
store and bundle endpoints on one HTTP port.

Options:
  --port N          port to listen on (default 8640, where the game looks without a
                    config); 0 picks a free port and prints it as the first line of
                    standard output
  --host ADDR       address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)
  --data-dir DIR    where the SQLite database and the bundles live (default
                    $XDG_DATA_HOME/tollivar-server, else ~/.local/share/tollivar-server)
  --db URL          storage: postgresql://user@host/db (or any libpq URL) for PostgreSQL, or a
                    SQLite file path (default DIR/server.sqlite3)
  --bundles-dir DIR bundle files, as DIR/<platform>/<name> (default DATA-DIR/bundles)
  --public-url URL  the address clients use to reach this server, for absolute URLs in
                    answers (default: taken from each request's Host header)
  --threads N       worker threads, one per open connection (default 256)
  --config FILE     a JSON object with any of the keys port, host, dataDir, db, bundlesDir,
                    postImagesDir, publicUrl, receiptKey, threads, dbConnections,
                    rateLimitPerSecond, rateLimitBurst, accessLog, sqliteFullSync and
                    postgresFullSync (wait for the disk on every commit: survives a crash
                    of the machine, not only of the server), pollIntervalSeconds (how often a
                    game polls a device login, 1 to 60, default 5); command-line options win
  --quiet           no access log
  --help            this text

The access log names method, path and status only. The receipt signing key is made on first
start and kept in the database unless the config gives receiptKey.
)";

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return (std::filesystem::path(xdg) / "tollivar-server").string();
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (std::filesystem::path(home) / ".local/share/tollivar-server").string();
  }
  return "tollivar-server-data";
}

bool ReadConfig(const std::string& path, tb::server::ServerOptions& o) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "tollivar-server: cannot read the config file " << path << "\n";
    return false;
  }
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) {
    std::cerr << "tollivar-server: the config file is not a JSON object\n";
    return false;
  }
  try {
    // Each refusal names its key: the library's own message does not.
    auto text = [&](const char* key, std::string& out) {
      if (!json.contains(key)) return true;
      if (!json.at(key).is_string()) {
        std::cerr << "tollivar-server: config file: " << key << " takes a text\n";
        return false;
      }
      out = json.at(key).get<std::string>();
      return true;
    };
    auto flag = [&](const char* key, bool& out) {
      if (!json.contains(key)) return true;
      if (!json.at(key).is_boolean()) {
        std::cerr << "tollivar-server: config file: " << key << " takes true or false\n";
        return false;
      }
      out = json.at(key).get<bool>();
      return true;
    };
    if (!text("host", o.host) || !text("dataDir", o.dataDir) || !text("db", o.db) ||
        !text("bundlesDir", o.bundlesDir) || !text("postImagesDir", o.postImagesDir) ||
        !text("publicUrl", o.publicUrl) || !text("receiptKey", o.receiptKey) ||
        !flag("accessLog", o.accessLog) || !flag("sqliteFullSync", o.sqliteFullSync) ||
        !flag("postgresFullSync", o.postgresFullSync)) {
      return false;
    }
    // Whole numbers in range only: 1e99 or 2.5 would be cast to an int unchecked.
    auto whole = [&](const char* key, int& out, int64_t low, int64_t high) {
      if (!json.contains(key)) return true;
      const auto& v = json.at(key);
      if (!v.is_number_integer() ||
          (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(high)) ||
          v.get<int64_t>() < low || v.get<int64_t>() > high) {
        std::cerr << "tollivar-server: config file: " << key << " takes " << low << " to " << high
                  << "\n";
        return false;
      }
      out = static_cast<int>(v.get<int64_t>());
      return true;
    };
    auto rate = [&](const char* key, double& out) {
      if (!json.contains(key)) return true;
      const double v = json.at(key).is_number() ? json.at(key).get<double>() : -1;
      if (!std::isfinite(v) || v < 0) {
        std::cerr << "tollivar-server: config file: " << key << " takes a number from 0 up\n";
        return false;
      }
      out = v;
      return true;
    };
    if (!whole("port", o.port, 0, 65535) || !whole("threads", o.threads, 2, 4096) ||
        !whole("dbConnections", o.dbConnections, 1, 4096) ||
        !rate("rateLimitPerSecond", o.rateLimitPerSecond) ||
        !rate("rateLimitBurst", o.rateLimitBurst) ||
        // 4294967297 would have been taken as 1, 2.5 as 2.
        !whole("pollIntervalSeconds", o.pollIntervalSeconds, 1, 60)) {
      return false;
    }
  } catch (const std::exception& e) {
    std::cerr << "tollivar-server: config file: " << e.what() << "\n";
    return false;
  }
  return true;
}

bool ParseInt(const std::string& text, int& out, int low, int high) {
  try {
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size() || v < low || v > high) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  tb::server::ServerOptions options;
  options.postImagesDir = TB_POST_IMAGES_DIR;
  // Config first, so the command line wins whatever the order.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--config" && !ReadConfig(argv[i + 1], options)) return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "tollivar-server: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (arg == "--port") {
      if (!ParseInt(value(), options.port, 0, 65535)) {
        std::cerr << "tollivar-server: --port takes 0 to 65535\n";
        return 2;
      }
    } else if (arg == "--threads") {
      if (!ParseInt(value(), options.threads, 2, 4096)) {
        std::cerr << "tollivar-server: --threads takes 2 to 4096\n";
        return 2;
      }
    } else if (arg == "--host") {
      options.host = value();
    } else if (arg == "--data-dir") {
      options.dataDir = value();
    } else if (arg == "--db") {
      options.db = value();
    } else if (arg == "--bundles-dir") {
      options.bundlesDir = value();
    } else if (arg == "--public-url") {
      options.publicUrl = value();
    } else if (arg == "--config") {
      value();
    } else if (arg == "--quiet") {
      options.accessLog = false;
    } else {
      std::cerr << "tollivar-server: unknown option " << arg << " (see --help)\n";
      return 2;
    }
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--data-dir" && argv[i + 1][0] == '\0') {
      std::cerr << "tollivar-server: --data-dir needs a directory\n";
      return 2;
    }
  }
  if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
  if (std::error_code ec; std::filesystem::exists(options.dataDir, ec) &&
                          !std::filesystem::is_directory(options.dataDir, ec)) {
    std::cerr << "tollivar-server: --data-dir: " << options.dataDir << " is not a directory\n";
    return 2;
  }

  // SIGINT and SIGTERM are taken by a waiting thread, never by a handler inside a worker.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::unique_ptr<tb::server::Server> server;
  try {
    server = std::make_unique<tb::server::Server>(options);
  } catch (const std::exception& e) {
    std::cerr << "tollivar-server: " << e.what() << "\n";
    return 1;
  }
  const int port = server->Bind();
  if (port < 0) {
    std::cerr << "tollivar-server: cannot listen on " << options.host << ":" << options.port
              << "\n";
    return 1;
  }
  std::cout << port << std::endl;
  std::cerr << "tollivar-server: listening on http://" << options.host << ":" << port << "\n";
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server->Stop();
  });
  server->Run();
  // Run also ends when the listener fails; wake the stopper so it can be joined.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
