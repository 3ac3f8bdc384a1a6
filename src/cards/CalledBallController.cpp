/*
 * Animates one ball through drop, rest and slide. SetNumber places it enlarged and transparent,
 * and Update shrinks it until the scale reaches 1, so the scale itself tells whether a drop is
 * running. SlideOff starts a coroutine that moves, spins and fades the ball and then reports back;
 * _Slide holds its id, so a new number can stop it.
 */
#include "cards/CalledBallController.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace tb {

// Subtracting 1 keeps the last number of a column in it: 15 gives 14 / 15 = 0, 16 gives 1, 75
// gives 4.
int CalledBallController::ColumnOf(int number) { return std::clamp((number - 1) / 15, 0, 4); }

// Must run before anything here moves or reparents the ball, or later drops would start from the
// wrong place.
void CalledBallController::EnsureInit() {
  if (_Init) return;
  _Init = true;
  Image = GetComponent<engine::Image>();
  OriginalPosition = transform().localPosition();
}

void CalledBallController::Start() {
  // Hidden until the first number; a number given before the first frame keeps it shown.
  if (_Init) return;
  EnsureInit();
  gameObject().SetActive(false);
}

void CalledBallController::SetAlpha(float alpha) {
  if (engine::Image* img = Image.Get()) {
    engine::Color c = img->color();
    c.a = alpha;
    img->SetColor(c);
  }
  // The number fades with its ball.
  if (engine::Text* t = NumberText.Get()) {
    engine::Color c = t->color();
    // The ball rests at alpha 0.75, which the number shows as fully opaque; 0.375 gives 0.5.
    c.a = std::clamp(alpha / 0.75f, 0.0f, 1.0f);
    t->SetColor(c);
  }
}

float CalledBallController::Alpha() const {
  const engine::Image* img = Image.Get();
  return img ? img->color().a : 0.0f;
}

void CalledBallController::SetNumber(int number) {
  EnsureInit();
  if (_Slide != 0) {
    StopCoroutine(_Slide);
    _Slide = 0;
    // The stopped sequence can no longer set this itself, and its OnFinished is not called here.
    Available = true;
  }
  const auto& bg = Backgrounds[static_cast<size_t>(ColumnOf(number))];
  if (engine::Image* img = Image.Get(); img && bg) img->SetSprite(bg);
  if (engine::Text* t = NumberText.Get()) t->text = std::to_string(number);

  engine::Transform& tr = transform();
  if (engine::GameObject* top = TopPlaceholder.Get()) tr.SetParent(&top->transform(), false);
  tr.SetLocalPosition(OriginalPosition);
  tr.SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  tr.SetLocalScale(engine::Vec3(kDropScale));
  if (engine::Image* img = Image.Get()) img->SetColor(engine::Color(0, 0, 0, 0));
  if (engine::Text* t = NumberText.Get()) {
    engine::Color c = t->color();
    c.a = 0.0f;
    t->SetColor(c);
  }
  gameObject().SetActive(true);
  if (engine::GameObject* iris = Iris.Get()) iris->SetActive(false);
}

void CalledBallController::Update() {
  engine::Transform& tr = transform();
  float scale = tr.localScale().x;
  if (scale <= 1.0f) return;
  scale -= kShrinkSpeed * engine::Time::deltaTime();
  if (scale <= 1.0f) {
    scale = 1.0f;
    if (engine::GameObject* settled = SettledPlaceholder.Get()) {
      tr.SetParent(&settled->transform(), true);
    }
    if (engine::GameObject* iris = Iris.Get()) iris->SetActive(true);
  }
  tr.SetLocalScale(engine::Vec3(scale));
  // Scale 4 gives alpha 0 and scale 1 gives 0.75, so the ball fades in over the 0.3 s of the drop.
  if (engine::Image* img = Image.Get()) img->SetColor(engine::Color(1, 1, 1, 1.0f - 0.25f * scale));
  if (engine::Text* t = NumberText.Get()) {
    engine::Color c = t->color();
    c.a = std::clamp((1.0f - 0.25f * scale) / 0.75f, 0.0f, 1.0f);
    t->SetColor(c);
  }
}

void CalledBallController::SlideOff(std::function<void()> OnFinished) {
  EnsureInit();
  Available = false;
  if (_Slide != 0) StopCoroutine(_Slide);
  _Slide = 0;
  // A hidden ball has nothing to slide; its sequence could not run either.
  if (!gameObject().activeInHierarchy()) {
    Available = true;
    if (OnFinished) OnFinished();
    return;
  }
  _Slide = StartCoroutine(SlideOffSequence(std::move(OnFinished)));
}

engine::Coroutine CalledBallController::SlideOffSequence(std::function<void()> OnFinished) {
  engine::Transform& tr = transform();
  while (tr.localPosition().x < kSlideDistance) {
    const float dt = engine::Time::deltaTime();
    engine::Vec3 p = tr.localPosition();
    p.x += kSlideSpeed * dt;
    tr.SetLocalPosition(p);
    tr.Rotate(engine::Vec3(0.0f, 0.0f, kSpinSpeed * dt));
    co_await engine::NextFrame();
  }
  // The max lands on exactly 0, which ends the loop; with no image Alpha() is 0 and the fade is
  // skipped.
  while (Alpha() > 0.0f) {
    SetAlpha(std::max(0.0f, Alpha() - kFadeSpeed * engine::Time::deltaTime()));
    co_await engine::NextFrame();
  }
  // Released before the callback, so OnFinished may call SetNumber without it stopping the
  // sequence that is still running.
  _Slide = 0;
  Available = true;
  if (OnFinished) OnFinished();
}

}  // namespace tb
