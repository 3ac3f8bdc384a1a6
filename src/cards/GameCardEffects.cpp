// GameCard: the timed effects placed on a square (sequences that run on the card).
#include "cards/GameCard.h"
#include "cards/GameCardParts.h"

#include <cmath>
#include <string>
#include <utility>

#include "cards/CardAtlas.h"
#include "cards/CardChecker.h"
#include "cards/CardUtils.h"
#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/SoundIds.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/StaticNames.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"

namespace tb {

using engine::Vec2;
using engine::Vec3;
using namespace card_parts;  // NOLINT: the card's own helpers

// ---- Timed effects on a square ----------------------------------------------------------------

engine::CoroutineId GameCard::SpawnDaub(const engine::Prefab& prefab, const Vec3& grid_pos,
                                        int daub_type, bool daub_anim) {
  return StartCoroutine(SpawnDaubSequence(prefab, grid_pos, daub_type, daub_anim));
}

// Prefab and position are taken by value because the sequence lives on after its caller's
// references have ended. It builds the mark hidden, plays the splash for a second if asked, then
// reveals the mark. Without daub_anim nothing waits, so the mark is hidden and shown in the same
// step.
engine::Coroutine GameCard::SpawnDaubSequence(engine::Prefab prefab, Vec3 grid_pos, int daub_type,
                                              bool daub_anim) {
  const Vec3 local = GridToLocal(grid_pos);
  // Safe to hold across the wait: Looks is a fixed array inside the card, and the sequence ends
  // with the card. The position must lie on the card, since Look does no range check.
  SquareLook& cell = Look(static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  engine::Handle<engine::GameObject> mark;
  if (prefab) {
    CardRoundHost* host = _Host.Get();
    engine::ObjectPool* marks = host ? &host->Assets().DaubMarksPool : nullptr;
    // The pool is used only when the round has one with a template of its own; otherwise a fresh
    // instance is made from the prefab passed in. Either way the mark becomes a child of the card,
    // so local positions apply.
    mark =
        marks && marks->GetPrefab() ? marks->Spawn(&transform()) : prefab.Instantiate(&transform());
  }
  // The mark shows once the splash is over. Its drawn child waits hidden, so that the mark stays
  // active: its pool sees it in use.
  engine::Handle<engine::GameObject> hidden;
  // Remembers which renderer this run put on the square, to be compared with the square's current
  // one after the wait.
  engine::Handle<engine::MeshRenderer> drawn;
  if (engine::GameObject* m = mark.Get()) {
    Place(*m, local - Vec3(0, 0, 18), 1.0f, "daub");
    engine::MeshRenderer* renderer = nullptr;
    if (m->transform().childCount() > 0) {
      renderer = m->transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
    }
    // The first child is preferred as the drawn part. If it is missing or has no renderer, any
    // renderer below the mark will do, inactive ones included; with none at all the whole mark is
    // hidden instead.
    if (!renderer) renderer = m->GetComponentInChildren<engine::MeshRenderer>(true);
    hidden = renderer ? &renderer->gameObject() : m;
    hidden->SetActive(false);
    if (renderer) {
      if (auto material = DaubMaterial(daub_type)) renderer->SetSharedMaterial(material);
      cell.DaubMesh = renderer;
      // Must come after the normal material is set and before the fire one: the backup is what the
      // square returns to when the fire look ends.
      cell.BackupDaubMat(*this);
      if (FireCardsEnabled) {
        if (auto fire = DaubMaterial(6)) renderer->SetSharedMaterial(fire);
      }
    }
    drawn = renderer;
  }
  if (daub_anim) {
    // A copy of the handle, asked again after the wait, because the round's host can go while the
    // splash plays.
    const CardHostHandle owner = _Host;
    // Read once, before the wait. If the fire look is switched during that second, the splash is
    // still cleared the way it was made: pooled ones are handed back, fire ones destroyed.
    if (!FireCardsEnabled) {
      engine::Handle<engine::GameObject> anim =
          owner ? owner->Assets().DaubAnimsPool.Spawn(&transform()) : nullptr;
      if (engine::GameObject* a = anim.Get()) Place(*a, local - Vec3(0, 0, 25), 70.0f, "daub_anim");
      co_await engine::WaitForSeconds(1.0f);
      if (CardRoundHost* h = owner.Get(); h && anim) h->Assets().DaubAnimsPool.Remove(anim.Get());
    } else {
      engine::Handle<engine::GameObject> anim =
          owner ? owner->Assets().FireDaubAnimPrefab.Instantiate(&transform()) : nullptr;
      if (engine::GameObject* a = anim.Get()) {
        Place(*a, local - Vec3(0, 0, 19), 100.0f, "fdaub_daub");
        a->transform().SetLocalRotation(engine::QuatFromEuler(Vec3(0, 180, 0)));
      }
      co_await engine::WaitForSeconds(1.0f);
      engine::GameObject::Destroy(anim.Get());
    }
  }
  // Washed off meanwhile (a tsunami), the mark went back to its pool and may serve another square.
  if (engine::GameObject* h = hidden.Get(); h && cell.DaubMesh.Get() == drawn.Get()) {
    h->SetActive(true);
  }
}

engine::CoroutineId GameCard::SpawnPowerupDaubAnim(PoolRef pool, const Vec3& grid_pos,
                                                   float duration, Callback done_callback) {
  // The offset is subtracted from the square's position, so 25 gives the same depth as the normal
  // splash in SpawnDaubSequence.
  return StartCoroutine(SpawnPooledAnimSequence(pool, duration, grid_pos, Vec3(0, 0, 25),
                                                "sdaub_anim", std::move(done_callback)));
}

engine::CoroutineId GameCard::SpawnStarDaubAnim(PoolRef pool, const Vec3& grid_pos,
                                                float /*duration*/, Callback done_callback) {
  return StartCoroutine(SpawnStarDaubAnimSequence(pool, grid_pos, std::move(done_callback)));
}

// Moves a pooled star in the canvas's space rather than the card's, so the square's world position
// is first turned into canvas units. The callback runs after the flight time even if there was no
// host, star or icon.
engine::Coroutine GameCard::SpawnStarDaubAnimSequence(PoolRef pool, Vec3 grid_pos,
                                                      Callback done_callback) {
  const CardHostHandle owner = _Host;
  engine::Handle<engine::GameObject> star;
  engine::Handle<engine::GameObject> icon;
  Vec3 start(0.0f);
  if (CardRoundHost* h = owner.Get(); h && pool) {
    CardRoundAssets& assets = h->Assets();
    engine::GameObject* canvasObj = assets.UICanvas.Get();
    star = (assets.*pool).Spawn(canvasObj ? &canvasObj->transform() : nullptr);
    icon = assets.StarsIcon;
    if (engine::GameObject* s = star.Get()) {
      Vec2 canvasSize(1920.0f, 1080.0f);
      if (canvasObj) {
        if (auto* canvas = canvasObj->GetComponent<engine::Canvas>()) canvasSize = canvas->size();
      }
      // Middle of the view, which becomes canvas position (0, 0) when there is no main camera.
      Vec3 v(0.5f, 0.5f, 0.0f);
      if (engine::Camera* cam = engine::Camera::Main())
        v = cam->WorldToViewportPoint(GridToWorld(grid_pos));
      // Viewport coordinates run from 0 to 1 from a corner, canvas positions from the centre. On a
      // 1920 x 1080 canvas, (0.75, 0.5) gives 1440 - 960 = 480 and 540 - 540 = 0.
      start = Vec3(v.x * canvasSize.x - canvasSize.x / 2, v.y * canvasSize.y - canvasSize.y / 2, 0);
      Place(*s, start, 1.0f, "star_anim");
      // Under the canvas the star does not inherit the card's scale, so it is multiplied in here
      // to keep the star in proportion to the card.
      s->transform().SetLocalScale(transform().localScale() * 120.0f);
    }
  }
  float d = 0;
  while (true) {
    engine::GameObject* s = star.Get();
    engine::GameObject* i = icon.Get();
    if (s && i) {
      // Read anew each frame, so the star still arrives if the icon moves during the flight.
      Vec3 target = i->transform().localPosition();
      if (i->transform().parent() != s->transform().parent()) {
        // Not a sibling: go through world space into the star's parent.
        const engine::Transform* parent = s->transform().parent();
        target = parent ? parent->InverseTransformPoint(i->transform().position())
                        : i->transform().position();
      }
      s->transform().SetLocalPosition(start + (target - start) * d);
    }
    // Two units per second make the flight half a second. With frames of 0.125 s the star is
    // placed at 0, 0.25, 0.5 and 0.75 of the way; the next step reaches 1 and ends the loop.
    d += 2.0f * engine::Time::deltaTime();
    if (d >= 1.0f) break;
    co_await engine::NextFrame();
  }
  if (CardRoundHost* h = owner.Get(); h && star) (h->Assets().*pool).Remove(star.Get());
  if (done_callback) done_callback();
}

engine::CoroutineId GameCard::SpawnBonusLetterDaubAnim(eDecal which, const Vec3& /*grid_pos*/,
                                                       float duration, Callback done_callback) {
  // The square is not passed on: this effect turns a letter in the cards view and places nothing
  // on the card.
  return StartCoroutine(
      SpawnBonusLetterDaubAnimSequence(which, duration, std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnBonusLetterDaubAnimSequence(eDecal which, float duration,
                                                             Callback done_callback) {
  if (GameCardsView* view = GetGameCardsView()) {
    // Turns the decal into a letter index counted from Bonus_B, which gives 0. The caller must
    // pass a bonus letter decal, as nothing checks the range.
    view->ReverseBonusLetter(static_cast<int>(which) - static_cast<int>(eDecal::Bonus_B));
  }
  co_await engine::WaitForSeconds(duration);
  // Counted after the wait, so the overlay replaces the letters only once this letter's animation
  // has had its time, and letters collected meanwhile are included.
  if (Tally().BonusLettersCollected == 5) {
    if (CardRoundHost* host = GetRoundHost()) {
      ShowObject(host->Assets().BonusUnlockOverlay, true);
      for (const auto& letter : host->Assets().HUDBonusLetters) ShowObject(letter, false);
    }
  }
  if (done_callback) done_callback();
}

engine::CoroutineId GameCard::SpawnPowerupAnim(const engine::Prefab& prefab, float duration,
                                               const Vec3& grid_pos, const Vec3& offset,
                                               Callback done_callback) {
  return StartCoroutine(
      SpawnPowerupAnimSequence(prefab, duration, grid_pos, offset, std::move(done_callback)));
}

// For effects without a pool: the instance is made here and destroyed after the duration. If the
// card goes first the sequence ends with it and done_callback is not run.
engine::Coroutine GameCard::SpawnPowerupAnimSequence(engine::Prefab prefab, float duration,
                                                     Vec3 grid_pos, Vec3 offset,
                                                     Callback done_callback) {
  engine::Handle<engine::GameObject> anim = prefab.Instantiate(&transform());
  if (engine::GameObject* a = anim.Get())
    Place(*a, GridToLocal(grid_pos) - offset, 100.0f, "spawnanim");
  co_await engine::WaitForSeconds(duration);
  engine::GameObject::Destroy(anim.Get());
  if (done_callback) done_callback();
}

engine::CoroutineId GameCard::SpawnPowerupAnim(PoolRef pool, float duration, const Vec3& grid_pos,
                                               const Vec3& offset, Callback done_callback) {
  return StartCoroutine(SpawnPooledAnimSequence(pool, duration, grid_pos, offset, "spawnanim",
                                                std::move(done_callback)));
}

// Shared by the powerup daub and the pooled powerup animation. The name is kept as a bare pointer,
// so callers must pass text that outlives the call, as the literals here do.
engine::Coroutine GameCard::SpawnPooledAnimSequence(PoolRef pool, float duration, Vec3 grid_pos,
                                                    Vec3 offset, const char* name,
                                                    Callback done_callback) {
  const CardHostHandle owner = _Host;
  engine::Handle<engine::GameObject> anim;
  if (CardRoundHost* h = owner.Get(); h && pool) {
    anim = (h->Assets().*pool).Spawn(&transform());
    if (engine::GameObject* a = anim.Get()) {
      Place(*a, GridToLocal(grid_pos) - offset, 100.0f, name);
    }
  }
  co_await engine::WaitForSeconds(duration);
  // The pool is looked up again through the host instead of being held as a reference, which would
  // dangle if the host had gone. The callback runs in either case.
  if (CardRoundHost* h = owner.Get(); h && anim) (h->Assets().*pool).Remove(anim.Get());
  if (done_callback) done_callback();
}

namespace {

// Card units per second: the band above the numbers, where risers stand, is a line or two high.
constexpr float kRiserSpeed = 12.0f;

// A riser text from one of the controller's pools, handed back to that pool when it is done. It
// starts on the top edge of the numbers, over the square's column: started on the square it hid
// that number and the ones above it while it rose.
void SpawnRiser(GameCard& card, GameCard::PoolRef pool, const Vec3& grid_pos, const char* name,
                const std::string& text) {
  const CardHostHandle owner = card.RoundHostHandle();
  CardRoundHost* host = owner.Get();
  if (!host) return;
  engine::GameObject* riser = (host->Assets().*pool).Spawn(&card.transform());
  if (!riser) return;
  const int column = static_cast<int>(grid_pos.x);
  // Only the column of the tapped square counts; rows 0 and 1 serve to measure the row spacing.
  // With their centres at y 40 and 20, the riser starts at 40 + 10 = 50, half a row above the top
  // centre.
  const Vec3 top = card.GridToLocal(Square(column, 0));
  const Vec3 below = card.GridToLocal(Square(column, 1));
  Place(*riser, Vec3(top.x, top.y + (top.y - below.y) * 0.5f, -45.0f), 100.0f, name);
  if (auto* label = riser->GetComponentInChildren<engine::Text>(true)) label->text = text;
  if (auto* rc = riser->GetComponent<RiserController>()) {
    // The callback captures the host handle and the pool member by value, not the card, so it
    // stays valid however long the riser lives. With the host gone there is no pool to return to,
    // and the riser is just switched off.
    rc->SetPool([owner, pool](engine::GameObject& o) {
      if (CardRoundHost* h = owner.Get()) {
        (h->Assets().*pool).Remove(&o);
      } else {
        o.SetActive(false);
      }
    });
    // The coins' pool also serves the mini games, whose risers move in world units.
    rc->SetSpeed(kRiserSpeed);
    rc->Reset();
  }
  if (auto* placement = riser->GetComponent<CardRiserPlacement>()) placement->PutOnCard();
}

}  // namespace

void GameCard::SpawnXP(const Vec3& grid_pos, int xp) {
  // The plus sign is fixed text, so 5 reads "+5XP" and a negative amount would show both signs.
  SpawnRiser(*this, &CardRoundAssets::XPTextPool, grid_pos, "xp", "+" + std::to_string(xp) + "XP");
}

void GameCard::SpawnCoins(const Vec3& grid_pos, int count) {
  SpawnRiser(*this, &CardRoundAssets::CoinsTextPool, grid_pos, "riser",
             "+" + std::to_string(count) + "COINS");
}

}  // namespace tb
