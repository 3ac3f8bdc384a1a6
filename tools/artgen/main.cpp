// tb_artgen: paints the pictures that are the same in every run at build time.
//
//   tb_artgen --out DIR
//
// Writes DIR/NAME.pixels for every picture of the painted book (content/PaintedArt.h), each
// through a temporary file so a failed run leaves no half file.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "content/PaintedArt.h"
#include "engine/PixelFile.h"

namespace {

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::cerr << "usage: tb_artgen --out DIR\n";
      return 2;
    }
  }
  if (out.empty()) {
    std::cerr << "usage: tb_artgen --out DIR\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const auto& picture : tb::content::painted::Book()) {
    const std::vector<uint8_t> px = picture.paint();
    const std::string bytes =
        engine::pixelfile::Encode(picture.width, picture.height, px.data(), picture.recipe);
    if (!WriteFileAtomically(out / tb::content::painted::FileName(picture), bytes)) {
      std::cerr << "tb_artgen: cannot write " << (out / picture.name).string() << ".pixels\n";
      return 1;
    }
  }
  return 0;
}
