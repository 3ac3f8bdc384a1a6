/*
 * Holds the baked atlases by weight and pixel size and answers each request with one that can draw
 * the text. Sizes up to kFullSetMaxPixelSize get the whole character set; above it, requests that
 * bring their text get an atlas of its letters only. While a size is changing or a background bake
 * is running, another atlas that is already held stands in. BeginFrame has to run once per frame:
 * it advances the counter that eviction compares, frees the atlases replaced in the last frame and
 * takes in a finished bake. Serials of dropped atlases and rims collect until TakeEvicted hands
 * them over, so their GPU copies can be released.
 */
#include "platform/gl/FontLibrary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include "engine/Log.h"
#include "platform/gl/FileBytes.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontFace.h"
#include "platform/gl/TextLayout.h"

namespace engine::gl {
namespace {
constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kRegularFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The given file, else DejaVu's own file where Debian and Ubuntu install it, else fontconfig's
// answer: asking fontconfig first read its whole configuration at every start (~13 ms of CPU).
std::shared_ptr<FontFace> LoadUiFont(const std::string& given, bool bold, std::string* error) {
  // A given path is tried alone: if it fails the result is null, not the default font.
  if (!given.empty()) return FontFace::Load(given, error);
  if (auto face = FontFace::Load(bold ? kBoldFallback : kRegularFallback, error)) return face;
  const std::string found = FontFace::FindFontFile(kFamily, bold);
  return found.empty() ? nullptr : FontFace::Load(found, error);
}
// The rims a text laid out on `atlas` will draw (its layout's k is the atlas's pixel size over
// the font size).
GlyphRims& MakeWishedRims(const FontAtlas& atlas, float outlineWidth, float fontSize,
                          std::string_view text) {
  // Scales the outline from text units to atlas pixels: a 64-pixel atlas at font size 16 gives k =
  // 4, so an outline of 2 asks for radius 8. fontSize must be above zero, which the callers check.
  const float k = static_cast<float>(atlas.pixelSize()) / fontSize;
  GlyphRims& rims = atlas.Rims(FontAtlas::RimRadiusOf(outlineWidth * k));
  std::vector<char32_t> codepoints;
  DecodeUtf8(text, codepoints);
  // Asking for a rim is what makes its pixels, so the work is done here and not at the first draw.
  // Repeated letters find theirs already made.
  for (const char32_t c : codepoints) rims.Glyph(atlas.Glyph(c));
  return rims;
}
}  // namespace

FontFaces FontFaces::Load(const std::string& regularPath, const std::string& boldPath) {
  FontFaces faces;
  faces.regular = LoadUiFont(regularPath, false, &faces.error);
  std::string boldError;
  faces.bold = LoadUiFont(boldPath, true, &boldError);
  // A failed first try may have left a message although a later path loaded, so it is cleared on
  // success.
  if (faces.regular) faces.error.clear();
  // With this, a loaded regular face means both weights are usable, which is why later code tests
  // only the regular one.
  if (!faces.bold) faces.bold = faces.regular;
  return faces;
}

// Writes one line per size, such as "bold 24", in the form ParseTextSizes reads back.
std::string FormatTextSizes(const std::vector<TextSize>& sizes) {
  std::string out;
  for (const TextSize& s : sizes) {
    out += (s.bold ? "bold " : "regular ") + std::to_string(s.pixelSize) + "\n";
  }
  return out;
}

std::vector<TextSize> ParseTextSizes(std::string_view text) {
  std::vector<TextSize> sizes;
  // The cap counts accepted sizes, not lines. A malformed line is skipped and reading goes on with
  // the next.
  while (!text.empty() && sizes.size() < FontLibrary::kMaxAtlases) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view weight = line.substr(0, space);
    const std::string_view number = line.substr(space + 1);
    if (weight != "bold" && weight != "regular") continue;
    int size = 0;
    const auto [rest, ec] = std::from_chars(number.data(), number.data() + number.size(), size);
    // The number must fill the rest of the line: "bold 24px" is rejected although from_chars reads
    // 24 from it.
    if (ec != std::errc() || rest != number.data() + number.size()) continue;
    if (size < FontLibrary::kMinPixelSize || size > FontLibrary::kMaxPixelSize) continue;
    const TextSize s{weight == "bold", size};
    if (std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
  }
  return sizes;
}

std::vector<TextSize> ReadTextSizesFile(const std::filesystem::path& path) {
  constexpr uintmax_t kMaxBytes = 64u << 10;
  const auto text = ReadFileBytes(path, kMaxBytes);
  // An unreadable file counts as an empty list, so the caller needs no separate error path.
  if (!text) return {};
  return ParseTextSizes(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

FontFaces::FontFaces() = default;
FontFaces::~FontFaces() = default;
FontFaces::FontFaces(FontFaces&&) noexcept = default;
FontFaces& FontFaces::operator=(FontFaces&&) noexcept = default;

void FontFaces::BakeSizes(const std::vector<TextSize>& sizes) {
  for (const TextSize& s : sizes) {
    if (!regular || baked.size() >= FontLibrary::kMaxAtlases) return;
    // Big sizes hold a few texts' letters, baked in a millisecond or two when those texts come;
    // the whole set there is a 4096-pixel atlas and tens of milliseconds.
    if (s.pixelSize < FontLibrary::kMinPixelSize ||
        s.pixelSize > FontLibrary::kFullSetMaxPixelSize) {
      continue;
    }
    const bool known =
        std::any_of(baked.begin(), baked.end(), [&s](const auto& b) { return b.first == s; });
    if (known) continue;
    // A failed bake leaves no entry, so the size is baked later if a text asks for it.
    if (auto atlas = (s.bold ? bold : regular)->Bake(s.pixelSize)) {
      baked.emplace_back(s, std::move(atlas));
    }
  }
}

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath)
    : FontLibrary(FontFaces::Load(regularPath, boldPath)) {}

FontLibrary::FontLibrary(FontFaces faces)
    : regular_(std::move(faces.regular)),
      bold_(std::move(faces.bold)),
      error_(std::move(faces.error)) {
  if (!regular_) Log::Error("No UI font: " + error_);
  // Takes over atlases baked before the library existed. Without a regular face they are dropped,
  // as Get would return null anyway.
  for (auto& [size, atlas] : faces.baked) {
    if (regular_ && !Find(size.bold, size.pixelSize))
      Keep(size.bold, size.pixelSize, std::move(atlas));
  }
}

std::vector<TextSize> FontLibrary::BakedSizes() const {
  std::vector<TextSize> sizes;
  for (const Entry& e : entries_) sizes.push_back({e.bold, e.size});
  return sizes;
}

// If a bake is still running, destroying its std::async future waits for the worker to finish.
FontLibrary::~FontLibrary() = default;

// Finds whole sets only, since a letters-only atlas cannot serve arbitrary text. A hit is marked
// as used this frame, which protects it from eviction in Keep.
const FontAtlas* FontLibrary::Find(bool bold, int pixelSize) {
  for (Entry& e : entries_) {
    if (e.bold == bold && e.size == pixelSize && !e.atlas->partial()) {
      e.lastUsed = frame_;
      return e.atlas.get();
    }
  }
  return nullptr;
}

const FontAtlas* FontLibrary::Nearest(bool bold, int pixelSize) {
  Entry* best = nullptr;
  // Larger sizes first: drawn smaller they stay sharp.
  auto worse = [pixelSize](const Entry& a, const Entry& b) {
    const bool aUp = a.size >= pixelSize, bUp = b.size >= pixelSize;
    // Any size at or above the wanted one beats any below it, and distance decides only within a
    // group: for 30, with 28, 40 and 60 held, 40 wins although 28 is nearer.
    if (aUp != bUp) return !aUp;
    return std::abs(a.size - pixelSize) > std::abs(b.size - pixelSize);
  };
  for (Entry& e : entries_) {
    // A few letters' atlas would draw any other text as '?'.
    if (e.bold == bold && !e.atlas->partial() && (!best || worse(*best, e))) best = &e;
  }
  if (!best) return nullptr;
  best->lastUsed = frame_;
  return best->atlas.get();
}

const FontAtlas* FontLibrary::Keep(bool bold, int pixelSize, std::unique_ptr<FontAtlas> atlas) {
  if (!atlas) return nullptr;
  if (entries_.size() >= kMaxAtlases) {
    auto oldest =
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
    // An atlas used this frame may already be in queued quads, so it is not dropped. If all were
    // used this frame, the list grows past kMaxAtlases instead.
    if (oldest != entries_.end() && oldest->lastUsed < frame_) {
      // The serials are read before the erase destroys the atlas, its rims included; afterwards
      // nothing could name their GPU copies.
      evicted_.push_back(oldest->atlas->serial());
      oldest->atlas->ForEachRimSerial([this](uint64_t serial) { evicted_.push_back(serial); });
      oldest->atlas->TakeRetiredRimSerials(evicted_);
      entries_.erase(oldest);
    }
  }
  if (Log::Enabled(LogLevel::Debug)) {
    Log::Debug("Font atlas baked: " + std::string(bold ? "bold " : "") + std::to_string(pixelSize) +
               " px, " + (atlas->partial() ? "its texts' letters" : "whole set") + " (frame " +
               std::to_string(frame_) + ")");
  }
  Entry entry;
  entry.bold = bold;
  entry.size = pixelSize;
  entry.lastUsed = frame_;
  entry.atlas = std::move(atlas);
  entries_.push_back(std::move(entry));
  // The atlas lives on the heap behind a unique_ptr, so this pointer stays good when entries move.
  // It ends with eviction in a later frame, or when the atlas is replaced and the next frame
  // begins.
  return entries_.back().atlas.get();
}

void FontLibrary::TakeBake(bool wait) {
  if (!bake_) return;
  // A zero wait only polls, so a bake in progress does not hold up the frame.
  if (!wait && bake_->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::unique_ptr<FontAtlas> atlas = bake_->result.get();
  const bool bold = bake_->bold;
  const int size = bake_->size;
  bake_.reset();
  // The same size may have been baked directly in the meantime, for example by BakeAhead; then the
  // worker's atlas is discarded.
  if (!Find(bold, size)) Keep(bold, size, std::move(atlas));
}

void FontLibrary::BeginFrame() {
  // The counter advances before TakeBake, whose Keep may evict: atlases last used in the previous
  // frame become candidates only once the number has moved on.
  ++frame_;
  // Atlases replaced during the last frame were kept alive for texts already laid out on them;
  // that frame is over.
  retired_.clear();
  // Last frame's requests become the ones Changing compares with, and the older list is emptied
  // for this frame.
  askedBefore_.swap(asked_);
  asked_.clear();
  TakeBake(false);
}

void FontLibrary::SetBackgroundBakes(bool on) {
  // Switching off first waits for the running bake, so no worker outlives the change.
  if (!on) TakeBake(true);
  background_ = on;
}

void FontLibrary::FinishBakes() { TakeBake(true); }

const FontAtlas* FontLibrary::Get(bool bold, int pixelSize, const RimWish* rims) {
  if (!regular_) return nullptr;
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  // Only a request that brings its text can be served by letters. A big size without text goes on
  // to the whole-set path below.
  if (pixelSize > kFullSetMaxPixelSize && rims && !rims->text.empty()) {
    return GetBig(bold, pixelSize, rims->text);
  }
  // Asked before the lookup: the next frame tells a size change from the first sight by it.
  const bool changing = pixelSize > kSnappedMinPixelSize && rims && !rims->text.empty() &&
                        Changing(bold, pixelSize, rims->text);
  if (const FontAtlas* atlas = Find(bold, pixelSize)) return atlas;
  if (changing) {
    letters_.clear();
    DecodeUtf8(rims->text, letters_);
    // While the size moves, a somewhat larger atlas drawn down saves baking a whole set for each
    // size passed through.
    if (Entry* larger = LargerHolding(bold, pixelSize)) {
      larger->lastUsed = frame_;
      return larger->atlas.get();
    }
  }
  const std::shared_ptr<FontFace>& face = bold ? bold_ : regular_;
  if (background_) {
    // With no whole set of this weight there is nothing to draw in the meantime, so the code falls
    // through and bakes at once.
    if (const FontAtlas* stand_in = Nearest(bold, pixelSize)) {
      // One bake at a time: a zoom asks for many sizes, the ones it settles on matter.
      if (!bake_) {
        std::shared_ptr<const FontFace> f = face;
        // The atlas is the worker's alone until it is taken, so its rims may be made there.
        const bool wished = rims && rims->outlineWidth > 0.0f && rims->fontSize > 0.0f;
        const float outline = wished ? rims->outlineWidth : 0.0f;
        const float fontSize = wished ? rims->fontSize : 0.0f;
        // The worker gets its own copy of the text, as the view may point to storage that is gone
        // before the bake ends. The shared pointer above keeps the face alive in the same way.
        std::string letters = wished ? std::string(rims->text) : std::string();
        bake_ = Bake{bold, pixelSize,
                     std::async(std::launch::async,
                                [f, pixelSize, outline, fontSize, letters = std::move(letters)] {
                                  std::unique_ptr<FontAtlas> atlas = f->Bake(pixelSize);
                                  if (atlas && outline > 0.0f) {
                                    MakeWishedRims(*atlas, outline, fontSize, letters);
                                  }
                                  return atlas;
                                })};
      }
      return stand_in;
    }
  }
  return Keep(bold, pixelSize, face->Bake(pixelSize));
}

// The smallest atlas above the wanted size that holds letters_, which the caller must have filled.
// For 100 it looks at sizes 101 to 200.
FontLibrary::Entry* FontLibrary::LargerHolding(bool bold, int pixelSize) {
  Entry* best = nullptr;
  for (Entry& e : entries_) {
    // Past twice the size, drawn down without mipmaps, the glyphs would shimmer.
    if (e.bold != bold || e.size <= pixelSize || e.size > 2 * pixelSize) continue;
    if (!e.atlas->HoldsAll(letters_)) continue;
    if (!best || e.size < best->size) best = &e;
  }
  return best;
}

// Accepts whole sets and letters-only atlases of exactly this size. It does not mark the entry as
// used; callers that go on to draw from it do so.
FontLibrary::Entry* FontLibrary::Holding(bool bold, int pixelSize) {
  for (Entry& e : entries_) {
    if (e.bold == bold && e.size == pixelSize && e.atlas->HoldsAll(letters_)) return &e;
  }
  return nullptr;
}

// Works in two passes: the first makes sure each weight and size has an atlas with the letters of
// all its texts, the second looks the atlases up and makes the rims. The pointers are collected
// only after all the baking, which may replace atlases.
void FontLibrary::BakeAhead(std::span<const Ahead> texts, std::vector<AheadBaked>& out) {
  out.clear();
  if (!regular_) return;
  auto sizeOf = [](const Ahead& a) {
    return std::clamp(a.pixelSize, kMinPixelSize, kMaxPixelSize);
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    const bool bold = texts[i].bold;
    const int size = sizeOf(texts[i]);
    // Small sizes are whole sets, shared by every text drawn at them: baked whole now, or the
    // first frame at the size bakes the set (tens of milliseconds).
    if (size <= kFullSetMaxPixelSize) {
      if (!Find(bold, size)) Keep(bold, size, (bold ? bold_ : regular_)->Bake(size));
      continue;
    }
    auto same = [&](const Ahead& a) { return a.bold == bold && sizeOf(a) == size; };
    // The first text of a weight and size gathers the letters for the whole group, so later
    // members are skipped here.
    if (std::any_of(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(i), same)) continue;
    letters_.clear();
    std::vector<char32_t> decoded;  // DecodeUtf8 replaces what it is given
    for (size_t j = i; j < texts.size(); ++j) {
      if (!same(texts[j])) continue;
      DecodeUtf8(texts[j].rims.text, decoded);
      letters_.insert(letters_.end(), decoded.begin(), decoded.end());
    }
    // Reduces the group to distinct letters: "SCORE" and "TIME" together leave eight, baked once
    // instead of as two atlases that replace each other.
    std::sort(letters_.begin(), letters_.end());
    letters_.erase(std::unique(letters_.begin(), letters_.end()), letters_.end());
    if (Entry* held = Holding(bold, size)) {
      held->lastUsed = frame_;
    } else {
      BakeLettersAt(bold, size);
    }
  }
  for (const Ahead& a : texts) {
    letters_.clear();
    DecodeUtf8(a.rims.text, letters_);
    const Entry* e = Holding(a.bold, sizeOf(a));
    // A text without an atlas is left out, so `out` can be shorter than `texts` and the two do not
    // match by index.
    if (!e) continue;
    AheadBaked baked{e->atlas.get(), nullptr};
    if (a.rims.outlineWidth > 0.0f && a.rims.fontSize > 0.0f) {
      baked.rims = &MakeWishedRims(*e->atlas, a.rims.outlineWidth, a.rims.fontSize, a.rims.text);
    }
    out.push_back(baked);
  }
}

const FontAtlas* FontLibrary::BakeLettersAt(bool bold, int pixelSize) {
  // The letters already held at this size stay: texts drawn earlier this frame read them.
  auto old = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.bold == bold && e.size == pixelSize && e.atlas->partial();
  });
  // A copy is extended, so letters_ still holds just what the caller asked for. Duplicates are
  // harmless, as BakeLetters removes them.
  std::vector<char32_t> letters = letters_;
  if (old != entries_.end()) {
    old->atlas->AppendLetters(letters);
    evicted_.push_back(old->atlas->serial());
    old->atlas->ForEachRimSerial([this](uint64_t serial) { evicted_.push_back(serial); });
    old->atlas->TakeRetiredRimSerials(evicted_);
    // The old atlas moves to retired_ and lives until the next BeginFrame. Its serials are
    // collected above, while the entry still owns it.
    retired_.push_back(std::move(old->atlas));
    entries_.erase(old);
  }
  const std::shared_ptr<FontFace>& face = bold ? bold_ : regular_;
  return Keep(bold, pixelSize, face->BakeLetters(pixelSize, letters));
}

// True when the same text and weight was asked for last frame, but not at this size. A text at 80,
// then 84, then 84 again gives false, true, false: first sight, moving, settled. Texts are
// compared by hash. The call also records the request, so it must be made even when the atlas is
// then found.
bool FontLibrary::Changing(bool bold, int pixelSize, std::string_view text) {
  const Ask ask{bold, pixelSize, std::hash<std::string_view>{}(text)};
  if (std::find(asked_.begin(), asked_.end(), ask) == asked_.end()) asked_.push_back(ask);
  if (std::find(askedBefore_.begin(), askedBefore_.end(), ask) != askedBefore_.end()) return false;
  return std::any_of(askedBefore_.begin(), askedBefore_.end(), [&ask](const Ask& a) {
    return a.bold == ask.bold && a.letters == ask.letters;
  });
}

const FontAtlas* FontLibrary::GetBig(bool bold, int pixelSize, std::string_view text) {
  letters_.clear();
  DecodeUtf8(text, letters_);
  // Evaluated before the lookup that may return early, so the request is on record for the next
  // frame either way.
  const bool changing = Changing(bold, pixelSize, text);
  if (Entry* own = Holding(bold, pixelSize)) {
    own->lastUsed = frame_;
    return own->atlas.get();
  }
  // A text seen for the first time or resting at its size gets a sharp atlas of its own.
  if (!changing) return BakeLettersAt(bold, pixelSize);
  if (Entry* larger = LargerHolding(bold, pixelSize)) {
    larger->lastUsed = frame_;
    return larger->atlas.get();
  }
  // A moving text with nothing larger to borrow is baked once at the top size; later sizes of at
  // least half of that find it through LargerHolding.
  return BakeLettersAt(bold, kMaxPixelSize);
}

void FontLibrary::TakeEvicted(std::vector<uint64_t>& out) {
  // Serials are appended and the list emptied, so each is handed over once. Atlases still held add
  // the rim sizes they have outgrown; dropped ones gave theirs up when they were removed.
  out.insert(out.end(), evicted_.begin(), evicted_.end());
  evicted_.clear();
  for (const Entry& e : entries_) e.atlas->TakeRetiredRimSerials(out);
}

}  // namespace engine::gl
