#pragma once
// A minimal "Game" scene for the card tests: the main camera with the controller and the table,
// a card template with every scene field the card uses, and the effect templates the card asks
// the controller for. The round intro deals the table by seed on the first frame; its later
// decorations are stopped so each test decorates the cards itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/CardChecker.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Prefab.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"

namespace cardtest {

using engine::GameObject;
using engine::Vec3;
using tb::GameCard;

inline std::shared_ptr<engine::Material> NamedMaterial(const std::string& name) {
  auto m = std::make_shared<engine::Material>("Unlit", name);
  return m;
}

// Renderer objects the card shows and hides (edges), hidden like the template has them.
inline engine::MeshRenderer* MakeRendererChild(GameObject& parent, const char* name,
                                               bool active = true) {
  GameObject* o = GameObject::Create(name, &parent.transform());
  auto* r = o->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(),
                                                  NamedMaterial(std::string(name) + "_mat"));
  o->SetActive(active);
  return r;
}

inline engine::Text* MakeTextChild(GameObject& parent, const char* name) {
  GameObject* o = GameObject::Create(name, &parent.transform());
  auto* t = o->AddComponent<engine::Text>();
  t->worldSpace = true;
  o->SetActive(false);
  return t;
}

inline engine::Prefab CardPrefab() {
  return engine::Prefab::FromCode("card", [](GameObject& root) {
    root.SetTag("Card");
    root.AddComponent<engine::BoxCollider>(Vec3(300, 300, 10));
    auto* card = root.AddComponent<GameCard>();
    for (int i = 0; i < 7; ++i)
      card->DaubMaterials.push_back(NamedMaterial("daub" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) {
      card->BingoTextMaterials.push_back(NamedMaterial("bingotext" + std::to_string(i)));
    }
    card->BingoColours = {engine::Color(1, 0, 0, 1), engine::Color(0, 1, 0, 1),
                          engine::Color(0, 0, 1, 1), engine::Color(1, 1, 0, 1),
                          engine::Color(1, 0.5f, 0, 1)};
    card->NumbersMaterial = NamedMaterial("numbers");
    card->FireNumbersMaterial = NamedMaterial("firenumbers");
    card->BlackoutTextMaterial = NamedMaterial("blackouttext");
    card->BlackoutWhiteTextMaterial = NamedMaterial("blackoutwhite");
    card->BingoReadyText = MakeTextChild(root, "bingo_ready");
    card->BlackoutReadyText = MakeTextChild(root, "blackout_ready");
    GameObject* normal = GameObject::Create("normal", &root.transform());
    GameObject* fire = GameObject::Create("fire", &root.transform());
    fire->SetActive(false);
    card->NormalCard = normal;
    card->FireCard = fire;
    card->CardFront = MakeRendererChild(*normal, "front");
    card->CardBack = MakeRendererChild(*normal, "back");
    card->CardFrontTextures = {std::make_shared<engine::Texture>(2, 2),
                               std::make_shared<engine::Texture>(2, 2)};
    card->CardBackTextures = {std::make_shared<engine::Texture>(2, 2),
                              std::make_shared<engine::Texture>(2, 2)};
    card->CardEdge = MakeRendererChild(*normal, "edge");
    card->FireCardEdge = MakeRendererChild(*fire, "fire_edge");
    GameObject* hint = GameObject::Create("hint", &root.transform());
    hint->SetActive(false);
    card->DaubHint = hint;
    card->NumbersBatch =
        GameObject::Create("numbers", &root.transform())->AddComponent<tb::QuadBatch>();
    card->DecalsBatch =
        GameObject::Create("decals", &root.transform())->AddComponent<tb::QuadBatch>();
  });
}

inline engine::Prefab SimplePrefab(const char* name) {
  return engine::Prefab::FromCode(name, [](GameObject&) {});
}

// A daub mark: the renderer is on the first child, as the card expects.
inline engine::Prefab DaubPrefab() {
  return engine::Prefab::FromCode("daubmark", [](GameObject& root) {
    GameObject* mesh = GameObject::Create("mesh", &root.transform());
    mesh->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(), NamedMaterial("template"));
  });
}

inline engine::Prefab RiserPrefab(const char* name) {
  return engine::Prefab::FromCode(name, [](GameObject& root) {
    root.AddComponent<engine::Text>()->worldSpace = true;
    root.AddComponent<tb::RiserController>();
  });
}

class CardScene : public ::testing::Test {
 protected:
  // Deals `cards` cards with `seed`; the play state is not entered yet.
  void Deal(int cards, uint64_t seed = 1234) {
    engine::Random::InitState(seed);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition(Vec3(0, 0, -20));
    view = cam->AddComponent<tb::GameCardsView>();
    gc = cam->AddComponent<tb::GameController>();
    view->CardPrefab = CardPrefab();
    gc->DaubPrefab = DaubPrefab();
    gc->DaubAnimPrefab = SimplePrefab("daub_anim");
    gc->CoinDaubAnimPrefab = SimplePrefab("coin_daub");
    gc->ChestDaubAnimPrefab = SimplePrefab("chest_daub");
    gc->StarDaubAnimPrefab = SimplePrefab("star_daub");
    gc->XPPrefab = RiserPrefab("xp_riser");
    gc->CoinsPrefab = RiserPrefab("coins_riser");
    gc->CoinSpillAnimPrefab = SimplePrefab("coin_spill");
    gc->ChestDropAnimPrefab = SimplePrefab("chest_drop");
    gc->StarDropAnimPrefab = SimplePrefab("star_drop");
    gc->BlackoutBingoAnimPrefab = SimplePrefab("blackout_anim");
    gc->FireDaubAnimPrefab = SimplePrefab("fire_daub");
    gc->InstantBingoStarPrefab = SimplePrefab("instant_bingo_star");
    gc->InstantBlackoutStarPrefab = SimplePrefab("instant_blackout_star");
    GameObject* bingoText = GameObject::Create("BingoText");
    bingoText->SetActive(false);
    gc->BingoText = bingoText;
    clock = GameObject::Create("clock")->AddComponent<engine::Text>();
    gc->GameTimeLeftText = clock;
    tb::RoundIntroState::CardCount = cards;
    engine.RunFrames(1);      // controller start: the intro deals the table
    gc->StopAllCoroutines();  // no decorations, no "ready, go"
  }

  // Enters play (the first ball is called).
  tb::GamePlayState& Play() {
    gc->GetStateManager().ChangeState("GamePlay");
    tb::GamePlayState* play = gc->GetGamePlayState();
    EXPECT_NE(play, nullptr);
    return *play;
  }

  GameCard& Card(int i) { return *view->GetCard(i); }
  tb::RoundData& Tally() { return tb::Rarevu::Instance().RoundData(); }

  // Daubs a square in play order through the table (as a hit does).
  void Hit(GameCard& card, int x, int y, bool award_xp = true) {
    view->DaubCard(&card, Vec3(static_cast<float>(x), static_cast<float>(y), 0), award_xp);
  }

  engine::Engine engine;
  tb::GameController* gc = nullptr;
  tb::GameCardsView* view = nullptr;
  engine::Text* clock = nullptr;
};

}  // namespace cardtest
