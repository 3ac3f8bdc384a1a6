#pragma once
// SettingsPanel: the options panel shown over a screen or a paused round. Its three switches
// (sound effects, music, voice) show the player record's state and flip it through the game
// root, which the sound player obeys at once.

#include <functional>
#include <string>
#include <utility>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "round/PausePanel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace tb {

class SettingsPanel : public engine::Behaviour, public PausePanel {
 public:
  // One switch's button: its image takes OnColor or OffColor, its caption "<Label> ON"/"OFF".
  struct Switch {
    engine::Handle<engine::Image> Image;
    engine::Handle<engine::Text> Caption;
    std::string Label;
  };
  Switch FxButton, MusicButton, VoiceButton;
  engine::Color OnColor{0.22f, 0.76f, 0.26f, 1.0f};
  engine::Color OffColor{0.45f, 0.45f, 0.50f, 1.0f};

  // Runs when the panel closes (the round resumes through it).
  std::function<void()> CloseCallback;

  void Show() override;
  void Close();
  void SetCloseCallback(std::function<void()> callback) override {
    CloseCallback = std::move(callback);
  }

  // Bound to the buttons: button sound, flip the switch, show its new state.
  void ToggleFXPressed();
  void ToggleMusicPressed();
  void ToggleVoicePressed();
  // Button sound, then Close.
  void ClosePressed();

  // Shows each switch as the record has it.
  void ShowSwitches();

 protected:
  void Start() override;
};

}  // namespace tb
