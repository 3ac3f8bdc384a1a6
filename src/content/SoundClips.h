#pragma once
// The sound player's clip table, as the build made it: tools/soundgen writes every clip and a
// manifest (clips.txt: index, name, kind, file, frames, rate, channels) into one folder.

#include <filesystem>
#include <string>

namespace tb {
class AudioManager;
}

namespace tb::content {

// The folder of the generated clips.
std::filesystem::path DefaultSoundsDirectory();

// Fills `audio.AudioClips` from the manifest in `dir`: each clip knows its exact length and its
// file, which a sounding backend reads on the first play. Returns the number of clips; a
// missing or damaged manifest is logged and leaves the table as it was (the game stays silent).
int LoadSoundClips(AudioManager& audio,
                   const std::filesystem::path& dir = DefaultSoundsDirectory());

}  // namespace tb::content
