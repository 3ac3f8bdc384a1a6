#pragma once
// Rarevu: the game root. One object for the whole run; it owns the player record, the round
// tally and the social record, remembers the room being played, and stores the record in the
// local save file and on the save-game server. Everything reaches these through Instance().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/DateTime.h"
#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/RoundData.h"
#include "engine/Behaviour.h"
#include "online/FacebookManager.h"
#include "online/Purchasing.h"
#include "root/SaveFiles.h"
#include "root/SoundSwitches.h"

namespace tb {

// What the root needs of the save-game server: upload the record, download the server's copy.
class SaveGameClient {
 public:
  virtual ~SaveGameClient() = default;
  virtual void Save(const GameData& data, std::function<void(bool success)> done) = 0;
  virtual void Load(std::function<void(std::optional<GameData> data)> done) = 0;
};

// What the last store purchase granted (for the screen that shows it).
struct PurchaseGrant {
  std::string ProductId;
  int32_t Credits = 0;
  std::vector<PowerupsManager::PowerupReward> Powerups;
};

class PurchaseLedger;
class Rarevu;
// The save-game server client of `root` (DataServer), whose exchanges run on the root.
std::shared_ptr<SaveGameClient> MakeServerSaveClient(Rarevu& root);

class Rarevu : public engine::Behaviour {
 public:
  // Seconds each reward dialog stays up before it closes by itself.
  static constexpr float RoundOverWaitTime = 5;

  // The single root: looked up among the loaded objects on first use (created when there is
  // none) and marked to survive scene changes.
  static Rarevu& Instance();
  static Rarevu* TryInstance();

  Rarevu();
  ~Rarevu() override;

  tb::GameData& GameData() { return GameData_; }
  tb::RoundData& RoundData() { return RoundData_; }
  tb::FacebookData& FacebookData() { return FacebookData_; }
  tb::FacebookManager& FacebookManager() { return *FacebookManager_; }
  tb::Purchasing& Purchasing() { return *Purchasing_; }
  bool GameDataLoaded() const { return GameDataLoaded_; }
  const DateTime& LastSaveTime() const { return LastSaveTime_; }
  eRoom CurrentRoom = eRoom::SunnyDay;
  bool ServerDataLoaded = false;
  // Development switch (level 29, 999999 credits on load); only development builds honour it.
  bool EnableDevelopmentModeCheat = false;
  // Set while a round is paused (pause button, powerup information).
  bool Paused = false;

  // Reads "gamedata.bin" once per run. A file that holds no readable record is moved aside and
  // the default record is kept; one that cannot be read at all stays, unsaved over this run.
  void LoadGame();
  // Accounts play time and writes "gamedata.bin" (in the background: the frame never waits for
  // the disk); with `save_to_server` also uploads.
  void SaveGame(bool save_to_server);
  // Waits until the saves made so far are on disk; false when one of them failed (logged).
  bool FlushSaves();
  // The same before something is shown as done (an award, a purchase), when someone watches. A
  // run nobody watches (the headless bot) does not wait: those saves are gathered and reach the
  // disk by the next FlushSaves, which the bot's round line waits for.
  bool FlushSavesBeforeShowing();
  bool watched() const { return watched_; }
  void SetWatched(bool watched) { watched_ = watched; }
  // How long background saves wait for newer ones before they are written (tests).
  void SetSaveGatherTime(std::chrono::steady_clock::duration wait);
  void SaveGameServer();
  void BackupGameData(std::function<void(bool)> done_callback);
  void RestoreGameData(std::function<void(std::optional<tb::GameData>)> done_callback);
  // Downloads the server copy and keeps whichever copy has more play time.
  void LoadGameServer(std::function<void(bool)> done_callback);
  void LoadFacebookData();
  void SaveFacebookData();

  bool ToggleMusic();
  bool ToggleVoice();
  bool ToggleAudio();
  bool IsMusicOn() const { return GameData_.MusicOn; }
  bool IsVoiceOn() const { return GameData_.VoiceOn; }
  bool IsAudioOn() const { return GameData_.AudioOn; }
  SoundSwitches GetSoundSwitches() const;
  // Who plays sound: told the switches at once, after every load and after each toggle. Not
  // owned; the listener clears itself before it goes.
  void SetSoundListener(SoundSwitchListener* listener);
  void ClearSoundListener(const SoundSwitchListener* listener);
  // Tells the listener the record's switches again (after the record was changed directly).
  void PushSoundSwitches(
      SoundSwitchListener::eChange change = SoundSwitchListener::eChange::Loaded);

  // Grants a completed store purchase (Purchasing's grant handler, for the whole run): adds the
  // pack to the record and saves it locally and to the server. True once the record with the
  // pack is on disk, so the store may consume the purchase; a purchase granted before (by its
  // store id) is not granted again. Screens only show LastPurchaseGrant().
  bool GrantPurchase(const std::string& product_id, const std::string& transaction_id);
  const PurchaseGrant& LastPurchaseGrant() const { return LastPurchaseGrant_; }

  // The save-game server; none until the online layer sets it (uploads then just log failure).
  void SetSaveGameClient(std::shared_ptr<SaveGameClient> client) {
    saveClient_ = std::move(client);
  }
  // Replaces the wall clock of LastSaveTime (tests).
  void SetClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }
  // Replaces the monotonic clock (seconds) that play time is measured on (tests).
  void SetMonotonicClock(std::function<double()> clock);
  // The directory of the save files (the engine's data directory unless set).
  void SetDataDirectory(std::string dir) { dataDir_ = std::move(dir); }
  std::string DataDirectory() const;
  // The wall clock the root goes by (the one SetClock replaces).
  DateTime Now() const { return clock_ ? clock_() : DateTime::Now(); }

 protected:
  void Awake() override;
  // Initialises purchasing and starts the download of "bundle2".
  void Start() override;
  void OnDestroy() override;

 private:
  double MonotonicSeconds() const;

  tb::GameData GameData_;
  bool GameDataLoaded_ = false;
  tb::RoundData RoundData_;
  tb::FacebookData FacebookData_;
  std::unique_ptr<tb::FacebookManager> FacebookManager_ = std::make_unique<tb::FacebookManager>();
  std::unique_ptr<tb::Purchasing> Purchasing_ = std::make_unique<tb::Purchasing>();
  DateTime LastSaveTime_;
  std::shared_ptr<SaveGameClient> saveClient_;
  std::function<DateTime()> clock_;
  std::function<double()> monotonic_;
  double lastSaveSeconds_ = 0;  // MonotonicSeconds() at creation or the last save
  bool watched_ = true;
  std::string dataDir_;
  SoundSwitchListener* soundListener_ = nullptr;
  // Made on first use for the data directory; keeps which damaged files must not be overwritten.
  std::unique_ptr<SaveFiles> files_;
  SaveFiles& Files();
  PurchaseGrant LastPurchaseGrant_;
  std::unique_ptr<PurchaseLedger> ledger_;
  const SaveFiles* ledgerFiles_ = nullptr;  // the files the ledger was made for
  PurchaseLedger& Ledger();
};

}  // namespace tb
