/*
 * Builds PNG files in memory and draws two kinds of picture from a seed. AvatarPng and PosterPng
 * hash the seed, take their colours from the hash's hex digits, paint an RGB buffer row by row and
 * hand it to EncodePng, so the same seed and size give the same pixels. EncodePng puts a filter
 * byte before each row, compresses the rows together with zlib and wraps the result in chunks. It
 * throws on a wrong pixel count or a failed compression.
 */
#include "server/Png.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "server/Crypto.h"

namespace tb::server {

namespace {

void Put32(std::string& out, uint32_t value) {
  // PNG stores integers with the high byte first. Shifting does that on any host: 300 becomes 00
  // 00 01 2C.
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

void Chunk(std::string& out, const char type[5], const std::string& data) {
  // The length counts the data alone, while the CRC covers type and data, which is why those two
  // are joined in body first.
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                         static_cast<uInt>(body.size()))));
}

struct Rgb {
  uint8_t r, g, b;
};

// Colours from the hash's bytes, kept away from black and white so the pattern shows.
Rgb ColourFrom(const std::string& hash, size_t at) {
  auto byte = [&](size_t i) {
    // Two hex digits make a byte. The position is even and wraps at 62, so it is at most 60 and
    // two digits always follow in the 64-digit hash. With at = 9 and i = 2 it reads digits 22 and
    // 23.
    return static_cast<uint8_t>(std::stoi(hash.substr((at + i) * 2 % 62, 2), nullptr, 16));
  };
  // Each channel lands in 60 to 219: a byte of 200 gives 60 + 40 = 100.
  return Rgb{static_cast<uint8_t>(60 + byte(0) % 160), static_cast<uint8_t>(60 + byte(1) % 160),
             static_cast<uint8_t>(60 + byte(2) % 160)};
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
  // The signs are tested first, because a negative size cast to size_t would turn into a huge
  // number.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    throw std::invalid_argument("EncodePng: pixel count does not match the size");
  }
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
               static_cast<size_t>(width) * 3);
  }
  // The worst-case size is reserved here. compress2 then overwrites packedSize with the real size,
  // to which the buffer is cut below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                6) != Z_OK) {
    throw std::runtime_error("EncodePng: compression failed");
  }
  packed.resize(packedSize);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, the first of which would otherwise end the string.
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  return out;
}

std::string AvatarPng(std::string_view seed, int width, int height) {
  const std::string hash = Sha256Hex(seed);
  const Rgb fg = ColourFrom(hash, 0);
  const Rgb bg{240, 240, 236};
  bool cells[5][5] = {};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 3; ++x) {
      const int bit = y * 3 + x;
      // Digits 0 to 5 made the colour, so the 15 cells read their bits from digits 6 to 9, four to
      // a digit. The cell x = 1, y = 2 is bit 7, which is bit 3 of digit 7.
      const bool on = (std::stoi(hash.substr(6 + bit / 4, 1), nullptr, 16) >> (bit % 4)) & 1;
      // Columns 3 and 4 copy columns 1 and 0, which makes the pattern symmetric; column 2 is its
      // own mirror.
      cells[y][x] = cells[y][4 - x] = on;
    }
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A one-eighth margin around the 5 × 5 grid.
      const double u = (x + 0.5) / width * 1.25 - 0.125, v = (y + 0.5) / height * 1.25 - 0.125;
      // Inside the grid u and v lie in 0 to 1, and the test runs before the lookup so that the
      // indices stay in 0 to 4. At width 100, x = 50 gives u = 0.50625 and so column 2.
      const bool inside = u >= 0 && u < 1 && v >= 0 && v < 1;
      const bool on = inside && cells[static_cast<int>(v * 5)][static_cast<int>(u * 5)];
      const Rgb c = on ? fg : bg;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return EncodePng(width, height, rgb);
}

std::string PosterPng(std::string_view seed, int width, int height) {
  const std::string hash = Sha256Hex(seed);
  // The offsets count bytes: one colour uses hash bytes 3 to 5 and the other 9 to 11, so they
  // share none.
  const Rgb a = ColourFrom(hash, 3), b = ColourFrom(hash, 9);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // x + y is constant along a diagonal, so the bands slant. At width 240 a band is 20 wide,
      // and x + y = 45 falls in band 2, an even one. The max keeps a width under 12 from dividing
      // by zero.
      const bool band = ((x + y) / std::max(1, width / 12)) % 2 == 0;
      Rgb c = band ? a : b;
      const int dx = x - width / 2, dy = y - height / 2;
      const int r = std::min(width, height) / 4;
      // A centred disc covers the bands, its radius a quarter of the shorter side. Comparing
      // squares avoids a square root per pixel.
      if (dx * dx + dy * dy < r * r) c = Rgb{250, 246, 230};
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return EncodePng(width, height, rgb);
}

}  // namespace tb::server
