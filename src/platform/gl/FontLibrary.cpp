#include "platform/gl/FontLibrary.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontFace.h"

namespace engine::gl {
namespace {
constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kRegularFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::shared_ptr<FontFace> LoadFirst(const std::vector<std::string>& paths, std::string* error) {
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    if (auto face = FontFace::Load(path, error)) return face;
  }
  return nullptr;
}
}  // namespace

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath) {
  std::vector<std::string> regular{regularPath};
  if (regularPath.empty()) regular = {FontFace::FindFontFile(kFamily, false), kRegularFallback};
  std::vector<std::string> bold{boldPath};
  if (boldPath.empty()) bold = {FontFace::FindFontFile(kFamily, true), kBoldFallback};
  regular_ = LoadFirst(regular, &error_);
  std::string boldError;
  bold_ = LoadFirst(bold, &boldError);
  if (!regular_) {
    Log::Error("No UI font: " + error_);
  } else {
    error_.clear();
  }
  if (!bold_) bold_ = regular_;
}

FontLibrary::~FontLibrary() = default;

const FontAtlas* FontLibrary::Get(bool bold, int pixelSize) {
  if (!regular_) return nullptr;
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  for (Entry& e : entries_) {
    if (e.bold == bold && e.size == pixelSize) {
      e.lastUsed = frame_;
      return e.atlas.get();
    }
  }
  if (entries_.size() >= kMaxAtlases) {
    auto oldest =
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
    if (oldest != entries_.end() && oldest->lastUsed < frame_) {
      evicted_.push_back(oldest->atlas->serial());
      entries_.erase(oldest);
    }
  }
  std::unique_ptr<FontAtlas> atlas = (bold ? bold_ : regular_)->Bake(pixelSize);
  if (!atlas) return nullptr;
  Entry entry;
  entry.bold = bold;
  entry.size = pixelSize;
  entry.lastUsed = frame_;
  entry.atlas = std::move(atlas);
  entries_.push_back(std::move(entry));
  return entries_.back().atlas.get();
}

void FontLibrary::TakeEvicted(std::vector<uint64_t>& out) {
  out.insert(out.end(), evicted_.begin(), evicted_.end());
  evicted_.clear();
}

}  // namespace engine::gl
