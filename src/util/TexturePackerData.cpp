/*
 * Turns a sprite sheet's description text into a list of named pixel rectangles and looks them up
 * by name. Load checks the name and the size on disk, reads the whole file and passes it to
 * LoadText, which runs the stateless Parse and stores the outcome. The sprite list is replaced
 * only after a parse without errors, so a failed load changes nothing but the error text and its
 * line. Look-ups scan the list in file order.
 */
#include "util/TexturePackerData.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

namespace tb {
namespace {

constexpr std::uintmax_t kMaxDescriptionBytes = 16u * 1024u * 1024u;

// No '\n' here, because Parse has already split on it. '\r' lets files with CRLF line ends work:
// it is trimmed off a closing height, and a line holding nothing else is skipped.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The whole trimmed field must be a number: " 128 " gives 128, while "12.5" stops at the dot and
// is refused, as are "+5" and values too large for int.
bool ParseInt(std::string_view field, int& out) {
  const std::string_view s = Trim(field);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

std::string Quote(std::string_view s) {
  constexpr size_t kMax = 40;
  std::string q = "\"";
  q.append(s.substr(0, kMax));
  if (s.size() > kMax) q += "...";
  q += '"';
  return q;
}

}  // namespace

TexturePackerData::ParseResult TexturePackerData::Parse(std::string_view text) {
  static constexpr const char* kFieldNames[] = {"name", "x", "y", "width", "height"};
  ParseResult result;
  int lineNumber = 0;
  size_t start = 0;
  // With <=, a text ending in '\n' yields one last empty line, which is skipped; after the final
  // line start is size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;

    if (line.empty() || IsSpace(line.front()) || line.front() == '#') continue;

    std::string_view fields[5];
    int count = 0;
    size_t fieldStart = 0;
    // Stops after the height, so further fields are never looked at; a shorter line breaks out
    // with the number of fields it has.
    while (count < 5) {
      const size_t semi = line.find(';', fieldStart);
      if (semi == std::string_view::npos) {
        fields[count++] = line.substr(fieldStart);
        break;
      }
      fields[count++] = line.substr(fieldStart, semi - fieldStart);
      fieldStart = semi + 1;
    }
    if (count < 5) {
      result.Line = lineNumber;
      result.Error = "expected 5 fields (name;x;y;width;height), found " + std::to_string(count) +
                     " in " + Quote(line);
      result.Sprites.clear();
      return result;
    }

    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
      // Field 0 is the name, so values[i] comes from fields[i + 1]. For "a;1;z;3;4" the error says
      // field 2 (y).
      if (!ParseInt(fields[i + 1], values[i])) {
        result.Line = lineNumber;
        result.Error = std::string("field ") + std::to_string(i + 1) + " (" + kFieldNames[i + 1] +
                       ") is not an integer: " + Quote(fields[i + 1]);
        result.Sprites.clear();
        return result;
      }
    }
    TPSprite sprite;
    // The name is stored untrimmed, so look-ups must match its spaces too.
    sprite.Name = std::string(fields[0]);
    sprite.Rect = engine::Rect{static_cast<float>(values[0]), static_cast<float>(values[1]),
                               static_cast<float>(values[2]), static_cast<float>(values[3])};
    result.Sprites.push_back(std::move(sprite));
  }
  return result;
}

bool TexturePackerData::LoadText(std::string_view text, std::string_view sourceName) {
  ParseResult parsed = Parse(text);
  if (!parsed.ok()) {
    _LastErrorLine = parsed.Line;
    _LastError = std::string(sourceName) + ":" + std::to_string(parsed.Line) + ": " + parsed.Error;
    engine::Log::Error("Sprite sheet " + _LastError);
    return false;
  }
  _Sprites = std::move(parsed.Sprites);
  _LastError.clear();
  _LastErrorLine = 0;
  return true;
}

bool TexturePackerData::Load(std::string_view resourceName) {
  return Load(resourceName, DefaultContentDirectory());
}

bool TexturePackerData::Load(std::string_view resourceName, const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / (std::string(resourceName) + ".txt");
  auto fail = [&](const std::string& why) {
    _LastErrorLine = 0;
    _LastError = path.string() + ": " + why;
    engine::Log::Error("Sprite sheet " + _LastError);
    return false;
  };
  // The name comes from code, but keep it a plain file name all the same.
  if (resourceName.empty() || resourceName.find('/') != std::string_view::npos ||
      resourceName.find('\\') != std::string_view::npos || resourceName == "." ||
      resourceName == "..") {
    return fail("not a resource name");
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read (" + ec.message() + ")");
  if (size > kMaxDescriptionBytes) return fail("too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return fail("read error");
  // An empty file parses without error and so replaces the current sprites with none.
  return LoadText(buffer.str(), path.string());
}

std::optional<TPSprite> TexturePackerData::Find(std::string_view name) const {
  const int i = FindIndexOf(name);
  if (i < 0) return std::nullopt;
  return _Sprites[static_cast<size_t>(i)];
}

int TexturePackerData::FindIndexOf(std::string_view name) const {
  for (size_t i = 0; i < _Sprites.size(); ++i) {
    if (_Sprites[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

std::filesystem::path TexturePackerData::DefaultContentDirectory() {
#ifdef TB_CONTENT_DIR
  return std::filesystem::path(TB_CONTENT_DIR);
#else
  return std::filesystem::path("content");
#endif
}

}  // namespace tb
