/*
 * Builds the powerup meter and the panel that introduces a powerup, and wires both to the round's
 * controller. BuildPowerupMeter paints the bar and button art in code, lays the pieces out under
 * one root and stores them in the PowerupMeterController, which can then show, hide and resize
 * them. The captions and button decorations start hidden and the button starts disabled. The
 * loaded icons are then shared with BuildPowerupInfoPanel, which leaves a callback in the
 * GameController that passes a powerup to the panel. The GameController must outlive the meter,
 * because the button's click handler keeps a reference to it.
 */
#include "content/PowerupMeterHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/PowerupsManager.h"
#include "content/ImageFiles.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/UIBuilder.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "round/GameController.h"
#include "round/PowerupMeterController.h"
#include "screens/PowerupInfoController.h"
#include "util/SpinnerController.h"
#include "util/TexturePackerData.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// The strip under the table, left of the cannon: the bar with its caption on it, then the button.
constexpr Vec2 kMeterSize{760, 112};
// Offsets count from the middle of the meter, whose half width is 380. The bar therefore spans
// -360 to 120 and the button 246 to 354, which leaves a gap between them for the halo and the
// sparks.
constexpr float kBarX = -120;
constexpr Vec2 kBarSize{480, 60};
// Smaller than the bar by 12 at each end and 11 above and below, so a full fill still leaves the
// painted rim visible.
constexpr Vec2 kFillSize{456, 38};
constexpr float kButtonX = 300;
constexpr float kButtonSize = 108;

std::shared_ptr<engine::Sprite> WholeSprite(std::shared_ptr<engine::Texture> texture,
                                            const std::string& name) {
  // The size is read before the texture is moved into the sprite below; after the move the pointer
  // is empty.
  const engine::Rect r{0, 0, static_cast<float>(texture->width()),
                       static_cast<float>(texture->height())};
  return engine::Sprite::Create(std::move(texture), r, Vec2(0.5f), name);
}

// The bar's frame: a dark rounded trough; lit, its rim glows gold.
std::shared_ptr<engine::Sprite> BarFrame(bool lit) {
  auto texture = art::Paint(
      220, 32,
      [lit](float u, float v) {
        const float x = (u - 0.5f) * 220.0f, y = (v - 0.5f) * 32.0f;
        // Signed distance to a rounded box with half size 110 x 16 and corner radius 14: negative
        // inside, positive outside. At the centre qx is -96 and qy is -2, so d is -2 - 14 = -16,
        // the depth below the nearest long edge.
        const float qx = std::abs(x) - 110 + 14, qy = std::abs(y) - 16 + 14;
        const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                        std::min(std::max(qx, qy), 0.0f) - 14;
        if (d > 0) return Color(0, 0, 0, 0);
        // The outermost 4 pixels form the rim; whatever lies deeper is the trough.
        if (d > -4) return lit ? Color(1.0f, 0.9f, 0.35f, 1) : Color(0.55f, 0.6f, 0.8f, 1);
        return lit ? Color(0.35f, 0.18f, 0.05f, 0.95f) : Color(0.08f, 0.07f, 0.2f, 0.95f);
      },
      lit ? "meter_bar_lit" : "meter_bar");
  return WholeSprite(std::move(texture), lit ? "PowerupBarLit" : "PowerupBar");
}

// The button's round socket: a dark well with a pale rim, so an empty slot reads as one.
std::shared_ptr<engine::Sprite> ButtonSocket() {
  auto texture = art::Paint(
      128, 128,
      [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 128.0f;
        if (r > 63.0f) return Color(0, 0, 0, 0);
        // Opacity falls only within the last pixel of the radius: at r = 62.5 it is 0.5, and at 62
        // or less it is 1.
        const float edge = std::min(1.0f, 63.0f - r);  // a soft last pixel
        if (r > 57.0f) return Color(0.55f, 0.6f, 0.8f, edge);
        return Color(0.08f, 0.07f, 0.2f, 1.0f);
      },
      "meter_socket");
  return WholeSprite(std::move(texture), "PowerupSocket");
}

// The glow behind a ready button: a gold halo fading outward.
std::shared_ptr<engine::Sprite> ButtonHalo() {
  auto texture = art::Paint(
      128, 128,
      [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        if (r >= 1.0f) return Color(0, 0, 0, 0);
        // The square keeps the middle strong and drops towards the edge: halfway out the opacity
        // is still 0.75. The halo's image is wider than the button, so the outer part shows around
        // it.
        return Color(1.0f, 0.85f, 0.2f, 1.0f - r * r);
      },
      "meter_halo");
  return WholeSprite(std::move(texture), "PowerupHalo");
}

// The flash over a used button: a plain disc, tinted see-through by its image.
std::shared_ptr<engine::Sprite> ButtonFlash() {
  auto texture = art::Paint(
      128, 128,
      [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        // Opaque up to 97.5% of the radius, then a short slope to zero that smooths the edge. Pure
        // white leaves colour and strength to the image's tint.
        return Color(1, 1, 1, std::clamp((1.0f - r) * 40.0f, 0.0f, 1.0f));
      },
      "meter_flash");
  return WholeSprite(std::move(texture), "PowerupFlash");
}

// A ring of jagged sparks around the button.
std::shared_ptr<engine::Sprite> ElectricityRing() {
  auto texture = art::Paint(
      128, 128,
      [](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f;
        const float r = std::hypot(x, y);
        const float a = std::atan2(y, x);
        // The radius wobbles around 0.43 with two sine waves. Their factors 14 and 37 are whole
        // numbers, so both waves meet where the angle jumps from pi to -pi; a fraction would leave
        // a visible break on the left side.
        const float zig = 0.43f + 0.035f * std::sin(a * 14.0f) + 0.02f * std::sin(a * 37.0f);
        const float d = std::abs(r - zig);
        if (d > 0.02f) return Color(0, 0, 0, 0);
        return Color(0.75f, 0.95f, 1.0f, 1.0f - d / 0.02f);
      },
      "meter_electricity");
  return WholeSprite(std::move(texture), "PowerupElectricity");
}

// Returns the object it hides, so a part can be built, hidden and stored in one expression.
GameObject* Hidden(GameObject* o) {
  o->SetActive(false);
  return o;
}

engine::Text* Caption(const std::string& name, engine::Transform* parent, const std::string& text,
                      Color colour) {
  // Every caption gets the same place and size over the bar, so two shown at once would overprint
  // each other. They are built hidden, and whoever shows one must hide the others.
  engine::Text* t = MakeText(name, parent, text, {kBarX, 0}, {kFillSize.x, kFillSize.y}, 30, colour,
                             engine::TextAnchor::MiddleCenter, true);
  // The caption runs over the dark trough and the light fills alike.
  t->outlineWidth = 6.0f;
  t->outlineColor = Color(0.03f, 0.04f, 0.14f, 1.0f);
  return t;
}

}  // namespace

// Returns an empty list when the sheet's data or its picture cannot be loaded. The list keeps the
// order of the sheet, and that order is what ties an icon to its powerup, so it must not be sorted
// or filtered here. Each call makes new sprites over the one shared texture.
std::vector<std::shared_ptr<engine::Sprite>> LoadPowerupIcons() {
  std::vector<std::shared_ptr<engine::Sprite>> icons;
  TexturePackerData data;
  if (!data.Load("PowerupIcons")) return icons;
  // Build output that never changes during a run: one texture for every round.
  static const std::shared_ptr<engine::Texture> texture =
      LoadPngTexture(TexturePackerData::DefaultContentDirectory() / "PowerupIcons.png");
  if (!texture) {
    engine::Log::Info("Powerup icons: PowerupIcons.png cannot be read");
    return icons;
  }
  for (const TPSprite& s : data.Sprites()) {
    icons.push_back(engine::Sprite::Create(texture, s.Rect, Vec2(0.5f), s.Name));
  }
  return icons;
}

PowerupMeterController* BuildPowerupMeter(GameController& gc, GameObject& uiCanvas) {
  GameObject* root =
      MakeRect("PowerupMeter", &uiCanvas.transform(), {20, 6}, kMeterSize, Anchor::BottomLeft());
  auto* meter = root->AddComponent<PowerupMeterController>();
  engine::Transform* r = &root->transform();

  // Bar frame with the two fills inside, both growing from the left.
  engine::Image* bar = MakePanel("PowerupBar", r, {kBarX, 0}, kBarSize, Color::White());
  // Index 0 is the normal frame and index 1 the lit one; the bar starts with the normal frame.
  meter->PowerupBarSprites = {BarFrame(false), BarFrame(true)};
  bar->SetSprite(meter->PowerupBarSprites[0]);
  // The pivot sits on the left edge while the anchors stay in the middle of the meter. A fill is
  // placed at -120 - 228 = -348, its left end, so changing its width moves only the right end.
  const Anchor fromLeft{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.5f}};
  engine::Image* fill = MakePanel("PowerupPanel", r, {kBarX - kFillSize.x / 2, 0}, kFillSize,
                                  Color(1.0f, 0.3f, 0.75f, 1.0f), fromLeft);
  engine::Image* cool = MakePanel("CooldownPanel", r, {kBarX - kFillSize.x / 2, 0}, kFillSize,
                                  Color(0.35f, 0.75f, 1.0f, 1.0f), fromLeft);
  // The cooldown fill lies exactly over the charge fill, so it stays hidden until it is needed.
  cool->gameObject().SetActive(false);
  meter->PowerupPanel = fill->gameObject().GetComponent<engine::RectTransform>();
  meter->CooldownPanel = cool->gameObject().GetComponent<engine::RectTransform>();
  meter->PowerupBar = bar;

  meter->ReadyMessage =
      Hidden(&Caption("ReadyMessage", r, "READY! TAP IT", palette::kGold)->gameObject());
  meter->ChargingMessage =
      Hidden(&Caption("ChargingMessage", r, "CHARGING...", palette::kCream)->gameObject());
  meter->PowerUpMessage =
      Hidden(&Caption("PowerUpMessage", r, "POWER UP!", palette::kCream)->gameObject());
  meter->CooldownMessage =
      Hidden(&Caption("CooldownMessage", r, "COOLING DOWN", palette::kCream)->gameObject());

  // The round button with its decorations, right of the bar.
  GameObject* holder =
      MakeRect("PowerupButtonHolder", r, {kButtonX, 0}, {kButtonSize, kButtonSize});
  engine::Transform* h = &holder->transform();
  // Made before the button so that the halo lies behind it; the icon, flash and sparks come after
  // it to lie on top.
  engine::Image* active =
      MakePanel("PowerupButtonActive", h, {0, 0}, Vec2(kButtonSize + 36), Color::White());
  active->SetSprite(ButtonHalo());
  // The decorations ignore taps. The halo is 144 wide and the flash covers the whole button, so
  // either could otherwise take a tap meant for the button.
  active->SetRaycastTarget(false);
  meter->PowerupButtonActive = Hidden(&active->gameObject());
  engine::Button* button = MakeButton("PowerupButton", h, "", {0, 0}, Vec2(kButtonSize),
                                      Color::White(), [&gc] { gc.OnPowerupPressed(); });
  if (auto* socket = button->gameObject().GetComponent<engine::Image>()) {
    socket->SetSprite(ButtonSocket());
  }
  // Charging, the slot stays a solid socket; the default half-transparent grey tint showed the
  // stage through it as a grey square.
  button->disabledColor = Color(0.85f, 0.85f, 0.85f, 1.0f);
  button->SetInteractable(false);
  meter->PowerupButton = button;
  meter->PowerupIconSprites = LoadPowerupIcons();
  // 100 units wide, which leaves 4 units of the socket showing on each side.
  engine::Image* icon =
      MakePanel("AvailablePowerup", h, {0, 0}, Vec2(kButtonSize - 8), Color::White());
  icon->SetRaycastTarget(false);
  meter->AvailablePowerup = icon;
  icon->gameObject().SetActive(false);
  engine::Image* triggered =
      MakePanel("PowerupButtonTriggered", h, {0, 0}, Vec2(kButtonSize), Color(1, 1, 1, 0.35f));
  triggered->SetSprite(ButtonFlash());
  triggered->SetRaycastTarget(false);
  meter->PowerupButtonTriggered = Hidden(&triggered->gameObject());
  engine::Image* sparks =
      MakePanel("PowerupButtonElectricity", h, {0, 0}, Vec2(kButtonSize + 40), Color::White());
  sparks->SetSprite(ElectricityRing());
  sparks->SetRaycastTarget(false);
  sparks->gameObject().AddComponent<SpinnerController>()->Speed = 240.0f;
  meter->PowerupButtonElectricity = Hidden(&sparks->gameObject());

  // The cover shown while no powerups are left for the round.
  engine::Image* out =
      MakePanel("RanOutOfpowerups", r, {0, 0}, kMeterSize, Color(0.05f, 0.04f, 0.12f, 0.88f));
  // Centred on the bar and not on the cover, because the plus sign takes the button's place on the
  // right.
  meter->RanOutOfpowerupsText =
      MakeText("RanOutOfpowerupsText", &out->transform(), "OUT OF POWER-UPS", {kBarX, 0},
               {kBarSize.x, 80}, 38, palette::kGold, engine::TextAnchor::MiddleCenter, true);
  // The plus is a sibling of this cover and not its child, so the two have to be shown and hidden
  // separately.
  meter->RanOutOfpowerups = Hidden(&out->gameObject());
  engine::Image* plus =
      MakePanel("RanOutOfpowerupsButton", r, {kButtonX, 0}, Vec2(kButtonSize), palette::kMagenta);
  MakeText("Plus", &plus->transform(), "+", {0, 0}, Vec2(kButtonSize), 90, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);
  meter->RanOutOfpowerupsButton = Hidden(&plus->gameObject());

  // While ice, fire or the gold mine lock the powerups, their notice covers the bar.
  if (GameObject* locked = gc.PowrupsLockedIcon.Get()) {
    engine::Image* cover =
        MakePanel("PowerupsLockedCover", r, {kBarX, 0}, kBarSize, Color(0.05f, 0.1f, 0.25f, 0.95f));
    // The notice becomes a child of the new cover and is centred on it at the size of the bar,
    // whatever its earlier layout was.
    locked->transform().SetParent(&cover->transform(), false);
    if (auto* rt = locked->GetComponent<engine::RectTransform>()) {
      rt->SetAnchors(Vec2(0.5f), Vec2(0.5f));
      rt->SetPivot(Vec2(0.5f));
      rt->SetAnchoredPosition(Vec2(0.0f));
      rt->SetSizeDelta(kBarSize);
    }
    if (auto* text = locked->GetComponent<engine::Text>()) {
      text->alignment = engine::TextAnchor::MiddleCenter;
      text->fontSize = 30;
    }
    // The notice itself stays on and the cover is switched off. The controller's field then points
    // at the cover, so code that toggles PowrupsLockedIcon shows or hides both together.
    locked->SetActive(true);
    cover->gameObject().SetActive(false);
    gc.PowrupsLockedIcon = &cover->gameObject();
  }
  gc.PowerupMeterController = meter;
  // The panel receives its own copy of the list, so the meter keeps its icons; the sprites
  // themselves are shared.
  BuildPowerupInfoPanel(gc, uiCanvas, meter->PowerupIconSprites);
  return meter;
}

void BuildPowerupInfoPanel(GameController& gc, GameObject& uiCanvas,
                           std::vector<std::shared_ptr<engine::Sprite>> icons) {
  engine::Image* cover = MakePanel("PowerupInfoPanel", &uiCanvas.transform(), {0, 0}, {0, 0},
                                   Color(0, 0, 0, 0.65f), Anchor::Stretch());
  engine::Image* box = MakePanel("Box", &cover->transform(), {0, 0}, {1000, 560}, palette::kPanel);
  engine::Image* icon =
      MakePanel("Icon", &box->transform(), {-330, 90}, {220, 220}, Color::White());
  engine::Text* name = MakeText("Name", &box->transform(), "", {110, 170}, {640, 90}, 64,
                                palette::kGold, engine::TextAnchor::MiddleLeft, true);
  engine::Text* description = MakeText("Description", &box->transform(), "", {110, 20}, {640, 220},
                                       34, palette::kCream, engine::TextAnchor::UpperLeft);
  GameObject* panel = &cover->gameObject();
  // The same panel as the inventory's: closing it resumes the round.
  auto* info = panel->AddComponent<PowerupInfoController>();
  info->PowerupIcon = icon;
  info->PowerupNameText = name;
  info->PowerupDescriptionText = description;
  info->PowerupSprites = std::move(icons);
  // The handler can hold a plain pointer because the button lives inside the panel that owns the
  // component.
  MakeButton("Ok", &box->transform(), "GOT IT", {0, -190}, {360, 120}, palette::kGreen,
             [info] { info->CloseButtonPressed(); });
  panel->SetActive(false);
  gc.PowerupInfoPanel = panel;
  // The callback is stored in the GameController and may outlast the panel. The handle then yields
  // null and the call does nothing.
  engine::Handle<PowerupInfoController> handle = info;
  gc.ShowPowerupInfoPanel = [handle](ePowerup powerup) {
    if (PowerupInfoController* p = handle.Get()) p->SetPowerup(powerup);
  };
}

}  // namespace tb::content
