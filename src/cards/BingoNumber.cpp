/*
 * Turns a bingo number into a quad whose texture coordinates select one rectangle of the sheet.
 * SetNumber asks UVs for the rectangles of its prefix, takes the one at number - 1 and refills the
 * mesh from it. The rectangles sit in one table shared by all instances, filled from the
 * description file or by LoadUVs, and it holds a single prefix at a time.
 */
#include "cards/BingoNumber.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "util/TexturePackerData.h"

namespace tb {

namespace {

struct UVTable {
  bool read = false;
  std::string prefix;
  std::vector<engine::Rect> rects;
};

// Read once per run; the sheet does not change while the game runs.
UVTable& Table() {
  static UVTable table;
  return table;
}

// The whole field must be an integer once blanks and the CR of a Windows line end are trimmed: "
// 12" gives 12, while "12px" and "1.5" fail.
bool ParseInt(std::string_view field, int& out) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r')) {
    field.remove_suffix(1);
  }
  if (field.empty()) return false;
  const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && ptr == field.data() + field.size();
}

}  // namespace

// A line such as "Lvl01Digit_7;10;20;64;32" gives x 10, y 20, width 64, height 32. File order
// decides which number a rectangle serves, since names are matched by prefix only.
std::vector<engine::Rect> BingoNumber::ParseUVs(std::string_view text, std::string_view prefix) {
  std::vector<engine::Rect> rects;
  size_t start = 0;
  int lineNo = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    ++lineNo;
    start = end + 1;
    if (prefix.empty() || line.substr(0, prefix.size()) != prefix) continue;
    int values[4] = {0, 0, 0, 0};
    size_t pos = line.find(';');
    bool ok = pos != std::string_view::npos;
    for (int f = 0; ok && f < 4; ++f) {
      const size_t next = line.find(';', pos + 1);
      const std::string_view field =
          line.substr(pos + 1, (next == std::string_view::npos ? line.size() : next) - pos - 1);
      ok = ParseInt(field, values[f]);
      // The first three values need a semicolon after them; the fourth may end the line or be
      // followed by further fields, which are ignored.
      if (f < 3) {
        ok = ok && next != std::string_view::npos;
        pos = next;
      }
    }
    if (!ok) {
      engine::Log::Info("Number sheet line " + std::to_string(lineNo) +
                        " is not a sprite: " + std::string(line));
      continue;
    }
    rects.push_back({static_cast<float>(values[0]), static_cast<float>(values[1]),
                     static_cast<float>(values[2]), static_cast<float>(values[3])});
  }
  return rects;
}

void BingoNumber::LoadUVs(std::string_view text, std::string_view prefix) {
  UVTable& t = Table();
  t.read = true;
  t.prefix = std::string(prefix);
  t.rects = ParseUVs(text, prefix);
}

const std::vector<engine::Rect>& BingoNumber::UVs(std::string_view prefix) {
  UVTable& t = Table();
  if (!t.read || t.prefix != prefix) {
    // Marked read before the file is opened, so an unreadable sheet gives an empty list for this
    // prefix instead of a new attempt on each call.
    t.read = true;
    t.rects.clear();
    t.prefix = std::string(prefix);
    const auto path =
        TexturePackerData::DefaultContentDirectory() / (std::string(kDetailsResource) + ".txt");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      engine::Log::Info("Number sheet " + path.string() + " cannot be read");
    } else {
      std::stringstream ss;
      ss << in.rdbuf();
      t.rects = ParseUVs(ss.str(), prefix);
    }
  }
  return t.rects;
}

void BingoNumber::Start() { SetNumber(Number); }

void BingoNumber::SetNumber(int number) {
  const auto& rects = UVs(SpritePrefix);
  if (number < 1 || number > static_cast<int>(rects.size())) {
    engine::Log::Info("No sprite for bingo number " + std::to_string(number));
    return;
  }
  Number = number;
  const engine::Rect& r = rects[static_cast<size_t>(number - 1)];
  // The sheet size turns pixels into 0..1 coordinates: x 128 on a sheet 1024 wide gives 0.125.
  // Without a texture the divisor is 1.
  const float tw = Texture && Texture->width() > 0 ? static_cast<float>(Texture->width()) : 1.0f;
  const float th = Texture && Texture->height() > 0 ? static_cast<float>(Texture->height()) : 1.0f;
  const float hw = r.width * 0.5f;
  const float hh = r.height * 0.5f;

  if (!_Mesh) {
    _Mesh = std::make_shared<engine::Mesh>("bingo_number");
    _Mesh->SetDynamic(true);
  }
  // Corners run bottom left, top right, bottom right, top left around the centre; the UVs below
  // must keep this order.
  _Mesh->SetPositions({{-hw, -hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, hh, 0}});
  _Mesh->SetUVs({{r.x / tw, r.y / th},
                 {(r.x + r.width) / tw, (r.y + r.height) / th},
                 {(r.x + r.width) / tw, r.y / th},
                 {r.x / tw, (r.y + r.height) / th}});
  _Mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  // Both triangles share the 0-1 diagonal and wind the same way, facing -z like the normals.
  _Mesh->SetIndices({0, 1, 2, 0, 3, 1});

  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = gameObject().AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(_Mesh);
  if (Texture) renderer->material().SetMainTexture(Texture);
}

}  // namespace tb
