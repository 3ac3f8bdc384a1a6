#pragma once
// SettingsPanel: the options panel shown over a screen or a paused round.

#include <functional>
#include <utility>

#include "engine/Behaviour.h"
#include "round/PausePanel.h"

namespace tb {

class SettingsPanel : public engine::Behaviour, public PausePanel {
 public:
  // Runs when the panel closes (the round resumes through it).
  std::function<void()> CloseCallback;

  void Show() override;
  void Close();
  void SetCloseCallback(std::function<void()> callback) override {
    CloseCallback = std::move(callback);
  }
};

}  // namespace tb
