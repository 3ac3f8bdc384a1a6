#pragma once
// RoundSummaryScreen: the plain results screen after a round. It shows the round's tally and
// starts the next round after a short wait (or at once on the button). The full settlement of
// rewards replaces it later.

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

namespace tb {

class RoundSummaryScreen : public engine::Behaviour {
 public:
  // Seconds before the next round starts by itself.
  static constexpr float kWait = 5.0f;

  engine::Handle<engine::Text> SummaryText;
  // Starts the next round; the scene builder decides what that is.
  std::function<void()> NextRound;

  void StartNextRound();

 protected:
  void Start() override;

 private:
  bool started_ = false;
};

}  // namespace tb
