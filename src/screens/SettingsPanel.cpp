/*
 * Draws three sound switches from the root's settings and flips them on a press. The root holds
 * the state, so showing the panel reads all three again, while a toggle redraws just its own
 * switch from the value the root's toggle returns. Closing hides the panel before it runs the
 * close callback.
 */
#include "screens/SettingsPanel.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/ScreenActions.h"

namespace tb {

namespace {
using ui::ButtonSound;

void ShowSwitch(SettingsPanel::Switch& s, bool on, const engine::Color& onColor,
                const engine::Color& offColor) {
  if (engine::Image* image = s.Image.Get()) image->SetColor(on ? onColor : offColor);
  if (engine::Text* caption = s.Caption.Get()) caption->text = s.Label + (on ? " ON" : " OFF");
}

}  // namespace

void SettingsPanel::Start() { ShowSwitches(); }

void SettingsPanel::Show() {
  gameObject().SetActive(true);
  ShowSwitches();
}

void SettingsPanel::Close() {
  gameObject().SetActive(false);
  // Calling an empty std::function would throw, so a panel without a callback just closes.
  if (CloseCallback) CloseCallback();
}

void SettingsPanel::ShowSwitches() {
  const Rarevu& root = Rarevu::Instance();
  ShowSwitch(FxButton, root.IsAudioOn(), OnColor, OffColor);
  ShowSwitch(MusicButton, root.IsMusicOn(), OnColor, OffColor);
  ShowSwitch(VoiceButton, root.IsVoiceOn(), OnColor, OffColor);
}

void SettingsPanel::ToggleFXPressed() {
  // The click is requested before the setting flips, so it goes out under the old setting.
  ButtonSound();
  ShowSwitch(FxButton, Rarevu::Instance().ToggleAudio(), OnColor, OffColor);
}

void SettingsPanel::ToggleMusicPressed() {
  ButtonSound();
  ShowSwitch(MusicButton, Rarevu::Instance().ToggleMusic(), OnColor, OffColor);
}

void SettingsPanel::ToggleVoicePressed() {
  ButtonSound();
  ShowSwitch(VoiceButton, Rarevu::Instance().ToggleVoice(), OnColor, OffColor);
}

void SettingsPanel::ClosePressed() {
  ButtonSound();
  Close();
}

}  // namespace tb
