#include "content/TableTemplates.h"

#include <array>
#include <cmath>
#include <string>

#include "cards/BallController.h"
#include "cards/CalledBallController.h"
#include "cards/CardAtlas.h"
#include "cards/GameCardsView.h"
#include "content/GameHud.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/TemplateMotion.h"
#include "content/UIBuilder.h"
#include "content/ViewFit.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "round/GameController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

const std::array<Color, 5>& kBallColours = palette::kColumns;

constexpr int kShadowTextureSize = 256;

std::shared_ptr<engine::Sprite> SpriteOf(std::shared_ptr<engine::Texture> t) {
  return engine::Sprite::FromTexture(std::move(t));
}

std::shared_ptr<engine::Sprite> SheetSprite(const CardSheets& sheets, std::string_view name) {
  if (!sheets.Normal || !sheets.Normal->Texture) return nullptr;
  auto s = sheets.Normal->Find(name);
  if (!s) return nullptr;
  return engine::Sprite::Create(sheets.Normal->Texture, s->Rect, Vec2(0.5f), std::string(name));
}

// A ring picture: the iris around the settled ball.
std::shared_ptr<engine::Texture> IrisTexture() {
  return art::Paint(
      128, 128,
      [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
        const float ring = std::exp(-std::pow((r - 0.9f) / 0.07f, 2.0f));
        return Color(1.0f, 0.92f, 0.45f, ring);
      },
      "iris");
}

Anchor CentredAt(Vec2 anchor) { return {anchor, anchor, {0.5f, 0.5f}}; }

}  // namespace

void SetUpTableCamera(GameObject& cameraObject) {
  cameraObject.SetTag("MainCamera");
  auto* cam = cameraObject.GetComponent<engine::Camera>();
  if (!cam) cam = cameraObject.AddComponent<engine::Camera>();
  // Square on to the table; the cards fill the width of the view.
  cameraObject.transform().SetLocalPosition(Vec3(0.0f, 0.1f, -TableViewFit::kCameraDistance));
  cam->SetFieldOfView(TableViewFit::kDesignFieldOfView);
  cam->SetNearClipPlane(0.3f);
  cam->SetFarClipPlane(100.0f);
  cam->SetBackgroundColor(Color(0.07f, 0.05f, 0.22f, 1.0f));
  // Texts and marks on a card sort by depth, not by distance from the lens.
  cam->SetTransparencySortMode(engine::TransparencySortMode::Orthographic);
  cam->SetCullingMask(engine::LayerMask::kEverything &
                      ~engine::LayerMask::Bit(engine::LayerMask::kShadowCard));
  if (!cameraObject.GetComponent<TableViewFit>()) cameraObject.AddComponent<TableViewFit>();
}

GameObject* BuildCannon(GameController& gc) {
  GameObject* base = GameObject::Create("CannonBase");
  // In front of the table; the camera's fit keeps it in the band below the bottom row.
  base->transform().SetLocalPosition(Vec3(0.0f, -2.62f, -3.4f));
  base->transform().SetLocalScale(Vec3(0.45f));
  const Color iron{0.22f, 0.24f, 0.32f, 1.0f};
  const Color brass{0.98f, 0.74f, 0.22f, 1.0f};
  // The carriage and its wheels.
  art::MeshChild("Carriage", &base->transform(), engine::Mesh::CreateBox(Vec3(1.2f, 0.36f, 0.8f)),
                 art::Lit(Color(0.62f, 0.16f, 0.48f, 1.0f)), Vec3(0, -0.28f, 0));
  for (float x : {-0.62f, 0.62f}) {
    GameObject* wheel =
        art::MeshChild("Wheel", &base->transform(), engine::Mesh::CreateCylinder(0.34f, 0.14f, 24),
                       art::Lit(brass), Vec3(x, -0.34f, -0.05f));
    wheel->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    GameObject* hub =
        art::MeshChild("Hub", &wheel->transform(), engine::Mesh::CreateCylinder(0.12f, 0.18f, 16),
                       art::Lit(iron), Vec3(0));
    (void)hub;
  }

  // The turning part: the play state points it at the square (look, then tilt 70 degrees about
  // x), so the barrel stands 20 degrees forward of its local up axis.
  GameObject* cannon = GameObject::Create("Cannon", &base->transform());
  cannon->transform().SetLocalPosition(Vec3(0.0f, 0.0f, 0.0f));
  // At rest it aims at the middle of the table, the way the play state aims it at a square.
  cannon->transform().SetRotation(
      engine::LookRotation(Vec3(0.0f, 0.0f, 0.0f) - base->transform().position()) *
      engine::QuatFromEuler(Vec3(70.0f, 0.0f, 0.0f)));
  GameObject* barrel = GameObject::Create("Barrel", &cannon->transform());
  barrel->transform().SetLocalEulerAngles(Vec3(20.0f, 0.0f, 0.0f));
  art::MeshChild("Breech", &barrel->transform(), engine::Mesh::CreateSphere(0.36f, 24, 16),
                 art::Lit(iron), Vec3(0));
  art::MeshChild("Tube", &barrel->transform(), engine::Mesh::CreateCylinder(0.27f, 1.3f, 28),
                 art::Lit(iron), Vec3(0, 0.62f, 0));
  art::MeshChild("Band", &barrel->transform(), engine::Mesh::CreateCylinder(0.31f, 0.12f, 28),
                 art::Lit(brass), Vec3(0, 0.35f, 0));
  art::MeshChild("Muzzle", &barrel->transform(), engine::Mesh::CreateCylinder(0.34f, 0.18f, 28),
                 art::Lit(brass), Vec3(0, 1.22f, 0));
  gc.Cannon = cannon;

  // The ball waits inside the breech and returns there after every shot.
  GameObject* ball = GameObject::Create("Ball", &base->transform());
  ball->transform().SetLocalPosition(Vec3(0.0f, 0.05f, 0.0f));
  ball->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateSphere(0.2f, 20, 14),
                                           art::Lit(Color(0.92f, 0.92f, 1.0f, 1.0f)));
  ball->AddComponent<engine::SphereCollider>(0.2f);
  auto* body = ball->AddComponent<engine::Rigidbody>();
  body->useGravity = false;
  auto* controller = ball->AddComponent<BallController>();
  controller->Rigidbody = body;
  gc.Ball = controller;
  return base;
}

CalledBallController* BuildCalledBall(GameController& gc, GameObject& uiCanvas) {
  engine::Transform* c = &uiCanvas.transform();
  const Anchor topRight = CentredAt(Vec2(1.0f, 1.0f));
  // The iris glows behind the settled ball; the ball drops in above everything.
  GameObject* settled = MakeRect("CalledBallSettled", c, Vec2(-310, -140), Vec2(10, 10), topRight);
  GameObject* top = MakeRect("CalledBallTop", c, Vec2(-310, -140), Vec2(10, 10), topRight);

  GameObject* irisObj = MakeRect("Iris", &settled->transform(), Vec2(0), Vec2(250, 250));
  auto* iris = irisObj->AddComponent<engine::Image>();
  iris->SetSprite(SpriteOf(IrisTexture()));
  iris->SetRaycastTarget(false);
  irisObj->transform().SetAsFirstSibling();
  auto* spin = irisObj->AddComponent<TemplateMotion>();
  spin->PulseAmount = 0.05f;
  spin->PulseSpeed = 5.0f;
  irisObj->SetActive(false);

  GameObject* ballObj = MakeRect("CalledBall", &top->transform(), Vec2(0), Vec2(200, 200));
  auto* image = ballObj->AddComponent<engine::Image>();
  image->SetRaycastTarget(false);
  engine::Text* number =
      MakeText("Number", &ballObj->transform(), "", Vec2(0, -2), Vec2(160, 110), 86.0f,
               Color(0.08f, 0.08f, 0.2f, 1.0f), engine::TextAnchor::MiddleCenter, true);
  auto* controller = ballObj->AddComponent<CalledBallController>();
  // Painted once per run: every round's display shows the same five balls.
  static const auto backgrounds = [] {
    static constexpr const char* kNames[] = {"ball_b", "ball_i", "ball_n", "ball_g", "ball_o"};
    std::array<std::shared_ptr<engine::Sprite>, 5> sprites;
    for (size_t i = 0; i < 5; ++i)
      sprites[i] = SpriteOf(art::BallTexture(kBallColours[i], kNames[i]));
    return sprites;
  }();
  for (size_t i = 0; i < 5; ++i) controller->Backgrounds[i] = backgrounds[i];
  controller->NumberText = number;
  controller->TopPlaceholder = top;
  controller->SettledPlaceholder = settled;
  controller->Iris = irisObj;
  controller->Image = image;
  gc.CalledBall = controller;
  return controller;
}

void BuildBanners(GameController& gc, GameObject& uiCanvas) {
  // The bingo banner is a world object: the award scales it to the card it spins on.
  GameObject* bingo = GameObject::Create("BingoText");
  art::MeshChild("Panel", &bingo->transform(), art::RoundedRect(Vec2(1.0f, 1.0f), 0.12f),
                 art::Transparent(Color(0.95f, 0.15f, 0.55f, 0.92f)));
  // Counter the banner's 258 x 77 stretch so the letters keep their shape.
  GameObject* label = GameObject::Create("LabelRoot", &bingo->transform());
  label->transform().SetLocalScale(Vec3(77.0f / 258.0f, 1.0f, 1.0f));
  label->transform().SetLocalPosition(Vec3(0, 0, -0.05f));
  art::WorldText("Label", &label->transform(), "BINGO!", Vec3(0), Vec2(3.3f, 0.9f), 0.78f,
                 palette::kGold);
  bingo->SetActive(false);
  gc.BingoText = bingo;

  engine::Transform* c = &uiCanvas.transform();
  auto banner = [&](const char* name, const char* text, Color panel) {
    engine::Image* bg = MakePanel(name, c, Vec2(0, 60), Vec2(1300, 260), panel);
    bg->SetRaycastTarget(false);
    MakeHudText("Caption", &bg->transform(), text, Vec2(0, 0), Vec2(1260, 240), 150.0f,
                palette::kGold, engine::TextAnchor::MiddleCenter, Anchor::Center(), 5.0f);
    auto* pulse = bg->gameObject().AddComponent<TemplateMotion>();
    pulse->FromScale = Vec3(0.3f);
    pulse->ToScale = Vec3(1.0f);
    pulse->ScaleTime = 0.35f;
    pulse->PulseAmount = 0.04f;
    pulse->PulseSpeed = 8.0f;
    bg->gameObject().SetActive(false);
    return &bg->gameObject();
  };
  gc.MegaBlackoutBingo =
      banner("MegaBlackoutBingo", "MEGA BLACKOUT!", Color(0.55f, 0.12f, 0.75f, 0.93f));
  gc.UltraBlackoutBingo =
      banner("UltraBlackoutBingo", "ULTRA BLACKOUT!", Color(0.9f, 0.1f, 0.35f, 0.93f));
}

std::vector<engine::Prefab> CollectionItemPrefabs() {
  std::vector<engine::Prefab> out;
  out.reserve(160);
  auto sphere = engine::Mesh::CreateSphere(0.5f, 20, 14);
  auto box = engine::Mesh::CreateBox(Vec3(1.0f));
  auto cylinder = engine::Mesh::CreateCylinder(0.5f, 1.0f, 20);
  for (int i = 0; i < 160; ++i) {
    const int room = i / 10;
    const int shape = i % 4;
    const float hue = static_cast<float>(room) / 16.0f;
    // A colour per room, around the hue circle.
    const Color colour(0.5f + 0.5f * std::cos(6.2832f * hue),
                       0.5f + 0.5f * std::cos(6.2832f * (hue - 0.333f)),
                       0.5f + 0.5f * std::cos(6.2832f * (hue - 0.667f)), 1.0f);
    out.push_back(engine::Prefab::FromCode("item" + std::to_string(i), [=](GameObject& root) {
      engine::Transform* t = &root.transform();
      auto mat = art::Lit(colour);
      switch (shape) {
        case 0:  // a gem on a plinth
          art::MeshChild("Gem", t, sphere, mat, Vec3(0, 0.03f, 0), Vec3(0.13f, 0.19f, 0.13f));
          art::MeshChild("Plinth", t, box, art::Lit(art::Shade(colour, 0.6f)), Vec3(0, -0.1f, 0),
                         Vec3(0.16f, 0.04f, 0.16f));
          break;
        case 1:  // a trophy
          art::MeshChild("Cup", t, cylinder, mat, Vec3(0, 0.05f, 0), Vec3(0.15f, 0.12f, 0.15f));
          art::MeshChild("Stem", t, cylinder, mat, Vec3(0, -0.05f, 0), Vec3(0.04f, 0.1f, 0.04f));
          art::MeshChild("Foot", t, box, mat, Vec3(0, -0.1f, 0), Vec3(0.14f, 0.03f, 0.14f));
          break;
        case 2:  // a crown
          art::MeshChild("Band", t, cylinder, mat, Vec3(0, -0.03f, 0), Vec3(0.2f, 0.08f, 0.2f));
          for (int k = 0; k < 5; ++k) {
            const float a = 6.2832f * static_cast<float>(k) / 5.0f;
            art::MeshChild("Jewel", t, sphere, art::Lit(Color(1, 0.9f, 0.3f, 1)),
                           Vec3(0.09f * std::cos(a), 0.04f, 0.09f * std::sin(a)), Vec3(0.05f));
          }
          break;
        default:  // an idol
          art::MeshChild("Body", t, box, mat, Vec3(0, -0.04f, 0), Vec3(0.12f, 0.14f, 0.08f));
          art::MeshChild("Head", t, sphere, mat, Vec3(0, 0.08f, 0), Vec3(0.1f));
          break;
      }
    }));
  }
  return out;
}

void BuildShadowCard(GameController& gc) {
  auto picture = engine::Texture::CreateRenderTexture(kShadowTextureSize, kShadowTextureSize);
  picture->SetName("shadow_card");
  GameObject* camObj = GameObject::Create("ShadowCardCam");
  camObj->transform().SetLocalPosition(Vec3(0.0f, 60.0f, 0.0f));  // out of the table's sight
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->SetCullingMask(engine::LayerMask::Bit(engine::LayerMask::kShadowCard));
  cam->SetTargetTexture(picture);
  cam->SetBackgroundColor(Color::Clear());
  cam->SetFieldOfView(40.0f);
  cam->SetNearClipPlane(0.05f);
  cam->SetFarClipPlane(5.0f);
  cam->SetDepth(-10.0f);
  camObj->SetActive(false);
  gc.ShadowCardCam = camObj;

  GameObject* image = GameObject::Create("ShadowCardImage");
  auto mat = art::Transparent(Color::White(), picture);
  mat->SetColor("_Color2", Color(0, 0, 0, 0));
  mat->SetFloat("_Alpha", 1.0f);
  auto* renderer =
      image->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(Vec2(1.0f)), mat);
  // First of the blended draws: the numbers, daubs and decals of its card stay on top of the
  // picture, also while it falls onto the card from in front of them.
  renderer->SetSortingOrder(-1);
  auto* box = image->AddComponent<engine::BoxCollider>(Vec3(1.0f, 1.0f, 0.1f));
  box->SetEnabled(false);  // only the bonus round's shadow card is shot at
  image->SetActive(false);
  gc.ShadowCardImage = image;
  gc.ShadowCards = CollectionItemPrefabs();
}

void BuildTableHud(GameController& gc, GameObject& uiCanvas, const CardSheets& sheets) {
  engine::Transform* c = &uiCanvas.transform();
  static constexpr const char* kLetters[] = {"BonusLetterB", "BonusLetterI", "BonusLetterN",
                                             "BonusLetterG", "BonusLetterO"};
  // The letters sit at the top left; their flights are measured from the canvas's top-left
  // corner, so they are anchored there.
  const Anchor topLeft = CentredAt(Vec2(0.0f, 1.0f));
  // A HUD that already has its letters or counters keeps them.
  const bool hasLetters = !gc.HUDBonusLetters.empty();
  for (int k = 0; k < 5 && !hasLetters; ++k) {
    GameObject* letter =
        MakeRect(std::string("HUD") + kLetters[k], c,
                 Vec2(70.0f + 76.0f * static_cast<float>(k), -64.0f), Vec2(70, 70), topLeft);
    auto* img = letter->AddComponent<engine::Image>();
    img->SetSprite(SheetSprite(sheets, kLetters[k]));
    img->SetRaycastTarget(false);
    letter->SetActive(false);
    gc.HUDBonusLetters.emplace_back(letter);
  }
  // Star and coin counters; the star flight aims at the icon's position under the canvas centre.
  // They sit on a dark plate, since the stages' skies and stripes are pale, and their counts
  // stay on one line however big they grow.
  if (!gc.StarsIcon && !gc.CoinsIcon) {
    engine::Image* plate =
        MakePanel("CountersPlate", c, Vec2(40, 480), Vec2(640, 86), palette::kPanel);
    plate->SetRaycastTarget(false);
  }
  auto counter = [&](const char* name, const char* sprite, Vec2 at,
                     engine::Handle<engine::Text>& text, engine::Handle<GameObject>& icon) {
    if (icon) return;
    GameObject* iconObj = MakeRect(name, c, at, Vec2(64, 64));
    auto* img = iconObj->AddComponent<engine::Image>();
    img->SetSprite(SheetSprite(sheets, sprite));
    img->SetRaycastTarget(false);
    icon = iconObj;
    text = MakeHudText(std::string(name) + "Text", c, "x0", at + Vec2(135, 0), Vec2(190, 64), 44.0f,
                       palette::kCream, engine::TextAnchor::MiddleLeft);
  };
  counter("StarsIcon", "00_UIDecalStar", Vec2(-120, 480), gc.StarsText, gc.StarsIcon);
  counter("CoinsIcon", "00_UIDecalCoin", Vec2(120, 480), gc.CoinsText, gc.CoinsIcon);
}

engine::Prefab BonusRoundCoinPrefab() {
  // Drawn smaller than its hit volume: the coins of neighbouring squares stand apart on any
  // table, while a tap between two of them still finds one.
  auto face = art::Disc(13.5f, 28);
  auto rim = art::Ring(11.5f, 14.0f, 28);
  auto boss = art::Disc(8.0f, 24);
  auto glint = art::Star(5.0f, 1.4f, 4, Color(1, 1, 1, 1), Color(1, 0.95f, 0.7f, 0));
  // Shared by every coin (nothing changes a coin's own colours): the bonus round builds a coin
  // per daubed square in one frame.
  auto gold = art::Unlit(Color(1.0f, 0.78f, 0.12f, 1.0f));
  auto bronze = art::Unlit(Color(0.78f, 0.45f, 0.04f, 1.0f));
  auto pale = art::Unlit(Color(1.0f, 0.9f, 0.42f, 1.0f));
  auto clear = art::Transparent(Color::White());
  return engine::Prefab::FromCode("bonus_coin", [=](GameObject& root) {
    GameObject* coin = GameObject::Create("Coin", &root.transform());
    art::MeshChild("Face", &coin->transform(), face, gold);
    art::MeshChild("Rim", &coin->transform(), rim, bronze, Vec3(0, 0, -0.5f));
    art::MeshChild("Boss", &coin->transform(), boss, pale, Vec3(0, 0, -0.5f));
    GameObject* shine =
        art::MeshChild("Glint", &coin->transform(), glint, clear, Vec3(-5, 5, -1.0f));
    auto* twinkle = shine->AddComponent<TemplateMotion>();
    twinkle->SpinSpeed = 90.0f;
    twinkle->PulseAmount = 0.35f;
    twinkle->PulseSpeed = 4.0f;
    root.AddComponent<engine::SphereCollider>(25.0f);
  });
}

engine::Prefab RicochetPrefab() {
  auto star = art::Star(0.5f, 0.16f, 8, Color(1.0f, 1.0f, 0.85f, 1.0f), palette::kGold);
  return engine::Prefab::FromCode("Ricochet", [star](GameObject& root) {
    art::MeshChild("Spark", &root.transform(), star, art::Transparent(Color::White()));
  });
}

void BuildCardTable(GameObject& cameraObject, GameController& gc, GameCardsView& view,
                    GameObject& uiCanvas) {
  SetUpTableCamera(cameraObject);
  const CardSheets sheets = CardSheets::Load();
  FillCardTemplates(gc, sheets);
  gc.UICanvas = &uiCanvas;
  gc.BonusRoundCoinPrefab = BonusRoundCoinPrefab();
  if (GameObject* ricochet = RicochetPrefab().Instantiate()) {
    ricochet->SetActive(false);
    gc.Ricochet = ricochet;
  }

  GameObject* holder = GameObject::Create("CardsHolder");
  view.CardsHolder = holder;
  view.Canvas = uiCanvas.GetComponent<engine::Canvas>();
  view.CardPrefab = CardPrefab(sheets);
  view.CardSymbols = sheets.Normal;
  view.FireCardSymbols = sheets.Fire;

  GameObject* cannon = BuildCannon(gc);
  if (auto* fit = cameraObject.GetComponent<TableViewFit>(); fit && cannon)
    fit->BottomPiece = cannon;
  BuildShadowCard(gc);
  BuildTableHud(gc, uiCanvas, sheets);
  // The letters' flights turn right of the clock (x 24..324 under the letters' row, its warning
  // frame 15 more) and left of the counters' plate (from x 680 at the narrowest canvas), then
  // under the clock's bottom (-262, the frame -277), so no letter in flight covers either.
  view.BonusLetterTurn = Vec2(500.0f, -340.0f);
  BuildCalledBall(gc, uiCanvas);
  BuildBanners(gc, uiCanvas);
}

}  // namespace tb::content
