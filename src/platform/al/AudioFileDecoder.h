#pragma once
// AudioFileDecoder: a sound file of either kind the game ships (WAV or Ogg Vorbis) into an
// AudioClip, chosen by the file's first bytes rather than its name.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/Audio.h"

namespace engine::al {

class AudioFileDecoder {
 public:
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);
  static std::shared_ptr<AudioClip> DecodeFile(const std::filesystem::path& path,
                                               std::string* error = nullptr);
};

}  // namespace engine::al
