/*
 * Converts between an in-memory RIFF/WAVE image and an AudioClip. Decode walks the chunk list
 * once, gathering the format fields and a view of the sample bytes, and builds samples only after
 * both were found, so the two chunks may come in either order. DecodeFile adds the disk step and
 * puts the path in front of Decode's reason. Refusals go through Fail, while Encode answers with
 * an empty vector. The byte helpers check no bounds, so a caller must prove the range before
 * reading.
 */
#include "engine/WavDecoder.h"

#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 384000;

// Little-endian, as RIFF stores numbers: the bytes 44 AC (hex) give 0xAC44, which is 44100.
uint16_t ReadU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// A chunk id fit for a log line (damaged files put anything there).
std::string TagText(std::span<const uint8_t> b, size_t at) {
  std::string s;
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t c = b[at + i];
    s.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return s;
}

// Returns null so that a caller can record the reason and leave in one statement.
std::shared_ptr<AudioClip> Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return nullptr;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::shared_ptr<AudioClip> WavDecoder::Decode(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error) {
  // The length test must stay first: it keeps both Tag calls inside the buffer.
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) {
    return Fail(error, "not a RIFF/WAVE file");
  }
  // Writers get the RIFF size wrong often enough; the chunks themselves are checked instead.
  bool haveFormat = false;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  std::span<const uint8_t> data;
  bool haveData = false;
  size_t at = 12;
  // Fewer than 8 bytes left over cannot hold a chunk header and are ignored.
  while (at + 8 <= bytes.size()) {
    const uint32_t size = ReadU32(bytes, at + 4);
    const size_t body = at + 8;
    // Compared by subtraction because body + size could wrap where size_t has 32 bits; the loop
    // condition keeps body within the buffer.
    if (size > bytes.size() - body) {
      return Fail(error, "chunk '" + TagText(bytes, at) + "' runs past the end of the file");
    }
    if (Tag(bytes, at, "fmt ")) {
      // The fields read below end at offset 16 of the chunk body.
      if (size < 16) return Fail(error, "format chunk too short");
      uint16_t format = ReadU16(bytes, body);
      channels = ReadU16(bytes, body + 2);
      sampleRate = ReadU32(bytes, body + 4);
      const uint16_t blockAlign = ReadU16(bytes, body + 12);
      const uint16_t bits = ReadU16(bytes, body + 14);
      if (format == kFormatExtensible) {
        // The first two bytes of the sub-format GUID carry the plain format code.
        if (size < 40) return Fail(error, "extensible format chunk too short");
        format = ReadU16(bytes, body + 24);
      }
      if (format != kFormatPcm)
        return Fail(error, "not PCM (format " + std::to_string(format) + ")");
      if (bits != 16)
        return Fail(error, "unsupported sample size: " + std::to_string(bits) + " bits");
      if (channels != 1 && channels != 2) {
        return Fail(error, "unsupported channel count: " + std::to_string(channels));
      }
      // The upper limit also lets the rate be cast to int later without loss.
      if (sampleRate == 0 || sampleRate > kMaxSampleRate) {
        return Fail(error, "bad sample rate: " + std::to_string(sampleRate));
      }
      if (blockAlign != channels * 2) return Fail(error, "inconsistent block alignment");
      haveFormat = true;
    } else if (Tag(bytes, at, "data")) {
      // A view into the caller's bytes, not a copy; a later data chunk replaces an earlier one.
      data = bytes.subspan(body, size);
      haveData = true;
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1u);
  }
  if (!haveFormat) return Fail(error, "no format chunk");
  if (!haveData) return Fail(error, "no data chunk");

  const size_t frameBytes = size_t{channels} * 2;
  // Division drops an incomplete last frame: 10 bytes of stereo give 2 frames, and the last 2
  // bytes are unused. The channel check above rules out a zero divisor.
  const size_t frames = data.size() / frameBytes;
  std::vector<int16_t> samples(frames * channels);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(ReadU16(data, i * 2));
  }
  if (error) error->clear();
  return AudioClip::FromPcm(std::move(name), static_cast<int>(sampleRate), channels,
                            std::move(samples));
}

std::shared_ptr<AudioClip> WavDecoder::DecodeFile(const std::filesystem::path& path,
                                                  std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, "cannot read " + path.string() + ": " + ec.message());
  // Tested before the buffer is allocated, so the limit also bounds memory use.
  if (size > kMaxFileBytes) return Fail(error, path.string() + " is too large");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that yields fewer bytes than its reported size fails here; an empty one passes and is
  // refused by Decode.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return Fail(error, "cannot read " + path.string());
  }
  std::string reason;
  auto clip = Decode(bytes, path.stem().string(), &reason);
  if (!clip) return Fail(error, path.string() + ": " + reason);
  if (error) error->clear();
  return clip;
}

std::vector<uint8_t> WavDecoder::Encode(const AudioClip& clip) {
  if (!clip.hasSamples() || (clip.channels != 1 && clip.channels != 2)) return {};
  const uint32_t dataBytes = static_cast<uint32_t>(clip.frameCount() * clip.channels * 2);
  const auto channels = static_cast<uint32_t>(clip.channels);
  const auto rate = static_cast<uint32_t>(clip.sampleRate);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts everything after this field: 4 for the WAVE tag, 24 for the format chunk, 8 for the
  // data header, then the samples. 100 stereo frames make 400 data bytes and the value 436.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kFormatPcm);
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * channels * 2);
  PutU16(out, channels * 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  // Two bytes per sample keep the data size even, so no padding byte follows.
  for (size_t i = 0; i < dataBytes / 2; ++i) PutU16(out, static_cast<uint16_t>(clip.samples[i]));
  return out;
}

}  // namespace engine
