// GameCardsView: the table's timed sequences (the bonus letters, the shadow card, the mega and
// ultra blackouts, the powerup effects on every card).
#include "cards/GameCardParts.h"
#include "cards/GameCardsView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "cards/BingoNumberGenerator.h"
#include "cards/CardAtlas.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "catalogue/SoundIds.h"
#include "engine/Animator.h"
#include "engine/AssetBundle.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "online/BundleService.h"
#include "root/Rarevu.h"
#include "root/Utils.h"

namespace tb {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using eDecal = GameCard::eDecal;
using eCardMode = GameCard::eCardMode;
using namespace card_parts;  // NOLINT: the table's own helpers

// ------------------------------------------------------------------------------------------------
// Bonus letters
// ------------------------------------------------------------------------------------------------

engine::CoroutineId GameCardsView::SpawnBonusLetters() {
  return StartCoroutine(SpawnBonusLettersSequence());
}

// Runs in three steps: it picks a free square per letter and reserves it, works out each flight
// from HUD slot to square, then moves the letters and puts the real decals on the cards. The
// slots, offsets and scales it stores are what ReverseBonusLetterSequence later flies back along.
engine::Coroutine GameCardsView::SpawnBonusLettersSequence() {
  for (int k = 0; k < 5; ++k) {
    if (GameObject* l = HUDLetter(k)) l->SetActive(true);
  }

  std::vector<PlacedLetter> placed;
  const int cards = static_cast<int>(GameCards.size());
  // The card is drawn anew for each letter, so one card can receive several. The cast below needs
  // the five letter decals to follow Bonus_B without gaps, in the order of the HUD letters.
  for (int k = 0; k < 5 && cards > 0; ++k) {
    const auto decal = static_cast<eDecal>(static_cast<int>(eDecal::Bonus_B) + k);
    GameCard* card = GetCard(engine::Random::Range(0, cards));
    if (!card) continue;
    const auto find = card->GetRandomDecalIndex(decal);
    if (!find) continue;  // no room on that card: the letter is left out
    const Vec3 square(find->Pos.x, find->Pos.y, 0.0f);
    // Written at once so that the later letters choose other squares.
    card->At(static_cast<int>(square.x), static_cast<int>(square.y)).Decal = decal;
    placed.push_back({card, square, k});
  }

  PlaySound(Sfx::SFX_BONUS_LETTER_DROP);

  CardRoundAssets* gc = Assets();
  const engine::Canvas* uiCanvas =
      gc && gc->UICanvas ? gc->UICanvas->GetComponent<engine::Canvas>() : nullptr;
  const engine::Camera* cam = engine::Camera::Main();
  if (GameObject* first = HUDLetter(0)) BonusLetterScale = first->transform().localScale().x;
  if (const GameCard* firstCard = GetCard(0)) {
    // Chosen so that the scale at d = 1 is the card's scale times 80. With a card scale of 0.01
    // and a letter scale of 0.5 the difference is 0.3, and the letter lands at 0.8.
    BonusLetterDScale = firstCard->transform().localScale().x * 80.0f - BonusLetterScale;
  }
  for (PlacedLetter& p : placed) {
    GameObject* letter = HUDLetter(p.Which);
    GameCard* card = p.Card.Get();
    if (!letter || !card || !uiCanvas || !cam) continue;
    const auto k = static_cast<size_t>(p.Which);
    // Has to be read before the flight moves the letter, because it is also the place the letter
    // returns to.
    BonusLetterPos[k] = Vec2(letter->transform().localPosition());
    Vec2 size = uiCanvas->size();
    Vec2 pivot(0.5f);
    if (const auto* rt = uiCanvas->GetComponent<engine::RectTransform>()) {
      // A rectangle without a real size is ignored and the canvas's own size stays in use.
      if (rt->size().x > 0 && rt->size().y > 0) size = rt->size();
      pivot = rt->pivot();
    }
    // WorldToCanvasPosition measures from the canvas centre, while the letters' positions count
    // from the top-left corner, so the pivot's share of the size is added. On a 1000 x 600 canvas
    // with its pivot at 0.5 this adds (500, -300).
    const Vec2 target = WorldToCanvasPosition(*uiCanvas, *cam, card->GridToWorld(p.Square)) +
                        Vec2(size.x * pivot.x, -size.y * pivot.y);
    BonusDPos[k] = target - BonusLetterPos[k];
  }

  float d = 0.0f;
  // Lasts about one second. The pose is set before d grows, so the last one drawn is just short of
  // the square; the card's own decal then takes the letter's place.
  while (d < 1.0f) {
    for (const PlacedLetter& p : placed) {
      const auto k = static_cast<size_t>(p.Which);
      if (GameObject* letter = HUDLetter(p.Which)) {
        SetLetterPose(*letter, LetterFlightPoint(k, d), BonusLetterScale + BonusLetterDScale * d);
      }
    }
    d += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  // Until now the decal was merely noted in the card's grid to reserve the square. SetDecals waits
  // for the end of the flight so that the letter does not show on the card early.
  for (const PlacedLetter& p : placed) {
    if (GameCard* card = p.Card.Get()) {
      const auto decal = static_cast<eDecal>(static_cast<int>(eDecal::Bonus_B) + p.Which);
      card->SetDecals({decal}, true, GameCard::IndexOf(p.Square));
    }
  }
  // This also hides letters that found no square and stayed in their slots during the flight.
  for (int k = 0; k < 5; ++k) {
    if (GameObject* l = HUDLetter(k)) l->SetActive(false);
  }
  co_await engine::NextFrame();
}

// Shared by the flight out and the flight home, so a letter returns along the path it came by.
// With a turn set, d is a share of the whole path's length, which keeps the speed even across the
// three legs.
Vec2 GameCardsView::LetterFlightPoint(size_t k, float d) const {
  const Vec2 from = BonusLetterPos[k];
  const Vec2 to = from + BonusDPos[k];
  if (!BonusLetterTurn) return from + BonusDPos[k] * d;
  // The same share of the way at every moment as the straight flight, along the turns.
  const std::array<Vec2, 4> at = {from, Vec2(BonusLetterTurn->x, from.y), *BonusLetterTurn, to};
  // Example: from (100, -50) with the turn at (300, -200) to (300, -400) the legs are 200, 150 and
  // 200, in total 550. At d = 0.5 there are 275 to go; the first leg uses up 200, and the other 75
  // are half of the second, giving (300, -125).
  std::array<float, 3> leg{};
  float total = 0.0f;
  for (size_t i = 0; i < leg.size(); ++i) total += leg[i] = glm::length(at[i + 1] - at[i]);
  // A path without length has its start on its target, and going on would divide by zero.
  if (!(total > 0.0f)) return to;
  float left = std::clamp(d, 0.0f, 1.0f) * total;
  for (size_t i = 0; i < leg.size(); ++i) {
    // The second test passes over a leg of length zero, for example when the turn lies straight
    // below the slot, which would otherwise give 0 / 0.
    if (left <= leg[i] && leg[i] > 0.0f) return at[i] + (at[i + 1] - at[i]) * (left / leg[i]);
    left -= leg[i];
  }
  // Reached when rounding leaves a tiny rest after the last leg.
  return to;
}

engine::CoroutineId GameCardsView::ReverseBonusLetter(int which) {
  // The index is used unchecked in the letter arrays further on, so a wrong one stops here and 0
  // is returned without starting a sequence.
  if (which < 0 || which >= 5) return 0;
  return StartCoroutine(ReverseBonusLetterSequence(which));
}

// Relies on the slots, offsets and scales stored by SpawnBonusLettersSequence, so that has to have
// run first. The letter stays active at the end.
engine::Coroutine GameCardsView::ReverseBonusLetterSequence(int which) {
  const auto k = static_cast<size_t>(which);
  if (GameObject* letter = HUDLetter(which)) letter->SetActive(true);
  float d = 1.0f;
  while (true) {
    // Runs from 1 to 0 in half a second. Clamping at 0, with the exit test after the pose, makes
    // the last pose exactly the HUD slot at its original scale.
    d = std::max(0.0f, d - 2.0f * engine::Time::deltaTime());
    if (GameObject* letter = HUDLetter(which)) {
      SetLetterPose(*letter, LetterFlightPoint(k, d), BonusLetterScale + BonusLetterDScale * d);
    }
    co_await engine::NextFrame();
    if (d <= 0.0f) break;
  }
}

// ------------------------------------------------------------------------------------------------
// The shadow card's reveal
// ------------------------------------------------------------------------------------------------

engine::Coroutine GameCardsView::ShadowCardSequence(bool bonus) {
  // Chooses a card and a collection item, puts the item's model in front of a separate camera just
  // long enough for a picture, attaches the image to the card and then animates the image's look
  // for a second.
  CardRoundAssets* gc = Assets();
  GameObject* cam = gc ? gc->ShadowCardCam.Get() : nullptr;
  if (cam) cam->SetActive(true);
  // The model of an earlier reveal would otherwise stand in the new picture too.
  if (GameObject* old = ShadowCardObject.Get()) GameObject::Destroy(old);
  ShadowCardObject.Reset();

  Rarevu& root = Rarevu::Instance();
  RoundData& tally = root.RoundData();
  // The upper bound is exclusive, and at least 1 keeps the range from being empty when no cards
  // are dealt. GetCard then decides whether there is a card to decorate.
  const int a = engine::Random::Range(0, std::max(CardCount, 1));
  tally.ShadowCardIndex = a;
  eRoom room = CurrentRoomOrFirst();

  using Items = CollectionItemsManager;
  const Items::CollectionItemInfo* item = nullptr;
  auto& stats = root.GameData().Stats;
  if (bonus) {
    item = Items::GetBonusCollectionForRoom(room);
    if (item) tally.BonusCollectionItem = item->Item;
  } else {
    // MaxCollectionItems stands for no second-chance item waiting; only then is a random one
    // drawn.
    if (stats.SecondChanceItem == eCollectionItem::MaxCollectionItems) {
      item = Items::GetRandomCollectionItem(room, eItemAcquisitionMethod::ShadowCard);
    } else {
      item = Items::GetCollectionItem(stats.SecondChanceItem);
      // Cleared before the save, so the saved state no longer holds the item and it is offered
      // once.
      stats.SecondChanceItem = eCollectionItem::MaxCollectionItems;
      root.SaveGame(true);
      if (item) {
        // A second-chance item may come from another room than the current one, and the model's
        // scale below depends on the room. Items are numbered room by room: with 10 per room, item
        // 23 would give room 2.
        room = static_cast<eRoom>(static_cast<int>(item->Item) / Items::CollectionItemsPerRoom);
      }
    }
    if (item) tally.CollectionItem = item->Item;
  }
  // Leaving here must switch the camera off again, since it was turned on before the item was
  // known.
  if (!item) {
    engine::Log::Info("Shadow card: no collection item for room " + std::string(ToString(room)));
    if (cam) cam->SetActive(false);
    co_return;
  }

  // The model: the item's asset in the downloaded bundle when it has one and the bundle is
  // cached, else its built-in template.
  const auto itemIndex = static_cast<size_t>(item->Item);
  engine::Prefab itemPrefab;
  if (!item->Model.empty()) {
    if (auto bundle = BundleService::GetCache("bundle2"))
      itemPrefab = bundle->LoadAsset(item->Model + ".fbx");
    if (!itemPrefab) {
      engine::Log::Info("Shadow card: " + item->Model +
                        ".fbx is not in a cached bundle; built-in model shown");
    }
  }
  if (!itemPrefab && gc && itemIndex < gc->ShadowCards.size())
    itemPrefab = gc->ShadowCards[itemIndex];
  if (itemPrefab && cam) {
    GameObject* model = itemPrefab.Instantiate(&cam->transform());
    if (model) {
      model->SetName("shadow_item");
      Utils::SetLayerRecurse(*model, SHADOW_CARD_LAYER);
      engine::Transform& t = model->transform();
      t.SetLocalScale(Vec3(room == eRoom::FlybarCasino ? 0.5f : 1.0f));
      t.SetLocalPosition(Vec3(0.0f, 0.0f, 0.4f));
      t.SetLocalRotation(engine::QuatFromEuler(Vec3(20.0f, -135.0f, 10.0f)));
      ShadowCardObject = model;
    }
  }

  GameObject* image = gc ? gc->ShadowCardImage.Get() : nullptr;
  GameCard* card = GetCard(a);
  if (image && card) {
    image->SetActive(true);
    if (bonus) {
      card->SpawnBonusShadowCard(*image);
    } else {
      card->SpawnShadowCard(*image);
    }
  }
  // A negative second colour leaves "_Color2" as it is. The depths equal the loop's values at d =
  // 0: -200 / 55 for the bonus card and -18 - 200 = -218 for the other, so the image does not jump
  // when the animation starts.
  SetShadowLook(image, 1.0f, -1.0f, 1.0f, bonus ? -200.0f / 55.0f : -218.0f);

  // The camera object may be destroyed during the wait, so a handle is carried across it and not
  // the raw pointer.
  const engine::Handle<GameObject> camHandle(cam);
  co_await engine::WaitForSeconds(0.1f);
  if (GameObject* c = camHandle.Get()) c->SetActive(false);  // the image keeps the last picture

  float d = 0.0f;
  while (true) {
    d = std::min(1.0f, d + engine::Time::deltaTime());
    gc = Assets();
    // The normal card fades its first colour from 1 to 0 while the second rises to 1/3 and the
    // depth goes from -218 to -18; at d = 0.5 that is 0.5, about 0.17 and -118, with alpha 0.95.
    // The bonus card keeps its colours and just moves from about -3.64 to 0.
    const float c = bonus ? 1.0f : 1.0f - d;
    const float c2 = bonus ? 0.0f : d / 3.0f;
    const float z = bonus ? (1.0f - d) * 200.0f / -55.0f : -18.0f - (1.0f - d) * 200.0f;
    SetShadowLook(gc ? gc->ShadowCardImage.Get() : nullptr, c, c2, c * 0.5f + 0.7f, z);
    co_await engine::NextFrame();
    if (d >= 1.0f) break;
  }
}

// ------------------------------------------------------------------------------------------------
// Mega and ultra blackouts, the bonus round, clearing up
// ------------------------------------------------------------------------------------------------

engine::CoroutineId GameCardsView::MegaBlackout() { return StartCoroutine(MegaBlackoutSequence()); }

// Shows the mega banner and, while it is up, exchanges finished bottom cards with unfinished top
// cards, both on screen and in the deal order.
engine::Coroutine GameCardsView::MegaBlackoutSequence() {
  co_await engine::WaitForSeconds(1.0f);
  // Both rows are read after the first wait, so a card that finishes during that second is
  // counted.
  const std::vector<int> finished = GetFinishedCardsOnBottomRow();
  const std::vector<int> open = GetNoneFinishedCardsOnTopRow();
  CardRoundAssets* gc = Assets();
  if (gc) SetActive(gc->MegaBlackoutBingo, true);
  PlaySound(Sfx::SFX_MEGA);

  // The shorter list sets the number of swaps. With finished {5, 7, 8} and open {1, 3} the pairs
  // are 1 with 5 and 3 with 7, and card 8 stays where it is.
  const size_t pairs = std::min(finished.size(), open.size());
  if (pairs > 0) {
    std::vector<engine::Handle<GameCard>> openCards, finishedCards;
    // The start places are taken once and each frame is worked out from them, so no error builds
    // up over the half second.
    const std::vector<Vec3> openStart = GetCardPositions(open);
    const std::vector<Vec3> finishedStart = GetCardPositions(finished);
    for (size_t i = 0; i < pairs; ++i) {
      openCards.emplace_back(GetCard(open[i]));
      finishedCards.emplace_back(GetCard(finished[i]));
    }
    float d = 0.0f;
    while (d < 1.0f) {
      for (size_t i = 0; i < pairs; ++i) {
        const Vec3 delta = finishedStart[i] - openStart[i];
        // The two cards of a pair move in opposite directions along one line and meet halfway at d
        // = 0.5.
        if (GameCard* c = openCards[i].Get()) c->transform().SetPosition(openStart[i] + delta * d);
        if (GameCard* c = finishedCards[i].Get()) {
          c->transform().SetPosition(finishedStart[i] - delta * d);
        }
      }
      d += 2.0f * engine::Time::deltaTime();
      co_await engine::NextFrame();
    }
    gc = Assets();
    // Settle exactly on the swapped places, so the rows stay aligned for the rest of the round.
    for (size_t i = 0; i < pairs; ++i) {
      GameCard* o = openCards[i].Get();
      GameCard* f = finishedCards[i].Get();
      if (o) o->transform().SetPosition(finishedStart[i]);
      if (f) f->transform().SetPosition(openStart[i]);
      // The landing place has to follow the card, or it would still name the spot the card has
      // left.
      if (o && f) std::swap(o->LandingPosition, f->LandingPosition);
      // Open indices are 0 to 4 and finished ones 5 to 9, so no index occurs in two pairs and one
      // swap does not upset the next.
      SwapCards(open[i], finished[i]);
    }
  }

  co_await engine::WaitForSeconds(2.0f);
  gc = Assets();
  if (gc) SetActive(gc->MegaBlackoutBingo, false);
}

engine::CoroutineId GameCardsView::UltraBlackout() {
  return StartCoroutine(UltraBlackoutSequence());
}

// Unlike the mega blackout this moves no cards; it shows its banner for two seconds with the
// sound.
engine::Coroutine GameCardsView::UltraBlackoutSequence() {
  CardRoundAssets* gc = Assets();
  if (gc) SetActive(gc->UltraBlackoutBingo, true);
  PlaySound(Sfx::SFX_ULTRA);
  co_await engine::WaitForSeconds(2.0f);
  gc = Assets();
  if (gc) SetActive(gc->UltraBlackoutBingo, false);
  co_await engine::NextFrame();
}

// ------------------------------------------------------------------------------------------------
// Effects on every card
// ------------------------------------------------------------------------------------------------

engine::CoroutineId GameCardsView::DaubAllVisibleCards(int total_daubs, Callback done_callback) {
  return StartCoroutine(DaubAllVisibleCardsSequence(total_daubs, std::move(done_callback)));
}

engine::Coroutine GameCardsView::DaubAllVisibleCardsSequence(int total_daubs,
                                                             Callback done_callback) {
  // Input is off while the daubs are made and comes back after the last round, before the called
  // number is looked at again.
  if (CardRoundHost* host = _Host.Get()) host->SetAllowInput(false);
  for (int t = 0; t < total_daubs; ++t) {
    bool any = false;
    for (size_t i = 0; i < GameCards.size(); ++i) {
      GameCard* card = GameCards[i].Get();
      if (!card) continue;
      if (const auto square = card->GetRandomDaubIndex()) {
        DaubCard(card, *square, true, done_callback);
        any = true;
      }
    }
    // A round in which no card had a free square does not wait, so with every card full the
    // remaining rounds pass at once.
    if (any) co_await engine::WaitForSeconds(0.1f);
  }
  if (done_callback) done_callback();
  CardRoundHost* host = _Host.Get();
  if (host) host->SetAllowInput(true);
  const std::optional<int> called = host ? host->CalledNumber() : std::nullopt;
  // The effect may have daubed the last open square with the called number. Nobody could daub it
  // any more, so the next number is called right away. A value in called also means that host is
  // not null.
  if (called && !IsNumberPresentAndAvailable(*called)) {
    host->CallNextNumber();
    SetActive(host->Assets().SkipButtonBlocker, false);
  }
}

engine::CoroutineId GameCardsView::StampedeCards(Callback done_callback) {
  return StartCoroutine(StampedeSequence(std::move(done_callback)));
}

// Picks the squares first, then sends twenty buffalo from left to right; five of them may each
// daub one square as they pass its card. With buffalo starting at x = -10 and a new one about
// every 0.2 s, the whole run takes roughly six seconds.
engine::Coroutine GameCardsView::StampedeSequence(Callback done_callback) {
  // The cards in the buffalo's way: all of a small table, else the bottom row.
  const int n = static_cast<int>(GameCards.size());
  // Rounds the bottom row up: 7 cards give 7 - 4 = 3, so cards 3 to 6 are in the way, and 10 cards
  // give 5 to 9.
  const int firstCard = n < 6 ? 0 : n - (n + 1) / 2;
  std::vector<int> candidates;  // card index x 25 + square index
  for (int c = firstCard; c < n; ++c) {
    const GameCard* card = GetCard(c);
    if (!card) continue;
    for (int i = 0; i < GameCard::NUMBER_COUNT; ++i) {
      if (!card->Grid().CardNumbers[static_cast<size_t>(i)].Daubed)
        candidates.push_back(c * 25 + i);
    }
  }
  std::vector<int> daubs;
  // Drawing without putting back gives up to five different squares, which may share a card.
  // Square 7 of card 3 is stored as 82; later 82 / 25 = 3 and 82 % 25 = 7 recover them, and 7 is
  // column 2, row 1.
  while (daubs.size() < 5 && !candidates.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
    daubs.push_back(candidates[static_cast<size_t>(pick)]);
    candidates.erase(candidates.begin() + pick);
  }
  // Places in the spawn order: the buffalo at entry j makes daub j. With fewer than five daubs the
  // later ones simply run through. The numbers must stay below kStampedeBuffalo.
  static constexpr std::array<int, 5> kPerformers = {1, 4, 10, 14, 18};
  if (CardRoundAssets* gc = Assets(); !gc || !gc->BuffaloAnimPrefab) {
    engine::Log::Info("Stampede: no buffalo template, nothing runs");
    co_await engine::WaitForSeconds(0.5f);
    // The callback still comes, so a caller waiting for the end of the effect can go on.
    if (done_callback) done_callback();
    co_return;
  }
  const Vec3 start(-10.0f, -3.711f, -0.807f);

  std::vector<engine::Handle<GameObject>> buffalo;
  bool allThrough = false;
  double lastSpawn = engine::Time::time();
  while (true) {
    if (allThrough) {
      for (const auto& b : buffalo) GameObject::Destroy(b.Get());
      co_await engine::WaitForSeconds(0.5f);
      if (done_callback) done_callback();
      co_return;
    }
    const double now = engine::Time::time();
    if (now - lastSpawn > 0.2) {
      CardRoundAssets* gc = Assets();
      if (static_cast<int>(buffalo.size()) < kStampedeBuffalo && gc && gc->BuffaloAnimPrefab) {
        const float r = engine::Random::Range(-3.0f, 0.0f);
        GameObject* b = gc->BuffaloAnimPrefab.Instantiate(
            start + Vec3(0.0f, 0.0f, r), engine::QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)));
        if (b) {
          b->transform().SetLocalScale(Vec3(1.0f));
          b->SetName("buff");
        }
        // Stored even when the template gave no object. The empty handle keeps the count moving to
        // twenty and is counted as through below; otherwise the run would not end.
        buffalo.emplace_back(b);
      }
      lastSpawn = now;
    }
    const float dt = engine::Time::deltaTime();
    int through = 0;
    for (size_t i = 0; i < buffalo.size(); ++i) {
      GameObject* b = buffalo[i].Get();
      if (!b) {
        ++through;  // gone (destroyed from outside): nothing left to wait for
        continue;
      }
      const float before = b->transform().position().x;
      Vec3 p = b->transform().position();
      p.x += kStampedeSpeed * dt;
      b->transform().SetPosition(p);
      for (size_t j = 0; j < daubs.size(); ++j) {
        if (static_cast<int>(i) != kPerformers[j]) continue;
        GameCard* card = GetCard(daubs[j] / 25);
        if (!card) continue;
        const float cardX = card->transform().position().x;
        // True just in the frame in which the buffalo crosses the card's x. Moving from 0.9 to 1.1
        // past a card at 1.0 fires, and the next step from 1.1 does not. Testing the span between
        // both positions also catches the crossing in a long frame.
        if (!(before < cardX && p.x >= cardX)) continue;
        const int square = daubs[j] % 25;
        const Vec3 grid(static_cast<float>(square % 5), static_cast<float>(square / 5), 0.0f);
        // The player may have daubed it since the stampede began.
        if (!card->IsDaubed(square % 5, square / 5)) card->DaubNumber(grid, true, true, false);
        // Entries 1 and 3, the buffalo 4 and 14, kick and the other three buck. This plays even if
        // the player was quicker with the square.
        const bool kick = j % 2 == 1;
        if (auto* anim = b->GetComponentInChildren<engine::Animator>()) {
          anim->SetTrigger(kick ? "Kick" : "Buck");
        }
        PlaySound(kick ? Sfx::SFX_BUFFALLO_KICK : Sfx::SFX_BUFFALLO_BUCK);
      }
      // The count starts from zero every frame, so a buffalo beyond the finish is counted again
      // each time, and after its removal through its empty handle.
      if (p.x >= kStampedeFinishX) ++through;
      if (p.x >= kStampedeGoneX) GameObject::Destroy(b);  // counted as through from now on
    }
    // Both parts are needed: early in the run the few buffalo spawned so far could all be through
    // while others are still to come.
    allThrough =
        static_cast<int>(buffalo.size()) == kStampedeBuffalo && through == kStampedeBuffalo;
    co_await engine::NextFrame();
  }
}

engine::CoroutineId GameCardsView::PushAllDaubsRight(Callback done_callback) {
  return StartCoroutine(PushAllDaubsRightSequence(std::move(done_callback)));
}

engine::Coroutine GameCardsView::PushAllDaubsRightSequence(Callback done_callback) {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->PushAllDaubsRight();
  }
  // The end is a fixed time after the start on the cards; nothing is asked of the cards
  // themselves.
  co_await engine::WaitForSeconds(kTsunamiTime);
  if (done_callback) done_callback();
}

engine::CoroutineId GameCardsView::CoinbowAllCards(Callback done_callback) {
  return StartCoroutine(CoinbowSequence(std::move(done_callback)));
}

// Rainbows overlap, since one plays for 2 s and the next starts after 0.5 s. With four cards the
// last starts at 1.5 s and done_callback comes at 2.5 s, while that rainbow is still playing until
// 3.5 s.
engine::Coroutine GameCardsView::CoinbowSequence(Callback done_callback) {
  static constexpr float kFillAfter = 0.2f;
  for (size_t i = 0; i < GameCards.size(); ++i) {
    GameCard* card = GameCards[i].Get();
    if (!card) continue;
    // Started as a sequence of its own so that the turn to the next card does not wait for it.
    // Square (2, 2) is the middle of the 5 x 5 grid.
    StartCoroutine(CoinbowAnimSequence(card->GridToWorld(Vec3(2, 2, 0))));
    co_await engine::WaitForSeconds(kFillAfter);
    // Looked up again because the card may have gone during the wait.
    if (GameCard* c = GameCards[i].Get()) c->FillWithCoins();
    co_await engine::WaitForSeconds(kCoinbowTurnTime - kFillAfter);
  }
  co_await engine::WaitForSeconds(0.5f);
  if (done_callback) done_callback();
}

// One rainbow from the round's pool, handed back when it has played.
engine::Coroutine GameCardsView::CoinbowAnimSequence(Vec3 position) {
  // The host is remembered from the start, so the rainbow goes back to the pool it came from even
  // if the table is given another round meanwhile.
  const CardHostHandle owner = _Host;
  engine::Handle<GameObject> anim;
  if (CardRoundHost* h = owner.Get()) anim = h->Assets().CoinbowAnimsPool.Spawn(nullptr);
  if (GameObject* a = anim.Get()) {
    a->transform().SetLocalPosition(position);
    a->transform().SetLocalScale(Vec3(1.0f));
    a->SetName("puanim");
  }
  co_await engine::WaitForSeconds(kCoinbowAnimTime);
  // Nothing is handed back when the round has ended or the rainbow no longer exists.
  if (CardRoundHost* h = owner.Get(); h && anim) h->Assets().CoinbowAnimsPool.Remove(anim.Get());
}

engine::CoroutineId GameCardsView::IceAllCards(Callback done_callback) {
  return StartCoroutine(IceSequence(std::move(done_callback)));
}

engine::Coroutine GameCardsView::IceSequence(Callback done_callback) {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->IceCard();
  }
  // The ice is started on the cards together, and this wait merely times the callback.
  co_await engine::WaitForSeconds(kIceTime);
  if (done_callback) done_callback();
}

engine::CoroutineId GameCardsView::StartFireMode(Callback done_callback) {
  return StartCoroutine(FireModeSequence(std::move(done_callback)));
}

engine::Coroutine GameCardsView::FireModeSequence(Callback done_callback) {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get(); c && c->CardMode != eCardMode::Finished) c->StartFireMode();
  }
  co_await engine::WaitForSeconds(kFireModeTime);
  for (const auto& h : GameCards) {
    // Stops every card still there, whatever its mode, so one that finished during the fire time
    // does not keep the fire look.
    if (GameCard* c = h.Get()) c->StopFireMode();
  }
  if (done_callback) done_callback();
}

}  // namespace tb
