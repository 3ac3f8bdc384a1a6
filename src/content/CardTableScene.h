#pragma once
// "CardTable": a showcase of the card table without a round: the cards are dealt, decorated with
// the shadow card, bonus letters, coins, chests and stars, and a few squares are daubed so that
// every look of a card (daubs, a ready bingo, a full card) can be seen and photographed.

#include "catalogue/Enums.h"

namespace tb::content {

// Builds the scene into the active scene with `cards` cards (3 to 10) in `room`.
void BuildCardTableScene(eRoom room, int cards);
// Registers "CardTable" (the round intro's card count and the current room) and "CardTable3",
// "CardTable5" and "CardTable10".
void RegisterCardTableScenes();

}  // namespace tb::content
