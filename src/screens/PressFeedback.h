#pragma once
// PressFeedback: a button that sinks a little while it is held down, so a press is felt before
// its release acts.

#include "engine/Behaviour.h"

namespace tb {

class PressFeedback : public engine::Behaviour {
 public:
  static constexpr float kPressedScale = 0.93f;

 protected:
  void LateUpdate() override;

 private:
  float scale_ = 1.0f;
};

}  // namespace tb
