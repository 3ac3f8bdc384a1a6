#pragma once
// WavDecoder: RIFF/WAVE files of 16-bit PCM (mono or stereo) into AudioClips, and back.
//
// Anything else (other sample formats, truncated or inconsistent chunks) is refused with a
// one-line reason; the decoder never reads outside the given bytes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class WavDecoder {
 public:
  // Largest file DecodeFile reads.
  static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

  // The clip, or nullptr with `*error` (when given) saying why.
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);
  // Reads and decodes a file; the clip is named after the file's stem.
  static std::shared_ptr<AudioClip> DecodeFile(const std::filesystem::path& path,
                                               std::string* error = nullptr);
  // A canonical 44-byte-header WAV of the clip's samples (the build-time sound generators and
  // tests write clips with it). A clip without samples gives an empty vector.
  static std::vector<uint8_t> Encode(const AudioClip& clip);
};

}  // namespace engine
