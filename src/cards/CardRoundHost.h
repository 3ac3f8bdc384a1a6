#pragma once
// CardRoundHost: what the cards and the table need from the round they are played in, and
// CardRoundAssets, the templates, pools and HUD pieces their effects use. The round's controller
// implements and holds both; a card is handed its host when it is dealt and never looks it up.

#include <functional>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ObjectPool.h"
#include "engine/Prefab.h"

namespace tb {

class BingoNumberGenerator;

// On a riser's template ("+25XP", "+4COINS"): told once a card has put the riser on itself and
// set its text, so it takes its place before it is first drawn. A riser made this frame has its
// first late update only after the frame is drawn.
class CardRiserPlacement {
 public:
  virtual ~CardRiserPlacement() = default;
  virtual void PutOnCard() = 0;
};

struct CardRoundAssets {
  using GO = engine::Handle<engine::GameObject>;

  // ---- Effect pools
  engine::ObjectPool DaubAnimsPool;
  engine::ObjectPool CoinDaubAnimsPool;
  engine::ObjectPool ChestDaubAnimsPool;
  engine::ObjectPool StarDaubAnimsPool;
  engine::ObjectPool XPTextPool;
  engine::ObjectPool CoinsTextPool;

  // ---- HUD and scene pieces the table's effects aim at
  GO UICanvas;
  GO StarsIcon;
  GO BingoText;
  GO MegaBlackoutBingo;
  GO UltraBlackoutBingo;
  GO SkipButtonBlocker;
  std::vector<GO> HUDBonusLetters;
  GO BonusUnlockOverlay;
  GO ShadowCardCam;
  GO ShadowCardImage;
  std::vector<engine::Prefab> ShadowCards;

  // ---- Templates of the card effects
  engine::Prefab BlobDaubAnimPrefab, DaubBomb1Prefab, DaubBomb2Prefab, DaubBombExplosionPrefab,
      FireConnectAnimPrefab, IceCardAnimPrefab, CoinbowAnimPrefab;
  engine::ObjectPool ShellsPool;     // the tsunami's seashells
  engine::ObjectPool DaubMarksPool;  // the marks on daubed squares (DaubPrefab)
  // The frost of the ice cards and the coinbow's rainbow (their templates above).
  engine::ObjectPool IceCardAnimsPool, CoinbowAnimsPool;
  // The coin spill and the chest and star drops of decals (their templates below).
  engine::ObjectPool CoinSpillAnimsPool, ChestDropAnimsPool, StarDropAnimsPool;
  engine::Prefab DaubPrefab, FireDaubAnimPrefab, CoinSpillAnimPrefab, ChestDropAnimPrefab,
      StarDropAnimPrefab, InstantBingoStarPrefab, InstantBlackoutStarPrefab,
      BlackoutBingoAnimPrefab, BuffaloAnimPrefab, BonusRoundCoinPrefab;
  // The gold mine: one template per card count (entry 0 serves 3 cards, entry 7 ten), and the
  // coin a tipped cart spills.
  std::vector<engine::Prefab> GoldMinePrefabs;
  engine::Prefab GoldMineCoin;
};

class CardRoundHost {
 public:
  virtual ~CardRoundHost() = default;

  // Seconds added to the round clock for each bingo, and for a blackout bingo.
  static constexpr float BINGO_AWARD_TIME = 4.0f;
  static constexpr float BLACKOUT_BINGO_AWARD_TIME = 5.0f;

  // ---- Payouts into the round's counters
  virtual void PayXP(int amount) = 0;
  virtual void PayCoins(int amount) = 0;
  virtual void PayStars(int amount) = 0;
  virtual void PayChests(int amount) = 0;

  // ---- The round's play
  // True while balls are being called (the play state is current).
  virtual bool InPlay() const = 0;
  // The ball last called; none outside play.
  virtual std::optional<int> CalledNumber() const = 0;
  // Seconds added to the round clock (nothing outside play).
  virtual void AddRoundTime(float seconds) = 0;
  // Lets the round call the next ball if nothing holds it up.
  virtual void CheckForNextBall() = 0;
  virtual void CallNextNumber() = 0;
  // Ends the round (`win`: every card blacked out).
  virtual void EndRound(bool win) = 0;
  virtual void SetAllowInput(bool allow) = 0;
  virtual bool InBonusRound() const = 0;
  // Hands a coin to the bonus round; false (coin not taken) outside it.
  virtual bool AddBonusRoundCoin(engine::GameObject* coin) = 0;

  // ---- Sound (ids from SoundIds)
  virtual void PlaySound(int clip, int channel = -1, float delay = 0) = 0;
  virtual void ForcePlayVoice(int clip, int channel) = 0;

  virtual CardRoundAssets& Assets() = 0;

  // The round's call sequence while balls are called (new numbers for renumbered squares);
  // null outside play.
  virtual const BingoNumberGenerator* GetBingoNumberGenerator() const = 0;
  // Plays `prefab` at a world position for `duration` seconds, then done_callback.
  virtual void SpawnWorldAnim(const engine::Prefab& prefab, float duration,
                              const engine::Vec3& position,
                              std::function<void()> done_callback = {}) = 0;
};

// A host that may go before the cards do (scene change): reads empty once its object is gone.
using CardHostHandle = engine::InterfaceHandle<CardRoundHost>;

}  // namespace tb
