/*
 * Turns typed calls into prepared statements and their text rows back into structs, over a pool of
 * database connections. Operations with one statement mostly go through Run, which borrows a
 * connection for that call; those with several keep one lease, and InTransaction wraps the ones
 * whose steps must succeed together. Numbers cross as decimal text, and a NULL column reads as 0
 * or an empty string. Many writes report their outcome by whether a row came back, so their SQL
 * has to return one on success.
 */
#include "server/Storage.h"

#include "server/Crypto.h"

namespace tb::server {

namespace {

std::string S(int64_t value) { return std::to_string(value); }
// NULL reads as 0, so callers cannot tell it from a stored 0; text that does not begin with a
// number makes std::stoll throw.
int64_t I(const std::optional<std::string>& value) { return value ? std::stoll(*value) : 0; }
std::string T(const std::optional<std::string>& value) { return value.value_or(""); }

constexpr int64_t kDevicePurgeAfterMs = 3600 * 1000;

// Runs `work` in one transaction on one connection; rolls back when it throws.
template <typename F>
auto InTransaction(ConnPool& pool, F&& work) {
  auto conn = pool.Acquire();
  conn->Begin();
  try {
    // A normal return commits, even one that reports a refusal; only an exception rolls back.
    // `work` must return a value and use the connection it is given, since calling a Storage
    // method would borrow another one outside this transaction.
    auto result = work(*conn);
    conn->Commit();
    return result;
  } catch (...) {
    // A failing rollback is swallowed so that the caller still gets the first error, which the
    // bare throw below passes on.
    try {
      conn->Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

// The bounds are the smallest and largest 15-digit numbers. Nothing here checks the id against the
// database: CreatePlayer, CreateRequest and CreatePost insert it and draw again when no row comes
// back.
int64_t NewId() {
  return static_cast<int64_t>(RandomBetween(100'000'000'000'000ULL, 999'999'999'999'999ULL));
}

std::unique_ptr<Storage> Storage::Open(const std::string& url, size_t connections, bool fullSync) {
  std::unique_ptr<Database> db;
  if (IsPostgresUrl(url)) {
    db = OpenPostgres(url, fullSync);
  } else {
    db = OpenSqlite(url, fullSync);
  }
  // Migrating before the pool exists means that pooled connections meet the finished schema. For
  // SQLite it also switches the file to WAL mode, which those connections do not do themselves.
  db->Migrate();
  return std::make_unique<Storage>(std::move(db), connections);
}

// pool_ is built from *db_ and keeps a reference to it, so db_ must stay declared first: it is
// then created before the pool and destroyed after it.
Storage::Storage(std::unique_ptr<Database> db, size_t connections)
    : db_(std::move(db)), pool_(*db_, connections) {}

// The rows own their text, so the connection can go back to the pool before the caller reads them.
// Two calls in a row may get different connections and do not form one transaction.
Rows Storage::Run(Stmt stmt, const std::vector<std::string>& params) {
  auto conn = pool_.Acquire();
  return conn->Run(stmt, params);
}

// Reads only the first row, as id then name; the three player lookups share it, so their
// statements must select in that order.
static std::optional<Player> OnePlayer(const Rows& rows) {
  if (rows.empty()) return std::nullopt;
  return Player{I(rows[0][0]), T(rows[0][1])};
}

std::optional<Player> Storage::PlayerByToken(const std::string& tokenHash) {
  return OnePlayer(Run(Stmt::PlayerByToken, {tokenHash}));
}
std::optional<Player> Storage::PlayerById(int64_t id) {
  return OnePlayer(Run(Stmt::PlayerById, {S(id)}));
}
std::optional<Player> Storage::PlayerBySession(const std::string& sessionHash) {
  return OnePlayer(Run(Stmt::PlayerBySession, {sessionHash}));
}

Player Storage::CreatePlayer(const std::string& name, const std::string& sessionHash, int64_t now) {
  // Player and session are written in one transaction, so a failing session insert leaves no
  // player behind.
  return InTransaction(pool_, [&](SqlConn& conn) {
    for (;;) {
      const int64_t id = NewId();
      if (conn.Run(Stmt::InsertPlayer, {S(id), name, S(now)}).empty()) continue;  // id taken
      conn.Run(Stmt::InsertSession, {sessionHash, S(id), S(now)});
      return Player{id, name};
    }
  });
}

void Storage::RenamePlayer(int64_t id, const std::string& name) {
  Run(Stmt::RenamePlayer, {S(id), name});
}

bool Storage::CreateDeviceCode(const std::string& deviceHash, const std::string& userCode,
                               int64_t expiresAt, int intervalSeconds, int64_t now) {
  auto conn = pool_.Acquire();
  // The cutoff lies one hour back: with now at 10,000,000 it is 6,400,000. No transaction joins
  // the two statements, so the purge stands even when the insert is refused.
  conn->Run(Stmt::PurgeDevices, {S(now - kDevicePurgeAfterMs)});
  return !conn->Run(Stmt::InsertDevice,
                    {deviceHash, userCode, S(expiresAt), std::to_string(intervalSeconds)})
              .empty();
}

DeviceStatus Storage::DeviceStatusByUserCode(const std::string& userCode, int64_t now) {
  const Rows rows = Run(Stmt::DeviceByUserCode, {userCode});
  if (rows.empty()) return DeviceStatus::Unknown;
  const std::string status = T(rows[0][0]);
  // Used is tested before the expiry, so a redeemed code still reads Used after its time. The rest
  // turn Expired as soon as now equals expiresAt, and a status matching none of the names falls
  // through to Denied.
  if (status == "used") return DeviceStatus::Used;
  if (I(rows[0][1]) <= now) return DeviceStatus::Expired;
  if (status == "pending") return DeviceStatus::Pending;
  if (status == "approved") return DeviceStatus::Approved;
  return DeviceStatus::Denied;
}

bool Storage::ApproveDevice(const std::string& userCode, int64_t playerId, int64_t now) {
  return !Run(Stmt::ApproveDevice, {userCode, S(playerId), S(now)}).empty();
}

bool Storage::DenyDevice(const std::string& userCode, int64_t now) {
  return !Run(Stmt::DenyDevice, {userCode, S(now)}).empty();
}

DevicePoll Storage::PollDevice(const std::string& deviceHash, const std::string& tokenHash,
                               int64_t now) {
  // Consuming the code and storing the token share a transaction: if the token insert throws, the
  // consumption is undone too and the device can poll again.
  return InTransaction(pool_, [&](SqlConn& conn) {
    const Rows rows = conn.Run(Stmt::DeviceByHash, {deviceHash});
    if (rows.empty()) return DevicePoll{DevicePoll::Outcome::Invalid};
    const std::string status = T(rows[0][0]);
    const int64_t expiresAt = I(rows[0][1]);
    int interval = static_cast<int>(I(rows[0][2]));
    const int64_t lastPoll = I(rows[0][3]);
    if (status == "used") return DevicePoll{DevicePoll::Outcome::Invalid, interval};
    if (expiresAt <= now) return DevicePoll{DevicePoll::Outcome::Expired, interval};
    if (status == "denied") return DevicePoll{DevicePoll::Outcome::Denied, interval};
    if (status == "approved") {
      const Rows granted = conn.Run(Stmt::ConsumeDevice, {deviceHash, S(now)});
      // Without a row there is no player to store a token for, so the poll ends as Invalid.
      if (granted.empty()) return DevicePoll{DevicePoll::Outcome::Invalid, interval};
      const int64_t playerId = I(granted[0][0]);
      conn.Run(Stmt::InsertToken, {tokenHash, S(playerId), S(now)});
      return DevicePoll{DevicePoll::Outcome::Granted, interval, playerId};
    }
    // Pending. Polling faster than the interval earns five more seconds (RFC 8628 3.5).
    const bool tooSoon = lastPoll != 0 && now - lastPoll < static_cast<int64_t>(interval) * 1000;
    // With an interval of 5, a poll 3,000 ms after the last one is under 5,000 ms: the answer is
    // SlowDown, and 10 goes both to TouchDevice and to the device. A lastPoll of 0 counts as no
    // earlier poll, so the first is not too soon.
    if (tooSoon) interval += 5;
    conn.Run(Stmt::TouchDevice, {deviceHash, S(now), std::to_string(interval)});
    return DevicePoll{tooSoon ? DevicePoll::Outcome::SlowDown : DevicePoll::Outcome::Pending,
                      interval};
  });
}

void Storage::AddToken(const std::string& tokenHash, int64_t playerId, int64_t now) {
  Run(Stmt::InsertToken, {tokenHash, S(playerId), S(now)});
}

int64_t Storage::SaveRecord(int64_t playerId, const std::string& gameData,
                            const std::string& lastFreeCreditsTime, int64_t now) {
  const Rows rows = Run(Stmt::UpsertRecord, {S(playerId), gameData, lastFreeCreditsTime, S(now)});
  return rows.empty() ? 0 : I(rows[0][0]);
}

std::optional<SavedRecord> Storage::LoadRecord(int64_t playerId) {
  const Rows rows = Run(Stmt::LoadRecord, {S(playerId)});
  if (rows.empty()) return std::nullopt;
  return SavedRecord{T(rows[0][0]), T(rows[0][1]), I(rows[0][2])};
}

bool Storage::AcceptInvite(int64_t invitor, int64_t invited, int64_t now) {
  return !Run(Stmt::InsertInvite, {S(invitor), S(invited), S(now)}).empty();
}

int64_t Storage::InviteCount(int64_t invitor) {
  const Rows rows = Run(Stmt::InviteCount, {S(invitor)});
  return rows.empty() ? 0 : I(rows[0][0]);
}

bool Storage::RequestExists(int64_t sender, int64_t recipient) {
  return !Run(Stmt::RequestExists, {S(sender), S(recipient)}).empty();
}

int64_t Storage::CreateRequest(int64_t sender, int64_t recipient, const std::string& message,
                               const std::string& data, int64_t now) {
  auto conn = pool_.Acquire();
  // An empty result is taken as an id collision and retried, so InsertRequest must come back empty
  // for no other reason.
  for (;;) {
    const int64_t id = NewId();
    if (!conn->Run(Stmt::InsertRequest, {S(id), S(sender), S(recipient), message, data, S(now)})
             .empty()) {
      return id;
    }
  }
}

std::vector<AppRequestRow> Storage::PendingRequests(int64_t recipient) {
  std::vector<AppRequestRow> out;
  for (const Row& r : Run(Stmt::ListRequests, {S(recipient)})) {
    // Columns are read by position: id, message, data, creation time, then id and name for `from`
    // and for `to`. A change to the ListRequests columns must be matched here.
    out.push_back(AppRequestRow{I(r[0]), T(r[1]), T(r[2]), I(r[3]), Player{I(r[4]), T(r[5])},
                                Player{I(r[6]), T(r[7])}});
  }
  return out;
}

bool Storage::DeleteRequest(int64_t requestId, int64_t recipient) {
  return !Run(Stmt::DeleteRequest, {S(requestId), S(recipient)}).empty();
}

std::vector<Player> Storage::Friends(int64_t playerId) {
  std::vector<Player> out;
  for (const Row& r : Run(Stmt::Friends, {S(playerId)})) out.push_back(Player{I(r[0]), T(r[1])});
  return out;
}

int64_t Storage::CreatePost(int64_t playerId, const std::string& link, int64_t now) {
  auto conn = pool_.Acquire();
  for (;;) {
    const int64_t id = NewId();
    if (!conn->Run(Stmt::InsertPost, {S(id), S(playerId), link, S(now)}).empty()) return id;
  }
}

std::optional<int64_t> Storage::CreatePurchase(int64_t id, int64_t playerId,
                                               const std::string& productId, int64_t now,
                                               const std::string& receipt, int64_t& pendingId) {
  auto conn = pool_.Acquire();
  if (!conn->Run(Stmt::InsertPurchase, {S(id), S(playerId), productId, S(now), receipt}).empty()) {
    return id;
  }
  const Rows pending = conn->Run(Stmt::PendingPurchase, {S(playerId), productId});
  // The lookup runs after the refused insert and outside a transaction, so the blocking purchase
  // may be gone by now; pendingId is then 0. When the insert succeeds, pendingId is left
  // untouched.
  pendingId = pending.empty() ? 0 : I(pending[0][0]);
  return std::nullopt;
}

std::vector<PurchaseRow> Storage::UnconsumedPurchases(int64_t playerId) {
  std::vector<PurchaseRow> out;
  for (const Row& r : Run(Stmt::ListPurchases, {S(playerId)})) {
    out.push_back(PurchaseRow{I(r[0]), playerId, T(r[1]), I(r[2]), false, T(r[3])});
  }
  return out;
}

std::optional<PurchaseRow> Storage::PurchaseById(int64_t id) {
  const Rows rows = Run(Stmt::PurchaseById, {S(id)});
  if (rows.empty()) return std::nullopt;
  // The creation time and receipt are not loaded here and stay 0 and empty; UnconsumedPurchases
  // fills them.
  return PurchaseRow{id, I(rows[0][0]), T(rows[0][1]), 0, I(rows[0][2]) != 0, ""};
}

bool Storage::ConsumePurchase(int64_t id, int64_t playerId) {
  return !Run(Stmt::ConsumePurchase, {S(id), S(playerId)}).empty();
}

std::string Storage::Secret(const std::string& name, const std::string& candidate) {
  auto conn = pool_.Acquire();
  // Inserting first and reading back afterwards gives the caller the stored value, which may be
  // another process's candidate, so processes sharing a database agree on it.
  conn->Run(Stmt::InsertSecret, {name, candidate});
  const Rows rows = conn->Run(Stmt::GetSecret, {name});
  if (rows.empty() || !rows[0][0]) throw SqlError("the secret " + name + " could not be stored");
  return *rows[0][0];
}

}  // namespace tb::server
