#include "cards/GameCardsView.h"

#include "cards/GameCard.h"

namespace tb {

bool GameCardsView::AreAnyCardsLocked() const {
  for (const auto& c : Cards) {
    if (const GameCard* card = c.Get(); card && card->Locked) return true;
  }
  return false;
}

}  // namespace tb
