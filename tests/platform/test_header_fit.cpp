// The header's free-credit button laid out with the game's own font: the label, the credit icon
// and the amount sit side by side, each inside the button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UI.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/TextLayout.h"
#include "platform/gl/TextQuads.h"
#include "screens/HubFixture.h"

namespace {

struct Span {
  std::string name;
  float left = 0, right = 0;
};

// Horizontal extent, in the button's units, of what a child draws: the laid-out text of a Text,
// the rect of anything else.
Span DrawnSpan(engine::gl::FontLibrary& fonts, engine::Transform& child, float pixelsPerUnit) {
  auto* rt = child.gameObject().GetComponent<engine::RectTransform>();
  const float centre = rt->anchoredPosition().x;
  const float w = rt->sizeDelta().x;
  Span s{child.gameObject().name(), centre - w / 2, centre + w / 2};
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
      std::vector<Span> spans;
      for (const char* name : {"Collect", "Icon", "Bonus"}) {
        engine::Transform* part = FindDeep(*button, name);
        ASSERT_NE(part, nullptr) << name;
        if (auto* t = part->gameObject().GetComponent<engine::Text>();
            t && std::string(name) == "Bonus")
          t->text = amount;
        spans.push_back(DrawnSpan(fonts, *part, pixelsPerUnit));
      }
      for (const Span& s : spans) {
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
