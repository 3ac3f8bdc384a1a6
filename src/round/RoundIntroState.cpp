/*
 * Sets up a round: Enter resets the round data, places the stage and starts StartupSequence on the
 * game controller. The sequence spawns the cards and their extras one beat apart, plays the two
 * intro messages and then asks the parent to change to "GamePlay". PrebuildStage and
 * PrebuildMessages do costly parts early: Enter takes over a stage built ahead, and PopMessage
 * begins at the scale the text was baked for.
 */
#include "round/RoundIntroState.h"

#include <algorithm>

#include "cards/GameCardsView.h"
#include "catalogue/RoomsManager.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "online/BundleService.h"
#include "root/AssetManagement.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundStates.h"

namespace tb {

int RoundIntroState::CardCount = 10;

RoundIntroState::RoundIntroState() : State("RoundIntro") {}

GameController* RoundIntroState::GetGameController() {
  // A failed lookup is not kept, so the next call tries again.
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

GameCardsView* RoundIntroState::GetGameCardsView() {
  GameController* gc = GetGameController();
  return gc ? gc->GetGameCardsView() : nullptr;
}

void RoundIntroState::Enter(Callback OnEntered) {
  Rarevu& root = Rarevu::Instance();
  root.RoundData().Reset();
  GameController* gc = GetGameController();
  const engine::Vec3 position{0.0f, -8.89f, 0.0f};
  const engine::Quat rotation = engine::QuatFromEuler({0, 180, 0});
  if (engine::GameObject* ahead = gc ? gc->StageAhead.Get() : nullptr) {
    // The handle is emptied as the stage is taken over; PrebuildStage returns early while it is
    // set, so it could not build another one.
    gc->StageAhead = {};
    ahead->transform().SetPosition(position);
    ahead->transform().SetRotation(rotation);
    ahead->SetActive(true);
    stage_ = ahead;
  } else if (engine::Prefab stage = StageTemplate(gc)) {
    stage_ = stage.Instantiate(position, rotation);
  }
  if (gc) gc->StartCoroutine(StartupSequence());
  // Entry is reported without waiting for the startup sequence, which goes on over many frames and
  // changes state itself.
  OnEntered(true);
}

engine::Prefab RoundIntroState::StageTemplate(const GameController* gc) {
  const eRoom room = Rarevu::Instance().CurrentRoom;
  const auto index = static_cast<size_t>(room);
  // Rooms whose art is downloaded show the bundle's stage when the bundle is cached, and the
  // built-in one otherwise.
  engine::Prefab stage;
  if (AssetManagement::IsStageInAssetManager(room)) {
    const std::string name = RoomsManager::GetRoomPrefabName(room).value_or("") + ".prefab";
    if (auto bundle = BundleService::GetCache("bundle2")) stage = bundle->LoadAsset(name);
    if (!stage) {
      engine::Log::Info("Stage " + name + " is not in a cached bundle; using the built-in stage");
    }
  }
  // Built-in stages are indexed by room value; without a controller or an entry for the room, the
  // returned prefab is empty and callers must test it.
  if (!stage && gc && index < gc->StagePrefabs.size()) stage = gc->StagePrefabs[index];
  return stage;
}

void RoundIntroState::PrebuildStage(GameController& gc) {
  // A downloaded stage may be cached only by the time the intro starts.
  if (gc.StageAhead || AssetManagement::IsStageInAssetManager(Rarevu::Instance().CurrentRoom)) {
    return;
  }
  engine::Prefab stage = StageTemplate(&gc);
  if (!stage) return;
  engine::GameObject* obj = stage.Instantiate();
  if (!obj) return;
  // Kept inactive, so it stays out of sight until Enter positions, turns and activates it.
  obj->SetActive(false);
  gc.StageAhead = obj;
}

void RoundIntroState::Exit(Callback OnExited) { OnExited(true); }

void RoundIntroState::Paused(Callback) { throw NotImplementedError("RoundIntro cannot be paused"); }

void RoundIntroState::Resumed(Callback) {
  throw NotImplementedError("RoundIntro cannot be resumed");
}

void RoundIntroState::Running() {}

namespace {
constexpr float kPopSpeed = 2.0f;  // of the scale per second, at first

float NominalFrame() {
  const engine::Engine* e = engine::Engine::TryCurrent();
  return e ? e->headlessFrameTime() : 1.0f / 60.0f;
}
}  // namespace

// The scale PopMessage draws first: with a frame of 1/60 s it is 1 + 2/60, about 1.033. Both must
// use the same speed and nominal frame, or the baked size no longer matches the drawn one.
float RoundIntroState::FirstPopScale() { return 1.0f + kPopSpeed * NominalFrame(); }

void RoundIntroState::PrebuildMessages(GameController& gc) {
  for (const auto& message : gc.RoundIntroMessages) {
    const engine::GameObject* m = message.Get();
    auto* text = m ? m->GetComponentInChildren<engine::Text>(true) : nullptr;
    // Bakes the two sizes known beforehand, the first one drawn and the cap at which the growth
    // stops showing.
    if (text) engine::Engine::Current().ui().BakeAhead(*text, {FirstPopScale(), kPopTo});
  }
}

// Grows the message from scale 1 until the running value reaches 2.5, roughly three quarters of a
// second, with the drawn scale capped at kPopTo.
engine::Coroutine RoundIntroState::PopMessage(engine::Handle<engine::GameObject> message) {
  float scale = 1;
  float speed = kPopSpeed;
  float step = engine::Time::deltaTime();
  // Its first frame is drawn one nominal frame in, whatever that frame took; from the second on
  // it is where the frames' own times put it.
  const float firstOffset = speed * (step - NominalFrame());
  bool firstFrame = true;
  while (scale < 2.5f) {
    scale += speed * step;
    speed += 0.002f;
    const float drawn = firstFrame ? scale - firstOffset : scale;
    firstFrame = false;
    // A missing message is skipped while the loop keeps waiting, so the intro's timing stays the
    // same.
    if (auto* m = message.Get())
      m->transform().SetLocalScale(engine::Vec3(std::min(drawn, kPopTo)));
    co_await engine::NextFrame();
    step = engine::Time::deltaTime();
  }
}

engine::Coroutine RoundIntroState::StartupSequence() {
  // Used unchecked below: Enter starts this sequence just when it has found a controller.
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  const eRoom room = Rarevu::Instance().CurrentRoom;
  const float length = static_cast<float>(RoomsManager::GetRoundLength(room, CardCount));
  // The clock shows the full round length for this room and card count before play begins.
  if (auto* t = gc->GameTimeLeftText.Get()) t->text = GamePlayState::ClockText(length);
  AudioManager::Instance().StopMusic();
  if (view) view->SpawnCards(CardCount);
  co_await engine::WaitForSeconds(kBeat);
  if (view) view->SpawnShadowCard(false);
  co_await engine::WaitForSeconds(kBeat);
  if (view) view->SpawnBonusLetters();
  co_await engine::WaitForSeconds(kBeat);
  if (view) view->SpawnCoins();
  co_await engine::WaitForSeconds(kBeat);
  if (view) view->SpawnChests();
  co_await engine::WaitForSeconds(kBeat);
  if (view) view->SpawnStars();
  co_await engine::WaitForSeconds(kBeat);

  const int voices[2] = {AudioManager::SFX_READY, AudioManager::SFX_GO};
  for (size_t i = 0; i < 2; ++i) {
    // Stays empty when the controller lists fewer than two messages; the voice and the pauses
    // still happen.
    engine::Handle<engine::GameObject> message;
    if (i < gc->RoundIntroMessages.size()) message = gc->RoundIntroMessages[i];
    if (auto* m = message.Get()) m->SetActive(true);
    AudioManager::Instance().PlayVoice(voices[i]);
    co_await PopMessage(message);
    if (auto* m = message.Get()) m->SetActive(false);
    co_await engine::WaitForSeconds(1);
  }
  if (Parent) Parent->ChangeState("GamePlay");
}

}  // namespace tb
