/*
 * Builds a single demonstration screen: a grid of number sprites, prize decals, the fire sheet,
 * three moving samples and a row of buttons. Sprites from the two sheets are drawn as quads in
 * world space, while headings, captions and controls live on a canvas. Both use the same
 * coordinates, because a small behaviour keeps the orthographic camera at one world unit per
 * canvas unit. Each batch is allocated, filled by quad id and then turned into a mesh once. When a
 * sheet can't be used, its quads are left out and the rest of the screen is still built.
 */
#include "content/ShowcaseScene.h"
#include "content/ImageFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/CardAtlas.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/UIBuilder.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/StaticNames.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"
#include "util/SpinnerController.h"
#include "util/SwipeController.h"
#include "util/TexturePackerData.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// ---- Layout (canvas units from the centre; world units are the same)

constexpr Vec2 kGridPanelCentre{-540.0f, -40.0f};
// Around its centre the panel covers x -890 to -190 and y -440 to 360.
constexpr Vec2 kGridPanelSize{700.0f, 800.0f};
constexpr float kGridPitchX = 120.0f;
constexpr float kGridPitchY = 114.0f;
// Centre of the first row. Four steps of 114 put the fifth at -330, and the letter row at 240 is
// one more step above the first.
constexpr float kGridTopRow = 126.0f;
constexpr float kLetterRow = 240.0f;
constexpr float kLetterSize = 104.0f;

// The right-hand panels span x -60 to 860, which leaves 130 between them and the grid panel.
constexpr float kRightColumn = 400.0f;
constexpr float kRightWidth = 920.0f;
constexpr float kDecalSize = 100.0f;

// Squares of the grid, by column (B, I, N, G, O) from the top: each column from its own range,
// as on a dealt card.
constexpr std::array<std::array<int, 5>, 5> kGridNumbers = {{{4, 9, 1, 12, 15},
                                                             {18, 27, 21, 16, 30},
                                                             {33, 41, 45, 38, 36},
                                                             {52, 47, 59, 55, 60},
                                                             {64, 71, 75, 68, 62}}};
// One number from each column's range, in the order B, I, N, G, O.
constexpr std::array<int, 5> kFireNumbers = {7, 22, 44, 58, 73};
constexpr std::array<std::string_view, 5> kLetters = {
    "BonusLetterB", "BonusLetterI", "BonusLetterN", "BonusLetterG", "BonusLetterO"};
struct Decal {
  std::string_view sprite;
  const char* label;
};
constexpr std::array<Decal, 4> kDecals = {{{"00_UIDecalBonus", "Bonus"},
                                           {"00_UIDecalCoin", "Coin"},
                                           {"00_UIDecalChest", "Chest"},
                                           {"00_UIDecalStar", "Star"}}};

const Color kPanelFill{0.09f, 0.12f, 0.33f, 1.0f};
const Color kBody = palette::kCream;
const Color kHeading = palette::kGold;

// ---- The sheets

struct Sheet {
  // The atlas says where each sprite lies and the material carries the texture; a sprite can be
  // drawn only with both.
  std::shared_ptr<CardAtlas> atlas;
  std::shared_ptr<engine::Material> material;
  bool usable() const { return atlas && !atlas->empty() && material; }
};

// The atlas and the image load separately, so a sheet can come back with an atlas but no material.
// Callers must check `usable()` or go through the helpers that do.
Sheet LoadSheet(std::string_view name) {
  Sheet sheet;
  sheet.atlas = CardAtlas::Load(name);
  const auto path = TexturePackerData::DefaultContentDirectory() / (std::string(name) + ".png");
  if (auto texture = LoadPngTexture(path)) {
    // The atlas gets its copy first, because the next line moves the pointer into the material.
    sheet.atlas->Texture = texture;
    sheet.material = art::Transparent(Color::White(), std::move(texture));
    sheet.material->SetName(std::string(name));
  }
  return sheet;
}

// Null when the sheet is unusable or lacks the name, so callers must test the result. The pivot is
// the sprite's middle.
std::shared_ptr<engine::Sprite> SheetSprite(const Sheet& sheet, std::string_view name) {
  if (!sheet.usable()) return nullptr;
  const auto s = sheet.atlas->Find(name);
  if (!s) return nullptr;
  return engine::Sprite::Create(sheet.atlas->Texture, s->Rect, Vec2(0.5f), std::string(name));
}

// Adds the sprite as a square quad of `size` centred on `centre`; false when the sheet lacks it.
bool AddSprite(QuadBatch& batch, const Sheet& sheet, const std::optional<TPSprite>& sprite,
               Vec2 centre, float size, int id) {
  // Returning before `AddQuad` leaves this id unfilled and does not disturb the others, since each
  // quad names its own id.
  if (!sprite || !sheet.usable()) return false;
  const Vec2 tex = sheet.atlas->TextureSize;
  const engine::Rect r = sprite->Rect;
  const float h = size * 0.5f;
  // Corners go bottom left, top left, bottom right, top right. The texture coordinates below must
  // keep the same order, or the sprite is drawn twisted.
  const QuadBatch::QuadVerts verts = {
      Vec3(centre.x - h, centre.y - h, 0.0f), Vec3(centre.x - h, centre.y + h, 0.0f),
      Vec3(centre.x + h, centre.y - h, 0.0f), Vec3(centre.x + h, centre.y + h, 0.0f)};
  // Turns the sprite's rect into fractions of the sheet: x 256 on a sheet 1024 wide gives 0.25.
  const float u0 = r.x / tex.x, u1 = (r.x + r.width) / tex.x;
  const float v0 = r.y / tex.y, v1 = (r.y + r.height) / tex.y;
  const QuadBatch::QuadUVs uvs = {Vec2(u0, v0), Vec2(u0, v1), Vec2(u1, v0), Vec2(u1, v1)};
  batch.AddQuad(verts, uvs, id);
  return true;
}

// `quads` is the room set aside, so ids must stay below it. Callers add their sprites and then
// call `UpdateMesh`.
QuadBatch* MakeBatch(const std::string& name, engine::Transform* parent, const Sheet& sheet,
                     int quads) {
  GameObject* go = GameObject::Create(name, parent);
  auto* batch = go->AddComponent<QuadBatch>();
  batch->SetMaterial(sheet.material);
  batch->Alloc(quads);
  batch->Reset();
  return batch;
}

// The name table is indexed from zero, so number 1 asks for entry 0 and 75 for entry 74.
std::optional<TPSprite> NumberSprite(const Sheet& sheet, int number) {
  if (!sheet.atlas) return std::nullopt;
  return sheet.atlas->FindFrom(StaticNames::BingoNumberSpriteName, number - 1);
}

// ---- World-space panels behind the batches

void MakeWorldPanel(const std::string& name, engine::Transform* parent, Vec2 centre, Vec2 size,
                    Color rim) {
  // The rim is a larger shape behind the fill: 8 more in each direction shows as an edge of 4 all
  // round. Its radius of 30 is the fill's 26 plus those 4, which keeps the edge even at the
  // corners. A greater z is farther from the camera.
  art::MeshChild(name + "Rim", parent, art::RoundedRect(size + Vec2(8.0f), 30.0f), art::Unlit(rim),
                 Vec3(centre, 6.0f));
  art::MeshChild(name, parent, art::RoundedRect(size, 26.0f), art::Unlit(kPanelFill),
                 Vec3(centre, 5.0f));
}

// Keeps the orthographic view at one world unit per canvas unit whatever the window's shape.
class FitCameraToCanvas : public engine::Behaviour {
 public:
  // Handles rather than plain pointers, and `Fit` does nothing when either one no longer resolves.
  engine::Handle<engine::Camera> Camera;
  engine::Handle<engine::Canvas> Canvas;

  void Fit() {
    engine::Camera* cam = Camera.Get();
    const engine::Canvas* canvas = Canvas.Get();
    // The orthographic size is half the visible height, so a canvas 1080 high gives 540 and one
    // unit means the same in both spaces.
    if (cam && canvas) cam->SetOrthographicSize(canvas->size().y * 0.5f);
  }

 protected:
  // Repeated each frame because the canvas size can change with the window.
  void LateUpdate() override { Fit(); }
};

// Slides the panel from `from` to `to` and back again, for as long as it exists.
void SwipeBackAndForth(engine::Handle<SwipeController> swipe,
                       std::shared_ptr<engine::Sprite> sprite, float from, float to) {
  // The callback below holds the handle, not the component. Once the component is gone this
  // returns early, and that ends the chain.
  SwipeController* s = swipe.Get();
  if (!s) return;
  // On completion the call is made again with the ends swapped: -84 to 84, then 84 to -84. Each
  // leg starts where the last one stopped, so the panel doesn't jump.
  s->Swipe(sprite, from, to, 1.2f,
           [swipe, sprite, from, to] { SwipeBackAndForth(swipe, sprite, to, from); });
}

engine::Text* Heading(const std::string& name, engine::Transform* canvas, const std::string& text,
                      Vec2 centre, float width) {
  return MakeText(name, canvas, text, centre, {width, 56}, 40, kHeading,
                  engine::TextAnchor::MiddleCenter, true);
}

engine::Text* Body(const std::string& name, engine::Transform* canvas, const std::string& text,
                   Vec2 centre, Vec2 size, float fontSize = 28) {
  return MakeText(name, canvas, text, centre, size, fontSize, kBody);
}

}  // namespace

namespace showcase {

// Column 2 is the middle one, hence the offset. Column 0, row 0 gives (-780, 126) and column 4,
// row 4 gives (-300, -330); rows count downwards while y grows upwards.
Vec2 GridSquareCentre(int column, int row) {
  return {kGridPanelCentre.x + static_cast<float>(column - 2) * kGridPitchX,
          kGridTopRow - static_cast<float>(row) * kGridPitchY};
}

}  // namespace showcase

// The sheets are loaded first because the batches take their material when they are made.
void BuildShowcaseScene() {
  const Sheet normal = LoadSheet("BingoNumbersDetails");
  const Sheet fire = LoadSheet("FireBingoNumbersDetails");

  // ---- Camera and backdrop
  GameObject* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  // With the planes below, the camera sees z from -99 to 400. Sprites at 0, tiles at 1, panels at
  // 5 and 6 and the backdrop at 50 all fall inside, nearest first.
  camObject->transform().SetLocalPosition({0, 0, -100});
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  // Only a starting value; `Fit` replaces it once the canvas exists.
  cam->SetOrthographicSize(540.0f);
  cam->SetNearClipPlane(1.0f);
  cam->SetFarClipPlane(500.0f);
  cam->SetBackgroundColor(palette::kNight);

  GameObject* world = GameObject::Create("Showcase");
  engine::Transform* w = &world->transform();
  auto backdrop = art::Unlit(Color::White());
  backdrop->SetMainTexture(art::Gradient(Color(0.03f, 0.04f, 0.14f, 1.0f),
                                         Color(0.16f, 0.08f, 0.34f, 1.0f), "ShowcaseBackdrop"));
  // Much wider than the panels need, so that a wide window still shows the gradient out to its
  // sides.
  art::MeshChild("Backdrop", w, engine::Mesh::CreateQuad(Vec2(4000.0f, 1200.0f)), backdrop,
                 Vec3(0, 0, 50));

  GameObject* canvasObject = MakeCanvas("ShowcaseCanvas");
  engine::Transform* c = &canvasObject->transform();
  auto* fit = camObject->AddComponent<FitCameraToCanvas>();
  fit->Camera = cam;
  fit->Canvas = canvasObject->GetComponent<engine::Canvas>();
  // Called once by hand so the view is already right before the first `LateUpdate`.
  fit->Fit();

  MakeText("Title", c, "PRESENTATION SHOWCASE", showcase::kTitleCentre, {1800, 100}, 78, kHeading,
           engine::TextAnchor::MiddleCenter, true);
  Body("Subtitle", c, "Number sheets, prize decals, the fire look, texts, buttons and motion",
       {0, 412}, {1800, 50}, 34);

  // ---- The number grid with the bonus letters over its columns
  MakeWorldPanel("GridPanel", w, kGridPanelCentre, kGridPanelSize, palette::kTeal);
  Heading("GridHeading", c, "NUMBER SHEET", {kGridPanelCentre.x, 318}, 640);
  // One quad for each of the 25 squares, with ids 0 to 24.
  QuadBatch* grid = MakeBatch("NumberBatch", w, normal, 25);
  // The number sprites are digits only; tiles under them, as a card face has.
  const auto tile = art::RoundedRect(Vec2(showcase::kSquareSize * 0.84f), 18.0f);
  // All 25 tiles share this material and the one mesh above it.
  const auto tileFill = art::Unlit(Color(0.97f, 0.98f, 1.0f, 1.0f));
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      // At z 1 the tile lies behind its digits at 0 and in front of the panel at 5.
      art::MeshChild("Tile", w, tile, tileFill, Vec3(showcase::GridSquareCentre(col, row), 1.0f));
      // The table is indexed by column first, then row. Column 3, row 1 is 47, and its quad id is
      // 3 + 5 * 1 = 8.
      const int number = kGridNumbers[static_cast<size_t>(col)][static_cast<size_t>(row)];
      // The digits fill about half a sprite: drawn larger, they fill the tile as on a card.
      AddSprite(*grid, normal, NumberSprite(normal, number), showcase::GridSquareCentre(col, row),
                showcase::kSquareSize * 1.3f, col + 5 * row);
    }
  }
  // Called once after the loops, so the mesh is built from the whole grid and not once per square.
  grid->UpdateMesh();

  // Nine quads: the five letters take ids 0 to 4 and the four prize decals 5 to 8. They can share
  // a batch because they come from the same sheet.
  QuadBatch* decals = MakeBatch("DecalBatch", w, normal, 9);
  for (size_t i = 0; i < kLetters.size(); ++i) {
    const Vec2 at{kGridPanelCentre.x + (static_cast<float>(i) - 2.0f) * kGridPitchX, kLetterRow};
    // With no atlas an empty optional is passed, and `AddSprite` then skips the letter.
    AddSprite(*decals, normal, normal.atlas ? normal.atlas->Find(kLetters[i]) : std::nullopt, at,
              kLetterSize, static_cast<int>(i));
  }
  Body("GridCaption", c, "25 squares in one quad batch", {kGridPanelCentre.x, -410}, {640, 40}, 26);

  // ---- Prize decals
  MakeWorldPanel("DecalPanel", w, {kRightColumn, 250}, {kRightWidth, 230}, palette::kMagenta);
  Heading("DecalHeading", c, "PRIZE DECALS", {kRightColumn, 335}, kRightWidth);
  for (size_t i = 0; i < kDecals.size(); ++i) {
    // Subtracting 1.5 centres four items on the column: x is 100, 300, 500 and 700.
    const float x = kRightColumn + (static_cast<float>(i) - 1.5f) * 200.0f;
    AddSprite(*decals, normal, normal.atlas ? normal.atlas->Find(kDecals[i].sprite) : std::nullopt,
              {x, 245}, kDecalSize, 5 + static_cast<int>(i));
    Body(std::string("DecalLabel") + kDecals[i].label, c, kDecals[i].label, {x, 168}, {180, 36});
  }
  // Must wait until here, as the letters and the decals both go into this batch.
  decals->UpdateMesh();

  // ---- The fire look
  MakeWorldPanel("FirePanel", w, {kRightColumn, 20}, {kRightWidth, 190}, palette::kRed);
  Heading("FireHeading", c, "FIRE LOOK", {kRightColumn, 85}, kRightWidth);
  // A batch of its own, because a batch has one material and these digits come from the fire
  // sheet.
  QuadBatch* fireRow = MakeBatch("FireBatch", w, fire, 5);
  for (size_t i = 0; i < kFireNumbers.size(); ++i) {
    // The five centres are 140, 270, 400, 530 and 660. The step of 130 equals the quad size of 100
    // * 1.3, so neighbouring quads meet without overlapping.
    const float x = kRightColumn + (static_cast<float>(i) - 2.0f) * 130.0f;
    art::MeshChild("FireTile", w, art::RoundedRect(Vec2(kDecalSize * 0.84f), 16.0f),
                   art::Unlit(Color(0.62f, 0.06f, 0.03f, 1.0f)), Vec3(x, -5.0f, 1.0f));
    AddSprite(*fireRow, fire, NumberSprite(fire, kFireNumbers[i]), {x, -5}, kDecalSize * 1.3f,
              static_cast<int>(i));
  }
  fireRow->UpdateMesh();

  // ---- Motion: spinner, riser, swipe
  MakeWorldPanel("MotionPanel", w, {kRightColumn, -212}, {kRightWidth, 234}, palette::kGreen);
  Heading("MotionHeading", c, "MOTION", {kRightColumn, -127}, kRightWidth);
  // The three samples stand at x 100, 400 and 670; each label below reuses the x of its sample.
  const float spinnerX = kRightColumn - 300.0f;
  const float riserX = kRightColumn;
  const float swipeX = kRightColumn + 270.0f;

  GameObject* spinner = art::MeshChild(
      "Spinner", w, art::Star(50.0f, 22.0f, 5, Color::White(), Color(0.75f, 0.75f, 0.75f, 1.0f)),
      art::Unlit(Color::White()), Vec3(spinnerX, -218, 0));
  auto* spin = spinner->AddComponent<SpinnerController>();
  spin->Speed = 90.0f;
  spin->CycleColours = true;
  Body("SpinnerLabel", c, "Spinner", {spinnerX, -298}, {240, 34}, 26);

  // The riser climbs its lane and starts over at the bottom each time it hands itself back.
  const Vec3 riserStart{riserX, -250, 0};
  GameObject* riser = MakeRect("Riser", c, Vec2(riserStart), {180, 56});
  riser->transform().SetLocalPosition(riserStart);
  // Without the sheet the coin is left out, and the riser still shows its amount.
  if (auto coin = SheetSprite(normal, "00_UIDecalCoin")) {
    auto* icon =
        MakeRect("Coin", &riser->transform(), {-52, 0}, {52, 52})->AddComponent<engine::Image>();
    icon->SetSprite(std::move(coin));
  }
  MakeText("Amount", &riser->transform(), "+250", {30, 0}, {120, 56}, 38, kHeading,
           engine::TextAnchor::MiddleLeft, true)
      ->wrap = false;
  auto* rise = riser->AddComponent<RiserController>();
  rise->SetSpeed(35.0f);
  // Instead of going to a real pool, the object is put back at the start and reset, so the same
  // one climbs again. `riserStart` is captured by value because this function has returned by the
  // time the callback runs.
  rise->SetPool([riserStart](GameObject& o) {
    o.transform().SetLocalPosition(riserStart);
    if (auto* r = o.GetComponent<RiserController>()) r->Reset();
  });
  Body("RiserLabel", c, "Riser", {riserX, -298}, {240, 34}, 26);

  engine::Image* track =
      MakePanel("SwipeTrack", c, {swipeX, -218}, {300, 70}, Color(0.0f, 0.0f, 0.0f, 0.35f));
  auto panelSprite = engine::Sprite::FromTexture(
      art::Gradient(Color::FromRGBA8(0xC2187AFF), Color::FromRGBA8(0xFF5FB0FF), "SwipePanel"),
      "SwipePanel");
  // Starts at -84, the first `from` of the swipe. The panel is 120 wide, so at either end it
  // reaches 144 from the middle and stays inside the track's 150.
  engine::Image* panel =
      MakePanel("SwipePanel", &track->transform(), {-84, 0}, {120, 60}, Color::White());
  MakeText("Caption", &panel->transform(), "SWIPE", {0, 0}, {120, 60}, 28, Color::White(),
           engine::TextAnchor::MiddleCenter, true, Anchor::Stretch());
  auto* swipe = panel->gameObject().AddComponent<SwipeController>();
  SwipeBackAndForth(swipe, panelSprite, -84.0f, 84.0f);
  Body("SwipeLabel", c, "Swipe", {swipeX, -298}, {240, 34}, 26);

  // ---- Buttons
  engine::Text* status =
      Body("ButtonStatus", c, "Click a button", {kRightColumn, -472}, {kRightWidth, 40}, 28);
  // The button callbacks run after this function has returned, so they keep a handle and check it
  // before writing.
  engine::Handle<engine::Text> statusHandle = status;
  struct ButtonSpec {
    const char* caption;
    Color colour;
  };
  const std::array<ButtonSpec, 3> buttons = {
      {{"PLAY", palette::kMagenta}, {"STORE", palette::kTeal}, {"OPTIONS", palette::kGreen}}};
  for (size_t i = 0; i < buttons.size(); ++i) {
    // A string of its own for each button, copied into the callback, which therefore doesn't rely
    // on the local array.
    const std::string caption = buttons[i].caption;
    // Centres at 100, 400 and 700; with a width of 260 the buttons stand 40 apart.
    const float x = kRightColumn + (static_cast<float>(i) - 1.0f) * 300.0f;
    MakeButton(
        caption + "Button", c, caption, {x, -398}, {260, 78}, buttons[i].colour,
        [statusHandle, caption] {
          if (engine::Text* t = statusHandle.Get()) t->text = caption + " pressed";
        },
        Anchor::Center(), 40);
  }
}

}  // namespace tb::content
