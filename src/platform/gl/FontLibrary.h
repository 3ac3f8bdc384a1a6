#pragma once
// FontLibrary: the UI fonts (DejaVu Sans and DejaVu Sans Bold, at their usual path or found through
// fontconfig) and their atlases, baked on demand per pixel size and kept by (font, size). Least
// recently used atlases are dropped past a budget so a zooming text cannot fill memory.
//
// Baking a big size takes tens of milliseconds. With background bakes on, a size that is not
// baked yet is drawn from the nearest atlas of the same font (scaled) while a worker thread bakes
// it, so a text that pops or zooms never stalls a frame; off, Get bakes at once (pictures that
// must come out the same every run).

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::gl {

class FontAtlas;
class FontFace;
class GlyphRims;

// The two UI fonts read from disk: needs no GL, so it can be made on another thread while the
// window opens.
struct TextSize {
  bool bold = false;
  int pixelSize = 0;
  bool operator==(const TextSize&) const = default;
};

// The sizes a start drew, kept between starts as lines "regular 24" / "bold 18". Parse skips
// lines it cannot read, sizes out of the library's range and repeats, and keeps at most the
// library's atlas count.
std::string FormatTextSizes(const std::vector<TextSize>& sizes);
std::vector<TextSize> ParseTextSizes(std::string_view text);
// The sizes in the file at `path`; none when it is missing, unreadable or far larger than a
// file of the atlas count's lines.
std::vector<TextSize> ReadTextSizesFile(const std::filesystem::path& path);

struct FontFaces {
  FontFaces();
  ~FontFaces();
  FontFaces(FontFaces&&) noexcept;
  FontFaces& operator=(FontFaces&&) noexcept;
  std::shared_ptr<FontFace> regular;
  std::shared_ptr<FontFace> bold;  // the regular one when there is no bold
  std::string error;               // why there is no regular font
  // Atlases baked ahead (BakeSizes), taken over by the library.
  std::vector<std::pair<TextSize, std::unique_ptr<FontAtlas>>> baked;
  // Finds (at DejaVu's usual path, else through fontconfig, unless paths are given) and reads
  // the fonts.
  static FontFaces Load(const std::string& regularPath = {}, const std::string& boldPath = {});
  // Bakes these sizes now (no GL needed), so the first frames find them made. Only whole sets
  // (up to FontLibrary::kFullSetMaxPixelSize): a bigger size is baked with its texts' letters.
  void BakeSizes(const std::vector<TextSize>& sizes);
};

class FontLibrary {
 public:
  static constexpr int kMinPixelSize = 4;
  static constexpr int kMaxPixelSize = 256;
  static constexpr size_t kMaxAtlases = 48;
  // Above this size an atlas holds the letters of the texts drawn at it, not the whole set: a
  // few glyphs bake in a millisecond or two where the set took tens.
  static constexpr int kFullSetMaxPixelSize = 128;
  // Sizes above it are snapped (AtlasPixelSize), so a text that scales asks for a new one
  // every few frames.
  static constexpr int kSnappedMinPixelSize = 48;

  // Finds the fonts; `regularPath`/`boldPath` override the lookup (tests). A missing bold font
  // falls back to the regular one.
  explicit FontLibrary(std::string regularPath = {}, std::string boldPath = {});
  // Fonts read already.
  explicit FontLibrary(FontFaces faces);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // True when at least the regular font loaded.
  bool available() const { return regular_ != nullptr; }
  const std::string& error() const { return error_; }

  // The outline a text of `fontSize` will want of an atlas: `outlineWidth` in its units, round
  // the letters of `text`.
  struct RimWish {
    float outlineWidth = 0;
    float fontSize = 0;
    std::string_view text;
  };
  // The atlas for a font at a pixel size (clamped to the supported range); null without fonts.
  // A text (`rims->text`) whose size changes from the last frame is drawn from the nearest
  // larger atlas holding its letters (up to twice its size), scaled down, and bakes nothing;
  // at a big size with none, its letters are baked at the largest size, so the rest of the
  // change is drawn from it. A text at rest (first seen, or the same size two frames running)
  // gets its own size.
  // The pointer stays valid until a later Get evicts it (at most kMaxAtlases are kept, and the
  // ones used since the last BeginFrame are never evicted). A background bake also makes the
  // rims of `rims`, so the frame that first draws the new size makes none.
  const FontAtlas* Get(bool bold, int pixelSize, const RimWish* rims = nullptr);
  // A text that will soon be drawn at `pixelSize`.
  struct Ahead {
    bool bold = false;
    int pixelSize = 0;
    RimWish rims;
  };
  struct AheadBaked {
    const FontAtlas* atlas = nullptr;
    GlyphRims* rims = nullptr;  // none without an outline
  };
  // Bakes now what these texts will need: each size's letters (of all its texts in one bake; a
  // size baked whole already keeps its atlas) and each outline's rims, so the frames that draw
  // them at those sizes, changing or not, bake nothing. Sizes of whole sets (up to
  // kFullSetMaxPixelSize) are baked whole. `out`: the atlases and rims, to upload.
  void BakeAhead(std::span<const Ahead> texts, std::vector<AheadBaked>& out);
  // Marks the start of a frame for the eviction policy; takes in a finished background bake.
  void BeginFrame();
  void SetBackgroundBakes(bool on);
  bool backgroundBakes() const { return background_; }
  // Waits for a bake in flight and keeps its atlas.
  void FinishBakes();
  size_t atlasCount() const { return entries_.size(); }
  // The sizes baked so far, in the order they were made.
  std::vector<TextSize> BakedSizes() const;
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
  struct Bake {
    bool bold = false;
    int size = 0;
    std::future<std::unique_ptr<FontAtlas>> result;
  };
  struct Ask {
    bool bold = false;
    int size = 0;
    size_t letters = 0;  // hash of the text
    bool operator==(const Ask&) const = default;
  };
  const FontAtlas* Find(bool bold, int pixelSize);
  const FontAtlas* GetBig(bool bold, int pixelSize, std::string_view text);
  // Records the ask; true when the same text was asked at another size last frame, not this.
  bool Changing(bool bold, int pixelSize, std::string_view text);
  Entry* LargerHolding(bool bold, int pixelSize);
  // The atlas of exactly this size holding letters_, whole or not.
  Entry* Holding(bool bold, int pixelSize);
  const FontAtlas* BakeLettersAt(bool bold, int pixelSize);
  const FontAtlas* Nearest(bool bold, int pixelSize);
  const FontAtlas* Keep(bool bold, int pixelSize, std::unique_ptr<FontAtlas> atlas);
  void TakeBake(bool wait);

  std::vector<Entry> entries_;
  std::optional<Bake> bake_;
  bool background_ = false;
  std::vector<uint64_t> evicted_;
  uint64_t frame_ = 1;
  std::vector<Ask> asked_, askedBefore_;  // big sizes asked this frame and the last
  std::vector<char32_t> letters_;         // scratch of GetBig
  // Atlases re-baked with more letters this frame: quads laid out from them earlier still
  // read their glyphs until the frame ends.
  std::vector<std::unique_ptr<FontAtlas>> retired_;
  std::string error_;
};

}  // namespace engine::gl
