// Labels laid out with the game's own font where they share a small space: the header's
// free-credit button (label, credit icon and amount side by side inside it) and the achievement
// names inside their cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/TextLayout.h"
#include "platform/gl/TextQuads.h"
#include "screens/HubFixture.h"

namespace {

struct LabelSpan {
  std::string name;
  float left = 0, right = 0;
};

// Horizontal extent, in the button's units, of what a child draws: the laid-out text of a Text,
// the rect of anything else.
LabelSpan DrawnLabelSpan(engine::gl::FontLibrary& fonts, engine::Transform& child,
                         float pixelsPerUnit) {
  auto* rt = child.gameObject().GetComponent<engine::RectTransform>();
  const float centre = rt->anchoredPosition().x;
  const float w = rt->sizeDelta().x;
  LabelSpan s{child.gameObject().name(), centre - w / 2, centre + w / 2};
  if (auto* text = child.gameObject().GetComponent<engine::Text>()) {
    engine::gl::TextLayout layout;
    const auto laid =
        engine::gl::LayOutText(fonts, layout, *text, w, rt->sizeDelta().y, pixelsPerUnit);
    EXPECT_NE(laid.atlas, nullptr);
    const float drawn = laid.atlas ? layout.width() / laid.k : w;
    if (text->alignment == engine::TextAnchor::MiddleLeft) {
      s.right = s.left + drawn;
    } else {
      s.left = centre - drawn / 2;
      s.right = centre + drawn / 2;
    }
  }
  return s;
}

class HeaderFit : public tbtest::HubTest {};

TEST_F(HeaderFit, CollectButtonLabelIconAndAmountDoNotOverlap) {
  engine::gl::FontLibrary fonts;
  ASSERT_TRUE(fonts.available());
  Load("MainMenu");
  engine::GameObject* header = Find("HeaderBar");
  ASSERT_NE(header, nullptr);
  engine::Transform* button = FindDeep(header->transform(), "CollectCreditsButton");
  ASSERT_NE(button, nullptr);
  const float half = button->gameObject().GetComponent<engine::RectTransform>()->sizeDelta().x / 2;
  // The largest amounts the button shows, at the 1280 x 720 window's scale and at full size.
  for (const float pixelsPerUnit : {0.667f, 1.0f})
    for (const char* amount : {"6", "10", "100"}) {
      SCOPED_TRACE(std::string(amount) + " at " + std::to_string(pixelsPerUnit));
      std::vector<LabelSpan> spans;
      for (const char* name : {"Collect", "Icon", "Bonus"}) {
        engine::Transform* part = FindDeep(*button, name);
        ASSERT_NE(part, nullptr) << name;
        if (auto* t = part->gameObject().GetComponent<engine::Text>();
            t && std::string(name) == "Bonus")
          t->text = amount;
        spans.push_back(DrawnLabelSpan(fonts, *part, pixelsPerUnit));
      }
      for (const LabelSpan& s : spans) {
        EXPECT_GE(s.left, -half) << s.name << " starts left of the button";
        EXPECT_LE(s.right, half) << s.name << " ends right of the button";
      }
      for (size_t i = 0; i + 1 < spans.size(); ++i) {
        EXPECT_LE(spans[i].right, spans[i + 1].left)
            << spans[i].name << " runs into " << spans[i + 1].name;
      }
    }
}

}  // namespace

namespace {

class AchievementNameFit : public tbtest::HubTest {};

// Each trophy's name, the two-line ones too, is drawn inside the rim of its card (the card is
// 96% of the slot, its rim 2% of the slot's height wide).
TEST_F(AchievementNameFit, TrophyNamesStayInsideTheCardRim) {
  engine::gl::FontLibrary fonts;
  ASSERT_TRUE(fonts.available());
  Load("Achievements");
  std::vector<engine::GameObject*> names;
  engine::GameObject::ForEachLoaded([&](engine::GameObject& o) {
    if (o.name() == "TrophyText") names.push_back(&o);
    return true;
  });
  int twoLines = 0;
  for (engine::GameObject* o : names) {
    auto* text = o->GetComponent<engine::Text>();
    auto* rt = o->GetComponent<engine::RectTransform>();
    auto* slot = o->transform().parent()->gameObject().GetComponent<engine::RectTransform>();
    ASSERT_TRUE(text && rt && slot);
    const float inner = slot->sizeDelta().y * (0.96f / 2 - 0.02f);
    const float cy = rt->anchoredPosition().y, h = rt->sizeDelta().y;
    for (const char* name : {"Window Shopper", "Master Locksmith", "Bingo!"}) {
      text->text = name;
      engine::gl::TextLayout layout;
      const auto laid = engine::gl::LayOutText(fonts, layout, *text, rt->sizeDelta().x, h, 0.667f);
      ASSERT_NE(laid.atlas, nullptr);
      if (layout.lines().size() > 1) ++twoLines;
      const float drawn = std::min(h, layout.height() / laid.k) + 2 * text->outlineWidth;
      EXPECT_GE(cy - drawn / 2, -inner) << name << " runs onto the bottom of the rim";
    }
  }
  EXPECT_EQ(names.size(), 10u);
  EXPECT_GT(twoLines, 0) << "the long names wrap, so the case is tested";
}

}  // namespace
