/*
 * Fits cameras to what they show and keeps risers readable. TableViewFit and StagePreviewFit
 * derive a field of view from the screen's aspect, and the first also sets the camera's height and
 * then the bottom piece. The risers work in late updates, after their rise: FoldRisers merges
 * texts of one kind, CardRiserLane shares out the line above a card, and KeepOnScreen clamps those
 * that stand on no card. Folding has to come before placing, because a folded riser's label is off
 * and takes no room.
 */
#include "content/ViewFit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "content/Stages.h"
#include "engine/Bounds.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "screens/Stages.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"

namespace tb::content {

TableViewFit::Framing TableViewFit::FrameFor(float depth, engine::Vec2 min, engine::Vec2 max,
                                             float aspect) {
  Framing f;
  // Written as negated comparisons so that NaN is turned away too; such input gets the default
  // framing.
  if (!(aspect > 0.0f) || !(depth > 0.0f) || !(max.x >= min.x) || !(max.y >= min.y)) return f;
  // Half the view's height at the table's plane each direction needs: the width inside the side
  // margins, the height between the cannon's band and the HUD's.
  const float halfWidth = std::max(std::fabs(min.x), std::fabs(max.x));
  const float sides = halfWidth / aspect / (1.0f - kMargin);
  // The view is 2 x half high and the two bands leave 63 % of it, so the divisor is 1.26: a table
  // 6.3 high needs a half of 5.
  const float tall = (max.y - min.y) / (2.0f - 2.0f * kTopBand - 2.0f * kBottomBand);
  const float narrowest = depth * std::tan(glm::radians(kNarrowestFieldOfView) * 0.5f);
  const float half = std::max({sides, tall, narrowest});
  // With a half of 5 the height below comes to min.y + 3.7, so the view's lower edge lies 1.3
  // under the table, which is 13 % of its height of 10.
  f.fieldOfView = std::min(glm::degrees(2.0f * std::atan(half / depth)), 120.0f);
  // The bottom row stands on the cannon's band; what is left of the height stays above the
  // table, under the HUD.
  f.height = min.y + (1.0f - 2.0f * kBottomBand) * half;
  return f;
}

void TableViewFit::Awake() { Fit(); }

// A fit writes some of its own inputs (field of view, camera position, the piece's position), so
// they are read before and after it. Only a fit that left them all unchanged settles; one that
// moved something is followed by another next frame.
void TableViewFit::Update() {
  const FitInputs before = ReadFitInputs();
  if (settled_ && std::memcmp(&before, &settledAt_, sizeof before) == 0) return;
  Fit();
  settledAt_ = ReadFitInputs();
  settled_ = std::memcmp(&before, &settledAt_, sizeof before) == 0;
}

TableViewFit::FitInputs TableViewFit::ReadFitInputs() const {
  FitInputs in;
  // Without clearing, stray padding bytes would make equal values compare as different and the fit
  // would run every frame. It also leaves null and zero for whatever is absent.
  std::memset(&in, 0, sizeof in);  // padding too: the values are compared as bytes
  auto put = [](float* to, const auto& v, int n) {
    for (int i = 0; i < n; ++i) to[i] = v[i];
  };
  engine::Camera* cam = FitCamera();
  GameCardsView* view = FitView();
  in.camera = cam;
  in.view = view;
  if (cam) {
    in.aspect = cam->aspect();
    in.fieldOfView = cam->fieldOfView();
    in.nearClip = cam->nearClipPlane();
    in.orthographicSize = cam->orthographicSize();
    in.orthographic = cam->orthographic() ? 1 : 0;
  }
  if (view) {
    in.count = view->GetCardCount();
    if (engine::GameObject* holder = view->CardsHolder.Get()) {
      in.holder = holder;
      put(in.origin, holder->transform().position(), 3);
    }
  }
  put(in.eye, transform().position(), 3);
  const engine::Quat turn = transform().rotation();
  put(in.eyeTurn, engine::Vec4(turn.x, turn.y, turn.z, turn.w), 4);
  if (engine::GameObject* piece = BottomPiece.Get()) {
    const engine::Transform& t = piece->transform();
    in.piece = piece;
    put(in.pieceLocal, t.localPosition(), 3);
    put(in.piecePosition, t.position(), 3);
    if (const engine::Transform* parent = t.parent()) {
      in.pieceParent = parent;
      const engine::Mat4& m = parent->localToWorldMatrix();
      for (int c = 0; c < 4; ++c) put(in.pieceParentMatrix + 4 * c, m[c], 4);
    }
  }
  return in;
}

engine::Camera* TableViewFit::FitCamera() const {
  if (!camera_) camera_ = gameObject().GetComponent<engine::Camera>();
  return camera_.Get();
}

GameCardsView* TableViewFit::FitView() const {
  if (!view_) view_ = gameObject().GetComponent<GameCardsView>();
  return view_.Get();
}

void TableViewFit::Fit() {
  engine::Camera* cam = FitCamera();
  GameCardsView* view = FitView();
  if (!cam || !view) return;
  const int count = view->GetCardCount();
  const float aspect = cam->aspect();
  // Where the layout lands the cards: the table as it will stand, not where the deal is now.
  const GameCardsView::Layout layout = GameCardsView::ComputeLayout(count, aspect);
  engine::Vec3 origin(0.0f);
  if (engine::GameObject* holder = view->CardsHolder.Get()) origin = holder->transform().position();
  const engine::Vec2 half(GameCardsView::CARD_SIZE_X * layout.Scale * 0.5f,
                          GameCardsView::CARD_SIZE_Y * layout.Scale * 0.5f);
  // Starts inside out, so the first card sets both corners.
  engine::Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < count; ++i) {
    const engine::Vec3 p = origin + layout.Landing(i);
    lo = glm::min(lo, engine::Vec2(p.x, p.y) - half);
    hi = glm::max(hi, engine::Vec2(p.x, p.y) + half);
  }
  // With no cards the box is still inside out, so the camera stays as it is and only the bottom
  // piece is placed.
  if (count > 0) {
    const engine::Vec3 eye = transform().position();
    // FrameFor measures widths from x 0, so the box is shifted to be relative to the camera's own
    // x. The depth is -eye.z because the table's plane is at z 0 and the camera stands on its
    // negative side.
    const engine::Vec2 across(eye.x, 0.0f);
    const Framing f = FrameFor(-eye.z, lo - across, hi - across, aspect);
    if (cam->fieldOfView() != f.fieldOfView) cam->SetFieldOfView(f.fieldOfView);
    if (eye.y != f.height) transform().SetPosition(engine::Vec3(eye.x, f.height, eye.z));
  }
  // Has to follow the camera's changes, as the viewport point is worked out with the new field of
  // view and height. Only the piece's y is changed.
  if (engine::GameObject* piece = BottomPiece.Get()) {
    engine::Transform& t = piece->transform();
    const float depth = t.position().z - transform().position().z;
    if (depth > cam->nearClipPlane()) {
      const engine::Vec3 at =
          cam->ViewportToWorldPoint(engine::Vec3(0.5f, kBottomBand * 0.5f, depth));
      t.SetPosition(engine::Vec3(t.position().x, at.y, t.position().z));
    }
  }
}

float StagePreviewFit::FieldOfViewFor(float distance, float wallHalfWidth, float aspect) {
  if (!(aspect > 0.0f) || !(distance > 0.0f) || !(wallHalfWidth > 0.0f)) {
    return kDesignFieldOfView;
  }
  // The view's half-width is its half-height times the aspect, so dividing the wall's gives the
  // tallest view it can fill. A wall half-width of 10 at distance 10 and aspect 2 gives 4.9, about
  // 52 degrees; at aspect 1 it gives about 89, and the design's 60 is used.
  const float halfHeight = wallHalfWidth * (1.0f - kMargin) / aspect;
  const float fov = glm::degrees(2.0f * std::atan(halfHeight / distance));
  return std::min(fov, kDesignFieldOfView);
}

void StagePreviewFit::Awake() { Fit(); }
void StagePreviewFit::Update() { Fit(); }

void StagePreviewFit::Fit() {
  auto* cam = gameObject().GetComponent<engine::Camera>();
  if (!cam) return;
  const float wallZ = Stages::kPreviewZ - kStageWallZ * kStageSetScale;
  const float fov = FieldOfViewFor(wallZ - transform().position().z,
                                   kStageWallWidth * kStageSetScale * 0.5f, cam->aspect());
  if (cam->fieldOfView() != fov) cam->SetFieldOfView(fov);
}

namespace {

// "+20XP" as 20 and "XP"; nothing for a text of another form.
std::optional<std::pair<int, std::string>> RiserAmount(const std::string& text) {
  if (text.size() < 2 || text[0] != '+') return std::nullopt;
  size_t end = 1;
  int amount = 0;
  // Reads nine digits at most, so the amount, and the sum of two such amounts, fits in a 32-bit
  // int. "+20XP" stops at index 3 and leaves "XP" as the kind.
  while (end < text.size() && end < 10 && std::isdigit(static_cast<unsigned char>(text[end]))) {
    amount = amount * 10 + (text[end] - '0');
    ++end;
  }
  if (end == 1) return std::nullopt;
  return std::make_pair(amount, text.substr(end));
}

}  // namespace

void FoldRisers::OnEnable() {
  placed_ = false;
  // The label may have been switched off in an earlier showing, by a fold or by giving way on a
  // card, and a pooled riser has to start visible.
  if (auto* label = gameObject().GetComponentInChildren<engine::Text>(true)) {
    label->SetEnabled(true);
  }
}

void FoldRisers::LateUpdate() { Decide(); }

void FoldRisers::Decide() {
  // Once per showing: its text is set after the pool hands it out, before this runs.
  if (placed_ || !group) return;
  // Set before anything else is checked, so whichever of PutOnCard and LateUpdate comes first
  // decides and the other call does nothing.
  placed_ = true;
  engine::Text* label = gameObject().GetComponentInChildren<engine::Text>(true);
  if (!label) return;
  FoldRisers* host = group->open.Get();
  if (host && host != this && host->gameObject().activeInHierarchy()) {
    // The window counts from the host's own start. Folding leaves its time alone, so a stream of
    // risers cannot keep one host open.
    const auto* rise = host->GetComponent<RiserController>();
    engine::Text* hostLabel = host->gameObject().GetComponentInChildren<engine::Text>(true);
    const auto mine = RiserAmount(label->text);
    const auto theirs = hostLabel ? RiserAmount(hostLabel->text) : std::nullopt;
    // One that gave way on its card shows nothing to add to.
    if (rise && RiserController::kLifetime - rise->TimeLeft() < kWindow && mine && theirs &&
        mine->second == theirs->second && hostLabel->enabled()) {
      // "+2XP" folding into "+18XP" makes it "+20XP"; the kinds must match exactly, so coins are
      // never added to XP.
      hostLabel->text = "+" + std::to_string(mine->first + theirs->first) + mine->second;
      label->SetEnabled(false);
      // The longer text may no longer fit the width the host had taken.
      if (auto* lane = host->GetComponent<CardRiserLane>()) lane->Refit();
      return;
    }
  }
  // Reached when there is no live host, or when it is too old, hidden or of another kind: this
  // riser then becomes the one later risers fold into.
  group->open = this;
}

void KeepOnScreen::LateUpdate() {
  if (!engine::Engine::Current().drawing()) return;  // only what is seen needs keeping in view
  if (!laneLooked_) {
    lane_ = GetComponent<CardRiserLane>();
    laneLooked_ = true;
  }
  // The handle is typed as a plain Behaviour, and the cast holds because it is only ever filled
  // from a CardRiserLane lookup.
  if (auto* lane = static_cast<CardRiserLane*>(lane_.Get()); lane && lane->OnCard()) return;
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return;
  engine::Transform& t = transform();
  const engine::Vec3 world = t.position();
  const engine::Vec3 v = cam->WorldToViewportPoint(world);
  if (v.z <= 0.0f) return;  // behind the camera: nothing to keep
  const engine::Vec2 lo = Min + HalfExtent;
  // The upper limit never falls below the lower one, which std::clamp requires. With the defaults
  // the centre stays within 0.14 to 0.86 across and 0.10 to 0.72 up.
  const engine::Vec2 hi = glm::max(Max - HalfExtent, lo);
  const engine::Vec2 kept(std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y));
  if (kept.x == v.x && kept.y == v.y) return;
  // Keeps the depth v.z, so the object shifts on screen without coming nearer or going farther.
  t.SetPosition(cam->ViewportToWorldPoint(engine::Vec3(kept, v.z)));
}

namespace {

GameCard* CardHolding(const engine::Transform& riser) {
  engine::Transform* parent = riser.parent();
  return parent ? parent->gameObject().GetComponent<GameCard>() : nullptr;
}

engine::Text* RiserLabel(const engine::GameObject& riser) {
  return riser.GetComponentInChildren<engine::Text>(true);
}

float RiserAge(const engine::GameObject& riser) {
  const auto* rise = riser.GetComponent<RiserController>();
  // One without a RiserController counts as just started, so it is not picked as oldest over one
  // that has been running.
  return rise ? RiserController::kLifetime - rise->TimeLeft() : 0.0f;
}

// The depth (world z) of a card's numbers.
float NumbersDepth(GameCard& card, const engine::Bounds& grid) {
  if (QuadBatch* numbers = card.NumbersBatch.Get()) return numbers->transform().position().z;
  return grid.center.z;
}

}  // namespace

bool CardRiserLane::OnCard() const { return Card() != nullptr; }

engine::Text* CardRiserLane::Label() const {
  if (!label_) label_ = RiserLabel(gameObject());
  return label_.Get();
}

GameCard* CardRiserLane::Card() const {
  // A pooled riser moves between cards; a parent that is no card is looked at again each time.
  const engine::Transform* parent = transform().parent();
  if (parent != cardParent_ || !card_) {
    // Kept only to compare with the current parent, never followed.
    cardParent_ = parent;
    card_ = CardHolding(transform());
  }
  return card_.Get();
}

float CardRiserLane::TextWidth(const std::string& text) {
  // The bold face's advances (em): the risers' texts are a sign, digits and capitals.
  float em = 0.0f;
  for (const char c : text) {
    if (c == '+') {
      em += 0.84f;
    } else if (c == 'I') {
      em += 0.38f;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      em += 0.70f;
    } else {
      em += 0.86f;
    }
  }
  // "+20XP" adds up to 0.84 + 2 x 0.70 + 2 x 0.86 = 3.96 em, and with the rim to 4.26 em, about
  // 111 card units.
  return (em + 0.3f) * kFontHeight;  // with the rim on both ends
}

bool CardRiserLane::Shown() const {
  const engine::Text* label = Label();
  return label && label->enabled() && gameObject().activeInHierarchy();
}

void CardRiserLane::OnEnable() {
  placed_ = false;
  engine::Text* label = Label();
  if (!label) return;
  label->SetEnabled(true);
  // The first enabling records the template's box, with plainUnits_ above zero as the mark; later
  // ones restore it, since SetBox overwrote it if the last showing was on a card.
  if (plainUnits_ <= 0.0f) {
    plainSize_ = label->worldSize;
    plainUnits_ = label->worldUnitsPerFontUnit;
  } else {
    label->worldSize = plainSize_;
    label->worldUnitsPerFontUnit = plainUnits_;
  }
}

void CardRiserLane::SetBox(float x, float width) {
  // Stored before the checks below, because Place reads these for the neighbours and KeepInBand
  // for this riser's x.
  x_ = x;
  width_ = width;
  GameCard* card = Card();
  engine::Text* label = Label();
  if (!card || !label || label->fontSize <= 0.0f) return;
  // Card units per label unit.
  const float cardScale = card->transform().lossyScale().y;
  const float f = cardScale != 0.0f ? label->transform().lossyScale().y / cardScale : 1.0f;
  if (f <= 0.0f) return;
  // Card units are divided by f to give label units: with f 2 a width of 100 becomes 50, and a
  // font size of 52 gets 26 / 2 / 52 = 0.25 units per font unit.
  label->worldSize = engine::Vec2(width, kLineHeight) / f;
  label->worldUnitsPerFontUnit = kFontHeight / f / label->fontSize;
  label->wrap = false;
  // Lets a squeezed box, narrower than the text's full width, shrink the text instead of cutting
  // or overrunning it.
  label->shrinkToFit = true;
  engine::Vec3 p = transform().localPosition();
  p.x = x;
  transform().SetLocalPosition(p);
}

CardRiserLane::Span CardRiserLane::Band() const {
  GameCard* card = Card();
  engine::Collider* own = card ? card->GetCollider() : nullptr;
  engine::Camera* cam = engine::Camera::Main();
  // Without a camera or the card's collider the band is so wide that clamping to it has no
  // practical effect.
  if (!own || !cam) return {-1e4f, 1e4f};
  engine::Transform& frame = card->transform();
  const engine::Vec3 mine = cam->WorldToViewportPoint(transform().position());
  if (mine.z <= 0.0f) return {-1e4f, 1e4f};
  // Card units of a world point as it is seen at the riser's depth: the numbers lie a little
  // behind the risers, and off the view's axis that shifts them on screen.
  auto seen = [&](const engine::Vec3& world) {
    // Projects the point to the screen and back out at the riser's depth, so both are compared as
    // the player sees them.
    const engine::Vec3 v = cam->WorldToViewportPoint(world);
    return frame.InverseTransformPoint(cam->ViewportToWorldPoint(engine::Vec3(v.x, v.y, mine.z))).y;
  };
  const engine::Bounds grid = own->bounds();
  Span band{seen(engine::Vec3(grid.center.x, grid.max().y, NumbersDepth(*card, grid))), 1e4f};
  band.hi = frame
                .InverseTransformPoint(cam->ViewportToWorldPoint(
                    engine::Vec3(mine.x, 1.0f - TableViewFit::kTopBand, mine.z)))
                .y;
  if (GameCardsView* view = card->GetGameCardsView()) {
    for (int i = 0; i < view->GetCardCount(); ++i) {
      GameCard* other = view->GetCard(i);
      engine::Collider* box = other && other != card ? other->GetCollider() : nullptr;
      if (!box) continue;
      // Cards beside this one, or not wholly above its top edge, are passed over; of those left,
      // the lowest bottom edge limits the band.
      const engine::Bounds b = box->bounds();
      // The numbers of a card above this one, in its columns.
      if (b.max().x <= grid.min().x || b.min().x >= grid.max().x || b.min().y < grid.max().y) {
        continue;
      }
      band.hi =
          std::min(band.hi, seen(engine::Vec3(b.center.x, b.min().y, NumbersDepth(*other, b))));
    }
  }
  // The gaps can leave the top below the bottom in a tight layout; KeepInBand copes with that
  // order.
  return {band.lo + kGap, band.hi - kGap};
}

// Tries in turn: a free stretch that holds the full text, the widest stretch with the text
// squeezed, folding into a riser of the same kind, and hiding the oldest and starting again.
void CardRiserLane::Place() {
  GameCard* card = Card();
  engine::Text* label = Label();
  if (!card || !label || !Shown()) return;
  const float want = std::min(TextWidth(label->text), 2.0f * kBandHalfWidth);
  const float from = transform().localPosition().x;
  // What the card's other risers hold of the line, in order.
  std::array<Span, 16> taken{};
  size_t n = 0;
  for (engine::Transform* child : card->transform().children()) {
    if (child == &transform() || n == taken.size()) continue;
    auto* other = child->gameObject().GetComponent<CardRiserLane>();
    // Risers not yet placed hold no valid x or width, and those with their label off leave their
    // stretch free.
    if (!other || !other->placed_ || !other->Shown()) continue;
    taken[n++] = {other->x_ - other->width_ * 0.5f - kGap, other->x_ + other->width_ * 0.5f + kGap};
  }
  std::sort(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(n),
            [](const Span& a, const Span& b) { return a.lo < b.lo; });
  // The free stretch that fits it nearest its square's column; else the widest.
  float bestX = 0.0f, bestMove = 1e9f;
  Span widest{0.0f, 0.0f};
  float lo = -kBandHalfWidth;
  for (size_t i = 0; i <= n; ++i) {
    const float hi = i < n ? taken[i].lo : kBandHalfWidth;
    // Example: a riser 100 wide at 0 holds -53 to 53. A new one 80 wide from x 20 could stand at
    // -93 or 93, and takes 93 because that is the shorter move.
    if (hi - lo >= want) {
      const float x = std::clamp(from, lo + want * 0.5f, hi - want * 0.5f);
      if (std::fabs(x - from) < bestMove) bestMove = std::fabs(x - from), bestX = x;
    }
    if (hi - lo > widest.hi - widest.lo) widest = {lo, hi};
    // Neighbours' stretches can overlap, so the sweep never steps back to the left.
    if (i < n) lo = std::max(lo, taken[i].hi);
  }
  if (bestMove < 1e9f) {
    SetBox(bestX, want);
    return;
  }
  // A text wanting 100 units accepts a stretch of 75 and fills it from its middle.
  if (widest.hi - widest.lo >= want * kLeastFit) {
    SetBox((widest.lo + widest.hi) * 0.5f, widest.hi - widest.lo);
    return;
  }
  // No room: into one of its kind on this card, or the longest shown gives way.
  const auto mine = RiserAmount(label->text);
  CardRiserLane* oldest = nullptr;
  for (engine::Transform* child : card->transform().children()) {
    auto* other = child->gameObject().GetComponent<CardRiserLane>();
    if (!other || other == this || !other->placed_ || !other->Shown()) continue;
    engine::Text* theirLabel = RiserLabel(other->gameObject());
    const auto theirs = RiserAmount(theirLabel->text);
    if (mine && theirs && mine->second == theirs->second) {
      theirLabel->text = "+" + std::to_string(mine->first + theirs->first) + mine->second;
      // Switched off before the other refits; otherwise the other's Place could count this riser
      // as a neighbour and lose room to it.
      label->SetEnabled(false);
      other->Refit();
      return;
    }
    if (!oldest || RiserAge(other->gameObject()) > RiserAge(oldest->gameObject())) oldest = other;
  }
  if (!oldest) {
    SetBox(0.0f, std::min(want, 2.0f * kBandHalfWidth));
    return;
  }
  RiserLabel(oldest->gameObject())->SetEnabled(false);
  // Ends because each pass hides one more riser, until the text fits or folds.
  Place();
}

void CardRiserLane::PutOnCard() {
  // Comes first, since a fold switches this label off and Place then returns without taking any
  // room. It also runs on undrawn frames, so totals do not depend on drawing.
  if (auto* fold = GetComponent<FoldRisers>()) fold->Decide();
  // Leaves placed_ false when nothing is drawn, so LateUpdate finds the place in the first drawn
  // frame.
  if (!engine::Engine::Current().drawing() || !OnCard()) return;  // looks only
  placed_ = true;
  Place();
  if (Shown()) KeepInBand();
}

void CardRiserLane::Refit() {
  // One not yet placed needs no refit: it measures its current text when its turn comes.
  if (!placed_ || !OnCard() || !Shown()) return;
  Place();
}

void CardRiserLane::LateUpdate() {
  if (!engine::Engine::Current().drawing()) return;  // looks only
  if (!OnCard()) return;
  if (!placed_) {
    placed_ = true;
    Place();
  }
  // Asked again, because Place may just have folded this riser away.
  if (Shown()) KeepInBand();
}

void CardRiserLane::KeepInBand() {
  // It rises within the band and holds at its top. Where the band is lower than a line it keeps
  // to its bottom: better over the HUD band's edge than over the numbers.
  const Span band = Band();
  const float half = kLineHeight * 0.5f;
  const float lo = band.lo + half;
  // A band of 100 to 160 lets the centre of the 31.2-high line move from 115.6 to 144.4. A band of
  // 100 to 120 would put the top at 104.4, so it is raised to 115.6 and the riser stands still.
  const float hi = std::max(band.hi - half, lo);
  engine::Vec3 p = transform().localPosition();
  // Written each drawn frame, so the riser keeps its place on the line whatever else moves it;
  // only its height follows the rise.
  p.x = x_;
  p.y = std::clamp(p.y, lo, hi);
  transform().SetLocalPosition(p);
}

}  // namespace tb::content
