/*
 * Pins down how a QuadBatch keeps its quads in flat arrays and passes them to an engine mesh. A
 * fixture gives each test a batch on a fresh game object; the tests size it with Alloc, rewind it
 * with Reset, fill it with AddQuad, and edit quads by id with SetQuad and HideQuad. Edits are read
 * back from the batch's own arrays straight away, while checks of the mesh's contents come after
 * UpdateMesh. The last test sends real sprite rectangles from a number sheet down the same path.
 */
#include "util/QuadBatch.h"

#include <gtest/gtest.h>

#include "PngSize.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "util/TexturePackerData.h"

namespace tb {
namespace {

using engine::Vec2;
using engine::Vec3;

// A unit quad at (x, 0) in the card's corner order: (-,-), (+,-), (-,+), (+,+).
QuadBatch::QuadVerts QuadAt(float x) {
  // The corners lie one unit to each side of x, so QuadAt(3) starts at (2, -1, 0).
  return {Vec3(x - 1, -1, 0), Vec3(x + 1, -1, 0), Vec3(x - 1, 1, 0), Vec3(x + 1, 1, 0)};
}
// Corners come in the same order as in QuadAt, so index k means the same corner in both. A
// different u per quad makes UVs copied to the wrong slot show up.
QuadBatch::QuadUVs UVsAt(float u) {
  return {Vec2(u, 0), Vec2(u + 0.1f, 0), Vec2(u, 0.1f), Vec2(u + 0.1f, 0.1f)};
}

// Members are built in declaration order, so the engine exists before the object and the component
// are created, and it is destroyed after the pointers are gone. Keep engine_ first.
class QuadBatchTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
  engine::GameObject* object_ = engine::GameObject::Create("numbers");
  QuadBatch* batch_ = object_->AddComponent<QuadBatch>();

  // Copies the six indices of one slot: slot 1 gives elements 6 to 11. The batch must already hold
  // (slot + 1) * 6 indices, because the iterators are not range-checked.
  std::vector<int> SlotIndices(int slot) const {
    const auto& i = batch_->Indices();
    return {i.begin() + slot * 6, i.begin() + slot * 6 + 6};
  }
};

TEST_F(QuadBatchTest, ReservedRoomAddsNoQuadMeshOrRenderer) {
  batch_->Reserve(25);
  EXPECT_EQ(batch_->Mesh(), nullptr);
  EXPECT_EQ(object_->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(batch_->QuadCapacity(), 0);
  EXPECT_TRUE(batch_->Verts().empty());
  EXPECT_TRUE(batch_->Indices().empty());
  // Then filled as usual: one quad at a time, the second after the first.
  batch_->Alloc(1);
  batch_->Reset();
  // AddQuad returns the quad's first vertex, not its slot: slot 0 gives 0 and slot 1 gives 4.
  EXPECT_EQ(batch_->AddQuad(QuadAt(0), UVsAt(0), 7), 0);
  // The batch has room for one quad, so this call also has to grow it.
  EXPECT_EQ(batch_->AddQuad(QuadAt(3), UVsAt(0.5f), 8), 4);
  EXPECT_EQ(batch_->QuadCapacity(), 2);
  EXPECT_EQ(SlotIndices(1), (std::vector<int>{4, 5, 6, 6, 5, 7}));
  batch_->UpdateMesh();
  ASSERT_NE(batch_->Mesh(), nullptr);
  EXPECT_EQ(batch_->Mesh()->positions().size(), 8u);
  // Vertex 4 is the first corner of the second quad: x is 3 - 1 = 2.
  EXPECT_EQ(batch_->Mesh()->positions()[4], Vec3(2, -1, 0));
}

TEST_F(QuadBatchTest, AllocCreatesOneMeshAndRendererWithTheMaterial) {
  auto material = engine::Material::Create("UnlitTransparent");
  batch_->SetMaterial(material);
  batch_->Alloc(25);
  ASSERT_NE(batch_->Mesh(), nullptr);
  EXPECT_EQ(batch_->Mesh()->name(), "quadmesh");
  auto* renderer = object_->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->mesh(), batch_->Mesh());
  EXPECT_EQ(renderer->sharedMaterial(), material);
  EXPECT_EQ(batch_->QuadCapacity(), 25);
  // Four vertices and six indices per quad: 25 quads make 100 and 150.
  EXPECT_EQ(batch_->Verts().size(), 100u);
  EXPECT_EQ(batch_->UVs().size(), 100u);
  EXPECT_EQ(batch_->Indices().size(), 150u);

  const auto mesh = batch_->Mesh();
  // A second Alloc, even to fewer quads, must reuse the mesh and the renderer instead of adding
  // another pair to the object.
  batch_->Alloc(10);
  EXPECT_EQ(batch_->Mesh(), mesh);
  std::vector<engine::MeshRenderer*> renderers;
  object_->GetComponents(renderers);
  EXPECT_EQ(renderers.size(), 1u);
  EXPECT_EQ(batch_->QuadCapacity(), 10);
}

TEST_F(QuadBatchTest, AddQuadFillsConsecutiveSlotsWithTwoTriangles) {
  batch_->Alloc(3);
  batch_->Reset();
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(batch_->AddQuad(QuadAt(10.0f * slot), UVsAt(0.1f * slot), 100 + slot), 4 * slot);
  }
  for (int slot = 0; slot < 3; ++slot) {
    const int b = 4 * slot;
    // The two triangles share the diagonal between corners 1 and 2 and wind the same way. Slot 2
    // has b = 8 and so 8, 9, 10 and 10, 9, 11.
    EXPECT_EQ(SlotIndices(slot), (std::vector<int>{b, b + 1, b + 2, b + 2, b + 1, b + 3}));
    EXPECT_EQ(batch_->Ids()[static_cast<size_t>(slot)], 100 + slot);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(batch_->Verts()[static_cast<size_t>(b + k)], QuadAt(10.0f * slot)[k]);
      EXPECT_EQ(batch_->UVs()[static_cast<size_t>(b + k)], UVsAt(0.1f * slot)[k]);
    }
  }
  EXPECT_EQ(batch_->NextFreeQuad(), 3);
}

TEST_F(QuadBatchTest, AddQuadOnAFullBatchGrowsByExactlyOneQuadAndKeepsTheOthers) {
  batch_->Alloc(2);
  batch_->AddQuad(QuadAt(0), UVsAt(0), 7);
  batch_->AddQuad(QuadAt(5), UVsAt(0.5f), 8);
  // Both slots are taken, so the new quad lands in slot 2 and its first vertex is 8.
  EXPECT_EQ(batch_->AddQuad(QuadAt(9), UVsAt(0.9f), 9), 8);
  EXPECT_EQ(batch_->QuadCapacity(), 3);
  EXPECT_EQ(batch_->Verts().size(), 12u);
  EXPECT_EQ(batch_->Indices().size(), 18u);
  EXPECT_EQ(batch_->Ids(), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(batch_->Verts()[4], QuadAt(5)[0]);
  EXPECT_EQ(SlotIndices(1), (std::vector<int>{4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(SlotIndices(2), (std::vector<int>{8, 9, 10, 10, 9, 11}));
}

TEST_F(QuadBatchTest, AllocToMoreQuadsKeepsTheExistingOnes) {
  batch_->Alloc(1);
  batch_->AddQuad(QuadAt(3), UVsAt(0.3f), 4);
  batch_->Alloc(4);
  EXPECT_EQ(batch_->QuadCapacity(), 4);
  EXPECT_EQ(batch_->Ids()[0], 4);
  EXPECT_EQ(batch_->Verts()[3], QuadAt(3)[3]);
  // The new slots draw nothing and answer to no id.
  EXPECT_EQ(SlotIndices(3), (std::vector<int>(6, 0)));
  // Unfilled slots carry kNoId, yet asking for that id must not match one of them.
  EXPECT_FALSE(batch_->SetQuad(QuadAt(0), UVsAt(0), QuadBatch::kNoId));
  // Zero is an ordinary id. Alloc also kept the fill position, so this quad goes to slot 1, at
  // vertex 4.
  EXPECT_EQ(batch_->AddQuad(QuadAt(1), UVsAt(0.1f), 0), 4);
}

TEST_F(QuadBatchTest, HideThenSetWithTheSameIdShowsTheQuadAgain) {
  batch_->Alloc(2);
  batch_->AddQuad(QuadAt(0), UVsAt(0), 12);
  batch_->AddQuad(QuadAt(4), UVsAt(0.4f), 13);
  batch_->HideQuad(13);
  // A hidden quad keeps its slot and id, but six equal indices collapse both triangles to a point,
  // so nothing is drawn.
  EXPECT_EQ(SlotIndices(1), (std::vector<int>(6, 0)));
  EXPECT_EQ(SlotIndices(0), (std::vector<int>{0, 1, 2, 2, 1, 3}));
  batch_->UpdateMesh();
  // Index 6 is the first one of slot 1: 0 while the quad is hidden, 4 once it is shown.
  EXPECT_EQ(batch_->Mesh()->indices()[6], 0u);

  EXPECT_TRUE(batch_->SetQuad(QuadAt(8), UVsAt(0.8f), 13));
  EXPECT_EQ(SlotIndices(1), (std::vector<int>{4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(batch_->Verts()[4], QuadAt(8)[0]);
  EXPECT_EQ(batch_->UVs()[7], UVsAt(0.8f)[3]);
  batch_->UpdateMesh();
  EXPECT_EQ(batch_->Mesh()->indices()[6], 4u);
}

TEST_F(QuadBatchTest, SetQuadWithAnUnknownIdReturnsFalseAndChangesNothing) {
  batch_->Alloc(2);
  batch_->AddQuad(QuadAt(0), UVsAt(0), 1);
  // These are copies, not references; otherwise the comparisons below would test the arrays
  // against themselves.
  const auto verts = batch_->Verts();
  const auto uvs = batch_->UVs();
  const auto indices = batch_->Indices();
  const auto ids = batch_->Ids();
  EXPECT_FALSE(batch_->SetQuad(QuadAt(50), UVsAt(0.5f), 99));
  batch_->HideQuad(99);
  EXPECT_EQ(batch_->Verts(), verts);
  EXPECT_EQ(batch_->UVs(), uvs);
  EXPECT_EQ(batch_->Indices(), indices);
  EXPECT_EQ(batch_->Ids(), ids);
}

TEST_F(QuadBatchTest, ResetRefillsFromTheFirstSlotAndLeavesTheRestUntilOverwritten) {
  batch_->Alloc(2);
  batch_->AddQuad(QuadAt(0), UVsAt(0), 1);
  batch_->AddQuad(QuadAt(4), UVsAt(0.4f), 2);
  // Reset only rewinds the fill position. Slot 1 keeps its id and corners, so a refill with fewer
  // quads leaves old ones behind.
  batch_->Reset();
  EXPECT_EQ(batch_->AddQuad(QuadAt(9), UVsAt(0.9f), 3), 0);
  EXPECT_EQ(batch_->Ids(), (std::vector<int>{3, 2}));
  EXPECT_EQ(batch_->Verts()[4], QuadAt(4)[0]);
  EXPECT_EQ(batch_->QuadCapacity(), 2);
}

TEST_F(QuadBatchTest, UpdateMeshCopiesEverySlotAndHandsOverAChangedMaterial) {
  auto first = engine::Material::Create("Unlit");
  batch_->SetMaterial(first);
  batch_->Alloc(2);
  batch_->AddQuad(QuadAt(0), UVsAt(0), 0);
  batch_->AddQuad(QuadAt(3), UVsAt(0.3f), 1);
  batch_->UpdateMesh();
  const auto& mesh = *batch_->Mesh();
  EXPECT_EQ(mesh.positions(), batch_->Verts());
  EXPECT_EQ(mesh.uvs(), batch_->UVs());
  ASSERT_EQ(mesh.indices().size(), 12u);
  // The last index of slot 1 is its corner 3: 4 + 3 = 7.
  EXPECT_EQ(mesh.indices()[11], 7u);
  ASSERT_EQ(mesh.normals().size(), 8u);
  // Flat quads in the xy plane: normals along z.
  EXPECT_NEAR(std::abs(mesh.normals()[0].z), 1.0f, 1e-5f);
  // The quads span x from -1 to 1 and from 2 to 4, so the bounds are 5 wide.
  EXPECT_NEAR(mesh.bounds().size().x, 5.0f, 1e-5f);

  auto second = engine::Material::Create("UnlitTransparent");
  batch_->SetMaterial(second);
  // SetMaterial on its own leaves the renderer as it was; the next UpdateMesh hands the new
  // material over.
  EXPECT_EQ(batch_->Renderer()->sharedMaterial(), first);
  const uint64_t version = mesh.version();
  batch_->UpdateMesh();
  EXPECT_EQ(batch_->Renderer()->sharedMaterial(), second);
  EXPECT_GT(mesh.version(), version);
}

TEST_F(QuadBatchTest, UpdateMeshBeforeAllocIsHarmless) {
  batch_->UpdateMesh();
  EXPECT_EQ(batch_->Mesh(), nullptr);
  EXPECT_EQ(object_->GetComponent<engine::MeshRenderer>(), nullptr);
}

// Builds the numbers the way a card does: UVs are the sprite rectangle over the texture size.
TEST_F(QuadBatchTest, NumberQuadsTakeTheirUVsFromTheSheet) {
  TexturePackerData sheet;
  ASSERT_TRUE(sheet.Load("BingoNumbersDetails")) << sheet.LastError();
  int w = 0, h = 0;
  ASSERT_TRUE(test::PngSize(
      TexturePackerData::DefaultContentDirectory() / "BingoNumbersDetails.png", w, h));
  const Vec2 texSize(static_cast<float>(w), static_cast<float>(h));
  const int first = sheet.FindIndexOf("Lvl01Digit_01");
  ASSERT_GE(first, 0);

  batch_->Alloc(25);
  batch_->Reset();
  const int numbers[] = {1, 17, 75};
  for (int i = 0; i < 3; ++i) {
    // Number n sits n - 1 places after the first digit sprite, so 75 is at first + 74. This relies
    // on the sheet listing the numbers in order.
    const TPSprite& s = sheet.Sprites()[static_cast<size_t>(first + numbers[i] - 1)];
    const Vec2 lo = Vec2(s.Rect.x, s.Rect.y) / texSize;
    const Vec2 hi = Vec2(s.Rect.x + s.Rect.width, s.Rect.y + s.Rect.height) / texSize;
    // Half sizes, since the corners run from c - h to c + h.
    const float hx = 0.275f * s.Rect.width * 0.01f, hy = 0.275f * s.Rect.height * 0.01f;
    const Vec3 c(static_cast<float>(i), 0, 0);
    batch_->AddQuad(
        {c + Vec3(-hx, -hy, 0), c + Vec3(hx, -hy, 0), c + Vec3(-hx, hy, 0), c + Vec3(hx, hy, 0)},
        {lo, Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), hi}, i);
  }
  batch_->UpdateMesh();
  const auto& uvs = batch_->Mesh()->uvs();
  // Three quads of four corners; the other 22 slots are not filled and not checked.
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_GE(uvs[k].x, 0.0f);
    EXPECT_LE(uvs[k].x, 1.0f);
    EXPECT_GE(uvs[k].y, 0.0f);
    EXPECT_LE(uvs[k].y, 1.0f);
  }
  // Different numbers sample different tiles, each one tile in size.
  const auto found = sheet.Find("Lvl01Digit_01");
  ASSERT_TRUE(found.has_value());
  const TPSprite one = *found;
  // Corner 3 is hi and corner 0 is lo, so their difference is the tile's size in UV units.
  EXPECT_NEAR(uvs[3].x - uvs[0].x, one.Rect.width / texSize.x, 1e-6f);
  EXPECT_NEAR(uvs[3].y - uvs[0].y, one.Rect.height / texSize.y, 1e-6f);
  EXPECT_NE(uvs[0], uvs[4]);
  EXPECT_NE(uvs[4], uvs[8]);
  // Quad 0 shows number 1, so its first corner must be that sprite's origin.
  EXPECT_EQ(uvs[0], Vec2(one.Rect.x, one.Rect.y) / texSize);
}

}  // namespace
}  // namespace tb
