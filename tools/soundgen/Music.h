#pragma once
// The music: a small sequencer writes each track's parts (melody, chords, bass, arpeggio, drums)
// from its key, tempo, progression and instruments, and renders them as one seamless loop.

#include <string>
#include <vector>

#include "Dsp.h"

namespace soundgen {

constexpr int kMusicRate = 44100;

// The names of the tracks this makes (the clips' constants).
std::vector<std::string> MusicNames();
// The track's loop, stereo at kMusicRate, normalised; empty when the name is unknown. The last
// sample runs on into the first: notes and reverb ringing past the end are folded into the start.
Stereo MakeMusic(const std::string& name);
// A text of everything that decides the track (for the build cache).
std::string MusicRecipeText(const std::string& name);

}  // namespace soundgen
