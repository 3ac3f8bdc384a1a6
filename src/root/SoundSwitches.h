#pragma once
// SoundSwitches: the player record's three sound switches as the root pushes them to whoever
// plays sound. The sound player lives above the root, so the root only knows this listener.

namespace tb {

struct SoundSwitches {
  bool MusicOn = true;
  bool VoiceOn = true;
  bool AudioOn = true;  // sound effects

  bool operator==(const SoundSwitches&) const = default;
};

class SoundSwitchListener {
 public:
  virtual ~SoundSwitchListener() = default;

  enum class eChange { Loaded, Music, Voice, Audio };

  // Called when the listener is set, after every load of the record and after each toggle;
  // `change` names the switch that was flipped.
  virtual void OnSoundSwitches(const SoundSwitches& switches, eChange change) = 0;
};

}  // namespace tb
