#pragma once
// CardChecker: a card's bingo lines. A daub in normal mode records every line it completes
// (row, column, diagonals, four corners, in that order), at most three per card; a recorded
// bingo stays pending until the card's award sequence clears it.

#include <list>
#include <vector>

#include "cards/CardGrid.h"

namespace tb {

// One recorded line (CardChecker::Bingo).
struct CardBingo {
  // Copies of the line's squares taken when it completed (4 for the corners, 5 otherwise).
  std::vector<CardGrid::CardNumber> Numbers;
  // Awarded.
  bool Cleared = false;

  bool IsUsingFreeSpace() const;
};

class CardChecker {
 public:
  using Bingo = CardBingo;
  static constexpr int MAX_BINGOS = 3;

  // Records the lines completed by the daub at new_daub; true if at least one was added.
  bool AddBingos(const CardGrid& card, const engine::Vec3& new_daub);
  // The active bingo: the first one not yet awarded.
  Bingo* GetFirstPendingBingo();
  const Bingo* GetFirstPendingBingo() const;
  bool HasPendingBingos() const { return GetFirstPendingBingo() != nullptr; }
  // Drops every pending bingo that has a square with this number (renumbered squares).
  void CancelPendingBingosIfContainsNumber(int number);
  // Whether this bingo is still one of ours (entries can be cancelled while others wait).
  bool Contains(const Bingo* bingo) const;

  // In the order found, awarded ones included. A list, so references stay valid while others
  // are added or cancelled.
  std::list<Bingo> Bingos;
};

}  // namespace tb
