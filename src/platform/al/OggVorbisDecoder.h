#pragma once
// OggVorbisDecoder: Ogg Vorbis files (mono or stereo) into AudioClips of 16-bit PCM.
//
// Damaged or unsupported input is refused with a one-line reason; nothing is read outside the
// given bytes and the decoded size is capped.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/Audio.h"

namespace engine::al {

class OggVorbisDecoder {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;
  // Longest clip decoded (music tracks are a few minutes).
  static constexpr double kMaxSeconds = 15.0 * 60.0;

  // True when the bytes start like an Ogg stream ("OggS").
  static bool LooksLikeOgg(std::span<const uint8_t> bytes);
  // The clip, or nullptr with `*error` (when given) saying why.
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);
  // Reads and decodes a file; the clip is named after the file's stem.
  static std::shared_ptr<AudioClip> DecodeFile(const std::filesystem::path& path,
                                               std::string* error = nullptr);
};

}  // namespace engine::al
