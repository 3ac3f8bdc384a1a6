#pragma once
// PurchaseFailController: the dialog that tells the player a purchase did not go through, and
// why, in words.

#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

namespace tb {

class PurchaseFailController : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> MessageText;

  // Shows the dialog with `message` (a sentence for the player).
  void Show(const std::string& message);
  // Close button: button sound, hide.
  void CloseButtonPressed();
  bool Showing() const;

  // What the player reads for a store's failure message (Purchasing's FailedPurchaseMessage, or
  // its initialisation message when the store never started).
  static std::string DescribeStoreFailure(const std::string& purchase_message,
                                          const std::string& initialisation_message);
  // What the player reads when a coin pack costs more than they have.
  static std::string DescribeCoinShortfall(int32_t cost, int32_t coins);
};

}  // namespace tb
