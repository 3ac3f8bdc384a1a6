/*
 * Drives the powerup meter's bars, captions and button from the level passed to
 * UpdatePowerupLevel. A negative level starts the cooldown, which ReduceCooldown wears down until
 * it calls the controller's ResetPowerup; the top level picks a powerup and drops its icon in
 * before the button is enabled. Start must run first, because both bar widths are scaled from the
 * sizes it records. Update blinks the full bar and raises or lowers the out-of-powerups panel, and
 * while that panel is up, level changes and cooldown steps are ignored.
 */
#include "round/PowerupMeterController.h"

#include "catalogue/PowerupsManager.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"

namespace tb {

GameController* PowerupMeterController::GetGameController() {
  if (GameController* gc = _GameController.Get()) return gc;
  engine::Camera* camera = engine::Camera::Main();
  GameController* gc = camera ? camera->gameObject().GetComponent<GameController>() : nullptr;
  _GameController = gc;
  return gc;
}

void PowerupMeterController::Show(const GO& object, bool show) {
  if (engine::GameObject* o = object.Get(); o && o->activeSelf() != show) o->SetActive(show);
}

// Leaves one of the four captions visible and hides the rest; an empty handle matches none of
// them, so all four are hidden.
void PowerupMeterController::ShowCaptions(const GO& only) {
  for (const GO* caption : {&ReadyMessage, &ChargingMessage, &PowerUpMessage, &CooldownMessage}) {
    Show(*caption, caption->Get() != nullptr && caption->Get() == only.Get());
  }
}

void PowerupMeterController::SetWidth(engine::RectTransform* panel, float width) {
  if (!panel) return;
  panel->SetSize(engine::Vec2(width, panel->size().y));
}

bool PowerupMeterController::IsOutOfPowerupsShown() const {
  const engine::GameObject* panel = RanOutOfpowerups.Get();
  return panel && panel->activeSelf();
}

void PowerupMeterController::Start() {
  // The full sizes are taken before the first UpdatePowerupLevel, which shrinks the fill bar to
  // zero width; read afterwards, they would scale later levels from nothing.
  if (auto* p = PowerupPanel.Get()) OriginalPowerupPanelRect = p->rect();
  if (auto* p = CooldownPanel.Get()) OriginalCooldownPanelRect = p->rect();
  UpdatePowerupLevel(0);
}

void PowerupMeterController::UpdatePowerupLevel(int level) {
  // The level is dropped here without being recorded, so LastPowerupLevel still holds the last one
  // accepted.
  if (IsOutOfPowerupsShown()) return;
  // A full meter is not refilled and does not pick again.
  if (LastPowerupLevel == MaxPowerupLevel && level == MaxPowerupLevel) return;
  // Disabled for whatever level follows; within this class it is enabled again just in the drop-in
  // callback, so the button cannot be used before the icon has landed.
  if (auto* button = PowerupButton.Get()) button->SetInteractable(false);
  if (level < 0) {
    if (auto* icon = AvailablePowerup.Get()) icon->gameObject().SetActive(false);
    ShowCaptions(CooldownMessage);
    if (auto* p = PowerupPanel.Get()) p->gameObject().SetActive(false);
    if (auto* p = CooldownPanel.Get()) p->gameObject().SetActive(true);
    // The immediate step takes Cooldown from 3 to 2, which draws the bar at 2 * 0.5 = full width;
    // the next step leaves 1 and half width, and the one after that reaches 0. With the lock icon
    // showing, no step is taken and Cooldown stays at 3.
    Cooldown = kCooldownSteps;
    ReduceCooldown();
  } else {
    if (auto* p = PowerupPanel.Get()) p->gameObject().SetActive(true);
    if (auto* p = CooldownPanel.Get()) p->gameObject().SetActive(false);
    const int whole = static_cast<int>(OriginalPowerupPanelRect.width);
    // Integer arithmetic, multiplied before dividing: with a 200 wide bar, level 1 gives 200 / 3 =
    // 66 and level 3 the full 200. Dividing level by the maximum first would give 0 below the top.
    SetWidth(PowerupPanel.Get(), static_cast<float>(level * whole / MaxPowerupLevel));
    if (level == 0) {
      ShowCaptions(PowerUpMessage);
      Show(PowerupButtonActive, false);
      Show(PowerupButtonTriggered, false);
    } else if (level == MaxPowerupLevel) {
      GameController* gc = GetGameController();
      GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
      ChosenPowerup = play ? play->GetPowerupsManager().GetRandomPowerup() : ePowerup::None;
      // A chosen powerup also proves gc is set, since play comes from it. With None, no icon drops
      // and the button stays disabled.
      if (ChosenPowerup != ePowerup::None) {
        gc->CurrentPowerup = ChosenPowerup;
        if (auto* icon = AvailablePowerup.Get()) {
          const size_t index = static_cast<size_t>(ChosenPowerup) - 1;
          if (index < PowerupIconSprites.size()) icon->SetSprite(PowerupIconSprites[index]);
          icon->gameObject().SetActive(true);
        }
        AudioManager& audio = AudioManager::Instance();
        audio.PlaySound(AudioManager::SFX_POWERUP_READY);
        audio.PlaySound(AudioManager::SFX_POWERUP_PULSE, AudioManager::CHANNEL_POWERUP_PULSE, 0,
                        true);
        DropInPowerup([this] {
          ShowCaptions(ReadyMessage);
          if (auto* button = PowerupButton.Get()) button->SetInteractable(true);
          Show(PowerupButtonActive, true);
          Show(PowerupButtonElectricity, true);
        });
      }
    } else {
      ShowCaptions(ChargingMessage);
    }
  }
  LastPowerupLevel = level;
}

void PowerupMeterController::ReduceCooldown() {
  if (IsOutOfPowerupsShown()) return;
  GameController* gc = GetGameController();
  if (gc) {
    if (const engine::GameObject* locked = gc->PowrupsLockedIcon.Get();
        locked && locked->activeSelf())
      return;
  }
  if (Cooldown <= 0) return;
  Cooldown -= 1;
  if (Cooldown <= 0) {
    // The last step leaves the bar's width alone and hands over to the controller.
    if (gc) gc->ResetPowerup();
  } else {
    SetWidth(CooldownPanel.Get(), OriginalCooldownPanelRect.width * Cooldown * 0.5f);
  }
}

void PowerupMeterController::PowerupTriggered() {
  Show(PowerupButtonTriggered, true);
  Show(PowerupButtonElectricity, false);
  AudioManager::Instance().StopSound(AudioManager::CHANNEL_POWERUP_PULSE);
}

engine::CoroutineId PowerupMeterController::DropInPowerup(std::function<void()> done_callback) {
  return StartCoroutine(DropInPowerupSequence(std::move(done_callback)));
}

// Shrinks the icon from scale 4 to 1 at 10 per second while its alpha rises from 0 to 0.75, then
// makes it opaque. A powerup met for the first time has its info shown and is marked as used
// before the callback runs.
engine::Coroutine PowerupMeterController::DropInPowerupSequence(
    std::function<void()> done_callback) {
  engine::Image* icon = AvailablePowerup.Get();
  if (icon) {
    float scale = 4.0f;
    icon->transform().SetLocalScale(engine::Vec3(scale));
    while (scale > 1.0f) {
      scale -= 10.0f * engine::Time::deltaTime();
      if (scale <= 1.0f) scale = 1.0f;
      // Fetched again after each wait because the icon may be destroyed between frames; the loop
      // then ends early, but the callback still runs.
      if ((icon = AvailablePowerup.Get()) == nullptr) break;
      icon->transform().SetLocalScale(engine::Vec3(scale));
      icon->SetColor(engine::Color(1, 1, 1, 1.0f - 0.25f * scale));
      co_await engine::NextFrame();
    }
    if ((icon = AvailablePowerup.Get()) != nullptr) icon->SetColor(engine::Color(1, 1, 1, 1));
  }
  // Without a callback the first-use info is skipped as well.
  if (!done_callback) co_return;
  if (Rarevu* root = Rarevu::TryInstance()) {
    GameData& data = root->GameData();
    if (!PowerupsManager::HasPowerupBeenUsedBefore(ChosenPowerup, data)) {
      if (GameController* gc = GetGameController()) gc->ShowPowerupInfo(ChosenPowerup);
      PowerupsManager::PowerupHasBeenUsed(ChosenPowerup, data,
                                          [root](bool to_server) { root->SaveGame(to_server); });
    }
  }
  done_callback();
}

void PowerupMeterController::Update() {
  const bool outShown = IsOutOfPowerupsShown();
  if (!outShown) {
    int frame = 0;
    if (LastPowerupLevel == MaxPowerupLevel) {
      // A one second cycle, half normal and half lit; the loop also brings the timer back below 1
      // after a frame longer than a second.
      PowerupbarFrame += engine::Time::deltaTime();
      while (PowerupbarFrame >= 1.0f) PowerupbarFrame -= 1.0f;
      frame = PowerupbarFrame < 0.5f ? 0 : 1;
    }
    if (engine::Image* bar = PowerupBar.Get()) {
      const auto& sprite = PowerupBarSprites[static_cast<size_t>(frame)];
      if (sprite && bar->sprite() != sprite) bar->SetSprite(sprite);
    }
  }
  GameController* gc = GetGameController();
  GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
  // The panel changes just while play accepts input, so an empty count before or after that does
  // not raise it.
  if (play && play->AllowInput) {
    const bool empty = play->GetPowerupsManager().GetRoundPowerupCount() == 0;
    if (empty && !IsOutOfPowerupsShown()) {
      Show(RanOutOfpowerups, true);
      Show(RanOutOfpowerupsButton, true);
      ShowCaptions(GO());
      TextTimer = 0;
    } else if (!empty && IsOutOfPowerupsShown()) {
      Show(RanOutOfpowerups, false);
      Show(RanOutOfpowerupsButton, false);
    }
  }
  if (IsOutOfPowerupsShown()) {
    TextTimer += engine::Time::deltaTime();
    // The first second of each two shows the notice, the second one the offer to buy.
    if (TextTimer >= 2.0f) TextTimer -= 2.0f;
    if (engine::Text* text = RanOutOfpowerupsText.Get()) {
      const char* wanted = TextTimer < 1.0f ? "OUT OF POWER-UPS" : "BUY MORE POWER-UPS";
      if (text->text != wanted) text->text = wanted;
    }
  }
}

}  // namespace tb
