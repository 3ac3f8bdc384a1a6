// Rebuilding the number quads of a card (24 numbers around the free square) and of a full table
// of 10 cards, the way a card redraws itself after a deal or a change of look.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "util/QuadBatch.h"
#include "util/TexturePackerData.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Measures what it costs to fill a QuadBatch with number quads and update its mesh. Sheet loads
// the sprite rectangles once per benchmark run, CardNumbers draws a repeatable set of values, and
// Rebuild turns the two into quads, with the square's index as the quad's id. The benchmarks
// differ in how much they redo per iteration: one card, ten cards, or a single quad of a batch
// filled beforehand. Each creates its Engine before any object and skips when the sheet is not
// usable.
struct Sheet {
  tb::TexturePackerData data;
  int first = 0;
  Vec2 size{1.0f};
  bool ok = false;

  Sheet() {
    ok = data.Load("BingoNumbersDetails");
    // A negative index becomes 0, which keeps the size_t casts of first from wrapping.
    first = std::max(data.FindIndexOf("Lvl01Digit_01"), 0);
    for (const auto& s : data.Sprites()) {
      size = glm::max(size, Vec2(s.Rect.x + s.Rect.width, s.Rect.y + s.Rect.height));
    }
    // Number n uses sprite first + n - 1, so 75 needs index first + 74 to exist.
    ok = ok && data.Sprites().size() >= static_cast<size_t>(first + 75);
  }
};

std::vector<int> CardNumbers(int seed) {
  engine::Random::InitState(seed);
  std::vector<int> n(25);
  for (int i = 0; i < 25; ++i) n[static_cast<size_t>(i)] = engine::Random::Range(1, 76);
  n[12] = 0;  // the free square
  return n;
}

void Rebuild(tb::QuadBatch& batch, const Sheet& sheet, const std::vector<int>& numbers) {
  batch.Alloc(25);
  batch.Reset();
  for (int i = 0; i < 25; ++i) {
    const int n = numbers[static_cast<size_t>(i)];
    if (n == 0) continue;
    const tb::TPSprite& s = sheet.data.Sprites()[static_cast<size_t>(sheet.first + n - 1)];
    // Squares are one unit apart, row by row from the top left: index 0 is at (-2, 2), 12 at (0,
    // 0) and 24 at (2, -2).
    const Vec3 c(static_cast<float>(i % 5 - 2), static_cast<float>(2 - i / 5), 0.0f);
    // Half extents: a sprite 100 wide gives hx = 0.275, a quad 0.55 across in its one-unit square.
    const float hx = 0.275f * s.Rect.width * 0.01f, hy = 0.275f * s.Rect.height * 0.01f;
    const Vec2 lo = Vec2(s.Rect.x, s.Rect.y) / sheet.size;
    const Vec2 hi = Vec2(s.Rect.x + s.Rect.width, s.Rect.y + s.Rect.height) / sheet.size;
    // Positions and UVs must list the corners in the same order: low x and y, high x, high y, then
    // both high.
    batch.AddQuad(
        {c + Vec3(-hx, -hy, 0), c + Vec3(hx, -hy, 0), c + Vec3(-hx, hy, 0), c + Vec3(hx, hy, 0)},
        {lo, Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), hi}, i);
  }
  batch.UpdateMesh();
}

void BM_RebuildCardNumbers(benchmark::State& state) {
  engine::Engine e;
  const Sheet sheet;
  if (!sheet.ok) {
    state.SkipWithError("number sheet missing");
    return;
  }
  auto* batch = engine::GameObject::Create("numbers")->AddComponent<tb::QuadBatch>();
  batch->SetMaterial(engine::Material::Create("UnlitTransparent"));
  const auto numbers = CardNumbers(1);
  for (auto _ : state) {
    Rebuild(*batch, sheet, numbers);
    benchmark::DoNotOptimize(batch->Mesh()->version());
  }
  state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_RebuildCardNumbers);

void BM_RebuildTableOfTenCards(benchmark::State& state) {
  engine::Engine e;
  const Sheet sheet;
  if (!sheet.ok) {
    state.SkipWithError("number sheet missing");
    return;
  }
  std::vector<tb::QuadBatch*> batches;
  std::vector<std::vector<int>> numbers;
  for (int i = 0; i < 10; ++i) {
    batches.push_back(engine::GameObject::Create("card")->AddComponent<tb::QuadBatch>());
    // Seeds 1 to 10 give each card its own repeatable numbers, drawn before timing starts.
    numbers.push_back(CardNumbers(i + 1));
  }
  for (auto _ : state) {
    for (size_t i = 0; i < batches.size(); ++i) Rebuild(*batches[i], sheet, numbers[i]);
    benchmark::DoNotOptimize(batches.back()->Mesh()->version());
  }
  state.SetItemsProcessed(state.iterations() * 240);
}
BENCHMARK(BM_RebuildTableOfTenCards);

// One square changes (a new number or a hidden decal) and the mesh is rebuilt.
void BM_ChangeOneQuad(benchmark::State& state) {
  engine::Engine e;
  const Sheet sheet;
  if (!sheet.ok) {
    state.SkipWithError("number sheet missing");
    return;
  }
  auto* batch = engine::GameObject::Create("numbers")->AddComponent<tb::QuadBatch>();
  Rebuild(*batch, sheet, CardNumbers(3));
  const tb::QuadBatch::QuadVerts v = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)};
  const tb::QuadBatch::QuadUVs uv = {Vec2(0), Vec2(0.1f, 0), Vec2(0, 0.1f), Vec2(0.1f)};
  int id = 0;
  for (auto _ : state) {
    batch->SetQuad(v, uv, id);
    batch->UpdateMesh();
    // Ids cycle through 0 to 11 and so stay short of 12, the free square, for which Rebuild adds
    // no quad.
    id = (id + 1) % 12;
  }
}
BENCHMARK(BM_ChangeOneQuad);

}  // namespace
