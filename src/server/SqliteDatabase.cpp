#include <sqlite3.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "server/Sql.h"

namespace tb::server {

namespace {

// SQLite numbers its parameters ?1..?n; the shared texts say $1..$n.
std::string ToSqliteParams(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '$') c = '?';
  }
  return out;
}

bool IsRead(Stmt stmt) { return StatementText(stmt).starts_with("SELECT"); }

class SqliteConn final : public SqlConn {
 public:
  // `writeLock` is shared by the process's connections: SQLite takes one writer at a time, and
  // queueing writers on a mutex is far cheaper than its busy-wait sleeps.
  // `autoCheckpoint` off: this connection never copies the WAL back into the database itself.
  SqliteConn(const std::string& path, std::mutex* writeLock, bool fullSync,
             bool autoCheckpoint = true)
      : writeLock_(writeLock) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError("cannot open the SQLite database: " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    // The file is in WAL mode (set once by Migrate): readers never wait for the writer.
    // synchronous=NORMAL: a commit is in the operating system's hands before it is
    // acknowledged, so a killed server loses nothing; only a crash of the machine itself can
    // lose the last commits. FULL also waits for the disk on every commit (a few ms each).
    Exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    if (!autoCheckpoint) Exec("PRAGMA wal_autocheckpoint=0");
    // The WAL file shrinks back to this after a checkpoint let it start over.
    Exec("PRAGMA journal_size_limit=8388608");
  }
  ~SqliteConn() override {
    for (sqlite3_stmt* stmt : prepared_) sqlite3_finalize(stmt);
    for (sqlite3_stmt* stmt : control_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  SqliteConn(const SqliteConn&) = delete;
  SqliteConn& operator=(const SqliteConn&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw SqlError("SQLite: " + message);
    }
  }

  // A fixed internal query (no outside values).
  Rows Query(const std::string& sql) {
    sqlite3_stmt* stmt = Prepare(sql);
    try {
      Rows rows = Step(stmt, {});
      sqlite3_finalize(stmt);
      return rows;
    } catch (...) {
      sqlite3_finalize(stmt);
      throw;
    }
  }

  Rows Run(Stmt stmt, const std::vector<std::string>& params) override {
    sqlite3_stmt*& prepared = prepared_[static_cast<size_t>(stmt)];
    if (!prepared) prepared = Prepare(ToSqliteParams(StatementText(stmt)));
    if (writeLock_ && !inTransaction_ && !IsRead(stmt)) {
      std::lock_guard lock(*writeLock_);
      return Step(prepared, params);
    }
    return Step(prepared, params);
  }

  void Begin() override {
    std::unique_lock lock =
        writeLock_ ? std::unique_lock(*writeLock_) : std::unique_lock<std::mutex>();
    Control(0, "BEGIN IMMEDIATE");
    held_ = std::move(lock);
    inTransaction_ = true;
  }
  void Commit() override {
    Control(1, "COMMIT");
    EndTransaction();
  }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) Control(2, "ROLLBACK");
    EndTransaction();
  }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* out = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr) !=
        SQLITE_OK) {
      throw SqlError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
    }
    return out;
  }

  void Control(size_t index, const char* sql) {
    if (!control_[index]) control_[index] = Prepare(sql);
    Step(control_[index], {});
  }

  Rows Step(sqlite3_stmt* stmt, const std::vector<std::string>& params) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                        static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    }
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        Row row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
          if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
          const auto* text = sqlite3_column_text(stmt, c);
          row[static_cast<size_t>(c)] =
              std::string(reinterpret_cast<const char*>(text),
                          static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
        rows.push_back(std::move(row));
        continue;
      }
      if (rc == SQLITE_DONE) break;
      std::string message = sqlite3_errmsg(db_);
      sqlite3_reset(stmt);
      throw SqlError("SQLite: " + message);
    }
    sqlite3_reset(stmt);
    return rows;
  }

  void EndTransaction() {
    inTransaction_ = false;
    if (held_.owns_lock()) held_.unlock();
  }

  std::mutex* writeLock_;
  std::unique_lock<std::mutex> held_;
  bool inTransaction_ = false;
  sqlite3* db_ = nullptr;
  std::array<sqlite3_stmt*, static_cast<size_t>(Stmt::Count_)> prepared_{};
  std::array<sqlite3_stmt*, 3> control_{};
};

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(std::string path, bool fullSync) : path_(std::move(path)), fullSync_(fullSync) {}
  ~SqliteDatabase() override {
    checkpointer_.request_stop();
    wake_.notify_all();
  }
  std::unique_ptr<SqlConn> Connect() override {
    return std::make_unique<SqliteConn>(path_, &writeLock_, fullSync_, false);
  }
  std::string_view EngineName() const override { return "sqlite"; }

  void Migrate() override {
    SqliteConn conn(path_, nullptr, true);
    conn.Exec("PRAGMA journal_mode=WAL");
    conn.Exec("BEGIN IMMEDIATE");
    try {
      conn.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
      const Rows rows = conn.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
      const size_t current = rows.empty() || !rows[0][0] ? 0 : std::stoul(*rows[0][0]);
      const auto steps = Migrations(true);
      for (size_t v = current; v < steps.size(); ++v) {
        conn.Exec(steps[v]);
        conn.Exec("INSERT INTO schema_migrations (version) VALUES (" + std::to_string(v + 1) + ")");
      }
      conn.Exec("COMMIT");
    } catch (...) {
      conn.Exec("ROLLBACK");
      throw;
    }
    if (!checkpointer_.joinable()) {
      checkpointer_ = std::jthread([this](std::stop_token stop) { Checkpoints(stop); });
    }
  }

 private:
  // A checkpoint waits for the disk (fsync of the WAL and the database). Run by the commit that
  // filled the WAL, it held every other writer behind the write lock for as long as the disk
  // took; here it runs beside them (a passive checkpoint never blocks a writer).
  void Checkpoints(const std::stop_token& stop) {
    try {
      SqliteConn conn(path_, nullptr, fullSync_, false);
      std::mutex m;
      std::unique_lock lock(m);
      while (!stop.stop_requested()) {
        wake_.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
        if (stop.stop_requested()) break;
        try {
          conn.Exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const SqlError&) {
          // Busy or a transient error: the next round tries again.
        }
      }
    } catch (const SqlError&) {
      // No connection: the WAL is checkpointed when the last connection closes.
    }
  }

  std::string path_;
  bool fullSync_;
  std::mutex writeLock_;
  std::condition_variable_any wake_;
  // Last: stopped and joined before the members it uses go.
  std::jthread checkpointer_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, bool fullSync) {
  return std::make_unique<SqliteDatabase>(path, fullSync);
}

}  // namespace tb::server
