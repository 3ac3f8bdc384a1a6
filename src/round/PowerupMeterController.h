#pragma once
// PowerupMeterController: the powerup meter of the HUD. Every cannon daub of the called number
// raises it one level; at the top level it picks one of the round's powerups at random, drops the
// icon onto the powerup button and enables the button. Using the powerup sends it into a
// cooldown that good shots wear down before it fills again. A panel covers it while the player
// has no powerups left for the round.
//
// Play holds the level (GamePlayState::PowerupLevel); the meter shows it, decides when a new
// level is accepted (not while cooling down) and chooses the powerup.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/UI.h"

namespace tb {

class GameController;

class PowerupMeterController : public engine::Behaviour {
 public:
  using GO = engine::Handle<engine::GameObject>;

  static constexpr int MaxPowerupLevel = 3;
  // Cooldown steps after a use (one is taken at once).
  static constexpr float kCooldownSteps = 3.0f;

  // ---- Scene references
  engine::Handle<engine::RectTransform> PowerupPanel;   // fill bar
  engine::Handle<engine::RectTransform> CooldownPanel;  // cooldown bar
  GO ReadyMessage, ChargingMessage, PowerUpMessage, CooldownMessage;
  GO PowerupButtonActive, PowerupButtonTriggered, PowerupButtonElectricity;
  GO RanOutOfpowerups, RanOutOfpowerupsButton;
  engine::Handle<engine::Text> RanOutOfpowerupsText;
  engine::Handle<engine::Button> PowerupButton;
  engine::Handle<engine::Image> AvailablePowerup;
  engine::Handle<engine::Image> PowerupBar;
  // Indexed by powerup value - 1.
  std::vector<std::shared_ptr<engine::Sprite>> PowerupIconSprites;
  // Normal (0) and lit (1).
  std::array<std::shared_ptr<engine::Sprite>, 2> PowerupBarSprites;

  // ---- State
  float Cooldown = 0;
  engine::Rect OriginalPowerupPanelRect;
  engine::Rect OriginalCooldownPanelRect;
  int LastPowerupLevel = -1;
  ePowerup ChosenPowerup = ePowerup::None;
  float PowerupbarFrame = 0;
  float TextTimer = 0;

  bool IsCoolingDown() const { return Cooldown > 0; }
  // Shows a level: -1 after a use (cooldown), 0..MaxPowerupLevel otherwise.
  void UpdatePowerupLevel(int level);
  // One step of cooldown (after each cannon daub of the called number).
  void ReduceCooldown();
  // Just before the offered powerup is used: the button shows it was triggered and the ready
  // pulse stops.
  void PowerupTriggered();
  // The chosen icon drops onto the button (about 0.3 s), then done_callback.
  engine::CoroutineId DropInPowerup(std::function<void()> done_callback);

  bool IsOutOfPowerupsShown() const;
  // The round's controller on the main camera (looked up on first use, again once gone).
  tb::GameController* GetGameController();

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Coroutine DropInPowerupSequence(std::function<void()> done_callback);
  void ShowCaptions(const GO& only);
  static void Show(const GO& object, bool show);
  static void SetWidth(engine::RectTransform* panel, float width);

  engine::Handle<tb::GameController> _GameController;
};

}  // namespace tb
