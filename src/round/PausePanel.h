#pragma once
// PausePanel: the panel a paused round shows (the options panel of the screens above).

#include <functional>

namespace tb {

class PausePanel {
 public:
  virtual ~PausePanel() = default;

  virtual void Show() = 0;
  // Runs when the panel closes; the round resumes through it.
  virtual void SetCloseCallback(std::function<void()> callback) = 0;
};

}  // namespace tb
