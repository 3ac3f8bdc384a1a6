#pragma once
// Pixel files: a picture made at build time, stored as the RGBA8 rows a texture keeps (bottom row
// first) so the game reads it with no decoding. The header names the picture's size, a hash of
// what it was made from (the PNG it goes with, or the painting's recipe) and a hash of the
// pixels: a damaged, short or stale file is refused and the caller makes the picture itself.
// Header-only: the build-time generators write the same format without linking the engine.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::pixelfile {

inline constexpr char kMagic[8] = {'T', 'B', 'P', 'I', 'X', 'E', 'L', '1'};
inline constexpr size_t kHeaderSize = 32;  // magic, width, height, source hash, pixel hash

// A 64-bit hash of `size` bytes: four lanes of 8-byte words, so it runs at memory speed on a
// few megabytes (about a millisecond for a number sheet).
inline uint64_t Hash(const uint8_t* data, size_t size) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                      0x082EFA98EC4E6C89ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w = 0;
      std::memcpy(&w, data + i + static_cast<size_t>(k) * 8, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 29;
    }
  }
  uint64_t h = static_cast<uint64_t>(size) * kMul;
  for (int k = 0; k < 4; ++k) h = (h ^ lane[k]) * kMul + static_cast<uint64_t>(k);
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  h ^= h >> 31;
  h *= kMul;
  return h ^ (h >> 32);
}
inline uint64_t Hash(std::string_view bytes) {
  return Hash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

namespace detail {
inline void PutLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
inline uint64_t GetLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
}  // namespace detail

// The whole file for a `width` x `height` picture of `rgba` (width * height * 4 bytes).
inline std::string Encode(int width, int height, const uint8_t* rgba, uint64_t sourceHash) {
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::string out(kMagic, sizeof kMagic);
  detail::PutLE(out, static_cast<uint32_t>(width), 4);
  detail::PutLE(out, static_cast<uint32_t>(height), 4);
  detail::PutLE(out, sourceHash, 8);
  detail::PutLE(out, Hash(rgba, size), 8);
  out.append(reinterpret_cast<const char*>(rgba), size);
  return out;
}

namespace detail {
struct Mapping {
  void* address = nullptr;
  size_t length = 0;
  Mapping(void* a, size_t n) : address(a), length(n) {}
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() { munmap(address, length); }
};
}  // namespace detail

// The pixels of the file at `path`, mapped read-only, when it holds a `width` x `height` picture
// made from `sourceHash` whose pixels match their hash; otherwise null (no file, short, long,
// damaged, stale). The pointer keeps the mapping alive. Mapping instead of reading spares the
// zero-filled copy a read needs (a number sheet: ~5 -> ~1.5 ms). The build replaces these files by
// renaming, so a mapped file is never cut short under the game.
inline std::shared_ptr<const uint8_t> Map(const std::filesystem::path& path, int width, int height,
                                          uint64_t sourceHash) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // Without O_NONBLOCK a pipe in the file's place would hold the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     static_cast<uint64_t>(st.st_size) == kHeaderSize + size;
  void* address =
      whole ? ::mmap(nullptr, kHeaderSize + size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (address == MAP_FAILED) return nullptr;
  auto mapping = std::make_shared<detail::Mapping>(address, kHeaderSize + size);
  const auto* header = static_cast<const uint8_t*>(address);
  const uint8_t* pixels = header + kHeaderSize;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
      detail::GetLE(header + 8, 4) != static_cast<uint32_t>(width) ||
      detail::GetLE(header + 12, 4) != static_cast<uint32_t>(height) ||
      detail::GetLE(header + 16, 8) != sourceHash ||
      Hash(pixels, size) != detail::GetLE(header + 24, 8)) {
    return nullptr;
  }
  return std::shared_ptr<const uint8_t>(std::move(mapping), pixels);
}

// Map's pixels copied out: empty when Map refuses the file.
inline std::vector<uint8_t> Read(const std::filesystem::path& path, int width, int height,
                                 uint64_t sourceHash) {
  const std::shared_ptr<const uint8_t> mapped = Map(path, width, height, sourceHash);
  if (!mapped) return {};
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  return std::vector<uint8_t>(mapped.get(), mapped.get() + size);
}

}  // namespace engine::pixelfile
