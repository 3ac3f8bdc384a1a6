/*
 * Assembles menu screens out of the UI builder's plain parts: cameras, canvases, rounded panels,
 * outlined labels, large buttons and an options dialog. Panels and buttons take their shape from
 * one sprite cache that lives as long as the program, so equal sizes share a texture. Buttons
 * enter a navigator's list either as they are built or later, when the object tree is walked for
 * those not yet listed. Build a screen's widgets and dialogs first and call NavigateScreen last,
 * since it sees just what exists at that moment.
 */
#include "content/FrontEndUI.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "content/PaintKit.h"
#include "content/PaintedArt.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "screens/FullscreenButton.h"
#include "screens/KeyboardNavigator.h"
#include "screens/OptionsMenuController.h"
#include "screens/PressFeedback.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Looks up the cache by pixel size, corner and lip, and paints only on a miss. The sprite is
// shared between callers, so a change made to it shows on each image that uses it; tint the image
// instead.
std::shared_ptr<engine::Sprite> RoundedSprite(Vec2 size, float radius, bool lip) {
  // Half the canvas resolution is plenty for a soft edge; a few sizes are used over and over.
  static std::map<std::pair<int, int>, std::shared_ptr<engine::Sprite>> cache;
  // Tiny sizes are held at 8 pixels, so a zero size still gives a valid texture.
  const int w = std::max(8, static_cast<int>(size.x / 2));
  const int h = std::max(8, static_cast<int>(size.y / 2));
  // The corner is halved along with the canvas and can't exceed half the shorter side, where the
  // ends become full half circles.
  const float r = std::min({radius / 2, w / 2.0f, h / 2.0f});
  // Packs four values into two ints. A 320x120 button with radius 48 and a lip gives w 160, h 60,
  // r 24, so the key is {655420, 49}; without the lip the second part is 48. Sizes stay distinct
  // as long as h is below 4096.
  auto& slot = cache[{w * 4096 + h, static_cast<int>(r) * 2 + (lip ? 1 : 0)}];
  if (slot) return slot;
  // The menu's sizes are painted at build time.
  auto tex = art::Painted(painted::RoundedButtonName(w, h, r, lip));
  // With no ready-made texture for this name, the same shape is painted here, pixel by pixel.
  if (!tex) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    tex = art::Paint(
        w, h, [=](float u, float v) { return paintkit::RoundedButtonPixel(fw, fh, r, lip, u, v); },
        "Rounded");
  }
  slot = engine::Sprite::FromTexture(std::move(tex), "Rounded");
  return slot;
}

GameObject* MakeScreenCamera(const std::string& name) {
  auto* cam = GameObject::Create(name);
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<engine::Camera>();
  c->SetBackgroundColor(palette::kNight);
  return cam;
}

GameObject* MakeScreenCanvas(const std::string& name, int sortingOrder, bool backdrop) {
  GameObject* canvas = MakeCanvas(name, sortingOrder);
  if (backdrop) {
    // Made on first use and then shared by later canvases, so changing screens doesn't paint the
    // gradient again.
    static std::shared_ptr<engine::Sprite> sky;
    if (!sky) {
      sky = engine::Sprite::FromTexture(
          art::Gradient(palette::kNight, Color{0.16f, 0.10f, 0.42f, 1.0f}, "FrontEndSky"));
    }
    // Added before the caller can add anything, so the backdrop is the canvas's first new child
    // and later widgets are drawn over it.
    auto* bg = MakeRect("Backdrop", &canvas->transform(), Vec2(0), Vec2(0), Anchor::Stretch())
                   ->AddComponent<engine::Image>();
    bg->SetSprite(sky);
    bg->SetRaycastTarget(false);
  }
  return canvas;
}

engine::Image* MakeRoundedPanel(const std::string& name, engine::Transform* parent, Vec2 position,
                                Vec2 size, Color color, Anchor anchor, float radius) {
  engine::Image* img = MakePanel(name, parent, position, size, color, anchor);
  img->SetSprite(RoundedSprite(size, radius, false));
  return img;
}

engine::Text* MakeLabel(const std::string& name, engine::Transform* parent, const std::string& text,
                        Vec2 position, Vec2 size, float fontSize, Color color, Anchor anchor) {
  engine::Text* t = MakeText(name, parent, text, position, size, fontSize, color,
                             engine::TextAnchor::MiddleCenter, true, anchor);
  // With wrapping off, a caption too long for its box gets smaller instead of breaking into a
  // second line.
  t->wrap = false;
  t->shrinkToFit = true;
  t->outlineWidth = 3;
  t->outlineColor = palette::kOutline;
  return t;
}

engine::Button* MakeBigButton(const std::string& name, engine::Transform* parent,
                              const std::string& caption, Vec2 position, Vec2 size, Color color,
                              std::function<void()> onClick, KeyboardNavigator* nav, Anchor anchor,
                              float fontSize) {
  // The builder gets an empty caption because the outlined label below takes its place.
  engine::Button* b =
      MakeButton(name, parent, "", position, size, color, std::move(onClick), anchor, fontSize);
  auto* img = b->gameObject().GetComponent<engine::Image>();
  // Corners follow the height up to a limit: 110 high gives 44, 120 gives 48, and anything taller
  // stays at 48.
  img->SetSprite(RoundedSprite(size, std::min(size.y * 0.4f, 48.0f), true));
  b->pressedColor = Color{0.72f, 0.72f, 0.72f, 1.0f};
  b->disabledColor = Color{0.45f, 0.45f, 0.5f, 0.6f};
  if (!caption.empty()) {
    MakeLabel("Caption", &b->transform(), caption, {0, 4}, {size.x - 24, size.y - 12}, fontSize,
              palette::kCream);
  }
  b->gameObject().AddComponent<PressFeedback>();
  // List order is creation order, which DefaultFocus indexes into. A null nav leaves the button
  // out of keyboard control.
  if (nav) nav->Buttons.push_back(b);
  return b;
}

KeyboardNavigator* MakeNavigator(GameObject& owner, engine::Transform& frameParent) {
  auto* nav = owner.AddComponent<KeyboardNavigator>();
  GameObject* frame = MakeRect("FocusFrame", &frameParent, Vec2(0), {100, 100});
  const float t = 8.0f;
  struct Edge {
    Vec2 min, max, size;
  };
  // Each bar is anchored along one side of the frame and adds only its thickness, so resizing the
  // frame is enough to move and stretch all four. With the centred pivot, a bar lies 4 units
  // inside and 4 outside the edge.
  for (const Edge& e : {Edge{{0, 1}, {1, 1}, {0, t}}, Edge{{0, 0}, {1, 0}, {0, t}},
                        Edge{{0, 0}, {0, 1}, {t, 0}}, Edge{{1, 0}, {1, 1}, {t, 0}}}) {
    auto* bar = GameObject::Create("Edge", &frame->transform());
    auto* rt = bar->AddComponent<engine::RectTransform>();
    rt->SetAnchors(e.min, e.max);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(e.size);
    auto* img = bar->AddComponent<engine::Image>();
    img->SetColor(palette::kGold);
    img->SetRaycastTarget(false);
  }
  frame->SetActive(false);
  nav->FocusFrame = frame->GetComponent<engine::RectTransform>();
  return nav;
}

namespace {
// Walks depth first, parent before children. The root is exempt from the stop below because it may
// carry the very navigator being filled.
void AddButtonsBelow(KeyboardNavigator& nav, engine::Transform& t, bool isRoot) {
  if (!isRoot && t.gameObject().GetComponent<KeyboardNavigator>()) return;
  if (auto* b = t.gameObject().GetComponent<engine::Button>()) {
    // Buttons built with this navigator are already listed, so this check keeps them from being
    // entered twice.
    const bool known = std::any_of(nav.Buttons.begin(), nav.Buttons.end(),
                                   [b](const auto& h) { return h.Get() == b; });
    if (!known) nav.Buttons.emplace_back(b);
  }
  for (engine::Transform* child : t.children()) AddButtonsBelow(nav, *child, false);
}

bool HasButtons(GameObject& o) { return !o.GetComponentsInChildren<engine::Button>(true).empty(); }
}  // namespace

void AddButtonsUnder(KeyboardNavigator& nav, engine::Transform& root) {
  AddButtonsBelow(nav, root, true);
}

// Dialogs come before the canvas on purpose. Where a dialog lies under the canvas, its new
// navigator makes the canvas walk stop there; in the reverse order the screen's navigator would
// also collect the dialog's buttons.
KeyboardNavigator* NavigateScreen(GameObject& canvas,
                                  std::initializer_list<GameObject*> dialogCanvases) {
  for (GameObject* layer : dialogCanvases) {
    if (!layer) continue;
    // A copy: each navigator adds a focus frame to the layer.
    const std::vector<engine::Transform*> dialogs = layer->transform().children();
    for (engine::Transform* t : dialogs) {
      GameObject& dialog = t->gameObject();
      if (!HasButtons(dialog)) continue;
      KeyboardNavigator* own = dialog.GetComponent<KeyboardNavigator>();
      // A dialog that brings its own navigator, as the options panel does, keeps it and gets only
      // the buttons it lacks.
      if (!own) own = MakeNavigator(dialog, layer->transform());
      AddButtonsUnder(*own, dialog.transform());
      // Esc closes the dialog through its own close (or cancel) button.
      for (const auto& h : own->Buttons) {
        engine::Button* b = h.Get();
        if (!b) continue;
        const std::string& name = b->gameObject().name();
        // If a dialog has both names, the one later in the list wins.
        if (name == "CloseButton" || name == "CancelButton") own->CancelButton = b;
      }
    }
  }
  KeyboardNavigator* nav = canvas.GetComponent<KeyboardNavigator>();
  // Reusing the navigator lets a screen be processed again after buttons are added, without a
  // second navigator or focus frame.
  if (!nav) nav = MakeNavigator(canvas, canvas.transform());
  AddButtonsUnder(*nav, canvas.transform());
  return nav;
}

// Hands the object back so that hiding can wrap a building call. The pointer must not be null.
GameObject* Hidden(GameObject* o) {
  o->SetActive(false);
  return o;
}

std::shared_ptr<engine::Sprite> SweepSprite(Color a, Color b) {
  return engine::Sprite::FromTexture(art::Gradient(a, b, "Sweep"));
}

engine::Button* MakeBackButton(engine::Transform* c, KeyboardNavigator* nav,
                               std::function<void()> onClick) {
  return MakeBigButton("BackButton", c, "BACK", {40, 40}, {300, 120}, palette::kPanel,
                       std::move(onClick), nav, Anchor::BottomLeft(), 48);
}

OptionsMenuController* BuildOptionsPanel(GameObject& canvas) {
  engine::Image* dim = MakePanel("SettingsPanel", &canvas.transform(), Vec2(0), Vec2(0),
                                 Color{0, 0, 0, 0.78f}, Anchor::Stretch());
  auto* panel = dim->gameObject().AddComponent<OptionsMenuController>();
  panel->OnColor = palette::kGreen;
  engine::Image* box =
      MakeRoundedPanel("Box", &dim->transform(), {0, -30}, {1120, 800}, palette::kPanelSolid);
  engine::Transform* b = &box->transform();
  MakeLabel("Title", b, "OPTIONS", {0, 320}, {900, 110}, 84, palette::kGold);
  // The navigator sits on the dim, the panel's outermost object, so a walk from the canvas stops
  // there; its focus frame belongs to the box.
  KeyboardNavigator* nav = MakeNavigator(dim->gameObject(), *b);
  // Builds one switch button and stores its image, caption and label in the panel's own Switch.
  // The click handler copies panel and pressed because it outlives this function.
  auto addSwitch = [&](const char* name, const char* label, float x, SettingsPanel::Switch& sw,
                       void (SettingsPanel::*pressed)()) {
    engine::Button* button = MakeBigButton(
        name, b, label, {x, 170}, {320, 120}, palette::kGreen,
        [panel, pressed] { (panel->*pressed)(); }, nav, Anchor::Center(), 40);
    sw.Image = button->gameObject().GetComponent<engine::Image>();
    sw.Caption = button->gameObject().GetComponentInChildren<engine::Text>(true);
    sw.Label = label;
  };
  addSwitch("FxButton", "SOUND", -350, panel->FxButton, &SettingsPanel::ToggleFXPressed);
  addSwitch("MusicButton", "MUSIC", 0, panel->MusicButton, &SettingsPanel::ToggleMusicPressed);
  addSwitch("VoiceButton", "VOICE", 350, panel->VoiceButton, &SettingsPanel::ToggleVoicePressed);
  MakeBigButton(
      "TutorialButton", b, "HOW TO PLAY", {-350, 20}, {320, 110}, palette::kTeal,
      [panel] { panel->TutorialPressed(); }, nav, Anchor::Center(), 36);
  MakeBigButton(
      "AboutButton", b, "CREDITS", {0, 20}, {320, 110}, palette::kTeal,
      [panel] { panel->AboutPressed(); }, nav, Anchor::Center(), 36);
  MakeBigButton(
      "SupportButton", b, "SUPPORT", {350, 20}, {320, 110}, palette::kTeal,
      [panel] { panel->SupportPressed(); }, nav, Anchor::Center(), 36);
  engine::Button* full =
      MakeBigButton("FullscreenButton", b, "FULL SCREEN", {0, -130}, {480, 110},
                    palette::kSecondaryButton, nullptr, nav, Anchor::Center(), 36);
  // It acts on the press itself; Enter presses it through a click.
  full->gameObject().AddComponent<FullscreenButton>();
  // A click that comes with a pointer release is ignored, since the component has already handled
  // that press; toggling here too would switch the mode straight back.
  full->onClick.AddListener([] {
    if (!engine::Input::PointerUp()) FullscreenButton::Toggle();
  });
  panel->FullscreenButton = &full->gameObject();
  // The object name matters: NavigateScreen finds "CloseButton" by it and binds Esc to this
  // button.
  MakeBigButton(
      "CloseButton", b, "CLOSE", {0, -290}, {480, 120}, palette::kMagenta,
      [panel] { panel->ClosePressed(); }, nav, Anchor::Center(), 48);
  MakeText("Keys", b, "Esc: close    F11: full screen", {0, -375}, {900, 40}, 28, palette::kCream);
  // Index 0 is the SOUND switch, the first button registered above; reordering the calls moves the
  // starting focus.
  nav->DefaultFocus = 0;
  dim->gameObject().SetActive(false);
  return panel;
}

}  // namespace tb::content
