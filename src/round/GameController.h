#pragma once
// GameController: the per-round controller of the "Game" scene. It sits on the main camera next
// to the card table, owns the round's state machine and drives it every frame, keeps the round's
// running counters (mirrored into the tally and the HUD), holds the scene's HUD references and
// effect templates, keeps the effect pools and answers the HUD buttons.

#include <functional>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/Prefab.h"
#include "engine/UI.h"
#include "round/FSM.h"
#include "round/ObjectPool.h"

namespace tb {

class BallController;
class CalledBallController;
class GamePlayState;
class BonusRoundState;
class GameCardsView;
class PowerupMeterController;
class SettingsPanel;

class GameController : public engine::Behaviour {
 public:
  // Seconds added to the round clock for each bingo, and for a blackout bingo.
  static constexpr float BINGO_AWARD_TIME = 4.0f;
  static constexpr float BLACKOUT_BINGO_AWARD_TIME = 5.0f;

  using GO = engine::Handle<engine::GameObject>;

  GameController();
  ~GameController() override;

  // ---- Counters: each setter stores the value and mirrors it into the tally (and the HUD).
  int GetXP() const { return XP; }
  void SetXP(int value);
  int GetCoins() const { return Coins; }
  void SetCoins(int value);
  int GetStars() const { return Stars; }
  void SetStars(int value);
  int GetChests() const { return Chests; }
  void SetChests(int value);
  int GetScore() const { return Score; }
  void SetScore(int value);
  ePowerup CurrentPowerup = ePowerup::None;

  FSM& GetStateManager() { return StateManager; }

  // ---- State access
  State* GetCurrentState() const { return StateManager.GetCurrentState(); }
  // The current state when it is "GamePlay" (or "BonusRound"), else nullptr.
  GamePlayState* GetGamePlayState() const;
  BonusRoundState* GetBonusRoundState() const;
  // Blocks or allows taps during play; does nothing in other states.
  void SetAllowInput(bool allow);

  // ---- HUD buttons
  void OnSkipPressed();
  void OnPowerupPressed();
  void ResetPowerup();
  void ShowPowerupInfo(ePowerup powerup);
  void OnPausePressed();
  void ResumeCallback();
  void QuitGamePressed();
  void QuitGameClosePressed();
  void ConfirmQuitGame();

  // ---- Presentation
  // Shows (and with `show`, hides again 2 s later) the cover that blocks the skip button.
  void ShowSkipButton(bool show);
  void ShowRicochet(const engine::Vec3& position, const engine::Vec3& scale);
  engine::Coroutine HideObjectAfterTime(GO obj, float time);
  void SpawnUIAnim(const engine::Prefab& prefab, float delay, const engine::Vec3& offset,
                   std::function<void()> done_callback = {});
  void SpawnWorldAnim(const engine::Prefab& prefab, float duration, const engine::Vec3& position,
                      std::function<void()> done_callback = {});
  void Log(const std::string& message);

  // ---- Effect pools
  ObjectPool DaubAnimsPool;
  ObjectPool CoinDaubAnimsPool;
  ObjectPool ChestDaubAnimsPool;
  ObjectPool StarDaubAnimsPool;
  ObjectPool XPTextPool;
  ObjectPool CoinsTextPool;
  ObjectPool ShellsPool;

  // ---- Scene references (filled by the scene builder)
  GO UICanvas;
  engine::Handle<BallController> Ball;
  GO Cannon;
  engine::Handle<CalledBallController> CalledBall;
  engine::Handle<tb::PowerupMeterController> PowerupMeterController;
  engine::Handle<engine::Text> GameTimeLeftText;
  engine::Handle<engine::Text> GoldMineTimeLeftText;
  GO GoldMineTimer;
  engine::Handle<engine::Button> SkipButton;
  GO SkipButtonBlocker;
  GO SkipButtonHint;
  std::vector<GO> RoundIntroMessages;
  GO RoundOverMessages;
  GO TimePenaltyAnim;
  GO TimeWarpAnim;
  GO TsunamiAnim;
  GO BingoText;
  GO MegaBlackoutBingo;
  GO UltraBlackoutBingo;
  GO Ricochet;
  engine::Handle<engine::Text> StarsText;
  engine::Handle<engine::Text> CoinsText;
  GO StarsIcon;
  GO CoinsIcon;
  GO TimerPausedIcon;
  GO PowrupsLockedIcon;
  GO GoldMineIntroText;
  std::vector<GO> HUDBonusLetters;
  GO BonusUnlockOverlay;
  GO BonusRoundMessage;
  GO BonusTimeLeft;
  engine::Handle<engine::Text> BonusTimeLeftText;
  GO BonusBackground;
  GO ShadowCardCam;
  GO ShadowCardImage;
  std::vector<engine::Prefab> ShadowCards;
  std::vector<engine::Prefab> StagePrefabs;  // indexed by eRoom
  engine::Handle<tb::SettingsPanel> SettingsPanel;
  GO ExitGameOverlay;
  GO PowerupInfoPanel;
  // Shows the information panel for a powerup (set by the scene; the panel calls
  // ResumeCallback when closed).
  std::function<void(ePowerup)> ShowPowerupInfoPanel;

  // Templates of the effects.
  engine::Prefab DaubAnimPrefab, CoinDaubAnimPrefab, ChestDaubAnimPrefab, StarDaubAnimPrefab;
  engine::Prefab XPPrefab, CoinsPrefab, ShellPrefab;
  engine::Prefab CoinSpillAnimPrefab, BlackoutBingoAnimPrefab, DoubleCoinsAnimPrefab,
      DoubleXPAnimPrefab, FireDaubAnimPrefab, CoinbowAnimPrefab, IceCardAnimPrefab,
      InstantBingoAnimPrefab, InstantBlackoutBingoAnimPrefab, DaubPrefab, InstantBingoStarPrefab,
      InstantBlackoutStarPrefab, DaubBomb1Prefab, DaubBomb2Prefab, DaubBombExplosionPrefab,
      BuffaloAnimPrefab, FireConnectAnimPrefab, ChestDropAnimPrefab, StarDropAnimPrefab,
      BlobDaubAnimPrefab;
  std::vector<engine::Prefab> GoldMinePrefabs;
  engine::Prefab GoldMineCoin, BonusRoundCoinPrefab;

  // The card table on the same object.
  GameCardsView* GetGameCardsView();

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Coroutine SpawnUIAnimSequence(engine::Prefab prefab, float delay, engine::Vec3 offset,
                                        std::function<void()> done_callback);
  engine::Coroutine SpawnWorldAnimSequence(engine::Prefab prefab, float duration,
                                           engine::Vec3 position,
                                           std::function<void()> done_callback);
  void SetCounterText(const engine::Handle<engine::Text>& text, int value);

  int XP = 0;
  int Coins = 0;
  int Stars = 0;
  int Chests = 0;
  int Score = 0;
  FSM StateManager;
  engine::Handle<GameCardsView> gameCardsView_;
};

}  // namespace tb
