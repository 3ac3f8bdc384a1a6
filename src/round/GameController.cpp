/*
 * Carries a round from scene start to quitting. Start fills the effect pools, links the card table
 * to this host, registers the states and enters the intro; after that Update only drives the state
 * machine. Requests from the cards and the HUD are passed to the play or bonus state when that
 * state is current and are otherwise dropped. Counter changes go through the setters, which keep
 * this object, the tally and the HUD texts in step. Two separate mechanisms stop the round: the
 * pause flags for panels and the engine's time scale for the quit overlay.
 */
#include "round/GameController.h"

#include <string>

#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/BonusRoundState.h"
#include "round/GamePlayState.h"
#include "round/PausedState.h"
#include "round/PowerupMeterController.h"
#include "round/RoundIntroState.h"
#include "round/RoundOverState.h"
#include "util/RiserController.h"

namespace tb {

GameController::GameController() = default;
GameController::~GameController() = default;

// ---- Counters

void GameController::SetCounterText(const engine::Handle<engine::Text>& text, int value) {
  // A value of 12 reads "x12"; a missing text is skipped, so the counters also work without a HUD.
  if (engine::Text* t = text.Get()) t->text = "x" + std::to_string(value);
}

// XP, chests and score have no HUD text among these setters; only coins and stars write one.
void GameController::SetXP(int value) {
  XP = value;
  Rarevu::Instance().RoundData().XP = value;
}

void GameController::SetCoins(int value) {
  Coins = value;
  SetCounterText(CoinsText, value);
  Rarevu::Instance().RoundData().Coins = value;
}

void GameController::SetStars(int value) {
  Stars = value;
  SetCounterText(StarsText, value);
  Rarevu::Instance().RoundData().Stars = value;
}

void GameController::SetChests(int value) {
  Chests = value;
  Rarevu::Instance().RoundData().Chests = value;
}

void GameController::SetScore(int value) {
  Score = value;
  Rarevu::Instance().RoundData().Score = value;
}

// ---- State access

GamePlayState* GameController::GetGamePlayState() const {
  // The name decides first, and the cast then gives nullptr if a state of another type carries
  // that name. Since the machine keeps the old state current until the next one reports success,
  // this can still return the play state while it is being left.
  State* s = GetCurrentState();
  if (!s || s->GetName() != "GamePlay") return nullptr;
  return dynamic_cast<GamePlayState*>(s);
}

BonusRoundState* GameController::GetBonusRoundState() const {
  State* s = GetCurrentState();
  if (!s || s->GetName() != "BonusRound") return nullptr;
  return dynamic_cast<BonusRoundState*>(s);
}

void GameController::SetAllowInput(bool allow) {
  if (GamePlayState* play = GetGamePlayState()) play->AllowInput = allow;
}

GameCardsView* GameController::GetGameCardsView() {
  // Looked up on first use and cached in a handle; if the handle is empty, the next call searches
  // again. The host is set with each successful lookup, so a table found here can reach the round.
  if (!gameCardsView_) {
    gameCardsView_ = gameObject().GetComponent<GameCardsView>();
    if (GameCardsView* view = gameCardsView_.Get()) view->SetRoundHost(this);
  }
  return gameCardsView_.Get();
}

// ---- What the cards ask of the round

const BingoNumberGenerator* GameController::GetBingoNumberGenerator() const {
  GamePlayState* play = GetGamePlayState();
  return play ? &play->GetBingoNumberGenerator() : nullptr;
}

std::optional<int> GameController::CalledNumber() const {
  // Empty outside play, and also empty in play whenever the state itself holds no number.
  if (const GamePlayState* play = GetGamePlayState()) return play->CalledNumber;
  return std::nullopt;
}

void GameController::AddRoundTime(float seconds) {
  if (GamePlayState* play = GetGamePlayState()) play->ApplyTimeBonus(seconds);
}

void GameController::CheckForNextBall() {
  if (GamePlayState* play = GetGamePlayState()) play->CheckForNextBall();
}

void GameController::CallNextNumber() {
  if (GamePlayState* play = GetGamePlayState()) play->CallNextNumber();
}

void GameController::EndRound(bool win) {
  if (GamePlayState* play = GetGamePlayState()) play->RoundOver(win);
}

bool GameController::AddBonusRoundCoin(engine::GameObject* coin) {
  BonusRoundState* state = GetBonusRoundState();
  // False tells the caller that no bonus round took the coin.
  if (!state) return false;
  state->AddCoin(coin);
  return true;
}

void GameController::PlaySound(int clip, int channel, float delay) {
  AudioManager::Instance().PlaySound(clip, channel, delay, false);
}

void GameController::ForcePlayVoice(int clip, int channel) {
  AudioManager::Instance().ForcePlayVoice(clip, channel);
}

// ---- HUD buttons

void GameController::OnSkipPressed() {
  if (GamePlayState* play = GetGamePlayState()) play->SkipCalledNumber();
}

void GameController::OnPowerupPressed() {
  if (!GetCurrentState()) return;
  // Locked cards refuse the press before the meter or the inventory is touched, so nothing is
  // spent.
  if (GameCardsView* view = GetGameCardsView(); view && view->AreAnyCardsLocked()) return;
  GamePlayState* play = GetGamePlayState();
  if (!play) return;
  // The meter hears of the trigger before UsePowerup runs, because UsePowerup ends by setting the
  // level on the same meter.
  if (auto* meter = PowerupMeterController.Get()) meter->PowerupTriggered();
  play->UsePowerup(CurrentPowerup);
}

void GameController::ResetPowerup() {
  // Goes through the play state, which ignores the new level while the meter is cooling down.
  if (GamePlayState* play = GetGamePlayState()) play->SetPowerupLevel(0);
}

void GameController::ShowPowerupInfo(ePowerup powerup) {
  if (auto* panel = PowerupInfoPanel.Get()) panel->SetActive(true);
  if (ShowPowerupInfoPanel) ShowPowerupInfoPanel(powerup);
  // Both flags are needed: the first is the game-wide one, the second stops the state machine from
  // updating the current state. ResumeCallback clears the pair.
  Rarevu::Instance().Paused = true;
  StateManager.SetPaused(true);
}

void GameController::OnPausePressed() {
  Rarevu::Instance().Paused = true;
  StateManager.SetPaused(true);
  if (auto* panel = SettingsPanel.Get()) panel->Show();
}

// Counterpart of ShowPowerupInfo and OnPausePressed. It clears both pause flags and leaves the
// time scale alone.
void GameController::ResumeCallback() {
  Rarevu::Instance().Paused = false;
  StateManager.SetPaused(false);
}

void GameController::QuitGamePressed() {
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  if (auto* o = ExitGameOverlay.Get()) o->SetActive(true);
  // This freeze uses the time scale and not the pause flags, so ResumeCallback does not end it;
  // QuitGameClosePressed and ConfirmQuitGame set the scale back to 1.
  engine::Time::SetTimeScale(0);
}

void GameController::QuitGameClosePressed() {
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  if (auto* o = ExitGameOverlay.Get()) o->SetActive(false);
  engine::Time::SetTimeScale(1);
}

void GameController::ConfirmQuitGame() {
  // The scale belongs to the engine, not to this object, so it is put back before the next scene
  // loads.
  engine::Time::SetTimeScale(1);
  AudioManager& audio = AudioManager::Instance();
  // Must precede the click and the menu music, or it would silence them as well.
  audio.StopAllSound();
  audio.PlaySound(AudioManager::SFX_BUTTON_PRESS);
  audio.PlayMusic(AudioManager::SFX_MAINMENU_MUSIC, AudioManager::MUSIC_VOLUME);
  engine::SceneManager::LoadScene("BuyCards");
}

// ---- Presentation

void GameController::ShowSkipButton(bool show) {
  engine::GameObject* blocker = SkipButtonBlocker.Get();
  if (!blocker) return;
  // The active test has to come before SetActive below, so that only a change from hidden to shown
  // starts a timer. Showing the cover at 0 s and again at 1.5 s still hides it at 2 s.
  if (show && !blocker->activeSelf()) StartCoroutine(HideObjectAfterTime(SkipButtonBlocker, 2));
  blocker->SetActive(show);
}

void GameController::ShowRicochet(const engine::Vec3& position, const engine::Vec3& scale) {
  engine::GameObject* r = Ricochet.Get();
  if (!r) return;
  r->transform().SetLocalScale(scale);
  // Lifted by 0.1 on the local y axis above the given point.
  r->transform().SetLocalPosition(position + engine::Vec3(0, 0.1f, 0));
  r->SetActive(true);
  StartCoroutine(HideObjectAfterTime(Ricochet, 0.2f));
}

void GameController::SpawnCoinRiser(engine::Transform* parent, const engine::Vec3& pos, int count) {
  engine::GameObject* riser = CoinsTextPool.Spawn(parent);
  if (!riser) return;
  // Subtracting a negative y raises the text: (2, 3, 0) becomes (2, 3.5, -1).
  riser->transform().SetLocalPosition(pos - engine::Vec3(0.0f, -0.5f, 1.0f));
  // Scale and rotation are written on every spawn, since a pooled object may still carry the pose
  // of its last use.
  riser->transform().SetLocalScale(engine::Vec3(1.0f));
  riser->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  riser->SetName("riser");
  if (auto* label = riser->GetComponentInChildren<engine::Text>(true)) {
    // There is no space before the word, so a count of 5 reads "+5COINS".
    label->text = "+" + std::to_string(count) + "COINS";
  }
  if (auto* rc = riser->GetComponent<RiserController>()) {
    // The riser may outlast this controller, so its callback holds a handle and not a raw pointer.
    // With the controller alive the riser goes back to the pool; otherwise it is merely switched
    // off.
    const engine::Handle<GameController> owner(this);
    rc->SetPool([owner](engine::GameObject& o) {
      if (GameController* g = owner.Get()) {
        g->CoinsTextPool.Remove(&o);
      } else {
        o.SetActive(false);
      }
    });
    rc->SetSpeed(1.0f);
    rc->Reset();
  }
}

engine::Vec3 GameController::CoinsIconWorldPoint(float depth) const {
  engine::Camera* cam = engine::Camera::Main();
  const engine::GameObject* icon = CoinsIcon.Get();
  const auto* rect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
  // Without a camera or a rect on the icon there is nothing to project, and the origin is
  // returned.
  if (!cam || !rect) return engine::Vec3(0.0f);
  return cam->ScreenToWorldPoint(engine::Vec3(rect->screenPosition(), depth));
}

// Takes the handle by value and resolves it only after the wait, so an object destroyed in the
// meantime is skipped.
engine::Coroutine GameController::HideObjectAfterTime(GO obj, float time) {
  co_await engine::WaitForSeconds(time);
  if (auto* o = obj.Get()) o->SetActive(false);
}

// The parameters are copies because the coroutine outlives the call that started it, and
// references to the caller's arguments could dangle after the wait. The callback runs even when
// the prefab produced no object, so callers may rely on it to continue.
engine::Coroutine GameController::SpawnUIAnimSequence(engine::Prefab prefab, float delay,
                                                      engine::Vec3 offset,
                                                      std::function<void()> done_callback) {
  engine::GameObject* canvas = UICanvas.Get();
  engine::GameObject* anim = prefab.Instantiate(canvas ? &canvas->transform() : nullptr);
  // Kept across the wait in place of the raw pointer, as the object may be destroyed by something
  // else before the delay ends.
  GO handle = anim;
  if (anim) {
    anim->transform().SetLocalPosition(offset);
    anim->transform().SetLocalScale(engine::Vec3(1.0f));
    anim->SetName("ui_anim");
  }
  // A delay of zero or less skips the wait, so the object is destroyed and the callback run
  // without suspending.
  if (delay > 0) co_await engine::WaitForSeconds(delay);
  engine::GameObject::Destroy(handle.Get());
  if (done_callback) done_callback();
}

void GameController::SpawnUIAnim(const engine::Prefab& prefab, float delay,
                                 const engine::Vec3& offset, std::function<void()> done_callback) {
  StartCoroutine(SpawnUIAnimSequence(prefab, delay, offset, std::move(done_callback)));
}

// Differs from the UI variant in two ways: the object has no parent, so its local position is a
// world position, and the wait is entered whatever the duration.
engine::Coroutine GameController::SpawnWorldAnimSequence(engine::Prefab prefab, float duration,
                                                         engine::Vec3 position,
                                                         std::function<void()> done_callback) {
  engine::GameObject* anim = prefab.Instantiate(nullptr);
  GO handle = anim;
  if (anim) {
    anim->transform().SetLocalPosition(position);
    anim->transform().SetLocalScale(engine::Vec3(1.0f));
    anim->SetName("puanim");
  }
  co_await engine::WaitForSeconds(duration);
  engine::GameObject::Destroy(handle.Get());
  if (done_callback) done_callback();
}

void GameController::SpawnWorldAnim(const engine::Prefab& prefab, float duration,
                                    const engine::Vec3& position,
                                    std::function<void()> done_callback) {
  StartCoroutine(SpawnWorldAnimSequence(prefab, duration, position, std::move(done_callback)));
}

void GameController::Log(const std::string& message) { engine::Log::Info(message); }

// ---- Scene start and frames

void GameController::Start() {
  // The pools get their templates before the first state is entered, so effects spawned from the
  // intro onwards have a prefab to copy.
  DaubAnimsPool.SetPrefab(DaubAnimPrefab);
  CoinDaubAnimsPool.SetPrefab(CoinDaubAnimPrefab);
  ChestDaubAnimsPool.SetPrefab(ChestDaubAnimPrefab);
  StarDaubAnimsPool.SetPrefab(StarDaubAnimPrefab);
  XPTextPool.SetPrefab(XPPrefab);
  CoinsTextPool.SetPrefab(CoinsPrefab);
  ShellsPool.SetPrefab(ShellPrefab);
  DaubMarksPool.SetPrefab(DaubPrefab);
  CoinSpillAnimsPool.SetPrefab(CoinSpillAnimPrefab);
  ChestDropAnimsPool.SetPrefab(ChestDropAnimPrefab);
  StarDropAnimsPool.SetPrefab(StarDropAnimPrefab);
  GetGameCardsView();  // hands the table its host

  if (engine::Camera* cam = engine::Camera::Main()) {
    cam->SetTransparencySortMode(engine::TransparencySortMode::Orthographic);
  }

  // ChangeState looks states up by the name each one reports, so all of them are registered before
  // the first change.
  StateManager.AddState(std::make_unique<RoundIntroState>());
  StateManager.AddState(std::make_unique<GamePlayState>());
  StateManager.AddState(std::make_unique<RoundOverState>());
  StateManager.AddState(std::make_unique<PausedState>());
  StateManager.AddState(std::make_unique<BonusRoundState>());
  // No state is current yet, so the intro is activated directly, with nothing to deactivate.
  StateManager.ChangeState("RoundIntro");

  // Closing the settings panel is what ends the pause begun by OnPausePressed.
  if (auto* panel = SettingsPanel.Get()) panel->SetCloseCallback([this] { ResumeCallback(); });
}

void GameController::Update() { StateManager.Update(); }

}  // namespace tb
