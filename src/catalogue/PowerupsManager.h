#pragma once
// PowerupsManager: the powerup catalogue (what is in play, names and descriptions, single-use
// and coming-soon powerups), random powerup awards, the per-powerup "seen" flags kept in the
// player record, and - as an object - the set of powerups the meter may still offer this round.
//
// Operations that read or change the player record take it as a parameter; the game root passes
// its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"

namespace tb {

class PowerupsManager {
 public:
  struct PowerupInfo {
    ePowerup Powerup = ePowerup::None;
    int32_t UnlockLevel = 1;
    int32_t ChestUnlockLevel = 1;
    // Taken out of the round's set after one use, however many are owned.
    bool OneTimeUse = false;
  };

  struct PowerupDescription {
    ePowerup Powerup = ePowerup::None;
    std::string Name;
    std::string Description;
  };

  // One line of a powerup award.
  struct PowerupReward {
    ePowerup Powerup = ePowerup::None;
    int32_t Count = 0;
    friend bool operator==(const PowerupReward&, const PowerupReward&) = default;
  };

  // Saves the record; the flag asks for the server copy too (the game root's SaveGame).
  using SaveGameHook = std::function<void(bool toServer)>;

  // --- Catalogue ---
  // The powerups in play: the ten basic ones, then the eleven elite ones.
  static const std::vector<PowerupInfo>& Powerups();
  // Powerups that have names but are not in play yet.
  static const std::vector<ePowerup>& PowerupsComingSoon();
  // One row per powerup value 1..32, in value order.
  static const std::vector<PowerupDescription>& PowerupDescriptions();

  // The row of a powerup in play; nullptr otherwise.
  static const PowerupInfo* GetPowerupInfo(ePowerup powerup);
  // Rows with UnlockLevel <= the player's level whose class matches `type`, in table order.
  static std::vector<PowerupInfo> GetUnlockedPowerups(ePowerupType type,
                                                      const GameData::GameStats& stats);
  // Nothing for a value without a description row (None, MaxPowerups).
  static std::optional<std::string> GetPowerupName(ePowerup powerup);
  static std::optional<std::string> GetPowerupDescription(ePowerup powerup);
  static bool IsPowerupComingSoon(ePowerup powerup);

  // `max` uniform draws from the unlocked powerups of `type`, combined: one line per powerup in
  // order of first draw, counts adding up to `max`. Empty when there is nothing to draw from.
  static std::vector<PowerupReward> GetPowerupRewards(ePowerupType type, int32_t max,
                                                      const GameData::GameStats& stats);
  // Draws GetPowerupRewards(type, count) and adds them to the player's owned powerups.
  static void AwardPowerups(ePowerupType type, int32_t count, GameData::GameStats& stats);

  // One coin square's value in `currentRoom` (room 0 when there is no game root, i.e. nothing):
  // a drawn base value times the room's coin multiplier.
  static int32_t GetCoinValues(std::optional<eRoom> currentRoom);
  // The experience of one experience-awarding daub in `currentRoom` (room 0 when nothing).
  static int32_t GetXPValue(std::optional<eRoom> currentRoom);

  // True when the "usedpowerups" option has bit (powerup - 1) set.
  static bool HasPowerupBeenUsedBefore(ePowerup powerup, const GameData& data);
  // Sets the powerup's bit; only when it was not set yet, saves through `saveGame` (server copy
  // included). Values outside 1..32 are ignored.
  static void PowerupHasBeenUsed(ePowerup powerup, GameData& data, const SaveGameHook& saveGame);

  // --- The round's powerup set ---
  // Empties the set, then takes the owned powerups (count above 0) in the record's order.
  void InitRoundPowerups(const GameData::GameStats& stats);
  // A uniformly chosen entry; None when the set is empty.
  ePowerup GetRandomPowerup() const;
  int32_t GetRoundPowerupCount() const;
  // Removes the first entry equal to `powerup`, if any.
  void RemoveRoundPowerup(ePowerup powerup);
  const std::vector<ePowerup>& RoundPowerups() const { return _RoundPowerups; }

 private:
  std::vector<ePowerup> _RoundPowerups;
};

}  // namespace tb
