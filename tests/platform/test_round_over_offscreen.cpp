// The "RoundOver" scene drawn offscreen at 960 x 540: the results table and every reward dialog
// over it. With TB_RENDER_SHOTS set, each picture is also written there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"
#include "round/AchievementDialog.h"
#include "round/BlackoutsDialog.h"
#include "round/ChestDialog.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/CollectionItemSetCompleteDialog.h"
#include "round/LevelUpDialog.h"
#include "round/MegaBlackoutsDialog.h"
#include "round/RewardDialog.h"
#include "round/RoundOverController.h"
#include "round/SecondChanceDialog.h"
#include "round/UltraBlackoutsDialog.h"

using engine::Vec2;
using namespace tb;

namespace {

// Plays the settlement after a round in a small offscreen window and judges it by pixel colours,
// the controller's texts and its report of dialogs. A test first fills the shared RoundData of
// Rarevu::Instance(), then calls Load, which loads the scene and finds the controller. Capture
// draws a frame and checks for GL errors; PixelAt, Gold, Dim and GoldIn read the picture in canvas
// units. OpenDialog finds a visible reward dialog, so that a test can skip it and let the
// settlement go on.
constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr float kScale = kWidth / 1920.0f;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Takes a canvas point measured from the centre, y up: (-560, -380) becomes (480 - 280, 270 - 190)
// = (200, 80). Nothing is clamped, so keep x in [-960, 960) and y in [-540, 540). Red is the
// packed pixel's top byte; the lowest byte is dropped.
Rgb PixelAt(const engine::gl::Picture& p, Vec2 canvas) {
  const Vec2 px = Vec2(kWidth * 0.5f, kHeight * 0.5f) + canvas * kScale;
  const uint32_t v = p.At(static_cast<int>(px.x), static_cast<int>(px.y));
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
          static_cast<int>((v >> 8) & 0xFF)};
}

// The blue limit is what shuts out white: (255, 255, 255) passes on red and green but fails on
// blue, while (255, 200, 60) passes on all three.
bool Gold(Rgb c) { return c.r > 190 && c.g > 110 && c.b < 120; }
bool Dim(Rgb c) { return c.r < 40 && c.g < 30 && c.b < 70; }

// Gold pixels (text strokes, rims) inside a canvas box.
int GoldIn(const engine::gl::Picture& p, Vec2 centre, Vec2 size) {
  // Counts samples, not distinct pixels: 1.5 canvas units are 0.75 pixel, so some pixels count
  // twice. A 900 x 110 box takes 600 x 74 = 44400 samples, and the tests' thresholds hold for this
  // step.
  int n = 0;
  for (float y = centre.y - size.y / 2; y < centre.y + size.y / 2; y += 1.5f)
    for (float x = centre.x - size.x / 2; x < centre.x + size.x / 2; x += 1.5f)
      n += Gold(PixelAt(p, {x, y})) ? 1 : 0;
  return n;
}

// Ten numbers to a room: room 3, position 1 is item 31. A position above 9 would spill into the
// next room's numbers.
eCollectionItem Item(int room, int position) {
  return static_cast<eCollectionItem>(10 * room + position);
}

class RoundOverOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Software rendering is slow: coarse frames reach the same moments in far fewer of them.
    ASSERT_TRUE(tbtest::OpenOffscreen(
        engine, window,
        {.width = kWidth, .height = kHeight, .seed = 9, .frameTime = 0.1f, .loadGame = true}));
    engine::SceneManager::Register("MainMenu", [] {});
  }

  RoundOverController& Load() {
    engine::SceneManager::LoadScene("RoundOver");
    // A step of no time, then one frame of 0.1 s: the controller is looked up after the new scene
    // has been stepped.
    engine.Step(0);
    engine.RunFrames(1);
    controller = engine::FindObjectOfType<RoundOverController>();
    EXPECT_NE(controller, nullptr);
    return *controller;
  }

  engine::gl::Picture Capture(const std::string& name) {
    engine::gl::Picture picture;
    // EXPECT, since gtest's ASSERT macros compile only in functions that return void.
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    EXPECT_EQ(window->renderer().stats().glErrors, 0);
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      window->SaveScreenshot(std::string(dir) + "/" + name + ".png");
    }
    return picture;
  }

  RewardDialog* OpenDialog() const {
    RewardDialog* all[] = {controller->ChestDialog.Get(),
                           controller->CollectionItemFoundDialog.Get(),
                           controller->CollectionItemSetCompleteDialog.Get(),
                           controller->LevelUpDialog.Get(),
                           controller->AchievementDialog.Get(),
                           controller->BlackoutsDialog.Get(),
                           controller->MegaBlackoutsDialog.Get(),
                           controller->UltraBlackoutsDialog.Get()};
    for (RewardDialog* d : all) {
      if (d && d->Visible) return d;
    }
    return nullptr;
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  // Null until Load has run; OpenDialog reads through it, so Load comes first.
  RoundOverController* controller = nullptr;
};

TEST_F(RoundOverOffscreen, ResultsTableIsLegible) {
  RoundData& r = Rarevu::Instance().RoundData();
  r.PreHintDaubs = 14;
  r.Daubs = 61;
  r.Bingos = 3;
  r.Stars = 2;
  r.Coins = 86;
  r.DoubleCoinsActive = true;
  Load();
  const engine::gl::Picture p = Capture("results");
  // The title's gold strokes, and the total on its gold banner.
  EXPECT_GT(GoldIn(p, {0, 440}, {900, 110}), 2000);
  EXPECT_TRUE(Gold(PixelAt(p, {-560, -380})));
  // The 86 coins count double, as 172: 350 + 305 + 300 + 1000 + 172 = 2127.
  EXPECT_EQ(controller->TotalScoreAmount->text,
            std::to_string(14 * 25 + 61 * 5 + 3 * 100 + 2 * 500 + 172));
}

// Every figure of the table stays inside its row's stripe, however long: a mega and an ultra
// blackout ("5000/10000") and a huge coin haul once ran past the table's frame.
TEST_F(RoundOverOffscreen, LongFiguresStayInsideTheirRows) {
  RoundData& r = Rarevu::Instance().RoundData();
  r.PreHintDaubs = 2350;
  r.Daubs = 9999;
  r.Bingos = 300;
  r.Blackouts = 100;
  r.MegaBlackouts = 1;
  r.UltraBlackouts = 1;
  r.Coins = 4999999;
  Load();
  engine::Transform* table = nullptr;
  for (auto* t : engine::FindObjectsOfType<engine::RectTransform>()) {
    if (t->gameObject().name() == "Table") table = &t->transform();
  }
  ASSERT_NE(table, nullptr);
  std::vector<engine::Rect> stripes;
  std::vector<engine::Text*> figures;
  for (engine::Transform* child : table->children()) {
    const std::string& name = child->gameObject().name();
    if (name == "Row") {
      stripes.push_back(child->gameObject().GetComponent<engine::RectTransform>()->GetScreenRect());
    } else if (name == "Count" || name == "Points") {
      figures.push_back(child->gameObject().GetComponent<engine::Text>());
    }
  }
  // Eight stripes with two figures each. The counts catch a renamed child, which the loop above
  // would silently pass over.
  ASSERT_EQ(stripes.size(), 8u);
  ASSERT_EQ(figures.size(), 16u);
  EXPECT_EQ(controller->MegasUltrasAmount2->text, "5000/10000");
  // The table alone: the settlement's first dialog opens over it at once.
  for (auto* canvas : engine::FindObjectsOfType<engine::Canvas>()) {
    if (canvas->gameObject().name() == "DialogCanvas") canvas->gameObject().SetActive(false);
  }
  const engine::gl::Picture all = Capture("results_long");
  for (engine::Text* t : figures) {
    SCOPED_TRACE("figure \"" + t->text + "\"");
    const engine::Rect box = t->rectTransform()->GetScreenRect();
    const float mid = box.y + box.height / 2;
    const engine::Rect* row = nullptr;
    for (const engine::Rect& s : stripes) {
      // Rows and figures are siblings, so height pairs them; a figure whose middle lies between
      // two stripes leaves row null and fails.
      if (mid > s.y && mid < s.y + s.height) row = &s;
    }
    ASSERT_NE(row, nullptr);
    // With just this figure hidden, the pixels that differ from the full picture are its own,
    // whatever their colour. It goes back on at once, so that the next picture again lacks a
    // single figure.
    t->SetEnabled(false);
    const engine::gl::Picture without = Capture("results_without");
    t->SetEnabled(true);
    // Starts inside out: if no pixel differs, right stays at -1, below left at 960, and the
    // assertion after the loops fails.
    int left = kWidth, right = -1;
    for (int y = static_cast<int>(row->y); y < static_cast<int>(row->y + row->height); ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (all.At(x, y) == without.At(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(right, left) << "the figure draws nothing";
    EXPECT_GE(static_cast<float>(left), row->x) << "past the stripe's left end";
    EXPECT_LE(static_cast<float>(right), row->x + row->width) << "past the stripe's right end";
  }
}

TEST_F(RoundOverOffscreen, EveryDialogShowsOverTheDimmedTable) {
  Rarevu& root = Rarevu::Instance();
  root.CurrentRoom = eRoom::Olympus;
  GameData::GameStats& s = root.GameData().Stats;
  s.Level = 4;
  for (int p = 0; p < 10; ++p) {
    // Position 1 is left out because the round finds item 31, which then completes the set.
    if (p != 1) s.IncreaseOwnedCollectionItem(Item(3, p), 1);
  }
  RoundData& r = root.RoundData();
  r.Chests = 2;
  r.XP = 2300;
  r.Bingos = 5;
  r.Daubs = 75;
  r.Coins = 120;
  r.ShadowCardWon = true;
  r.CollectionItem = Item(3, 1);
  r.Blackouts = 3;
  r.MegaBlackouts = 1;
  r.UltraBlackouts = 1;
  Load();
  std::set<std::string> shot;
  size_t seen = 0;
  int chests = 0, achievements = 0;
  // At 0.1 s a frame, 2000 passes allow about 200 s of game time, besides the frames run for
  // pictures. A settlement that hangs ends here and fails on Finished() below.
  for (int frame = 0; frame < 10 * 200 && !controller->Finished(); ++frame) {
    const auto& dialogs = controller->Report().dialogs;
    // A longer report means a new dialog. Comparing lengths, not names, lets a second chest or
    // achievement count again, and each new entry is handled in one pass only.
    if (dialogs.size() > seen) {
      seen = dialogs.size();
      const std::string name = dialogs.back();
      if (name == "ChestDialog") ++chests;
      if (name == "AchievementDialog") ++achievements;
      // One picture of each dialog (two of the chest's); the rest are skipped at once.
      const bool picture = name == "ChestDialog" ? chests <= 2 : shot.insert(name).second;
      // The insert into shot is true for a name's first time alone. Chests go by their counter and
      // give ChestDialog1 and ChestDialog2.
      if (picture) {
        engine.RunFrames(8);  // the pop, the chest's reward and the item's growth are done
        const std::string file = name == "ChestDialog" ? name + std::to_string(chests) : name;
        const engine::gl::Picture p = Capture(file);
        SCOPED_TRACE(file);
        // Around the window the table is dimmed; the window's title sits on its ribbon.
        EXPECT_TRUE(Dim(PixelAt(p, {-900, -500})));
        EXPECT_GT(GoldIn(p, {0, 0}, {1200, 800}), 500);
      }
      if (RewardDialog* d = OpenDialog()) d->SkipPressed();
    }
    engine.RunFrames(1);
  }
  EXPECT_TRUE(controller->Finished());
  EXPECT_GT(chests, 0);
  EXPECT_GT(achievements, 0);
  for (const char* name : {"CollectionItemFoundDialog", "CollectionItemSetCompleteDialog",
                           "LevelUpDialog", "CreditBonusIncreasedDialog", "BlackoutsDialog",
                           "MegaBlackoutsDialog", "UltraBlackoutsDialog"}) {
    EXPECT_TRUE(shot.count(name)) << name;
  }
}

// Sets a CollectionItem but leaves ShadowCardWon alone, which the test above turns on. The offer
// is not in OpenDialog's list, so it is checked and answered through the controller.
TEST_F(RoundOverOffscreen, SecondChanceOffer) {
  Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
  Rarevu::Instance().RoundData().CollectionItem = Item(0, 2);
  Load();
  engine.RunFrames(4);
  ASSERT_TRUE(controller->SecondChanceDialog->Visible);
  const engine::gl::Picture p = Capture("SecondChanceDialog");
  EXPECT_TRUE(Dim(PixelAt(p, {-900, -500})));
  EXPECT_GT(GoldIn(p, {0, 0}, {1200, 800}), 500);
  controller->SecondChanceDialog->NoPressed();
}

}  // namespace
