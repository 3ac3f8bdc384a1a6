// Canvas scaling, rect layout, hit testing and button clicks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/UI.h"

using namespace engine;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h, float tol = 1e-3f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.width, w, tol);
  EXPECT_NEAR(r.height, h, tol);
}

class UITest : public ::testing::Test {
 protected:
  Canvas& MakeCanvas(const char* name = "canvas") {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    return *go->AddComponent<Canvas>();
  }
  // A UI element with one component T, under `parent`.
  template <class T>
  T& Make(const char* name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
          Vec2 size, Vec2 pos) {
    GameObject* go = GameObject::Create(name, &parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    go->transform().SetLocalPosition(Vec3(pos, 0));
    return *go->AddComponent<T>();
  }
  Image& Box(const char* name, Transform& parent, Vec2 centre, Vec2 size) {
    return Make<Image>(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, size, centre);
  }
  void Script(std::shared_ptr<ScriptedInput> s) { engine.SetInputDriver(std::move(s)); }

  Engine engine;
};

struct ScreenCase {
  Vec2 screen;
  float scale;  // expected canvas scale factor
  Vec2 canvas;  // expected canvas size in units
};

class CanvasLayout : public UITest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasLayout, RectsFollowAnchorsAndPivots) {
  const ScreenCase c = GetParam();
  engine.SetHeadlessScreenSize(c.screen);
  Canvas& canvas = MakeCanvas();
  EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f);
  EXPECT_NEAR(canvas.size().x, c.canvas.x, 1e-2f);
  EXPECT_NEAR(canvas.size().y, c.canvas.y, 1e-2f);
  const float W = c.canvas.x, H = c.canvas.y;
  Transform& root = canvas.transform();

  // Pinned to the top-right corner, 10 in and 20 down.
  auto& corner = Make<Image>("corner", root, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20});
  ExpectRect(corner.rectTransform()->GetCanvasRect(), W - 210, H - 120, 200, 100, 1e-2f);
  ExpectRect(corner.rectTransform()->GetScreenRect(), (W - 210) * c.scale, (H - 120) * c.scale,
             200 * c.scale, 100 * c.scale, 1e-2f);

  // Stretched over the bottom half with a 20/10 margin.
  auto& band = Make<Image>("band", root, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {-40, -20}, {0, 0});
  ExpectRect(band.rectTransform()->GetCanvasRect(), 20, 10, W - 40, H / 2 - 20, 1e-2f);
  EXPECT_NEAR(band.rectTransform()->size().x, W - 40, 1e-2f);

  // Centred, pivot at the bottom-left, moved by its anchored position.
  auto& centred =
      Make<Image>("centred", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 50}, {-150, 100});
  ExpectRect(centred.rectTransform()->GetCanvasRect(), W / 2 - 150, H / 2 + 100, 300, 50, 1e-2f);

  // A child of the corner panel, anchored to its bottom-left.
  auto& child = Make<Image>("child", corner.transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5});
  ExpectRect(child.rectTransform()->GetCanvasRect(), W - 205, H - 115, 10, 10, 1e-2f);

  // Scaling the panel scales its children about the panel's pivot (its top-right corner).
  corner.transform().SetLocalScale({2, 2, 1});
  ExpectRect(corner.rectTransform()->GetCanvasRect(), W - 410, H - 220, 400, 200, 1e-2f);
  ExpectRect(child.rectTransform()->GetCanvasRect(), W - 400, H - 210, 20, 20, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasLayout,
    ::testing::Values(ScreenCase{{1920, 1080}, 1.0f, {1920, 1080}},
                      ScreenCase{{1280, 720}, 2.0f / 3.0f, {1920, 1080}},
                      // Squarer than the reference: the full width fits, the canvas grows taller.
                      ScreenCase{{1080, 1080}, 0.5625f, {1920, 1920}},
                      // Wider: the full height fits, the canvas grows wider.
                      ScreenCase{{2560, 1080}, 1.0f, {2560, 1080}}));

TEST_F(UITest, AnchoredPositionIsTheLocalPosition) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  auto& img = Make<Image>("img", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                          {100, 100}, {0, 0});
  img.transform().SetLocalPosition({300, -40, 7});
  EXPECT_EQ(img.rectTransform()->anchoredPosition(), Vec2(300, -40));
  EXPECT_EQ(img.rectTransform()->canvasPosition(), Vec2(960 + 300, 540 - 40));
  img.rectTransform()->SetAnchoredPosition({1, 2});
  EXPECT_EQ(img.transform().localPosition(), Vec3(1, 2, 7));  // z kept
  img.rectTransform()->SetSize({50, 60});
  EXPECT_EQ(img.rectTransform()->size(), Vec2(50, 60));
}

TEST_F(UITest, CanvasPositionsCrossParentsAndAnchors) {
  engine.SetHeadlessScreenSize({1280, 720});
  Canvas& canvas = MakeCanvas();
  // A HUD icon in the top-left corner, and a flying object inside a scaled, offset panel.
  auto& icon =
      Make<Image>("icon", canvas.transform(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {64, 64}, {100, -80});
  auto& panel =
      Make<Image>("panel", canvas.transform(), {1, 0}, {1, 0}, {1, 0}, {400, 300}, {-50, 50});
  panel.transform().SetLocalScale({2, 2, 1});
  auto& flyer = Make<Image>("flyer", panel.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                            {10, 10}, {0, 0});
  EXPECT_EQ(icon.rectTransform()->canvasPosition(), Vec2(100, 1080 - 80));
  EXPECT_NEAR(icon.rectTransform()->screenPosition().x, 100.0f * 2 / 3, 1e-3f);
  flyer.rectTransform()->SetCanvasPosition(icon.rectTransform()->canvasPosition());
  EXPECT_NEAR(flyer.rectTransform()->canvasPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(flyer.rectTransform()->canvasPosition().y, 1000.0f, 1e-3f);
  // In the panel's own (scaled) units the anchored position is half the canvas offset.
  const Vec2 panelCentre = panel.rectTransform()->canvasPosition() + Vec2(-400, 300);
  EXPECT_NEAR(flyer.rectTransform()->anchoredPosition().x, (100.0f - panelCentre.x) / 2, 1e-3f);
}

TEST_F(UITest, MatchWidthOrHeightInterpolatesInLogSpace) {
  engine.SetHeadlessScreenSize({1920 * 2, 1080});  // twice as wide: width says 2, height says 1
  Canvas& canvas = MakeCanvas();
  canvas.SetScaleMode(Canvas::ScaleMode::MatchWidthOrHeight);
  canvas.SetMatchWidthOrHeight(0);
  EXPECT_NEAR(canvas.scaleFactor(), 2.0f, 1e-5f);
  canvas.SetMatchWidthOrHeight(1);
  EXPECT_NEAR(canvas.scaleFactor(), 1.0f, 1e-5f);
  canvas.SetMatchWidthOrHeight(0.5f);
  EXPECT_NEAR(canvas.scaleFactor(), std::sqrt(2.0f), 1e-5f);
  canvas.SetScaleMode(Canvas::ScaleMode::Shrink);
  EXPECT_NEAR(canvas.scaleFactor(), 2.0f, 1e-5f);
}

TEST_F(UITest, HitTestPicksTheTopmostRaycastTarget) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& back = MakeCanvas("back");
  Canvas& front = MakeCanvas("front");
  Image& a = Box("a", back.transform(), {500, 500}, {200, 200});
  Image& b = Box("b", back.transform(), {550, 500}, {200, 200});  // later sibling: on top
  EXPECT_EQ(engine.ui().RaycastTopmost({560, 500}), &b);
  EXPECT_EQ(engine.ui().RaycastTopmost({420, 500}), &a);  // only a is there
  EXPECT_EQ(engine.ui().RaycastTopmost({900, 900}), nullptr);

  b.SetRaycastTarget(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({560, 500}), &a);
  b.SetRaycastTarget(true);

  // A child draws over its parent; a higher sorting order beats the hierarchy.
  Image& child = Box("child", b.transform(), {0, 0}, {50, 50});
  child.rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(engine.ui().RaycastTopmost({550, 500}), &child);
  Image& cover = Box("cover", front.transform(), {500, 500}, {400, 400});
  EXPECT_EQ(engine.ui().RaycastTopmost({550, 500}), &cover);
  back.SetSortingOrder(10);
  EXPECT_EQ(engine.ui().RaycastTopmost({550, 500}), &child);

  // Hidden things are not hit.
  b.gameObject().SetActive(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({550, 500}), &a);
  back.SetEnabled(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({550, 500}), &cover);

  const auto order = engine.ui().GetDrawOrder();
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], &cover);
}

TEST_F(UITest, HitsSkipWhatIsNotDrawnAndFlattenedRectsButNotWhatLiesBelowThem) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  Image& floor = Box("floor", canvas.transform(), {500, 500}, {400, 400});
  // Over the floor: a world-space text, a subtree under a switched-off nested canvas, and a
  // panel of zero height whose child is flattened with it.
  Text& label =
      Make<Text>("label", canvas.transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 400}, {500, 500});
  label.SetRaycastTarget(true);
  label.worldSpace = true;
  GameObject* nestedGo = GameObject::Create("nested", &canvas.transform());
  nestedGo->AddComponent<RectTransform>();
  Canvas& nested = *nestedGo->AddComponent<Canvas>();
  Image& hidden = Box("hidden", nestedGo->transform(), {0, 0}, {4000, 4000});
  Image& flat = Box("flat", canvas.transform(), {500, 500}, {400, 400});
  flat.transform().SetLocalScale({1, 0, 1});
  Box("flatChild", flat.transform(), {0, 0}, {400, 400});
  nested.SetEnabled(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &floor);
  nested.SetEnabled(true);
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &hidden);
  hidden.SetEnabled(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &floor);
  flat.transform().SetLocalScale({1, 1, 1});  // its child now covers the floor
  EXPECT_NE(engine.ui().RaycastTopmost({500, 500}), &floor);
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500})->gameObject().name(), "flatChild");
}

// The UI's walks skip the component search on objects without a canvas or a graphic: the object
// must know when one comes and goes, and a destroyed nested canvas no longer cuts its subtree off.
TEST_F(UITest, AnObjectKnowsWhetherACanvasOrAGraphicIsOnIt) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  EXPECT_TRUE(canvas.gameObject().HasCanvas());
  EXPECT_FALSE(canvas.gameObject().HasGraphic());
  Image& floor = Box("floor", canvas.transform(), {500, 500}, {400, 400});
  EXPECT_FALSE(floor.gameObject().HasCanvas());
  EXPECT_TRUE(floor.gameObject().HasGraphic());
  GameObject* nestedGo = GameObject::Create("nested", &canvas.transform());
  nestedGo->AddComponent<RectTransform>();
  EXPECT_FALSE(nestedGo->HasCanvas());
  Canvas* nested = nestedGo->AddComponent<Canvas>();
  EXPECT_TRUE(nestedGo->HasCanvas());
  Image& over = Box("over", nestedGo->transform(), {0, 0}, {4000, 4000});
  nested->SetEnabled(false);
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &floor);
  GameObject::Destroy(nested);
  engine.RunFrames(1);
  EXPECT_FALSE(nestedGo->HasCanvas());
  // A plain node now: its child is hit where the root canvas puts it.
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &over);
  // Without its image the cover is a plain node, and the floor is hit again.
  GameObject* coverGo = &over.gameObject();
  GameObject::Destroy(&over);
  engine.RunFrames(1);
  EXPECT_FALSE(coverGo->HasGraphic());
  EXPECT_EQ(engine.ui().RaycastTopmost({500, 500}), &floor);
}

TEST_F(UITest, ANestedCanvasIsARectOfItsParentAndHitsFollowIt) {
  engine.SetHeadlessScreenSize({1280, 720});  // scale 2/3, canvas 1920 x 1080
  // The root canvas sits under a plain, scaled object, which it ignores.
  GameObject* holder = GameObject::Create("holder");
  holder->transform().SetLocalScale({3, 3, 1});
  GameObject* rootGo = GameObject::Create("canvas", &holder->transform());
  rootGo->AddComponent<RectTransform>();
  Canvas& root = *rootGo->AddComponent<Canvas>();
  auto& panel =
      Make<Image>("panel", root.transform(), {0, 0}, {0, 0}, {0, 0}, {800, 400}, {100, 200});
  // Stretched over the panel, 100 in at the sides and 50 at top and bottom: 200,250 to 800,550.
  GameObject* innerGo = GameObject::Create("inner", &panel.transform());
  auto* innerRect = innerGo->AddComponent<RectTransform>();
  innerRect->SetAnchors({0, 0}, {1, 1});
  innerRect->SetPivot({0.5f, 0.5f});
  innerRect->SetSizeDelta({-200, -100});
  innerGo->AddComponent<Canvas>();
  auto& corner =
      Make<Image>("corner", innerGo->transform(), {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10});
  ExpectRect(innerRect->GetCanvasRect(), 200, 250, 600, 300);
  ExpectRect(corner.rectTransform()->GetCanvasRect(), 690, 490, 100, 50);
  ExpectRect(corner.rectTransform()->GetScreenRect(), 460, 490.0f * 2 / 3, 100.0f * 2 / 3,
             50.0f * 2 / 3);
  EXPECT_EQ(engine.ui().RaycastTopmost({740.0f * 2 / 3, 515.0f * 2 / 3}), &corner);
  EXPECT_EQ(engine.ui().RaycastTopmost({300.0f * 2 / 3, 300.0f * 2 / 3}), &panel);
  EXPECT_EQ(engine.ui().RaycastTopmost({1000.0f * 2 / 3, 300.0f * 2 / 3}), nullptr);
}

TEST_F(UITest, RotatedElementsAreHitInsideTheirTurnedRect) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  Image& bar = Box("bar", canvas.transform(), {960, 540}, {400, 20});
  EXPECT_TRUE(bar.HitTest({1100, 540}));
  bar.transform().SetLocalEulerAngles({0, 0, 90});  // now tall and thin
  EXPECT_FALSE(bar.HitTest({1100, 540}));
  EXPECT_TRUE(bar.HitTest({960, 700}));
  bar.transform().SetLocalScale({0, 0, 1});
  EXPECT_FALSE(bar.HitTest({960, 540}));
}

class PointerWatcher : public Behaviour {
 public:
  int releases = 0;

 protected:
  void Update() override {
    if (Input::PointerUp()) ++releases;
  }
};

TEST_F(UITest, UnseenFramesLeaveTintsAndTheFirstDrawnFrameSetsThem) {
  Canvas& canvas = MakeCanvas();
  Image& img = Box("button", canvas.transform(), {500, 500}, {300, 100});
  auto* button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->SetInteractable(false);
  engine.SetDrawing(false);
  engine.RunFrames(2);
  EXPECT_EQ(img.tint(), Color::White());
  // Clicks still work unseen.
  button->SetInteractable(true);
  button->Press();
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  engine.SetDrawing(true);
  engine.RunFrames(1);
  EXPECT_EQ(img.tint(), button->disabledColor);
}

TEST_F(UITest, ClickNeedsPressAndReleaseInside) {
  engine.SetHeadlessScreenSize({1280, 720});  // canvas scale 2/3
  Canvas& canvas = MakeCanvas();
  Image& img = Box("button", canvas.transform(), {960, 540}, {300, 150});  // screen 640,360
  auto* button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  auto* watcher = GameObject::Create("watcher")->AddComponent<PointerWatcher>();
  const Vec2 inside(640, 360), alsoInside(700, 380), outside(100, 100);

  auto s = std::make_shared<ScriptedInput>();
  s->Press(2, inside).Release(4, outside);       // slid off: no click
  s->Press(6, outside).Release(8, inside);       // started elsewhere: no click
  s->Press(10, inside).Release(12, alsoInside);  // a click
  s->Tap(14, inside);                            // a click
  s->Tap(19, inside, 0);                         // pressed and released in one frame: a click
  s->Tap(21, outside, 0);                        // the same off the button: none
  Script(s);

  engine.RunFrames(3);
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(engine.ui().pressedButton(), button);
  EXPECT_EQ(img.tint(), button->pressedColor);
  engine.RunFrames(6);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(img.tint(), button->normalColor);
  engine.RunFrames(3);
  EXPECT_EQ(clicks, 1);
  engine.RunFrames(5);
  EXPECT_EQ(clicks, 2);
  engine.RunFrames(3);
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(engine.ui().pointerOverUI());
  EXPECT_FALSE(button->isPressed());
  engine.RunFrames(2);
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(engine.ui().pointerOverUI());
  // The game saw every release, over the button or not.
  EXPECT_EQ(watcher->releases, 6);
}

TEST_F(UITest, ChildGraphicsClickTheirButtonAndCoversBlockIt) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  Image& img = Box("button", canvas.transform(), {500, 500}, {300, 100});
  auto* button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Image& icon = Box("icon", img.transform(), {0, 0}, {40, 40});
  icon.rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  auto s = std::make_shared<ScriptedInput>();
  s->Tap(2, {500, 500});  // on the icon: the button's click
  s->Tap(6, {450, 500});  // cover added below: blocked
  Script(s);
  engine.RunFrames(4);
  EXPECT_EQ(clicks, 1);
  Box("blocker", canvas.transform(), {450, 500}, {60, 60});
  engine.RunFrames(4);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, DisabledButtonsGetNothing) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  Image& img = Box("button", canvas.transform(), {500, 500}, {300, 100});
  auto* button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->SetInteractable(false);
  auto s = std::make_shared<ScriptedInput>();
  for (int f = 2; f < 40; f += 4) s->Tap(f, {500, 500});
  Script(s);

  engine.RunFrames(4);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(img.tint(), button->disabledColor);
  button->Press();
  EXPECT_EQ(clicks, 0);

  button->SetInteractable(true);
  engine.RunFrames(4);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img.tint(), button->normalColor);

  button->SetEnabled(false);
  engine.RunFrames(4);
  EXPECT_EQ(clicks, 1);
  button->SetEnabled(true);
  img.gameObject().SetActive(false);
  engine.RunFrames(4);
  EXPECT_EQ(clicks, 1);

  // Made non-interactable between press and release: no click.
  img.gameObject().SetActive(true);
  auto s2 = std::make_shared<ScriptedInput>();
  const int64_t f = engine.frameCount() + 1;
  s2->Press(f, {500, 500}).Release(f + 2, {500, 500});
  Script(s2);
  engine.RunFrames(1);
  ASSERT_TRUE(button->isPressed());
  button->SetInteractable(false);
  engine.RunFrames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, ListenersRunInOrderAndMayChangeTheList) {
  ButtonClickedEvent ev;
  std::vector<int> calls;
  ev.AddListener([&] {
    calls.push_back(1);
    ev.AddListener([&] { calls.push_back(3); });  // takes effect next time
  });
  ev.AddListener([&] { calls.push_back(2); });
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  ev.RemoveAllListeners();
  ev.Invoke();
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(UITest, WorldSpaceTextsAreNotOnTheCanvas) {
  engine.SetHeadlessScreenSize({1920, 1080});
  Canvas& canvas = MakeCanvas();
  auto& onCanvas = Make<Text>("label", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                              {200, 50}, {0, 0});
  onCanvas.text = "x12";
  EXPECT_FALSE(onCanvas.raycastTarget());  // texts do not block buttons by default
  GameObject* card = GameObject::Create("card");
  auto* cardText = card->AddComponent<Text>();
  cardText->worldSpace = true;
  cardText->text = "B";
  cardText->SetRaycastTarget(true);
  EXPECT_FALSE(cardText->HitTest({960, 540}));
  const auto draw = engine.ui().GetDrawOrder();
  ASSERT_EQ(draw.size(), 1u);
  EXPECT_EQ(draw[0], &onCanvas);
  const auto world = engine.ui().GetWorldTexts();
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(world[0], cardText);
}

TEST_F(UITest, FillAmountIsClamped) {
  Canvas& canvas = MakeCanvas();
  Image& img = Box("bar", canvas.transform(), {0, 0}, {10, 10});
  img.SetType(Image::Type::Filled);
  img.SetFillAmount(1.7f);
  EXPECT_EQ(img.fillAmount(), 1.0f);
  img.SetFillAmount(-0.2f);
  EXPECT_EQ(img.fillAmount(), 0.0f);
}

}  // namespace
