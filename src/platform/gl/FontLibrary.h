#pragma once
// FontLibrary: the UI fonts (DejaVu Sans and DejaVu Sans Bold, found through fontconfig) and
// their atlases, baked on demand per pixel size and kept by (font, size). Least recently used
// atlases are dropped past a budget so a zooming text cannot fill memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::gl {

class FontAtlas;
class FontFace;

class FontLibrary {
 public:
  static constexpr int kMinPixelSize = 4;
  static constexpr int kMaxPixelSize = 256;
  static constexpr size_t kMaxAtlases = 48;

  // Finds the fonts; `regularPath`/`boldPath` override the lookup (tests). A missing bold font
  // falls back to the regular one.
  explicit FontLibrary(std::string regularPath = {}, std::string boldPath = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // True when at least the regular font loaded.
  bool available() const { return regular_ != nullptr; }
  const std::string& error() const { return error_; }

  // The atlas for a font at a pixel size (clamped to the supported range); null without fonts.
  // The pointer stays valid until a later Get evicts it (at most kMaxAtlases are kept, and the
  // ones used since the last BeginFrame are never evicted).
  const FontAtlas* Get(bool bold, int pixelSize);
  // Marks the start of a frame for the eviction policy.
  void BeginFrame() { ++frame_; }
  size_t atlasCount() const { return entries_.size(); }
  // Serials of atlases dropped since the last call (the renderer frees their textures).
  void TakeEvicted(std::vector<uint64_t>& out);

 private:
  struct Entry {
    bool bold = false;
    int size = 0;
    uint64_t lastUsed = 0;
    std::unique_ptr<FontAtlas> atlas;
  };
  std::shared_ptr<FontFace> regular_;
  std::shared_ptr<FontFace> bold_;
  std::vector<Entry> entries_;
  std::vector<uint64_t> evicted_;
  uint64_t frame_ = 1;
  std::string error_;
};

}  // namespace engine::gl
