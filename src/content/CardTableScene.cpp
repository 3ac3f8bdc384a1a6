/*
 * Sets up a card table that a timed script plays instead of a round. BuildCardTableScene creates
 * the light, backdrop, canvas and camera, puts the controller, the view and the showcase on the
 * camera object, and lets BuildCardTable connect the first two. The showcase's coroutine then
 * deals, decorates and daubs through the view. The scenes are registered as functions, so nothing
 * is built until one of them is called.
 */
#include "content/CardTableScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cards/CalledBallController.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/Scenes.h"
#include "content/TableTemplates.h"
#include "content/UIBuilder.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/RoundIntroState.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Runs the table's deal and decorations on a quick beat, then daubs a few squares.
class CardTableShowcase : public engine::Behaviour {
 public:
  engine::Handle<GameCardsView> View;
  engine::Handle<GameController> Controller;
  int Cards = 5;

 protected:
  void Start() override { StartCoroutine(Run()); }

 private:
  // The view is fetched from its handle again after each wait, because the table may be gone by
  // the time the coroutine resumes; a raw pointer kept across a wait could dangle.
  engine::Coroutine Run() {
    GameCardsView* view = View.Get();
    if (!view) co_return;
    view->SpawnCards(Cards);
    if (GameController* gc = Controller.Get(); gc && gc->CalledBall) {
      // The called ball shows the number on square (1, 3) of card 0, the same square the hint at
      // the end points to. The script leaves that square undaubed on card 0, so ball and hint
      // agree.
      if (const GameCard* first = view->GetCard(0))
        gc->CalledBall->SetNumber(first->At(1, 3).Number);
    }
    co_await engine::WaitForSeconds(0.3f);
    // Always show the shadow card here, whatever the run tables say.
    GameCardsView::ShadowCardRG[static_cast<size_t>(GameCardsView::ShadowCardRGIndex)] = 1;
    if ((view = View.Get())) view->SpawnShadowCard(false);
    co_await engine::WaitForSeconds(0.3f);
    if ((view = View.Get())) view->SpawnBonusLetters();
    co_await engine::WaitForSeconds(1.3f);
    if ((view = View.Get())) {
      view->SpawnCoins();
      view->SpawnChests();
      view->SpawnStars();
    }
    co_await engine::WaitForSeconds(0.4f);
    view = View.Get();
    if (!view) co_return;
    // Card 0: a few daubs and a bingo ready on its top row.
    if (GameCard* card = view->GetCard(0)) {
      // Squares already marked are skipped, so none of the row is daubed twice.
      for (int x = 0; x < 5; ++x) {
        if (!card->IsDaubed(x, 0)) view->DaubCard(card, Vec3(static_cast<float>(x), 0, 0), false);
      }
      if (!card->IsDaubed(3, 3)) view->DaubCard(card, Vec3(3, 3, 0), false);
    }
    // The others: a handful of random daubs.
    for (int i = 1; i < view->GetCardCount(); ++i) {
      GameCard* card = view->GetCard(i);
      if (!card) continue;
      for (int k = 0; k < 4; ++k) {
        // An empty result means the card has no square left to offer, and the daub is skipped.
        if (auto sq = card->GetRandomDaubIndex()) view->DaubCard(card, *sq, false);
      }
    }
    // The last card of a big table is full and waits for its blackout to be claimed.
    if (view->GetCardCount() >= 5) {
      // This card already had its four random daubs in the loop above; the loop below takes
      // whatever squares remain until none is returned. Tables of fewer than five cards have no
      // full card.
      if (GameCard* card = view->GetCard(view->GetCardCount() - 1)) {
        card->SetBlackoutMode();
        while (auto sq = card->GetRandomDaubIndex()) view->DaubCard(card, *sq, false);
      }
    }
    if (GameController* gc = Controller.Get(); gc && gc->CalledBall) {
      if (GameCard* card = view->GetCard(0)) card->ShowDaubHint(card->At(1, 3).Number);
    }
  }
};

// A sunburst backdrop behind the table.
std::shared_ptr<engine::Texture> BackdropTexture() {
  return art::Paint(
      256, 144,
      [](float u, float v) {
        // The factor 1.78 matches the 16:9 picture, so the glow is round rather than oval; its
        // centre sits above the middle, at v = 0.62.
        const float x = (u - 0.5f) * 1.78f, y = v - 0.62f;
        const float a = std::atan2(y, x);
        const float r = std::sqrt(x * x + y * y);
        // Sixteen rays per turn, each swinging between 0 and 1. The multiplier must be a whole
        // number, or a seam would show where atan2 jumps from pi to -pi.
        const float rays = 0.5f + 0.5f * std::cos(a * 16.0f);
        const Color deep(0.10f, 0.04f, 0.30f, 1.0f);
        const Color glow(0.55f, 0.12f, 0.62f, 1.0f);
        // The deep colour is reached at r of about 0.71, where r * 1.4 passes 1.
        Color c = art::Mix(glow, deep, std::min(1.0f, r * 1.4f));
        // The rays are strongest at the centre, at most 0.35 of the lighter shade, and fade out at
        // r = 1.
        c = art::Mix(c, art::Shade(c, 1.25f), rays * 0.35f * (1.0f - std::min(1.0f, r)));
        return c;
      },
      "backdrop");
}

}  // namespace

void BuildCardTableScene(eRoom room, int cards) {
  // Has to come first: it creates the Rarevu object when there is none, and the next line needs
  // its instance.
  CreatePersistentObjects();
  Rarevu::Instance().CurrentRoom = room;
  engine::BuildScope scope;

  GameObject* light = GameObject::Create("Light");
  light->transform().SetLocalEulerAngles(Vec3(40.0f, -25.0f, 0.0f));
  auto* sun = light->AddComponent<engine::DirectionalLight>();
  sun->ambientColor = Color(0.55f, 0.5f, 0.65f, 1.0f);

  GameObject* backdrop = GameObject::Create("Backdrop");
  backdrop->transform().SetLocalPosition(Vec3(0.0f, 0.5f, 9.0f));
  auto bdMat = art::Unlit(Color::White());
  bdMat->SetMainTexture(BackdropTexture());
  // 36 by 20.25 has the same 16:9 shape as the 256 by 144 texture, so the picture is not
  // stretched.
  backdrop->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(Vec2(36.0f, 20.25f)),
                                               bdMat);

  GameObject* canvas = MakeCanvas("UICanvas", 0);
  GameObject* camera = GameObject::Create("Main Camera");
  camera->AddComponent<engine::Camera>();
  auto* controller = camera->AddComponent<GameController>();
  // No round runs here: the controller only lends the table its templates and HUD.
  controller->SetEnabled(false);
  auto* view = camera->AddComponent<GameCardsView>();
  BuildCardTable(*camera, *controller, *view, *canvas);

  MakeText("Title", &canvas->transform(), "CARD TABLE  " + std::to_string(cards) + " CARDS",
           Vec2(-700, -510), Vec2(500, 50), 32.0f, palette::kCream, engine::TextAnchor::MiddleLeft,
           true);

  auto* show = camera->AddComponent<CardTableShowcase>();
  show->View = view;
  show->Controller = controller;
  // Counts outside the range move to the nearer end: 12 deals 10 cards, 0 deals one.
  show->Cards = std::clamp(cards, 1, 10);
}

void RegisterCardTableScenes() {
  engine::SceneManager::Register("CardTable", [] {
    // Room and card count are read when the scene is built, not when it is registered, so later
    // changes count. Without a Rarevu instance the room is SunnyDay.
    const eRoom room = Rarevu::TryInstance() ? Rarevu::TryInstance()->CurrentRoom : eRoom::SunnyDay;
    BuildCardTableScene(room, RoundIntroState::CardCount);
  });
  for (int n : {3, 5, 10}) {
    // The count is captured by value because n is gone once the loop ends. These scenes also set
    // the current room to SunnyDay, which a later "CardTable" then picks up.
    engine::SceneManager::Register("CardTable" + std::to_string(n),
                                   [n] { BuildCardTableScene(eRoom::SunnyDay, n); });
  }
}

}  // namespace tb::content
