/*
 * Finds or creates the single game root, keeps it alive across scene changes, and flips the
 * player's sound settings. Lookups go through the shared handle g_root first, then a scene search,
 * and Instance creates an object as the last resort.
 */
#include "catalogue/Rarevu.h"

#include <chrono>

#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "round/AudioManager.h"

namespace tb {

namespace {
engine::Handle<Rarevu> g_root;
}

Rarevu& Rarevu::Instance() {
  if (Rarevu* r = TryInstance()) return *r;
  engine::Log::Info("Rarevu: no game root in the scene, creating one");
  auto* go = engine::GameObject::Create("Rarevu");
  auto* r = go->AddComponent<Rarevu>();
  engine::SceneManager::DontDestroyOnLoad(go);
  g_root = r;
  return *r;
}

// Never creates a root, so callers must handle nullptr, which is also the answer when no engine is
// running. A root found by the scene search is cached and kept across scene loads.
Rarevu* Rarevu::TryInstance() {
  if (Rarevu* r = g_root.Get()) return r;
  if (!engine::Engine::TryCurrent()) return nullptr;
  if (Rarevu* r = engine::FindObjectOfType<Rarevu>(true)) {
    engine::SceneManager::DontDestroyOnLoad(&r->gameObject());
    g_root = r;
    return r;
  }
  return nullptr;
}

// The second initializer calls MonotonicSeconds, which reads monotonic_, so that member has to be
// declared ahead of lastSaveSeconds_.
Rarevu::Rarevu() : LastSaveTime_(DateTime::Now()), lastSaveSeconds_(MonotonicSeconds()) {}

double Rarevu::MonotonicSeconds() const {
  if (monotonic_) return monotonic_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Rarevu::SetMonotonicClock(std::function<double()> clock) {
  monotonic_ = std::move(clock);
  // A new clock may count from a different zero, so the last save time is taken again from it;
  // otherwise elapsed times would mix two clocks.
  lastSaveSeconds_ = MonotonicSeconds();
}

void Rarevu::Awake() {
  if (!g_root) g_root = this;
  engine::Time::SetTargetFrameRate(60);
}

void Rarevu::OnDestroy() {
  // A second instance being destroyed must not clear the handle to the real root.
  if (g_root.Get() == this) g_root.Reset();
}

std::string Rarevu::DataDirectory() const {
  return dataDir_.empty() ? engine::DataDirectory::persistentDataPath() : dataDir_;
}

bool Rarevu::ToggleMusic() {
  GameData_.MusicOn = !GameData_.MusicOn;
  // Saved after the flip, so the record holds the new setting.
  SaveGame(true);
  AudioManager& audio = AudioManager::Instance();
  if (GameData_.MusicOn) {
    audio.PlayMusic(-1, 0);
  } else {
    audio.StopMusic();
  }
  return GameData_.MusicOn;
}

bool Rarevu::ToggleVoice() {
  GameData_.VoiceOn = !GameData_.VoiceOn;
  SaveGame(true);
  return GameData_.VoiceOn;
}

bool Rarevu::ToggleAudio() {
  GameData_.AudioOn = !GameData_.AudioOn;
  SaveGame(true);
  // Switching sound back on starts nothing here.
  if (!GameData_.AudioOn) AudioManager::Instance().StopAllSound();
  return GameData_.AudioOn;
}

// Persistence: see RarevuPersistence.cpp.

}  // namespace tb
