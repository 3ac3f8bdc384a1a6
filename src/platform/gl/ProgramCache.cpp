/*
 * Turns a linked program's driver binary into a checked file image and back, and moves that image
 * to and from disk. Store runs Encode and writes the result to the path FileFor derives from the
 * key; Load reads the same path and hands the bytes to Decode. A read that fails any check gives
 * an empty result, so a caller sees a bad file just as it sees a missing one. Encode and Decode
 * must keep the same field order.
 */
#include "platform/gl/ProgramCache.h"

#include <cstdio>
#include <cstring>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "platform/gl/FileBytes.h"

namespace engine::gl {
namespace {

constexpr char kMagic[4] = {'T', 'B', 'P', 'B'};
// Far above any real program; a length beyond it is damage, not a binary.
constexpr uint32_t kMaxBinaryBytes = 64u << 20;

// Shifting instead of copying memory fixes the byte order whatever the host's: 1 becomes 01 00 00
// 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct ProgramFileReader {
  std::span<const uint8_t> data;
  size_t at = 0;
  // `at` never passes the end, so the subtraction cannot wrap, while `at + n` could for a huge
  // `n`. A failed take moves nothing.
  bool Take(size_t n, std::span<const uint8_t>& out) {
    if (data.size() - at < n) return false;
    out = data.subspan(at, n);
    at += n;
    return true;
  }
  bool U32(uint32_t& v) {
    std::span<const uint8_t> b;
    if (!Take(4, b)) return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
};

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::vector<uint8_t> ProgramCache::Encode(std::string_view key, const Binary& binary) {
  std::vector<uint8_t> out;
  // Six four-byte fields make the 24: magic, version, key length, format, binary length and CRC.
  out.reserve(24 + key.size() + binary.bytes.size());
  for (const char c : kMagic) out.push_back(static_cast<uint8_t>(c));
  PutU32(out, kLayoutVersion);
  PutU32(out, static_cast<uint32_t>(key.size()));
  out.insert(out.end(), key.begin(), key.end());
  PutU32(out, binary.format);
  PutU32(out, static_cast<uint32_t>(binary.bytes.size()));
  PutU32(out, Crc32(AsText(binary.bytes)));
  out.insert(out.end(), binary.bytes.begin(), binary.bytes.end());
  return out;
}

std::optional<ProgramCache::Binary> ProgramCache::Decode(std::string_view key,
                                                         std::span<const uint8_t> file) {
  ProgramFileReader r{file};
  std::span<const uint8_t> magic, storedKey, bytes;
  uint32_t version = 0, keyLength = 0, length = 0, crc = 0;
  Binary binary;
  if (!r.Take(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0) return std::nullopt;
  if (!r.U32(version) || version != kLayoutVersion) return std::nullopt;
  // Comparing the length first means the take below asks for no more than the caller's own key
  // size.
  if (!r.U32(keyLength) || keyLength != key.size()) return std::nullopt;
  if (!r.Take(keyLength, storedKey) || AsText(storedKey) != key) return std::nullopt;
  if (!r.U32(binary.format) || !r.U32(length) || !r.U32(crc)) return std::nullopt;
  if (length == 0 || length > kMaxBinaryBytes) return std::nullopt;
  // The binary must end exactly at the end of the file, so trailing bytes are refused as well as
  // missing ones.
  if (!r.Take(length, bytes) || r.at != file.size()) return std::nullopt;
  if (Crc32(AsText(bytes)) != crc) return std::nullopt;
  binary.bytes.assign(bytes.begin(), bytes.end());
  return binary;
}

// Two keys sharing a name would overwrite each other's file, but Decode compares the whole key, so
// neither gets the other's program.
std::filesystem::path ProgramCache::FileFor(std::string_view key) const {
  // FNV-1a names the file; the key inside it is what decides.
  uint64_t h = 1469598103934665603ull;
  for (const char c : key) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
  return directory_ / name;
}

std::optional<ProgramCache::Binary> ProgramCache::Load(std::string_view key) const {
  if (!enabled()) return std::nullopt;
  // The header and the key, then at most kMaxBinaryBytes of binary.
  const auto file = ReadFileBytes(FileFor(key), 24 + key.size() + kMaxBinaryBytes);
  if (!file) return std::nullopt;
  return Decode(key, *file);
}

bool ProgramCache::Store(std::string_view key, const Binary& binary) const {
  if (!enabled()) return false;
  std::string error;
  if (!WriteFileReplacing(FileFor(key), Encode(key, binary), &error)) {
    Log::Warning("Program cache: " + error);
    return false;
  }
  return true;
}

}  // namespace engine::gl
