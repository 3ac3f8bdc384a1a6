/*
 * Acts once every kThinkTime seconds, and each time makes at most one move towards starting a
 * round. Which handle resolves tells it which screen it is on, checked in the order main menu,
 * stage select, card purchase, with the tutorial and the login dialog ahead of them all. It keeps
 * no plan between moves: the wanted room and card count are worked out anew each time from the
 * player's stats, so a tap that had no effect is simply tried again.
 */
#include "screens/FrontEndAutoPlayer.h"

#include <algorithm>

#include "catalogue/CardCountManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/RoundIntroState.h"
#include "screens/BuyCardsController.h"
#include "screens/StageSelectController.h"
#include "screens/TutorialController.h"

namespace tb {

// Room 0 is a real room, so a pinned room is tested with >= 0, while a pinned card count has to be
// above 0.
int FrontEndAutoPlayer::PinnedRoom = -1;
int FrontEndAutoPlayer::PinnedCards = -1;

int FrontEndAutoPlayer::ChooseRoom() {
  if (PinnedRoom >= 0) return PinnedRoom;
  const auto& stats = Rarevu::Instance().GameData().Stats;
  int best = 0;
  for (eRoom room : RoomsManager::GetUnlockedRooms(stats)) {
    // A room counts only if the smallest purchase is affordable: with a minimum of three cards at
    // 20 credits each, it takes 60. If no room passes, best stays 0.
    if (stats.Credits >= RoomsManager::GetCardCostForRoom(room) * RoomsManager::MinCards) {
      best = std::max(best, ToInt(room));
    }
  }
  return best;
}

int FrontEndAutoPlayer::ChooseCards(int room) {
  const auto& stats = Rarevu::Instance().GameData().Stats;
  // At least 1, so that a room costing nothing does not lead to a division by zero.
  const int cost = std::max(1, RoomsManager::GetCardCostForRoom(static_cast<eRoom>(room)));
  // With 250 credits and cards at 40, the credits pay for 6; if only 4 are unlocked the result is
  // 4, and a pinned count of 3 lowers it to 3.
  int cards = std::min(CardCountManager::GetMaxUnlockedCards(stats), stats.Credits / cost);
  if (PinnedCards > 0) cards = std::min(cards, PinnedCards);
  return cards >= RoomsManager::MinCards ? cards : 0;
}

// Does nothing when the target is unset, inactive or has no rect, or when there is no input
// driver. The tap lands on the next frame, through the same input path as a player's.
void FrontEndAutoPlayer::Tap(const engine::Handle<engine::GameObject>& target) {
  engine::GameObject* o = target.Get();
  auto* rect = o && o->activeInHierarchy() ? o->GetComponent<engine::RectTransform>() : nullptr;
  if (rect && Input) Input->TapNextFrame(rect->screenPosition());
}

// True means the tutorial has this turn, even if nothing could be tapped yet, so Update must not
// touch the screen beneath it.
bool FrontEndAutoPlayer::TapTutorial() {
  if (!TutorialController::IsOpen()) return false;
  auto* tutorial = engine::FindObjectOfType<TutorialController>();
  if (!tutorial) return true;  // still loading
  if (tutorial->StartButton.Get() && tutorial->StartButton.Get()->activeInHierarchy()) {
    Tap(tutorial->StartButton);
  } else {
    Tap(tutorial->OkButton);
  }
  return true;
}

void FrontEndAutoPlayer::Update() {
  // Unscaled time keeps the bot going even when the game's time scale is 0.
  wait_ += engine::Time::unscaledDeltaTime();
  if (wait_ < kThinkTime) return;
  wait_ = 0;
  if (TapTutorial()) return;
  // Comes before the PLAY check because both can be present on the main menu, and the dialog has
  // to be dismissed first.
  if (auto* dialog = LoginBonusDialog.Get(); dialog && dialog->activeInHierarchy()) {
    Tap(GuestButton);
    return;
  }
  if (PlayButton.Get()) {
    if (PinnedRoom >= 0 || PinnedCards > 0) {
      // A pinned round is played again and again as it was asked for, whatever the level
      // allows or the credits pay.
      if (PinnedRoom >= 0) Rarevu::Instance().CurrentRoom = static_cast<eRoom>(PinnedRoom);
      if (PinnedCards > 0) RoundIntroState::CardCount = PinnedCards;
      engine::SceneManager::LoadScene("Game");
      return;
    }
    Tap(PlayButton);
    return;
  }
  if (StageSelectController* select = StageSelect.Get()) {
    const CarouselScroll& strip = select->Strip();
    // Waits for the strip to settle, so that Selected is compared and the next arrow tapped only
    // when it is at rest.
    if (strip.IsScrolling()) return;
    const int room = ChooseRoom();
    // One arrow tap per turn, with Selected read again each time, until the wanted room is in
    // front and its own button can be tapped.
    if (strip.Selected < room) {
      Tap(RightArrow);
    } else if (strip.Selected > room) {
      Tap(LeftArrow);
    } else if (static_cast<size_t>(room) < RoomButtons.size()) {
      Tap(RoomButtons[static_cast<size_t>(room)]);
    }
    return;
  }
  if (BuyCardsController* buy = BuyCards.Get()) {
    const int want = ChooseCards(ToInt(Rarevu::Instance().CurrentRoom));
    if (want == 0) {
      // Three cards here are too dear: back to a room it can pay for, if there is one.
      if (ChooseRoom() != ToInt(Rarevu::Instance().CurrentRoom)) {
        Tap(BackButton);
      } else if (!stuckReported_) {
        // Logged once for this bot; the check repeats every turn and would otherwise fill the log.
        stuckReported_ = true;
        engine::Log::Error("Autoplay: not enough credits for three cards in any room");
      }
      return;
    }
    // The count is stepped by one tap per turn and read back from the screen. START is tapped only
    // once it matches and the screen agrees that it can be paid.
    if (BuyCardsController::_CardsCount < want) {
      Tap(UpButton);
    } else if (BuyCardsController::_CardsCount > want) {
      Tap(DownButton);
    } else if (buy->CanAfford()) {
      Tap(StartButton);
    }
  }
}

}  // namespace tb
