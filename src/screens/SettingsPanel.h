#pragma once
// SettingsPanel: the options panel shown over a screen or a paused round.

#include <functional>

#include "engine/Behaviour.h"

namespace tb {

class SettingsPanel : public engine::Behaviour {
 public:
  // Runs when the panel closes (the round resumes through it).
  std::function<void()> CloseCallback;

  void Show();
  void Close();
};

}  // namespace tb
