#pragma once
// The powerups' effect templates: the blob, the daub bomb with its bomblets and explosions, the
// fire streak between squares, the frost over a card, the seashell of the tsunami, the coin
// rainbow, the buffalo of the stampede, the falling instant-bingo and instant-blackout stars, the
// double-XP and double-coins banners, and the wave that sweeps over the screen. Card effects are
// in card units at scale 100 (a card is 3 x 3 units), world effects in world units at scale 1.

#include "engine/Prefab.h"

namespace engine {
class GameObject;
}

namespace tb {
class GameController;
}

namespace tb::content {

engine::Prefab BlobDaubAnimPrefab();
engine::Prefab DaubBomb1Prefab();
engine::Prefab DaubBomb2Prefab();
engine::Prefab DaubBombExplosionPrefab();
engine::Prefab FireConnectAnimPrefab();
engine::Prefab IceCardAnimPrefab();
engine::Prefab ShellPrefab();
engine::Prefab CoinbowAnimPrefab();
engine::Prefab BuffaloAnimPrefab();
engine::Prefab InstantBingoAnimPrefab(bool blackout);
// HUD banners (canvas children).
engine::Prefab DoubleXPAnimPrefab();
engine::Prefab DoubleCoinsAnimPrefab();

// The wave that runs across the screen while the tsunami gathers (a hidden HUD object under
// `uiCanvas`, shown by the round for 2.1 s); fills TsunamiAnim.
engine::GameObject* BuildTsunamiAnim(GameController& controller, engine::GameObject& uiCanvas);

// Gives the controller every template above and its shells, frost and coinbow pools.
void FillPowerupTemplates(GameController& controller);
// Readies an effect built ahead (a pooled one) as its first play would: its renderers get their
// own materials.
void PreparePowerupEffect(engine::GameObject& effect);

}  // namespace tb::content
