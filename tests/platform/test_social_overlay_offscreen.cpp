// The social network's panels (the login code, the store's purchase sheet) drawn offscreen over
// unlike screens: the panel hides what stands behind it, as the pause panel does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/social/SocialOverlay.h"

using namespace engine;

namespace {

constexpr int kOverlayWidth = 960;
constexpr int kOverlayHeight = 540;

class SocialOverlayOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tbtest::OpenOffscreen(engine, window,
                                      {.width = kOverlayWidth,
                                       .height = kOverlayHeight,
                                       .frameTime = 0.1f,
                                       .scenes = false,
                                       .dataFolder = false}));
    // The screen behind: a full-screen picture in one colour, with text, like a dialog's.
    GameObject* canvas = GameObject::Create("Behind");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* fill = GameObject::Create("Fill", &canvas->transform());
    backdrop = fill->AddComponent<Image>();
    RectTransform* rt = fill->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
  }

  uint32_t PanelPixel(const gl::Picture& p, const Rect& panel) const {
    // Left of the middle, clear of the title, the text, the picture and the buttons.
    return p.At(static_cast<int>(panel.x + panel.width * 0.08f),
                static_cast<int>(panel.y + panel.height * 0.5f));
  }

  Engine engine;
  SdlPlatform* window = nullptr;
  Image* backdrop = nullptr;
};

TEST_F(SocialOverlayOffscreen, ThePanelHidesTheScreenBehindIt) {
  struct Case {
    const char* what;
    social::SocialOverlay::Spec spec;
  };
  social::SocialOverlay::Spec login;
  login.title = "Log in";
  login.body =
      "On your phone or computer go to\nhttps://example.test/device\nand enter the code\n"
      "ABCD-EFGH";
  login.picture = social::MakeQrTexture("https://example.test/device?code=ABCD-EFGH");
  social::SocialOverlay::Spec purchase;
  purchase.title = "Confirm purchase";
  purchase.body = "Buy 30 credits for $0.98?\n(sandbox: no money is taken)";
  purchase.confirmLabel = "Buy";
  for (const Case& c : {Case{"login", login}, Case{"purchase", purchase}}) {
    SCOPED_TRACE(c.what);
    social::SocialOverlay* overlay = social::SocialOverlay::Open(c.spec, nullptr);
    ASSERT_NE(overlay, nullptr);
    Transform* panelTransform = overlay->transform().Find("Panel");
    ASSERT_NE(panelTransform, nullptr);
    auto* panelRect = panelTransform->gameObject().GetComponent<RectTransform>();
    backdrop->SetColor(Color::White());
    engine.RunFrames(2);
    const Rect panel = panelRect->GetScreenRect();
    ASSERT_GT(panel.width, 100.0f);
    gl::Picture white;
    ASSERT_TRUE(window->CaptureFrame(engine, white));
    backdrop->SetColor(Color(1, 0, 1, 1));
    engine.RunFrames(1);
    gl::Picture magenta;
    ASSERT_TRUE(window->CaptureFrame(engine, magenta));
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      window->SaveScreenshot(std::string(dir) + "/social-" + c.what + ".png");
    }
    const uint32_t a = PanelPixel(white, panel);
    const uint32_t b = PanelPixel(magenta, panel);
    EXPECT_EQ(a, b) << "the screen behind shows through the panel";
    // The panel's own navy (0.12, 0.16, 0.30).
    EXPECT_NEAR(static_cast<int>(a >> 24), 31, 2);
    EXPECT_NEAR(static_cast<int>((a >> 16) & 0xFF), 41, 2);
    EXPECT_NEAR(static_cast<int>((a >> 8) & 0xFF), 77, 2);
    // Outside the panel the dimmed screen still shows (the panel is not the whole screen).
    const uint32_t outA = white.At(4, kOverlayHeight / 2);
    const uint32_t outB = magenta.At(4, kOverlayHeight / 2);
    EXPECT_NE(outA, outB);
    overlay->Cancel();
    engine.RunFrames(1);
  }
}

}  // namespace
