// The motion helpers stepped frame by frame in a headless engine (1/60 s frames).

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "util/RiserController.h"
#include "util/SpinnerController.h"
#include "util/SwipeController.h"
#include "util/UIUVAnimation.h"
#include "util/ZoomText.h"

namespace tb {
namespace {

// Attaches one motion component at a time to a bare object, runs a counted number of engine frames
// and compares the resulting position, rotation, colour, texture rectangle or scale with values
// worked out by hand. Expected values are frame counts times kFrame, so they hold only while the
// engine's headless step is 1/60 s. Sixtieths do not add up exactly in floats, so checks on when a
// motion ends leave a frame or more of slack. The pure functions for hue colours and sheet
// rectangles are tested without an engine.
constexpr float kFrame = 1.0f / 60.0f;

// GoogleTest builds a new fixture for each TEST_F, so every test that uses it starts with its own
// engine and no frames run.
class MotionTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
};

// ---- Swipe --------------------------------------------------------------------------------

TEST_F(MotionTest, SwipeMovesAtConstantSpeedAndReportsOnce) {
  auto* panel = engine::GameObject::Create("panel");
  auto* image = panel->AddComponent<engine::Image>();
  auto* swipe = panel->AddComponent<SwipeController>();
  // Hidden first, so that the active check after Swipe proves that Swipe itself shows the panel.
  panel->SetActive(false);
  auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture>(4, 4), {0, 0, 4, 4});

  int reports = 0;
  swipe->Swipe(sprite, -1920.0f, 0.0f, 0.5f, [&] { ++reports; });
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(image->sprite().get() == sprite.get());
  // Velocity is distance over duration: (0 - -1920) / 0.5 = 3840 units a second, or 64 units a
  // frame.
  EXPECT_FLOAT_EQ(swipe->Velocity(), 3840.0f);
  EXPECT_FLOAT_EQ(panel->transform().localPosition().x, -1920.0f);

  for (int frame = 1; frame <= 29; ++frame) {
    engine_.RunFrames(1);
    // The expected position is computed afresh from the frame number, so an error that builds up
    // from frame to frame shows. At frame 29 it is -1920 + 29 * 64 = -64, one step short of the
    // target.
    EXPECT_NEAR(panel->transform().localPosition().x, -1920.0f + 3840.0f * kFrame * frame, 0.05f)
        << "frame " << frame;
  }
  EXPECT_EQ(reports, 0);
  // Thirty frames make 0.5 s only to within rounding, so the landing may fall on frame 30 or 31;
  // two frames cover both.
  engine_.RunFrames(2);  // 0.5 s is reached within these frames
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(swipe->IsSwiping());
  const float stop = panel->transform().localPosition().x;
  EXPECT_GE(stop, 0.0f);
  EXPECT_LT(stop, 3840.0f * kFrame + 0.01f);  // at most one frame past the target
  engine_.RunFrames(30);
  EXPECT_EQ(reports, 1);
  // Compared exactly: once landed, the panel must not move at all, even though the frames go on.
  EXPECT_EQ(panel->transform().localPosition().x, stop);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(MotionTest, SwipeToTheLeftStopsAtOrPastTheTarget) {
  auto* panel = engine::GameObject::Create("panel");
  auto* swipe = panel->AddComponent<SwipeController>();
  int reports = 0;
  // No sprite and no Image on this panel: the swipe has to move it all the same. The speed carries
  // the sign of the direction, -1920 / 0.25 = -7680, or 128 units a frame, so frame 14 is at -1792
  // and frame 15 or 16 lands.
  swipe->Swipe(nullptr, 0.0f, -1920.0f, 0.25f, [&] { ++reports; });
  EXPECT_FLOAT_EQ(swipe->Velocity(), -7680.0f);
  engine_.RunFrames(14);
  EXPECT_EQ(reports, 0);
  engine_.RunFrames(2);
  EXPECT_EQ(reports, 1);
  EXPECT_LE(panel->transform().localPosition().x, -1920.0f);
}

TEST_F(MotionTest, ZeroLengthSwipeLandsAndReportsAtOnce) {
  auto* panel = engine::GameObject::Create("panel");
  auto* swipe = panel->AddComponent<SwipeController>();
  struct Case {
    float from, to, duration;
  };
  // No duration, no distance and a negative duration. In these cases Swipe must place the panel
  // exactly on the target and report before it returns, with no frame run; the three frames
  // afterwards show that nothing is left to report again.
  for (const Case c : {Case{-300, 0, 0}, Case{50, 50, 1}, Case{10, 20, -1}}) {
    int reports = 0;
    swipe->Swipe(nullptr, c.from, c.to, c.duration, [&] { ++reports; });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(panel->transform().localPosition().x, c.to);
    engine_.RunFrames(3);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(panel->transform().localPosition().x, c.to);
  }
}

TEST_F(MotionTest, ASwipeStartedFromTheCallbackRuns) {
  auto* panel = engine::GameObject::Create("panel");
  auto* swipe = panel->AddComponent<SwipeController>();
  int second = 0;
  // The second swipe is started while the first one's callback is still running, so the first must
  // have finished with its own state by then; clearing it after the callback would wipe out the
  // new swipe. Each leg takes 6 or 7 frames, so frame 8 is inside the second leg and frame 16 is
  // past its end.
  swipe->Swipe(nullptr, 0, 100, 0.1f,
               [&] { swipe->Swipe(nullptr, 100, 0, 0.1f, [&] { ++second; }); });
  engine_.RunFrames(8);
  EXPECT_TRUE(swipe->IsSwiping());
  engine_.RunFrames(8);
  EXPECT_EQ(second, 1);
  EXPECT_LE(panel->transform().localPosition().x, 0.0f);
}

// ---- Riser --------------------------------------------------------------------------------

TEST_F(MotionTest, RiserRisesForTwoSecondsThenReturnsToItsPoolOnce) {
  auto* label = engine::GameObject::Create("coins");
  label->transform().SetLocalPosition({5, 10, 0});
  auto* riser = label->AddComponent<RiserController>();
  int returned = 0;
  // The riser hands over its own object and leaves it to the callback to hide or reuse it.
  riser->SetPool([&](engine::GameObject& o) {
    ++returned;
    EXPECT_EQ(&o, label);
  });

  // One second at the starting speed of 100 units a second; only y changes.
  engine_.RunFrames(60);
  EXPECT_NEAR(label->transform().localPosition().y, 10.0f + 100.0f, 0.01f);
  EXPECT_EQ(label->transform().localPosition().x, 5.0f);
  engine_.RunFrames(59);
  EXPECT_EQ(returned, 0);
  // 119 frames leave 2 - 119/60, about 0.017 s: one frame's worth, so the label has not been
  // handed back yet.
  EXPECT_NEAR(riser->TimeLeft(), 2.0f - 119 * kFrame, 1e-4f);
  engine_.RunFrames(3);  // time runs out at 2 s: handed back on the first frame below 0
  EXPECT_EQ(returned, 1);
  const float top = label->transform().localPosition().y;
  // The allowance is two frames of travel, about 3.3 units, because the last move may come just
  // after the 2 s mark.
  EXPECT_NEAR(top, 10.0f + 100.0f * 2.0f, 100.0f * 2 * kFrame);
  // This pool leaves it active; the riser still goes back only once and stops moving.
  engine_.RunFrames(10);
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(label->transform().localPosition().y, top);

  // Reset gives back the full two seconds and lets the riser report again, but leaves the label
  // where it stopped, so the next move is measured from top. A negative speed makes it sink.
  riser->Reset();
  riser->SetSpeed(-50.0f);
  EXPECT_EQ(riser->TimeLeft(), 2.0f);
  engine_.RunFrames(60);
  EXPECT_NEAR(label->transform().localPosition().y, top - 50.0f, 0.01f);
  engine_.RunFrames(62);
  EXPECT_EQ(returned, 2);
}

TEST_F(MotionTest, RiserWithoutAPoolHidesItself) {
  auto* label = engine::GameObject::Create("xp");
  label->AddComponent<RiserController>();
  // 118 frames are about 1.97 s, still inside the two seconds; four more pass the end whichever
  // way the rounding goes.
  engine_.RunFrames(118);
  EXPECT_TRUE(label->activeSelf());
  engine_.RunFrames(4);
  EXPECT_FALSE(label->activeSelf());
}

// ---- Spinner ------------------------------------------------------------------------------

TEST_F(MotionTest, SpinnerTurnsAboutZAtItsSpeed) {
  auto* object = engine::GameObject::Create("spinner");
  auto* spinner = object->AddComponent<SpinnerController>();
  spinner->Speed = 90.0f;
  engine_.RunFrames(61);
  // The rotation set in a frame is the angle before that frame's step: 60 steps = 1 s.
  const engine::Vec3 z = object->transform().localRotation() * engine::Vec3(1, 0, 0);
  EXPECT_NEAR(z.x, 0.0f, 1e-3f);
  EXPECT_NEAR(z.y, 1.0f, 1e-3f);  // +x turned 90 degrees toward +y
  // 61 steps of 1.5 degrees: the stored angle is already one step ahead of the pose on show.
  EXPECT_NEAR(spinner->Angle(), 91.5f, 1e-2f);
  // 21600 degrees a second is 360 a frame, so without wrapping the angle would grow by a full turn
  // with every frame.
  spinner->Speed = 360.0f * 60.0f;  // a whole turn per frame stays within one turn
  engine_.RunFrames(5);
  EXPECT_LT(spinner->Angle(), 360.0f);
  EXPECT_GE(spinner->Angle(), 0.0f);
}

TEST_F(MotionTest, SpinnerCyclesItsMaterialColourThroughTheHues) {
  auto* object = engine::GameObject::Create("spinner");
  auto shared = engine::Material::Create("Unlit", engine::Color::White());
  auto* renderer = object->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(), shared);
  auto* spinner = object->AddComponent<SpinnerController>();
  spinner->CycleColours = true;
  // The colour is also set before the hue steps on, so the first frame shows hue 0, pure red. The
  // hue moves 1/60 a frame, which puts 20/60 on show at frame 21.
  engine_.RunFrames(1);
  EXPECT_EQ(renderer->material().color(), engine::Color(1, 0, 0));
  engine_.RunFrames(20);  // hue 1/3: green
  const engine::Color c = renderer->material().color();
  EXPECT_NEAR(c.r, 0.0f, 0.02f);
  EXPECT_NEAR(c.g, 1.0f, 0.02f);
  EXPECT_NEAR(c.b, 0.0f, 0.02f);
  EXPECT_EQ(shared->color(), engine::Color::White());  // the renderer's own instance changes
  // 66 frames in all take the hue past a full turn, so this range check covers the wrap.
  engine_.RunFrames(45);
  EXPECT_GE(spinner->Hue(), 0.0f);
  EXPECT_LE(spinner->Hue(), 1.0f);
}

TEST_F(MotionTest, UnseenSpinnerKeepsItsClockAndShowsTheRightPoseWhenDrawnAgain) {
  auto* object = engine::GameObject::Create("spinner");
  auto* renderer = object->AddComponent<engine::MeshRenderer>(
      engine::Mesh::CreateQuad(), engine::Material::Create("Unlit", engine::Color::White()));
  auto* spinner = object->AddComponent<SpinnerController>();
  spinner->Speed = 90.0f;
  spinner->CycleColours = true;
  // With drawing off the angle and hue go on counting, but neither the transform nor the material
  // is written.
  engine_.SetDrawing(false);
  engine_.RunFrames(60);
  EXPECT_NEAR(spinner->Angle(), 90.0f, 1e-2f);
  const engine::Vec3 still = object->transform().localRotation() * engine::Vec3(1, 0, 0);
  EXPECT_NEAR(still.x, 1.0f, 1e-6f);  // never turned while unseen
  EXPECT_EQ(renderer->material().color(), engine::Color::White());
  engine_.SetDrawing(true);
  // One drawn frame is enough to catch up: it shows the 90 degrees gathered unseen, where a paused
  // clock would show 0.
  engine_.RunFrames(1);
  const engine::Vec3 x = object->transform().localRotation() * engine::Vec3(1, 0, 0);
  EXPECT_NEAR(x.x, 0.0f, 1e-3f);
  EXPECT_NEAR(x.y, 1.0f, 1e-3f);
  // After 60 frames the hue is 0 again: red.
  const engine::Color c = renderer->material().color();
  EXPECT_NEAR(c.r, 1.0f, 0.02f);
  EXPECT_NEAR(c.g, 0.0f, 0.02f);
  EXPECT_NEAR(c.b, 0.0f, 0.02f);
}

TEST(SpinnerHue, HueColoursGoRoundTheWheel) {
  struct Case {
    float hue;
    engine::Color colour;
  };
  // The sixths are the corners of the wheel, where channels are fully on or off. 1/12 lies halfway
  // from red to yellow, hence green at 0.5, and hue 1 must give the same red as hue 0.
  const Case cases[] = {{0.0f, {1, 0, 0}},         {1.0f / 6, {1, 1, 0}}, {2.0f / 6, {0, 1, 0}},
                        {3.0f / 6, {0, 1, 1}},     {4.0f / 6, {0, 0, 1}}, {5.0f / 6, {1, 0, 1}},
                        {1.0f / 12, {1, 0.5f, 0}}, {1.0f, {1, 0, 0}}};
  for (const Case& c : cases) {
    const engine::Color got = SpinnerController::HueColour(c.hue);
    EXPECT_NEAR(got.r, c.colour.r, 1e-4f) << c.hue;
    EXPECT_NEAR(got.g, c.colour.g, 1e-4f) << c.hue;
    EXPECT_NEAR(got.b, c.colour.b, 1e-4f) << c.hue;
    EXPECT_EQ(got.a, 1.0f);
  }
}

// ---- Texture-sheet animation ----------------------------------------------------------------

TEST(UIUVAnimationFrames, FramesRunLeftToRightFromTheTopRow) {
  struct Case {
    int frame;
    engine::Rect rect;
  };
  // Texture y runs upward, so the top row has the largest y. Frame 5 of a 4 x 4 sheet is column 5
  // % 4 = 1, row 5 / 4 = 1, giving x = 1/4 and y = 1 - 2/4 = 0.5.
  const Case cases[] = {{0, {0, 0.75f, 0.25f, 0.25f}},
                        {1, {0.25f, 0.75f, 0.25f, 0.25f}},
                        {5, {0.25f, 0.5f, 0.25f, 0.25f}},
                        {15, {0.75f, 0, 0.25f, 0.25f}}};
  for (const Case& c : cases) {
    const engine::Rect r = UIUVAnimation::FrameRect(c.frame, 4, 4);
    EXPECT_NEAR(r.x, c.rect.x, 1e-6f) << c.frame;
    EXPECT_NEAR(r.y, c.rect.y, 1e-6f) << c.frame;
    EXPECT_FLOAT_EQ(r.width, c.rect.width);
    EXPECT_FLOAT_EQ(r.height, c.rect.height);
  }
  // Unequal columns and rows show up a swap of the two, which a 4 x 4 sheet would hide.
  const engine::Rect wide = UIUVAnimation::FrameRect(3, 2, 3);  // column 1, row 1 of 2 x 3
  EXPECT_FLOAT_EQ(wide.x, 0.5f);
  EXPECT_NEAR(wide.y, 1.0f / 3.0f, 1e-6f);
}

TEST_F(MotionTest, UVAnimationStepsThroughSixteenFramesTwiceASecond) {
  auto* object = engine::GameObject::Create("sparkle");
  auto* image = object->AddComponent<engine::RawImage>();
  auto* anim = object->AddComponent<UIUVAnimation>();
  engine_.RunFrames(1);
  EXPECT_EQ(anim->index, 0);
  EXPECT_EQ(image->uvRect(), UIUVAnimation::FrameRect(0, 4, 4));
  // At 30 frames per second and 60 engine frames per second each sheet frame shows for two.
  for (int k = 1; k < 20; ++k) {
    // k runs past 15 to cover the wrap: at k = 16 the sheet is back on frame 0.
    engine_.RunFrames(2);
    SCOPED_TRACE(k);
    EXPECT_EQ(anim->index, k % 16);
    EXPECT_EQ(image->uvRect(), UIUVAnimation::FrameRect(k % 16, 4, 4));
    EXPECT_EQ(anim->offset, engine::Vec2(image->uvRect().x, image->uvRect().y));
  }
}

// ---- Zoom ---------------------------------------------------------------------------------

TEST_F(MotionTest, ZoomGrowsToItsMaximumHoldsThenHides) {
  auto* object = engine::GameObject::Create("bingo!");
  auto* zoom = object->AddComponent<ZoomText>();
  int grownAt = -1, hiddenAt = -1;
  float largest = 0.0f;
  // The limit of 120 frames ends the loop if the text never hides; hiddenAt then stays -1 and
  // fails the range checks below.
  for (int frame = 1; frame <= 120 && hiddenAt < 0; ++frame) {
    engine_.RunFrames(1);
    const engine::Vec3 s = object->transform().localScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    largest = std::max(largest, s.x);
    if (grownAt < 0 && s.x >= 2.5f) grownAt = frame;
    if (!object->activeSelf()) hiddenAt = frame;
  }
  // The scale on show is capped at exactly 2.5, while the component's own Scale runs on past it.
  EXPECT_EQ(largest, 2.5f);
  // About 0.75 s to grow and about 0.25 s more before hiding.
  EXPECT_GE(grownAt, 40);
  EXPECT_LE(grownAt, 46);
  EXPECT_GE(hiddenAt, 55);
  EXPECT_LE(hiddenAt, 61);
  // The hold is not a timer: Scale has to climb another 0.5 beyond the maximum before the object
  // hides, which at about 2.1 a second takes roughly 0.24 s.
  EXPECT_GE(zoom->Scale, zoom->MaxScale + 0.5f);
  // Speed starts at 2 and gains 0.002 with each frame, so hiding at frame 58 would leave it at
  // 2.116.
  EXPECT_NEAR(zoom->Speed, 2.0f + 0.002f * static_cast<float>(hiddenAt), 1e-4f);
}

}  // namespace
}  // namespace tb
