#pragma once
// The card and the effects that play on its squares: the card template (body with its B-I-N-G-O
// header, number and decal batches, daub materials, edges, ready texts, daub hint, normal and fire
// looks, blackout textures), the daub mark, the daub splashes of plain, coin, chest and star
// squares, the drop-in animations of coins, chests and stars, the blackout stamp and the riser
// texts. Sizes are in card units: a card is 300 x 300 at scale 1.

#include <memory>
#include <string_view>

#include "engine/Prefab.h"

namespace tb {
class CardAtlas;
class GameController;
}  // namespace tb

namespace tb::content {

// The two number sheets with their pictures. A number sprite is its digits with a halo; the card
// face paints the tiles, so a square's daub mark, prize decal and the shadow card's picture lie
// between the tile and the digits.
struct CardSheets {
  std::shared_ptr<CardAtlas> Normal;
  std::shared_ptr<CardAtlas> Fire;
  static CardSheets Load();
};

// Card geometry the templates and the table agree on. Cards are dealt 300 units apart; the body
// and its edge stay inside 288 x 290, so neighbouring cards keep a gap.
inline constexpr float kCardWidth = 280.0f;
inline constexpr float kCardHeight = 282.0f;
inline constexpr float kEdgeWidth = 8.0f;  // the frame around the body, beyond it by 4
// The hit area (and so the 5 x 5 grid): cells of 54 x 50 under a 24-unit header.
inline constexpr float kGridWidth = 270.0f;
inline constexpr float kGridHeight = 250.0f;
// A number tile inside its cell; the rest of the cell is the gap between tiles.
inline constexpr float kTileWidth = 48.0f;
inline constexpr float kTileHeight = 44.0f;
// The grid's centre below the card's: the squares are drawn there (GameCard::GridToLocal) and
// the hit box sits there, so a tap lands on the square it is drawn on.
inline constexpr float kGridCentreY = -8.0f;

engine::Prefab CardPrefab(const CardSheets& sheets);

engine::Prefab DaubPrefab();
engine::Prefab DaubAnimPrefab();
engine::Prefab CoinDaubAnimPrefab();
engine::Prefab ChestDaubAnimPrefab();
// A UI star that flies to the HUD star counter.
engine::Prefab StarDaubAnimPrefab(const CardSheets& sheets);
engine::Prefab FireDaubAnimPrefab();
engine::Prefab CoinSpillAnimPrefab();
engine::Prefab ChestDropAnimPrefab();
engine::Prefab StarDropAnimPrefab();
engine::Prefab BlackoutBingoAnimPrefab();
engine::Prefab InstantBingoStarPrefab();
engine::Prefab InstantBlackoutStarPrefab();
engine::Prefab XPRiserPrefab();
engine::Prefab CoinsRiserPrefab();

// Gives the controller every card-effect template above.
void FillCardTemplates(GameController& controller, const CardSheets& sheets);
// Fills the controller's pools with what the intro of a `cards`-card round in the current room
// may use at most (the free squares' daubs, the coin spills, the chest and star drops), each
// ready for its first play, so no frame of the intro builds one.
void FillIntroPools(GameController& controller, int cards);

}  // namespace tb::content
