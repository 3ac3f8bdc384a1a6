// The round's table drawn offscreen (Mesa's software OpenGL in CI) once the intro has dealt the
// cards, the shadow card, the bonus letters and the coin, chest and star squares: every number
// sits inside its card's frame and stays readable over whatever lies on its square, cards keep a
// gap, and every HUD text is drawn whole, on one line, inside the screen. With TB_RENDER_SHOTS set
// the pictures are also written there as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/PowerupMeterController.h"
#include "round/RoundIntroState.h"
#include "util/QuadBatch.h"

using namespace tb;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb PixelAt(const engine::gl::Picture& p, int x, int y) {
  const uint32_t v = p.At(x, y);
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
          static_cast<int>((v >> 8) & 0xFF)};
}

int Luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
// The digits' navy.
bool Ink(Rgb c) { return c.r < 80 && c.g < 80 && c.b < 110 && c.b >= c.r; }

struct Shape {
  int width, height, cards;
};

std::string ShapeName(const ::testing::TestParamInfo<Shape>& p) {
  return std::to_string(p.param.width) + "x" + std::to_string(p.param.height) + "_" +
         std::to_string(p.param.cards) + "cards";
}

// Pixel rect (bottom-left origin) of a world box seen by `cam`.
Rect Projected(const engine::Camera& cam, const engine::Bounds& b) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                      (i & 4) ? b.max().z : b.min().z);
    const Vec3 s = cam.WorldToScreenPoint(corner);
    lo = glm::min(lo, Vec2(s.x, s.y));
    hi = glm::max(hi, Vec2(s.x, s.y));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Inside(const Rect& inner, const Rect& outer, float slack = 0.0f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.x)) + ", " +
         std::to_string(static_cast<int>(r.y)) + ", " + std::to_string(static_cast<int>(r.width)) +
         " x " + std::to_string(static_cast<int>(r.height)) + ")";
}

class CardTableOffscreen : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    const Shape s = GetParam();
    ASSERT_TRUE(
        tbtest::OpenOffscreen(engine, window, {.width = s.width, .height = s.height, .seed = 11}));
    Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
    RoundIntroState::CardCount = s.cards;
    // This round shows a shadow card, whatever the run has had so far.
    GameCardsView::ShadowCardRG[static_cast<size_t>(GameCardsView::ShadowCardRGIndex)] = 1;
    engine::SceneManager::LoadScene("Game");
    engine.Step(0);
    // Through the intro's deal and decorations (the stars land at about 12 s) in coarse steps.
    while (engine.time() < 13.0) engine.Step(0.25f);
    cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    view = cam->gameObject().GetComponent<GameCardsView>();
    controller = cam->gameObject().GetComponent<GameController>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(view->GetCardCount(), s.cards);
  }

  engine::gl::Picture Capture(const std::string& name) {
    engine::gl::Picture picture;
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    EXPECT_EQ(window->renderer().stats().glErrors, 0);
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      const Shape s = GetParam();
      window->SaveScreenshot(std::string(dir) + "/table_" + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + "_" + std::to_string(s.cards) + "_" + name +
                             ".png");
    }
    return picture;
  }

  // The screen box of a square's cell (the hit grid divided in five).
  Rect CellBox(GameCard& card, int x, int y) {
    const engine::Bounds grid = card.GetCollider()->bounds();
    const Vec3 c = card.GridToWorld(Vec3(static_cast<float>(x), static_cast<float>(y), 0));
    const Vec3 half(grid.size().x / 10.0f, grid.size().y / 10.0f, 0.0f);
    engine::Bounds cell;
    cell.center = Vec3(c.x, c.y, grid.center.z);
    cell.extents = half;
    return Projected(*cam, cell);
  }

  // Every object drawn on a square besides its number: prize decals, the shadow card's picture,
  // the specials. The daub marks stay; a number must read over them anyway.
  void ShowDecorations(bool show) {
    for (int i = 0; i < view->GetCardCount(); ++i) {
      GameCard* card = view->GetCard(i);
      if (QuadBatch* decals = card->DecalsBatch.Get()) decals->gameObject().SetActive(show);
    }
    if (engine::GameObject* image = controller->ShadowCardImage.Get()) image->SetActive(show);
  }

  // The number of `card`'s square (x, y) reads in `decorated` as it does on the bare square of
  // `plain`: nine in ten of its stroke pixels are still ink and the rim next to the strokes is
  // far lighter; with `tileToo`, so is the tile around them (a decal may be dark, so only its
  // rim counts).
  void ExpectNumberReads(const engine::gl::Picture& plain, const engine::gl::Picture& decorated,
                         GameCard& card, int x, int y, bool tileToo) {
    const Shape s = GetParam();
    const Rect cell = CellBox(card, x, y);
    int strokes = 0, kept = 0, ring = 0, tile = 0;
    long inkLuma = 0, ringLuma = 0, tileLuma = 0;
    // The tile: the middle of the cell (clear of the gaps between tiles), away from the digits.
    const Rect middle{cell.x + cell.width * 0.15f, cell.y + cell.height * 0.15f, cell.width * 0.7f,
                      cell.height * 0.7f};
    for (int py = static_cast<int>(cell.y); py < static_cast<int>(cell.y + cell.height); ++py) {
      for (int px = static_cast<int>(cell.x); px < static_cast<int>(cell.x + cell.width); ++px) {
        if (px < 3 || py < 3 || px + 3 >= s.width || py + 3 >= s.height) continue;
        if (Ink(PixelAt(plain, px, py))) {
          ++strokes;
          kept += Ink(PixelAt(decorated, px, py)) ? 1 : 0;
          inkLuma += Luma(PixelAt(decorated, px, py));
          continue;
        }
        int nearest = 99;  // Chebyshev distance to the nearest stroke within 3
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx)
            if (Ink(PixelAt(plain, px + dx, py + dy)))
              nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
        if (nearest == 1) {
          // Next to a stroke: the digits' rim, which must stay light.
          ++ring;
          ringLuma += Luma(PixelAt(decorated, px, py));
        } else if (nearest > 2 &&
                   Inside({static_cast<float>(px), static_cast<float>(py), 1, 1}, middle)) {
          ++tile;
          tileLuma += Luma(PixelAt(decorated, px, py));
        }
      }
    }
    ASSERT_GT(strokes, 0);
    EXPECT_GE(kept * 10, strokes * 9) << kept << " of " << strokes << " stroke pixels left";
    // The rim stands out from the strokes, whatever lies behind (a dark chest, the silhouette):
    // on average far lighter.
    ASSERT_GT(ring, 0);
    EXPECT_GE(ringLuma / ring, inkLuma / strokes + 70)
        << "rim " << ringLuma / ring << ", strokes " << inkLuma / strokes;
    if (tileToo) {
      ASSERT_GT(tile, 0);
      EXPECT_GE(tileLuma / tile, inkLuma / strokes + 50)
          << "tile " << tileLuma / tile << ", strokes " << inkLuma / strokes;
    }
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  engine::Camera* cam = nullptr;
  GameCardsView* view = nullptr;
  GameController* controller = nullptr;
};

// The cards' frames lie on screen, apart from each other, and every number's digits lie inside
// their own square and inside the frame.
TEST_P(CardTableOffscreen, NumbersSitInsideTheirFramesAndCardsKeepAGap) {
  const Shape s = GetParam();
  const Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  std::vector<Rect> frames;
  for (int i = 0; i < s.cards; ++i) {
    GameCard* card = view->GetCard(i);
    ASSERT_NE(card->CardEdge.Get(), nullptr);
    const Rect frame = Projected(*cam, card->CardEdge->bounds());
    EXPECT_TRUE(Inside(frame, screen)) << "card " << i << " frame " << Describe(frame);
    for (size_t j = 0; j < frames.size(); ++j) {
      const Rect& o = frames[j];
      const float gapX = std::max(o.x - (frame.x + frame.width), frame.x - (o.x + o.width));
      const float gapY = std::max(o.y - (frame.y + frame.height), frame.y - (o.y + o.height));
      EXPECT_GE(std::max(gapX, gapY), 2.0f) << "cards " << j << " and " << i << " touch";
    }
    frames.push_back(frame);
  }

  ShowDecorations(false);
  const engine::gl::Picture plain = Capture("plain");
  for (int i = 0; i < s.cards; ++i) {
    GameCard* card = view->GetCard(i);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (x == 2 && y == 2) continue;  // the free square
        SCOPED_TRACE("card " + std::to_string(i) + " square " + std::to_string(x) + ", " +
                     std::to_string(y) + " number " + std::to_string(card->At(x, y).Number));
        const Rect cell = CellBox(*card, x, y);
        // The digits lie inside the cell: ink within it, none on its outline.
        Vec2 lo(1e9f), hi(-1e9f);
        int ink = 0, onOutline = 0;
        const int x0 = static_cast<int>(std::ceil(cell.x)),
                  y0 = static_cast<int>(std::ceil(cell.y));
        const int x1 = static_cast<int>(cell.x + cell.width) - 1;
        const int y1 = static_cast<int>(cell.y + cell.height) - 1;
        for (int py = y0; py <= y1; ++py) {
          for (int px = x0; px <= x1; ++px) {
            if (!Ink(PixelAt(plain, px, py))) continue;
            if (px == x0 || px == x1 || py == y0 || py == y1) {
              ++onOutline;
              continue;
            }
            ++ink;
            const Vec2 at(static_cast<float>(px), static_cast<float>(py));
            lo = glm::min(lo, at);
            hi = glm::max(hi, at + Vec2(1));
          }
        }
        EXPECT_EQ(onOutline, 0) << "digits reach the edge of the cell " << Describe(cell);
        EXPECT_GT(ink, static_cast<int>(cell.width * cell.height) / 40) << Describe(cell);
        const Rect inkBox{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        EXPECT_TRUE(Inside(inkBox, frames[static_cast<size_t>(i)])) << Describe(inkBox);
      }
    }
  }
}

// A number over a coin, chest, star, bonus letter or the shadow card's picture keeps every stroke
// of its digits and a light rim around them, as it has on a bare square.
TEST_P(CardTableOffscreen, DecalsAndTheShadowCardLeaveEveryNumberReadable) {
  const Shape s = GetParam();
  ShowDecorations(false);
  const engine::gl::Picture plain = Capture("plain");
  ShowDecorations(true);
  const engine::gl::Picture decorated = Capture("decorated");

  int decalSquares = 0;
  const int shadowCard = Rarevu::Instance().RoundData().ShadowCardIndex;
  ASSERT_GE(shadowCard, 0) << "the round was to show a shadow card";
  for (int i = 0; i < s.cards; ++i) {
    GameCard* card = view->GetCard(i);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (x == 2 && y == 2) continue;
        const bool decal = card->At(x, y).Decal != GameCard::eDecal::None;
        if (!decal && i != shadowCard) continue;
        decalSquares += decal ? 1 : 0;
        SCOPED_TRACE("card " + std::to_string(i) + " square " + std::to_string(x) + ", " +
                     std::to_string(y) + (decal ? " with a decal" : " on the shadow card"));
        ExpectNumberReads(plain, decorated, *card, x, y, !decal);
      }
    }
  }
  EXPECT_GT(decalSquares, s.cards) << "the intro put too few decals on the cards to judge";
}

// The shadow card's picture falls onto its card from in front of it, in the item's own colours,
// and then darkens: at every moment every number of that card keeps its strokes and a light rim,
// and once landed its tile around them stays far from the strokes' dark.
TEST_P(CardTableOffscreen, TheShadowCardNeverHidesANumberOfItsCard) {
  GameCardsView::ShadowCardRG[static_cast<size_t>(GameCardsView::ShadowCardRGIndex)] = 1;
  view->SpawnShadowCard(false);
  const int shadowCard = Rarevu::Instance().RoundData().ShadowCardIndex;
  ASSERT_GE(shadowCard, 0);
  GameCard* card = view->GetCard(shadowCard);
  ASSERT_NE(card, nullptr);
  engine::GameObject* image = controller->ShadowCardImage.Get();
  ASSERT_NE(image, nullptr);
  engine.Step(0.1f);  // the picture is taken; the fall starts
  // Early in the fall (bright, far in front), halfway, and landed as the dark silhouette.
  for (float until : {0.15f, 0.5f, 1.2f}) {
    while (engine.time() < 13.0 + 0.1 + until) engine.Step(0.05f);
    SCOPED_TRACE("fall at " + std::to_string(until) + " s, picture z " +
                 std::to_string(image->transform().localPosition().z));
    ASSERT_TRUE(image->activeInHierarchy());
    const engine::gl::Picture decorated = Capture("falling");
    image->SetActive(false);
    const engine::gl::Picture plain = Capture("falling_plain");
    image->SetActive(true);
    // The picture is there to see: it changes the card.
    const Rect frame = Projected(*cam, card->CardEdge->bounds());
    int changed = 0;
    for (int py = static_cast<int>(frame.y); py < static_cast<int>(frame.y + frame.height); ++py)
      for (int px = static_cast<int>(frame.x); px < static_cast<int>(frame.x + frame.width); ++px)
        changed += decorated.At(px, py) != plain.At(px, py) ? 1 : 0;
    EXPECT_GT(changed, static_cast<int>(frame.width * frame.height) / 50);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (x == 2 && y == 2) continue;
        SCOPED_TRACE("square " + std::to_string(x) + ", " + std::to_string(y));
        ExpectNumberReads(plain, decorated, *card, x, y,
                          until > 1.0f && card->At(x, y).Decal == GameCard::eDecal::None);
      }
    }
  }
}

// The shadow card's "BLACKOUT TO WIN" plate hides the whole B-I-N-G-O header under it: taking the
// header's balls and letters away changes no pixel of the picture.
TEST_P(CardTableOffscreen, TheShadowCardCaptionCoversItsHeaderWhole) {
  const int shadowCard = Rarevu::Instance().RoundData().ShadowCardIndex;
  ASSERT_GE(shadowCard, 0);
  GameCard* card = view->GetCard(shadowCard);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->ShadowCardCaption.Get() && card->ShadowCardCaption->activeInHierarchy());
  std::vector<engine::GameObject*> header;
  for (auto* r : card->NormalCard->GetComponentsInChildren<engine::MeshRenderer>(false))
    if (r->gameObject().name().rfind("Header", 0) == 0) header.push_back(&r->gameObject());
  for (auto* t : card->NormalCard->GetComponentsInChildren<engine::Text>(false))
    if (t->gameObject().name().rfind("HeaderText", 0) == 0) header.push_back(&t->gameObject());
  ASSERT_EQ(header.size(), 10u) << "five balls and five letters";
  const engine::gl::Picture with = Capture("caption");
  for (auto* h : header) h->SetActive(false);
  const engine::gl::Picture without = Capture("caption_bare");
  for (auto* h : header) h->SetActive(true);
  const Rect frame = Projected(*cam, card->CardEdge->bounds());
  int shown = 0;
  Vec2 lo(1e9f), hi(-1e9f);
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      if (with.At(x, y) == without.At(x, y)) continue;
      ++shown;
      lo = glm::min(lo, Vec2(static_cast<float>(x), static_cast<float>(y)));
      hi = glm::max(hi, Vec2(static_cast<float>(x + 1), static_cast<float>(y + 1)));
    }
  }
  EXPECT_EQ(shown, 0) << "header pixels show around or through the caption in "
                      << Describe({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}) << ", card "
                      << Describe(frame);
  // The other cards keep their header: the same test finds it there.
  GameCard* other = view->GetCard(shadowCard == 0 ? 1 : 0);
  int otherShown = 0;
  std::vector<engine::GameObject*> otherHeader;
  for (auto* r : other->NormalCard->GetComponentsInChildren<engine::MeshRenderer>(false))
    if (r->gameObject().name().rfind("Header", 0) == 0) otherHeader.push_back(&r->gameObject());
  for (auto* h : otherHeader) h->SetActive(false);
  const engine::gl::Picture otherBare = Capture("caption_other_bare");
  for (auto* h : otherHeader) h->SetActive(true);
  for (int y = 0; y < with.height; ++y)
    for (int x = 0; x < with.width; ++x) otherShown += with.At(x, y) != otherBare.At(x, y) ? 1 : 0;
  EXPECT_GT(otherShown, 50);
}

// Every HUD text, with three- to six-digit counters, is drawn whole on one line inside the
// screen: what it adds to the picture lies inside its box and away from the screen's edges.
TEST_P(CardTableOffscreen, HudTextsStayWholeOnOneLineInsideTheScreen) {
  const Shape s = GetParam();
  controller->SetCoins(123456);
  controller->SetStars(900);
  engine.Step(0.1f);
  std::vector<engine::Text*> texts;
  for (engine::Text* t : controller->UICanvas->GetComponentsInChildren<engine::Text>(false)) {
    if (t->isActiveAndEnabled() && !t->text.empty()) texts.push_back(t);
  }
  ASSERT_GE(texts.size(), 4u);
  const engine::gl::Picture all = Capture("hud");
  for (engine::Text* t : texts) {
    SCOPED_TRACE("text \"" + t->text + "\"");
    t->SetEnabled(false);
    const engine::gl::Picture without = Capture("hud_without");
    t->SetEnabled(true);
    Vec2 lo(1e9f), hi(-1e9f);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (all.At(x, y) == without.At(x, y)) continue;
        lo = glm::min(lo, Vec2(static_cast<float>(x), static_cast<float>(y)));
        hi = glm::max(hi, Vec2(static_cast<float>(x + 1), static_cast<float>(y + 1)));
      }
    }
    ASSERT_LT(lo.x, hi.x) << "the text draws nothing";
    const Rect ink{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    const Rect screen{1, 1, static_cast<float>(s.width - 2), static_cast<float>(s.height - 2)};
    EXPECT_TRUE(Inside(ink, screen)) << Describe(ink);
    const Rect box = t->rectTransform()->GetScreenRect();
    // Outlines may reach a little past the box.
    EXPECT_TRUE(Inside(ink, box, 4.0f)) << "ink " << Describe(ink) << " box " << Describe(box);
    // One line: no taller than the box's line at the base size.
    const float pixelsPerUnit = box.height / std::max(t->rectTransform()->size().y, 1.0f);
    EXPECT_LE(ink.height, t->fontSize * pixelsPerUnit * 1.35f + 4.0f) << Describe(ink);
  }
}

// While the meter charges, the powerup slot is a solid round socket: dark at its middle, the
// stage untouched at the corners of its box (a see-through grey square showed there).
TEST_P(CardTableOffscreen, ChargingPowerupSlotIsARoundSocket) {
  PowerupMeterController* meter = controller->PowerupMeterController.Get();
  ASSERT_NE(meter, nullptr);
  meter->UpdatePowerupLevel(1);
  engine.Step(0.1f);
  engine::Button* button = meter->PowerupButton.Get();
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->IsInteractable()) << "a charging meter offers no powerup";
  const Rect box = button->gameObject().GetComponent<engine::RectTransform>()->GetScreenRect();
  const engine::gl::Picture with = Capture("powerup_slot");
  engine::GameObject* holder = &button->transform().parent()->gameObject();
  holder->SetActive(false);
  const engine::gl::Picture without = Capture("powerup_slot_without");
  holder->SetActive(true);
  const int cx = static_cast<int>(box.x + box.width / 2),
            cy = static_cast<int>(box.y + box.height / 2);
  EXPECT_LT(Luma(PixelAt(with, cx, cy)), 40) << "the socket's well at " << Describe(box);
  // 4 % in from each corner of the box: outside a circle filling it.
  for (auto [fx, fy] : {std::pair{0.04f, 0.04f}, {0.96f, 0.04f}, {0.04f, 0.96f}, {0.96f, 0.96f}}) {
    const int x = static_cast<int>(box.x + fx * box.width),
              y = static_cast<int>(box.y + fy * box.height);
    EXPECT_EQ(with.At(x, y), without.At(x, y)) << "corner pixel " << x << "," << y;
  }
}

// Once a powerup is used the slot flashes as a disc, not a pale square, and the meter's
// "COOLING DOWN" stands out from the light-blue fill it is written on.
TEST_P(CardTableOffscreen, UsedPowerupSlotStaysRoundAndItsCaptionReads) {
  PowerupMeterController* meter = controller->PowerupMeterController.Get();
  ASSERT_NE(meter, nullptr);
  meter->PowerupTriggered();
  meter->UpdatePowerupLevel(-1);
  engine.Step(0.1f);
  ASSERT_TRUE(meter->CooldownMessage->activeSelf());
  engine::Button* button = meter->PowerupButton.Get();
  ASSERT_NE(button, nullptr);
  const Rect box = button->gameObject().GetComponent<engine::RectTransform>()->GetScreenRect();
  const engine::gl::Picture with = Capture("powerup_used");
  engine::GameObject* holder = &button->transform().parent()->gameObject();
  holder->SetActive(false);
  const engine::gl::Picture without = Capture("powerup_used_without");
  holder->SetActive(true);
  for (auto [fx, fy] : {std::pair{0.04f, 0.04f}, {0.96f, 0.04f}, {0.04f, 0.96f}, {0.96f, 0.96f}}) {
    const int x = static_cast<int>(box.x + fx * box.width),
              y = static_cast<int>(box.y + fy * box.height);
    EXPECT_EQ(with.At(x, y), without.At(x, y)) << "corner pixel " << x << "," << y;
  }

  engine::GameObject* caption = meter->CooldownMessage.Get();
  caption->SetActive(false);
  const engine::gl::Picture bare = Capture("cooldown_bare");
  caption->SetActive(true);
  const Rect fill = meter->CooldownPanel->GetScreenRect();
  int strongest = 0, changed = 0;
  for (int y = static_cast<int>(fill.y); y < static_cast<int>(fill.y + fill.height); ++y) {
    for (int x = static_cast<int>(fill.x); x < static_cast<int>(fill.x + fill.width); ++x) {
      if (with.At(x, y) == bare.At(x, y)) continue;
      ++changed;
      strongest =
          std::max(strongest, std::abs(Luma(PixelAt(with, x, y)) - Luma(PixelAt(bare, x, y))));
    }
  }
  ASSERT_GT(changed, 20) << "the caption shows over the fill";
  EXPECT_GE(strongest, 110) << "the caption's strokes barely differ from the fill";
}

// The mini games' badges (gold mine, bonus round) stay on screen and clear of the bonus
// letters and the counters, which stay shown while they run.
TEST_P(CardTableOffscreen, MiniGameBadgesLeaveTheLettersAndCountersClear) {
  const Shape s = GetParam();
  // Every letter collected: each flies home to its HUD slot.
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(controller->HUDBonusLetters.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    controller->HUDBonusLetters[static_cast<size_t>(k)]->SetActive(true);
    view->ReverseBonusLetter(k);
  }
  for (int i = 0; i < 20; ++i) engine.Step(0.1f);
  std::vector<engine::GameObject*> badges;
  engine::RectTransform* plate = nullptr;
  for (auto* rt : controller->UICanvas->GetComponentsInChildren<engine::RectTransform>(true)) {
    const std::string& name = rt->gameObject().name();
    if (name == "GoldMineTimer" || name == "BonusTimeLeft") badges.push_back(&rt->gameObject());
    if (name == "CountersPlate") plate = rt;
  }
  ASSERT_EQ(badges.size(), 2u);
  ASSERT_NE(plate, nullptr);
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  const Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  for (engine::GameObject* badge : badges) {
    SCOPED_TRACE(badge->name());
    badge->SetActive(true);
    engine.Step(0.1f);
    const Rect r = badge->GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_TRUE(Inside(r, screen)) << Describe(r);
    EXPECT_FALSE(overlap(r, plate->GetScreenRect())) << Describe(r);
    for (const auto& letter : controller->HUDBonusLetters) {
      const Rect l = letter->GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_FALSE(overlap(r, l)) << "badge " << Describe(r) << " letter " << Describe(l);
    }
    badge->SetActive(false);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CardTableOffscreen,
                         ::testing::Values(Shape{1024, 768, 10}, Shape{1260, 540, 5},
                                           Shape{800, 600, 3}),
                         ShapeName);

}  // namespace
