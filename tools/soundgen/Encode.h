#pragma once
// Writing clips: 16-bit PCM WAV (voices, effects) and Ogg Vorbis through libvorbis (music).

#include <filesystem>
#include <string>

#include "Dsp.h"

namespace soundgen {

// Both return false with `*error` set when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& mono, int rate, std::string* error);
// Stereo Ogg Vorbis at a VBR quality (-0.1 .. 1.0). The stream's last granule position is the
// exact frame count, so a decoder gives back exactly the samples given (loops stay exact).
bool WriteOggVorbis(const std::filesystem::path& path, const Stereo& s, int rate, float quality,
                    std::string* error);

}  // namespace soundgen
