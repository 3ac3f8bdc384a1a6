#include "content/MiniGameHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/GameHud.h"
#include "content/Palette.h"
#include "content/UIBuilder.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/GameController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;

namespace {

// Shows a mini game's coins as they are paid, counting up rather than jumping.
class CoinTally : public engine::Behaviour {
 public:
  // The round's count to show, read every frame.
  int (*Source)(const RoundData&) = nullptr;
  engine::Handle<engine::Text> Text;
  const char* Prefix = "";

 protected:
  void OnEnable() override {
    shown_ = Target();
    Draw();
  }
  void Update() override {
    const int target = Target();
    if (target == shown_) return;
    if (target < shown_) {
      shown_ = target;
    } else {
      // Quick for big payouts, never slower than 20 a second.
      step_ +=
          std::max(20.0f, static_cast<float>(target - shown_) * 6.0f) * engine::Time::deltaTime();
      const int whole = static_cast<int>(step_);
      step_ -= static_cast<float>(whole);
      shown_ = std::min(target, shown_ + whole);
    }
    Draw();
  }

 private:
  int Target() const {
    Rarevu* root = Rarevu::TryInstance();
    return root && Source ? Source(root->RoundData()) : 0;
  }
  void Draw() {
    if (engine::Text* t = Text.Get()) t->text = std::string(Prefix) + std::to_string(shown_);
  }
  int shown_ = 0;
  float step_ = 0;
};

// A badge at the top, between the bonus letters and the star and coin counters: a title over a
// tally, beside a big clock. Wider, it covered the last letter's slot; lower down, it stood over
// the mine's top lane.
struct MiniBadge {
  GameObject* root;
  engine::Text* clock;
};

MiniBadge Badge(const char* name, engine::Transform* canvas, const char* title, Color face,
                int (*source)(const RoundData&)) {
  engine::Image* outline =
      MakePanel(name, canvas, {418, -20}, {256, 124}, palette::kShadow, Anchor::TopLeft());
  engine::Transform* o = &outline->transform();
  MakePanel("Face", o, {0, 0}, {246, 114}, face);
  MakeHudText("Title", o, title, {-32, 28}, {166, 40}, 30, palette::kGold, TextAnchor::MiddleLeft);
  engine::Text* clock = MakeHudText("Clock", o, "0", {84, 0}, {72, 104}, 80, palette::kCream,
                                    TextAnchor::MiddleCenter);
  engine::Text* tally = MakeHudText("Tally", o, "", {-32, -24}, {166, 44}, 32, palette::kCream,
                                    TextAnchor::MiddleLeft);
  auto* count = outline->gameObject().AddComponent<CoinTally>();
  count->Source = source;
  count->Text = tally;
  count->Prefix = "COINS  ";
  outline->gameObject().SetActive(false);
  return {&outline->gameObject(), clock};
}

}  // namespace

void BuildMiniGameHud(GameController& gc, GameObject& uiCanvas) {
  engine::Transform* c = &uiCanvas.transform();

  // ---- The gold mine
  gc.GoldMineIntroText = MakeBigMessage("GoldMineIntro", c, "GOLD MINE!", palette::kGold, 170);
  const MiniBadge mine = Badge("GoldMineTimer", c, "GOLD MINE", Color(0.34f, 0.2f, 0.1f, 0.95f),
                               [](const RoundData& r) { return r.GoldMineCoins; });
  gc.GoldMineTimer = mine.root;
  gc.GoldMineTimeLeftText = mine.clock;

  // ---- The bonus round
  gc.BonusRoundMessage =
      MakeBigMessage("BonusRoundMessage", c, "BONUS ROUND!", palette::kGold, 170);
  const MiniBadge bonus = Badge("BonusTimeLeft", c, "BONUS ROUND", palette::kMagenta,
                                [](const RoundData& r) { return r.BonusRoundCoins; });
  gc.BonusTimeLeft = bonus.root;
  gc.BonusTimeLeftText = bonus.clock;
  // The "bonus round unlocked" banner stands for the bonus round until it begins.
  gc.BonusBackground = gc.BonusUnlockOverlay;
}

}  // namespace tb::content
