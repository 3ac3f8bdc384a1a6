#pragma once
// Storage: everything the server keeps, as typed operations on one of the engines. Holds no
// state of its own beyond the connections, so any number of processes on one PostgreSQL
// database behave as one server. Secrets (tokens, device codes, browser sessions) arrive here
// already hashed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Sql.h"

namespace tb::server {

struct Player {
  int64_t id = 0;
  std::string name;
};

struct SavedRecord {
  std::string gameData;
  std::string lastFreeCreditsTime;
  int64_t revision = 0;
};

enum class DeviceStatus { Pending, Approved, Denied, Used, Expired, Unknown };

struct DevicePoll {
  enum class Outcome { Pending, SlowDown, Denied, Expired, Invalid, Granted } outcome;
  int intervalSeconds = 0;
  int64_t playerId = 0;
};

struct AppRequestRow {
  int64_t id = 0;
  std::string message, data;
  int64_t createdAt = 0;  // Unix milliseconds
  Player from, to;
};

struct PurchaseRow {
  int64_t id = 0;
  int64_t playerId = 0;
  std::string productId;
  int64_t createdAt = 0;
  bool consumed = false;
  std::string receipt;
};

class Storage {
 public:
  // Opens the engine chosen by `url` ("postgresql://..." or "postgres://...", otherwise a
  // SQLite file path) and migrates it. `fullSync`: see OpenSqlite and OpenPostgres.
  static bool IsPostgresUrl(const std::string& url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
  }
  static std::unique_ptr<Storage> Open(const std::string& url, size_t connections,
                                       bool fullSync = false);
  explicit Storage(std::unique_ptr<Database> db, size_t connections);

  std::string_view EngineName() const { return db_->EngineName(); }

  std::optional<Player> PlayerByToken(const std::string& tokenHash);
  std::optional<Player> PlayerById(int64_t id);
  std::optional<Player> PlayerBySession(const std::string& sessionHash);
  // A new player with a fresh random id, tied to a browser session.
  Player CreatePlayer(const std::string& name, const std::string& sessionHash, int64_t now);
  void RenamePlayer(int64_t id, const std::string& name);

  // Device login. Creating purges codes that expired long ago. The user code must be unique;
  // false when it is taken (the caller draws another).
  bool CreateDeviceCode(const std::string& deviceHash, const std::string& userCode,
                        int64_t expiresAt, int intervalSeconds, int64_t now);
  DeviceStatus DeviceStatusByUserCode(const std::string& userCode, int64_t now);
  bool ApproveDevice(const std::string& userCode, int64_t playerId, int64_t now);
  bool DenyDevice(const std::string& userCode, int64_t now);
  // One poll; on Granted stores `tokenHash` for the player in the same transaction.
  DevicePoll PollDevice(const std::string& deviceHash, const std::string& tokenHash, int64_t now);
  void AddToken(const std::string& tokenHash, int64_t playerId, int64_t now);

  // Returns the record's new revision once committed.
  int64_t SaveRecord(int64_t playerId, const std::string& gameData,
                     const std::string& lastFreeCreditsTime, int64_t now);
  std::optional<SavedRecord> LoadRecord(int64_t playerId);

  // True when newly recorded, false when it already was.
  bool AcceptInvite(int64_t invitor, int64_t invited, int64_t now);
  int64_t InviteCount(int64_t invitor);
  bool RequestExists(int64_t sender, int64_t recipient);

  int64_t CreateRequest(int64_t sender, int64_t recipient, const std::string& message,
                        const std::string& data, int64_t now);
  std::vector<AppRequestRow> PendingRequests(int64_t recipient);
  bool DeleteRequest(int64_t requestId, int64_t recipient);
  std::vector<Player> Friends(int64_t playerId);

  int64_t CreatePost(int64_t playerId, const std::string& link, int64_t now);

  // Nothing when an unconsumed purchase of the product exists (its id in `pendingId`).
  std::optional<int64_t> CreatePurchase(int64_t id, int64_t playerId, const std::string& productId,
                                        int64_t now, const std::string& receipt,
                                        int64_t& pendingId);
  std::vector<PurchaseRow> UnconsumedPurchases(int64_t playerId);
  std::optional<PurchaseRow> PurchaseById(int64_t id);
  bool ConsumePurchase(int64_t id, int64_t playerId);

  // The named secret; made from `candidate` by whichever process asks first.
  std::string Secret(const std::string& name, const std::string& candidate);

 private:
  Rows Run(Stmt stmt, const std::vector<std::string>& params);
  std::unique_ptr<Database> db_;
  ConnPool pool_;
};

// Ids of players, requests, purchases and posts: random, 15 digits, as the social network's.
int64_t NewId();

}  // namespace tb::server
