/*
 * Runs the gold mine's carts from the intro to their coin spills. ZoomGoldMineText grows the intro
 * text, then starts the carts and releases TimePaused. A cart is identified by its object name,
 * which leads to its path, its animator and its sound channel. Each lap ends in WaypointReached,
 * which clears the tipped mark and restarts the cart at a new speed; TipCart accepts one hit per
 * cart in between. The sequences last many frames, so they hold scene objects by handle and test
 * them after each wait.
 */
#include "round/GoldMineController.h"

#include <algorithm>

#include "catalogue/PowerupsManager.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/PathFollower.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundStates.h"

namespace tb {

using engine::GameObject;
using engine::Vec3;

namespace {

// The position in this list is the offset of the cart's sound channel: "MineCart C" is at index 2
// and plays on CHANNEL_MINE_CART1 + 2. Names must match the scene objects exactly.
constexpr std::array<std::string_view, GoldMineController::kCartCount> kCartNames{
    "MineCart A1", "MineCart A2", "MineCart C", "MineCart B1",
    "MineCart B2", "MineCart A3", "MineCart A4"};

// A new lap's speed: 1 plus a uniform draw from [0, 1].
float LapSpeed() { return 1.0f + engine::Random::Range(0.0f, 1.0f); }

}  // namespace

GameController* GoldMineController::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_.Get();
}

// ---- The carts by name

int GoldMineController::MineCartNameToIndex(std::string_view name) {
  for (size_t i = 0; i < kCartNames.size(); ++i) {
    if (kCartNames[i] == name) return static_cast<int>(i);
  }
  // Callers take a negative index to mean that the cart has no sound channel.
  return -1;
}

int GoldMineController::GetSoundFromName(std::string_view name) {
  // Every name but "MineCart C" gets the first sound, even an unknown one, so callers check the
  // index first.
  return name == "MineCart C" ? AudioManager::SFX_GOLD_MINE_RUN2 : AudioManager::SFX_GOLD_MINE_RUN1;
}

GameObject* GoldMineController::GetCart(std::string_view name) const {
  for (const GO& h : Carts) {
    // Emptied handles are skipped, and the first cart with the name wins, so names have to be
    // unique.
    if (GameObject* cart = h.Get(); cart && cart->name() == name) return cart;
  }
  return nullptr;
}

engine::Animator* GoldMineController::GetCartAnimator(std::string_view name) const {
  GameObject* cart = GetCart(name);
  // The animator is looked for on the "CartParts" object below the cart, not on the cart itself. A
  // missing link anywhere gives null.
  GameObject* parts = cart ? FindChildDeep(*cart, "CartParts") : nullptr;
  return parts ? parts->GetComponent<engine::Animator>() : nullptr;
}

engine::PathFollower* GoldMineController::GetCartPath(std::string_view name) const {
  GameObject* cart = GetCart(name);
  return cart ? cart->GetComponent<engine::PathFollower>() : nullptr;
}

bool GoldMineController::IsTipped(std::string_view name) const {
  return std::find(TippedCarts.begin(), TippedCarts.end(), name) != TippedCarts.end();
}

GameObject* GoldMineController::FindChildDeep(GameObject& parent, std::string_view name) {
  // The search is depth first and includes the starting object itself.
  if (parent.name() == name) return &parent;
  for (engine::Transform* child : parent.transform().children()) {
    if (GameObject* found = FindChildDeep(child->gameObject(), name)) return found;
  }
  return nullptr;
}

// ---- Running

void GoldMineController::Awake() {
  const engine::Handle<GoldMineController> self(this);
  for (const GO& h : Carts) {
    GameObject* cart = h.Get();
    auto* path = cart ? cart->GetComponent<engine::PathFollower>() : nullptr;
    if (!path) continue;
    // The callback holds a handle instead of this, so a path that outlives the controller calls
    // nothing.
    path->onWaypointReached = [self](engine::PathFollower& p, int) {
      if (GoldMineController* mine = self.Get()) mine->WaypointReached(p);
    };
  }
}

void GoldMineController::Start() {
  StartCoroutine(ZoomGoldMineText());
  for (const GO& h : Carts) {
    GameObject* cart = h.Get();
    // The carts stand still during the intro; StartCarts gives them their speed when it ends.
    if (auto* path = cart ? cart->GetComponent<engine::PathFollower>() : nullptr) path->SetSpeed(0);
  }
}

void GoldMineController::StartCart(const std::string& name, float speed, bool /*reverse*/) {
  engine::PathFollower* path = GetCartPath(name);
  if (!path) return;
  path->SetSpeed(speed);
  // Carts run their path backwards, so a lap ends at waypoint 0, which is what WaypointReached
  // looks for.
  path->SetBackwards(true);
  path->StartMove();
  // A cart of another name has no channel of its own: it runs silently rather than on a channel
  // something else owns.
  if (const int index = MineCartNameToIndex(name); index >= 0) {
    AudioManager::Instance().ForcePlaySound(GetSoundFromName(name),
                                            AudioManager::CHANNEL_MINE_CART1 + index, 0, true);
  }
}

void GoldMineController::StopCart(const std::string& name) {
  // Only the movement stops; the cart's sound and its tipped mark are untouched.
  if (engine::PathFollower* path = GetCartPath(name)) path->SetSpeed(0);
}

void GoldMineController::StartCarts() {
  for (const GO& h : Carts) {
    // Each cart draws its own speed between 1 and 2, so they drift apart.
    if (GameObject* cart = h.Get()) StartCart(cart->name(), LapSpeed(), false);
  }
}

void GoldMineController::WaypointReached(engine::PathFollower& path) {
  const int at = path.currentWaypoint();
  // For a backwards cart, reaching waypoint 3 is ignored and reaching waypoint 0 starts the next
  // lap.
  const bool atStart = path.backwards() ? at == 0 : at != 0;
  if (!atStart) return;
  const std::string name = path.gameObject().name();
  // Clearing the mark makes the cart worth hitting again, and the new lap speed replaces the one
  // left over from a tip.
  std::erase(TippedCarts, name);
  StartCart(name, LapSpeed(), false);
}

void GoldMineController::Stop() {
  AudioManager& audio = AudioManager::Instance();
  // Works by channel and not by cart, so the sounds end even if the carts are already gone.
  for (int i = 0; i < kCartCount; ++i) audio.StopSound(AudioManager::CHANNEL_MINE_CART1 + i);
}

engine::Coroutine GoldMineController::ZoomGoldMineText() {
  GameController* gc = GetGameController();
  const GO text = gc ? gc->GoldMineIntroText.Get() : nullptr;
  if (GameObject* t = text.Get()) t->SetActive(true);
  float scale = kIntroStartScale;
  float speed = kIntroSpeed;
  while (scale < kIntroEndScale) {
    scale += speed * engine::Time::deltaTime();
    speed += kIntroAcceleration;
    // The shown size is capped at kIntroMaxScale while the counter runs on to kIntroEndScale,
    // which ends the loop.
    if (GameObject* t = text.Get())
      t->transform().SetLocalScale(Vec3(std::min(scale, kIntroMaxScale)));
    co_await engine::NextFrame();
  }
  if (GameObject* t = text.Get()) t->SetActive(false);
  StartCarts();
  if (GameController* g = GetGameController()) {
    // GamePlayState holds the mine's clock while TimePaused is set, so the intro takes nothing
    // from the playing time.
    if (GamePlayState* play = g->GetGamePlayState()) play->TimePaused = false;
  }
  AudioManager::Instance().PlayVoice(AudioManager::SFX_GOLD_MINE_OPEN);
}

// ---- Tipping

void GoldMineController::TipCart(const std::string& name) {
  // A cart already tipped on this lap is ignored, so repeated hits do not pay twice.
  if (IsTipped(name) || !GetCart(name)) return;
  StartCoroutine(TipCartSequence(name));
}

void GoldMineController::SpawnCoinRiser(engine::Transform* parent, const Vec3& pos, int count) {
  if (GameController* gc = GetGameController()) gc->SpawnCoinRiser(parent, pos, count);
  AudioManager::Instance().PlaySound(AudioManager::SFX_GOLD_MINE_COIN_SPILL);
}

// The name is taken by value because the coroutine outlives the caller's string.
engine::Coroutine GoldMineController::TipCartSequence(std::string name) {
  AudioManager& audio = AudioManager::Instance();
  const int index = MineCartNameToIndex(name);
  const GO cart = GetCart(name);
  const engine::Handle<engine::PathFollower> path = GetCartPath(name);
  if (engine::PathFollower* p = path.Get()) p->Pause();
  if (index >= 0) audio.StopSound(AudioManager::CHANNEL_MINE_CART1 + index);
  const engine::Handle<engine::Animator> animator = GetCartAnimator(name);
  if (engine::Animator* a = animator.Get()) {
    a->SetTrigger("isTipping");
    // The trigger is reset later through a handle, as the animator may be gone by then.
    Utils::RunAfterDelay(*this, kTipTriggerTime, [animator] {
      if (engine::Animator* an = animator.Get()) an->ResetTrigger("isTipping");
    });
  }
  // Marked before the first wait, so a second hit while the cart is tipping is refused by
  // IsTipped.
  TippedCarts.push_back(name);

  GameController* gc = GetGameController();
  // A draw below kCoinChance spills coins; otherwise the cart only pauses for kEmptyTipTime.
  if (engine::Random::Range(0, 100) < kCoinChance) {
    GameObject* c = cart.Get();
    GameObject* bucket = c ? FindChildDeep(*c, "Bucket") : nullptr;
    std::vector<GO> coins;
    std::vector<Vec3> velocity;
    // Two units along the cart's own x axis, so the throw follows the way the cart is turned.
    const Vec3 side = c ? c->transform().rotation() * Vec3(2.0f, 0.0f, 0.0f) : Vec3(2.0f, 0, 0);
    // Without a bucket no coins are shown, but the value below is still paid.
    for (int k = 0; k < kCoinCount && bucket && gc; ++k) {
      GameObject* coin = gc->GoldMineCoin.Instantiate(&bucket->transform());
      if (!coin) continue;
      // CoinPositions and CoinOrientations are indexed by coin and need at least kCoinCount
      // entries.
      coin->transform().SetLocalPosition(CoinPositions[static_cast<size_t>(k)]);
      coin->transform().SetLocalRotation(
          engine::QuatFromEuler(CoinOrientations[static_cast<size_t>(k)]));
      coins.emplace_back(coin);
      // The vertical part lies between -1 and -3. The velocity is subtracted when applied, so a
      // coin with -2 first rises at 2 units per second, and falls once the per-frame gravity has
      // pushed the value above 0.
      velocity.push_back(side + Vec3(0.0f, -1.0f - engine::Random::Range(0.0f, 2.0f), 0.0f));
    }
    co_await engine::WaitForSeconds(kSpillDelay);

    for (const GO& h : coins) {
      // The coins leave the bucket for the mine object, so the cart no longer carries them along.
      if (GameObject* coin = h.Get()) coin->transform().SetParent(&transform(), true);
    }
    // Read once, so the riser, the coin counter and the round tally all use the same amount.
    const int value = PowerupsManager::GetCoinValues(Rarevu::Instance().CurrentRoom);
    if (GameObject* c2 = cart.Get()) SpawnCoinRiser(nullptr, c2->transform().position(), value);

    // Out of the bucket: thrown to the side, up and then down.
    for (float t = 0.0f; t < kSpillTime; t += engine::Time::deltaTime()) {
      const float dt = engine::Time::deltaTime();
      for (size_t k = 0; k < coins.size(); ++k) {
        if (GameObject* coin = coins[k].Get()) {
          coin->transform().SetLocalPosition(coin->transform().localPosition() - velocity[k] * dt);
        }
        velocity[k].y += kSpillGravityPerFrame;
      }
      co_await engine::NextFrame();
    }

    // Home to the coin counter.
    gc = GetGameController();
    // The controller was fetched again after the waits; without one the coins fly to the origin.
    const Vec3 target = gc ? gc->CoinsIconWorldPoint(kCoinTargetDepth) : Vec3(0.0f);
    std::vector<Vec3> start;
    for (const GO& h : coins) start.push_back(h ? h->transform().position() : Vec3(0.0f));
    for (float d = 0.0f; d < 1.0f; d += engine::Time::deltaTime() / kFlyTime) {
      for (size_t k = 0; k < coins.size(); ++k) {
        if (GameObject* coin = coins[k].Get()) {
          // A straight line from the stored start: at d = 0.5 a coin is halfway to the counter.
          coin->transform().SetPosition(start[k] + (target - start[k]) * d);
        }
      }
      co_await engine::NextFrame();
    }
    if ((gc = GetGameController())) {
      // The coins are credited when the flight ends, to the counter and the tally together.
      gc->SetCoins(gc->GetCoins() + value);
      Rarevu::Instance().RoundData().GoldMineCoins += value;
    }
    for (const GO& h : coins) GameObject::Destroy(h.Get());
  } else {
    co_await engine::WaitForSeconds(kEmptyTipTime);
  }

  if (engine::PathFollower* p = path.Get()) {
    // The changed speed lasts until the lap ends, when StartCart sets a new one.
    p->SetSpeed(p->speed() * kTippedSpeedFactor);
    p->Resume();
  }
  // The running sound was stopped for the tip and starts again as the cart moves on.
  if (index >= 0) {
    AudioManager::Instance().ForcePlaySound(GetSoundFromName(name),
                                            AudioManager::CHANNEL_MINE_CART1 + index, 0, true);
  }
}

}  // namespace tb
