// The main menu hub. Until the front-end screens arrive it offers a quick round.
#include "content/CardTableScene.h"
#include "content/GameScene.h"
#include "content/HubScenes.h"
#include "content/Palette.h"
#include "content/Scenes.h"
#include "content/ShowcaseScene.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/MenuAutoPlayer.h"

namespace tb::content {

using engine::GameObject;

void BuildMainMenuScene() {
  CreatePersistentObjects();
  // The hub reads the local save files (once per run).
  Rarevu::Instance().LoadGame();
  Rarevu::Instance().LoadFacebookData();
  AudioManager::Instance().PlayMusic(AudioManager::SFX_MAINMENU_MUSIC, AudioManager::MUSIC_VOLUME);
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->AddComponent<engine::Camera>()->SetBackgroundColor(palette::kNight);

  GameObject* canvas = MakeCanvas("MenuCanvas");
  engine::Transform* c = &canvas->transform();
  MakePanel("Background", c, {0, 0}, {0, 0}, palette::kNight, Anchor::Stretch());
  MakeText("Title", c, "TOLLIVAR BINGO", {0, 260}, {1600, 200}, 140, palette::kGold,
           engine::TextAnchor::MiddleCenter, true);
  MakeText("Subtitle", c, "Sixteen rooms. Ten cards. One cannon.", {0, 120}, {1400, 80}, 48,
           palette::kCream);
  // PLAY starts the next round (stage select and card purchase come with the front end).
  engine::Button* play = MakeButton(
      "PlayButton", c, "PLAY", {0, -80}, {520, 150}, palette::kMagenta,
      [] {
        if (engine::SceneManager::IsRegistered("Game")) engine::SceneManager::LoadScene("Game");
      },
      Anchor::Center(), 72);
  if (std::shared_ptr<engine::ScriptedInput> input = AutoPlayInput()) {
    auto* bot = GameObject::Create("MenuAutoPlayer")->AddComponent<MenuAutoPlayer>();
    bot->PlayButton = &play->gameObject();
    bot->Input = std::move(input);
  }
}

void BuildBootScene();
void BuildRoundOverScene();

void RegisterScenes() {
  engine::SceneManager::Register("Boot", BuildBootScene);
  engine::SceneManager::Register("MainMenu", BuildMainMenuScene);
  engine::SceneManager::Register("Game", BuildGameScene);
  engine::SceneManager::Register("RoundOver", BuildRoundOverScene);
  RegisterCardTableScenes();
  engine::SceneManager::Register("Showcase", BuildShowcaseScene);
  RegisterHubScenes();
}

}  // namespace tb::content
