#include "content/ViewFit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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

float TableViewFit::FieldOfViewFor(engine::Vec3 eye, engine::Vec2 min, engine::Vec2 max,
                                   float aspect) {
  const float depth = -eye.z;
  if (!(aspect > 0.0f) || !(depth > 0.0f)) return kDesignFieldOfView;
  const float dx = std::max(std::fabs(min.x - eye.x), std::fabs(max.x - eye.x));
  // tan of the half-angle each direction needs: the margin left free at the sides and the
  // bottom, the HUD's band at the top.
  const float sides = dx / aspect / (1.0f - kMargin);
  const float below = (eye.y - min.y) / (1.0f - 2.0f * kBottomBand);
  const float above = (max.y - eye.y) / (1.0f - 2.0f * kTopBand);
  const float need = std::max({sides, below, above}) / depth;
  const float fov = glm::degrees(2.0f * std::atan(need));
  return std::clamp(fov, kDesignFieldOfView, 120.0f);
}

void TableViewFit::Awake() { Fit(); }

void TableViewFit::Update() {
  const FitInputs before = ReadFitInputs();
  if (settled_ && std::memcmp(&before, &settledAt_, sizeof before) == 0) return;
  Fit();
  settledAt_ = ReadFitInputs();
  settled_ = std::memcmp(&before, &settledAt_, sizeof before) == 0;
}

TableViewFit::FitInputs TableViewFit::ReadFitInputs() const {
  FitInputs in;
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
  engine::Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < count; ++i) {
    const engine::Vec3 p = origin + layout.Landing(i);
    lo = glm::min(lo, engine::Vec2(p.x, p.y) - half);
    hi = glm::max(hi, engine::Vec2(p.x, p.y) + half);
  }
  const float fov =
      count > 0 ? FieldOfViewFor(transform().position(), lo, hi, aspect) : kDesignFieldOfView;
  if (cam->fieldOfView() != fov) cam->SetFieldOfView(fov);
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
