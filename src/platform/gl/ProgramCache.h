#pragma once
// ProgramCache: linked GL programs kept on disk as the driver's own binaries, so a start skips
// the GLSL compiler. A file holds the key it was made for (the driver's vendor, renderer and
// version, and both sources) and a CRC of the binary: a file for another driver or other
// sources, a damaged or cut-off file, or one the driver refuses is ignored and the program is
// compiled as usual (and the file made again).
//
//   ProgramCache cache(dataDir / "cache" / "programs");
//   program.Build(vertex, fragment, gles, &error, &cache);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

class ProgramCache {
 public:
  struct Binary {
    uint32_t format = 0;  // the driver's binary format enum
    std::vector<uint8_t> bytes;
    bool operator==(const Binary&) const = default;
  };

  // An empty directory caches nothing. The directory is made on the first Store.
  explicit ProgramCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

  bool enabled() const { return !directory_.empty(); }
  // The stored binary for `key`, if its file is whole and made for exactly that key.
  std::optional<Binary> Load(std::string_view key) const;
  // Replaces the file for `key` (written aside and renamed, so a crash leaves no half file).
  // False, logged, when it cannot be written: only the caching is lost.
  bool Store(std::string_view key, const Binary& binary) const;
  std::filesystem::path FileFor(std::string_view key) const;

  // The file's bytes, and back. Little-endian: "TBPB", u32 layout version, u32 key length, key,
  // u32 format, u32 binary length, u32 CRC-32 of the binary, binary. Decode is empty for a file
  // made for another key, of another layout, damaged or with bytes missing or left over.
  static std::vector<uint8_t> Encode(std::string_view key, const Binary& binary);
  static std::optional<Binary> Decode(std::string_view key, std::span<const uint8_t> file);

  static constexpr uint32_t kLayoutVersion = 1;

 private:
  std::filesystem::path directory_;
};

}  // namespace engine::gl
