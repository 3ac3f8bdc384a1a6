#pragma once
// Sql: the storage engines behind one interface. Every query is one of the prepared
// statements below, written once with $1..$n placeholders for both engines; values travel as
// text both ways, so outside input never becomes SQL.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tb::server {

enum class Stmt {
  PlayerByToken,
  PlayerById,
  PlayerBySession,
  InsertPlayer,
  RenamePlayer,
  InsertSession,
  InsertToken,
  PurgeDevices,
  InsertDevice,
  DeviceByUserCode,
  ApproveDevice,
  DenyDevice,
  DeviceByHash,
  TouchDevice,
  ConsumeDevice,
  UpsertRecord,
  LoadRecord,
  InsertInvite,
  InviteCount,
  RequestExists,
  InsertRequest,
  ListRequests,
  DeleteRequest,
  Friends,
  InsertPost,
  InsertPurchase,
  PendingPurchase,
  ListPurchases,
  PurchaseById,
  ConsumePurchase,
  GetSecret,
  InsertSecret,
  Count_
};

// The SQL text of a statement, with $n placeholders.
std::string_view StatementText(Stmt stmt);

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection of an engine. Not shared between threads at the same time.
class SqlConn {
 public:
  virtual ~SqlConn() = default;
  virtual Rows Run(Stmt stmt, const std::vector<std::string>& params) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// An engine: makes connections and brings the schema up to date.
class Database {
 public:
  virtual ~Database() = default;
  virtual std::unique_ptr<SqlConn> Connect() = 0;
  // Applies the migrations that are missing; safe when several processes start together.
  virtual void Migrate() = 0;
  virtual std::string_view EngineName() const = 0;
};

// SQLite in WAL mode at `path`; `fullSync` waits for the disk on every commit.
std::unique_ptr<Database> OpenSqlite(const std::string& path, bool fullSync);
// PostgreSQL at a libpq connection URL (postgresql://...); `fullSync` waits for the WAL flush
// of every commit (otherwise commits are asynchronous).
std::unique_ptr<Database> OpenPostgres(const std::string& url, bool fullSync);

// The schema, one entry per version; `sqlite` selects the engine's spelling where they differ.
std::vector<std::string> Migrations(bool sqlite);

// A fixed set of connections handed out one at a time.
class ConnPool {
 public:
  ConnPool(Database& db, size_t size);
  class Lease {
   public:
    Lease(ConnPool& pool, std::unique_ptr<SqlConn> conn) : pool_(&pool), conn_(std::move(conn)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease();
    SqlConn* operator->() { return conn_.get(); }
    SqlConn& operator*() { return *conn_; }

   private:
    ConnPool* pool_;
    std::unique_ptr<SqlConn> conn_;
  };
  Lease Acquire();

 private:
  void Release(std::unique_ptr<SqlConn> conn);
  Database& db_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<SqlConn>> idle_;
  size_t created_ = 0;
  size_t size_;
};

}  // namespace tb::server
