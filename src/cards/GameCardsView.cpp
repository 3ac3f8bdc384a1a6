#include "cards/GameCardsView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cards/BingoNumberGenerator.h"
#include "cards/CardAtlas.h"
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

namespace {

constexpr int kMegaRow = 5;  // a mega blackout swaps between cards 0..4 and 5..9

eRoom CurrentRoom() {
  if (Rarevu* root = Rarevu::TryInstance()) return root->CurrentRoom;
  return static_cast<eRoom>(0);
}

RoundData& Tally() { return Rarevu::Instance().RoundData(); }

using Sfx = SoundIds;

void SetActive(const engine::Handle<GameObject>& obj, bool active) {
  if (GameObject* o = obj.Get()) o->SetActive(active);
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Life and lookups
// ------------------------------------------------------------------------------------------------

GameCardsView::GameCardsView() = default;
GameCardsView::~GameCardsView() = default;

void GameCardsView::ResetRunTables() {
  ShadowCardRG = kShadowCardRGStart;
  ShadowCardBonusRG = kShadowCardBonusRGStart;
  ShadowCardRGIndex = kShadowCardRGIndexStart;
  ShadowCardRGBonusIndex = kShadowCardRGBonusIndexStart;
}

void GameCardsView::Awake() { EnsureAtlases(); }

void GameCardsView::EnsureAtlases() {
  if (!CardSymbols) CardSymbols = CardAtlas::Load("BingoNumbersDetails");
  if (!FireCardSymbols) FireCardSymbols = CardAtlas::Load("FireBingoNumbersDetails");
}

void GameCardsView::SetRoundHost(CardHostHandle host) {
  _Host = host;
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->SetRoundHost(_Host);
  }
}

CardRoundAssets* GameCardsView::Assets() const {
  CardRoundHost* host = _Host.Get();
  return host ? &host->Assets() : nullptr;
}

void GameCardsView::PlaySound(int clip, int channel, float delay) const {
  if (CardRoundHost* host = _Host.Get()) host->PlaySound(clip, channel, delay);
}

GameCard* GameCardsView::GetCard(int index) const {
  if (index < 0 || index >= static_cast<int>(GameCards.size())) return nullptr;
  return GameCards[static_cast<size_t>(index)].Get();
}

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
  if (n >= 5) {
    l.TopCount = n / 2;
    l.BottomCount = n - l.TopCount;
  } else {
    l.TopCount = n;
    l.BottomCount = 0;
  }
  const bool twoRows = l.BottomCount > 0;
  l.Scale = aspect / (static_cast<float>(std::max(l.TopCount, l.BottomCount)) * 35.0f);
  if (twoRows) l.Scale = std::min(l.Scale, TWO_ROW_SCALE_CAP);
  l.Pitch = l.Scale * CARD_SIZE_X;
  l.TopHeight = l.Pitch * 0.5f - 3.5f + (twoRows ? l.Pitch : 0.0f);
  l.BottomHeight = l.TopHeight - l.Pitch;
  return l;
}

Vec3 GameCardsView::Layout::Landing(int index) const {
  const bool top = index < TopCount;
  const int inRow = top ? index : index - TopCount;
  const int rowCount = top ? TopCount : BottomCount;
  const float x =
      Pitch * static_cast<float>(1 - rowCount) * 0.5f + static_cast<float>(inRow) * Pitch;
  return {x, top ? TopHeight : BottomHeight, 0.0f};
}

Vec3 GameCardsView::Layout::Start(int index) const {
  const bool top = index < TopCount;
  const int inRow = top ? index : index - TopCount;
  Vec3 p = Landing(index);
  p.y += (top ? 14.0f : 8.0f) + 2.0f * static_cast<float>(inRow);
  return p;
}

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
  CardCount = card_count;
  const Layout layout = ComputeLayout(card_count, CanvasAspect());
  CardScale = layout.Scale;

  engine::Transform* holder = CardsHolder ? &CardsHolder->transform() : nullptr;
  for (int i = 0; i < card_count; ++i) {
    GameObject* obj = CardPrefab.Instantiate(holder);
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
    card->SetRoundHost(_Host);
    card->SetGameCardsView(this);
    card->LandingPosition = layout.Landing(i);
    card->Init(CardSymbols, FireCardSymbols, BingoNumberGenerator::GenerateCardNumbers());
    DaubCard(card, Vec3(2, 2, 0), false);
    GameCards.emplace_back(card);
  }
}

void GameCardsView::SwapCards(int first, int second) {
  const int n = static_cast<int>(GameCards.size());
  if (first < 0 || second < 0 || first >= n || second >= n) return;
  std::swap(GameCards[static_cast<size_t>(first)], GameCards[static_cast<size_t>(second)]);
}

std::vector<int> GameCardsView::GetNoneFinishedCardsOnTopRow() const {
  std::vector<int> out;
  for (int i = 0; i < kMegaRow; ++i) {
    if (const GameCard* c = GetCard(i); c && c->CardMode != eCardMode::Finished) out.push_back(i);
  }
  return out;
}

std::vector<int> GameCardsView::GetFinishedCardsOnBottomRow() const {
  std::vector<int> out;
  for (int i = kMegaRow; i < 2 * kMegaRow; ++i) {
    if (const GameCard* c = GetCard(i); c && c->CardMode == eCardMode::Finished) out.push_back(i);
  }
  return out;
}

std::vector<Vec3> GameCardsView::GetCardPositions(const std::vector<int>& indices) const {
  std::vector<Vec3> out;
  out.reserve(indices.size());
  for (int i : indices) {
    const GameCard* c = GetCard(i);
    out.push_back(c ? c->transform().position() : Vec3(0.0f));
  }
  return out;
}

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

Vec2 GameCardsView::WorldToCanvasPosition(const engine::Canvas& canvas,
                                          const engine::Camera& camera, const Vec3& position) {
  const Vec3 v = camera.WorldToViewportPoint(position);
  Vec2 size = canvas.size();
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
  const float z = t.localPosition().z;
  t.SetLocalPosition(Vec3(position, z));
  t.SetLocalScale(Vec3(scale));
}

engine::CoroutineId GameCardsView::SpawnBonusLetters() {
  return StartCoroutine(SpawnBonusLettersSequence());
}

engine::Coroutine GameCardsView::SpawnBonusLettersSequence() {
  for (int k = 0; k < 5; ++k) {
    if (GameObject* l = HUDLetter(k)) l->SetActive(true);
  }

  std::vector<PlacedLetter> placed;
  const int cards = static_cast<int>(GameCards.size());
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
    BonusLetterDScale = firstCard->transform().localScale().x * 80.0f - BonusLetterScale;
  }
  for (PlacedLetter& p : placed) {
    GameObject* letter = HUDLetter(p.Which);
    GameCard* card = p.Card.Get();
    if (!letter || !card || !uiCanvas || !cam) continue;
    const auto k = static_cast<size_t>(p.Which);
    BonusLetterPos[k] = Vec2(letter->transform().localPosition());
    Vec2 size = uiCanvas->size();
    Vec2 pivot(0.5f);
    if (const auto* rt = uiCanvas->GetComponent<engine::RectTransform>()) {
      if (rt->size().x > 0 && rt->size().y > 0) size = rt->size();
      pivot = rt->pivot();
    }
    const Vec2 target = WorldToCanvasPosition(*uiCanvas, *cam, card->GridToWorld(p.Square)) +
                        Vec2(size.x * pivot.x, -size.y * pivot.y);
    BonusDPos[k] = target - BonusLetterPos[k];
  }

  float d = 0.0f;
  while (d < 1.0f) {
    for (const PlacedLetter& p : placed) {
      const auto k = static_cast<size_t>(p.Which);
      if (GameObject* letter = HUDLetter(p.Which)) {
        SetLetterPose(*letter, BonusLetterPos[k] + BonusDPos[k] * d,
                      BonusLetterScale + BonusLetterDScale * d);
      }
    }
    d += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  for (const PlacedLetter& p : placed) {
    if (GameCard* card = p.Card.Get()) {
      const auto decal = static_cast<eDecal>(static_cast<int>(eDecal::Bonus_B) + p.Which);
      card->SetDecals({decal}, true, GameCard::IndexOf(p.Square));
    }
  }
  for (int k = 0; k < 5; ++k) {
    if (GameObject* l = HUDLetter(k)) l->SetActive(false);
  }
  co_await engine::NextFrame();
}

engine::CoroutineId GameCardsView::ReverseBonusLetter(int which) {
  if (which < 0 || which >= 5) return 0;
  return StartCoroutine(ReverseBonusLetterSequence(which));
}

engine::Coroutine GameCardsView::ReverseBonusLetterSequence(int which) {
  const auto k = static_cast<size_t>(which);
  if (GameObject* letter = HUDLetter(which)) letter->SetActive(true);
  float d = 1.0f;
  while (true) {
    d = std::max(0.0f, d - 2.0f * engine::Time::deltaTime());
    if (GameObject* letter = HUDLetter(which)) {
      SetLetterPose(*letter, BonusLetterPos[k] + BonusDPos[k] * d,
                    BonusLetterScale + BonusLetterDScale * d);
    }
    co_await engine::NextFrame();
    if (d <= 0.0f) break;
  }
}

void GameCardsView::AddDecals(const std::vector<eDecal>& decals) {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) c->SetDecals(decals, true, -1);
  }
}

void GameCardsView::SpawnCoins() {
  const int n = std::max(0, RoomsManager::GetCoinsDropPerCardInRoom(CurrentRoom()));
  AddDecals(std::vector<eDecal>(static_cast<size_t>(n), eDecal::Coin));
  PlaySound(Sfx::SFX_COIN_SQUARE_DROP);
}

void GameCardsView::SpawnChests() {
  const int n = std::max(0, RoomsManager::GetChestsDropPerCardInRoom(CurrentRoom()));
  AddDecals(std::vector<eDecal>(static_cast<size_t>(n), eDecal::Chest));
  PlaySound(Sfx::SFX_CHEST_DROP, -1, 1.0f);
}

void GameCardsView::SpawnStars() {
  const int n = static_cast<int>(GameCards.size());
  const int k = n <= 7 ? 1 : (n == 8 ? 2 : 4);
  std::vector<int> chosen;
  for (int i = 0; i < n; ++i) chosen.push_back(i);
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
  int entry = 0;
  if (bonus) {
    entry = ShadowCardBonusRG[static_cast<size_t>(ShadowCardRGBonusIndex)];
    ShadowCardRGBonusIndex = (ShadowCardRGBonusIndex + 1) % kRunTableSize;
  } else {
    entry = ShadowCardRG[static_cast<size_t>(ShadowCardRGIndex)];
    ShadowCardRGIndex = (ShadowCardRGIndex + 1) % kRunTableSize;
  }
  const bool secondChance =
      Rarevu::Instance().GameData().Stats.SecondChanceItem != eCollectionItem::MaxCollectionItems;
  if (entry == 1 || secondChance) StartCoroutine(ShadowCardSequence(bonus));
}

engine::Coroutine GameCardsView::ShadowCardSequence(bool bonus) {
  CardRoundAssets* gc = Assets();
  GameObject* cam = gc ? gc->ShadowCardCam.Get() : nullptr;
  if (cam) cam->SetActive(true);
  if (GameObject* old = ShadowCardObject.Get()) GameObject::Destroy(old);
  ShadowCardObject.Reset();

  Rarevu& root = Rarevu::Instance();
  RoundData& tally = root.RoundData();
  const int a = engine::Random::Range(0, std::max(CardCount, 1));
  tally.ShadowCardIndex = a;
  eRoom room = CurrentRoom();

  using Items = CollectionItemsManager;
  const Items::CollectionItemInfo* item = nullptr;
  auto& stats = root.GameData().Stats;
  if (bonus) {
    item = Items::GetBonusCollectionForRoom(room);
    if (item) tally.BonusCollectionItem = item->Item;
  } else {
    if (stats.SecondChanceItem == eCollectionItem::MaxCollectionItems) {
      item = Items::GetRandomCollectionItem(room, eItemAcquisitionMethod::ShadowCard);
    } else {
      item = Items::GetCollectionItem(stats.SecondChanceItem);
      stats.SecondChanceItem = eCollectionItem::MaxCollectionItems;
      root.SaveGame(true);
      if (item) {
        room = static_cast<eRoom>(static_cast<int>(item->Item) / Items::CollectionItemsPerRoom);
      }
    }
    if (item) tally.CollectionItem = item->Item;
  }
  if (!item) {
    engine::Log::Info("Shadow card: no collection item for room " + std::string(ToString(room)));
    if (cam) cam->SetActive(false);
    co_return;
  }

  // The model: the built-in template of the item. Items whose model lives in the downloaded
  // bundle use their built-in stand-in until the bundle service provides the asset.
  const auto itemIndex = static_cast<size_t>(item->Item);
  if (gc && itemIndex < gc->ShadowCards.size() && gc->ShadowCards[itemIndex] && cam) {
    if (!item->Model.empty()) {
      engine::Log::Info("Shadow card: " + item->Model + ".fbx shown with its built-in model");
    }
    GameObject* model = gc->ShadowCards[itemIndex].Instantiate(&cam->transform());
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
  SetShadowLook(image, 1.0f, -1.0f, 1.0f, bonus ? -200.0f / 55.0f : -218.0f);

  const engine::Handle<GameObject> camHandle(cam);
  co_await engine::WaitForSeconds(0.1f);
  if (GameObject* c = camHandle.Get()) c->SetActive(false);  // the image keeps the last picture

  float d = 0.0f;
  while (true) {
    d = std::min(1.0f, d + engine::Time::deltaTime());
    gc = Assets();
    const float c = bonus ? 1.0f : 1.0f - d;
    const float c2 = bonus ? 0.0f : d / 3.0f;
    const float z = bonus ? (1.0f - d) * 200.0f / -55.0f : -18.0f - (1.0f - d) * 200.0f;
    SetShadowLook(gc ? gc->ShadowCardImage.Get() : nullptr, c, c2, c * 0.5f + 0.7f, z);
    co_await engine::NextFrame();
    if (d >= 1.0f) break;
  }
}

void GameCardsView::SetShadowLook(GameObject* image, float colour, float colour2, float alpha,
                                  float z) {
  if (!image) return;
  if (auto* renderer = image->GetComponent<engine::MeshRenderer>()) {
    engine::Material& m = renderer->material();
    m.SetColor("_Color", engine::Color(colour, colour, colour, 1.0f));
    if (colour2 >= 0.0f) m.SetColor("_Color2", engine::Color(colour2, colour2, colour2, 1.0f));
    m.SetFloat("_Alpha", alpha);
  }
  Vec3 p = image->transform().localPosition();
  p.z = z;
  image->transform().SetLocalPosition(p);
}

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

int GameCardsView::CountMinBingos(int min) const {
  int n = 0;
  for (const auto& h : GameCards) {
    if (const GameCard* c = h.Get(); c && c->BingoCount >= min) ++n;
  }
  return n;
}

GameCard* GameCardsView::GetRandomNoneFullCard() const {
  std::vector<GameCard*> open;
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get(); c && !c->IsCardFull()) open.push_back(c);
  }
  if (open.empty()) return nullptr;
  return open[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
}

void GameCardsView::ShowDaubHints() {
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
// Mega and ultra blackouts, the bonus round, clearing up
// ------------------------------------------------------------------------------------------------

engine::CoroutineId GameCardsView::MegaBlackout() { return StartCoroutine(MegaBlackoutSequence()); }

engine::Coroutine GameCardsView::MegaBlackoutSequence() {
  co_await engine::WaitForSeconds(1.0f);
  const std::vector<int> finished = GetFinishedCardsOnBottomRow();
  const std::vector<int> open = GetNoneFinishedCardsOnTopRow();
  CardRoundAssets* gc = Assets();
  if (gc) SetActive(gc->MegaBlackoutBingo, true);
  PlaySound(Sfx::SFX_MEGA);

  const size_t pairs = std::min(finished.size(), open.size());
  if (pairs > 0) {
    std::vector<engine::Handle<GameCard>> openCards, finishedCards;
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
      if (o && f) std::swap(o->LandingPosition, f->LandingPosition);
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
    if (any) co_await engine::WaitForSeconds(0.1f);
  }
  if (done_callback) done_callback();
  CardRoundHost* host = _Host.Get();
  if (host) host->SetAllowInput(true);
  const std::optional<int> called = host ? host->CalledNumber() : std::nullopt;
  if (called && !IsNumberPresentAndAvailable(*called)) {
    host->CallNextNumber();
    SetActive(host->Assets().SkipButtonBlocker, false);
  }
}

engine::CoroutineId GameCardsView::StampedeCards(Callback done_callback) {
  return StartCoroutine(StampedeSequence(std::move(done_callback)));
}

engine::Coroutine GameCardsView::StampedeSequence(Callback done_callback) {
  // The cards in the buffalo's way: all of a small table, else the bottom row.
  const int n = static_cast<int>(GameCards.size());
  const int firstCard = n < 6 ? 0 : n - (n + 1) / 2;
  std::vector<int> candidates;  // card index x 25 + square index
  for (int c = firstCard; c < n; ++c) {
    const GameCard* card = GetCard(c);
    if (!card) continue;
    for (int i = 0; i < GameCard::NUMBER_COUNT; ++i) {
      if (!card->CardNumbers[static_cast<size_t>(i)].Daubed) candidates.push_back(c * 25 + i);
    }
  }
  std::vector<int> daubs;
  while (daubs.size() < 5 && !candidates.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
    daubs.push_back(candidates[static_cast<size_t>(pick)]);
    candidates.erase(candidates.begin() + pick);
  }
  static constexpr std::array<int, 5> kPerformers = {1, 4, 10, 14, 18};
  if (CardRoundAssets* gc = Assets(); !gc || !gc->BuffaloAnimPrefab) {
    engine::Log::Info("Stampede: no buffalo template, nothing runs");
    co_await engine::WaitForSeconds(0.5f);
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
        if (!(before < cardX && p.x >= cardX)) continue;
        const int square = daubs[j] % 25;
        const Vec3 grid(static_cast<float>(square % 5), static_cast<float>(square / 5), 0.0f);
        // The player may have daubed it since the stampede began.
        if (!card->IsDaubed(square % 5, square / 5)) card->DaubNumber(grid, true, true, false);
        const bool kick = j % 2 == 1;
        if (auto* anim = b->GetComponentInChildren<engine::Animator>()) {
          anim->SetTrigger(kick ? "Kick" : "Buck");
        }
        PlaySound(kick ? Sfx::SFX_BUFFALLO_KICK : Sfx::SFX_BUFFALLO_BUCK);
      }
      if (p.x >= kStampedeFinishX) ++through;
    }
    allThrough =
        static_cast<int>(buffalo.size()) == kStampedeBuffalo && through == kStampedeBuffalo;
    co_await engine::NextFrame();
  }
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
    if (GameCard* c = h.Get()) c->StopFireMode();
  }
  if (done_callback) done_callback();
}

void GameCardsView::StartBonusRound() {
  CardRoundHost* host = _Host.Get();
  if (!host || !host->InBonusRound() || !host->Assets().BonusRoundCoinPrefab) return;
  CardRoundAssets* gc = &host->Assets();
  for (const auto& h : GameCards) {
    GameCard* c = h.Get();
    if (!c) continue;
    for (int y = 0; y < GameCard::NUMBER_COUNT_Y; ++y) {
      for (int x = 0; x < GameCard::NUMBER_COUNT_X; ++x) {
        if (!c->IsDaubed(x, y)) continue;
        GameObject* coin = gc->BonusRoundCoinPrefab.Instantiate();
        if (!coin) continue;
        host->AddBonusRoundCoin(coin);
        coin->transform().SetPosition(
            c->GridToWorld(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f)));
        coin->transform().SetLocalScale(Vec3(0.02f));
        coin->SetName("bonus_coin");
      }
    }
  }
}

void GameCardsView::DestroyCards() {
  for (const auto& h : GameCards) {
    if (GameCard* c = h.Get()) GameObject::Destroy(&c->gameObject());
  }
  GameCards.clear();
}

}  // namespace tb
