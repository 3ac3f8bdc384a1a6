/*
 * Sniffs the first bytes of a sound and hands them to the Ogg Vorbis or the WAV decoder. The file
 * path version reads the whole file into memory, then goes through the same sniffing, so the
 * extension plays no part. Failures come back as nullptr with a reason.
 */
#include "platform/al/AudioFileDecoder.h"

#include <fstream>
#include <vector>

#include "engine/WavDecoder.h"
#include "platform/al/OggVorbisDecoder.h"

namespace engine::al {
namespace {

bool LooksLikeWav(std::span<const uint8_t> b) {
  // Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file, so they are not
  // compared.
  return b.size() >= 12 && b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F' &&
         b[8] == 'W' && b[9] == 'A' && b[10] == 'V' && b[11] == 'E';
}

}  // namespace

std::shared_ptr<AudioClip> AudioFileDecoder::Decode(std::span<const uint8_t> bytes,
                                                    std::string name, std::string* error) {
  if (OggVorbisDecoder::LooksLikeOgg(bytes)) {
    return OggVorbisDecoder::Decode(bytes, std::move(name), error);
  }
  if (LooksLikeWav(bytes)) return WavDecoder::Decode(bytes, std::move(name), error);
  if (error) *error = "neither WAV nor Ogg Vorbis";
  return nullptr;
}

std::shared_ptr<AudioClip> AudioFileDecoder::DecodeFile(const std::filesystem::path& path,
                                                        std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The format is unknown until the bytes are read, so the larger of the two limits applies here.
  const std::uintmax_t limit = std::max(OggVorbisDecoder::kMaxFileBytes, WavDecoder::kMaxFileBytes);
  if (ec || size > limit) {
    if (error) *error = path.string() + (ec ? ": " + ec.message() : ": file too large");
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    if (error) *error = path.string() + ": cannot read";
    return nullptr;
  }
  // Collected locally so the path can be put in front, even when the caller passed no `error`.
  std::string why;
  auto clip = Decode(bytes, path.stem().string(), &why);
  if (!clip && error) *error = path.string() + ": " + why;
  return clip;
}

}  // namespace engine::al
