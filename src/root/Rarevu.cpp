/*
 * The root object that ties the game's long-lived services together: it connects purchases to the
 * grant code, starts the bundle download and passes sound settings to a listener. Instance creates
 * it on demand, while TryInstance only looks it up, and g_root tracks the current one. Each sound
 * switch changes in GameData_, is saved, and is then announced.
 */
#include "root/Rarevu.h"

#include <chrono>

#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "online/BundleConfig.h"
#include "online/BundleService.h"
#include "online/OnlineSettings.h"
#include "root/PurchaseLedger.h"

namespace tb {

namespace {
engine::Handle<Rarevu> g_root;
}

Rarevu& Rarevu::Instance() { return engine::FindOrCreateSingleton(g_root, "Rarevu"); }

Rarevu* Rarevu::TryInstance() { return engine::FindSingleton(g_root); }

Rarevu::Rarevu() : LastSaveTime_(DateTime::Now()), lastSaveSeconds_(MonotonicSeconds()) {
  saveClient_ = MakeServerSaveClient(*this);
  // The root owns the purchase manager, so the handler never outlives it.
  Purchasing_->SetGrantHandler([this](const std::string& product, const std::string& purchase) {
    return GrantPurchase(product, purchase);
  });
}

Rarevu::~Rarevu() = default;

// An injected clock takes precedence over the steady clock, which, unlike wall time, does not jump
// when the system time is changed.
double Rarevu::MonotonicSeconds() const {
  if (monotonic_) return monotonic_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Rarevu::SetMonotonicClock(std::function<double()> clock) {
  monotonic_ = std::move(clock);
  // The new clock may count from another origin, so the last save time is taken again; a
  // difference between two clocks would mean nothing.
  lastSaveSeconds_ = MonotonicSeconds();
}

void Rarevu::Awake() {
  // A second instance does not displace the first; OnDestroy likewise clears the handle only if it
  // refers to this object.
  if (!g_root) g_root = this;
  engine::Time::SetTargetFrameRate(60);
  // Screens without a picture host of their own download the profile picture on the root.
  const engine::Handle<Rarevu> self(this);
  FacebookManager_->SetPictureHosts(nullptr, nullptr,
                                    [self]() -> engine::Behaviour* { return self.Get(); });
}

void Rarevu::Start() {
  Purchasing_->Init();
  engine::Log::Info(">>>> Starting LoadAndCacheAssetBundle");
  // The bundle address is configured before the coroutine that fetches the bundle is started.
  BundleConfig::REMOTE_ROOT = OnlineSettings::Current().bundleUrl + "/bundles/";
  BundleConfig::FORCE_EDITOR_REMOTE = true;
  StartCoroutine(BundleService::GetAssentBundle("bundle2", false));
}

void Rarevu::OnDestroy() {
  if (g_root.Get() == this) g_root.Reset();
}

std::string Rarevu::DataDirectory() const {
  return dataDir_.empty() ? engine::DataDirectory::persistentDataPath() : dataDir_;
}

SoundSwitches Rarevu::GetSoundSwitches() const {
  return {GameData_.MusicOn, GameData_.VoiceOn, GameData_.AudioOn};
}

void Rarevu::SetSoundListener(SoundSwitchListener* listener) {
  soundListener_ = listener;
  // A new listener gets the current switches at once and need not wait for the first change.
  PushSoundSwitches();
}

void Rarevu::ClearSoundListener(const SoundSwitchListener* listener) {
  // A listener that has already been replaced cannot unregister its successor.
  if (soundListener_ == listener) soundListener_ = nullptr;
}

void Rarevu::PushSoundSwitches(SoundSwitchListener::eChange change) {
  if (soundListener_) soundListener_->OnSoundSwitches(GetSoundSwitches(), change);
}

// Returns the new state. The save comes before the notification, as in the other two toggles.
bool Rarevu::ToggleMusic() {
  GameData_.MusicOn = !GameData_.MusicOn;
  SaveGame(true);
  PushSoundSwitches(SoundSwitchListener::eChange::Music);
  return GameData_.MusicOn;
}

bool Rarevu::ToggleVoice() {
  GameData_.VoiceOn = !GameData_.VoiceOn;
  SaveGame(true);
  PushSoundSwitches(SoundSwitchListener::eChange::Voice);
  return GameData_.VoiceOn;
}

bool Rarevu::ToggleAudio() {
  GameData_.AudioOn = !GameData_.AudioOn;
  SaveGame(true);
  PushSoundSwitches(SoundSwitchListener::eChange::Audio);
  return GameData_.AudioOn;
}

// Persistence: see RarevuPersistence.cpp.

}  // namespace tb
