#pragma once
// CardTableMine: what the table and the round ask of the gold mine that the table puts up in the
// cards' place. The mine's controller belongs to the round; the table only creates the mine from
// the round's templates, silences it and removes it again.

#include <string>

namespace tb {

class CardTableMine {
 public:
  virtual ~CardTableMine() = default;
  // A ball hit the cart called `name` (an object that follows a path); a tipped cart ignores it.
  virtual void TipCart(const std::string& name) = 0;
  // Silences every cart.
  virtual void Stop() = 0;
};

}  // namespace tb
