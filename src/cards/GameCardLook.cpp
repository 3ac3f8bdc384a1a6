// GameCard: drawing the numbers and decals, the card's geometry, specials, the hint, modes.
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

// ---- Setup and geometry -----------------------------------------------------------------------

void GameCard::Init(std::shared_ptr<const CardAtlas> symbols,
                    std::shared_ptr<const CardAtlas> fire_symbols, const Numbers& numbers) {
  // Both sheets are stored before SetNumbers runs, because it draws from one of them straight away
  // and would find no sheet if it came first.
  Symbols = std::move(symbols);
  FireSymbols = std::move(fire_symbols);
  SetNumbers(&numbers);
}

// Works out the corners and texture coordinates of one atlas sprite centred on a square. The
// square is a row-major index: with five squares to a row, 7 is column 2, row 1. On false, verts
// and uvs are left as they were, so the caller must not draw them.
bool GameCard::BuildQuad(const CardAtlas& atlas, int sprite_index, int square, float factor,
                         std::array<Vec3, 4>& verts, std::array<Vec2, 4>& uvs) {
  const auto& sprites = atlas.Data.Sprites();
  // AddDecal passes on the result of its name lookup unchecked, so this range test is what keeps
  // an unusable index out of the sprite list.
  if (atlas.empty() || sprite_index < 0 || static_cast<size_t>(sprite_index) >= sprites.size()) {
    return false;
  }
  const engine::Rect& r = sprites[static_cast<size_t>(sprite_index)].Rect;
  // Corners are in card units times kQuadScale, so a square 120 card units from the centre lands
  // at 1.2 here. Half sizes are scaled by the same constant and must stay so.
  const Vec3 centre =
      GridToLocal(Square(square % NUMBER_COUNT_X, square / NUMBER_COUNT_X)) * kQuadScale;
  // The factor gives half the quad's size as a share of the sprite's. A sprite 100 wide with
  // kNumberHalfSize reaches 27.5 card units to each side, 0.275 after scaling.
  const float hx = factor * r.width * kQuadScale;
  const float hy = factor * r.height * kQuadScale;
  // The corners run lower left, lower right, upper left, upper right. The texture coordinates
  // below follow the same order, so one can't be reordered without the other.
  verts = {centre + Vec3(-hx, -hy, 0), centre + Vec3(hx, -hy, 0), centre + Vec3(-hx, hy, 0),
           centre + Vec3(hx, hy, 0)};
  // The sprite's rectangle is divided by the texture size to get fractions: x 128 and width 64 in
  // a texture 512 wide give u from 0.25 to 0.375.
  const Vec2 size = atlas.TextureSize;
  const float u0 = r.x / size.x;
  const float v0 = r.y / size.y;
  const float u1 = (r.x + r.width) / size.x;
  const float v1 = (r.y + r.height) / size.y;
  uvs = {Vec2(u0, v0), Vec2(u1, v0), Vec2(u0, v1), Vec2(u1, v1)};
  return true;
}

// Queues the quad of one square's number under the square's index. With replace it tries to
// overwrite the quad already there and adds one if that fails. The mesh isn't updated here;
// callers do that once they have made their changes.
void GameCard::BuildNumberQuad(int square, bool replace) {
  QuadBatch* batch = NumbersBatch.Get();
  const CardAtlas* atlas = FireCardsEnabled ? FireSymbols.get() : Symbols.get();
  if (!batch || !atlas) return;
  const int number = _Grid.CardNumbers[static_cast<size_t>(square)].Number;
  // The number sprites must follow each other in the sheet: 1 uses the first sprite itself and 15
  // the one 14 places on. A number past the end of the sheet is refused by BuildQuad.
  const int first = atlas->Data.FindIndexOf(StaticNames::BingoNumberSpriteName);
  if (first < 0 || number < 1) return;
  std::array<Vec3, 4> verts{};
  std::array<Vec2, 4> uvs{};
  if (!BuildQuad(*atlas, first + number - 1, square, kNumberHalfSize, verts, uvs)) return;
  if (!replace || !batch->SetQuad(verts, uvs, square)) batch->AddQuad(verts, uvs, square);
}

// Redraws every number of the card. A null pointer keeps the numbers in the grid and rebuilds
// their quads, which is how the fire modes switch sheets.
void GameCard::SetNumbers(const Numbers* numbers) {
  const CardAtlas* atlas = FireCardsEnabled ? FireSymbols.get() : Symbols.get();
  if (!atlas || atlas->empty()) {
    // This doesn't return: the grid still has to take its numbers and mark its free squares, even
    // if nothing can be drawn.
    engine::Log::Info("Card " + gameObject().name() + ": no number sheet, numbers not drawn");
  }
  QuadBatch* batch = NumbersBatch.Get();
  if (batch) {
    // The material is chosen by the same flag as the sheet in BuildNumberQuad, because texture
    // coordinates taken from one sheet don't fit the other.
    batch->SetMaterial(FireCardsEnabled ? FireNumbersMaterial : NumbersMaterial);
    batch->Alloc(NUMBER_COUNT);
    batch->Reset();
  }
  if (numbers) _Grid.SetNumbers(*numbers);
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    CardNumber& square = _Grid.CardNumbers[static_cast<size_t>(i)];
    // A 0 means a free square. It counts as daubed from the start and gets no quad, since the
    // sprites begin at 1.
    if (square.Number == 0) {
      square.Daubed = true;
      continue;
    }
    BuildNumberQuad(i, false);
  }
  if (batch) {
    // Numbers lie at z -21 and decals at -18, so the two meshes don't share a plane.
    batch->transform().SetLocalPosition(Vec3(0, 0, -21));
    batch->UpdateMesh();
  }
}

// Puts another number on one square and ignores squares off the card. With redraw false the mesh
// is left for the caller to update, so that several changes cost one update, as in
// PushAllDaubsRight.
void GameCard::ChangeNumber(int x, int y, int number, bool redraw) {
  if (!IsOnCard(Square(x, y))) return;
  At(x, y).Number = number;
  BuildNumberQuad(x + NUMBER_COUNT_X * y, true);
  if (QuadBatch* batch = NumbersBatch.Get(); batch && redraw) batch->UpdateMesh();
}

// Turns a hit into column and row, with row 0 at the top. A hit without a collider, or on a box
// with no width or height, gives (-1, -1), and the hit's z is passed through.
Vec3 GameCard::RayToGridPos(const engine::RaycastHit& hit) {
  if (!hit.collider) return Vec3(-1, -1, hit.point.z);
  const Vec3 size = hit.collider->bounds().size();
  if (size.x <= 0 || size.y <= 0) return Vec3(-1, -1, hit.point.z);
  // Measured from the box itself, so a box set off the card's centre (under the header) still
  // maps onto the squares drawn there.
  const Vec3 d = hit.point - hit.collider->bounds().center + size * 0.5f;
  // On a box 10 by 10, a hit 7 from the left and 9 from the bottom gives floor(3.5) = 3 and
  // floor(5 - 4.5) = 0: column 3, top row. The exact right or bottom edge gives 5, so a result may
  // lie outside 0..4.
  return {std::floor(d.x / size.x * 5.0f), std::floor(5.0f - d.y / size.y * 5.0f), hit.point.z};
}

namespace {
// The size is in world units, taken from the collider's bounds. Without one, kFallbackCardSize is
// multiplied by the card's full scale to reach the same units.
Vec3 CardWorldSize(GameCard& card) {
  if (engine::Collider* c = card.GetCollider()) return c->bounds().size();
  return card.transform().lossyScale() * kFallbackCardSize;
}
// The world centre of the hit grid: the box's centre (the card's position without a box).
Vec3 GridWorldCentre(GameCard& card) {
  if (engine::Collider* c = card.GetCollider()) {
    Vec3 centre = c->bounds().center;
    // The depth comes from the card and not from the box, so the z given to GridToWorld counts
    // from the card's own plane.
    centre.z = card.transform().position().z;
    return centre;
  }
  return card.transform().position();
}
}  // namespace

// Gives the world centre of a square. Fractions are cut off first. Rows count downwards while
// world y grows upwards, hence 2 - y: on a card 10 units wide and high, square (4, 0) lies 4 to
// the right of the centre and 4 above it.
Vec3 GameCard::GridToWorld(const Vec3& grid_pos) {
  const Vec3 size = CardWorldSize(*this);
  const float x = static_cast<float>(static_cast<int>(grid_pos.x));
  const float y = static_cast<float>(static_cast<int>(grid_pos.y));
  return GridWorldCentre(*this) +
         Vec3((x - 2) * size.x / 5.0f, (2 - y) * size.y / 5.0f, grid_pos.z);
}

// Gives a square's centre in the card's own units by dividing the world size by the local scale. A
// card 6 wide at scale 0.02 is 300 units, or 60 a square, so (0, 2) comes out at x -120, y -8. The
// z passes through unchanged.
Vec3 GameCard::GridToLocal(const Vec3& grid_pos) {
  const Vec3 size = CardWorldSize(*this);
  const Vec3 scale = transform().localScale();
  const float x = static_cast<float>(static_cast<int>(grid_pos.x));
  const float y = static_cast<float>(static_cast<int>(grid_pos.y));
  // A scale of 0 is read as 1 to avoid dividing by zero.
  const float sx = scale.x != 0 ? scale.x : 1.0f;
  const float sy = scale.y != 0 ? scale.y : 1.0f;
  // The squares are drawn 8 units below the card's centre, under the header; the card's box
  // sits there too (content's card template), so taps land on the square drawn.
  return {(x - 2) * size.x / 5.0f / sx, (2 - y) * size.y / 5.0f / sy - 8.0f, grid_pos.z};
}

// ---- Decorations --------------------------------------------------------------------------------

void GameCard::SetDecals(const std::vector<eDecal>& decals, bool /*add*/, int pos) {
  // With a negative pos each decal gets a square from GetRandomDecalIndex; otherwise they go to
  // the row-major square pos, and a pos past the card places nothing.
  QuadBatch* batch = DecalsBatch.Get();
  if (!_DecalsAllocated) {
    if (batch) {
      batch->SetMaterial(NumbersMaterial);
      // The batch is set up once. Later calls skip this block, because a Reset then would take
      // away decals already drawn. AddDecal sets the same flag if it comes first.
      batch->Alloc(static_cast<int>(decals.size()));
      batch->Reset();
    }
    _DecalsAllocated = true;
  }
  for (eDecal decal : decals) {
    DecalFind found;
    if (pos < 0) {
      std::optional<DecalFind> r = GetRandomDecalIndex(decal);
      // No square was found for this decal; the rest of the list still gets its turn.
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
      // The old decal's quad must be hidden first, since the AddDecal calls below add a new quad
      // and don't overwrite the one on the square.
      RemoveDecal(static_cast<int>(square.x), static_cast<int>(square.y));
    }
    switch (decal) {
      case eDecal::None:
      case eDecal::Bonus:
        break;
      case eDecal::Coin:
        // A coin is on its square at once, with the spill playing over it, while chests and stars
        // wait for the callback of their drop animation.
        AddDecal(square, eDecal::Coin, false);
        SpawnPowerupAnim(&CardRoundAssets::CoinSpillAnimsPool, 2.5f, square, Vec3(0, 0, 25));
        break;
      case eDecal::Chest:
      case eDecal::Star: {
        const PoolRef drop = decal == eDecal::Chest ? &CardRoundAssets::ChestDropAnimsPool
                                                    : &CardRoundAssets::StarDropAnimsPool;
        // The callback may run after the mesh update at the end of this method, so it updates the
        // mesh itself. Square and decal are captured by value because the loop's variables are
        // gone by then.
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

// Records the decal in the grid before drawing, so the square holds it even when there is no batch
// or sheet. The caller must call UpdateDecalsMesh or update the batch afterwards. With update
// true, the square's existing quad is reused if there is one.
void GameCard::AddDecal(const Vec3& grid_pos, eDecal decal, bool update) {
  if (!IsOnCard(grid_pos)) return;
  const int square = IndexOf(grid_pos);
  _Grid.CardNumbers[static_cast<size_t>(square)].Decal = decal;
  QuadBatch* batch = DecalsBatch.Get();
  if (!batch || !Symbols) return;
  if (!_DecalsAllocated) {
    batch->SetMaterial(NumbersMaterial);
    batch->Alloc(1);
    batch->Reset();
    _DecalsAllocated = true;
  }
  // The enum's value is the index into the sprite names. A value past the table stays in the grid
  // but isn't drawn; a negative one turns into a huge index and stops here too.
  const auto index = static_cast<size_t>(decal);
  if (index >= StaticNames::PowerupDecalNames.size()) return;
  // Decals come from the normal sheet in fire mode as well, which matches the NumbersMaterial
  // given to their batch.
  const int sprite = Symbols->Data.FindIndexOf(StaticNames::PowerupDecalNames[index]);
  std::array<Vec3, 4> verts{};
  std::array<Vec2, 4> uvs{};
  if (!BuildQuad(*Symbols, sprite, square, kDecalHalfSize, verts, uvs)) return;
  if (!update || !batch->SetQuad(verts, uvs, square)) batch->AddQuad(verts, uvs, square);
}

void GameCard::UpdateDecalsMesh() {
  if (QuadBatch* batch = DecalsBatch.Get()) batch->UpdateMesh();
}

// Clears the decal from the grid and hides its quad. Unlike AddDecal it updates the mesh itself,
// and the early return saves that work on a square without a decal.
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
  SquareLook& look = Look(static_cast<int>(square.x), static_cast<int>(square.y));
  // A square shows one special; an older object would be left over.
  engine::GameObject::Destroy(look.SpecialObj.Get());
  look.SpecialObj.Reset();
  // The grid takes the special before the host is looked up, so it counts on the square even if no
  // star can be made.
  n.Special = special;
  CardRoundHost* host = GetRoundHost();
  if (!host) return;
  const CardRoundAssets& assets = host->Assets();
  // Whatever isn't InstantBingo gets the blackout star, so a new special would need its own case
  // here.
  const engine::Prefab& prefab = special == eSpecial::InstantBingo
                                     ? assets.InstantBingoStarPrefab
                                     : assets.InstantBlackoutStarPrefab;
  if (engine::GameObject* obj = prefab.Instantiate(&transform())) {
    Place(*obj, GridToLocal(square) - Vec3(0, 0, 18), 50.0f, "special");
    look.SpecialObj = obj;
  }
}

// Moves the card's single hint object to the square holding the number. If the number isn't
// available on this card, the hint keeps its present state; hiding it is left to HideDaubHint.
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

// The order matters: the mark's normal material goes on, BackupDaubMat runs, and then fire covers
// it. StopFireMode puts DaubMat back, so a backup taken after the last step would keep the fire
// look.
void GameCard::PaintDaub(SquareLook& square, const std::shared_ptr<engine::Material>& material) {
  engine::MeshRenderer* mesh = square.DaubMesh.Get();
  if (!mesh) return;
  if (material) mesh->SetSharedMaterial(material);
  square.BackupDaubMat(*this);
  if (FireCardsEnabled) {
    if (auto fire = DaubMaterial(6)) mesh->SetSharedMaterial(fire);
  }
}

// Uses the second texture of the front and back lists and repaints the marks. A list with fewer
// than two entries leaves that side of the card as it is.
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
  for (SquareLook& n : Looks) PaintDaub(n, blackout);
}

void GameCard::SetFullMode() {
  CardMode = eCardMode::Full;
  ShowBlackoutBingoReady(true);
  ShowComponentObject(CardEdge.Get(), true);
  ShowComponentObject(FireCardEdge.Get(), true);
  // Entry 4 of BingoColours is for the fire edge and entry 3 for the normal one. A shorter list
  // leaves the edge's colour alone.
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
  // The flag has to change before SetNumbers, which reads it to choose the sheet and material. The
  // null argument keeps the numbers themselves.
  FireCardsEnabled = true;
  SetNumbers(nullptr);
  // The fire material is set directly, without PaintDaub, so each mark's DaubMat stays untouched
  // for StopFireMode.
  if (auto fire = DaubMaterial(6)) {
    for (SquareLook& n : Looks) {
      if (engine::MeshRenderer* mesh = n.DaubMesh.Get()) mesh->SetSharedMaterial(fire);
    }
  }
}

// Undoes StartFireMode. The flag is cleared before SetNumbers so the numbers are rebuilt from the
// normal sheet.
void GameCard::StopFireMode() {
  ShowObject(NormalCard, true);
  ShowObject(FireCard, false);
  FireCardsEnabled = false;
  SetNumbers(nullptr);
  if (IsTextShown(BlackoutReadyText)) BlackoutReadyText->SetMaterial(BlackoutTextMaterial);
  // One bingo uses the first text material, two the second. With no bingo, or more than the list
  // covers, the text keeps its material.
  if (IsTextShown(BingoReadyText) && BingoCount >= 1 &&
      static_cast<size_t>(BingoCount - 1) < BingoTextMaterials.size()) {
    BingoReadyText->SetMaterial(BingoTextMaterials[static_cast<size_t>(BingoCount - 1)]);
  }
  for (SquareLook& n : Looks) {
    engine::MeshRenderer* mesh = n.DaubMesh.Get();
    if (mesh && n.DaubMat) mesh->SetSharedMaterial(n.DaubMat);
  }
}

// The image becomes a child of the card, so its position and its scale of 270 are in card units
// and it moves with the card.
void GameCard::SpawnShadowCard(engine::GameObject& image) {
  image.transform().SetParent(&transform(), false);
  image.transform().SetLocalPosition(Vec3(0, 0, -18));
  image.transform().SetLocalScale(Vec3(270.0f));
  ShowObject(ShadowCardCaption, true);
}

// Here the image has no parent: its scale of 5 is in world units, it takes the card's x and y at
// depth 0, and it won't follow the card. Its box is enabled so that it can be hit.
void GameCard::SpawnBonusShadowCard(engine::GameObject& image) {
  image.transform().SetParent(nullptr, false);
  image.transform().SetLocalScale(Vec3(5.0f));
  const Vec3 p = transform().position();
  image.transform().SetPosition(Vec3(p.x, p.y, 0.0f));
  if (auto* box = image.GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
}

}  // namespace tb
