#include "content/CardTemplates.h"
#include "content/ImageFiles.h"
#include "content/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cards/CardAtlas.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/RoomsManager.h"
#include "content/PowerupTemplates.h"
#include "content/ProceduralArt.h"
#include "content/TemplateMotion.h"
#include "content/ViewFit.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/StaticNames.h"
#include "round/GameController.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"
#include "util/TexturePackerData.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

const std::array<Color, 5>& kColumnColours = palette::kColumns;
const Color& kGold = palette::kGold;
const Color kShadowPlate{0.10f, 0.04f, 0.22f, 1.0f};
const Color kShadowFrame{0.62f, 0.30f, 1.0f, 1.0f};
// Wide enough to hide the header's outer balls (centres 108 out, radius 10.5) under its ends;
// no taller than the header band, so it never reaches the top row's numbers.
constexpr float kShadowPlateWidth = 252.0f;

// ---- The number sheets

std::shared_ptr<CardAtlas> LoadSheet(std::string_view name) {
  std::shared_ptr<CardAtlas> atlas = CardAtlas::Load(name);
  const auto path = TexturePackerData::DefaultContentDirectory() / (std::string(name) + ".png");
  if (auto texture = LoadPngTexture(path)) atlas->Texture = std::move(texture);
  return atlas;
}

std::shared_ptr<engine::Sprite> SheetSprite(const CardSheets& sheets, std::string_view name) {
  if (!sheets.Normal || !sheets.Normal->Texture) return nullptr;
  auto s = sheets.Normal->Find(name);
  if (!s) return nullptr;
  return engine::Sprite::Create(sheets.Normal->Texture, s->Rect, Vec2(0.5f), std::string(name));
}

// ---- The card's own art, shared by every card made from one template

struct CardLook {
  std::vector<std::shared_ptr<engine::Material>> daubMaterials;
  std::vector<std::shared_ptr<engine::Material>> bingoTextMaterials;
  std::vector<Color> bingoColours;
  std::shared_ptr<engine::Material> numbers, fireNumbers;
  std::shared_ptr<engine::Material> blackoutText, blackoutWhiteText;
  std::shared_ptr<engine::Texture> front, frontBlackout, back, backBlackout;
  std::shared_ptr<engine::Texture> fireFront, fireBack;
  std::shared_ptr<engine::Mesh> plate, face, edge, pill, hintRing;
};

std::shared_ptr<CardLook> MakeCardLook(const CardSheets& sheets) {
  auto look = std::make_shared<CardLook>();
  const std::array<Color, 7> daub = {
      Color(0.96f, 0.16f, 0.52f, 0.92f),  // normal: magenta ink
      Color(0.10f, 0.62f, 1.00f, 0.92f),  // first ready bingo
      Color(0.22f, 0.86f, 0.30f, 0.92f),  // second
      Color(1.00f, 0.52f, 0.08f, 0.92f),  // third
      Color(0.50f, 0.22f, 0.92f, 0.92f),  // blackout mode
      Color(1.00f, 0.80f, 0.12f, 0.95f),  // awarded bingo
      Color(1.00f, 0.30f, 0.02f, 0.95f),  // fire
  };
  for (size_t i = 0; i < daub.size(); ++i) {
    auto m = art::Transparent(daub[i]);
    m->SetName("daub" + std::to_string(i));
    look->daubMaterials.push_back(m);
  }
  for (const Color& c : {kGold, Color(0.3f, 0.9f, 1.0f, 1.0f), Color(0.5f, 1.0f, 0.35f, 1.0f),
                         Color(1.0f, 0.95f, 0.3f, 1.0f)}) {
    look->bingoTextMaterials.push_back(art::TextMaterial(c));
  }
  look->bingoColours = {kGold, Color(0.3f, 0.9f, 1.0f, 1.0f), Color(0.5f, 1.0f, 0.35f, 1.0f),
                        Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 0.5f, 0.05f, 1.0f)};
  look->numbers =
      art::Transparent(Color::White(), sheets.Normal ? sheets.Normal->Texture : nullptr);
  look->numbers->SetName("numbers");
  look->fireNumbers =
      art::Transparent(Color::White(), sheets.Fire ? sheets.Fire->Texture : nullptr);
  look->fireNumbers->SetName("fire_numbers");
  look->blackoutText = art::TextMaterial(Color(1.0f, 0.85f, 0.2f, 1.0f));
  look->blackoutWhiteText = art::TextMaterial(Color::White());

  // Painted at build time; the same in every run.
  look->front = art::Painted("card_front");
  look->frontBlackout = art::Painted("card_front_blackout");
  look->back = art::Painted("card_back");
  look->backBlackout = art::Painted("card_back_blackout");
  look->fireFront = art::Painted("fire_front");
  look->fireBack = art::Painted("fire_back");

  look->plate = art::RoundedRect(Vec2(kCardWidth, kCardHeight), 14.0f);
  look->face = engine::Mesh::CreateQuad(Vec2(kGridWidth, kGridHeight));
  look->edge =
      art::RoundedFrame(Vec2(kCardWidth + kEdgeWidth, kCardHeight + kEdgeWidth), 18.0f, kEdgeWidth);
  look->pill = art::Disc(10.5f, 24);
  look->hintRing = art::Ring(kTileHeight * 0.5f, kTileHeight * 0.5f + 5.0f, 40);
  return look;
}

// The body lies just behind the marks on its squares (daubs and decals at -18, numbers at -21):
// seen off the view's axis, layers far apart in depth would drift apart on screen.
constexpr float kBodyZ = -16.5f;

// The middle of the header band above the grid.
constexpr float kHeaderY = kGridCentreY + kGridHeight * 0.5f + 12.0f;

// One look of the card body (normal or fire) under `parent`.
void BuildBody(GameObject& parent, const CardLook& look, bool fire, GameCard& card) {
  engine::Transform* t = &parent.transform();
  GameObject* back = art::MeshChild("CardBack", t, look.plate, art::Unlit(Color::White()),
                                    Vec3(0, 0, kBodyZ + 1.5f));
  back->GetComponent<engine::MeshRenderer>()->material().SetMainTexture(fire ? look.fireBack
                                                                             : look.back);
  GameObject* face = art::MeshChild("CardFront", t, look.face, art::Unlit(Color::White()),
                                    Vec3(0, kGridCentreY, kBodyZ));
  face->GetComponent<engine::MeshRenderer>()->material().SetMainTexture(fire ? look.fireFront
                                                                             : look.front);
  // The B-I-N-G-O header.
  static constexpr const char* kLetters[] = {"B", "I", "N", "G", "O"};
  for (int i = 0; i < 5; ++i) {
    const float x = static_cast<float>(i - 2) * kGridWidth / 5.0f;
    const Color colour =
        fire ? Color(1.0f, 0.85f, 0.2f, 1.0f) : kColumnColours[static_cast<size_t>(i)];
    art::MeshChild(std::string("Header") + kLetters[i], t, look.pill, art::Unlit(colour),
                   Vec3(x, kHeaderY, kBodyZ - 0.2f));
    art::WorldText(std::string("HeaderText") + kLetters[i], t, kLetters[i],
                   Vec3(x, kHeaderY, kBodyZ - 0.5f), Vec2(30, 24), 18.0f,
                   fire ? Color(0.5f, 0.05f, 0.0f, 1.0f) : Color::White());
  }
  if (!fire) {
    card.CardFront = face->GetComponent<engine::MeshRenderer>();
    card.CardBack = back->GetComponent<engine::MeshRenderer>();
  }
}

void BuildCard(GameObject& root, const std::shared_ptr<CardLook>& look) {
  root.SetTag("Card");
  auto* card = root.AddComponent<GameCard>();
  auto* collider = root.AddComponent<engine::BoxCollider>(Vec3(kGridWidth, kGridHeight, 20.0f),
                                                          Vec3(0, kGridCentreY, 0));
  card->SetCollider(collider);
  engine::Transform* t = &root.transform();

  GameObject* normal = GameObject::Create("NormalCard", t);
  BuildBody(*normal, *look, false, *card);
  GameObject* fire = GameObject::Create("FireCard", t);
  BuildBody(*fire, *look, true, *card);
  fire->SetActive(false);
  card->NormalCard = normal;
  card->FireCard = fire;
  card->CardFrontTextures = {look->front, look->frontBlackout};
  card->CardBackTextures = {look->back, look->backBlackout};

  GameObject* edge =
      art::MeshChild("CardEdge", t, look->edge, art::Unlit(kGold), Vec3(0, 0, kBodyZ - 0.6f));
  GameObject* fireEdge =
      art::MeshChild("FireCardEdge", t, look->edge, art::Unlit(Color(1.0f, 0.5f, 0.05f, 1.0f)),
                     Vec3(0, 0, kBodyZ - 0.8f));
  card->CardEdge = edge->GetComponent<engine::MeshRenderer>();
  card->FireCardEdge = fireEdge->GetComponent<engine::MeshRenderer>();

  // The free square's label sits over its daub mark.
  art::WorldText("FreeText", t, "FREE", Vec3(0, kGridCentreY, -23), Vec2(kTileWidth, 24), 15.0f,
                 Color::White());

  GameObject* numbers = GameObject::Create("NumbersBatch", t);
  numbers->transform().SetLocalPosition(Vec3(0, 0, -21));
  numbers->transform().SetLocalScale(Vec3(100.0f));  // the quads are laid out in 1/100 units
  card->NumbersBatch = numbers->AddComponent<QuadBatch>();
  GameObject* decals = GameObject::Create("DecalsBatch", t);
  decals->transform().SetLocalPosition(Vec3(0, 0, -18));
  decals->transform().SetLocalScale(Vec3(100.0f));
  card->DecalsBatch = decals->AddComponent<QuadBatch>();

  // The ready texts stand on the header band, over the B-I-N-G-O letters and clear of the
  // numbers, on dark pills that keep them readable.
  const Vec3 banner(0, kHeaderY + 2.0f, -40);
  GameObject* bingoText =
      art::WorldText("BingoReadyText", t, "BINGO!", banner, Vec2(230, 44), 38.0f, Color::White());
  bingoText->SetActive(false);
  card->BingoReadyText = bingoText->GetComponent<engine::Text>();
  GameObject* blackoutText = art::WorldText("BlackoutReadyText", t, "BLACKOUT!", banner,
                                            Vec2(270, 40), 32.0f, Color::White());
  blackoutText->GetComponent<engine::Text>()->SetMaterial(look->blackoutText);
  blackoutText->SetActive(false);
  card->BlackoutReadyText = blackoutText->GetComponent<engine::Text>();

  auto backing = art::Transparent(Color(0.08f, 0.02f, 0.18f, 0.9f));
  art::MeshChild("Backing", &bingoText->transform(), art::RoundedRect(Vec2(190, 42), 21.0f),
                 backing, Vec3(0, 0, 2));
  art::MeshChild("Backing", &blackoutText->transform(), art::RoundedRect(Vec2(250, 40), 20.0f),
                 backing, Vec3(0, 0, 2));

  // A card with the shadow card's picture names the prize on its header band. Its plate is
  // opaque and spans the whole header, so no B-I-N-G-O ball shows at its ends or through it.
  GameObject* caption = art::WorldText("ShadowCardCaption", t, "BLACKOUT TO WIN",
                                       Vec3(0, kHeaderY, -30), Vec2(250, 24), 17.0f, kGold);
  art::MeshChild("Backing", &caption->transform(),
                 art::RoundedRect(Vec2(kShadowPlateWidth, 23), 11.5f),
                 art::Transparent(kShadowPlate), Vec3(0, 0, 2));
  // And wears a violet frame around its body while it carries the picture, behind the edge a
  // ready bingo lights, so the dark shape on its squares reads as that card's prize.
  art::MeshChild("ShadowCardFrame", &caption->transform(), look->edge, art::Unlit(kShadowFrame),
                 Vec3(0, -kHeaderY, kBodyZ - 0.4f + 30.0f));
  caption->SetActive(false);
  card->ShadowCardCaption = caption;

  GameObject* hint = GameObject::Create("DaubHint", t);
  GameObject* ring = art::MeshChild("Ring", &hint->transform(), look->hintRing,
                                    art::Transparent(Color(1.0f, 0.95f, 0.2f, 0.95f)));
  auto* pulse = hint->AddComponent<TemplateMotion>();
  pulse->Target = ring;
  pulse->PulseAmount = 0.12f;
  pulse->PulseSpeed = 9.0f;
  hint->SetActive(false);
  card->DaubHint = hint;

  card->DaubMaterials = look->daubMaterials;
  card->BingoTextMaterials = look->bingoTextMaterials;
  card->BingoColours = look->bingoColours;
  card->NumbersMaterial = look->numbers;
  card->FireNumbersMaterial = look->fireNumbers;
  card->BlackoutTextMaterial = look->blackoutText;
  card->BlackoutWhiteTextMaterial = look->blackoutWhiteText;
}

// ---- Effect helpers

// An effect root with one animated child "Visual".
struct Effect {
  GameObject* root;
  GameObject* visual;
  TemplateMotion* motion;
};

Effect MakeEffect(GameObject& root) {
  GameObject* visual = GameObject::Create("Visual", &root.transform());
  auto* motion = root.AddComponent<TemplateMotion>();
  motion->Target = visual;
  return {&root, visual, motion};
}

void Coin(engine::Transform* parent, const std::string& name, Vec3 position, float radius) {
  art::MeshChild(name, parent, art::Disc(radius, 28), art::Transparent(kGold), position);
  art::MeshChild(name + "_rim", parent, art::Ring(radius * 0.72f, radius * 0.86f, 28),
                 art::Transparent(Color(0.85f, 0.55f, 0.05f, 1.0f)), position + Vec3(0, 0, -0.01f));
}

void Chest(engine::Transform* parent, float size) {
  const Color wood{0.55f, 0.30f, 0.10f, 1.0f};
  art::MeshChild("Body", parent, art::RoundedRect(Vec2(size, size * 0.62f), size * 0.08f),
                 art::Transparent(wood), Vec3(0, -size * 0.12f, 0));
  art::MeshChild("Lid", parent, art::RoundedRect(Vec2(size * 1.04f, size * 0.34f), size * 0.12f),
                 art::Transparent(art::Shade(wood, 1.25f)), Vec3(0, size * 0.3f, -0.01f));
  art::MeshChild("Band", parent, engine::Mesh::CreateQuad(Vec2(size * 0.14f, size * 0.9f)),
                 art::Transparent(kGold), Vec3(0, 0.05f * size, -0.02f));
  art::MeshChild("Lock", parent, art::Disc(size * 0.09f, 16),
                 art::Transparent(Color(1.0f, 0.95f, 0.6f, 1.0f)), Vec3(0, 0.02f * size, -0.03f));
}

std::shared_ptr<engine::Mesh> StarMesh(float outer) {
  return art::Star(outer, outer * 0.45f, 5, Color(1.0f, 1.0f, 0.75f, 1.0f), kGold);
}

}  // namespace

CardSheets CardSheets::Load() {
  // The sheets are build output that never changes during a run: decode them once, not at every
  // round's scene load.
  static const CardSheets sheets = [] {
    CardSheets s;
    s.Normal = LoadSheet("BingoNumbersDetails");
    s.Fire = LoadSheet("FireBingoNumbersDetails");
    return s;
  }();
  return sheets;
}

engine::Prefab CardPrefab(const CardSheets& sheets) {
  // The painted card art is the same in every round; paint it once per set of sheets.
  static std::shared_ptr<CardLook> cached;
  static std::shared_ptr<CardAtlas> cachedFor;
  if (!cached || cachedFor != sheets.Normal) {
    cached = MakeCardLook(sheets);
    cachedFor = sheets.Normal;
  }
  std::shared_ptr<CardLook> look = cached;
  return engine::Prefab::FromCode("card", [look](GameObject& root) { BuildCard(root, look); });
}

engine::Prefab DaubPrefab() {
  // Inside the tile, behind the digits.
  auto disc = art::Disc(kTileHeight * 0.48f, 36);
  return engine::Prefab::FromCode("daub", [disc](GameObject& root) {
    // The card paints the first child with the daub material of the moment.
    art::MeshChild("Mark", &root.transform(), disc, nullptr);
  });
}

engine::Prefab DaubAnimPrefab() {
  auto ring = art::Ring(0.36f, 0.5f, 36);
  return engine::Prefab::FromCode("daub_anim", [ring](GameObject& root) {
    Effect e = MakeEffect(root);
    art::MeshChild("Splash", &e.visual->transform(), ring,
                   art::Transparent(Color(1.0f, 0.35f, 0.7f, 1.0f)));
    e.motion->FromScale = Vec3(0.2f);
    e.motion->ToScale = Vec3(1.1f);
    e.motion->ScaleTime = 0.45f;
    e.motion->FadeStart = 0.35f;
    e.motion->FadeEnd = 0.95f;
  });
}

engine::Prefab CoinDaubAnimPrefab() {
  return engine::Prefab::FromCode("coin_daub_anim", [](GameObject& root) {
    Effect e = MakeEffect(root);
    Coin(&e.visual->transform(), "Coin", Vec3(0), 0.3f);
    e.motion->FromOffset = Vec3(0);
    e.motion->ToOffset = Vec3(0, 0.7f, 0);
    e.motion->MoveTime = 1.2f;
    e.motion->FromScale = Vec3(0.6f);
    e.motion->ToScale = Vec3(1.0f);
    e.motion->ScaleTime = 0.3f;
    e.motion->FadeStart = 1.2f;
    e.motion->FadeEnd = 1.9f;
  });
}

engine::Prefab ChestDaubAnimPrefab() {
  return engine::Prefab::FromCode("chest_daub_anim", [](GameObject& root) {
    Effect e = MakeEffect(root);
    Chest(&e.visual->transform(), 0.6f);
    e.motion->FromScale = Vec3(0.5f);
    e.motion->ToScale = Vec3(1.3f);
    e.motion->ScaleTime = 0.6f;
    e.motion->ToOffset = Vec3(0, 0.5f, 0);
    e.motion->MoveTime = 1.4f;
    e.motion->FadeStart = 1.3f;
    e.motion->FadeEnd = 1.9f;
  });
}

engine::Prefab StarDaubAnimPrefab(const CardSheets& sheets) {
  auto sprite = SheetSprite(sheets, "00_UIDecalStar");
  return engine::Prefab::FromCode("star_anim", [sprite](GameObject& root) {
    auto* rt = root.AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(Vec2(40.0f));
    auto* image = root.AddComponent<engine::Image>();
    image->SetSprite(sprite);
    image->SetRaycastTarget(false);
  });
}

engine::Prefab FireDaubAnimPrefab() {
  auto star =
      art::Star(0.5f, 0.22f, 8, Color(1.0f, 0.95f, 0.4f, 1.0f), Color(1.0f, 0.3f, 0.0f, 1.0f));
  return engine::Prefab::FromCode("fire_daub_anim", [star](GameObject& root) {
    Effect e = MakeEffect(root);
    art::MeshChild("Flame", &e.visual->transform(), star, art::Transparent(Color::White()));
    e.motion->SpinSpeed = 240.0f;
    e.motion->FromScale = Vec3(0.2f);
    e.motion->ToScale = Vec3(0.7f);
    e.motion->ScaleTime = 0.4f;
    e.motion->FadeStart = 0.6f;
    e.motion->FadeEnd = 1.0f;
  });
}

engine::Prefab CoinSpillAnimPrefab() {
  return engine::Prefab::FromCode("coin_spill", [](GameObject& root) {
    Effect e = MakeEffect(root);
    Coin(&e.visual->transform(), "Coin", Vec3(0), 0.28f);
    e.motion->FromScale = Vec3(1.6f);
    e.motion->ToScale = Vec3(0.9f);
    e.motion->ScaleTime = 0.4f;
    e.motion->FadeStart = 1.6f;
    e.motion->FadeEnd = 2.4f;
    // Little coins burst out around it.
    for (int i = 0; i < 6; ++i) {
      const float a = static_cast<float>(i) * 1.047f + 0.3f;
      GameObject* spark = GameObject::Create("Spark" + std::to_string(i), &root.transform());
      GameObject* visual = GameObject::Create("Visual", &spark->transform());
      Coin(&visual->transform(), "Coin", Vec3(0), 0.09f);
      auto* m = spark->AddComponent<TemplateMotion>();
      m->Target = visual;
      m->FromOffset = Vec3(0);
      m->ToOffset = Vec3(std::cos(a) * 0.55f, std::sin(a) * 0.55f, -0.02f);
      m->MoveTime = 0.7f;
      m->FadeStart = 0.6f;
      m->FadeEnd = 1.2f;
    }
  });
}

engine::Prefab ChestDropAnimPrefab() {
  return engine::Prefab::FromCode("chest_drop", [](GameObject& root) {
    Effect e = MakeEffect(root);
    Chest(&e.visual->transform(), 0.55f);
    e.motion->FromOffset = Vec3(0, 2.2f, 0);
    e.motion->ToOffset = Vec3(0);
    e.motion->MoveTime = 0.8f;
    e.motion->Bounce = 0.12f;
    e.motion->FadeStart = 1.7f;
    e.motion->FadeEnd = 2.0f;
  });
}

engine::Prefab StarDropAnimPrefab() {
  auto star = StarMesh(0.32f);
  return engine::Prefab::FromCode("star_drop", [star](GameObject& root) {
    Effect e = MakeEffect(root);
    art::MeshChild("Star", &e.visual->transform(), star, art::Transparent(Color::White()));
    e.motion->FromOffset = Vec3(0, 2.2f, 0);
    e.motion->ToOffset = Vec3(0);
    e.motion->MoveTime = 0.8f;
    e.motion->Bounce = 0.12f;
    e.motion->FadeStart = 1.7f;
    e.motion->FadeEnd = 2.0f;
  });
}

engine::Prefab BlackoutBingoAnimPrefab() {
  // Over the card and its edge (the template is scaled by 100 on the card).
  auto veil =
      art::RoundedRect(Vec2(kCardWidth + kEdgeWidth, kCardHeight + kEdgeWidth) / 100.0f, 0.18f);
  auto burst =
      art::Star(1.1f, 0.55f, 12, Color(1.0f, 0.9f, 0.3f, 0.9f), Color(1.0f, 0.5f, 0.1f, 0.0f));
  return engine::Prefab::FromCode("blackout_anim", [veil, burst](GameObject& root) {
    // The veil stays on the finished card; the stamp pops in over it.
    art::MeshChild("Veil", &root.transform(), veil,
                   art::Transparent(Color(0.05f, 0.0f, 0.12f, 0.62f)), Vec3(0, 0, 0.05f));
    Effect e = MakeEffect(root);
    art::MeshChild("Burst", &e.visual->transform(), burst, art::Transparent(Color::White()),
                   Vec3(0, 0, 0.01f));
    art::WorldText("Stamp", &e.visual->transform(), "BLACKOUT", Vec3(0, 0, -0.02f), Vec2(3, 0.8f),
                   0.5f, kGold);
    e.motion->FromScale = Vec3(2.2f);
    e.motion->ToScale = Vec3(0.95f);
    e.motion->ScaleTime = 0.45f;
    e.motion->FadeInTime = 0.25f;
  });
}

engine::Prefab InstantBingoStarPrefab() {
  auto star = StarMesh(0.5f);
  return engine::Prefab::FromCode("instant_bingo_star", [star](GameObject& root) {
    Effect e = MakeEffect(root);
    art::MeshChild("Star", &e.visual->transform(), star, art::Transparent(Color::White()));
    e.motion->SpinSpeed = 60.0f;
  });
}

engine::Prefab InstantBlackoutStarPrefab() {
  auto star =
      art::Star(0.5f, 0.25f, 6, Color(0.9f, 0.8f, 1.0f, 1.0f), Color(0.55f, 0.2f, 0.95f, 1.0f));
  return engine::Prefab::FromCode("instant_blackout_star", [star](GameObject& root) {
    Effect e = MakeEffect(root);
    art::MeshChild("Star", &e.visual->transform(), star, art::Transparent(Color::White()));
    e.motion->SpinSpeed = -60.0f;
  });
}

namespace {
// Risers float in front of the table, on their card's band above its numbers (CardRiserLane) or,
// off the cards, inside the view and clear of the HUD's top band. A thick dark rim and a drop
// shadow keep them readable over the pale skies and the lavender stages alike. Folded ones shown
// together read as one.
engine::Prefab Riser(const std::string& name, Color colour, bool fold) {
  auto group = fold ? std::make_shared<FoldRisers::Group>() : nullptr;
  return engine::Prefab::FromCode(name, [colour, group](GameObject& root) {
    root.AddComponent<RiserController>();
    root.AddComponent<KeepOnScreen>();
    if (group) root.AddComponent<FoldRisers>()->group = group;
    GameObject* label =
        art::WorldText("Label", &root.transform(), "+0", Vec3(0), Vec2(3.0f, 0.5f), 0.32f, colour);
    if (auto* text = label->GetComponent<engine::Text>()) {
      text->outlineWidth = 14.0f;  // font units: 14 % of the line height
      text->outlineColor = Color(0.02f, 0.02f, 0.08f, 1.0f);
      text->shadowOffset = Vec2(5.0f, -7.0f);
      text->shadowColor = Color(0.0f, 0.0f, 0.05f, 0.7f);
    }
    // After the fold: a folded riser takes no room on its card.
    root.AddComponent<CardRiserLane>();
  });
}
}  // namespace

// A powerup daubing many squares pays experience on each at once: those risers fold.
engine::Prefab XPRiserPrefab() { return Riser("xp_riser", Color(0.4f, 0.95f, 1.0f, 1.0f), true); }

engine::Prefab CoinsRiserPrefab() { return Riser("coins_riser", kGold, false); }

void FillCardTemplates(GameController& gc, const CardSheets& sheets) {
  gc.DaubPrefab = DaubPrefab();
  gc.DaubAnimPrefab = DaubAnimPrefab();
  gc.CoinDaubAnimPrefab = CoinDaubAnimPrefab();
  gc.ChestDaubAnimPrefab = ChestDaubAnimPrefab();
  gc.StarDaubAnimPrefab = StarDaubAnimPrefab(sheets);
  gc.FireDaubAnimPrefab = FireDaubAnimPrefab();
  gc.CoinSpillAnimPrefab = CoinSpillAnimPrefab();
  gc.ChestDropAnimPrefab = ChestDropAnimPrefab();
  gc.StarDropAnimPrefab = StarDropAnimPrefab();
  gc.BlackoutBingoAnimPrefab = BlackoutBingoAnimPrefab();
  gc.InstantBingoStarPrefab = InstantBingoStarPrefab();
  gc.InstantBlackoutStarPrefab = InstantBlackoutStarPrefab();
  gc.XPPrefab = XPRiserPrefab();
  gc.CoinsPrefab = CoinsRiserPrefab();
  // The pools take their templates at scene start; set them now too, so a table driven without
  // a running controller (showcases, tests) has them.
  gc.DaubMarksPool.SetPrefab(gc.DaubPrefab);
  gc.DaubAnimsPool.SetPrefab(gc.DaubAnimPrefab);
  gc.CoinDaubAnimsPool.SetPrefab(gc.CoinDaubAnimPrefab);
  gc.ChestDaubAnimsPool.SetPrefab(gc.ChestDaubAnimPrefab);
  gc.StarDaubAnimsPool.SetPrefab(gc.StarDaubAnimPrefab);
  gc.XPTextPool.SetPrefab(gc.XPPrefab);
  gc.CoinsTextPool.SetPrefab(gc.CoinsPrefab);
  gc.CoinSpillAnimsPool.SetPrefab(gc.CoinSpillAnimPrefab);
  gc.ChestDropAnimsPool.SetPrefab(gc.ChestDropAnimPrefab);
  gc.StarDropAnimsPool.SetPrefab(gc.StarDropAnimPrefab);
}

namespace {
void FillReadyPool(engine::ObjectPool& pool, int count) {
  const size_t first = pool.GetObjects().size();
  pool.Fill(nullptr, count);
  std::vector<TemplateMotion*> motions;
  for (size_t i = first; i < pool.GetObjects().size(); ++i) {
    GameObject* obj = pool.GetObjects()[i].Get();
    if (!obj) continue;
    obj->GetComponentsInChildren(motions, true);
    for (TemplateMotion* m : motions) m->Prepare();
    PreparePowerupEffect(*obj);
  }
}
}  // namespace

void FillIntroPools(GameController& gc, int cards) {
  if (cards < 1) return;
  const Rarevu* root = Rarevu::TryInstance();
  const auto& room = RoomsManager::GetRoom(root ? root->CurrentRoom : static_cast<eRoom>(0));
  const int coins = std::max(0, static_cast<int>(room.CoinSquareDropFrequency.second));
  const int chests = std::max(0, static_cast<int>(room.ChestSquareDropFrequency.second));
  FillReadyPool(gc.DaubAnimsPool, cards);
  FillReadyPool(gc.DaubMarksPool, cards);  // the free square's mark
  FillReadyPool(gc.CoinSpillAnimsPool, cards * coins);
  FillReadyPool(gc.ChestDropAnimsPool, cards * chests);
  FillReadyPool(gc.StarDropAnimsPool, GameCardsView::StarCardCount(cards));
  // A run that draws nothing has no frames to keep smooth: it builds the rest on use.
  if (!engine::Engine::Current().drawing()) return;
  // What a bulk daub (a powerup, a tsunami) has out at once, as measured over rounds with every
  // powerup: about five splashes and six rising XP a card (the free square's splash among
  // them), six coin splashes with their rising coins (a tsunami over a coinbow's coins), a
  // chest splash and a seashell.
  FillReadyPool(gc.DaubAnimsPool, 4 * cards);
  FillReadyPool(gc.XPTextPool, 6 * cards);
  FillReadyPool(gc.CoinDaubAnimsPool, 6 * cards);
  FillReadyPool(gc.CoinsTextPool, 6 * cards);
  FillReadyPool(gc.ChestDaubAnimsPool, cards);
  FillReadyPool(gc.ShellsPool, cards);
  // The frost goes on every card at once; a coinbow lasts four cards' turns, plus one.
  FillReadyPool(gc.IceCardAnimsPool, cards);
  const auto coinbowTurn = GameCardsView::kCoinbowTurnTime;
  FillReadyPool(
      gc.CoinbowAnimsPool,
      std::min(cards, static_cast<int>(GameCardsView::kCoinbowAnimTime / coinbowTurn) + 1));
}

}  // namespace tb::content
