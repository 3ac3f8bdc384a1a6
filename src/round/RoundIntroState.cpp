#include "round/RoundIntroState.h"

#include <algorithm>

#include "cards/GameCardsView.h"
#include "catalogue/RoomsManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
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
  const eRoom room = root.CurrentRoom;
  const auto index = static_cast<size_t>(room);
  // Rooms whose art is downloaded use the built-in stage until the bundle service can hand the
  // room's model over.
  if (AssetManagement::IsStageInAssetManager(room)) {
    engine::Log::Info("Stage of room " + std::string(ToString(room)) +
                      " comes from the bundle; using the built-in stage");
  }
  if (gc && index < gc->StagePrefabs.size() && gc->StagePrefabs[index]) {
    stage_ = gc->StagePrefabs[index].Instantiate({0.0f, -8.89f, 0.0f},
                                                 engine::QuatFromEuler({0, 180, 0}));
  }
  if (gc) gc->StartCoroutine(StartupSequence());
  OnEntered(true);
}

void RoundIntroState::Exit(Callback OnExited) { OnExited(true); }

void RoundIntroState::Paused(Callback) { throw NotImplementedError("RoundIntro cannot be paused"); }

void RoundIntroState::Resumed(Callback) {
  throw NotImplementedError("RoundIntro cannot be resumed");
}

void RoundIntroState::Running() {}

engine::Coroutine RoundIntroState::PopMessage(engine::Handle<engine::GameObject> message) {
  float scale = 1;
  float speed = 2;
  while (scale < 2.5f) {
    scale += speed * engine::Time::deltaTime();
    speed += 0.002f;
    if (auto* m = message.Get()) m->transform().SetLocalScale(engine::Vec3(std::min(scale, 2.0f)));
    co_await engine::NextFrame();
  }
}

engine::Coroutine RoundIntroState::StartupSequence() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  const eRoom room = Rarevu::Instance().CurrentRoom;
  const float length = static_cast<float>(RoomsManager::GetRoundLength(room, CardCount));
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
