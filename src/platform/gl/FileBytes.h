#pragma once
// A whole file read in one go (reading through stream iterators grows the vector a byte at a
// time: ~10 ms for the two UI fonts), and a whole file replaced in one go.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace engine::gl {

// The file's bytes; empty when it cannot be opened or read to its end, or is larger than
// `maxBytes` (a damaged cache file can claim any size; it is not worth the memory).
inline std::optional<std::vector<uint8_t>> ReadFileBytes(
    const std::filesystem::path& path, uintmax_t maxBytes = std::numeric_limits<uintmax_t>::max()) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<uintmax_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

// Puts `bytes` at `path` (its directory made when missing): written beside it under a name of
// this process and call, then renamed over it, so a reader sees the old file or the new one,
// never a part. False, with the reason in `error`, when it cannot; the old file is then left as
// it was and the aside copy removed.
bool WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        std::string* error = nullptr);

}  // namespace engine::gl
