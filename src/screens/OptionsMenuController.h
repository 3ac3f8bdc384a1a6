#pragma once
// OptionsMenuController: the options panel of the front-end screens. Besides the three sound
// switches of the panel a paused round shows, it opens the full tutorial, the credits and a
// mail to support, and closes with Escape.

#include <string>

#include "engine/Object.h"
#include "screens/SettingsPanel.h"

namespace engine {
class GameObject;
}

namespace tb {

class OptionsMenuController : public SettingsPanel {
 public:
  // The full-screen switch; shown only where the platform has a full-screen mode.
  engine::Handle<engine::GameObject> FullscreenButton;
  // Where SupportPressed writes to.
  std::string SupportEmail = "support@tollivar-bingo.example";

  // Bound to the buttons; each plays the button sound.
  void TutorialPressed();
  void AboutPressed();
  void SupportPressed();

  bool IsShowing() const;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace tb
