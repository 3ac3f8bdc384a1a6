#include "cards/GameCard.h"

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

namespace {

// Card size (card units) when the card has no collider to measure.
constexpr float kFallbackCardSize = 300.0f;
constexpr float kNumberHalfSize = 0.275f;
constexpr float kDecalHalfSize = 0.34f;
constexpr float kQuadScale = 0.01f;
constexpr float kDropSpeed = 10.0f;
constexpr float kSpinSpeed = 1200.0f;
constexpr float kSpinAngle = 720.0f;

Vec3 Square(int x, int y) { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }

std::optional<eRoom> CurrentRoom() {
  if (Rarevu* root = Rarevu::TryInstance()) return root->CurrentRoom;
  return std::nullopt;
}

RoundData& Tally() { return Rarevu::Instance().RoundData(); }

using Sfx = SoundIds;

void PlaySoundOn(CardRoundHost* host, int clip, int channel = -1) {
  if (host) host->PlaySound(clip, channel);
}

// Places a freshly made effect object on the card.
void Place(engine::GameObject& obj, const Vec3& localPosition, float scale, const char* name) {
  obj.transform().SetLocalPosition(localPosition);
  obj.transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  obj.transform().SetLocalScale(Vec3(scale));
  obj.SetName(name);
}

}  // namespace

// ---- CardNumber -------------------------------------------------------------------------------

void GameCard::CardNumber::BackupDaubMat(const GameCard& card) {
  const std::shared_ptr<engine::Material> fire = card.DaubMaterial(6);
  engine::MeshRenderer* mesh = DaubMesh.Get();
  if (!mesh) return;
  // With no fire material there is nothing to tell apart: always remember.
  if (fire && DaubMat == fire) return;
  DaubMat = mesh->sharedMaterial();
}

// ---- Construction and lookups -------------------------------------------------------------------

GameCard::GameCard() : _CardChecker(std::make_unique<tb::CardChecker>()) {
  for (int i = 0; i < NUMBER_COUNT; ++i) CardNumbers[static_cast<size_t>(i)].Index = i;
}

GameCard::~GameCard() = default;

engine::Collider* GameCard::GetCollider() {
  if (!_Collider) {
    engine::Collider* c = gameObject().GetComponent<engine::Collider>();
    if (!c) c = gameObject().GetComponentInChildren<engine::Collider>(true);
    _Collider = c;
  }
  return _Collider.Get();
}

void GameCard::SetCollider(engine::Collider* collider) { _Collider = collider; }

GameCardsView* GameCard::GetGameCardsView() const { return _GameCardsView.Get(); }

void GameCard::SetGameCardsView(GameCardsView* view) { _GameCardsView = view; }

std::shared_ptr<engine::Material> GameCard::DaubMaterial(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= DaubMaterials.size()) return nullptr;
  return DaubMaterials[static_cast<size_t>(index)];
}

// ---- Small helpers ------------------------------------------------------------------------------

int GameCard::IndexOf(const Vec3& grid_pos) {
  return static_cast<int>(grid_pos.x) + NUMBER_COUNT_X * static_cast<int>(grid_pos.y);
}

bool GameCard::IsOnCard(const Vec3& grid_pos) {
  // Truncation toward zero would fold -0.5 onto column 0, so test the floats.
  return grid_pos.x >= 0 && grid_pos.x < NUMBER_COUNT_X && grid_pos.y >= 0 &&
         grid_pos.y < NUMBER_COUNT_Y;
}

void GameCard::ShowObject(const engine::Handle<engine::GameObject>& obj, bool show) {
  if (engine::GameObject* o = obj.Get()) o->SetActive(show);
}

void GameCard::ShowComponentObject(engine::Component* component, bool show) {
  if (component) component->gameObject().SetActive(show);
}

bool GameCard::IsTextShown(const engine::Handle<engine::Text>& text) const {
  const engine::Text* t = text.Get();
  return t && t->gameObject().activeSelf();
}

// ---- Setup and geometry -----------------------------------------------------------------------

void GameCard::Init(std::shared_ptr<const CardAtlas> symbols,
                    std::shared_ptr<const CardAtlas> fire_symbols, const Numbers& numbers) {
  Symbols = std::move(symbols);
  FireSymbols = std::move(fire_symbols);
  SetNumbers(&numbers);
}

bool GameCard::BuildQuad(const CardAtlas& atlas, int sprite_index, int square, float factor,
                         std::array<Vec3, 4>& verts, std::array<Vec2, 4>& uvs) {
  const auto& sprites = atlas.Data.Sprites();
  if (atlas.empty() || sprite_index < 0 || static_cast<size_t>(sprite_index) >= sprites.size()) {
    return false;
  }
  const engine::Rect& r = sprites[static_cast<size_t>(sprite_index)].Rect;
  const Vec3 centre =
      GridToLocal(Square(square % NUMBER_COUNT_X, square / NUMBER_COUNT_X)) * kQuadScale;
  const float hx = factor * r.width * kQuadScale;
  const float hy = factor * r.height * kQuadScale;
  verts = {centre + Vec3(-hx, -hy, 0), centre + Vec3(hx, -hy, 0), centre + Vec3(-hx, hy, 0),
           centre + Vec3(hx, hy, 0)};
  const Vec2 size = atlas.TextureSize;
  const float u0 = r.x / size.x;
  const float v0 = r.y / size.y;
  const float u1 = (r.x + r.width) / size.x;
  const float v1 = (r.y + r.height) / size.y;
  uvs = {Vec2(u0, v0), Vec2(u1, v0), Vec2(u0, v1), Vec2(u1, v1)};
  return true;
}

void GameCard::BuildNumberQuad(int square, bool replace) {
  QuadBatch* batch = NumbersBatch.Get();
  const CardAtlas* atlas = FireCardsEnabled ? FireSymbols.get() : Symbols.get();
  if (!batch || !atlas) return;
  const int number = CardNumbers[static_cast<size_t>(square)].Number;
  const int first = atlas->Data.FindIndexOf(StaticNames::BingoNumberSpriteName);
  if (first < 0 || number < 1) return;
  std::array<Vec3, 4> verts{};
  std::array<Vec2, 4> uvs{};
  if (!BuildQuad(*atlas, first + number - 1, square, kNumberHalfSize, verts, uvs)) return;
  if (!replace || !batch->SetQuad(verts, uvs, square)) batch->AddQuad(verts, uvs, square);
}

void GameCard::SetNumbers(const Numbers* numbers) {
  const CardAtlas* atlas = FireCardsEnabled ? FireSymbols.get() : Symbols.get();
  if (!atlas || atlas->empty()) {
    engine::Log::Info("Card " + gameObject().name() + ": no number sheet, numbers not drawn");
  }
  QuadBatch* batch = NumbersBatch.Get();
  if (batch) {
    batch->SetMaterial(FireCardsEnabled ? FireNumbersMaterial : NumbersMaterial);
    batch->Alloc(NUMBER_COUNT);
    batch->Reset();
  }
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    CardNumber& square = CardNumbers[static_cast<size_t>(i)];
    const int number = numbers ? (*numbers)[static_cast<size_t>(i)] : square.Number;
    if (number == 0) {
      square.Daubed = true;
      square.Number = 0;
      continue;
    }
    if (numbers) {
      square.Daubed = false;
      square.Number = number;
    }
    BuildNumberQuad(i, false);
  }
  if (batch) {
    batch->transform().SetLocalPosition(Vec3(0, 0, -21));
    batch->UpdateMesh();
  }
}

void GameCard::ChangeNumber(int x, int y, int number) {
  if (!IsOnCard(Square(x, y))) return;
  At(x, y).Number = number;
  BuildNumberQuad(x + NUMBER_COUNT_X * y, true);
  if (QuadBatch* batch = NumbersBatch.Get()) batch->UpdateMesh();
}

Vec3 GameCard::RayToGridPos(const engine::RaycastHit& hit) {
  if (!hit.collider) return Vec3(-1, -1, hit.point.z);
  const Vec3 size = hit.collider->bounds().size();
  if (size.x <= 0 || size.y <= 0) return Vec3(-1, -1, hit.point.z);
  const Vec3 d = hit.point - hit.collider->gameObject().transform().position() + size * 0.5f;
  return {std::floor(d.x / size.x * 5.0f), std::floor(5.0f - d.y / size.y * 5.0f), hit.point.z};
}

namespace {
Vec3 CardWorldSize(GameCard& card) {
  if (engine::Collider* c = card.GetCollider()) return c->bounds().size();
  return card.transform().lossyScale() * kFallbackCardSize;
}
}  // namespace

Vec3 GameCard::GridToWorld(const Vec3& grid_pos) {
  const Vec3 size = CardWorldSize(*this);
  const float x = static_cast<float>(static_cast<int>(grid_pos.x));
  const float y = static_cast<float>(static_cast<int>(grid_pos.y));
  return transform().position() +
         Vec3((x - 2) * size.x / 5.0f, (2 - y) * size.y / 5.0f, grid_pos.z);
}

Vec3 GameCard::GridToLocal(const Vec3& grid_pos) {
  const Vec3 size = CardWorldSize(*this);
  const Vec3 scale = transform().localScale();
  const float x = static_cast<float>(static_cast<int>(grid_pos.x));
  const float y = static_cast<float>(static_cast<int>(grid_pos.y));
  const float sx = scale.x != 0 ? scale.x : 1.0f;
  const float sy = scale.y != 0 ? scale.y : 1.0f;
  return {(x - 2) * size.x / 5.0f / sx, (2 - y) * size.y / 5.0f / sy - 8.0f, grid_pos.z};
}

// ---- Queries ------------------------------------------------------------------------------------

bool GameCard::IsDaubed(int x, int y) const {
  if (x < 0 || x >= NUMBER_COUNT_X || y < 0 || y >= NUMBER_COUNT_Y) return false;
  return At(x, y).Daubed;
}

void GameCard::Daub(int x, int y) {
  if (x < 0 || x >= NUMBER_COUNT_X || y < 0 || y >= NUMBER_COUNT_Y) return;
  At(x, y).Daubed = true;
}

bool GameCard::IsNumberPresentAndAvailable(int number) const {
  for (const CardNumber& n : CardNumbers) {
    if (!n.Daubed && n.Number == number) return true;
  }
  return false;
}

bool GameCard::IsNumberPresentAndAvailable(Vec3& grid_pos, int number) const {
  const int cx = static_cast<int>(std::floor(grid_pos.x));
  const int cy = static_cast<int>(std::floor(grid_pos.y));
  for (int y = cy - 1; y <= cy + 1; ++y) {
    if (y < 0 || y >= NUMBER_COUNT_Y) continue;
    for (int x = cx - 1; x <= cx + 1; ++x) {
      if (x < 0 || x >= NUMBER_COUNT_X) continue;
      const CardNumber& n = At(x, y);
      if (!n.Daubed && n.Number == number) {
        grid_pos.x = static_cast<float>(x);
        grid_pos.y = static_cast<float>(y);
        return true;
      }
    }
  }
  return false;
}

bool GameCard::GetGridPosOfAvailableNumber(Vec3& grid_pos, int number) const {
  for (int y = 0; y < NUMBER_COUNT_Y; ++y) {
    for (int x = 0; x < NUMBER_COUNT_X; ++x) {
      const CardNumber& n = At(x, y);
      if (!n.Daubed && n.Number == number) {
        grid_pos.x = static_cast<float>(x);
        grid_pos.y = static_cast<float>(y);
        return true;
      }
    }
  }
  return false;
}

bool GameCard::IsCardFull() const {
  for (const CardNumber& n : CardNumbers) {
    if (!n.Daubed) return false;
  }
  return true;
}

std::optional<GameCard::DecalFind> GameCard::GetRandomDecalIndex(eDecal /*decal*/) const {
  std::vector<DecalFind> candidates;
  auto collect = [&](eDecal having) {
    for (int i = 0; i < NUMBER_COUNT; ++i) {
      const CardNumber& n = CardNumbers[static_cast<size_t>(i)];
      if (!n.Daubed && n.Decal == having && n.Special == eSpecial::None) {
        candidates.push_back(
            {Vec2(static_cast<float>(i % NUMBER_COUNT_X), static_cast<float>(i / NUMBER_COUNT_X)),
             having});
      }
    }
  };
  collect(eDecal::None);
  if (candidates.empty()) collect(eDecal::Coin);
  if (candidates.empty()) return std::nullopt;
  return candidates[static_cast<size_t>(
      engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

std::optional<Vec3> GameCard::GetRandomDaubIndex() const {
  std::vector<int> open;
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    if (!CardNumbers[static_cast<size_t>(i)].Daubed) open.push_back(i);
  }
  if (open.empty()) return std::nullopt;
  const int i = open[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
  return Square(i % NUMBER_COUNT_X, i / NUMBER_COUNT_X);
}

// ---- Daubing ------------------------------------------------------------------------------------

void GameCard::PayDecal(const Vec3& square, eDecal decal) {
  CardRoundHost* host = GetRoundHost();
  switch (decal) {
    case eDecal::Coin: {
      SpawnPowerupDaubAnim(&CardRoundAssets::CoinDaubAnimsPool, square, 2.0f);
      const int n = PowerupsManager::GetCoinValues(CurrentRoom());
      SpawnCoins(square, n);
      if (host) host->PayCoins(n);
      Tally().CoinSquares += 1;
      PlaySoundOn(GetRoundHost(), Sfx::SFX_COIN_SQUARE_DAUB, Sfx::CHANNEL_COIN_COLLECT);
      break;
    }
    case eDecal::Chest:
      SpawnPowerupDaubAnim(&CardRoundAssets::ChestDaubAnimsPool, square, 2.0f);
      if (host) host->PayChests(1);
      PlaySoundOn(GetRoundHost(), Sfx::SFX_CHEST_SQUARE_DAUB, Sfx::CHANNEL_CHEST_COLLECT);
      break;
    case eDecal::Star:
      SpawnStarDaubAnim(&CardRoundAssets::StarDaubAnimsPool, square);
      if (host) host->PayStars(1);
      PlaySoundOn(GetRoundHost(), Sfx::SFX_SUPERSTAR, Sfx::CHANNEL_STAR_COLLECT);
      break;
    case eDecal::Bonus_B:
    case eDecal::Bonus_O:
    case eDecal::Bonus_N:
    case eDecal::Bonus_U:
    case eDecal::Bonus_S:
      SpawnBonusLetterDaubAnim(decal, square, 1.2f);
      Tally().BonusLettersCollected += 1;
      PlaySoundOn(GetRoundHost(), Sfx::SFX_BONUS_LETTER_POP);
      break;
    default:
      return;  // None, Bonus and Instant pay nothing
  }
  // The picture goes, the decal value stays on the square.
  if (QuadBatch* batch = DecalsBatch.Get()) {
    batch->HideQuad(IndexOf(square));
    batch->UpdateMesh();
  }
}

void GameCard::DaubNumber(const Vec3& grid_pos, bool award_xp, bool daub_anim,
                          bool ignore_specials) {
  if (!IsOnCard(grid_pos)) return;
  const Vec3 square = Square(static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  CardNumber& cell = At(static_cast<int>(square.x), static_cast<int>(square.y));
  const int daubType = CardMode == eCardMode::Normal ? 0 : 4;
  const int number = cell.Number;
  const eDecal decal = cell.Decal;
  const eSpecial special = cell.Special;
  const engine::Handle<engine::GameObject> specialObj = cell.SpecialObj;

  PayDecal(square, decal);

  CardRoundHost* host = GetRoundHost();
  if (award_xp) {
    const int n = PowerupsManager::GetXPValue(CurrentRoom());
    SpawnXP(square, n);
    if (host) host->PayXP(n);
  }

  SpawnDaub(host ? host->Assets().DaubPrefab : engine::Prefab(), square, daubType, daub_anim);

  cell.Daubed = true;
  RoundData& tally = Tally();
  tally.Daubs += 1;
  GameCardsView* view = GetGameCardsView();
  if (!view || !view->AreDaubHintsVisible()) tally.PreHintDaubs += 1;

  if (CardMode == eCardMode::Normal) {
    const bool hadPending = _CardChecker->HasPendingBingos();
    if (_CardChecker->AddBingos(*this, square) && !hadPending) {
      SetInBingo(_CardChecker->GetFirstPendingBingo(), true);
    }
  } else if (IsCardFull()) {
    SetFullMode();
  }

  const std::optional<int> called = host ? host->CalledNumber() : std::nullopt;
  if (called && number == *called && IsDaubHintVisible()) HideDaubHint();

  if (special == eSpecial::None || ignore_specials) return;
  engine::GameObject::Destroy(specialObj.Get());
  cell.SpecialObj.Reset();
  cell.Special = eSpecial::None;
  if (special == eSpecial::InstantBlackout) {
    ActivateInstantBlackoutBingo(square, true);
  } else if (CardMode == eCardMode::Blackout) {
    DaubAllAvailableNumbers(true);
    SetBlackoutMode();
    SetFullMode();
    AwardBlackoutBingo();
  } else {
    ActivateInstantBingo(square, true);
  }
}

void GameCard::DaubAllAvailableNumbers(bool ignore_specials) {
  for (int y = 0; y < NUMBER_COUNT_Y; ++y) {
    for (int x = 0; x < NUMBER_COUNT_X; ++x) {
      if (!At(x, y).Daubed) DaubNumber(Square(x, y), true, true, ignore_specials);
    }
  }
}

// ---- Decorations --------------------------------------------------------------------------------

void GameCard::SetDecals(const std::vector<eDecal>& decals, bool /*add*/, int pos) {
  QuadBatch* batch = DecalsBatch.Get();
  if (!_DecalsAllocated) {
    if (batch) {
      batch->SetMaterial(NumbersMaterial);
      batch->Alloc(static_cast<int>(decals.size()));
      batch->Reset();
    }
    _DecalsAllocated = true;
  }
  CardRoundAssets* assets = GetRoundHost() ? &GetRoundHost()->Assets() : nullptr;
  for (eDecal decal : decals) {
    DecalFind found;
    if (pos < 0) {
      std::optional<DecalFind> r = GetRandomDecalIndex(decal);
      if (!r) continue;
      found = *r;
    } else {
      if (pos >= NUMBER_COUNT) continue;
      found.Pos =
          Vec2(static_cast<float>(pos % NUMBER_COUNT_X), static_cast<float>(pos / NUMBER_COUNT_X));
      found.Replacement = eDecal::None;
    }
    const Vec3 square(found.Pos.x, found.Pos.y, 0.0f);
    if (found.Replacement != eDecal::None) {
      RemoveDecal(static_cast<int>(square.x), static_cast<int>(square.y));
    }
    switch (decal) {
      case eDecal::None:
      case eDecal::Bonus:
        break;
      case eDecal::Coin:
        AddDecal(square, eDecal::Coin, false);
        SpawnPowerupAnim(assets ? assets->CoinSpillAnimPrefab : engine::Prefab(), 2.5f, square,
                         Vec3(0, 0, 25));
        break;
      case eDecal::Chest:
      case eDecal::Star: {
        const engine::Prefab drop = !assets                  ? engine::Prefab()
                                    : decal == eDecal::Chest ? assets->ChestDropAnimPrefab
                                                             : assets->StarDropAnimPrefab;
        SpawnPowerupAnim(drop, 2.0f, square, Vec3(0, 0, 25), [this, square, decal] {
          AddDecal(square, decal, false);
          UpdateDecalsMesh();
        });
        break;
      }
      default:
        AddDecal(square, decal, false);
        break;
    }
  }
  if (batch) {
    batch->transform().SetLocalPosition(Vec3(0, 0, -18));
    batch->UpdateMesh();
  }
}

void GameCard::AddDecal(const Vec3& grid_pos, eDecal decal, bool update) {
  if (!IsOnCard(grid_pos)) return;
  const int square = IndexOf(grid_pos);
  CardNumbers[static_cast<size_t>(square)].Decal = decal;
  QuadBatch* batch = DecalsBatch.Get();
  if (!batch || !Symbols) return;
  if (!_DecalsAllocated) {
    batch->SetMaterial(NumbersMaterial);
    batch->Alloc(1);
    batch->Reset();
    _DecalsAllocated = true;
  }
  const auto index = static_cast<size_t>(decal);
  if (index >= StaticNames::PowerupDecalNames.size()) return;
  const int sprite = Symbols->Data.FindIndexOf(StaticNames::PowerupDecalNames[index]);
  std::array<Vec3, 4> verts{};
  std::array<Vec2, 4> uvs{};
  if (!BuildQuad(*Symbols, sprite, square, kDecalHalfSize, verts, uvs)) return;
  if (!update || !batch->SetQuad(verts, uvs, square)) batch->AddQuad(verts, uvs, square);
}

void GameCard::UpdateDecalsMesh() {
  if (QuadBatch* batch = DecalsBatch.Get()) batch->UpdateMesh();
}

void GameCard::RemoveDecal(int x, int y) {
  if (!IsOnCard(Square(x, y))) return;
  CardNumber& n = At(x, y);
  if (n.Decal == eDecal::None) return;
  n.Decal = eDecal::None;
  if (QuadBatch* batch = DecalsBatch.Get()) {
    batch->HideQuad(x + NUMBER_COUNT_X * y);
    batch->UpdateMesh();
  }
}

void GameCard::AddSpecial(const Vec3& grid_pos, eSpecial special) {
  if (!IsOnCard(grid_pos) || special == eSpecial::None) return;
  const Vec3 square = Square(static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  CardNumber& n = At(static_cast<int>(square.x), static_cast<int>(square.y));
  // A square shows one special; an older object would be left over.
  engine::GameObject::Destroy(n.SpecialObj.Get());
  n.SpecialObj.Reset();
  n.Special = special;
  CardRoundHost* host = GetRoundHost();
  if (!host) return;
  const CardRoundAssets& assets = host->Assets();
  const engine::Prefab& prefab = special == eSpecial::InstantBingo
                                     ? assets.InstantBingoStarPrefab
                                     : assets.InstantBlackoutStarPrefab;
  if (engine::GameObject* obj = prefab.Instantiate(&transform())) {
    Place(*obj, GridToLocal(square) - Vec3(0, 0, 18), 50.0f, "special");
    n.SpecialObj = obj;
  }
}

void GameCard::ShowDaubHint(int number) {
  Vec3 square(0.0f);
  if (!GetGridPosOfAvailableNumber(square, number)) return;
  engine::GameObject* hint = DaubHint.Get();
  if (!hint) return;
  hint->transform().SetLocalPosition(GridToLocal(square) + Vec3(0, 0, -35));
  hint->SetActive(true);
}

void GameCard::HideDaubHint() { ShowObject(DaubHint, false); }

bool GameCard::IsDaubHintVisible() const {
  const engine::GameObject* hint = DaubHint.Get();
  return hint && hint->activeSelf();
}

void GameCard::PaintDaub(CardNumber& square, const std::shared_ptr<engine::Material>& material) {
  engine::MeshRenderer* mesh = square.DaubMesh.Get();
  if (!mesh) return;
  if (material) mesh->SetSharedMaterial(material);
  square.BackupDaubMat(*this);
  if (FireCardsEnabled) {
    if (auto fire = DaubMaterial(6)) mesh->SetSharedMaterial(fire);
  }
}

void GameCard::SetBlackoutMode() {
  CardMode = eCardMode::Blackout;
  auto setTexture = [](const engine::Handle<engine::MeshRenderer>& renderer,
                       const std::vector<std::shared_ptr<engine::Texture>>& textures) {
    engine::MeshRenderer* r = renderer.Get();
    if (r && textures.size() > 1 && textures[1]) r->material().SetMainTexture(textures[1]);
  };
  setTexture(CardFront, CardFrontTextures);
  setTexture(CardBack, CardBackTextures);
  const auto blackout = DaubMaterial(4);
  for (CardNumber& n : CardNumbers) PaintDaub(n, blackout);
}

void GameCard::SetFullMode() {
  CardMode = eCardMode::Full;
  ShowBlackoutBingoReady(true);
  ShowComponentObject(CardEdge.Get(), true);
  ShowComponentObject(FireCardEdge.Get(), true);
  const size_t colour = FireCardsEnabled ? 4 : 3;
  engine::MeshRenderer* edge = FireCardsEnabled ? FireCardEdge.Get() : CardEdge.Get();
  if (edge && colour < BingoColours.size())
    edge->material().SetColor("_Color", BingoColours[colour]);
}

void GameCard::StartFireMode() {
  ShowObject(NormalCard, false);
  ShowObject(FireCard, true);
  if (IsTextShown(BlackoutReadyText)) BlackoutReadyText->SetMaterial(BlackoutWhiteTextMaterial);
  if (IsTextShown(BingoReadyText) && BingoTextMaterials.size() > 3) {
    BingoReadyText->SetMaterial(BingoTextMaterials[3]);
  }
  FireCardsEnabled = true;
  SetNumbers(nullptr);
  if (auto fire = DaubMaterial(6)) {
    for (CardNumber& n : CardNumbers) {
      if (engine::MeshRenderer* mesh = n.DaubMesh.Get()) mesh->SetSharedMaterial(fire);
    }
  }
}

void GameCard::StopFireMode() {
  ShowObject(NormalCard, true);
  ShowObject(FireCard, false);
  FireCardsEnabled = false;
  SetNumbers(nullptr);
  if (IsTextShown(BlackoutReadyText)) BlackoutReadyText->SetMaterial(BlackoutTextMaterial);
  if (IsTextShown(BingoReadyText) && BingoCount >= 1 &&
      static_cast<size_t>(BingoCount - 1) < BingoTextMaterials.size()) {
    BingoReadyText->SetMaterial(BingoTextMaterials[static_cast<size_t>(BingoCount - 1)]);
  }
  for (CardNumber& n : CardNumbers) {
    engine::MeshRenderer* mesh = n.DaubMesh.Get();
    if (mesh && n.DaubMat) mesh->SetSharedMaterial(n.DaubMat);
  }
}

void GameCard::SpawnShadowCard(engine::GameObject& image) {
  image.transform().SetParent(&transform(), false);
  image.transform().SetLocalPosition(Vec3(0, 0, -18));
  image.transform().SetLocalScale(Vec3(270.0f));
}

void GameCard::SpawnBonusShadowCard(engine::GameObject& image) {
  image.transform().SetParent(nullptr, false);
  image.transform().SetLocalScale(Vec3(5.0f));
  const Vec3 p = transform().position();
  image.transform().SetPosition(Vec3(p.x, p.y, 0.0f));
  if (auto* box = image.GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void GameCard::Start() {
  ShowComponentObject(CardEdge.Get(), false);
  ShowComponentObject(FireCardEdge.Get(), false);
  const Vec3 p = transform().position();
  transform().SetPosition(Vec3(LandingPosition.x, p.y, LandingPosition.z));
  for (int i = 0; i < NUMBER_COUNT; ++i) CardNumbers[static_cast<size_t>(i)].Index = i;
}

void GameCard::FixedUpdate() {
  if (Landed) return;
  Vec3 p = transform().position();
  if (p.y <= LandingPosition.y) return;  // at or below: never moves, never flops
  p.y -= kDropSpeed * engine::Time::fixedDeltaTime();
  if (p.y <= LandingPosition.y) {
    transform().SetPosition(LandingPosition);
    Landed = true;
    PlaySoundOn(GetRoundHost(), Sfx::SFX_CARD_FLOP);
  } else {
    transform().SetPosition(p);
  }
}

// ---- Timed effects on a square ----------------------------------------------------------------

engine::CoroutineId GameCard::SpawnDaub(const engine::Prefab& prefab, const Vec3& grid_pos,
                                        int daub_type, bool daub_anim) {
  return StartCoroutine(SpawnDaubSequence(prefab, grid_pos, daub_type, daub_anim));
}

engine::Coroutine GameCard::SpawnDaubSequence(engine::Prefab prefab, Vec3 grid_pos, int daub_type,
                                              bool daub_anim) {
  const Vec3 local = GridToLocal(grid_pos);
  CardNumber& cell = At(static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  engine::Handle<engine::GameObject> mark = prefab.Instantiate(&transform());
  if (engine::GameObject* m = mark.Get()) {
    Place(*m, local - Vec3(0, 0, 18), 1.0f, "daub");
    m->SetActive(false);
    engine::MeshRenderer* renderer = nullptr;
    if (m->transform().childCount() > 0) {
      renderer = m->transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
    }
    if (!renderer) renderer = m->GetComponentInChildren<engine::MeshRenderer>(true);
    if (renderer) {
      if (auto material = DaubMaterial(daub_type)) renderer->SetSharedMaterial(material);
      cell.DaubMesh = renderer;
      cell.BackupDaubMat(*this);
      if (FireCardsEnabled) {
        if (auto fire = DaubMaterial(6)) renderer->SetSharedMaterial(fire);
      }
    }
  }
  if (daub_anim) {
    const CardHostHandle owner = _Host;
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
  if (engine::GameObject* m = mark.Get()) m->SetActive(true);
}

engine::CoroutineId GameCard::SpawnPowerupDaubAnim(PoolRef pool, const Vec3& grid_pos,
                                                   float duration, Callback done_callback) {
  return StartCoroutine(
      SpawnPowerupDaubAnimSequence(pool, grid_pos, duration, std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnPowerupDaubAnimSequence(PoolRef pool, Vec3 grid_pos,
                                                         float duration, Callback done_callback) {
  const CardHostHandle owner = _Host;
  engine::Handle<engine::GameObject> anim;
  if (CardRoundHost* h = owner.Get(); h && pool) {
    anim = (h->Assets().*pool).Spawn(&transform());
    if (engine::GameObject* a = anim.Get()) {
      Place(*a, GridToLocal(grid_pos) - Vec3(0, 0, 25), 100.0f, "sdaub_anim");
    }
  }
  co_await engine::WaitForSeconds(duration);
  if (CardRoundHost* h = owner.Get(); h && anim) (h->Assets().*pool).Remove(anim.Get());
  if (done_callback) done_callback();
}

engine::CoroutineId GameCard::SpawnStarDaubAnim(PoolRef pool, const Vec3& grid_pos,
                                                float /*duration*/, Callback done_callback) {
  return StartCoroutine(SpawnStarDaubAnimSequence(pool, grid_pos, std::move(done_callback)));
}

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
      Vec3 v(0.5f, 0.5f, 0.0f);
      if (engine::Camera* cam = engine::Camera::Main())
        v = cam->WorldToViewportPoint(GridToWorld(grid_pos));
      start = Vec3(v.x * canvasSize.x - canvasSize.x / 2, v.y * canvasSize.y - canvasSize.y / 2, 0);
      Place(*s, start, 1.0f, "star_anim");
      s->transform().SetLocalScale(transform().localScale() * 120.0f);
    }
  }
  float d = 0;
  while (true) {
    engine::GameObject* s = star.Get();
    engine::GameObject* i = icon.Get();
    if (s && i) {
      Vec3 target = i->transform().localPosition();
      if (i->transform().parent() != s->transform().parent()) {
        // Not a sibling: go through world space into the star's parent.
        const engine::Transform* parent = s->transform().parent();
        target = parent ? parent->InverseTransformPoint(i->transform().position())
                        : i->transform().position();
      }
      s->transform().SetLocalPosition(start + (target - start) * d);
    }
    d += 2.0f * engine::Time::deltaTime();
    if (d >= 1.0f) break;
    co_await engine::NextFrame();
  }
  if (CardRoundHost* h = owner.Get(); h && star) (h->Assets().*pool).Remove(star.Get());
  if (done_callback) done_callback();
}

engine::CoroutineId GameCard::SpawnBonusLetterDaubAnim(eDecal which, const Vec3& /*grid_pos*/,
                                                       float duration, Callback done_callback) {
  return StartCoroutine(
      SpawnBonusLetterDaubAnimSequence(which, duration, std::move(done_callback)));
}

engine::Coroutine GameCard::SpawnBonusLetterDaubAnimSequence(eDecal which, float duration,
                                                             Callback done_callback) {
  if (GameCardsView* view = GetGameCardsView()) {
    view->ReverseBonusLetter(static_cast<int>(which) - static_cast<int>(eDecal::Bonus_B));
  }
  co_await engine::WaitForSeconds(duration);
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

namespace {

// A riser text from one of the controller's pools, handed back to that pool when it is done.
void SpawnRiser(GameCard& card, GameCard::PoolRef pool, const Vec3& local, const char* name,
                const std::string& text, bool setSpeed) {
  const CardHostHandle owner = card.RoundHostHandle();
  CardRoundHost* host = owner.Get();
  if (!host) return;
  engine::GameObject* riser = (host->Assets().*pool).Spawn(&card.transform());
  if (!riser) return;
  Place(*riser, local, 100.0f, name);
  if (auto* label = riser->GetComponentInChildren<engine::Text>(true)) label->text = text;
  if (auto* rc = riser->GetComponent<RiserController>()) {
    rc->SetPool([owner, pool](engine::GameObject& o) {
      if (CardRoundHost* h = owner.Get()) {
        (h->Assets().*pool).Remove(&o);
      } else {
        o.SetActive(false);
      }
    });
    if (setSpeed) rc->SetSpeed(100.0f);
    rc->Reset();
  }
}

}  // namespace

void GameCard::SpawnXP(const Vec3& grid_pos, int xp) {
  SpawnRiser(*this, &CardRoundAssets::XPTextPool, GridToLocal(grid_pos) - Vec3(0, -30, 30), "xp",
             "+" + std::to_string(xp) + "XP", false);
}

void GameCard::SpawnCoins(const Vec3& grid_pos, int count) {
  SpawnRiser(*this, &CardRoundAssets::CoinsTextPool, GridToLocal(grid_pos) - Vec3(0, 0, 30),
             "riser", "+" + std::to_string(count) + "COINS", true);
}

// ---- Bingo award --------------------------------------------------------------------------------

void GameCard::SetInBingo(const CardBingo* bingo, bool play_audio) {
  if (!bingo) return;
  if (play_audio) PlaySoundOn(GetRoundHost(), Sfx::SFX_BINGO_READY);
  ShowComponentObject(CardEdge.Get(), true);
  ShowComponentObject(FireCardEdge.Get(), true);
  if (CardMode != eCardMode::Normal) return;
  BingoCount += 1;
  const auto material = DaubMaterial(BingoCount);
  for (const CardNumber& n : bingo->Numbers) {
    if (n.Index < 0 || n.Index >= NUMBER_COUNT) continue;
    PaintDaub(CardNumbers[static_cast<size_t>(n.Index)], material);
  }
  const size_t look = static_cast<size_t>(FireCardsEnabled ? 3 : BingoCount - 1);
  if (engine::Text* text = BingoReadyText.Get()) {
    if (look < BingoTextMaterials.size()) text->SetMaterial(BingoTextMaterials[look]);
    text->gameObject().SetActive(true);
  }
  const size_t colour = static_cast<size_t>(BingoCount - 1);
  if (engine::MeshRenderer* edge = CardEdge.Get(); edge && colour < BingoColours.size()) {
    edge->material().SetColor("_Color", BingoColours[colour]);
  }
}

void GameCard::ClearBingo(CardBingo& bingo) {
  ShowComponentObject(CardEdge.Get(), false);
  ShowComponentObject(FireCardEdge.Get(), false);
  const auto material = DaubMaterial(5);
  for (const CardNumber& n : bingo.Numbers) {
    if (n.Index < 0 || n.Index >= NUMBER_COUNT) continue;
    PaintDaub(CardNumbers[static_cast<size_t>(n.Index)], material);
  }
  bingo.Cleared = true;
  if (engine::Text* text = BingoReadyText.Get()) text->gameObject().SetActive(false);
}

void GameCard::AwardBingos(Callback done_callback) {
  if (CardMode == eCardMode::Blackout) return;
  StartCoroutine(AwardBingosSequence(std::move(done_callback)));
}

engine::Coroutine GameCard::AwardBingosSequence(Callback done_callback) {
  Locked = true;
  std::vector<CardBingo*> pending;
  for (CardBingo& b : _CardChecker->Bingos) {
    if (!b.Cleared) pending.push_back(&b);
  }
  for (size_t t = 0; t < pending.size(); ++t) {
    CardBingo* bingo = pending[t];
    // Only a tsunami removes bingos, and powerups wait for locked cards; stay safe regardless.
    if (!_CardChecker->Contains(bingo) || bingo->Cleared) continue;
    CardRoundHost* host = GetRoundHost();
    if (host) host->ForcePlayVoice(Sfx::SFX_BINGO, Sfx::CHANNEL_BINGO);
    if (host) host->AddRoundTime(CardRoundHost::BINGO_AWARD_TIME);
    engine::Handle<engine::GameObject> bingoText = host ? host->Assets().BingoText : nullptr;
    if (engine::GameObject* text = bingoText.Get()) {
      text->transform().SetLocalScale(transform().localScale() * Vec3(258, 77, 20));
      text->transform().SetRotation(transform().rotation());
      text->transform().SetPosition(transform().position() -
                                    transform().rotation() * Vec3(0, 0, 0.5f));
      text->SetActive(true);
    }
    // The y and z angles are read once: read back mid-turn, Euler angles flip past 90 degrees.
    const Vec3 euler = transform().localEulerAngles();
    float angle = 0;
    do {
      transform().SetLocalRotation(engine::QuatFromEuler(Vec3(angle, euler.y, euler.z)));
      angle += kSpinSpeed * engine::Time::deltaTime();
      co_await engine::NextFrame();
    } while (angle < kSpinAngle);
    transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    ShowObject(bingoText, false);
    // Counted once even if another award (an instant special) reached it meanwhile.
    if (_CardChecker->Contains(bingo) && !bingo->Cleared) {
      ClearBingo(*bingo);
      RoundData& tally = Tally();
      tally.Bingos += 1;
      if (bingo->IsUsingFreeSpace()) tally.FreeLoader = true;
    }
    if (t + 1 < pending.size()) {
      CardBingo* next = pending[t + 1];
      if (_CardChecker->Contains(next)) SetInBingo(next, false);
      co_await engine::WaitForSeconds(1.0f);
    }
  }
  RoundData& tally = Tally();
  if (tally.CalledBalls <= 4) tally.BubbleBreaker = true;
  if (tally.CalledBalls <= 14 && tally.Bingos >= 4) tally.SpeedDemon = true;
  // A chained instant blackout may have finished the card meanwhile; a finished card stays so.
  if (BingoCount >= 3 && CardMode != eCardMode::Finished) {
    SetBlackoutMode();
    co_await engine::WaitForSeconds(1.0f);
  }
  if (IsCardFull() && CardMode != eCardMode::Finished) {
    SetFullMode();
    AwardBlackoutBingo();
  }
  if (done_callback) done_callback();
  Locked = false;
}

void GameCard::AwardBlackoutBingo(Callback done_callback) {
  CardRoundHost* host = GetRoundHost();
  if (!host || !host->InPlay()) return;
  if (CardMode == eCardMode::Finished) return;  // a blackout is paid once
  StartCoroutine(AwardBlackoutBingoSequence(std::move(done_callback)));
}

engine::Coroutine GameCard::AwardBlackoutBingoSequence(Callback done_callback) {
  const CardHostHandle owner = _Host;
  if (!owner || !owner->InPlay()) co_return;
  owner->AddRoundTime(CardRoundHost::BLACKOUT_BINGO_AWARD_TIME);
  CardMode = eCardMode::Finished;
  owner->ForcePlayVoice(Sfx::SFX_BLACKOUT_BINGO, Sfx::CHANNEL_BINGO);
  if (FireCardsEnabled) StopFireMode();
  Tally().Blackouts += 1;
  if (engine::GameObject* anim =
          owner->Assets().BlackoutBingoAnimPrefab.Instantiate(&transform())) {
    Place(*anim, Vec3(0, 0, -35), 100.0f, "blackout");
  }
  co_await engine::WaitForSeconds(2.0f);

  // The round ends even if its play state stopped being current meanwhile.
  if (!owner) co_return;
  GameCardsView* view = GetGameCardsView();
  if (!view) co_return;
  if (view->CardCount == 10) {
    const int finished = view->CountCardsFinished();
    if (finished == 10 && !view->UltraBlackoutActvated) {
      view->UltraBlackout();
      Tally().UltraBlackouts += 1;
      view->UltraBlackoutActvated = true;
    } else if (finished == 5 && !view->MegaBlackoutActvated) {
      view->MegaBlackout();
      Tally().MegaBlackouts += 1;
      view->MegaBlackoutActvated = true;
    }
  }
  if (view->AreAllCardsFinished()) {
    owner->EndRound(true);
    if (done_callback) done_callback();
  }
}

void GameCard::ShowBlackoutBingoReady(bool show) {
  if (engine::Text* text = BlackoutReadyText.Get()) {
    text->gameObject().SetActive(show);
    if (FireCardsEnabled) text->SetMaterial(BlackoutWhiteTextMaterial);
  }
  if (engine::Text* text = BingoReadyText.Get()) text->gameObject().SetActive(false);
}

void GameCard::ActivateInstantBingo(const Vec3& grid_pos, bool award) {
  const std::vector<Vec3> line =
      CardUtils::CreateBingo(*this, static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  for (const Vec3& square : line) {
    if (!IsDaubed(static_cast<int>(square.x), static_cast<int>(square.y))) {
      DaubNumber(square, true, true, true);
    }
  }
  for (const Vec3& square : line) {
    const eSpecial special = At(static_cast<int>(square.x), static_cast<int>(square.y)).Special;
    if (special == eSpecial::InstantBingo) {
      ActivateInstantBingo(square, false);
    } else if (special == eSpecial::InstantBlackout) {
      ActivateInstantBlackoutBingo(square, false);
    }
  }
  if (award) {
    AwardBingos([this] {
      if (CardRoundHost* host = GetRoundHost()) host->CheckForNextBall();
    });
  }
}

void GameCard::ActivateInstantBlackoutBingo(const Vec3& /*grid_pos*/, bool /*award*/) {
  DaubAllAvailableNumbers(true);
  CardRoundHost* host = GetRoundHost();
  for (CardBingo& bingo : _CardChecker->Bingos) {
    if (bingo.Cleared) continue;
    if (host) host->AddRoundTime(CardRoundHost::BINGO_AWARD_TIME);
    ClearBingo(bingo);
    Tally().Bingos += 1;
  }
  SetBlackoutMode();
  SetFullMode();
  AwardBlackoutBingo();
  if (host) host->CheckForNextBall();
}

}  // namespace tb
