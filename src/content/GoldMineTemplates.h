#pragma once
// The gold mine: one template per card count (3 to 10) and the coin a tipped cart spills.
//
// The table places a mine at the centre of its cards, lowered and scaled with the card scale, so
// each template is laid out for its own card count: whatever the table, the mine fills the same
// part of the screen (the view between the HUD's bands). In it a rock wall with timber props and
// lanterns stands behind four levels of plank decks; on each deck a cart runs round an oval of
// rails (the big cart "MineCart C" on the top deck, two carts on each deck below). Each cart has a
// path follower on its oval, a child "CartParts" whose animator tips the cart over on "isTipping"
// (and rights it again), and a child "Bucket" in which the spilled coins start.

#include <vector>

#include "engine/Prefab.h"

namespace tb {
class GameController;
}

namespace tb::content {

// The mine for `cards` cards on the table.
engine::Prefab GoldMinePrefab(int cards);
// GoldMinePrefabs for 3 to 10 cards, in that order.
std::vector<engine::Prefab> GoldMinePrefabs();
// A gold coin sized for a cart's bucket.
engine::Prefab GoldMineCoinPrefab();

// Gives the controller the mine templates and the coin.
void FillGoldMineTemplates(GameController& controller);

}  // namespace tb::content
