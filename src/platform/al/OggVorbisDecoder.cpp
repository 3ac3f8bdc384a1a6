/*
 * Turns a complete Ogg Vorbis stream in memory into an interleaved 16-bit AudioClip, using
 * stb_vorbis. The input is checked in stages: signature, size, stream headers, channel count,
 * sample rate, and finally the length while decoding. Each refusal goes through one helper that
 * stores the reason and yields the null clip. The file version only loads the bytes and adds the
 * path to any reason.
 */
#include "platform/al/OggVorbisDecoder.h"

#include <fstream>
#include <limits>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine::al {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

// Lets unique_ptr close the decoder on each return after a successful open, the refusals included.
struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

bool OggVorbisDecoder::LooksLikeOgg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' &&
         bytes[3] == 'S';
}

std::shared_ptr<AudioClip> OggVorbisDecoder::Decode(std::span<const uint8_t> bytes,
                                                    std::string name, std::string* error) {
  if (!LooksLikeOgg(bytes)) return Fail(error, "not an Ogg stream");
  // stb_vorbis takes the length as an int, so the size must fit one whatever kMaxFileBytes is set
  // to.
  if (bytes.size() > kMaxFileBytes ||
      bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Fail(error, "file too large");
  }
  int code = 0;
  std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr));
  if (!vorbis)
    return Fail(error, "not a Vorbis stream (decoder error " + std::to_string(code) + ")");
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels != 1 && info.channels != 2) {
    return Fail(error, "unsupported channel count " + std::to_string(info.channels));
  }
  if (info.sample_rate < 8000 || info.sample_rate > 192000) {
    return Fail(error, "unsupported sample rate " + std::to_string(info.sample_rate));
  }
  // Frames per channel, not samples: at 44100 Hz the 900 seconds allow 39,690,000 frames, whether
  // mono or stereo.
  const auto maxFrames = static_cast<size_t>(kMaxSeconds * info.sample_rate);
  const size_t channels = static_cast<size_t>(info.channels);

  std::vector<int16_t> samples;
  const unsigned int declared = stb_vorbis_stream_length_in_samples(vorbis.get());
  // The declared length is only a hint for the reservation. When it is zero or too large nothing
  // is reserved, and the loop below still enforces the limit.
  if (declared > 0 && declared <= maxFrames) samples.reserve(declared * channels);
  std::vector<short> chunk(4096 * channels);
  for (;;) {
    // The last argument counts shorts over all channels (8192 for stereo), while the result counts
    // frames per channel (up to 4096), hence the multiplication below.
    const int frames = stb_vorbis_get_samples_short_interleaved(
        vorbis.get(), info.channels, chunk.data(), static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    samples.insert(
        samples.end(), chunk.begin(),
        chunk.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(frames) * channels));
    // Checked after each chunk, so a stream that runs past the limit costs at most one chunk of
    // extra samples.
    if (samples.size() / channels > maxFrames) return Fail(error, "clip too long");
  }
  if (samples.empty()) return Fail(error, "no audio in the stream");
  return AudioClip::FromPcm(std::move(name), static_cast<int>(info.sample_rate), info.channels,
                            std::move(samples));
}

std::shared_ptr<AudioClip> OggVorbisDecoder::DecodeFile(const std::filesystem::path& path,
                                                        std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, path.string() + ": " + ec.message());
  if (size > kMaxFileBytes) return Fail(error, path.string() + ": file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return Fail(error, path.string() + ": cannot read");
  }
  std::string why;
  auto clip = Decode(bytes, path.stem().string(), &why);
  if (!clip) return Fail(error, path.string() + ": " + why);
  return clip;
}

}  // namespace engine::al
