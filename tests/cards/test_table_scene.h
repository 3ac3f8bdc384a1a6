#pragma once
// The card table as the game builds it (content templates, HUD letters, cannon, called ball,
// shadow card), on a headless engine. The round intro deals the table by seed on the first
// frame; its later decorations are stopped so that each test decorates the table itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "content/TableTemplates.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"

namespace tabletest {

using engine::GameObject;
using engine::Vec3;
using tb::GameCard;

inline Vec3 G(int x, int y) { return Vec3(static_cast<float>(x), static_cast<float>(y), 0); }

class TableScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tb_table_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    engine::DataDirectory::SetOverride(dir_);
    tb::GameCardsView::ResetRunTables();
  }
  void TearDown() override {
    engine::DataDirectory::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Builds the table; with deal, the intro deals `cards` cards on the first frame.
  void Build(int cards, uint64_t seed = 99, bool deal = true) {
    engine::Random::InitState(seed);
    canvas = tb::content::MakeCanvas("UICanvas");
    cam = GameObject::Create("Main Camera");
    cam->AddComponent<engine::Camera>();
    gc = cam->AddComponent<tb::GameController>();
    view = cam->AddComponent<tb::GameCardsView>();
    tb::content::BuildCardTable(*cam, *gc, *view, *canvas);
    tb::RoundIntroState::CardCount = cards;
    if (deal) {
      engine.RunFrames(1);      // controller start: the intro deals the table
      gc->StopAllCoroutines();  // no decorations, no "ready, go"
    }
  }

  tb::GamePlayState& Play() {
    gc->GetStateManager().ChangeState("GamePlay");
    tb::GamePlayState* play = gc->GetGamePlayState();
    EXPECT_NE(play, nullptr);
    return *play;
  }

  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  GameCard& Card(int i) { return *view->GetCard(i); }
  tb::RoundData& Tally() { return tb::Rarevu::Instance().RoundData(); }

  // Fills a card and awards its blackout (in play), as a tap on the full card does.
  void FinishCard(GameCard& card) {
    card.SetBlackoutMode();
    card.DaubAllAvailableNumbers(true);
    ASSERT_EQ(card.CardMode, GameCard::eCardMode::Full);
    card.AwardBlackoutBingo();
    ASSERT_EQ(card.CardMode, GameCard::eCardMode::Finished);
  }

  engine::Engine engine;
  GameObject* canvas = nullptr;
  GameObject* cam = nullptr;
  tb::GameController* gc = nullptr;
  tb::GameCardsView* view = nullptr;

 private:
  std::filesystem::path dir_;
};

}  // namespace tabletest
