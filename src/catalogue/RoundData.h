#pragma once
// RoundData: the tally of one round. The game root owns the one instance; it survives the change
// from the "Game" scene to the "RoundOver" scene, where the settlement reads it. It lives beside
// the root rather than with the round states because the achievement checks read it too.

#include <cstdint>
#include <vector>

#include "catalogue/Enums.h"

namespace tb {

struct RoundData {
  int32_t XP = 0;
  int32_t Coins = 0;
  int32_t CoinSquares = 0;
  int32_t Score = 0;
  int32_t Stars = 0;
  int32_t Chests = 0;
  int32_t Daubs = 0;
  int32_t PreHintDaubs = 0;
  bool DoubleXPActive = false;
  bool DoubleCoinsActive = false;
  int32_t ShadowCardIndex = -1;
  eCollectionItem CollectionItem = eCollectionItem::MaxCollectionItems;
  bool ShadowCardWon = false;
  bool BonusShadowCardWon = false;
  int32_t BonusLettersCollected = 0;
  int32_t Bingos = 0;
  int32_t Blackouts = 0;
  int32_t MegaBlackouts = 0;
  int32_t UltraBlackouts = 0;
  int32_t CalledBalls = 0;
  eCollectionItem BonusCollectionItem = eCollectionItem::MaxCollectionItems;
  bool FreeLoader = false;
  bool BubbleBreaker = false;
  bool DoubleTrouble = false;
  bool TripleTrouble = false;
  bool SpeedDemon = false;
  // Coins the gold mine paid, and the bonus round's (both counted in Coins too); whether the
  // round went on to a bonus round.
  int32_t GoldMineCoins = 0;
  bool BonusRoundPlayed = false;
  int32_t BonusRoundCoins = 0;
  // The powerups used this round, in order.
  std::vector<ePowerup> PowerupsUsed;

  // Every counter to 0, every flag off, no shadow card and no items.
  void Reset() { *this = RoundData{}; }
};

}  // namespace tb
