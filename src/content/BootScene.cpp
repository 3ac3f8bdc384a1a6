// The boot screen: the game's title and a loading bar while the main menu loads.
#include "content/Palette.h"
#include "content/Scenes.h"
#include "content/SoundClips.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "root/BootManager.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/DebugMenuController.h"

namespace tb::content {

using engine::GameObject;

void CreatePersistentObjects() {
  if (!Rarevu::TryInstance()) {
    auto* root = GameObject::Create("Rarevu");
    root->AddComponent<Rarevu>();
    engine::SceneManager::DontDestroyOnLoad(root);
  }
  if (!AudioManager::TryInstance()) {
    auto* audio = GameObject::Create("AudioManager");
    LoadSoundClips(*audio->AddComponent<AudioManager>());
    engine::SceneManager::DontDestroyOnLoad(audio);
  }
  // The development panel sits over every scene, hidden until F1.
  if (!engine::FindObjectOfType<DebugMenuController>()) {
    auto* debug = GameObject::Create("DebugMenu");
    debug->AddComponent<DebugMenuController>();
    engine::SceneManager::DontDestroyOnLoad(debug);
  }
}

void BuildBootScene() {
  CreatePersistentObjects();
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->SetBackgroundColor(palette::kNight);

  GameObject* canvas = MakeCanvas("BootCanvas");
  engine::Transform* c = &canvas->transform();
  // The camera's clear is the backdrop: a full-screen panel of its colour would only fill the
  // screen a second time.
  MakeText("Title", c, "TOLLIVAR BINGO", {0, 120}, {1600, 200}, 140, palette::kGold,
           engine::TextAnchor::MiddleCenter, true);
  MakeText("Loading", c, "Loading...", {0, -90}, {800, 60}, 40, palette::kCream);
  MakePanel("BarFrame", c, {0, -170}, {908, 48}, palette::kPanel);
  engine::Image* bar = MakePanel("LoadingBar", c, {-450, -170}, {900, 40}, palette::kGold,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}});
  auto* boot = canvas->AddComponent<BootManager>();
  boot->LoadingBar = bar->gameObject().GetComponent<engine::RectTransform>();
}

}  // namespace tb::content
