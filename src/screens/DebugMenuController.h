#pragma once
// DebugMenuController: the development panel. It can sit in any scene (the app keeps one alive
// across scene loads) and stays hidden until F1 is pressed. Its buttons fire any powerup during a
// round, daub a whole card, shorten the round, end the round with another card count, and raise
// the player's level, credits and powerup stocks. Its text area collects the lines given to
// `Log` and everything the engine logs while the panel exists.
//
// The operations work without a window; the panel itself is drawn with Dear ImGui where the
// platform has it (engine/Overlay.h).

#include <memory>
#include <string>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Overlay.h"

namespace tb {

class GameCardsView;
class GameController;

class DebugMenuController : public engine::Behaviour, public engine::Overlay {
 public:
  // The level IncreaseLevel never goes beyond.
  static constexpr int kMaxLevel = 30;
  // The text area keeps about this many of its latest characters.
  static constexpr size_t kMaxOutput = 32 * 1024;

  DebugMenuController();
  ~DebugMenuController() override;

  void ShowDebug();
  void HideDebug();
  bool IsShown() const { return _Shown; }

  // During play with no card locked: uses the powerup at once, then hides the panel. Nothing
  // outside play or while a card's award runs.
  void RunPowerup(ePowerup powerup);
  void Run_SingleDaub() { RunPowerup(ePowerup::SingleDaub); }
  void Run_CoinSquare() { RunPowerup(ePowerup::CoinSquare); }
  void Run_TreasureChests() { RunPowerup(ePowerup::TreasureChests); }
  void Run_DoubleXP() { RunPowerup(ePowerup::DoubleXP); }
  void Run_DoubleCoins() { RunPowerup(ePowerup::DoubleCoins); }
  void Run_TimeWarp() { RunPowerup(ePowerup::TimeWarp); }
  void Run_SuperStar() { RunPowerup(ePowerup::SuperStar); }
  void Run_DaubsAway() { RunPowerup(ePowerup::DaubsAway); }
  void Run_Coinbow() { RunPowerup(ePowerup::Coinbow); }
  void Run_BlobDaub() { RunPowerup(ePowerup::BlobDaub); }
  void Run_InstantBingo() { RunPowerup(ePowerup::InstantBingo); }
  void Run_Daub2() { RunPowerup(ePowerup::Daub2); }
  void Run_Daub3() { RunPowerup(ePowerup::Daub3); }
  void Run_IceCards() { RunPowerup(ePowerup::IceCards); }
  void Run_Daub4() { RunPowerup(ePowerup::Daub4); }
  void Run_InstantBlackout() { RunPowerup(ePowerup::InstantBlackout); }
  void Run_FireCards() { RunPowerup(ePowerup::FireCards); }
  void Run_Tsunami() { RunPowerup(ePowerup::Tsunami); }
  void Run_Stampede() { RunPowerup(ePowerup::Stampede); }
  void Run_GoldMine() { RunPowerup(ePowerup::GoldMine); }
  void Run_Daub5() { RunPowerup(ePowerup::Daub5); }

  // Daubs every open square of card `index` (nothing for a card that does not exist).
  void FillCard(int index);
  // During play: 4 seconds left on the round clock.
  void ReduceTime();
  // DebugOutput becomes the table's list of open squares.
  void TestDaubs();
  // Appends message + "\r\n" to DebugOutput and writes it to the engine log.
  void Log(const std::string& message);
  // Level + 1, never above kMaxLevel (a higher level comes down to it).
  void IncreaseLevel();
  // Credits only: not saved, lifetime total unchanged.
  void IncreaseCredits(int amount);
  void IncreaseStandardPowerups(int amount);
  void IncreaseElitePowerups(int amount);
  // During play: the next rounds deal `count` cards, and this round ends now.
  void SetCardCount(int count);

  const std::string& DebugOutput() const;

  // The round's controller and table on the main camera (looked up again once gone; null
  // outside the game scene).
  GameController* GetGameController();
  GameCardsView* GetGameCardsView();

  // ---- Overlay
  bool OverlayVisible() const override { return _Shown; }
  void DrawOverlay() override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Output;
  std::shared_ptr<Output> _Output;
  bool _Shown = false;
  engine::Handle<tb::GameController> _GameController;
};

}  // namespace tb
