// The "RoundOver" scene: the round's results table and the settlement with its reward dialogs.
#include <memory>
#include <string>
#include <tuple>

#include "catalogue/RoomsManager.h"
#include "content/GameScene.h"
#include "content/Palette.h"
#include "content/RewardArt.h"
#include "content/RewardDialogTemplates.h"
#include "content/Scenes.h"
#include "content/TemplateMotion.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/RewardShare.h"
#include "round/RoundOverController.h"
#include "round/SettlementAutoPlayer.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The dialogs' share posts go through the root's social-network manager.
class FacebookRewardShare : public RewardShare {
 public:
  // Each override forwards its arguments unchanged and moves `done` on to the manager, so the
  // manager's copy of the callback is the only one left to report the outcome.
  void InitAndLogin(Done done) override { Fb().InitAndLogin(std::move(done)); }
  void ShareBlackoutBingos(int32_t blackouts, Done done) override {
    Fb().ShareBlackoutBingos(blackouts, std::move(done));
  }
  void ShareMegaBlackoutBingos(int32_t count, Done done) override {
    Fb().ShareMegaBlackoutBingos(count, std::move(done));
  }
  void ShareUltraBlackoutBingos(int32_t count, Done done) override {
    Fb().ShareUltraBlackoutBingos(count, std::move(done));
  }
  void ShareLevelUp(int32_t level, Done done) override {
    Fb().ShareLevelUp(level, std::move(done));
  }
  void ShareAchievement(eAchievement achievement, Done done) override {
    Fb().ShareAchievement(achievement, std::move(done));
  }
  void ShareCollectionItemFound(eCollectionItem item, Done done) override {
    Fb().ShareCollectionItemFound(item, std::move(done));
  }

 private:
  // Looked up on each call, so the adapter has no fields and nothing in it needs refreshing
  // between posts.
  static FacebookManager& Fb() { return Rarevu::Instance().FacebookManager(); }
};

// Returned as the base type: the dialogs know only the `RewardShare` interface, not the manager
// behind it.
std::shared_ptr<RewardShare> MakeRewardShare() { return std::make_shared<FacebookRewardShare>(); }

// The alpha of 0.85 lets the table's gradient show faintly through both stripe colours.
const Color kRowLight{0.22f, 0.12f, 0.45f, 0.85f};
const Color kRowDark{0.16f, 0.08f, 0.34f, 0.85f};

// A square box of `size` on each side. Keeping the aspect fits art that isn't square inside it
// without stretching, and the pointer passes through.
engine::Image* Icon(engine::Transform* parent, std::shared_ptr<engine::Sprite> sprite, Vec2 pos,
                    float size) {
  auto* img = MakeRect("Icon", parent, pos, Vec2(size))->AddComponent<engine::Image>();
  img->SetSprite(std::move(sprite));
  img->SetPreserveAspect(true);
  img->SetRaycastTarget(false);
  return img;
}

// Builds the screen from back to front and stores the texts that change in the controller's
// handles. The controller must already exist, and the root too, as the room name is read from it.
void BuildResults(RoundOverController& c, GameObject& canvas) {
  const auto& art = art::RewardSprites::Get();
  engine::Transform* root = &canvas.transform();
  auto* bg = MakeRect("Backdrop", root, Vec2(0), Vec2(0), Anchor::Stretch())
                 ->AddComponent<engine::Image>();
  bg->SetSprite(art.Backdrop);
  bg->SetRaycastTarget(false);
  engine::Image* rays = Icon(root, art.Burst, Vec2(0, 420), 900);
  rays->SetColor(Color(1, 1, 1, 0.35f));
  rays->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 8.0f;

  // The shadow is the same text 6 units right and 6 down (434 against 440), made before the gold
  // title so that it lies behind.
  MakeText("TitleShadow", root, "ROUND OVER", Vec2(6, 434), Vec2(1600, 150), 124, palette::kShadow,
           engine::TextAnchor::MiddleCenter, true);
  MakeText("Title", root, "ROUND OVER", Vec2(0, 440), Vec2(1600, 150), 124, palette::kGold,
           engine::TextAnchor::MiddleCenter, true);
  // Read once, while the scene is built; the text is not tied to `CurrentRoom` afterwards.
  const std::string room = RoomsManager::GetRoom(Rarevu::Instance().CurrentRoom).Name;
  MakeText("Room", root, room, Vec2(0, 348), Vec2(1200, 60), 46, palette::kCream,
           engine::TextAnchor::MiddleCenter, true);

  // The table: a framed card with one striped row per result and the total below.
  const Vec2 size(1240, 760);
  auto* frame = MakeRect("Table", root, Vec2(0, -80), size)->AddComponent<engine::Image>();
  frame->SetSprite(art::PanelSprite(size, 50, 10, Color(0.3f, 0.12f, 0.58f, 0.96f),
                                    Color(0.12f, 0.05f, 0.3f, 0.96f), Color(1, 0.82f, 0.25f, 1)));
  frame->SetRaycastTarget(false);
  // Everything below is placed from the table's centre, which is 80 under the canvas centre: a
  // header at y 322 sits at 242 on the canvas.
  engine::Transform* t = &frame->transform();
  // Both columns end inside the stripes (1160 wide); long figures ("5000/10000") shrink.
  const float countX = 170, pointsX = 435;
  // Around x 170 the counts span 50 to 290, and around x 435 the points span 300 to 570. That
  // leaves 10 between the columns and 10 before the stripe's end at 580.
  const Vec2 countSize(240, 60), pointsSize(270, 60);
  MakeText("CountHeader", t, "COUNT", Vec2(countX, 322), Vec2(260, 50), 36, Color(0.6f, 0.9f, 1, 1),
           engine::TextAnchor::MiddleCenter, true);
  MakeText("PointsHeader", t, "POINTS", Vec2(pointsX, 322), Vec2(300, 50), 36,
           Color(0.6f, 0.9f, 1, 1), engine::TextAnchor::MiddleCenter, true);
  // `count` and `points` point at handles inside the controller, so the loop below can fill them
  // without a case for each row.
  struct Row {
    const char* label;
    std::shared_ptr<engine::Sprite> icon;
    engine::Handle<engine::Text>* count;
    engine::Handle<engine::Text>* points;
  };
  // The order here is the order on screen. Each entry must name the handle pair of its own label,
  // since nothing else ties a figure to its row.
  const Row rows[] = {
      {"QUICK DAUBS", art.Bolt, &c.PHDAmount, &c.PHDAmount2},
      {"DAUBS", art.Daub, &c.DaubsAmount, &c.DaubsAmount2},
      {"BINGOS", art.Ball, &c.BingosAmount, &c.BingosAmount2},
      {"CHESTS", art.ChestClosed, &c.ChestsAmount, &c.ChestsAmount2},
      {"BLACKOUTS", art.Powerups[21], &c.BlackoutsAmount, &c.BlackoutsAmount2},
      {"STARS", art.Star, &c.StarsAmount, &c.StarsAmount2},
      {"COINS", art.Coin, &c.CoinsAmount, &c.CoinsAmount2},
      {"MEGA / ULTRA", art.Powerups[25], &c.MegasUltrasAmount, &c.MegasUltrasAmount2},
  };
  // Eight rows 60 apart run from y 264 down to -156, so the last stripe ends at -186, clear of the
  // total banner's top at -245. One more row would end at -246 and touch the banner.
  float y = 264;
  int k = 0;
  for (const Row& r : rows) {
    // `k` counts rows only for the striping: 0 is light, 1 dark, and so on. Stripe height equals
    // the row step, so the stripes meet without gaps.
    engine::Image* stripe =
        MakePanel("Row", t, Vec2(0, y), Vec2(1160, 60), k++ % 2 ? kRowDark : kRowLight);
    stripe->SetRaycastTarget(false);
    Icon(t, r.icon, Vec2(-530, y), 52);
    // The label box runs from x -480 to -20, right of the icon, whose box ends at -504, and left
    // of the count column.
    MakeText("Label", t, r.label, Vec2(-250, y), Vec2(460, 60), 40, palette::kCream,
             engine::TextAnchor::MiddleLeft, true);
    // Runs twice per row, first for the count and then for the points; only the handle, the x, the
    // box and the colour differ.
    for (auto [text, at, box, colour] :
         {std::tuple{r.count, countX, countSize, Color::White()},
          std::tuple{r.points, pointsX, pointsSize, palette::kGold}}) {
      // Comparing the handle's address tells which column this pass is making. The "0" stands
      // until the text is changed through the handle.
      engine::Text* figure = MakeText(text == r.count ? "Count" : "Points", t, "0", Vec2(at, y),
                                      box, 44, colour, engine::TextAnchor::MiddleCenter, true);
      figure->wrap = false;
      figure->shrinkToFit = true;
      *text = figure;
    }
    y -= 60;
  }
  // The total on a gold banner.
  const Vec2 bannerSize(1180, 110);
  // At 1180 wide the banner leaves 30 of the table on each side, and its lower edge at -355 stays
  // inside the frame's -380.
  auto* banner =
      MakeRect("TotalBanner", t, Vec2(0, -300), bannerSize)->AddComponent<engine::Image>();
  banner->SetSprite(art::PanelSprite(bannerSize, 50, 6, Color(1.0f, 0.86f, 0.3f, 1),
                                     Color(0.92f, 0.58f, 0.1f, 1), Color(1, 0.97f, 0.8f, 1)));
  banner->SetRaycastTarget(false);
  const Color ink{0.25f, 0.08f, 0.3f, 1};
  MakeText("TotalLabel", &banner->transform(), "TOTAL SCORE", Vec2(-300, 0), Vec2(520, 100), 56,
           ink, engine::TextAnchor::MiddleLeft, true);
  // Label and figure share the banner: the label's box ends at x -40 and this one starts at 40.
  // Right alignment keeps the last digit in place as the number grows.
  c.TotalScoreAmount = MakeText("TotalScoreAmount", &banner->transform(), "0", Vec2(300, 0),
                                Vec2(520, 100), 72, ink, engine::TextAnchor::MiddleRight, true);
}

}  // namespace

// The persistent objects come first because the results read the current room from the root. The
// controller follows the canvases, and the two builders then fill it in.
void BuildRoundOverScene() {
  CreatePersistentObjects();
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->SetBackgroundColor(palette::kNight);
  // Leaves out the shadow-card layer, so the item models appear only in the dialogs' pictures and
  // not in the main view as well.
  cam->SetCullingMask(engine::LayerMask::kEverything &
                      ~engine::LayerMask::Bit(engine::LayerMask::kShadowCard));
  GameObject* light = GameObject::Create("Light");
  light->transform().SetLocalEulerAngles(Vec3(40.0f, -25.0f, 0.0f));
  light->AddComponent<engine::DirectionalLight>()->ambientColor = Color(0.55f, 0.5f, 0.65f, 1.0f);

  // The second argument orders the canvases: 10 puts the dialogs above the results at 0.
  GameObject* resultsCanvas = MakeCanvas("ResultsCanvas", 0);
  GameObject* dialogCanvas = MakeCanvas("DialogCanvas", 10);
  auto* controller = resultsCanvas->AddComponent<RoundOverController>();
  BuildResults(*controller, *resultsCanvas);
  BuildRewardDialogs(*controller, *dialogCanvas, MakeRewardShare());
  // Captures nothing, so the callback doesn't depend on any local of this builder.
  controller->OnSettled = [](const SettlementReport& report) { ReportSettlement(report); };

  // A null input means no autoplay, and then no bot object is made. Otherwise the bot gets the
  // controller to work on and takes over this pointer to the input.
  if (std::shared_ptr<engine::ScriptedInput> input = AutoPlayInput()) {
    auto* bot = GameObject::Create("SettlementAutoPlayer")->AddComponent<SettlementAutoPlayer>();
    bot->Controller = controller;
    bot->Input = std::move(input);
  }
}

}  // namespace tb::content
