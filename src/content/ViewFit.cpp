#include "content/ViewFit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "cards/GameCardsView.h"
#include "content/Stages.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "screens/Stages.h"
#include "util/RiserController.h"

namespace tb::content {

TableViewFit::Framing TableViewFit::FrameFor(float depth, engine::Vec2 min, engine::Vec2 max,
                                             float aspect) {
  Framing f;
  if (!(aspect > 0.0f) || !(depth > 0.0f) || !(max.x >= min.x) || !(max.y >= min.y)) return f;
  // Half the view's height at the table's plane each direction needs: the width inside the side
  // margins, the height between the cannon's band and the HUD's.
  const float halfWidth = std::max(std::fabs(min.x), std::fabs(max.x));
  const float sides = halfWidth / aspect / (1.0f - kMargin);
  const float tall = (max.y - min.y) / (2.0f - 2.0f * kTopBand - 2.0f * kBottomBand);
  const float narrowest = depth * std::tan(glm::radians(kNarrowestFieldOfView) * 0.5f);
  const float half = std::max({sides, tall, narrowest});
  f.fieldOfView = std::min(glm::degrees(2.0f * std::atan(half / depth)), 120.0f);
  // The bottom row stands on the cannon's band; what is left of the height stays above the
  // table, under the HUD.
  f.height = min.y + (1.0f - 2.0f * kBottomBand) * half;
  return f;
}

void TableViewFit::Awake() { Fit(); }
void TableViewFit::Update() { Fit(); }

void TableViewFit::Fit() {
  auto* cam = gameObject().GetComponent<engine::Camera>();
  auto* view = gameObject().GetComponent<GameCardsView>();
  if (!cam || !view) return;
  const int count = view->GetCardCount();
  const float aspect = cam->aspect();
  // Where the layout lands the cards: the table as it will stand, not where the deal is now.
  const GameCardsView::Layout layout = GameCardsView::ComputeLayout(count, aspect);
  engine::Vec3 origin(0.0f);
  if (engine::GameObject* holder = view->CardsHolder.Get()) origin = holder->transform().position();
  const engine::Vec2 half(GameCardsView::CARD_SIZE_X * layout.Scale * 0.5f,
                          GameCardsView::CARD_SIZE_Y * layout.Scale * 0.5f);
  engine::Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < count; ++i) {
    const engine::Vec3 p = origin + layout.Landing(i);
    lo = glm::min(lo, engine::Vec2(p.x, p.y) - half);
    hi = glm::max(hi, engine::Vec2(p.x, p.y) + half);
  }
  if (count > 0) {
    const engine::Vec3 eye = transform().position();
    const engine::Vec2 across(eye.x, 0.0f);
    const Framing f = FrameFor(-eye.z, lo - across, hi - across, aspect);
    if (cam->fieldOfView() != f.fieldOfView) cam->SetFieldOfView(f.fieldOfView);
    if (eye.y != f.height) transform().SetPosition(engine::Vec3(eye.x, f.height, eye.z));
  }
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
  if (auto* label = gameObject().GetComponentInChildren<engine::Text>(true)) {
    label->SetEnabled(true);
  }
}

void FoldRisers::LateUpdate() {
  // Once per showing: its text is set after the pool hands it out, before this runs.
  if (placed_ || !group) return;
  placed_ = true;
  engine::Text* label = gameObject().GetComponentInChildren<engine::Text>(true);
  if (!label) return;
  FoldRisers* host = group->open.Get();
  if (host && host != this && host->gameObject().activeInHierarchy()) {
    const auto* rise = host->GetComponent<RiserController>();
    engine::Text* hostLabel = host->gameObject().GetComponentInChildren<engine::Text>(true);
    const auto mine = RiserAmount(label->text);
    const auto theirs = hostLabel ? RiserAmount(hostLabel->text) : std::nullopt;
    if (rise && RiserController::kLifetime - rise->TimeLeft() < kWindow && mine && theirs &&
        mine->second == theirs->second) {
      hostLabel->text = "+" + std::to_string(mine->first + theirs->first) + mine->second;
      label->SetEnabled(false);
      return;
    }
  }
  group->open = this;
}

void KeepOnScreen::LateUpdate() {
  if (!engine::Engine::Current().drawing()) return;  // only what is seen needs keeping in view
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return;
  engine::Transform& t = transform();
  const engine::Vec3 world = t.position();
  const engine::Vec3 v = cam->WorldToViewportPoint(world);
  if (v.z <= 0.0f) return;  // behind the camera: nothing to keep
  const engine::Vec2 lo = Min + HalfExtent;
  const engine::Vec2 hi = glm::max(Max - HalfExtent, lo);
  const engine::Vec2 kept(std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y));
  if (kept.x == v.x && kept.y == v.y) return;
  t.SetPosition(cam->ViewportToWorldPoint(engine::Vec3(kept, v.z)));
}

}  // namespace tb::content
