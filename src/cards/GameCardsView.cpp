/*
 * Runs the table of bingo cards: it deals them in one or two rows, passes daubs, decals and hints
 * on to them, answers questions about them and clears them away. SpawnCards fills GameCards, a
 * list of handles that the other methods walk, skipping cards that have gone. Templates, sounds
 * and the called number come from the round host, and what needs it does nothing without one.
 * Cards and bonus coins can be built ahead of time; the deal and the bonus round take those first
 * and build the rest on the spot.
 */
#include "cards/GameCardsView.h"
#include "cards/GameCardParts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cards/BingoNumberGenerator.h"
#include "cards/CardAtlas.h"
#include "cards/CardTableMine.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "catalogue/SoundIds.h"
#include "engine/Animator.h"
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
// Life and lookups
// ------------------------------------------------------------------------------------------------

GameCardsView::GameCardsView() = default;
GameCardsView::~GameCardsView() = default;

// Restores both shadow card tables and their cursors together, since a cursor means nothing
// without the table it runs through.
void GameCardsView::ResetRunTables() {
  ShadowCardRG = kShadowCardRGStart;
  ShadowCardBonusRG = kShadowCardBonusRGStart;
  ShadowCardRGIndex = kShadowCardRGIndexStart;
  ShadowCardRGBonusIndex = kShadowCardRGBonusIndexStart;
}

void GameCardsView::Awake() { EnsureAtlases(); }

// Loads the sheets that aren't loaded yet. SpawnCards calls it too, so a deal doesn't depend on
// Awake having run, and repeated calls cost two tests.
void GameCardsView::EnsureAtlases() {
  if (!CardSymbols) CardSymbols = CardAtlas::Load("BingoNumbersDetails");
  if (!FireCardSymbols) FireCardSymbols = CardAtlas::Load("FireBingoNumbersDetails");
}

// Cards already dealt get the new host here and later ones get it in SpawnCards, so the host may
// be set before or after the deal.
void GameCardsView::SetRoundHost(CardHostHandle host) {
  _Host = host;
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->SetRoundHost(_Host);
  }
}

// Null outside a round, so callers must test it. The pointer belongs to the host and shouldn't be
// kept beyond the call.
CardRoundAssets* GameCardsView::Assets() const {
  CardRoundHost* host = _Host.Get();
  return host ? &host->Assets() : nullptr;
}

void GameCardsView::PlaySound(int clip, int channel, float delay) const {
  if (CardRoundHost* host = _Host.Get()) host->PlaySound(clip, channel, delay);
}

// Null stands both for an index off the list and for a card that has been destroyed, so callers
// need a single test.
GameCard* GameCardsView::GetCard(int index) const {
  if (index < 0 || index >= static_cast<int>(GameCards.size())) return nullptr;
  return GameCards[static_cast<size_t>(index)].Get();
}

// Width over height, from the canvas if it has a size, else from the screen, else 16:9. The result
// is positive, which ComputeLayout needs for a usable scale.
float GameCardsView::CanvasAspect() const {
  Vec2 size(0.0f);
  if (const engine::Canvas* c = Canvas.Get()) size = c->size();
  if (size.x <= 0 || size.y <= 0) {
    if (engine::Engine* e = engine::Engine::TryCurrent()) size = e->ScreenSize();
  }
  if (size.x <= 0 || size.y <= 0) return 16.0f / 9.0f;
  return size.x / size.y;
}

// ------------------------------------------------------------------------------------------------
// Layout and dealing
// ------------------------------------------------------------------------------------------------

GameCardsView::Layout GameCardsView::ComputeLayout(int card_count, float aspect) {
  Layout l;
  const int n = std::max(card_count, 1);
  // Five cards or more are split over two rows, and an odd one goes to the bottom: 7 gives 3 above
  // and 4 below. A count under 1 is laid out as 1.
  if (n >= 5) {
    l.TopCount = n / 2;
    l.BottomCount = n - l.TopCount;
  } else {
    l.TopCount = n;
    l.BottomCount = 0;
  }
  const bool twoRows = l.BottomCount > 0;
  // The longer row decides the scale: at an aspect of 1.75 one card gets 1.75 / 35 = 0.05 and a
  // row of two 0.025. Two rows are capped as well, as they also need room in height.
  l.Scale = aspect / (static_cast<float>(std::max(l.TopCount, l.BottomCount)) * 35.0f);
  if (twoRows) l.Scale = std::min(l.Scale, TWO_ROW_SCALE_CAP);
  l.Pitch = l.Scale * CARD_SIZE_X;
  // The lower of two rows lies where a single row would. With a pitch of 6, one row is at 3 - 3.5
  // = -0.5; two rows are at 5.5 and -0.5.
  l.TopHeight = l.Pitch * 0.5f - 3.5f + (twoRows ? l.Pitch : 0.0f);
  l.BottomHeight = l.TopHeight - l.Pitch;
  return l;
}

// Centres each row on x 0: three cards at a pitch of 6 land at -6, 0 and 6, two at -3 and 3. The
// index runs through the top row first and then the bottom one.
Vec3 GameCardsView::Layout::Landing(int index) const {
  const bool top = index < TopCount;
  const int inRow = top ? index : index - TopCount;
  const int rowCount = top ? TopCount : BottomCount;
  const float x =
      Pitch * static_cast<float>(1 - rowCount) * 0.5f + static_cast<float>(inRow) * Pitch;
  return {x, top ? TopHeight : BottomHeight, 0.0f};
}

// The place a card is dealt at, above its landing place. Each card in a row starts 2 higher than
// the one to its left: 14, 16, 18 in the top row and 8, 10, 12 in the bottom one.
Vec3 GameCardsView::Layout::Start(int index) const {
  const bool top = index < TopCount;
  const int inRow = top ? index : index - TopCount;
  Vec3 p = Landing(index);
  p.y += (top ? 14.0f : 8.0f) + 2.0f * static_cast<float>(inRow);
  return p;
}

// Deals a table of cards at their start positions. New cards are added to the end of GameCards, so
// an earlier table must be removed with DestroyCards first.
void GameCardsView::SpawnCards(int card_count) {
  if (card_count < 1) {
    engine::Log::Info("SpawnCards: no cards to deal (" + std::to_string(card_count) + ")");
    return;
  }
  if (!CardPrefab) {
    engine::Log::Info("SpawnCards: the table has no card template");
    return;
  }
  EnsureAtlases();
  // This is the number asked for, even if a card fails to build below. SpawnGoldMine picks its
  // template by it.
  CardCount = card_count;
  const Layout layout = ComputeLayout(card_count, CanvasAspect());
  CardScale = layout.Scale;

  engine::Transform* holder = CardsHolder ? &CardsHolder->transform() : nullptr;
  // Counts the prebuilt handles used so far, including those whose object has gone, so that the
  // erase at the end drops both kinds.
  size_t prebuilt = 0;
  for (int i = 0; i < card_count; ++i) {
    GameObject* obj = nullptr;
    while (!obj && prebuilt < _PrebuiltCards.size()) obj = _PrebuiltCards[prebuilt++].Get();
    if (obj) {
      // A prebuilt card leaves the inactive shelf here. Its position and scale are set afresh
      // below, as for a new one.
      obj->transform().SetParent(holder, false);
    } else {
      obj = CardPrefab.Instantiate(holder);
    }
    if (!obj) continue;
    obj->SetName("card" + std::to_string(i));
    obj->transform().SetLocalPosition(layout.Start(i));
    obj->transform().SetLocalScale(Vec3(layout.Scale));
    GameCard* card = obj->GetComponent<GameCard>();
    if (!card) card = obj->GetComponentInChildren<GameCard>(true);
    if (!card) {
      engine::Log::Info("SpawnCards: the card template has no card");
      GameObject::Destroy(obj);
      continue;
    }
    // Host, table and landing place are set before Init and the first daub, so the card is fully
    // connected when those run.
    card->SetRoundHost(_Host);
    card->SetGameCardsView(this);
    card->LandingPosition = layout.Landing(i);
    card->Init(CardSymbols, FireCardSymbols, BingoNumberGenerator::GenerateCardNumbers());
    // The middle square is daubed from the start, without XP. This has to follow Init, which gives
    // the card its numbers.
    DaubCard(card, Vec3(2, 2, 0), false);
    GameCards.emplace_back(card);
  }
  // Just the used part of the list goes; cards left over stay on the shelf for the next deal.
  _PrebuiltCards.erase(_PrebuiltCards.begin(),
                       _PrebuiltCards.begin() + static_cast<std::ptrdiff_t>(prebuilt));
}

// Builds cards ahead of the deal so that SpawnCards has less to do. Each call adds count more to
// those already waiting.
void GameCardsView::PrebuildCards(int count) {
  if (!CardPrefab || count < 1) return;
  if (!_PrebuiltCardsHolder) {
    // The shelf is inactive, so the cards waiting under it aren't shown. It is made once and used
    // again by later calls.
    GameObject* shelf = GameObject::Create("PrebuiltCards");
    shelf->SetActive(false);
    // A card takes its layer from its parent when it is built.
    if (CardsHolder) shelf->SetLayer(CardsHolder->layer());
    _PrebuiltCardsHolder = shelf;
  }
  engine::Transform* shelf = &_PrebuiltCardsHolder->transform();
  for (int i = 0; i < count; ++i) {
    GameObject* obj = CardPrefab.Instantiate(shelf);
    if (!obj) continue;
    // The numbers' mesh and its room, which the deal would make, and room for a decal a
    // square (the decals' mesh and renderer still come with the first decal).
    if (auto* card = obj->GetComponent<GameCard>()) {
      if (QuadBatch* numbers = card->NumbersBatch.Get()) numbers->Alloc(GameCard::NUMBER_COUNT);
      if (QuadBatch* decals = card->DecalsBatch.Get()) decals->Reserve(GameCard::NUMBER_COUNT);
    }
    _PrebuiltCards.emplace_back(obj);
  }
}

// Swaps two places in the list, not on the screen: the cards keep their positions, while lookups
// by index see them exchanged.
void GameCardsView::SwapCards(int first, int second) {
  const int n = static_cast<int>(GameCards.size());
  if (first < 0 || second < 0 || first >= n || second >= n) return;
  std::swap(GameCards[static_cast<size_t>(first)], GameCards[static_cast<size_t>(second)]);
}

// Returns indices into GameCards, not cards. The top row is taken as places 0 to 4; places without
// a card are skipped, so a shorter table just gives a shorter list.
std::vector<int> GameCardsView::GetNoneFinishedCardsOnTopRow() const {
  std::vector<int> out;
  for (int i = 0; i < kMegaRow; ++i) {
    if (const GameCard* c = GetCard(i); c && c->CardMode != eCardMode::Finished) out.push_back(i);
  }
  return out;
}

// The counterpart for places 5 to 9, this time with the finished cards.
std::vector<int> GameCardsView::GetFinishedCardsOnBottomRow() const {
  std::vector<int> out;
  for (int i = kMegaRow; i < 2 * kMegaRow; ++i) {
    if (const GameCard* c = GetCard(i); c && c->CardMode == eCardMode::Finished) out.push_back(i);
  }
  return out;
}

// The result has one entry for each index, in the same order, so the two lists can be read in
// pairs. A missing card gives the origin to keep that match.
std::vector<Vec3> GameCardsView::GetCardPositions(const std::vector<int>& indices) const {
  std::vector<Vec3> out;
  out.reserve(indices.size());
  for (int i : indices) {
    const GameCard* c = GetCard(i);
    out.push_back(c ? c->transform().position() : Vec3(0.0f));
  }
  return out;
}

// The mean position of the cards that still exist, or the origin when there are none, which avoids
// dividing by zero.
Vec3 GameCardsView::CalculateCentre() const {
  Vec3 sum(0.0f);
  int count = 0;
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get()) {
      sum += c->transform().position();
      ++count;
    }
  }
  return count > 0 ? sum / static_cast<float>(count) : Vec3(0.0f);
}

// Converts a world position to canvas units counted from the canvas's centre. Viewport (0.5, 0.5)
// becomes (0, 0), and on a canvas 1920 wide the right edge becomes 1920 - 960 = 960.
Vec2 GameCardsView::WorldToCanvasPosition(const engine::Canvas& canvas,
                                          const engine::Camera& camera, const Vec3& position) {
  const Vec3 v = camera.WorldToViewportPoint(position);
  Vec2 size = canvas.size();
  // The size of the canvas's rectangle is preferred, and the canvas's own size is used when that
  // one is empty.
  if (const auto* rt = canvas.GetComponent<engine::RectTransform>()) {
    const Vec2 s = rt->size();
    if (s.x > 0 && s.y > 0) size = s;
  }
  return {v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f};
}

// ------------------------------------------------------------------------------------------------
// Decorations
// ------------------------------------------------------------------------------------------------

GameObject* GameCardsView::HUDLetter(int which) {
  CardRoundAssets* gc = Assets();
  if (!gc || which < 0 || which >= static_cast<int>(gc->HUDBonusLetters.size())) return nullptr;
  return gc->HUDBonusLetters[static_cast<size_t>(which)].Get();
}

void GameCardsView::SetLetterPose(GameObject& letter, Vec2 position, float scale) {
  engine::Transform& t = letter.transform();
  // The letter keeps its depth, so a change of pose doesn't alter what it is drawn in front of.
  const float z = t.localPosition().z;
  t.SetLocalPosition(Vec3(position, z));
  t.SetLocalScale(Vec3(scale));
}

void GameCardsView::AddDecals(const std::vector<eDecal>& decals) {
  for (const auto& h : GameCards) {
    // The -1 makes each card choose its own random squares, so the same list lands differently on
    // each card.
    if (GameCard* c = h.Get()) c->SetDecals(decals, true, -1);
  }
}

// Each card draws its own count from the room's range.
void GameCardsView::SpawnCoins() {
  const eRoom room = CurrentRoomOrFirst();
  for (const auto& h : GameCards) {
    GameCard* c = h.Get();
    if (!c) continue;
    // A negative count would become an enormous vector size in the cast below, so it is held at 0.
    const int n = std::max(0, RoomsManager::GetCoinsDropPerCardInRoom(room));
    c->SetDecals(std::vector<eDecal>(static_cast<size_t>(n), eDecal::Coin), true, -1);
  }
  PlaySound(Sfx::SFX_COIN_SQUARE_DROP);
}

void GameCardsView::SpawnChests() {
  const eRoom room = CurrentRoomOrFirst();
  for (const auto& h : GameCards) {
    GameCard* c = h.Get();
    if (!c) continue;
    // As with the coins, a negative count is held at 0 before the cast.
    const int n = std::max(0, RoomsManager::GetChestsDropPerCardInRoom(room));
    c->SetDecals(std::vector<eDecal>(static_cast<size_t>(n), eDecal::Chest), true, -1);
  }
  PlaySound(Sfx::SFX_CHEST_DROP, -1, 1.0f);
}

void GameCardsView::SpawnStars() {
  const int n = static_cast<int>(GameCards.size());
  const int k = StarCardCount(n);
  std::vector<int> chosen;
  for (int i = 0; i < n; ++i) chosen.push_back(i);
  // Starting from all cards, random ones are struck out until k remain, so no card can be chosen
  // twice: 4 cards with k 2 take two removals. If k is n or more, every card gets a star.
  while (static_cast<int>(chosen.size()) > k) {
    chosen.erase(chosen.begin() + engine::Random::Range(0, static_cast<int>(chosen.size())));
  }
  for (int i : chosen) {
    if (GameCard* c = GetCard(i)) c->SetDecals({eDecal::Star}, true, -1);
  }
  PlaySound(Sfx::SFX_SUPERSTAR);
}

// ------------------------------------------------------------------------------------------------
// The shadow card
// ------------------------------------------------------------------------------------------------

void GameCardsView::SpawnShadowCard(bool bonus) {
  // The cursor moves on at each call, also when the card would come anyway, and wraps to 0 after
  // kRunTableSize entries.
  int entry = 0;
  if (bonus) {
    entry = ShadowCardBonusRG[static_cast<size_t>(ShadowCardRGBonusIndex)];
    ShadowCardRGBonusIndex = (ShadowCardRGBonusIndex + 1) % kRunTableSize;
  } else {
    entry = ShadowCardRG[static_cast<size_t>(ShadowCardRGIndex)];
    ShadowCardRGIndex = (ShadowCardRGIndex + 1) % kRunTableSize;
  }
  // MaxCollectionItems serves as "no item" here; with another value the shadow card comes whatever
  // the table says.
  const bool secondChance =
      Rarevu::Instance().GameData().Stats.SecondChanceItem != eCollectionItem::MaxCollectionItems;
  if (entry == 1 || secondChance) StartCoroutine(ShadowCardSequence(bonus));
}

void GameCardsView::SetShadowLook(GameObject* image, float colour, float colour2, float alpha,
                                  float z) {
  if (!image) return;
  if (auto* renderer = image->GetComponent<engine::MeshRenderer>()) {
    engine::Material& m = renderer->material();
    m.SetColor("_Color", engine::Color(colour, colour, colour, 1.0f));
    // A negative colour2 means the second colour is left as it is.
    if (colour2 >= 0.0f) m.SetColor("_Color2", engine::Color(colour2, colour2, colour2, 1.0f));
    m.SetFloat("_Alpha", alpha);
  }
  // The depth is set even when the image has no renderer; x and y are kept.
  Vec3 p = image->transform().localPosition();
  p.z = z;
  image->transform().SetLocalPosition(p);
}

// Besides answering, this sets ShadowCardWon in the round's tally when the card is finished, so
// calling it has an effect. A negative index means there was no shadow card.
bool GameCardsView::WasShadowCardBlackedOut() {
  RoundData& tally = Tally();
  if (tally.ShadowCardIndex < 0) return false;
  const GameCard* card = GetCard(tally.ShadowCardIndex);
  if (!card || card->CardMode != eCardMode::Finished) return false;
  tally.ShadowCardWon = true;
  return true;
}

// ------------------------------------------------------------------------------------------------
// Daubing and queries
// ------------------------------------------------------------------------------------------------

void GameCardsView::DaubCard(GameCard* card, const Vec3& grid_pos, bool award_xp,
                             Callback done_callback) {
  // The callback runs before this returns, not after an animation. With a null card it isn't
  // called at all.
  if (!card) return;
  PlaySound(Sfx::SFX_DAUB, Sfx::CHANNEL_DUAB);
  card->DaubNumber(grid_pos, award_xp, true, false);
  if (done_callback) done_callback();
}

void GameCardsView::DaubAllNumbers(int which) {
  if (GameCard* c = GetCard(which)) c->DaubAllAvailableNumbers(false);
}

bool GameCardsView::IsNumberPresentAndAvailable(int number) const {
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->IsNumberPresentAndAvailable(number)) return true;
  }
  return false;
}

bool GameCardsView::AreAnyCardsLocked() const {
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->Locked) return true;
  }
  return false;
}

// Cards that have gone are passed over, so an empty table counts as finished. Callers that need a
// real table must check that themselves.
bool GameCardsView::AreAllCardsFinished() const {
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->CardMode != eCardMode::Finished) return false;
  }
  return true;
}

int GameCardsView::CountCardsFinished() const {
  int n = 0;
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->CardMode == eCardMode::Finished) ++n;
  }
  return n;
}

// Counts cards with at least min bingos: a card with three is counted for a min of 1, 2 and 3.
int GameCardsView::CountMinBingos(int min) const {
  int n = 0;
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->BingoCount >= min) ++n;
  }
  return n;
}

// Gathers the cards that aren't full and then draws one, so each has the same chance. Null when
// there is no such card.
GameCard* GameCardsView::GetRandomNoneFullCard() const {
  std::vector<GameCard*> open;
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get(); c && !c->IsCardFull()) open.push_back(c);
  }
  if (open.empty()) return nullptr;
  return open[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
}

void GameCardsView::ShowDaubHints() {
  // Without a round or a called number, the hints stay as they are.
  const std::optional<int> called = _Host ? _Host->CalledNumber() : std::nullopt;
  if (!called) return;
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->ShowDaubHint(*called);
  }
}

void GameCardsView::HideDaubHints() {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->HideDaubHint();
  }
}

bool GameCardsView::AreDaubHintsVisible() const {
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->IsDaubHintVisible()) return true;
  }
  return false;
}

// Lists the undaubed squares as card-column-row-number: "0-3-1-42, " is number 42 on card 0,
// column 3, row 1. Each entry ends in a comma and a space, the last one too. Empty when no round
// is in play.
std::string GameCardsView::TestDaubs() {
  if (!_Host || !_Host->InPlay()) return {};
  std::string out;
  for (size_t i = 0; i < GameCards.size(); ++i) {
    const GameCard* c = GameCards[i].Get();
    if (!c) continue;
    for (int y = 0; y < GameCard::NUMBER_COUNT_Y; ++y) {
      for (int x = 0; x < GameCard::NUMBER_COUNT_X; ++x) {
        const auto& sq = c->At(x, y);
        if (sq.Daubed) continue;
        out += std::to_string(i) + "-" + std::to_string(x) + "-" + std::to_string(y) + "-" +
               std::to_string(sq.Number) + ", ";
      }
    }
  }
  return out;
}

// ------------------------------------------------------------------------------------------------
// The bonus round, clearing up
// ------------------------------------------------------------------------------------------------

void GameCardsView::PrebuildBonusCoins(int count) {
  CardRoundHost* host = _Host.Get();
  if (!host || !host->InBonusRound() || !host->Assets().BonusRoundCoinPrefab) return;
  size_t daubed = 0;
  for (const auto& h : GameCards) {
    const GameCard* c = h.Get();
    if (!c) continue;
    for (int y = 0; y < GameCard::NUMBER_COUNT_Y; ++y) {
      for (int x = 0; x < GameCard::NUMBER_COUNT_X; ++x) daubed += c->IsDaubed(x, y) ? 1 : 0;
    }
  }
  for (int i = 0; i < count && _PrebuiltBonusCoins.size() < daubed; ++i) {
    GameObject* coin = host->Assets().BonusRoundCoinPrefab.Instantiate();
    if (!coin) return;
    // The coin stays inactive until StartBonusRound puts it on its square.
    coin->SetActive(false);
    _PrebuiltBonusCoins.emplace_back(coin);
  }
}

// Puts a coin on each daubed square of each card and hands it to the host. Without a host, a bonus
// round or a coin template, nothing happens and the prebuilt coins are kept.
void GameCardsView::StartBonusRound() {
  CardRoundHost* host = _Host.Get();
  if (!host || !host->InBonusRound() || !host->Assets().BonusRoundCoinPrefab) return;
  CardRoundAssets* gc = &host->Assets();
  size_t prebuilt = 0;
  for (const auto& h : GameCards) {
    GameCard* c = h.Get();
    if (!c) continue;
    for (int y = 0; y < GameCard::NUMBER_COUNT_Y; ++y) {
      for (int x = 0; x < GameCard::NUMBER_COUNT_X; ++x) {
        if (!c->IsDaubed(x, y)) continue;
        GameObject* coin = nullptr;
        // Prebuilt coins that were destroyed in the meantime are passed over; when the list runs
        // out, a new coin is built.
        while (!coin && prebuilt < _PrebuiltBonusCoins.size()) {
          coin = _PrebuiltBonusCoins[prebuilt++].Get();
        }
        if (coin) {
          coin->SetActive(true);
        } else {
          coin = gc->BonusRoundCoinPrefab.Instantiate();
        }
        if (!coin) continue;
        host->AddBonusRoundCoin(coin);
        coin->transform().SetPosition(
            c->GridToWorld(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f)));
        coin->transform().SetLocalScale(Vec3(0.02f));
        coin->SetName("bonus_coin");
      }
    }
  }
  // Coins built for squares no longer daubed are never used.
  for (size_t i = prebuilt; i < _PrebuiltBonusCoins.size(); ++i) {
    GameObject::Destroy(_PrebuiltBonusCoins[i].Get());
  }
  // The coins in use have been handed to the host and the spare ones destroyed, so no handle may
  // stay here for a later round.
  _PrebuiltBonusCoins.clear();
}

// ------------------------------------------------------------------------------------------------
// The gold mine
// ------------------------------------------------------------------------------------------------

CardTableMine* GameCardsView::GetGoldMineController() const {
  const GameObject* mine = GoldMine.Get();
  return mine ? mine->GetComponent<CardTableMine>() : nullptr;
}

void GameCardsView::SpawnGoldMine() {
  // Removing the old mine also moves the cards back, so they are in their normal place when the
  // centre is worked out below.
  if (GoldMine) DestroyGoldMine();
  CardRoundAssets* gc = Assets();
  // The templates begin with a table of three cards: 3 uses entry 0 and 4 entry 1. For a count
  // without a template the cards stay where they are.
  const int index = CardCount - 3;
  if (!gc || index < 0 || index >= static_cast<int>(gc->GoldMinePrefabs.size()) ||
      !gc->GoldMinePrefabs[static_cast<size_t>(index)]) {
    engine::Log::Info("Gold mine: no mine template for " + std::to_string(CardCount) + " cards");
    return;
  }
  // The mine grows with the cards and its offset with it: at half of kGoldMineCardScale, it is
  // half as large and sits half of kGoldMineDrop below the centre.
  const float s = CardScale / kGoldMineCardScale;
  // The centre has to be taken before SetCardsAside, which changes the cards' depth.
  const Vec3 at = CalculateCentre() - Vec3(0.0f, s * kGoldMineDrop, 0.0f);
  GameObject* mine = gc->GoldMinePrefabs[static_cast<size_t>(index)].Instantiate(nullptr);
  if (!mine) return;
  mine->transform().SetPosition(at);
  mine->transform().SetLocalScale(Vec3(s));
  mine->SetName("gold_mine");
  GoldMine = mine;
  // The cards move away last, once the mine exists, so a failed build leaves the table in view.
  SetCardsAside(true);
}

void GameCardsView::DestroyGoldMine() {
  // The controller is stopped while its object still exists; after the Destroy it could no longer
  // be reached.
  if (CardTableMine* mine = GetGoldMineController()) mine->Stop();
  GameObject::Destroy(GoldMine.Get());
  GoldMine.Reset();
  SetCardsAside(false);
}

// Moving the holder keeps the cards' world positions and landing positions in step (nothing
// compares them once the cards have landed) and leaves every card sequence running.
void GameCardsView::SetCardsAside(bool aside) {
  // The shift is relative, so a repeated call would push the cards further each time. The flag
  // lets each change through once.
  if (aside == _CardsAside) return;
  _CardsAside = aside;
  GameObject* holder = CardsHolder.Get();
  if (!holder) return;
  // The same depth is added and later taken away, so x, y and whatever depth the holder had are
  // kept.
  const Vec3 offset(0.0f, 0.0f, aside ? kCardsAsideDepth : -kCardsAsideDepth);
  holder->transform().SetLocalPosition(holder->transform().localPosition() + offset);
}

// Removes the dealt cards and empties the list, so the next SpawnCards starts again at index 0.
// Prebuilt cards aren't in this list and stay on their shelf.
void GameCardsView::DestroyCards() {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) GameObject::Destroy(&c->gameObject());
  }
  GameCards.clear();
}

}  // namespace tb
