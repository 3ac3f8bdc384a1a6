#pragma once
// CreditBonusIncreasedDialog: the larger free-credit bonus a level-up brought. No buttons; it
// shows the number for three seconds.

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class CreditBonusIncreasedDialog : public engine::Behaviour {
 public:
  static constexpr float kShowSeconds = 3.0f;

  bool Visible = false;
  engine::Handle<engine::GameObject> Window;
  engine::Handle<engine::Text> CreditsText;

  // Shows the player's current credit bonus (the value passed is not used) and closes after
  // three seconds.
  void SetCredits(int32_t ignored);

 private:
  engine::Coroutine CloseAfter3Seconds();
};

}  // namespace tb
