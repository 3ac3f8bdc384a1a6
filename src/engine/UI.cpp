#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/detail/ComponentCast.h"
#include "engine/detail/EngineInternals.h"

namespace engine {
namespace {

uint64_t NextCanvasOrder() {
  static uint64_t next = 0;
  return ++next;
}

Vec2 ScreenSize() {
  if (Engine* e = Engine::TryCurrent()) return e->ScreenSize();
  return {1280.0f, 720.0f};
}

// The object's canvas, without looking through its components when it has none.
Canvas* CanvasOn(const GameObject& go) {
  return go.HasCanvas() ? go.GetComponent<Canvas>() : nullptr;
}

// A canvas that is not below another canvas.
bool IsRootCanvas(const Canvas& c) {
  for (const Transform* t = c.transform().parent(); t; t = t->parent()) {
    if (CanvasOn(t->gameObject())) return false;
  }
  return true;
}

Canvas* RootCanvasOf(const Transform& t) {
  Canvas* found = nullptr;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (auto* c = CanvasOn(p->gameObject())) found = c;
  }
  return found;
}

// Local rect of an object relative to its pivot: the canvas's full rect for a root canvas, the
// RectTransform's rect, or an empty rect at the pivot.
Rect LocalRectOf(const Transform& t) {
  if (auto* c = CanvasOn(t.gameObject()); c && IsRootCanvas(*c)) {
    const Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  if (auto* rt = t.gameObject().GetComponent<RectTransform>()) return rt->rect();
  return {};
}

// The object holding the root canvas above `t` (or `t` itself), or null when there is none;
// `canvas` is that root canvas.
const Transform* RootCanvasNode(const Transform& t, const Canvas*& canvas) {
  const Transform* node = nullptr;
  canvas = nullptr;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (auto* c = CanvasOn(p->gameObject())) {
      node = p;
      canvas = c;
    }
  }
  return node;
}

// `t`'s local-to-canvas matrix from its parent's (`parentToCanvas`), below the root canvas
// `rootNode` (null: none above `t`).
Mat4 LocalToCanvasFrom(const Transform& t, const Mat4& parentToCanvas, const Transform* rootNode,
                       const Canvas* root) {
  if (&t == rootNode) {
    const Vec2 s = root->size();
    return glm::translate(Mat4(1.0f), Vec3(s * 0.5f, 0.0f));
  }
  const Transform* parent = t.parent();
  Vec2 pivotPos(t.localPosition());
  if (auto* rt = t.gameObject().GetComponent<RectTransform>(); rt && parent) {
    Rect pr{};
    if (parent == rootNode) {
      const Vec2 s = root->size();
      pr = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    } else if (auto* prt = parent->gameObject().GetComponent<RectTransform>()) {
      pr = prt->rect();
    }
    const Vec2 pmin(pr.x, pr.y), psize(pr.width, pr.height);
    const Vec2 aMin = pmin + rt->anchorMin() * psize;
    const Vec2 aMax = pmin + rt->anchorMax() * psize;
    pivotPos = aMin + (aMax - aMin) * rt->pivot() + Vec2(t.localPosition());
  }
  return parentToCanvas * glm::translate(Mat4(1.0f), Vec3(pivotPos, 0.0f)) *
         glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale());
}

// The same from the root down: the root is looked up once, not again at every level.
Mat4 LocalToCanvasBelow(const Transform& t, const Transform* rootNode, const Canvas* root) {
  if (&t == rootNode) return LocalToCanvasFrom(t, Mat4(1.0f), rootNode, root);
  const Transform* parent = t.parent();
  const Mat4 parentToCanvas = parent ? LocalToCanvasBelow(*parent, rootNode, root) : Mat4(1.0f);
  return LocalToCanvasFrom(t, parentToCanvas, rootNode, root);
}

// Whether a rect with local-to-canvas matrix `m` holds `canvasPoint` (a screen point over the
// root canvas's scale).
bool RectHolds(const Rect& rect, const Mat4& m, const Vec2& canvasPoint) {
  // Only the 2D part matters; a zero scale makes the rect a line or a point that nothing hits.
  const glm::mat2 m2{Vec2(m[0]), Vec2(m[1])};
  const float det = glm::determinant(m2);
  if (std::fabs(det) < 1e-12f) return false;
  const Vec2 local = glm::inverse(m2) * (canvasPoint - Vec2(m[3]));
  return rect.Contains(local);
}

Mat4 LocalToCanvas(const Transform& t) {
  const Canvas* root = nullptr;
  const Transform* rootNode = RootCanvasNode(t, root);
  return LocalToCanvasBelow(t, rootNode, root);
}

float CanvasScaleOf(const Transform& t) {
  const Canvas* c = RootCanvasOf(t);
  return c ? c->scaleFactor() : 1.0f;
}

// Graphics that draw and take part in hit tests (world-space texts are the cameras').
bool DrawnOnCanvas(const Graphic* g) {
  if (!g || !g->enabled()) return false;
  auto* text = detail::MemoCast<const Text>(g);
  return !(text && text->worldSpace);
}

// Depth-first walk of an active UI subtree in draw order.
void CollectGraphics(const Transform& t, std::vector<Graphic*>& out) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  if (auto* c = CanvasOn(go); c && !c->enabled()) return;
  if (go.HasGraphic()) {
    for (const auto& comp : go.components()) {
      auto* g = detail::MemoCast<Graphic>(comp.get());
      if (DrawnOnCanvas(g)) out.push_back(g);
    }
  }
  for (const Transform* child : t.children()) CollectGraphics(*child, out);
}

struct HitQuery {
  const Transform* rootNode;
  const Canvas* root;
  Vec2 canvasPoint;
};

// A node on the walk's path; its matrix is made from its parent's only when one of its
// graphics is tested, so nodes nothing is tested on cost no matrix.
struct HitNode {
  const Transform* t;
  const HitNode* parent;
  mutable bool made = false;
  mutable Mat4 m{1.0f};
  const Mat4& Matrix(const HitQuery& q) const {
    if (!made) {
      m = LocalToCanvasFrom(*t, parent ? parent->Matrix(q) : Mat4(1.0f), q.rootNode, q.root);
      made = true;
    }
    return m;
  }
};

// The topmost raycast target under the point in an active UI subtree: the draw order walked
// backwards, stopping at the first hit.
Graphic* TopmostHit(const Transform& t, const HitNode* parent, const HitQuery& q) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return nullptr;
  if (auto* c = CanvasOn(go); c && !c->enabled()) return nullptr;
  const HitNode node{&t, parent};
  const auto& children = t.children();
  for (size_t i = children.size(); i-- > 0;) {
    if (Graphic* g = TopmostHit(*children[i], &node, q)) return g;
  }
  if (!go.HasGraphic()) return nullptr;
  const auto& comps = go.components();
  for (size_t i = comps.size(); i-- > 0;) {
    auto* g = detail::MemoCast<Graphic>(comps[i].get());
    if (!DrawnOnCanvas(g) || !g->raycastTarget()) continue;
    // A graphic's rect is on its own object (every graphic gets one).
    const RectTransform* rt = g->rectTransform();
    if (rt && RectHolds(rt->rect(), node.Matrix(q), q.canvasPoint)) return g;
  }
  return nullptr;
}
}  // namespace

// ---- Canvas ------------------------------------------------------------------------------------

bool Canvas::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

float Canvas::scaleFactor() const {
  const Vec2 screen = ScreenSize();
  if (reference_.x <= 0.0f || reference_.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
    return 1.0f;
  }
  const float sx = screen.x / reference_.x;
  const float sy = screen.y / reference_.y;
  switch (scaleMode_) {
    case ScaleMode::Expand:
      return std::min(sx, sy);
    case ScaleMode::Shrink:
      return std::max(sx, sy);
    case ScaleMode::MatchWidthOrHeight: {
      const float m = std::clamp(match_, 0.0f, 1.0f);
      return std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
    }
  }
  return 1.0f;
}

Vec2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = RootCanvasOf(transform());
  return root ? *root : *this;
}

void Canvas::OnAttached() {
  ++gameObject().canvases_;
  order_ = NextCanvasOrder();
  detail::EngineInternals::Register(Engine::Current(), this);
}
void Canvas::OnDetaching() {
  --gameObject().canvases_;
  detail::EngineInternals::Unregister(Engine::Current(), this);
}

// ---- RectTransform -----------------------------------------------------------------------------

Vec2 RectTransform::anchoredPosition() const { return Vec2(transform().localPosition()); }

void RectTransform::SetAnchoredPosition(Vec2 p) {
  const Vec3 lp = transform().localPosition();
  transform().SetLocalPosition(Vec3(p, lp.z));
}

Vec2 RectTransform::size() const {
  if (auto* c = CanvasOn(gameObject()); c && IsRootCanvas(*c)) return c->size();
  const Transform* parent = transform().parent();
  Vec2 parentSize(0.0f);
  if (parent) {
    const Rect pr = LocalRectOf(*parent);
    parentSize = {pr.width, pr.height};
  }
  return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

void RectTransform::SetSize(Vec2 s) {
  const Vec2 current = size();
  sizeDelta_ += s - current;
}

Rect RectTransform::rect() const {
  const Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Mat4 RectTransform::localToCanvasMatrix() const { return LocalToCanvas(transform()); }

void RectTransform::GetCanvasCorners(Vec2 out[4]) const {
  const Mat4 m = localToCanvasMatrix();
  const Rect r = rect();
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(m * Vec4(local[i], 0.0f, 1.0f));
}

Rect RectTransform::GetCanvasRect() const {
  Vec2 c[4];
  GetCanvasCorners(c);
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect RectTransform::GetScreenRect() const {
  const Rect r = GetCanvasRect();
  const float s = CanvasScaleOf(transform());
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Vec2 RectTransform::canvasPosition() const {
  return Vec2(localToCanvasMatrix() * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

Vec2 RectTransform::screenPosition() const { return canvasPosition() * CanvasScaleOf(transform()); }

void RectTransform::SetCanvasPosition(Vec2 canvasPoint) {
  const Transform* parent = transform().parent();
  if (!parent) {
    SetAnchoredPosition(canvasPoint);
    return;
  }
  const Mat4 toParent = glm::inverse(LocalToCanvas(*parent));
  const Vec2 inParent(toParent * Vec4(canvasPoint, 0.0f, 1.0f));
  const Rect pr = LocalRectOf(*parent);
  const Vec2 pmin(pr.x, pr.y), psize(pr.width, pr.height);
  const Vec2 aMin = pmin + anchorMin_ * psize;
  const Vec2 aMax = pmin + anchorMax_ * psize;
  SetAnchoredPosition(inParent - (aMin + (aMax - aMin) * pivot_));
}

bool RectTransform::ContainsScreenPoint(const Vec2& screenPixel) const {
  const Canvas* root = nullptr;
  const Transform* rootNode = RootCanvasNode(transform(), root);
  const float s = root ? root->scaleFactor() : 1.0f;
  if (s <= 0.0f) return false;
  return RectHolds(rect(), LocalToCanvasBelow(transform(), rootNode, root), screenPixel / s);
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// ---- Graphic -----------------------------------------------------------------------------------

Graphic::~Graphic() = default;

bool Graphic::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

Color Graphic::drawColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

bool Graphic::HitTest(const Vec2& screenPixel) const {
  const RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPixel);
}

void Graphic::OnAttached() {
  // Every graphic needs a rect; give it the default one when the builder did not add one.
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  ++gameObject().graphics_;
  detail::EngineInternals::Register(Engine::Current(), this);
}
void Graphic::OnDetaching() {
  --gameObject().graphics_;
  detail::EngineInternals::Unregister(Engine::Current(), this);
}

void Image::SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

bool Text::HitTest(const Vec2& screenPixel) const {
  return !worldSpace && Graphic::HitTest(screenPixel);
}

// ---- Button ------------------------------------------------------------------------------------

void ButtonClickedEvent::Invoke() const {
  const auto listeners = listeners_;  // listeners may change the list
  for (const auto& fn : listeners) {
    if (fn) fn();
  }
}

bool Button::IsInteractable() const {
  return interactable_ && enabled_ && gameObject().activeInHierarchy();
}

Graphic* Button::targetGraphic() const {
  if (Graphic* g = target_.Get()) return g;
  return GetComponent<Graphic>();
}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::UpdateTint() {
  Graphic* g = targetGraphic();
  if (!g) return;
  g->SetTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Button::OnAttached() { detail::EngineInternals::Register(Engine::Current(), this); }
void Button::OnDetaching() { detail::EngineInternals::Unregister(Engine::Current(), this); }

// ---- UISystem ----------------------------------------------------------------------------------

std::vector<Graphic*> UISystem::GetDrawOrder() const {
  std::vector<Graphic*> out;
  GetDrawOrder(out);
  return out;
}

void UISystem::SortRootCanvases() const {
  roots_.clear();
  Engine* e = Engine::TryCurrent();
  if (!e) return;
  for (Canvas* c : e->Registry<Canvas>()) {
    if (c->isActiveAndEnabled() && IsRootCanvas(*c)) roots_.push_back(c);
  }
  std::sort(roots_.begin(), roots_.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder() != b->sortingOrder() ? a->sortingOrder() < b->sortingOrder()
                                                  : a->order() < b->order();
  });
}

void UISystem::GetDrawOrder(std::vector<Graphic*>& out) const {
  out.clear();
  SortRootCanvases();
  for (const Canvas* c : roots_) CollectGraphics(c->transform(), out);
  // No canvas pointer outlives the call: a canvas may be destroyed before the next one.
  roots_.clear();
}

std::vector<Text*> UISystem::GetWorldTexts() const {
  std::vector<Text*> out;
  Engine* e = Engine::TryCurrent();
  if (!e) return out;
  for (Graphic* g : e->Registry<Graphic>()) {
    auto* t = detail::MemoCast<Text>(g);
    if (t && t->worldSpace && t->isActiveAndEnabled()) out.push_back(t);
  }
  std::sort(out.begin(), out.end(),
            [](const Text* a, const Text* b) { return a->CreationNumber() < b->CreationNumber(); });
  return out;
}

void UISystem::BakeAhead(Text& text, std::vector<float> scales) {
  // Without a renderer nobody takes them: what went with its scene goes here.
  std::erase_if(ahead_, [](const TextAhead& a) { return a.text.Get() == nullptr; });
  ahead_.push_back({Handle<Text>(&text), std::move(scales)});
}

void UISystem::TakeBakeAheads(std::vector<TextAhead>& out) {
  out.clear();
  out.swap(ahead_);
}

Graphic* UISystem::RaycastTopmost(const Vec2& screenPixel) const {
  SortRootCanvases();
  Graphic* hit = nullptr;
  for (size_t i = roots_.size(); i-- > 0 && !hit;) {
    const Canvas* root = roots_[i];
    const float s = root->scaleFactor();
    if (s <= 0.0f) continue;
    const HitQuery q{&root->transform(), root, screenPixel / s};
    hit = TopmostHit(root->transform(), nullptr, q);
  }
  roots_.clear();
  return hit;
}

Button* UISystem::ButtonOf(const Graphic& graphic) {
  for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
    if (auto* b = t->gameObject().GetComponent<Button>()) return b;
    if (auto* c = CanvasOn(t->gameObject()); c && IsRootCanvas(*c)) break;
  }
  return nullptr;
}

void UISystem::ProcessInput(InputState& input) {
  const Vec2 pos = input.PointerPosition();
  // A tap within one frame presses and releases at the same point: one look-up serves both.
  Graphic* downHit = nullptr;
  if (input.PointerDown()) {
    Graphic* g = downHit = RaycastTopmost(pos);
    pointerOverUI_ = g != nullptr;
    Button* b = g ? ButtonOf(*g) : nullptr;
    if (Button* old = pressed_.Get()) old->pressed_ = false;
    pressed_.Reset();
    if (b && b->IsInteractable()) {
      pressed_ = b;
      b->pressed_ = true;
    }
  }
  if (input.PointerUp()) {
    Graphic* g = input.PointerDown() ? downHit : RaycastTopmost(pos);
    pointerOverUI_ = g != nullptr;
    if (Button* p = pressed_.Get()) {
      p->pressed_ = false;
      pressed_.Reset();
      if (g && ButtonOf(*g) == p && p->IsInteractable()) {
        Handle<Button> alive(p);
        p->onClick.Invoke();
        if (alive) alive->UpdateTint();
      }
    }
  }
  // Tints only show; unseen frames skip them and the first drawn frame sets them all.
  if (Engine* e = Engine::TryCurrent(); e && e->drawing()) {
    for (Button* b : e->Registry<Button>()) b->UpdateTint();
  }
}

}  // namespace engine
