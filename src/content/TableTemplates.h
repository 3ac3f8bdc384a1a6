#pragma once
// The card table around the cards: the camera set-up, the cannon and its ball, the called-ball
// display with its five column balls, the bingo, mega and ultra banners, the shadow-card camera
// and image, the collection item models the shadow card shows, the bonus-round coin, and the HUD
// pieces the table's flights aim at (bonus letters, star and coin counters).

#include <vector>

#include "content/CardTemplates.h"
#include "engine/Prefab.h"

namespace engine {
class GameObject;
}

namespace tb {
class BallController;
class CalledBallController;
class GameCardsView;
class GameController;
}  // namespace tb

namespace tb::content {

// Where the table's main camera stands and what it draws (everything but the shadow-card layer).
void SetUpTableCamera(engine::GameObject& cameraObject);

// The cannon at the bottom of the table with its ball; fills Cannon and Ball.
engine::GameObject* BuildCannon(GameController& controller);
// The called-ball display under `uiCanvas`; fills CalledBall.
CalledBallController* BuildCalledBall(GameController& controller, engine::GameObject& uiCanvas);
// Bingo banner (world), mega and ultra banners (HUD); fills BingoText, MegaBlackoutBingo and
// UltraBlackoutBingo.
void BuildBanners(GameController& controller, engine::GameObject& uiCanvas);
// The shadow-card camera (draws layer 8 into a texture) and the image that shows its picture;
// fills ShadowCardCam, ShadowCardImage and ShadowCards.
void BuildShadowCard(GameController& controller);
// HUD pieces the table needs: the five bonus letters (top left), star and coin counters (top
// right). Fills HUDBonusLetters, StarsIcon, StarsText, CoinsIcon, CoinsText.
void BuildTableHud(GameController& controller, engine::GameObject& uiCanvas,
                   const CardSheets& sheets);

// One model per collection item (160), drawn by the shadow-card camera.
std::vector<engine::Prefab> CollectionItemPrefabs();
engine::Prefab BonusRoundCoinPrefab();
// The spark a bad ball shows where it bounces off a card: unit size (the controller scales it
// to the card), drawn in front of the card.
engine::Prefab RicochetPrefab();

// Everything above plus the card templates: the table on `cameraObject` (which carries the
// controller and the table) is ready to deal.
void BuildCardTable(engine::GameObject& cameraObject, GameController& controller,
                    GameCardsView& view, engine::GameObject& uiCanvas);

}  // namespace tb::content
