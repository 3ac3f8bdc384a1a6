/*
 * Holds the SQL text and table layout for the storage layer, and shares a bounded set of database
 * connections between threads. Callers pick a statement by its Stmt value through StatementText;
 * the statements rely on the columns, keys and indexes that Migrations creates, so the two have to
 * change together. ConnPool::Acquire hands out a connection wrapped in a Lease, and the lease's
 * destructor returns it through Release, which wakes a waiting thread. One mutex guards the idle
 * list and the count of connections, but connecting itself runs outside it.
 */
#include "server/Sql.h"

#include <array>

namespace tb::server {

namespace {

// Indexed by the numeric value of Stmt, so entries must stand in the enum's order. One entry too
// few still compiles and leaves an empty string at the end. Where RETURNING follows a condition or
// ON CONFLICT DO NOTHING, the absence of a row is the answer: of two ConsumeDevice calls for one
// approved code, the first gets player_id and the second gets nothing, as the status is already
// 'used'. RequestExists and Friends ignore the deleted flag, so a friendship outlasts its request;
// turning DeleteRequest into a real DELETE would lose it.
constexpr std::array<std::string_view, static_cast<size_t>(Stmt::Count_)> kStatements = {
    // PlayerByToken
    "SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player_id WHERE t.hash = $1",
    // PlayerById
    "SELECT id, name FROM players WHERE id = $1",
    // PlayerBySession
    "SELECT p.id, p.name FROM sessions s JOIN players p ON p.id = s.player_id WHERE s.hash = $1",
    // InsertPlayer
    "INSERT INTO players (id, name, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING "
    "RETURNING id",
    // RenamePlayer
    "UPDATE players SET name = $2 WHERE id = $1",
    // InsertSession
    "INSERT INTO sessions (hash, player_id, created_at) VALUES ($1, $2, $3)",
    // InsertToken
    "INSERT INTO tokens (hash, player_id, created_at) VALUES ($1, $2, $3)",
    // PurgeDevices
    "DELETE FROM device_codes WHERE expires_at < $1",
    // InsertDevice
    "INSERT INTO device_codes (device_hash, user_code, expires_at, interval_s, last_poll, status) "
    "VALUES ($1, $2, $3, $4, 0, 'pending') ON CONFLICT DO NOTHING RETURNING user_code",
    // DeviceByUserCode
    "SELECT status, expires_at FROM device_codes WHERE user_code = $1",
    // ApproveDevice
    "UPDATE device_codes SET status = 'approved', player_id = $2 "
    "WHERE user_code = $1 AND status = 'pending' AND expires_at > $3 RETURNING user_code",
    // DenyDevice
    "UPDATE device_codes SET status = 'denied' "
    "WHERE user_code = $1 AND status = 'pending' AND expires_at > $2 RETURNING user_code",
    // DeviceByHash
    "SELECT status, expires_at, interval_s, last_poll FROM device_codes WHERE device_hash = $1",
    // TouchDevice
    "UPDATE device_codes SET last_poll = $2, interval_s = $3 WHERE device_hash = $1",
    // ConsumeDevice
    "UPDATE device_codes SET status = 'used' WHERE device_hash = $1 AND status = 'approved' "
    "AND expires_at > $2 RETURNING player_id",
    // UpsertRecord
    "INSERT INTO records (player_id, game_data, last_free, updated_at, revision) "
    "VALUES ($1, $2, $3, $4, 1) ON CONFLICT (player_id) DO UPDATE SET "
    "game_data = excluded.game_data, last_free = excluded.last_free, "
    "updated_at = excluded.updated_at, revision = records.revision + 1 RETURNING revision",
    // LoadRecord
    "SELECT game_data, last_free, revision FROM records WHERE player_id = $1",
    // InsertInvite
    "INSERT INTO invites (invitor, invited, created_at) VALUES ($1, $2, $3) "
    "ON CONFLICT DO NOTHING RETURNING invitor",
    // InviteCount
    "SELECT COUNT(*) FROM invites WHERE invitor = $1",
    // RequestExists
    "SELECT 1 FROM app_requests WHERE sender = $1 AND recipient = $2 LIMIT 1",
    // InsertRequest
    "INSERT INTO app_requests (id, sender, recipient, message, data, created_at, deleted) "
    "VALUES ($1, $2, $3, $4, $5, $6, 0) ON CONFLICT DO NOTHING RETURNING id",
    // ListRequests
    "SELECT r.id, r.message, r.data, r.created_at, r.sender, s.name, r.recipient, t.name "
    "FROM app_requests r JOIN players s ON s.id = r.sender JOIN players t ON t.id = r.recipient "
    "WHERE r.recipient = $1 AND r.deleted = 0 ORDER BY r.created_at, r.id LIMIT 100",
    // DeleteRequest
    "UPDATE app_requests SET deleted = 1 WHERE id = $1 AND recipient = $2 AND deleted = 0 "
    "RETURNING id",
    // Friends
    "SELECT DISTINCT p.id, p.name FROM app_requests r JOIN players p "
    "ON p.id = CASE WHEN r.sender = $1 THEN r.recipient ELSE r.sender END "
    "WHERE r.sender = $1 OR r.recipient = $1 ORDER BY p.name, p.id LIMIT 500",
    // InsertPost
    "INSERT INTO posts (id, player_id, link, created_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT DO NOTHING RETURNING id",
    // InsertPurchase
    "INSERT INTO purchases (id, player_id, product_id, created_at, consumed, receipt) "
    "VALUES ($1, $2, $3, $4, 0, $5) ON CONFLICT DO NOTHING RETURNING id",
    // PendingPurchase
    "SELECT id FROM purchases WHERE player_id = $1 AND product_id = $2 AND consumed = 0",
    // ListPurchases
    "SELECT id, product_id, created_at, receipt FROM purchases "
    "WHERE player_id = $1 AND consumed = 0 ORDER BY created_at, id",
    // PurchaseById
    "SELECT player_id, product_id, consumed FROM purchases WHERE id = $1",
    // ConsumePurchase
    "UPDATE purchases SET consumed = 1 WHERE id = $1 AND player_id = $2 AND consumed = 0 "
    "RETURNING id",
    // GetSecret
    "SELECT value FROM secrets WHERE name = $1",
    // InsertSecret
    "INSERT INTO secrets (name, value) VALUES ($1, $2) ON CONFLICT DO NOTHING",
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run. There is no range
// check: Count_ is not a statement and would index past the end.
std::string_view StatementText(Stmt stmt) { return kStatements[static_cast<size_t>(stmt)]; }

// The list has one entry holding many statements, so the caller must run an entry as a script. The
// CREATEs lack IF NOT EXISTS and fail if applied twice to one database. The partial index
// purchases_pending allows one unconsumed row per player and product: a second InsertPurchase for
// the same pair returns no row until ConsumePurchase sets consumed to 1, while consumed rows may
// repeat freely.
std::vector<std::string> Migrations(bool /*sqlite*/) {
  // Both engines read this spelling; a later version that needs engine-specific DDL branches
  // on the argument.
  return {
      "CREATE TABLE players (id BIGINT PRIMARY KEY, name TEXT NOT NULL, created_at BIGINT NOT "
      "NULL);"
      "CREATE TABLE tokens (hash TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES "
      "players(id), created_at BIGINT NOT NULL);"
      "CREATE TABLE sessions (hash TEXT PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES "
      "players(id), created_at BIGINT NOT NULL);"
      "CREATE TABLE device_codes (device_hash TEXT PRIMARY KEY, user_code TEXT NOT NULL UNIQUE, "
      "expires_at BIGINT NOT NULL, interval_s INTEGER NOT NULL, last_poll BIGINT NOT NULL, "
      "status TEXT NOT NULL, player_id BIGINT);"
      "CREATE TABLE records (player_id BIGINT PRIMARY KEY REFERENCES players(id), game_data TEXT "
      "NOT NULL, last_free TEXT NOT NULL, updated_at BIGINT NOT NULL, revision BIGINT NOT NULL);"
      "CREATE TABLE invites (invitor BIGINT NOT NULL, invited BIGINT NOT NULL, created_at BIGINT "
      "NOT NULL, PRIMARY KEY (invitor, invited));"
      "CREATE TABLE app_requests (id BIGINT PRIMARY KEY, sender BIGINT NOT NULL, recipient "
      "BIGINT NOT NULL, message TEXT NOT NULL, data TEXT NOT NULL, created_at BIGINT NOT NULL, "
      "deleted INTEGER NOT NULL);"
      "CREATE INDEX app_requests_recipient ON app_requests (recipient, deleted);"
      "CREATE INDEX app_requests_pair ON app_requests (sender, recipient);"
      "CREATE TABLE posts (id BIGINT PRIMARY KEY, player_id BIGINT NOT NULL, link TEXT NOT NULL, "
      "created_at BIGINT NOT NULL);"
      "CREATE TABLE purchases (id BIGINT PRIMARY KEY, player_id BIGINT NOT NULL, product_id TEXT "
      "NOT NULL, created_at BIGINT NOT NULL, consumed INTEGER NOT NULL, receipt TEXT NOT NULL);"
      "CREATE UNIQUE INDEX purchases_pending ON purchases (player_id, product_id) WHERE consumed "
      "= 0;"
      "CREATE TABLE secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL);",
  };
}

// A size of 0 becomes 1, since with no slot at all Acquire would wait forever. Nothing is
// connected here; the first Acquire does that.
ConnPool::ConnPool(Database& db, size_t size) : db_(db), size_(size == 0 ? 1 : size) {}

// Calls back into the pool, so the pool must outlive its leases. A lease with an empty conn_
// returns nothing.
ConnPool::Lease::~Lease() {
  if (conn_) pool_->Release(std::move(conn_));
}

// Prefers an idle connection, then opens a new one while below size_, and otherwise blocks without
// a timeout. A thread that asks for a second lease while holding the first can therefore wait on
// itself, as it surely does with size 1.
ConnPool::Lease ConnPool::Acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      // Takes the connection returned last, so under light load the same few are reused.
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(conn));
    }
    if (created_ < size_) {
      // Claims the slot before the lock is dropped. With size_ 16 and created_ 15, a second thread
      // arriving during the connect sees 16 and does not open a seventeenth.
      ++created_;
      // Connecting can be slow; holding the mutex would stall threads that only want to take or
      // return an idle connection.
      lock.unlock();
      try {
        return Lease(*this, db_.Connect());
      } catch (...) {
        lock.lock();
        --created_;
        throw;
      }
    }
    // Waiting releases the mutex. The loop then checks again from the top, because a wakeup can be
    // spurious or another thread may have taken the connection first.
    available_.wait(lock);
  }
}

void ConnPool::Release(std::unique_ptr<SqlConn> conn) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
  }
  // One connection came back, so one waiter is enough. Notifying after the inner scope has
  // released the mutex lets that thread proceed without blocking on it.
  available_.notify_one();
}

}  // namespace tb::server
