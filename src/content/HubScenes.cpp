// The achievements and collections scenes, the hub camera and the registration of the hub
// scenes. Their 3D slots (trophies, item holders) stand over canvas rects (CanvasAnchor), so the
// canvas layout places them on every screen shape.
#include "content/HubScenes.h"

#include <cmath>
#include <string>

#include "catalogue/RoomsManager.h"
#include "content/CanvasAnchor.h"
#include "content/FrontEndUI.h"
#include "content/HeaderBar.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/Scenes.h"
#include "content/ScreenKit.h"
#include "content/TableTemplates.h"
#include "content/TemplateMotion.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "screens/AchievementsController.h"
#include "screens/CollectionItemInfoController.h"
#include "screens/CollectionsController.h"
#include "screens/FEUICommon.h"
#include "screens/OptionsMenuController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

// Translucent near-black shared by the wells behind the figures and by the invite check boxes, so
// the panel colour shows through faintly.
const Color kSlotWell{0.02f, 0.02f, 0.08f, 0.8f};
// Depth given to the slot anchors. The camera is orthographic, so changing it alters what covers
// what, not the size of a slot's model.
constexpr float kSlotDepth = 10.0f;

// Walks once round a colour wheel in 16 steps, with the three channels a third of a turn apart.
// Room 0 gives about (1, 0.25, 0.25), a red, and room 8 about (0, 0.75, 0.75), its opposite. Room
// 16 would repeat room 0.
Color HubRoomColour(int room) {
  const float hue = static_cast<float>(room) / 16.0f;
  return Color(0.5f + 0.5f * std::cos(6.2832f * hue),
               0.5f + 0.5f * std::cos(6.2832f * (hue - 0.333f)),
               0.5f + 0.5f * std::cos(6.2832f * (hue - 0.667f)), 1.0f);
}

// Ten slot rects in two rows of five inside `area` (canvas units, centred at `centre`).
std::array<engine::RectTransform*, 10> SlotRects(Transform* parent, Vec2 centre, Vec2 slot,
                                                 Vec2 gap) {
  std::array<engine::RectTransform*, 10> out{};
  // Slots 0 to 4 fill the upper row from left to right and 5 to 9 the lower one. With centre (170,
  // -45), slot 250 x 300 and gap 24 x 30, the columns step by 274 from x = -378 to 718 and the
  // rows lie at y = 120 and -210. The object names count from 1, the array from 0.
  for (int i = 0; i < 10; ++i) {
    const float x = centre.x + (slot.x + gap.x) * (static_cast<float>(i % 5) - 2.0f);
    const float y = centre.y + (i < 5 ? 1.0f : -1.0f) * (slot.y + gap.y) / 2.0f;
    out[static_cast<size_t>(i)] = MakeRect("Slot" + std::to_string(i + 1), parent, Vec2(x, y), slot)
                                      ->GetComponent<engine::RectTransform>();
  }
  return out;
}

// A world card behind a slot's model, in the anchor's units (one unit = the slot's height, or
// `units` of it).
void Backing(Transform* anchor, Vec2 slot, float units, Color colour) {
  // The card keeps the slot's proportions: a 250 x 300 slot at 1 unit gives 0.83 x 1, drawn at 96%
  // to leave a thin gap to its neighbours. The sizes and depth offsets scale with `units`, so the
  // card looks the same behind a 1-unit trophy and a 480-unit holder. Positive z is away from the
  // camera, which puts the card behind the model.
  const float h = units, w = units * slot.x / slot.y;
  GameObject* card =
      art::MeshChild("Backing", anchor, art::RoundedRect(Vec2(w, h) * 0.96f, h * 0.08f),
                     art::Unlit(colour), Vec3(0, 0, units * 0.6f));
  // The rim is the card's child and sits slightly nearer the camera; at the same depth the two
  // surfaces would compete for the same pixels.
  GameObject* rim = art::MeshChild("BackingRim", &card->transform(),
                                   art::RoundedFrame(Vec2(w, h) * 0.96f, h * 0.08f, h * 0.02f),
                                   art::Unlit(palette::kRim), Vec3(0, 0, -units * 0.01f));
  rim->SetName("Backing");
}

// Makes a world object tied to a canvas rect: the CanvasAnchor takes the rect as its target, and
// `units` says how many of the anchor's local units span the slot's height. The anchor has no
// canvas parent; models and backing cards are hung under it and so follow the slot.
engine::GameObject* Anchored(const std::string& name, engine::RectTransform* slot, float units) {
  GameObject* anchor = GameObject::Create(name);
  auto* a = anchor->AddComponent<CanvasAnchor>();
  a->Target = slot;
  a->Depth = kSlotDepth;
  a->UnitsPerRect = units;
  return anchor;
}

// A green outline with a fully clear fill, stretched to its parent's size. Because its size comes
// from the parent, it suits either screen's slots without being given their dimensions.
GameObject* FocusMarker(Transform* parent) {
  auto* img = MakeRect("FocusMarker", parent, Vec2(0), Vec2(0), Anchor::Stretch())
                  ->AddComponent<engine::Image>();
  img->SetSprite(art::PanelSprite(Vec2(300, 300), 30, 10, Color(1, 1, 1, 0), Color(1, 1, 1, 0),
                                  Color(0.45f, 1.0f, 0.75f, 1)));
  // The marker covers the whole slot, so it must not take the pointer from what lies below.
  img->SetRaycastTarget(false);
  auto* pulse = img->gameObject().AddComponent<TemplateMotion>();
  pulse->PulseAmount = 0.03f;
  pulse->PulseSpeed = 5.0f;
  return &img->gameObject();
}

// Page dots along the bottom and the two arrows.
template <typename C>
void Pager(C& c, Transform* root, int pages, Vec2 centre) {
  // Works for a controller type that has PageIconSprites, PageIcons, PreviousPage and NextPage.
  // Sprite 0 is the dim dot and sprite 1 the bright one; the dots get no sprite here, so the
  // controller has to assign one of the two.
  c.PageIconSprites[0] = art::PanelSprite(Vec2(30, 30), 15, 3, Color(0.3f, 0.3f, 0.45f, 1),
                                          Color(0.2f, 0.2f, 0.3f, 1), Color(0.6f, 0.6f, 0.7f, 1));
  c.PageIconSprites[1] = art::PanelSprite(Vec2(30, 30), 15, 3, Color(1, 0.9f, 0.4f, 1),
                                          Color(1, 0.7f, 0.1f, 1), Color(1, 1, 1, 1));
  // Centres the row of dots for odd and even page counts alike: five pages give offsets -88, -44,
  // 0, 44 and 88, four give -66, -22, 22 and 66. The icons are appended in page order, so an index
  // into PageIcons is a page index, provided this runs once per controller.
  for (int i = 0; i < pages; ++i) {
    const float x =
        centre.x + 44.0f * (static_cast<float>(i) - static_cast<float>(pages - 1) / 2.0f);
    auto* dot = MakeRect("PageIcon" + std::to_string(i + 1), root, Vec2(x, centre.y), Vec2(30))
                    ->AddComponent<engine::Image>();
    dot->SetRaycastTarget(false);
    c.PageIcons.emplace_back(dot);
  }
  // Half the row plus room for an arrow. With five pages it is 200, so the 110-wide arrow begins
  // 145 from the centre while the last dot ends at 103.
  const float half = 44.0f * static_cast<float>(pages) / 2.0f + 90.0f;
  // The arrows hold the controller by reference, so it must live as long as the buttons; here both
  // belong to the same canvas.
  GlossyButton("PreviousPage", root, "<", Vec2(centre.x - half, centre.y), Vec2(110, 90),
               palette::kTeal, [&c] { c.PreviousPage(); });
  GlossyButton("NextPage", root, ">", Vec2(centre.x + half, centre.y), Vec2(110, 90),
               palette::kTeal, [&c] { c.NextPage(); });
}

// Needs only OnBackToMainMenu from the controller, which is held by reference as in Pager.
template <typename C>
void BackButton(C& c, Transform* root) {
  engine::Button* back =
      GlossyButton("BackButton", root, "BACK", Vec2(0), Vec2(220, 90),
                   Color(0.25f, 0.45f, 0.85f, 1), [&c] { c.OnBackToMainMenu(); });
  // The anchors move to the top left corner before the position is set, because the position is
  // measured from them. The button then keeps its distance to the corner on wide and narrow
  // screens, its centre 70 units below the header band.
  back->gameObject().GetComponent<engine::RectTransform>()->SetAnchors(Vec2(0, 1), Vec2(0, 1));
  back->transform().SetLocalPosition({140, -kHeaderBarHeight - 70, 0});
}

// Anchored to the middle of the top edge, at the same height below the header as the back button,
// so the two form one row on any screen shape.
void Title(Transform* root, const std::string& text) {
  GameObject* row = MakeRect("TitleRow", root, Vec2(0, -kHeaderBarHeight - 70), Vec2(900, 100),
                             {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}});
  Label("Title", &row->transform(), text, Vec2(0), Vec2(900, 100), 80, palette::kGold, true);
}

// The meshes are made once and captured by the prefab's function, so the trophies share them; the
// white material is made inside it, one per trophy. The model runs from about y = -0.225 at the
// foot to 0.25 at the rim, a little under half a unit tall.
engine::Prefab TrophyModel() {
  auto cylinder = engine::Mesh::CreateCylinder(0.5f, 1.0f, 24);
  auto box = engine::Mesh::CreateBox(Vec3(1.0f));
  auto sphere = engine::Mesh::CreateSphere(0.5f, 16, 12);
  return engine::Prefab::FromCode("trophy", [=](GameObject& root) {
    Transform* t = &root.transform();
    auto mat = art::Lit(Color::White());
    art::MeshChild("Cup", t, cylinder, mat, Vec3(0, 0.14f, 0), Vec3(0.3f, 0.22f, 0.3f));
    art::MeshChild("Bowl", t, sphere, mat, Vec3(0, 0.05f, 0), Vec3(0.3f, 0.2f, 0.3f));
    art::MeshChild("HandleL", t, box, mat, Vec3(-0.19f, 0.13f, 0), Vec3(0.05f, 0.16f, 0.05f));
    art::MeshChild("HandleR", t, box, mat, Vec3(0.19f, 0.13f, 0), Vec3(0.05f, 0.16f, 0.05f));
    art::MeshChild("Stem", t, cylinder, mat, Vec3(0, -0.08f, 0), Vec3(0.07f, 0.16f, 0.07f));
    art::MeshChild("Base", t, box, mat, Vec3(0, -0.19f, 0), Vec3(0.28f, 0.07f, 0.2f));
  });
}

// A labelled total on a dark well: caption above, number below; returns the number.
engine::Text* Total(Transform* parent, const std::string& caption, Vec2 at, float width,
                    Color colour = palette::kGold) {
  // The well is 110 units high and centred on `at`, so totals stacked 115 apart, as on the
  // achievements screen, keep a gap of 5. The caption also serves as the object's name, and the
  // number's name is the caption plus "Amount".
  MakePanel("Well", parent, at, Vec2(width, 110), kSlotWell)->SetRaycastTarget(false);
  MakeText(caption, parent, caption, at + Vec2(0, 30), Vec2(width - 10, 36), 26, palette::kCream,
           engine::TextAnchor::MiddleCenter, true)
      ->shrinkToFit = true;
  return Counter(caption + "Amount", parent, at + Vec2(0, -18), Vec2(width - 20, 60), 50, colour,
                 engine::TextAnchor::MiddleCenter);
}

// The front end's options panel, last on the screen's canvas (over the slots and the header).
void WireOptions(FEUICommon& header, GameObject& canvas) {
  // The header is built with no settings dialog, since the panel has to be created after
  // everything else on the canvas. This call closes that gap; before it the OPTIONS button has no
  // panel to show.
  OptionsMenuController* options = BuildOptionsPanel(canvas);
  header.SettingsDialog = &options->gameObject();
}

}  // namespace

// Creates the camera, the light and the backdrop as separate root objects and returns the
// camera's. Both scenes in this file call it before making their canvas.
GameObject* BuildHubCamera() {
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->SetBackgroundColor(palette::kNight);
  // Orthographic: a slot's model and the card behind it stay over the slot's rect at any depth.
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(5.0f);
  // Must stay beyond the backdrop at z = 120, or the backdrop would be clipped away and leave the
  // plain background colour.
  cam->SetFarClipPlane(200.0f);
  // Leaves out the shadow-card layer. What is on it belongs to a separate camera that draws into a
  // texture, and would otherwise also appear in the middle of the screen.
  cam->SetCullingMask(engine::LayerMask::kEverything &
                      ~engine::LayerMask::Bit(engine::LayerMask::kShadowCard));
  // The trophies and the dark collection material are lit, so they depend on this light; the
  // purple ambient keeps their shaded sides from going black.
  GameObject* light = GameObject::Create("Light");
  light->transform().SetLocalEulerAngles(Vec3(35.0f, -30.0f, 0.0f));
  light->AddComponent<engine::DirectionalLight>()->ambientColor = Color(0.55f, 0.5f, 0.65f, 1.0f);
  // The backdrop, far behind the slots: a gradient from the night blue up to purple.
  art::MeshChild(
      "Backdrop", nullptr, art::RoundedRect(Vec2(400, 220), 0.1f),
      art::Transparent(Color::White(), art::Gradient(palette::kNight, Color(0.28f, 0.1f, 0.45f, 1),
                                                     "hub_backdrop")),
      Vec3(0, 0, 120));
  return camObject;
}

// Persistent objects and the saved game come first, then the camera, the canvas and the
// controller. The controller is added before the widgets because the back, page and close buttons
// capture it as they are made, and its fields are filled in along the way.
void BuildAchievementsScene() {
  CreatePersistentObjects();
  Rarevu::Instance().LoadGame();
  BuildHubCamera();
  GameObject* canvas = MakeCanvas("AchievementsCanvas", 0);
  Transform* root = &canvas->transform();
  auto* c = canvas->AddComponent<AchievementsController>();
  FEUICommon* header = BuildHeaderBar("achievements", nullptr, *canvas);
  // The controller is given the header's own widgets, not copies, so whatever either of them
  // writes shows in the one bar.
  c->XPBar = header->XPBar;
  c->XPText = header->XPText;
  c->LevelText = header->LevelText;
  BackButton(*c, root);
  Title(root, "ACHIEVEMENTS");

  // Totals on the left.
  GameObject* side = MakeRect("Totals", root, Vec2(-780, -95), Vec2(300, 640));
  Transform* s = &side->transform();
  // The frame is 40 units taller than its rect, which leaves 20 units below the lowest well: that
  // one ends at -265 - 55 = -320, the frame at -340.
  Panel("Frame", s, Vec2(0), Vec2(300, 680), 40, 6, palette::kPurpleTop, palette::kPurpleBottom,
        palette::kRim);
  c->CurrentAchievementsText = Total(s, "TROPHIES", Vec2(0, 235), 260);
  c->MaxAchievementsText = MakeText("MaxAchievementsText", s, "OF 50", Vec2(0, 165), Vec2(260, 30),
                                    24, palette::kCream, engine::TextAnchor::MiddleCenter, true);
  c->BingosAmountText = Total(s, "BINGOS", Vec2(0, 80), 260, Color::White());
  c->BlackoutsAmountText = Total(s, "BLACKOUTS", Vec2(0, -35), 260, Color::White());
  c->MegaBlackoutsAmountText = Total(s, "MEGA BLACKOUTS", Vec2(0, -150), 260, Color::White());
  c->UltraBlackoutsAmountText = Total(s, "ULTRA BLACKOUTS", Vec2(0, -265), 260, Color::White());

  // The cabinet: ten slots, each a trophy over a card with its name.
  const Vec2 slot(250, 300);
  // The grid is 5 x 250 + 4 x 24 = 1346 units wide and starts at x = -503, clear of the totals
  // frame, which ends at -630.
  const auto rects = SlotRects(root, Vec2(170, -45), slot, Vec2(24, 30));
  const engine::Prefab trophy = TrophyModel();
  // Two finishes shared by the ten slots, bright gold and a dull dark grey. The trophies are built
  // white; applying a finish is left to the controller.
  c->TrophyMaterials[0] = art::Lit(Color(1.0f, 0.8f, 0.2f, 1));
  c->TrophyMaterials[1] = art::Lit(Color(0.22f, 0.22f, 0.3f, 1));
  // One index ties a slot together: its rect, trophy, name and focus target share `i` across the
  // controller's arrays, so they must be filled in step.
  for (size_t i = 0; i < 10; ++i) {
    GameObject* anchor = Anchored("TrophySlot" + std::to_string(i + 1), rects[i], 1.0f);
    Backing(&anchor->transform(), slot, 1.0f, Color(0.16f, 0.08f, 0.34f, 1));
    GameObject* t = trophy.Instantiate(&anchor->transform());
    t->SetName("Trophy" + std::to_string(i + 1));
    t->SetTag("Card");
    // Lifted and enlarged, the trophy spans about -0.17 to 0.45 of a slot that reaches from -0.5
    // to 0.5. The space below is for the name.
    t->transform().SetLocalPosition(Vec3(0, 0.12f, 0));
    t->transform().SetLocalScale(Vec3(1.3f));
    // The collider inherits the trophy's scale of 1.3, so its size is divided by it to cover the
    // whole slot, name included. The offset works out at -0.09 x 1.3 = -0.117, which cancels the
    // 0.12 lift and centres the box on the slot. A change to the scale or the lift needs new
    // values here.
    t->AddComponent<engine::BoxCollider>(Vec3(slot.x / slot.y / 1.3f, 1.0f / 1.3f, 0.4f),
                                         Vec3(0, -0.09f, 0));
    auto* spin = t->AddComponent<TemplateMotion>();
    // Set explicitly so that the trophy stands still when built.
    spin->SpinSpeed = 0.0f;
    c->Trophies[i] = t;
    // The name is canvas text under the slot's rect, not a child of the 3D trophy, so the model's
    // scale and spin do not touch it.
    engine::Text* name =
        MakeText("TrophyText", &rects[i]->transform(), "", Vec2(0, -112), Vec2(236, 64), 28,
                 palette::kCream, engine::TextAnchor::MiddleCenter, true);
    name->shrinkToFit = true;
    name->outlineWidth = 3;
    name->outlineColor = palette::kOutline;
    c->TrophyText[i] = name;
    c->FocusSlots[i] = &rects[i]->gameObject();
  }
  c->FocusMarker = FocusMarker(&rects[0]->transform());
  // Centred under the grid rather than the screen. The slots end at y = -210 - 150 = -360 and the
  // arrows start at -385.
  Pager(*c, root, AchievementsController::_MaxPages, Vec2(170, -430));
  MakeText("Keys", root, "Swipe or \u2190 \u2192 to turn pages   Enter: details   Esc: back",
           Vec2(170, -500), Vec2(1400, 40), 26, Color(0.7f, 0.75f, 0.95f, 1),
           engine::TextAnchor::MiddleCenter);

  // The trophy's details.
  GameObject* dialogs = MakeCanvas("DialogCanvas", 10);
  // The dialog goes on a canvas of order 10, above the screen's own canvas of order 0 with its
  // slots' names and header.
  Modal m = MakeModal("AchievementInfoPanel", &dialogs->transform(), "ACHIEVEMENT", Vec2(1100, 600),
                      palette::kPurpleTop, palette::kPurpleBottom, Color(0.85f, 0.5f, 0.1f, 1));
  SpriteImage("Trophy", m.body, art::RewardSprites::Get().Trophy, Vec2(-360, 10), Vec2(240));
  // The drop shadow of the title below: dark, 4 units right and down, and created first so that it
  // is drawn underneath. Both texts must be given the same string.
  c->AchievementInfoName2 =
      MakeText("AchievementInfoName2", m.body, "", Vec2(124, 136), Vec2(700, 90), 62,
               Color(0.05f, 0, 0.12f, 0.6f), engine::TextAnchor::MiddleCenter, true);
  c->AchievementInfoName =
      MakeText("AchievementInfoName", m.body, "", Vec2(120, 140), Vec2(700, 90), 62, palette::kGold,
               engine::TextAnchor::MiddleCenter, true);
  // Both copies shrink to fit, within boxes of equal size, so a long name keeps its shadow
  // aligned.
  c->AchievementInfoName->shrinkToFit = true;
  c->AchievementInfoName2->shrinkToFit = true;
  c->AchievementInfoDescription =
      MakeText("AchievementInfoDescription", m.body, "", Vec2(120, 20), Vec2(680, 140), 40,
               palette::kCream, engine::TextAnchor::MiddleCenter, true);
  c->AchievementInfoDate =
      MakeText("AchievementInfoDate", m.body, "", Vec2(120, -90), Vec2(700, 60), 34,
               Color(0.6f, 0.9f, 1, 1), engine::TextAnchor::MiddleCenter, true);
  GlossyButton("CloseButton", m.body, "CLOSE", Vec2(0, -210), Vec2(320, 110), palette::kGrey,
               [c] { c->CloseInfoPanel(); });
  // Hidden only once its contents exist; the controller already holds pointers to the texts and
  // can fill them before showing the window.
  m.window->SetActive(false);
  c->AchievementInfoPanel = m.window;
  WireOptions(*header, *canvas);
}

// Follows the same order as the achievements scene. The difference lies in the slots: the holders
// are left without models, and the controller receives the item prefabs instead.
void BuildCollectionsScene() {
  CreatePersistentObjects();
  Rarevu::Instance().LoadGame();
  BuildHubCamera();
  const auto& art = art::RewardSprites::Get();
  GameObject* canvas = MakeCanvas("CollectionsCanvas", 0);
  Transform* root = &canvas->transform();
  auto* c = canvas->AddComponent<CollectionsController>();
  FEUICommon* header = BuildHeaderBar("collections", nullptr, *canvas);
  c->XPBar = header->XPBar;
  c->XPText = header->XPText;
  c->LevelText = header->LevelText;
  BackButton(*c, root);
  Title(root, "COLLECTIONS");
  // Has to be set before the item panel is wired further down, which takes its own prefab list
  // from this field.
  c->CollectionItems = CollectionItemPrefabs();
  c->DarkMaterial = art::Lit(Color(0.07f, 0.07f, 0.11f, 1));

  // The set on the left: stage badge, name, count with its bar, the reward, the totals.
  GameObject* side = MakeRect("SetPanel", root, Vec2(-740, -100), Vec2(380, 640));
  Transform* s = &side->transform();
  Panel("Frame", s, Vec2(0), Vec2(380, 640), 40, 6, palette::kPurpleTop, palette::kPurpleBottom,
        palette::kRim);
  // One badge per step of the 16-colour wheel, pushed in room order so that the index is the room.
  // The icon itself starts with no sprite.
  for (int r = 0; r < 16; ++r) {
    const Color col = HubRoomColour(r);
    c->StageSprites.push_back(art::PanelSprite(Vec2(120, 120), 60, 6, art::Shade(col, 1.2f),
                                               art::Shade(col, 0.6f), Color::White()));
  }
  c->StageIcon = SpriteImage("StageIcon", s, nullptr, Vec2(-120, 240), Vec2(100));
  engine::Text* setName = MakeText("CollectionSetName", s, "", Vec2(55, 240), Vec2(240, 100), 34,
                                   palette::kGold, engine::TextAnchor::MiddleCenter, true);
  setName->shrinkToFit = true;
  c->CollectionSetName = setName;
  MakePanel("CountWell", s, Vec2(-140, 60), Vec2(50, 220), kSlotWell)->SetRaycastTarget(false);
  // The pivot is at the bottom edge, so a change of height makes the bar grow upwards from y =
  // -48. At its full 212 units it reaches 164, inside the well that spans -50 to 170.
  engine::Image* bar = MakePanel("CollectionItemCountBar", s, Vec2(-140, -48), Vec2(42, 212),
                                 palette::kGreen, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}});
  bar->SetRaycastTarget(false);
  c->CollectionItemCountBar = bar->rectTransform();
  // Right-aligned against the fixed "/10", so one digit or two end at the same place. The ten
  // matches the number of slots on the page.
  c->CollectedItemsInSet = Counter("CollectedItemsInSet", s, Vec2(0, 100), Vec2(140, 110), 100,
                                   Color::White(), engine::TextAnchor::MiddleRight);
  MakeText("OfTen", s, "/10", Vec2(120, 92), Vec2(110, 80), 54, palette::kCream,
           engine::TextAnchor::MiddleLeft, true);
  MakeText("ItemsCaption", s, "ITEMS FOUND", Vec2(45, 25), Vec2(240, 40), 28, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);
  // Not complete: what completing pays; complete: the trophy.
  GameObject* notDone = MakeRect("NotCompletedBits", s, Vec2(20, -85), Vec2(330, 60));
  MakeText("RewardCaption", &notDone->transform(), "COMPLETE THE SET TO WIN", Vec2(0, 0),
           Vec2(320, 40), 30, palette::kCream, engine::TextAnchor::MiddleCenter, true)
      ->shrinkToFit = true;
  // This group and the completed one fill the same rect, so only one should be visible at a time.
  // Neither is hidden here; the choice is the controller's.
  c->NotCompletedBits = notDone;
  GameObject* done = MakeRect("CompletedBits", s, Vec2(20, -85), Vec2(330, 60));
  SpriteImage("Trophy", &done->transform(), art.Trophy, Vec2(-130, 0), Vec2(70));
  MakeText("Done", &done->transform(), "SET COMPLETE!", Vec2(30, 0), Vec2(250, 50), 38,
           palette::kGold, engine::TextAnchor::MiddleCenter, true)
      ->shrinkToFit = true;
  c->CompletedBits = done;
  const float ry = -150;
  // Places an icon and its number around `x`: at x = 0 the icon spans -58 to -2 and the
  // left-aligned number starts at 0. Returns the number for the controller to fill.
  auto reward = [&](const char* name, std::shared_ptr<engine::Sprite> icon, float x) {
    SpriteImage(std::string(name) + "Icon", s, std::move(icon), Vec2(x - 30, ry), Vec2(56));
    return Counter(name, s, Vec2(x + 40, ry), Vec2(80, 50), 40, palette::kGold,
                   engine::TextAnchor::MiddleLeft);
  };
  c->RewardCredits = reward("RewardCredits", art.Credits, -120);
  c->RewardStandards = reward("RewardStandards", art.Powerups[0], 0);
  c->RewardElites = reward("RewardElites", art.Powerups[16], 120);
  MakePanel("TotalsWell", s, Vec2(0, -250), Vec2(340, 100), kSlotWell)->SetRaycastTarget(false);
  MakeText("SetsCaption", s, "SETS", Vec2(-85, -222), Vec2(150, 30), 24, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);
  MakeText("ItemsTotalCaption", s, "ITEMS", Vec2(85, -222), Vec2(150, 30), 24, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);
  // The two pairs below read as "found / total". The first figure is right-aligned and the second
  // left-aligned, so they meet at the slash whatever their length: for the sets one ends at -85
  // and the other starts at -75, with the slash at -78.
  c->SetsComplete = Counter("SetsComplete", s, Vec2(-125, -265), Vec2(80, 50), 40, Color::White(),
                            engine::TextAnchor::MiddleRight);
  c->TotalSets = Counter("TotalSets", s, Vec2(-40, -268), Vec2(70, 50), 30, palette::kCream,
                         engine::TextAnchor::MiddleLeft);
  c->ItemsCollected = Counter("ItemsCollected", s, Vec2(45, -265), Vec2(80, 50), 40, Color::White(),
                              engine::TextAnchor::MiddleRight);
  c->TotalItems = Counter("TotalItems", s, Vec2(135, -268), Vec2(80, 50), 30, palette::kCream,
                          engine::TextAnchor::MiddleLeft);
  MakeText("SetsSlash", s, "/", Vec2(-78, -266), Vec2(20, 50), 34, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);
  MakeText("ItemsSlash", s, "/", Vec2(92, -266), Vec2(20, 50), 34, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);

  // The ten items.
  const Vec2 slot(240, 290);
  // Shared by the grid and the lock laid over it. The lock's size, 5 x 262 by 2 x 330, is five
  // columns and two rows at slot plus gap (240 + 22 and 290 + 40), so a change to the slot or the
  // gap must be carried over to it.
  const Vec2 centre(215, -40);
  const auto rects = SlotRects(root, centre, slot, Vec2(22, 40));
  constexpr float kUnits = 480.0f;  // the models are about 350 of the holder's units tall
  for (size_t i = 0; i < 10; ++i) {
    // At 480 units per slot height a model 350 units tall takes about 211 of the slot's 290 canvas
    // units, which leaves a margin inside the card.
    GameObject* holder = Anchored("Holder" + std::to_string(i + 1), rects[i], kUnits);
    holder->SetTag("Touchable");
    Backing(&holder->transform(), slot, kUnits, Color(0.12f, 0.1f, 0.3f, 1));
    // About 397 x 480 units, the whole slot. It sits on the anchor itself, so unlike the trophies'
    // collider it needs no correction for a model's scale.
    holder->AddComponent<engine::BoxCollider>(Vec3(kUnits * slot.x / slot.y, kUnits, 60.0f));
    c->Holders[i] = holder;
    c->FocusSlots[i] = &rects[i]->gameObject();
  }
  c->FocusMarker = FocusMarker(&rects[0]->transform());
  // The lock over a room not yet open.
  engine::Image* lock =
      MakePanel("Lock", root, centre, Vec2(5 * 262, 2 * 330), Color(0.02f, 0.02f, 0.06f, 0.72f));
  // The shade is created after the slots' rects so that it covers them, and takes no raycasts
  // itself.
  lock->SetRaycastTarget(false);
  Panel("Plate", &lock->transform(), Vec2(0), Vec2(720, 260), 50, 8,
        Color(0.5f, 0.1f, 0.15f, 0.95f), Color(0.25f, 0.03f, 0.06f, 0.95f), palette::kRim);
  Label("Locked", &lock->transform(), "LOCKED", Vec2(0, 50), Vec2(700, 110), 96, Color::White());
  c->LockText = Label("LockText", &lock->transform(), "", Vec2(0, -60), Vec2(700, 70), 48,
                      palette::kGold, false);
  c->Lock = &lock->gameObject();
  Pager(*c, root, CollectionsController::_MaxPages, Vec2(215, -430));
  MakeText("Keys", root, "Swipe or \u2190 \u2192 to turn pages   Enter: item   Esc: back",
           Vec2(215, -500), Vec2(1400, 40), 26, Color(0.7f, 0.75f, 0.95f, 1),
           engine::TextAnchor::MiddleCenter);

  // The item panel, its model drawn by its own shadow-card camera.
  GameObject* dialogs = MakeCanvas("DialogCanvas", 10);
  Modal m = MakeModal("ItemInfoPanel", &dialogs->transform(), "COLLECTION ITEM", Vec2(1200, 700),
                      palette::kBlueTop, palette::kBlueBottom, palette::kTeal);
  // The controller lives on the dialog window, so it is switched on and off together with it.
  auto* info = m.window->AddComponent<CollectionItemInfoController>();
  // This texture links two halves: the item camera renders into it, and the ItemPicture image
  // below shows it inside the dialog. Both must use the same one.
  auto picture = engine::Texture::CreateRenderTexture(512, 512);
  picture->SetName("collection_item");
  info->ShadowCardCam = MakeShadowCardCamera(picture, 75.0f);
  info->CollectionItemPrefabs = c->CollectionItems;
  // Created before the picture so that the turning glow lies behind the model.
  engine::Image* glow = SpriteImage("ItemGlow", m.body, art.Burst, Vec2(-330, 0), Vec2(470));
  glow->SetColor(Color(1, 1, 1, 0.6f));
  glow->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 20.0f;
  auto* raw =
      MakeRect("ItemPicture", m.body, Vec2(-330, 0), Vec2(400))->AddComponent<engine::RawImage>();
  raw->SetTexture(picture);
  raw->SetRaycastTarget(false);
  info->TitleText =
      Label("TitleText", m.body, "", Vec2(200, 190), Vec2(640, 80), 58, palette::kGold, false);
  info->TitleText->shrinkToFit = true;
  info->DescriptionText = MakeText("DescriptionText", m.body, "", Vec2(200, 70), Vec2(640, 150), 34,
                                   palette::kCream, engine::TextAnchor::MiddleCenter, true);
  // Builds one status line, hidden, and returns its panel. The six made with it share one
  // position, as does the buy button, so at most one of them should be shown at once. The text
  // sits 30 above the middle, which leaves room for the invite row.
  auto status = [&](const char* name, const std::string& text, Color colour) {
    GameObject* p = MakeRect(name, m.body, Vec2(200, -90), Vec2(640, 160));
    engine::Text* t = MakeText("Text", &p->transform(), text, Vec2(0, 30), Vec2(640, 90), 38,
                               colour, engine::TextAnchor::MiddleCenter, true);
    t->shrinkToFit = true;
    p->SetActive(false);
    return p;
  };
  const Color how{0.6f, 0.9f, 1.0f, 1};
  info->Owned = status("Owned", "IN YOUR COLLECTION", Color(0.45f, 1.0f, 0.6f, 1));
  info->Locked = status("Locked", "UNLOCK THIS ROOM TO COLLECT IT", palette::kRed);
  info->BonusRound = status("BonusRound", "WIN IT IN THIS ROOM'S BONUS ROUND", how);
  info->ShadowCards = status("ShadowCards", "FIND IT ON THE SHADOW CARD IN THIS ROOM", how);
  info->ChestOnly = status("ChestOnly", "FOUND ONLY IN TREASURE CHESTS", how);
  GameObject* invite = status("InviteFriends", "EARNED WHEN 3 INVITED FRIENDS JOIN", how);
  // The boxes stand at x = -240, -150 and -60 and stay visible with the invite panel. Only the
  // ticks are hidden and handed over, so progress is shown by switching on the first one, two or
  // three.
  for (size_t k = 0; k < 3; ++k) {
    const float x = -240.0f + 90.0f * static_cast<float>(k);
    Panel("CheckBox", &invite->transform(), Vec2(x, -40), Vec2(70, 70), 14, 4, kSlotWell, kSlotWell,
          palette::kRim);
    engine::Text* tick =
        MakeText("Check", &invite->transform(), "\u2713", Vec2(x, -40), Vec2(70, 70), 60,
                 Color(0.45f, 1.0f, 0.6f, 1), engine::TextAnchor::MiddleCenter, true);
    tick->gameObject().SetActive(false);
    info->InviteChecks[k] = &tick->gameObject();
  }
  // A child of the invite panel, so it appears and disappears with that status.
  GlossyButton("InviteButton", &invite->transform(), "INVITE FRIENDS", Vec2(120, -40),
               Vec2(340, 90), Color(0.23f, 0.35f, 0.6f, 1),
               [info] { info->InviteFriendsPressed(); });
  info->InviteFriends = invite;
  // Put together from an image and a button, because its face holds a caption, a coin and a price
  // that changes with the item.
  GameObject* buy = MakeRect("BuyButton", m.body, Vec2(200, -90), Vec2(400, 110));
  auto* buyImg = buy->AddComponent<engine::Image>();
  buyImg->SetSprite(art::PanelSprite(Vec2(400, 110), 50, 6, art::Shade(palette::kGreen, 1.25f),
                                     art::Shade(palette::kGreen, 0.8f), Color(1, 1, 1, 0.9f)));
  auto* buyButton = buy->AddComponent<engine::Button>();
  buyButton->SetTargetGraphic(buyImg);
  buyButton->onClick.AddListener([info] { info->BuyItem(); });
  MakeText("Caption", &buy->transform(), "BUY FOR", Vec2(-80, 0), Vec2(200, 80), 40, Color::White(),
           engine::TextAnchor::MiddleCenter, true);
  SpriteImage("Coin", &buy->transform(), art.Coin, Vec2(50, 0), Vec2(60));
  info->CreditsText = Counter("CreditsText", &buy->transform(), Vec2(140, 0), Vec2(110, 70), 44,
                              palette::kGold, engine::TextAnchor::MiddleLeft);
  // Starts hidden like the status lines whose place it shares.
  buy->SetActive(false);
  info->BuyButton = buy;
  // Closing goes through the collections controller, not the item panel's own, so the screen that
  // holds the panel takes part in closing it.
  GlossyButton("CloseButton", m.body, "CLOSE", Vec2(200, -260), Vec2(300, 100), palette::kGrey,
               [c] { c->CloseInfoPanel(); });
  m.window->SetActive(false);
  // The component is stored here, not the window object as on the achievements screen; the window
  // is reached through it.
  c->ItemInfoPanel = info;
  WireOptions(*header, *canvas);
}

// Hands over the builder functions under their scene names; nothing is built at this point. It has
// to run before a scene is asked for by one of these names.
void RegisterHubScenes() {
  engine::SceneManager::Register("Inventory", BuildInventoryScene);
  engine::SceneManager::Register("Achievements", BuildAchievementsScene);
  engine::SceneManager::Register("Collections", BuildCollectionsScene);
}

}  // namespace tb::content
