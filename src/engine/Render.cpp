/*
 * Holds the CPU side of what gets drawn: mesh geometry, texture pixels, sprites, materials, and
 * the components that place meshes and lights in the scene. A texture may start as a maker
 * function that runs later, on demand, within a time budget or on several threads; its bytes then
 * sit in a buffer of its own or in a shared read-only one that is copied before the first write.
 * Texture and material setters raise a version number when content changes. Renderers and lights
 * enter the engine's registry when attached and leave it when detached.
 */
#include "engine/Render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <numbers>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

// ---- Mesh --------------------------------------------------------------------------------------

void Mesh::SetPositions(std::vector<Vec3> p) {
  positions_ = std::move(p);
  Touch();
}
void Mesh::SetNormals(std::vector<Vec3> n) {
  normals_ = std::move(n);
  Touch();
}
void Mesh::SetUVs(std::vector<Vec2> uv) {
  uvs_ = std::move(uv);
  Touch();
}
void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  Touch();
}
void Mesh::SetIndices(std::vector<uint32_t> i) {
  indices_ = std::move(i);
  Touch();
}
void Mesh::Clear() {
  // Clearing a vector keeps its capacity, so a mesh refilled with as many vertices allocates
  // nothing.
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  Touch();
}

void Mesh::AssignPositions(std::span<const Vec3> p) {
  // Copies into the storage the mesh already has, where SetPositions replaces it; this suits
  // geometry that is rewritten often.
  positions_.assign(p.begin(), p.end());
  Touch();
}
void Mesh::AssignUVs(std::span<const Vec2> uv) {
  uvs_.assign(uv.begin(), uv.end());
  Touch();
}
void Mesh::AssignIndices(std::span<const int> i) {
  indices_.resize(i.size());
  // A negative index wraps to a huge unsigned value, which RecalculateNormals then skips as out of
  // range.
  std::transform(i.begin(), i.end(), indices_.begin(),
                 [](int v) { return static_cast<uint32_t>(v); });
  Touch();
}

// Gives each vertex the normalized sum of the normals of the triangles that use it. Vertices that
// share a position but not an index stay separate, so hard edges survive.
void Mesh::RecalculateNormals() {
  std::vector<Vec3>& n = normals_;  // in the array's own room
  n.assign(positions_.size(), Vec3(0.0f));
  const size_t count = positions_.size();
  // One or two indices left over at the end form no triangle and are ignored.
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    if (a >= count || b >= count || c >= count) continue;
    // Left-handed with clockwise front faces seen from the viewer: cross(b-a, c-a) faces them.
    const Vec3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    // The cross product is added unnormalized: its length is twice the triangle's area, so larger
    // faces pull the normal harder. For a (0,0,0), b (0,1,0) and c (1,0,0) it is (0,0,-1), towards
    // a viewer at -z.
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vec3& v : n) {
    const float len = glm::length(v);
    // A vertex that no triangle uses, or whose faces cancel out, has length zero; it gets a fixed
    // normal instead of a division by zero.
    v = len > 0.0f ? v / len : Vec3(0.0f, 0.0f, -1.0f);
  }
  Touch();
}

Bounds Mesh::bounds() const {
  // Nothing is cached: each call walks all positions, and a mesh without any gives a default
  // Bounds.
  if (positions_.empty()) return {};
  Vec3 lo = positions_[0], hi = positions_[0];
  for (const Vec3& p : positions_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

namespace {
// Appends a quad a-b-c-d (counter-clockwise seen from the side `normal` points to) as two
// triangles wound clockwise for that viewer, which is the front face in a left-handed view.
void AddQuad(std::vector<Vec3>& pos, std::vector<Vec3>& nrm, std::vector<Vec2>& uv,
             std::vector<uint32_t>& idx, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
             const Vec3& normal) {
  // Taken before the insert, so it is the index of corner a.
  const auto base = static_cast<uint32_t>(pos.size());
  pos.insert(pos.end(), {a, b, c, d});
  nrm.insert(nrm.end(), {normal, normal, normal, normal});
  uv.insert(uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
  // With base 0 this gives triangles 0-2-1 and 0-3-2, which share the diagonal a-c.
  idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}
}  // namespace

std::shared_ptr<Mesh> Mesh::CreateQuad(Vec2 size) {
  auto m = std::make_shared<Mesh>("Quad");
  const Vec2 h = size * 0.5f;
  std::vector<Vec3> pos;
  std::vector<Vec3> nrm;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  // Seen from -z (the camera side), x right and y up.
  AddQuad(pos, nrm, uv, idx, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0},
          {0, 0, -1});
  m->SetPositions(std::move(pos));
  m->SetNormals(std::move(nrm));
  m->SetUVs(std::move(uv));
  m->SetIndices(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateBox(Vec3 size) {
  auto m = std::make_shared<Mesh>("Box");
  const Vec3 h = size * 0.5f;
  std::vector<Vec3> pos;
  std::vector<Vec3> nrm;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  // Each face listed counter-clockwise as seen from outside (left-handed: viewer on the normal).
  AddQuad(pos, nrm, uv, idx, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z},
          {-h.x, h.y, -h.z}, {0, 0, -1});  // front (-z)
  AddQuad(pos, nrm, uv, idx, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z},
          {0, 0, 1});  // back (+z)
  AddQuad(pos, nrm, uv, idx, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z},
          {-h.x, h.y, h.z}, {-1, 0, 0});  // left
  AddQuad(pos, nrm, uv, idx, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z},
          {1, 0, 0});  // right
  AddQuad(pos, nrm, uv, idx, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z},
          {0, 1, 0});  // top
  AddQuad(pos, nrm, uv, idx, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z},
          {-h.x, -h.y, -h.z}, {0, -1, 0});  // bottom
  m->SetPositions(std::move(pos));
  m->SetNormals(std::move(nrm));
  m->SetUVs(std::move(uv));
  m->SetIndices(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>("Sphere");
  // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Vec3> pos;
  std::vector<Vec3> nrm;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  constexpr float kPi = std::numbers::pi_v<float>;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * kPi;  // 0 at the bottom pole
    // The last column repeats the first one's positions with u = 1, so the texture does not run
    // backwards across the seam. With 8 segments and 4 rings that makes 9 x 5 = 45 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float theta = u * 2.0f * kPi;
      const Vec3 n(std::sin(phi) * std::sin(theta), -std::cos(phi),
                   std::sin(phi) * std::cos(theta));
      pos.push_back(n * radius);
      nrm.push_back(n);
      uv.emplace_back(u, v);
    }
  }
  // Vertices per ring, counting the repeated seam column; the index arithmetic below depends on
  // it.
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      // With 8 segments, r = 1 and s = 2 give a = 11, b = 12, c = 20 and d = 21. At each pole one
      // triangle of the pair collapses, because the pole's vertices share a position.
      const uint32_t b = a + 1, c = a + stride, d = c + 1;
      // Seen from outside, b lies toward +theta and c toward the top pole.
      idx.insert(idx.end(), {a, b, d, a, d, c});
    }
  }
  m->SetPositions(std::move(pos));
  m->SetNormals(std::move(nrm));
  m->SetUVs(std::move(uv));
  m->SetIndices(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>("Cylinder");
  segments = std::max(segments, 3);
  std::vector<Vec3> pos;
  std::vector<Vec3> nrm;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  constexpr float kPi = std::numbers::pi_v<float>;
  const float h = height * 0.5f;
  // Side.
  for (int s = 0; s <= segments; ++s) {
    // As on the sphere, the last column repeats the first with u = 1.
    const float u = static_cast<float>(s) / static_cast<float>(segments);
    const float theta = u * 2.0f * kPi;
    const Vec3 n(std::sin(theta), 0.0f, std::cos(theta));
    // Bottom and top are pushed in pairs, so column s owns indices 2s and 2s + 1; the triangles
    // below count on this order.
    pos.push_back(Vec3(n.x * radius, -h, n.z * radius));
    pos.push_back(Vec3(n.x * radius, h, n.z * radius));
    nrm.push_back(n);
    nrm.push_back(n);
    uv.emplace_back(u, 0.0f);
    uv.emplace_back(u, 1.0f);
  }
  for (int s = 0; s < segments; ++s) {
    const auto a = static_cast<uint32_t>(2 * s);
    const uint32_t b = a + 1, c = a + 2, d = a + 3;  // a,c bottom; b,d top
    idx.insert(idx.end(), {a, d, b, a, c, d});
  }
  // Caps.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? -h : h;
    const Vec3 n(0.0f, cap == 0 ? -1.0f : 1.0f, 0.0f);
    // The caps have vertices of their own, since their normals point along y while the side's
    // point outwards. The centre comes first and its rim follows directly.
    const auto centre = static_cast<uint32_t>(pos.size());
    pos.emplace_back(0.0f, y, 0.0f);
    nrm.push_back(n);
    uv.emplace_back(0.5f, 0.5f);
    for (int s = 0; s <= segments; ++s) {
      const float theta = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
      pos.emplace_back(std::sin(theta) * radius, y, std::cos(theta) * radius);
      nrm.push_back(n);
      uv.emplace_back(0.5f + 0.5f * std::sin(theta), 0.5f + 0.5f * std::cos(theta));
    }
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = centre + 1 + static_cast<uint32_t>(s);
      // The rim runs the same way on both caps, so the bottom one is wound in reverse to face
      // down.
      if (cap == 0) {
        idx.insert(idx.end(), {centre, a + 1, a});
      } else {
        idx.insert(idx.end(), {centre, a, a + 1});
      }
    }
  }
  m->SetPositions(std::move(pos));
  m->SetNormals(std::move(nrm));
  m->SetUVs(std::move(uv));
  m->SetIndices(std::move(idx));
  return m;
}

// ---- Texture -----------------------------------------------------------------------------------

Texture::Texture(int width, int height, Color fill) { Resize(width, height, fill); }

std::shared_ptr<Texture> Texture::CreateRenderTexture(int width, int height) {
  // Negative sizes become 0 here, as in CreateLazy and Resize, so byte counts computed from them
  // cannot wrap.
  auto t = std::make_shared<Texture>();
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->renderTexture_ = true;
  // Drawn into on the GPU: its clear pixels on this side are made only if someone reads them
  // (no maker's answer fits, so they come out clear). Not in the waiting list either.
  t->make_ = [] { return MadePixels{}; };
  return t;
}

namespace {
// Clamps, then rounds to the nearest step: 0.5 gives 127.5, which becomes 128, and GetPixel reads
// that back as about 0.502.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

namespace {
// Lazy textures not made yet, in the order they were created.
std::deque<std::weak_ptr<Texture>>& WaitingTextures() {
  // The pointers are weak, so waiting here does not keep a texture alive.
  static std::deque<std::weak_ptr<Texture>> waiting;
  return waiting;
}
}  // namespace

// Stores the maker without running it. SetPixel runs it when it needs the bytes, or
// MakeWaitingPixels or MakeAllWaitingPixels does when it reaches the texture; Resize and SetPixels
// discard it unrun.
std::shared_ptr<Texture> Texture::CreateLazy(int width, int height, PixelMaker make,
                                             std::string name) {
  auto t = std::make_shared<Texture>();
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->name_ = std::move(name);
  t->make_ = std::move(make);
  // Textures dropped unread (every run that draws nothing) must not pile up in the list.
  static size_t pruneAt = 64;
  auto& waiting = WaitingTextures();
  // The threshold follows the number of survivors, so a sweep is paid for by the many additions
  // before it: if 50 of 64 entries are still alive, the next sweep comes at 100.
  if (waiting.size() >= pruneAt) {
    std::erase_if(waiting, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
    pruneAt = std::max<size_t>(64, waiting.size() * 2);
  }
  waiting.push_back(t);
  return t;
}

void Texture::MakePixels() const {
  // The maker leaves the texture before it runs, so it runs once and what it captured is freed
  // when this function returns. A moved-from std::function has no specified content, hence the
  // explicit null.
  PixelMaker make = std::move(make_);
  make_ = nullptr;
  if (!Log::Enabled(LogLevel::Debug)) {
    TakeMadePixels(make());
    return;
  }
  // A slow start shows which pictures it spent its time on.
  const auto start = std::chrono::steady_clock::now();
  TakeMadePixels(make());
  char line[160];
  // A long name is cut to fit the buffer.
  std::snprintf(
      line, sizeof line, "Picture %s (%d x %d) made in %.2f ms", name_.c_str(), width_, height_,
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  Log::Debug(line);
}

// Chooses where the pixels live. Shared bytes win and are kept without a copy; they carry no
// length, so the maker must supply at least width x height x 4 of them. An owned buffer must match
// exactly: 2 x 2 needs 16 bytes.
void Texture::TakeMadePixels(MadePixels px) const {
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  if (px.shared && size > 0) {
    shared_ = std::move(px.shared);
    pixels_.clear();
  } else if (px.owned.size() == size) {
    pixels_ = std::move(px.owned);
  } else {
    // A maker that got it wrong leaves a clear picture rather than a short buffer.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  }
}

void Texture::CopyOutShared() const {
  const std::span<const uint8_t> bytes = pixelBytes();
  // The copy comes before the reset, because dropping the last owner would free the bytes being
  // read.
  pixels_.assign(bytes.begin(), bytes.end());
  shared_.reset();
}

// Makes waiting pictures, oldest first, until the budget is spent, and returns how many entries
// are left in the list. The clock is read between pictures, so one slow maker can overrun the
// budget.
size_t Texture::MakeWaitingPixels(double budgetMicroseconds) {
  auto& waiting = WaitingTextures();
  const auto start = std::chrono::steady_clock::now();
  bool first = true;
  while (!waiting.empty()) {
    // The first picture is made whatever the budget, so repeated calls empty the list even with a
    // budget of zero.
    if (!first &&
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count() >= budgetMicroseconds) {
      break;
    }
    std::shared_ptr<Texture> t = waiting.front().lock();
    waiting.pop_front();
    // Dropped textures and those made in the meantime cost nothing and do not count as the first
    // picture.
    if (!t || !t->make_) continue;
    t->MakePixels();
    first = false;
  }
  return waiting.size();
}

// Works in three steps: the calling thread takes the makers out of their textures, the threads run
// the makers, and the calling thread stores the results. Worker threads therefore never touch a
// Texture here, but the makers must be able to run at the same time as one another.
size_t Texture::MakeAllWaitingPixels(unsigned threads) {
  auto& waiting = WaitingTextures();
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<PixelMaker> makers;
  for (const auto& w : waiting) {
    std::shared_ptr<Texture> t = w.lock();
    if (!t || !t->make_) continue;
    makers.push_back(std::move(t->make_));
    t->make_ = nullptr;
    // This strong reference keeps the texture alive until its pixels are stored.
    textures.push_back(std::move(t));
  }
  waiting.clear();
  const auto start = std::chrono::steady_clock::now();
  // Sized up front so that each thread writes to a slot of its own and no lock is needed.
  std::vector<MadePixels> made(makers.size());
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  auto work = [&] {
    // The atomic counter hands each index to exactly one thread, so a slow picture does not hold
    // up the others.
    for (size_t i = next++; i < makers.size(); i = next++) {
      try {
        made[i] = makers[i]();
      } catch (...) {
        // An exception that left a thread's function would end the program. The first one is kept
        // for the caller, later ones are dropped, and the remaining makers still run.
        if (!failed.exchange(true)) failure = std::current_exception();
      }
    }
  };
  {
    // The calling thread works too, so 4 threads mean 3 helpers, and both 0 and 1 mean none.
    const size_t helpers = std::min<size_t>(threads > 0 ? threads - 1 : 0, makers.size());
    // The jthreads join when this block ends; after that, made and failure can be read without
    // synchronization.
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
    work();
  }
  // A maker that threw left its slot empty, so its texture becomes a clear picture.
  for (size_t i = 0; i < textures.size(); ++i) textures[i]->TakeMadePixels(std::move(made[i]));
  if (!textures.empty() && Log::Enabled(LogLevel::Debug)) {
    char line[128];
    std::snprintf(
        line, sizeof line, "%zu pictures made on %u threads in %.2f ms", textures.size(),
        std::max(threads, 1u),
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    Log::Debug(line);
  }
  // Rethrown last, when all the textures taken from the list have pixels.
  if (failure) std::rethrow_exception(failure);
  return textures.size();
}

void Texture::Resize(int width, int height, Color fill) {
  // The new fill replaces everything, so a maker that has not run yet is dropped rather than run.
  make_ = nullptr;
  shared_.reset();
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  // Whole runs rather than one pixel at a time: a 512x512 clear was 262,144 small copies, which
  // the sanitizer build felt in every round.
  if (px[0] == px[1] && px[1] == px[2] && px[2] == px[3]) {
    // Four equal channels, such as clear black or opaque white, are a plain byte fill.
    pixels_.assign(bytes, px[0]);
  } else {
    pixels_.resize(bytes);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (bytes > 0) std::memcpy(pixels_.data(), px, 4);
    for (size_t done = 4; done < bytes;) {
      // The filled part doubles each time: 5 pixels (20 bytes) take copies of 4, 8 and 4 bytes. A
      // run is never longer than what is already filled, so source and target do not overlap.
      const size_t run = std::min(done, bytes - done);
      std::memcpy(pixels_.data() + done, pixels_.data(), run);
      done += run;
    }
  }
  ++version_;
}

// Takes over a whole picture. A negative size or a wrong byte count returns false and leaves the
// texture as it was, pending maker included; 3 x 2 needs 24 bytes.
bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  if (width < 0 || height < 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return false;
  }
  make_ = nullptr;
  shared_.reset();
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Made first, because the maker may hand back shared bytes, which the next step then copies so
  // that the write does not reach their other users.
  if (make_) MakePixels();
  if (shared_) CopyOutShared();
  // Four bytes a pixel, row by row: x = 2, y = 1 in a texture 4 wide starts at byte 24.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels_[i] = ToByte(c.r);
  pixels_[i + 1] = ToByte(c.g);
  pixels_[i + 2] = ToByte(c.b);
  pixels_[i + 3] = ToByte(c.a);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const std::span<const uint8_t> px = pixelBytes();
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f};
}

// ---- Sprite ------------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
  // Read before the texture is moved away in the call below; a null texture gives an empty
  // rectangle.
  const Rect r = texture ? Rect{0, 0, texture->size().x, texture->size().y} : Rect{};
  return Create(std::move(texture), r, Vec2(0.5f), std::move(name));
}

// Turns the pixel rectangle into fractions of the texture, low corner then high corner. A 32 x 32
// rectangle at (64, 0) in a 128 x 64 texture gives (0.5, 0, 0.75, 0.5). A missing or empty texture
// gives zeros instead of a division by zero.
Vec4 Sprite::uv() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return Vec4(0.0f);
  const Vec2 s = texture->size();
  return {rect.x / s.x, rect.y / s.y, (rect.x + rect.width) / s.x, (rect.y + rect.height) / s.y};
}

// ---- Material ----------------------------------------------------------------------------------

bool Material::IsTransparentShader(std::string_view shader) {
  // "Transparent" may stand anywhere in the name, while "UI" and "Text" must match whole; case
  // matters.
  return shader.find("Transparent") != std::string_view::npos || shader == "UI" || shader == "Text";
}

Material::Material(std::string shader, std::string name)
    : shader_(std::move(shader)), name_(std::move(name)) {
  // Reads the member, since the parameter has already been moved from.
  renderQueue_ = IsTransparentShader(shader_) ? kQueueTransparent : kQueueOpaque;
}

std::shared_ptr<Material> Material::Create(std::string shader, Color color) {
  auto m = std::make_shared<Material>(std::move(shader));
  m->SetColor("_Color", color);
  return m;
}

void Material::SetShader(std::string shader) {
  shader_ = std::move(shader);
  // The queue is derived again from the new shader, replacing whatever value it had.
  renderQueue_ = IsTransparentShader(shader_) ? kQueueTransparent : kQueueOpaque;
  ++version_;
}

template <class Map, class V>
static void Put(Map& map, std::string_view key, V&& value) {
  // Looked up by view, so changing an existing property builds no string; a key is allocated just
  // for a new one.
  auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), std::forward<V>(value));
  } else {
    it->second = std::forward<V>(value);
  }
}

void Material::SetColor(std::string_view property, Color c) {
  Put(colors_, property, c);
  ++version_;
}
Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  // An unset colour reads as white, an unset float as 0 and an unset texture as null; HasProperty
  // tells unset from set to that value.
  return it == colors_.end() ? Color::White() : it->second;
}
void Material::SetFloat(std::string_view property, float v) {
  Put(floats_, property, v);
  ++version_;
}
float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> t) {
  Put(textures_, property, std::move(t));
  ++version_;
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second;
}
bool Material::HasProperty(std::string_view property) const {
  return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

// ---- MeshRenderer ------------------------------------------------------------------------------

bool MeshRenderer::isVisible() const { return enabled_ && gameObject().activeInHierarchy(); }

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterial_ = std::move(m);
  // The private copy was made from the old material, so it is dropped and material() makes a new
  // one when next asked. Do not hold on to a reference from material() across this call.
  instance_.reset();
}

// Gives this renderer a material of its own, copied from the shared one on first use, so edits do
// not show on other renderers. Later changes to the shared material do not reach the copy, though
// both still point to the same textures.
Material& MeshRenderer::material() {
  if (!instance_) {
    instance_ = sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_)
                                : std::make_shared<Material>("Unlit");
    if (!instance_->name().empty()) instance_->SetName(instance_->name() + " (Instance)");
  }
  return *instance_;
}

Bounds MeshRenderer::bounds() const {
  const Mat4 m = transform().localToWorldMatrix();
  // Without vertices the result is a box of zero size at the object's world position, the matrix's
  // translation column.
  if (!mesh_ || mesh_->vertexCount() == 0) return Bounds(Vec3(m[3]), Vec3(0.0f));
  return mesh_->bounds().Transformed(m);
}

void MeshRenderer::OnAttached() { detail::EngineInternals::Register(Engine::Current(), this); }
// Pairs with OnAttached, so the registry keeps no pointer to a renderer that is gone.
void MeshRenderer::OnDetaching() { detail::EngineInternals::Unregister(Engine::Current(), this); }

// ---- DirectionalLight --------------------------------------------------------------------------

Vec3 DirectionalLight::direction() const { return transform().forward(); }

// Searches the registered lights on each call and returns null when no engine exists or no light
// is enabled on an active object.
DirectionalLight* DirectionalLight::Main() {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  DirectionalLight* best = nullptr;
  for (DirectionalLight* l : e->Registry<DirectionalLight>()) {
    if (!l->enabled || !l->gameObject().activeInHierarchy()) continue;
    // Registry order is not creation order: the oldest light wins.
    if (!best || l->CreationNumber() < best->CreationNumber()) best = l;
  }
  return best;
}

// Puts the light in the registry that Main searches.
void DirectionalLight::OnAttached() { detail::EngineInternals::Register(Engine::Current(), this); }
void DirectionalLight::OnDetaching() {
  detail::EngineInternals::Unregister(Engine::Current(), this);
}

}  // namespace engine
