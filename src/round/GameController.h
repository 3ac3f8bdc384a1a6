#pragma once
// GameController: the per-round controller of the "Game" scene. It sits on the main camera next
// to the card table, owns the round's state machine and drives it every frame, keeps the round's
// running counters (mirrored into the tally and the HUD), holds the scene's HUD references and
// effect templates, keeps the effect pools and answers the HUD buttons.

#include <functional>
#include <optional>
#include <vector>

#include "cards/CardRoundHost.h"
#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/Prefab.h"
#include "engine/UI.h"
#include "round/FSM.h"
#include "round/PausePanel.h"

namespace tb {

class BallController;
class CalledBallController;
class GamePlayState;
class BonusRoundState;
class GameCardsView;
class PowerupMeterController;

class GameController : public engine::Behaviour, public CardRoundHost, public CardRoundAssets {
 public:
  // BINGO_AWARD_TIME and BLACKOUT_BINGO_AWARD_TIME come from CardRoundHost.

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
  void SetAllowInput(bool allow) override;

  // ---- What the cards ask of the round
  void PayXP(int amount) override { SetXP(GetXP() + amount); }
  void PayCoins(int amount) override { SetCoins(GetCoins() + amount); }
  void PayStars(int amount) override { SetStars(GetStars() + amount); }
  void PayChests(int amount) override { SetChests(GetChests() + amount); }
  bool InPlay() const override { return GetGamePlayState() != nullptr; }
  std::optional<int> CalledNumber() const override;
  void AddRoundTime(float seconds) override;
  void CheckForNextBall() override;
  void CallNextNumber() override;
  void EndRound(bool win) override;
  bool InBonusRound() const override { return GetBonusRoundState() != nullptr; }
  bool AddBonusRoundCoin(engine::GameObject* coin) override;
  void PlaySound(int clip, int channel = -1, float delay = 0) override;
  void ForcePlayVoice(int clip, int channel) override;
  CardRoundAssets& Assets() override { return *this; }
  const BingoNumberGenerator* GetBingoNumberGenerator() const override;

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
  // A "+N" "COINS" text from the coin text pool, rising from `pos` - (0, -0.5, 1) (local to
  // `parent`, or world without one), named "riser".
  void SpawnCoinRiser(engine::Transform* parent, const engine::Vec3& pos, int count);
  // The HUD coin icon's screen point as a world point `depth` in front of the main camera (where
  // collected coins fly); the origin without a camera or icon.
  engine::Vec3 CoinsIconWorldPoint(float depth) const;
  engine::Coroutine HideObjectAfterTime(GO obj, float time);
  void SpawnUIAnim(const engine::Prefab& prefab, float delay, const engine::Vec3& offset,
                   std::function<void()> done_callback = {});
  void SpawnWorldAnim(const engine::Prefab& prefab, float duration, const engine::Vec3& position,
                      std::function<void()> done_callback = {}) override;
  void Log(const std::string& message);

  // (The effect pools are in CardRoundAssets.)

  // ---- Scene references (filled by the scene builder)
  engine::Handle<BallController> Ball;
  GO Cannon;
  engine::Handle<CalledBallController> CalledBall;
  engine::Handle<tb::PowerupMeterController> PowerupMeterController;
  engine::Handle<engine::Text> GameTimeLeftText;
  engine::Handle<engine::Text> GoldMineTimeLeftText;
  GO GoldMineTimer;
  engine::Handle<engine::Button> SkipButton;
  GO SkipButtonHint;
  std::vector<GO> RoundIntroMessages;
  GO RoundOverMessages;
  GO TimePenaltyAnim;
  GO TimeWarpAnim;
  GO TsunamiAnim;
  GO Ricochet;
  engine::Handle<engine::Text> StarsText;
  engine::Handle<engine::Text> CoinsText;
  GO CoinsIcon;
  GO TimerPausedIcon;
  GO PowrupsLockedIcon;
  GO GoldMineIntroText;
  GO BonusRoundMessage;
  GO BonusTimeLeft;
  engine::Handle<engine::Text> BonusTimeLeftText;
  GO BonusBackground;
  std::vector<engine::Prefab> StagePrefabs;  // indexed by eRoom
  // The stage built with the scene, inactive until the intro places it.
  GO StageAhead;
  engine::InterfaceHandle<PausePanel> SettingsPanel;
  GO ExitGameOverlay;
  GO PowerupInfoPanel;
  // Shows the information panel for a powerup (set by the scene; the panel calls
  // ResumeCallback when closed).
  std::function<void(ePowerup)> ShowPowerupInfoPanel;

  // Templates of the effects.
  engine::Prefab DaubAnimPrefab, CoinDaubAnimPrefab, ChestDaubAnimPrefab, StarDaubAnimPrefab;
  engine::Prefab XPPrefab, CoinsPrefab, ShellPrefab;
  // (The card effects' templates are in CardRoundAssets.)
  engine::Prefab DoubleCoinsAnimPrefab, DoubleXPAnimPrefab, InstantBingoAnimPrefab,
      InstantBlackoutBingoAnimPrefab;
  // (GoldMinePrefabs and GoldMineCoin are in CardRoundAssets.)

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
