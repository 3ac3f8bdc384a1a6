#pragma once
// BonusRoundState: the round state named "BonusRound".

#include <vector>

#include "engine/GameObject.h"
#include "round/State.h"

namespace tb {

class GameController;

class BonusRoundState : public State {
 public:
  BonusRoundState();

  // The bonus coins still on the table, in the order the table placed them.
  std::vector<engine::Handle<engine::GameObject>> Coins;
  void AddCoin(engine::GameObject* coin) { Coins.emplace_back(coin); }
  void RemoveCoin(engine::GameObject* coin) {
    std::erase(Coins, engine::Handle<engine::GameObject>(coin));
  }

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  // Round states are never paused through the machine (the machine's Paused flag is used).
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

  // Found on the scene's main camera on first use.
  GameController* GetGameController();

 private:
  GameController* gameController_ = nullptr;
};

}  // namespace tb
