#pragma once
// SettlementAutoPlayer: the --autoplay bot of the "RoundOver" scene. It answers every reward
// dialog one second after it opened, as a player would: it taps the skip button, and on a
// second-chance offer it taps buy when the credits cover the price (else no). The credit-bonus
// dialog has no buttons and closes by itself. Taps go through the scripted input driver.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class ScriptedInput;
}  // namespace engine

namespace tb {

class RoundOverController;

class SettlementAutoPlayer : public engine::Behaviour {
 public:
  static constexpr float kAnswerAfter = 1.0f;

  engine::Handle<RoundOverController> Controller;
  std::shared_ptr<engine::ScriptedInput> Input;

 protected:
  void Update() override;

 private:
  // The button the bot would press now; nullptr while no answerable dialog is open.
  engine::GameObject* ButtonToPress() const;
  void TapButton(engine::GameObject& button);

  float open_ = 0.0f;
  bool tapped_ = false;
};

}  // namespace tb
