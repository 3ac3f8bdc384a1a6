#pragma once
// Keeping the table and what floats over it on every screen shape.
//
// TableViewFit (on the table's camera, next to its GameCardsView): the table's layout follows the
// screen's shape only in part (two rows of cards stop growing past a scale cap), so a fixed view
// cut the outer columns off at 4:3 and left a few cards small in a wide empty stage at 16:9 and
// 21:9. The camera frames the dealt table's bounds: its vertical field of view is the narrowest
// that holds them inside the side margins and between the cannon's band at the bottom and the
// HUD's band at the top, and it stands at the height that puts the table's bottom on the cannon's
// band.
//
// KeepOnScreen (on a world object, such as a mini game's rising "+50COINS"): after everything has
// moved it, pulls the object back inside a margin of the main camera's view, so it is never cut
// at an edge nor hidden under the clock and the corner buttons. A riser on a card is left to its
// CardRiserLane.
//
// StagePreviewFit (on the camera of the stage preview behind stage select and card purchase): that
// camera stands close to the room's stage with a wide view, so on a screen wider than about 3:2
// the view reached past the ends of the stage's back wall and the clear colour showed in bands at
// the sides. It narrows the view, never past the design's, until the wall spans it from side to
// side: the stage covers the screen at any shape and keeps its proportions.
//
// FoldRisers (on the risers of one template, such as the "+2XP"s): a powerup that daubs many
// squares at once stacked a riser per square over the numbers. Those shown within kWindow of
// the first fold into it: it reads the total ("+20XP") and the others show nothing.
//
// CardRiserLane (on every riser): a riser on a card stands on the band between the card's
// numbers and whatever lies above them (the next card's numbers, the HUD's band), rises within
// it and holds at its top, so it never covers a number: risers that started on the daubed square
// hid it and the numbers above for two seconds. The risers of one card share the band's one line
// side by side: a new one takes the free place nearest its square's column, a little narrower if
// need be; with no room left it folds into one of its kind ("+9COINS") or, with none, the oldest
// gives way. The band ends at the card's frame, so neighbours never meet.

#include <memory>
#include <string>

#include "cards/CardRoundHost.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"

namespace engine {
class Camera;
class Text;
class Transform;
}  // namespace engine
namespace tb {
class GameCard;
class GameCardsView;
}  // namespace tb

namespace tb::content {

class TableViewFit : public engine::Behaviour {
 public:
  // The table's camera stands far back with a narrow view: a card's layers lie a few units apart
  // in depth (tiles, daubs and decals, numbers), and from close up the nearer ones would drift
  // outward from the ones behind them toward the screen's edges. 21.79 degrees from 24.6 units
  // frame the table's plane as 60 degrees did from 8.2.
  static constexpr float kDesignFieldOfView = 21.79f;
  static constexpr float kCameraDistance = 24.6f;
  // Part of the view's half-width / half-height kept free around the table.
  static constexpr float kMargin = 0.04f;
  // Part of the view's height at the top kept for the HUD (clock, counters, called ball).
  static constexpr float kTopBand = 0.24f;
  // Part of the view's height at the bottom kept for the cannon, which stands in its middle, and
  // clear of the skip button and the powerup meter in the corners (up to 12 % high).
  static constexpr float kBottomBand = 0.13f;
  // Never narrower than this, whatever the table (a guard against an empty or odd layout).
  static constexpr float kNarrowestFieldOfView = 5.0f;
  // How a camera `depth` in front of the z 0 plane, looking along +z with `aspect`, frames the
  // box `min`..`max` (world units, centred on x 0): the vertical field of view (degrees) and the
  // camera's height.
  struct Framing {
    float fieldOfView = kDesignFieldOfView;
    float height = 0.0f;
  };
  static Framing FrameFor(float depth, engine::Vec2 min, engine::Vec2 max, float aspect);

  // Kept in the middle of the bottom band at its depth (the cannon), so it never stands over the
  // bottom row's numbers.
  engine::Handle<engine::GameObject> BottomPiece;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Everything a fit reads and writes. A fit that changed nothing changes nothing again until
  // one of these does, so a frame whose values equal those the last idle fit left skips it.
  struct FitInputs {
    const void* camera;
    const void* view;
    const void* holder;
    const void* piece;
    const void* pieceParent;
    int count;
    float aspect, fieldOfView, nearClip, orthographicSize;
    int orthographic;
    float eye[3], eyeTurn[4], origin[3], pieceLocal[3], piecePosition[3];
    float pieceParentMatrix[16];
  };
  FitInputs ReadFitInputs() const;
  // The object's first camera and card view, looked up again only once gone (each frame read
  // them twice).
  engine::Camera* FitCamera() const;
  GameCardsView* FitView() const;
  void Fit();
  mutable engine::Handle<engine::Camera> camera_;
  mutable engine::Handle<GameCardsView> view_;
  bool settled_ = false;
  FitInputs settledAt_{};
};

class CardRiserLane;

class KeepOnScreen : public engine::Behaviour {
 public:
  // The allowed part of the view (0..1 viewport units, y up): off the top band, where the clock,
  // the called ball and the corner buttons sit, and off the side edges.
  engine::Vec2 Min{0.06f, 0.06f};
  engine::Vec2 Max{0.94f, 1.0f - TableViewFit::kTopBand};
  // Half the object's on-screen extent, in viewport units, kept inside the allowed part too (a
  // riser's line is about 5 % of the view's height).
  engine::Vec2 HalfExtent{0.08f, 0.04f};

 protected:
  void LateUpdate() override;

 private:
  // Its card riser lane, looked up once (the templates give both at once): every frame's search
  // of the components was a tenth of a drawn round frame's logic.
  engine::Handle<engine::Behaviour> lane_;
  bool laneLooked_ = false;
};

class StagePreviewFit : public engine::Behaviour {
 public:
  static constexpr float kDesignFieldOfView = 60.0f;
  // Part of the wall's half-width kept beyond the view's edge.
  static constexpr float kMargin = 0.02f;
  // The vertical field of view (degrees) whose width at `distance` is at most the wall's
  // (`wallHalfWidth`, less the margin) with `aspect`; the design's where that is wider.
  static float FieldOfViewFor(float distance, float wallHalfWidth, float aspect);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Fit();
};

class FoldRisers : public engine::Behaviour {
 public:
  static constexpr float kWindow = 0.5f;
  // Shared by the risers of one template: the one the next risers fold into.
  struct Group {
    engine::Handle<FoldRisers> open;
  };
  std::shared_ptr<Group> group;

  // Folds it or opens the group's next fold, once per showing; after its text is set.
  void Decide();

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool placed_ = false;
};

class CardRiserLane : public engine::Behaviour, public CardRiserPlacement {
 public:
  // Card units: the text's size, the space kept around it, the frame's half width.
  static constexpr float kFontHeight = 26.0f;
  static constexpr float kLineHeight = kFontHeight * 1.2f;
  static constexpr float kGap = 3.0f;
  static constexpr float kBandHalfWidth = 144.0f;
  // A riser squeezed narrower than this part of its text's width folds instead.
  static constexpr float kLeastFit = 0.75f;

  // Whether it is a card's riser (its parent is a card).
  bool OnCard() const;
  // Its text's width (card units) at kFontHeight, outline included.
  static float TextWidth(const std::string& text);
  // Finds its place again, after its text grew (a riser folded into it).
  void Refit();
  // Its card has put it on itself: it folds (FoldRisers) or takes its place.
  void PutOnCard() override;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Span {
    float lo, hi;
  };
  bool Shown() const;
  // Its label and the card it stands on, kept between frames: found anew each frame they cost
  // more than the rest of the lane.
  engine::Text* Label() const;
  GameCard* Card() const;
  void Place();
  // Its label's box on the card: centred at `x`, `width` wide, one line high.
  void SetBox(float x, float width);
  // The band's bottom and top (card units, at the riser's depth).
  Span Band() const;
  // Within the band: risen so far, at most to its top.
  void KeepInBand();

  bool placed_ = false;
  float x_ = 0.0f, width_ = 0.0f;
  // The label's box and scale as the template made them, for a riser off the cards.
  engine::Vec2 plainSize_{0.0f};
  float plainUnits_ = 0.0f;
  mutable engine::Handle<engine::Text> label_;
  mutable const engine::Transform* cardParent_ = nullptr;
  mutable engine::Handle<GameCard> card_;
};

}  // namespace tb::content
