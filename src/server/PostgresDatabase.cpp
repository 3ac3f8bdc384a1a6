#include <libpq-fe.h>

#include <array>

#include "server/Sql.h"

namespace tb::server {

namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PgConn final : public SqlConn {
 public:
  PgConn(const std::string& url, bool fullSync) : fullSync_(fullSync) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      // libpq's message names the host and database, never the password.
      throw SqlError("cannot connect to PostgreSQL: " + message);
    }
    SessionSettings();
  }
  ~PgConn() override { PQfinish(conn_); }
  PgConn(const PgConn&) = delete;
  PgConn& operator=(const PgConn&) = delete;

  Rows Exec(const std::string& sql) { return Collect(Result(PQexec(conn_, sql.c_str()))); }

  Rows Run(Stmt stmt, const std::vector<std::string>& params) override {
    EnsureConnected();
    const auto index = static_cast<size_t>(stmt);
    const std::string name = "s" + std::to_string(index);
    if (!prepared_[index]) {
      const std::string text(StatementText(stmt));
      Collect(Result(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr)));
      prepared_[index] = true;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    lengths.reserve(params.size());
    for (const auto& p : params) {
      values.push_back(p.c_str());
      lengths.push_back(static_cast<int>(p.size()));
    }
    return Collect(Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                         values.data(), lengths.data(), nullptr, 0)));
  }

  void Begin() override {
    EnsureConnected();
    Exec("BEGIN");
  }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override {
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      Exec("ROLLBACK");
    }
  }

 private:
  // A restarted database server drops the connection; the next request reconnects (outside a
  // transaction only, so no half-done work is continued on a new session).
  void EnsureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    prepared_.fill(false);
    if (PQstatus(conn_) != CONNECTION_OK) {
      throw SqlError(std::string("PostgreSQL connection lost: ") + PQerrorMessage(conn_));
    }
    SessionSettings();
  }

  // Unless asked to wait for the disk, a commit returns once it is in the database server's
  // memory (the same promise as SQLite's NORMAL: a killed tollivar-server loses nothing it
  // acknowledged, a crash of the database machine may lose its last fraction of a second).
  // Waiting for the WAL flush of every save made the slowest answers wait on the disk.
  void SessionSettings() {
    if (!fullSync_) Exec("SET synchronous_commit = off");
  }

  Rows Collect(Result result) {
    if (!result) throw SqlError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK) return {};
    if (status != PGRES_TUPLES_OK) {
      throw SqlError(std::string("PostgreSQL: ") + PQresultErrorMessage(result.get()));
    }
    const int count = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    Rows rows;
    rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
      Row row(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.get(), r, c)) continue;
        row[static_cast<size_t>(c)] = std::string(
            PQgetvalue(result.get(), r, c), static_cast<size_t>(PQgetlength(result.get(), r, c)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  PGconn* conn_ = nullptr;
  bool fullSync_;
  std::array<bool, static_cast<size_t>(Stmt::Count_)> prepared_{};
};

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(std::string url, bool fullSync) : url_(std::move(url)), fullSync_(fullSync) {}
  std::unique_ptr<SqlConn> Connect() override { return std::make_unique<PgConn>(url_, fullSync_); }
  std::string_view EngineName() const override { return "postgresql"; }

  void Migrate() override {
    PgConn conn(url_, true);
    conn.Exec("SET client_min_messages = warning");
    // One process migrates at a time; the others wait and then find nothing left to do.
    conn.Exec("SELECT pg_advisory_lock(7151917)");
    try {
      conn.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
      const Rows rows = conn.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
      const size_t current = rows.empty() || !rows[0][0] ? 0 : std::stoul(*rows[0][0]);
      const auto steps = Migrations(false);
      for (size_t v = current; v < steps.size(); ++v) {
        conn.Exec("BEGIN");
        try {
          conn.Exec(steps[v]);
          conn.Exec("INSERT INTO schema_migrations (version) VALUES (" + std::to_string(v + 1) +
                    ")");
          conn.Exec("COMMIT");
        } catch (...) {
          conn.Exec("ROLLBACK");
          throw;
        }
      }
    } catch (...) {
      conn.Exec("SELECT pg_advisory_unlock(7151917)");
      throw;
    }
    conn.Exec("SELECT pg_advisory_unlock(7151917)");
  }

 private:
  std::string url_;
  bool fullSync_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, bool fullSync) {
  return std::make_unique<PostgresDatabase>(url, fullSync);
}

}  // namespace tb::server
