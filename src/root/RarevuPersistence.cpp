// The game root's local files and its exchange with the save-game server.
#include <string>

#include "catalogue/LevelManager.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "online/DataServer.h"
#include "root/Rarevu.h"

namespace tb {

using engine::Log;

namespace {
// Holds the root by reference and passes it to each DataServer exchange, so the client may be used
// only while that root is alive.
class ServerSaveClient final : public SaveGameClient {
 public:
  explicit ServerSaveClient(Rarevu& root) : root_(root) {}
  void Save(const tb::GameData& data, std::function<void(bool)> done) override {
    DataServer::SaveGameDataAsJSON(root_, data, std::move(done));
  }
  void Load(std::function<void(std::optional<tb::GameData>)> done) override {
    DataServer::LoadGameDataFromBackEnd(
        root_, [done = std::move(done)](bool ok, std::optional<tb::GameData> record) {
          // A failed download becomes nullopt even if a record came with it, so callers need to
          // test just the optional.
          if (done) done(ok ? std::move(record) : std::nullopt);
        });
  }

 private:
  Rarevu& root_;
};
}  // namespace

std::shared_ptr<SaveGameClient> MakeServerSaveClient(Rarevu& root) {
  return std::make_shared<ServerSaveClient>(root);
}

SaveFiles& Rarevu::Files() {
  const std::string dir = DataDirectory();
  // When the data directory has changed, a new SaveFiles replaces the old one, whose destructor
  // first writes out its waiting saves to the old directory. References returned earlier are
  // invalid after that, and the new object starts with no blocked files.
  if (!files_ || files_->Directory() != dir) files_ = std::make_unique<SaveFiles>(dir);
  return *files_;
}

void Rarevu::LoadGame() {
  if (GameDataLoaded_) return;
  // Set before the read, so a failed load is not tried again: the flag says that loading was
  // attempted, not that a record was found.
  GameDataLoaded_ = true;
  auto load = Files().LoadGameData();
  if (load.status == SaveFiles::Status::Loaded) {
    GameData_ = std::move(load.record);
    if (!GameData_.Options) GameData_.Options = tb::GameData::OptionsMap{};
  } else if (load.status == SaveFiles::Status::Damaged) {
    Log::Error("The saved game could not be read (" + load.message + "); starting a new record");
  } else if (load.status == SaveFiles::Status::Unreadable) {
    Log::Error("The saved game cannot be read (" + load.message +
               "); it is left in place, and this run plays a new record without saving it");
  }
#ifdef TB_DEV_CHEATS
  if (EnableDevelopmentModeCheat) {
    Log::Info("DoCheat");
    GameData_.Stats.Level = LevelManager::MaxLevel - 1;
    GameData_.Stats.Credits = 999999;
  }
#endif
  // Runs for each outcome of the load, so the listener also hears the default switches when no
  // record was read.
  PushSoundSwitches();
}

void Rarevu::SaveGame(bool save_to_server) {
  Log::Info("SaveGame");
  // Elapsed play on the monotonic clock: a wall clock set back (or a daylight-saving change)
  // must never take play time away, or an older server copy would win on PlayTime.
  const double seconds = MonotonicSeconds();
  const double elapsed = seconds - lastSaveSeconds_;
  // With the last save at 100.0 s and this one at 130.5 s, PlayTime grows by 30.5. The mark then
  // moves to 130.5, so no stretch is counted twice.
  if (elapsed > 0) GameData_.PlayTime += static_cast<float>(elapsed);
  lastSaveSeconds_ = seconds;
  LastSaveTime_ = Now();
  // Comes after PlayTime is updated, because LoadGameServer later compares the uploaded value with
  // the local one.
  if (save_to_server) SaveGameServer();
  // A failed write is logged by SaveFiles; the previous file stays whole and play goes on.
  Files().SaveGameDataInBackground(GameData_);
}

// Without files_ no save was ever handed over, so there is nothing to wait for and the answer is
// true.
bool Rarevu::FlushSaves() { return !files_ || files_->Flush(); }

// For an unwatched run, true means only that nobody had to wait; whether the write worked shows at
// a later FlushSaves.
bool Rarevu::FlushSavesBeforeShowing() { return !watched_ || FlushSaves(); }

void Rarevu::SetSaveGatherTime(std::chrono::steady_clock::duration wait) {
  Files().SetGatherTime(wait);
}

void Rarevu::SaveGameServer() {
  BackupGameData([](bool success) {
    Log::Info(std::string("Saved to cloud ") + (success ? "True" : "False"));
  });
}

void Rarevu::BackupGameData(std::function<void(bool)> done_callback) {
  if (!saveClient_) {
    if (done_callback) done_callback(false);
    return;
  }
  saveClient_->Save(GameData_, std::move(done_callback));
}

void Rarevu::RestoreGameData(std::function<void(std::optional<tb::GameData>)> done_callback) {
  Log::Info("Restore game data");
  if (!saveClient_) {
    if (done_callback) done_callback(std::nullopt);
    return;
  }
  saveClient_->Load(std::move(done_callback));
}

void Rarevu::LoadGameServer(std::function<void(bool)> done_callback) {
  // The answer may arrive after this call has returned, and the lambda uses the root then, so the
  // root must still exist.
  RestoreGameData([this, done = std::move(done_callback)](std::optional<tb::GameData> server) {
    if (!server) {
      Log::Info("Load from server failed");
      if (done) done(false);
      return;
    }
    Log::Info("Load from from server success");
    ServerDataLoaded = true;
    // Strictly greater, so a tie keeps the local record: 500 s on the server beats 480 s here, but
    // 480 against 480 changes nothing.
    if (server->PlayTime > GameData_.PlayTime) {
      GameData_ = std::move(*server);
      if (!GameData_.Options) GameData_.Options = tb::GameData::OptionsMap{};
      PushSoundSwitches();
      engine::SceneManager::LoadScene("MainMenu");
      return;
    }
    Log::Info(">>>>> Played time on server is " + std::to_string(server->PlayTime));
    Log::Info(">>>>> Local played time is " + std::to_string(GameData_.PlayTime));
    Log::Info("Load from from server success");
    if (done) done(true);
  });
}

void Rarevu::LoadFacebookData() {
  auto load = Files().LoadFacebookData();
  // With any other status the social record in memory stays as it was. There is no once-per-run
  // guard as in LoadGame, so a second call reads the file again.
  if (load.status == SaveFiles::Status::Loaded) FacebookData_ = load.record;
}

// Written on the calling thread, after any background save still waiting, unlike the player record
// in SaveGame.
void Rarevu::SaveFacebookData() { Files().SaveFacebookData(FacebookData_); }

}  // namespace tb
