#pragma once
// Reads a PNG's pixel size from its header (tests of the generated sheets).

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace tb::test {

// Width and height from the IHDR chunk (bytes 16..23, big-endian); false if not a PNG.
inline bool PngSize(const std::filesystem::path& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (head[0] != 0x89 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
  auto be32 = [&](int o) {
    return static_cast<int>((uint32_t{head[o]} << 24) | (uint32_t{head[o + 1]} << 16) |
                            (uint32_t{head[o + 2]} << 8) | uint32_t{head[o + 3]});
  };
  w = be32(16);
  h = be32(20);
  return true;
}

}  // namespace tb::test
