/*
 * Shows the failure dialog and puts the reasons for a failure into words. The two Describe
 * functions are static and touch no dialog: a caller builds the sentence first and hands it to
 * Show. Store messages are matched by their whole text, with a general sentence for those that
 * match nothing.
 */
#include "screens/PurchaseFailController.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "round/AudioManager.h"
#include "screens/ScreenActions.h"

namespace tb {

void PurchaseFailController::Show(const std::string& message) {
  if (engine::Text* t = MessageText.Get()) t->text = message;
  gameObject().SetActive(true);
}

void PurchaseFailController::CloseButtonPressed() {
  ui::ButtonSound();
  gameObject().SetActive(false);
}

bool PurchaseFailController::Showing() const { return gameObject().activeSelf(); }

std::string PurchaseFailController::DescribeStoreFailure(
    const std::string& purchase_message, const std::string& initialisation_message) {
  struct Line {
    const char* message;
    const char* words;
  };
  // The comparison is exact, letter case included, so a message reworded at its source drops to
  // the general sentence at the end.
  static constexpr Line kLines[] = {
      {"purchasing unavailable", "Purchases are switched off on this device."},
      {"existing purchase pending",
       "Another purchase is still going through. Wait for it to finish, then try again."},
      {"product unavailable", "This pack is not on sale at the moment."},
      {"signature invalid",
       "The store's receipt could not be checked, so nothing was added. Contact support if you "
       "were charged."},
      {"user cancelled", "The purchase was cancelled. You have not been charged."},
      {"payment declined", "The payment was declined. You have not been charged."},
      {"unknown error", "Something went wrong in the store. Please try again later."},
      {"product not found or unavailable for purchase", "This pack is not on sale at the moment."},
  };
  // This message says only that the store never started; the reason is in the second argument,
  // which is read in this case alone.
  if (purchase_message == "not initialised") {
    if (initialisation_message == "unknown app")
      return "The store does not know this game. Purchases are not possible.";
    if (initialisation_message == "no products available")
      return "The store has no packs for sale right now.";
    if (initialisation_message == "purchasing unavailable")
      return "Purchases are switched off on this device.";
    // Any other initialisation message, an empty one included, ends here and does not reach the
    // table.
    return "The store is not available right now. Check your connection and try again.";
  }
  for (const Line& line : kLines) {
    if (purchase_message == line.message) return line.words;
  }
  return "The purchase did not go through. Please try again later.";
}

std::string PurchaseFailController::DescribeCoinShortfall(int32_t cost, int32_t coins) {
  // A negative balance is shown as 0, so a cost of 50 with -5 coins reads as having 0.
  return "This pack costs " + std::to_string(cost) + " coins and you have " +
         std::to_string(coins < 0 ? 0 : coins) + ". Win coins in the rooms!";
}

}  // namespace tb
