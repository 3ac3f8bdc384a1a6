#include "screens/KeyboardNavigator.h"

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tb {

namespace {
// Enable order of the navigators: the latest one is on top.
uint64_t g_enableCounter = 0;
// The frame whose keys a navigator has acted on: a key that opens or closes a panel is not
// taken again by the navigator that comes on top in the same frame.
int64_t g_keysTakenFrame = -1;
int64_t g_escapeTakenFrame = -1;
// Frame numbers start again with each engine: marks left by the last navigator's engine go with it.
int g_liveNavigators = 0;
}  // namespace

KeyboardNavigator::KeyboardNavigator() { ++g_liveNavigators; }

KeyboardNavigator::~KeyboardNavigator() {
  if (--g_liveNavigators == 0) g_keysTakenFrame = g_escapeTakenFrame = -1;
}

void KeyboardNavigator::TakeEscape() { g_escapeTakenFrame = engine::Time::frameCount(); }

bool KeyboardNavigator::EscapeTaken() { return g_escapeTakenFrame == engine::Time::frameCount(); }

void KeyboardNavigator::OnEnable() { order_ = ++g_enableCounter; }

void KeyboardNavigator::OnDisable() {
  if (auto* frame = FocusFrame.Get()) frame->gameObject().SetActive(false);
}

bool KeyboardNavigator::IsCovered(const KeyboardNavigator* other) {
  for (const KeyboardNavigator* n : engine::FindObjectsOfType<KeyboardNavigator>()) {
    if (n != other && n->isActiveAndEnabled() && n->order_ > other->order_) return true;
  }
  return false;
}

bool KeyboardNavigator::IsTop() const { return isActiveAndEnabled() && !IsCovered(this); }

bool KeyboardNavigator::Reachable(int index) const {
  if (index < 0 || index >= static_cast<int>(Buttons.size())) return false;
  const engine::Button* b = Buttons[static_cast<size_t>(index)].Get();
  if (!b || !b->IsInteractable()) return false;
  // A button scrolled out of view (the far rooms of a strip) waits until it is in view.
  const auto* rect = b->gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return true;
  const engine::Vec2 p = rect->screenPosition();
  const engine::Vec2 screen = engine::Engine::Current().ScreenSize();
  return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y;
}

engine::Button* KeyboardNavigator::Focused() const {
  return Reachable(focused_) ? Buttons[static_cast<size_t>(focused_)].Get() : nullptr;
}

void KeyboardNavigator::SetFocus(int index) {
  if (index < 0 || index >= static_cast<int>(Buttons.size())) return;
  focused_ = index;
  shown_ = true;
}

bool KeyboardNavigator::MoveFocus(engine::Vec2 direction) {
  const engine::Button* from = Focused();
  const auto* fromRect = from ? from->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (!fromRect) {
    // Nothing focused yet: the default (or the first reachable) button.
    for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
      const int k = (DefaultFocus + i) % static_cast<int>(Buttons.size());
      if (Reachable(k)) {
        SetFocus(k);
        return true;
      }
    }
    return false;
  }
  const engine::Vec2 p = fromRect->screenPosition();
  int best = -1;
  float bestScore = std::numeric_limits<float>::max();
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
    if (i == focused_ || !Reachable(i)) continue;
    const auto* r =
        Buttons[static_cast<size_t>(i)].Get()->gameObject().GetComponent<engine::RectTransform>();
    if (!r) continue;
    const engine::Vec2 d = r->screenPosition() - p;
    const float along = d.x * direction.x + d.y * direction.y;
    if (along <= 1.0f) continue;
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    // Straight ahead beats a nearer button off to the side.
    const float score = along + 2.0f * across;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  if (best < 0) return false;
  SetFocus(best);
  return true;
}

void KeyboardNavigator::Update() {
  if (!IsTop()) return;
  const int64_t frame = engine::Time::frameCount();
  if (frame == g_keysTakenFrame) return;
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Escape) && !EscapeTaken()) {
    engine::Button* cancel = CancelButton.Get();
    if (cancel && cancel->IsInteractable() && cancel->gameObject().activeInHierarchy()) {
      TakeEscape();
      g_keysTakenFrame = frame;
      cancel->Press();
      return;
    }
  }
  const bool any = Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Right) ||
                   Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::Down) ||
                   Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space);
  if (!any) return;
  g_keysTakenFrame = frame;
  if (Input::GetKeyDown(Key::Left)) MoveFocus({-1, 0});
  if (Input::GetKeyDown(Key::Right)) MoveFocus({1, 0});
  if (Input::GetKeyDown(Key::Up)) MoveFocus({0, 1});
  if (Input::GetKeyDown(Key::Down)) MoveFocus({0, -1});
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) {
    if (engine::Button* b = Focused()) {
      b->Press();
    } else {
      MoveFocus({0, 0});
    }
  }
}

void KeyboardNavigator::LateUpdate() {
  auto* frame = FocusFrame.Get();
  if (!frame) return;
  const engine::Button* b = shown_ && IsTop() ? Focused() : nullptr;
  const auto* target = b ? b->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  frame->gameObject().SetActive(target != nullptr);
  if (!target) return;
  const engine::Rect r = target->GetCanvasRect();
  const float margin = 14.0f;
  frame->SetSize({r.width + 2 * margin, r.height + 2 * margin});
  frame->SetCanvasPosition({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

}  // namespace tb
