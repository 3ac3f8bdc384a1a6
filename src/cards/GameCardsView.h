#pragma once
// GameCardsView: the table of 3 to 10 cards.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace tb {

class GameCard;

class GameCardsView : public engine::Behaviour {
 public:
  std::vector<engine::Handle<GameCard>> Cards;

  // Some card's award sequence is running.
  bool AreAnyCardsLocked() const;
};

}  // namespace tb
