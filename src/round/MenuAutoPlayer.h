#pragma once
// MenuAutoPlayer: the --autoplay bot of the main menu: one second after the menu opens it taps
// PLAY through the scripted input driver, the way a player starts the next round.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class ScriptedInput;
}  // namespace engine

namespace tb {

class MenuAutoPlayer : public engine::Behaviour {
 public:
  static constexpr float kPressAfter = 1.0f;

  engine::Handle<engine::GameObject> PlayButton;
  std::shared_ptr<engine::ScriptedInput> Input;

 protected:
  void Update() override;

 private:
  float waited_ = 0.0f;
};

}  // namespace tb
