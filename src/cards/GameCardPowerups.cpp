// The powerup effects that act on one card: the blob, the daub bomb and the fire daub (free daubs
// that spread from a tapped square), the tsunami push with its seashells, the coin fill and ice.
// Every square they daub goes through DaubNumber, so it pays as a normal daub does.
#include <cmath>
#include <utility>
#include <vector>

#include "cards/BingoNumberGenerator.h"
#include "cards/CardChecker.h"
#include "cards/CardRoundHost.h"
#include "cards/CardUtils.h"
#include "cards/GameCard.h"
#include "catalogue/SoundIds.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "util/QuadBatch.h"

namespace tb {

using engine::GameObject;
using engine::Vec3;

namespace {

Vec3 Square(int x, int y) { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }
// Cuts a grid position down to a whole square and drops its depth: (3.7, 1.2, 5) becomes (3, 1,
// 0).
Vec3 Square(const Vec3& grid) { return Square(static_cast<int>(grid.x), static_cast<int>(grid.y)); }

// A new object of `prefab` on the card at a local position, unturned.
engine::Handle<GameObject> Spawn(GameCard& card, const engine::Prefab& prefab, const Vec3& local,
                                 float scale, const char* name) {
  // A missing template or a failed build gives an empty handle. The sequences look through the
  // handle before each move, so they run on and still daub when there is nothing to show.
  GameObject* o = prefab ? prefab.Instantiate(&card.transform()) : nullptr;
  if (!o) return {};
  o->transform().SetLocalPosition(local);
  o->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  o->transform().SetLocalScale(Vec3(scale));
  o->SetName(name);
  return o;
}

void Destroy(const engine::Handle<GameObject>& o) { GameObject::Destroy(o.Get()); }

// The template `member` of the card's round, or none outside one.
engine::Prefab Template(const CardHostHandle& host, engine::Prefab CardRoundAssets::*member) {
  // The host is looked up at each call, since the round may be gone after a wait. Without it the
  // result is an empty template, from which Spawn makes nothing.
  CardRoundHost* h = host.Get();
  return h ? h->Assets().*member : engine::Prefab();
}

void Play(const CardHostHandle& host, int clip) {
  if (CardRoundHost* h = host.Get()) h->PlaySound(clip);
}

// One flight step: d grows by 2 x frame time; false once the flight is over.
bool Fly(float& d) {
  // A flight takes half a second. With frames of 0.125 s the loops draw d at 0, 0.25, 0.5 and 0.75
  // and stop at 1, so the last position drawn is a little short of the target.
  d += 2.0f * engine::Time::deltaTime();
  return d < 1.0f;
}

}  // namespace

// Picks up to two squares for an effect to spread to; the list is empty when none is open. The
// first goes through Daub before the second is drawn, so that the second draw passes it over. The
// sequences call DaubNumber on both once the flight is over.
std::vector<GameCard::Target> GameCard::PickTargets() {
  std::vector<Target> targets;
  if (const auto first = GetRandomDaubIndex()) {
    targets.emplace_back(*first);
    Daub(static_cast<int>(first->x), static_cast<int>(first->y));
    if (const auto second = GetRandomDaubIndex()) targets.emplace_back(*second);
  }
  return targets;
}

// ---- Blob daub ----------------------------------------------------------------------------------

engine::CoroutineId GameCard::SpawnBlobDaub(const Vec3& grid_pos, Callback done_callback) {
  // The position is cut to a whole square and the work runs as a coroutine, so this returns before
  // the daubs are made. The callback runs at the end of the sequence.
  return StartCoroutine(SpawnBlobDaubSequence(Square(grid_pos), std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnBlobDaubSequence(Vec3 tapped, Callback done_callback) {
  const engine::Prefab prefab = Template(RoundHostHandle(), &CardRoundAssets::BlobDaubAnimPrefab);
  // The tapped square is marked before the random pick, or the pick could return that same square.
  // DaubNumber follows at the end.
  Daub(static_cast<int>(tapped.x), static_cast<int>(tapped.y));
  const std::optional<Vec3> second = GetRandomDaubIndex();
  const Vec3 start = GridToLocal(tapped) - Vec3(0, 0, 18);
  auto blob = Spawn(*this, prefab, start, 100.0f, "blob_daub");
  co_await engine::WaitForSeconds(0.5f);
  engine::Handle<GameObject> flyer;
  // With no second square open there is no flight, and the tapped square is daubed after the first
  // half second.
  if (second) {
    flyer = Spawn(*this, prefab, start, 100.0f, "blob_daub");
    const Vec3 to = GridToLocal(*second) - Vec3(0, 0, 18);
    float d = 0;
    // The body runs before Fly, so the flyer is drawn once at its start. It is looked up anew in
    // each frame because it may be destroyed while the coroutine is suspended.
    do {
      if (GameObject* f = flyer.Get()) f->transform().SetLocalPosition(start + (to - start) * d);
      co_await engine::NextFrame();
    } while (Fly(d));
  }
  // Both daubs wait until the animation is over. The second argument, true here, awards XP.
  DaubNumber(tapped, true, false, false);
  if (second) DaubNumber(*second, true, false, false);
  Destroy(blob);
  Destroy(flyer);
  if (done_callback) done_callback();
}

// ---- Daubs away ---------------------------------------------------------------------------------

engine::CoroutineId GameCard::SpawnDaubsAway(const Vec3& grid_pos, Callback done_callback) {
  return StartCoroutine(SpawnDaubsAwaySequence(Square(grid_pos), std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnDaubsAwaySequence(Vec3 tapped, Callback done_callback) {
  // A handle is kept rather than a pointer, because the round may end during one of the waits
  // below.
  const CardHostHandle host = RoundHostHandle();
  Play(host, SoundIds::SFX_DAUBS_AWAY);
  const Vec3 bombAt = GridToLocal(tapped) - Vec3(0, 0, 18);
  auto bomb =
      Spawn(*this, Template(host, &CardRoundAssets::DaubBomb1Prefab), bombAt, 100.0f, "daub_b1");
  co_await engine::WaitForSeconds(1.0f);
  Play(host, SoundIds::SFX_DAUBS_AWAY);
  // The tapped square is daubed before PickTargets, so it can't be chosen as a target.
  DaubNumber(tapped, true, false, false);
  std::vector<Target> targets = PickTargets();
  // With nowhere to spread, the first bomb is removed and the callback still runs, so a caller
  // waiting on it can go on.
  if (targets.empty()) {
    Destroy(bomb);
    if (done_callback) done_callback();
    co_return;
  }
  // The flight starts from where the first bomb is now, or from where it was placed if it has
  // gone.
  const Vec3 firstBomb = bomb ? bomb->transform().localPosition() : bombAt;
  for (Target& t : targets) {
    const Vec3 at = GridToLocal(tapped) - Vec3(0, 0, 38);
    t.transform =
        Spawn(*this, Template(host, &CardRoundAssets::DaubBomb2Prefab), at, 100.0f, "daub_b2");
    // This is the whole way from start to target, so a position is the start plus dpos times d.
    // The start lies 38 in front of the grid, which leaves +38 in dpos.z: in the loop below, z
    // runs from -18 - 38 = -56 at d 0 towards -18 at d 1.
    t.dpos = GridToLocal(t.target) - at;
    if (GameObject* b = t.transform.Get())
      b->transform().SetLocalRotation(engine::LookRotation(t.dpos));
  }
  float d = 0;
  do {
    for (const Target& t : targets) {
      if (GameObject* b = t.transform.Get())
        b->transform().SetLocalPosition(firstBomb + t.dpos * d - Vec3(0, 0, 38));
    }
    co_await engine::NextFrame();
  } while (Fly(d));
  for (Target& t : targets) {
    // The explosion goes where the flying bomb stopped, or on the target square if that bomb is
    // gone.
    const Vec3 at = t.transform ? t.transform->transform().localPosition() : GridToLocal(t.target);
    t.explosion = Spawn(*this, Template(host, &CardRoundAssets::DaubBombExplosionPrefab),
                        at - Vec3(0, 10, 18), 50.0f, "daub_exp");
  }
  // The explosions are seen for half a second before the squares are daubed and the objects
  // removed.
  co_await engine::WaitForSeconds(0.5f);
  for (const Target& t : targets) {
    DaubNumber(t.target, true, false, false);
    Destroy(t.transform);
    Destroy(t.explosion);
  }
  Destroy(bomb);
  if (done_callback) done_callback();
}

// ---- Fire daub ----------------------------------------------------------------------------------

engine::CoroutineId GameCard::SpawnFireDaub(const Vec3& grid_pos, Callback done_callback) {
  return StartCoroutine(SpawnFireDaubSequence(Square(grid_pos), std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnFireDaubSequence(Vec3 tapped, Callback done_callback) {
  // As with the daub bomb, the tapped square is daubed first so that PickTargets leaves it out.
  DaubNumber(tapped, true, true, false);
  std::vector<Target> targets = PickTargets();
  if (targets.empty()) {
    if (done_callback) done_callback();
    co_return;
  }
  const engine::Prefab streak =
      Template(RoundHostHandle(), &CardRoundAssets::FireConnectAnimPrefab);
  const Vec3 from = GridToLocal(tapped);
  for (Target& t : targets) {
    t.transform = Spawn(*this, streak, from, 100.0f, "daub_fc");
    t.dpos = GridToLocal(t.target) - from;
    // The angle is measured from straight down: a target below gives 0 degrees, one to the right
    // atan2(60, 0) = 90. The streak's template therefore has to point down when unturned.
    const float degrees = std::atan2(t.dpos.x, -t.dpos.y) * 180.0f / 3.14159265f;
    if (GameObject* f = t.transform.Get())
      f->transform().SetLocalRotation(engine::AngleAxis(degrees, Vec3(0, 0, 1)));
  }
  // Start and targets share one depth here, so the streaks stay at z -38 for the whole flight.
  float d = 0;
  do {
    for (const Target& t : targets) {
      if (GameObject* f = t.transform.Get())
        f->transform().SetLocalPosition(from + t.dpos * d - Vec3(0, 0, 38));
    }
    co_await engine::NextFrame();
  } while (Fly(d));
  for (const Target& t : targets) {
    DaubNumber(t.target, true, true, false);
    Destroy(t.transform);
  }
  // The squares are daubed and the streaks gone by now; the extra second just holds back the
  // callback.
  co_await engine::WaitForSeconds(1.0f);
  if (done_callback) done_callback();
}

// ---- Tsunami ------------------------------------------------------------------------------------

void GameCard::PushAllDaubsRight() {
  // Without a round or its number generator the card is left untouched, because cleared squares
  // could not be given new numbers.
  CardRoundHost* host = GetRoundHost();
  const BingoNumberGenerator* generator = host ? host->GetBingoNumberGenerator() : nullptr;
  if (!generator) return;
  // The changes are worked out for the whole card up front, since the loop alters squares as it
  // goes and would spoil a step-by-step calculation. Below 0 means clear the square, above 0 daub
  // it, and 0 leave it.
  const std::array<int, NUMBER_COUNT> changes =
      CardUtils::CalculateTsunamiChanges(Grid(), GetCardChecker());
  bool renumbered = false;
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    const int x = i % NUMBER_COUNT_X, y = i / NUMBER_COUNT_X;
    CardNumber& n = At(x, y);
    if (changes[static_cast<size_t>(i)] < 0) {
      // This must come before ChangeNumber, while the square still holds the number the pending
      // bingos were made with.
      GetCardChecker().CancelPendingBingosIfContainsNumber(n.Number);
      ClearDaubMark(Look(x, y));
      n.Daubed = false;
      n.Decal = eDecal::None;
      n.Special = eSpecial::None;
      // The new number is asked for by column x. A result of 0 or less means there is none to
      // give: the square keeps its number and gets a shell, which daubs it a second later.
      const int number = generator->GetRandomFreeNumber(x, *this);
      if (number > 0) {
        ChangeNumber(x, y, number, false);
        renumbered = true;
      } else {
        SpawnTsunamiShell(Square(x, y));
      }
    } else if (changes[static_cast<size_t>(i)] > 0) {
      DaubNumber(Square(x, y), true, false, false);
    }
  }
  // ChangeNumber was told not to redraw, so the mesh is updated once for all the new numbers.
  if (QuadBatch* batch = NumbersBatch.Get(); batch && renumbered) batch->UpdateMesh();
}

engine::CoroutineId GameCard::SpawnTsunamiShell(const Vec3& grid_pos, Callback done_callback) {
  return StartCoroutine(SpawnTsunamiShellSequence(Square(grid_pos), std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnTsunamiShellSequence(Vec3 square, Callback done_callback) {
  // Shows a shell on the square for a second and then daubs it without XP, unless it has been
  // daubed in the meantime. The daub doesn't depend on the shell, so it happens without a round
  // host too.
  const CardHostHandle host = RoundHostHandle();
  CardRoundHost* h0 = host.Get();
  engine::Handle<GameObject> shell = h0 ? h0->Assets().ShellsPool.Spawn(&transform()) : nullptr;
  if (GameObject* s = shell.Get()) {
    s->transform().SetLocalPosition(GridToLocal(square) - Vec3(0, 0, 25));
    s->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    s->transform().SetLocalScale(Vec3(50.0f));
    s->SetName("shell");
  }
  co_await engine::WaitForSeconds(1.0f);
  // The player may have daubed the square meanwhile (its number stayed on the card).
  if (!IsDaubed(static_cast<int>(square.x), static_cast<int>(square.y)))
    DaubNumber(square, false, false, false);
  // The shell goes back to its pool, which belongs to the round, so both must still exist after
  // the wait.
  if (CardRoundHost* h = host.Get(); h && shell) h->Assets().ShellsPool.Remove(shell.Get());
  if (done_callback) done_callback();
}

// ---- Coins and ice ------------------------------------------------------------------------------

void GameCard::FillWithCoins(Callback /*done_callback*/) {
  // Puts a coin on each square that is undaubed and carries neither decal nor special. Free
  // squares are skipped as well, because SetNumbers marks them daubed.
  for (int y = 0; y < NUMBER_COUNT_Y; ++y) {
    for (int x = 0; x < NUMBER_COUNT_X; ++x) {
      const CardNumber& n = At(x, y);
      if (!n.Daubed && n.Special == eSpecial::None && n.Decal == eDecal::None)
        AddDecal(Square(x, y), eDecal::Coin, true);
    }
  }
  // AddDecal leaves the mesh alone, so one update here shows all the coins.
  UpdateDecalsMesh();
}

// Takes a square's mark and special off the card. Clearing Daubed, Decal and Special in the grid
// is the caller's part, as PushAllDaubsRight does.
void GameCard::ClearDaubMark(SquareLook& square) {
  if (engine::MeshRenderer* mesh = square.DaubMesh.Get()) {
    // The renderer sits on the mark's first child.
    engine::Transform* parent = mesh->transform().parent();
    GameObject* mark = parent ? &parent->gameObject() : &mesh->gameObject();
    CardRoundHost* host = GetRoundHost();
    // Marks go back to the pool when it has a template and are destroyed otherwise.
    if (host && host->Assets().DaubMarksPool.GetPrefab()) {
      host->Assets().DaubMarksPool.Remove(mark);
    } else {
      GameObject::Destroy(mark);
    }
  }
  // A special washed off its square takes its star with it.
  GameObject::Destroy(square.SpecialObj.Get());
  // All handles and the saved material are dropped together. A mark returned to the pool may be
  // used again elsewhere, and an old handle would let PaintDaub or StopFireMode repaint it.
  square = SquareLook{};
}

void GameCard::IceCard() {
  // One ice object covers the card, so it is placed on the middle square, (2, 2).
  SpawnPowerupAnim(&CardRoundAssets::IceCardAnimsPool, kIceCardTime, Square(2, 2), Vec3(0.0f));
}

}  // namespace tb
