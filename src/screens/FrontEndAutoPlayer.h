#pragma once
// FrontEndAutoPlayer: the --autoplay bot of the front-end screens. It taps through the screens
// as a player would, through the scripted input driver: past the tutorial and the login offer,
// PLAY on the main menu, the highest unlocked room it can pay three cards for on the stage
// select (scrolling there with the arrows), the most cards it can afford on the card purchase,
// then START. With a room or card count pinned on the command line it replays that round from
// the main menu straight away instead.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class ScriptedInput;
}  // namespace engine

namespace tb {

class StageSelectController;
class BuyCardsController;

class FrontEndAutoPlayer : public engine::Behaviour {
 public:
  // Seconds between the bot's taps (and before the first).
  static constexpr float kThinkTime = 0.5f;
  // Pinned by --room / --cards; -1: the bot chooses.
  static int PinnedRoom;
  static int PinnedCards;

  std::shared_ptr<engine::ScriptedInput> Input;
  // Main menu
  engine::Handle<engine::GameObject> PlayButton, LoginBonusDialog, GuestButton;
  // Stage select
  engine::Handle<StageSelectController> StageSelect;
  engine::Handle<engine::GameObject> LeftArrow, RightArrow;
  std::vector<engine::Handle<engine::GameObject>> RoomButtons;
  // Card purchase
  engine::Handle<BuyCardsController> BuyCards;
  engine::Handle<engine::GameObject> UpButton, DownButton, StartButton, BackButton;

  // The room the bot plays: the pinned one, else the highest unlocked room whose three cards
  // it can pay (room 0 when it can pay none).
  static int ChooseRoom();
  // Cards the bot buys in `room`: the most it may and can pay (the pinned count at most), 0 when
  // it cannot pay three.
  static int ChooseCards(int room);

 protected:
  void Update() override;

 private:
  void Tap(const engine::Handle<engine::GameObject>& target);
  bool TapTutorial();
  float wait_ = 0;
  bool stuckReported_ = false;
};

}  // namespace tb
