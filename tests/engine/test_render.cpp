// Render data: material instances, mesh versions and shapes, textures, sprites, layers.
#include <gtest/gtest.h>

#include <span>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Render.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Each test builds this fixture anew, so it starts with its own engine and no objects from the
// test before. GameObject::Create takes no engine, yet what it makes turns up in engine.Registry,
// so the member has to be alive while a test makes objects. The queue of lazy textures is not part
// of it: it outlives a test, and the tests that count the queue drain it first.
class RenderTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(RenderTest, RendererMaterialIsItsOwnInstance) {
  auto shared = Material::Create("Lit", Color(0.2f, 0.4f, 0.6f));
  shared->SetFloat("_Alpha", 0.5f);
  // Both renderers hold the same shared material. b is never changed, so it would show any edit
  // that leaked out of a's instance.
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>(Mesh::CreateQuad(), shared);
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>(Mesh::CreateQuad(), shared);
  EXPECT_EQ(a->drawMaterial(), shared.get());
  EXPECT_FALSE(a->hasMaterialInstance());

  // This first call to material() makes the instance. drawMaterial() and hasMaterialInstance() do
  // not, so the checks of the shared state have to come before it.
  Material& mine = a->material();
  EXPECT_NE(&mine, shared.get());
  EXPECT_EQ(&a->material(), &mine);                             // made once
  EXPECT_EQ(mine.GetColor("_Color"), Color(0.2f, 0.4f, 0.6f));  // a copy of the shared values
  EXPECT_FLOAT_EQ(mine.GetFloat("_Alpha"), 0.5f);
  EXPECT_EQ(mine.shader(), "Lit");

  // The write goes through the reference taken above. From here a draws with its instance, while
  // sharedMaterial() still gives the untouched original.
  mine.SetColor("_Color", Color::Black());
  EXPECT_EQ(a->drawMaterial(), &mine);
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(b->drawMaterial(), shared.get());
  EXPECT_EQ(b->drawMaterial()->color(), Color(0.2f, 0.4f, 0.6f));

  // Setting a new shared material drops the instance.
  auto other = Material::Create("Unlit", Color::White());
  // The reference `mine` belongs to the instance dropped here, so nothing below may use it.
  a->SetSharedMaterial(other);
  EXPECT_FALSE(a->hasMaterialInstance());
  EXPECT_EQ(a->drawMaterial(), other.get());
}

TEST_F(RenderTest, MaterialPropertiesAndQueues) {
  // With no queue set, transparency follows from the shader: UnlitTransparent and Text count as
  // transparent, Lit does not.
  Material m("UnlitTransparent");
  EXPECT_TRUE(m.transparent());
  EXPECT_FALSE(Material("Lit").transparent());
  EXPECT_TRUE(Material("Text").transparent());
  EXPECT_FALSE(m.HasProperty("_Color"));
  EXPECT_EQ(m.GetColor("_Color"), Color::White());  // defaults when missing
  EXPECT_EQ(m.GetFloat("_Alpha"), 0.0f);
  EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
  // Read once before three setters and compared once after them, so the check shows that the
  // version rose over the group, not which setter raised it.
  const uint64_t v = m.version();
  // _Color2 is set in place of _Color, so the later check on _Color shows that names match whole
  // and not by prefix.
  m.SetColor("_Color2", Color(0, 0, 0));
  m.SetFloat("_Alpha", 0.7f);
  auto tex = std::make_shared<Texture>(2, 2);
  m.SetTexture("_MainTex", tex);
  EXPECT_GT(m.version(), v);
  EXPECT_TRUE(m.HasProperty("_Color2"));
  EXPECT_TRUE(m.HasProperty("_Alpha"));
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_Color"));
  EXPECT_EQ(m.mainTexture(), tex);
  m.SetFloat("_Alpha", 0.2f);  // overwrite, not add
  EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 0.2f);
  // The float table has one entry although _Alpha was written twice, first 0.7 and then 0.2. The
  // colour and the texture are not counted among the floats.
  EXPECT_EQ(m.floats().size(), 1u);
  m.SetShader("Lit");
  EXPECT_FALSE(m.transparent());
  // An explicit queue decides even when the shader is opaque: the material is still Lit here, and
  // ten past the transparent queue makes it transparent.
  m.SetRenderQueue(Material::kQueueTransparent + 10);
  EXPECT_TRUE(m.transparent());
}

TEST_F(RenderTest, MeshVersionBumpsOnEveryUpdate) {
  Mesh mesh;
  uint64_t v = mesh.version();
  // Tells whether the version rose since the last call and moves the mark forward. Each update
  // therefore needs its own call straight after it, and a second call with no update between gives
  // false.
  auto bumped = [&] {
    const bool up = mesh.version() > v;
    v = mesh.version();
    return up;
  };
  mesh.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(bumped());
  mesh.SetUVs({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_TRUE(bumped());
  mesh.SetColors({Color::White(), Color::White(), Color::White()});
  EXPECT_TRUE(bumped());
  mesh.SetIndices({0, 2, 1});
  EXPECT_TRUE(bumped());
  mesh.RecalculateNormals();
  EXPECT_TRUE(bumped());
  EXPECT_FALSE(bumped());  // reading does not
  (void)mesh.positions();
  EXPECT_FALSE(bumped());
  // Emptying the mesh counts as an update too, so whoever compares versions learns that the
  // vertices are gone.
  mesh.Clear();
  EXPECT_TRUE(bumped());
  EXPECT_EQ(mesh.vertexCount(), 0);
}

TEST_F(RenderTest, ARewrittenMeshHoldsOnlyItsNewArrays) {
  Mesh mesh;
  // `last` is the lambda's own copy, which it can change because it is mutable. The answer covers
  // all updates since the call before, so one call can stand for several assignments.
  auto bumped = [&, last = mesh.version()]() mutable {
    const bool b = mesh.version() != last;
    last = mesh.version();
    return b;
  };
  // First two quads wound the other way (normals toward -z) and six vertices.
  const std::vector<Vec3> big = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 0}, {6, 5, 0}};
  // The larger mesh goes first on purpose: six vertices and nine indices, then five and six.
  // Entries left from the first would show as wrong sizes or wrong normals.
  mesh.AssignPositions(big);
  mesh.AssignUVs(std::vector<Vec2>(6, Vec2(0.5f)));
  // Triangle 0, 1, 2 has the edges (0,1,0) and (1,0,0), whose cross product is (0,0,-1), hence the
  // normal checked below. Triangle 4, 4, 5 repeats a vertex, so it has no area and gives no
  // direction.
  mesh.AssignIndices(std::vector<int>{0, 1, 2, 2, 1, 3, 4, 4, 5});
  mesh.RecalculateNormals();
  EXPECT_TRUE(bumped());
  ASSERT_EQ(mesh.normals().size(), 6u);
  EXPECT_NEAR(mesh.normals()[0].z, -1.0f, 1e-6);
  // Then one quad facing +z, and a fifth vertex no triangle uses: fewer entries, none left over.
  const std::vector<Vec3> quad = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {9, 9, 9}};
  const std::vector<Vec2> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.25f, 0.75f}};
  // Now the edges of triangle 0, 1, 2 are (2,0,0) and (0,2,0), with the cross product (0,0,4), so
  // the normals must turn to +z. If the old -z values were added to and not replaced, the sums
  // would come out wrong.
  mesh.AssignPositions(quad);
  EXPECT_TRUE(bumped());
  mesh.AssignUVs(uvs);
  EXPECT_TRUE(bumped());
  mesh.AssignIndices(std::vector<int>{0, 1, 2, 2, 1, 3});
  EXPECT_TRUE(bumped());
  mesh.RecalculateNormals();
  EXPECT_TRUE(bumped());
  EXPECT_EQ(mesh.positions(), quad);
  EXPECT_EQ(mesh.uvs(), uvs);
  // The indices go in as int and are held as uint32_t, with the order kept, since the winding
  // depends on it.
  EXPECT_EQ(mesh.indices(), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  ASSERT_EQ(mesh.normals().size(), 5u);
  for (int v = 0; v < 4; ++v) {
    EXPECT_NEAR(mesh.normals()[static_cast<size_t>(v)].x, 0.0f, 1e-6) << v;
    EXPECT_NEAR(mesh.normals()[static_cast<size_t>(v)].z, 1.0f, 1e-6) << v;
  }
  EXPECT_EQ(mesh.normals()[4], Vec3(0, 0, -1));  // unused: the default, nothing left over
}

TEST_F(RenderTest, ProceduralShapesFaceOutwardWithMatchingNormals) {
  // One mesh of each shape, with unequal sizes, so that swapped axes would show in the bounds at
  // the end.
  const std::shared_ptr<Mesh> shapes[] = {Mesh::CreateQuad({2, 3}), Mesh::CreateBox({1, 2, 3}),
                                          Mesh::CreateSphere(1.5f, 12, 8),
                                          Mesh::CreateCylinder(0.5f, 2.0f, 10)};
  for (const auto& m : shapes) {
    SCOPED_TRACE(m->name());
    const auto& p = m->positions();
    const auto& n = m->normals();
    // These are ASSERTs because the loop below indexes all the arrays with the same numbers; a
    // short array must stop the test before it is read.
    ASSERT_EQ(n.size(), p.size());
    ASSERT_EQ(m->uvs().size(), p.size());
    ASSERT_EQ(m->indices().size() % 3, 0u);
    ASSERT_FALSE(m->indices().empty());
    int degenerate = 0;
    for (size_t t = 0; t < m->indices().size(); t += 3) {
      const uint32_t i0 = m->indices()[t], i1 = m->indices()[t + 1], i2 = m->indices()[t + 2];
      // The largest index is checked before any vertex is read through it.
      ASSERT_LT(std::max({i0, i1, i2}), p.size());
      // The cross product of two edges gives the side a triangle faces by its winding. Its dot
      // product with the sum of the three vertex normals is positive when winding and normals
      // agree, also on curved shapes where the three normals differ.
      const Vec3 face = glm::cross(p[i1] - p[i0], p[i2] - p[i0]);
      if (glm::length(face) < 1e-6f) {
        ++degenerate;  // sphere poles
        continue;
      }
      EXPECT_GT(glm::dot(face, n[i0] + n[i1] + n[i2]), 0.0f) << "triangle " << t / 3;
    }
    // At least one triangle must have had an area, or the loop would have compared nothing.
    EXPECT_LT(degenerate, static_cast<int>(m->indices().size() / 3));
  }
  // The quad faces the camera (-z).
  EXPECT_EQ(shapes[0]->normals()[0], Vec3(0, 0, -1));
  EXPECT_EQ(shapes[0]->bounds().size(), Vec3(2, 3, 0));
  EXPECT_EQ(shapes[1]->bounds().size(), Vec3(1, 2, 3));
  // The height of the sphere is twice its radius, 2 x 1.5 = 3. The cylinder takes its height
  // directly, 2.
  EXPECT_NEAR(shapes[2]->bounds().size().y, 3.0f, 1e-5f);
  EXPECT_NEAR(shapes[3]->bounds().size().y, 2.0f, 1e-5f);
}

TEST_F(RenderTest, RendererBoundsFollowTheTransform) {
  GameObject* go = GameObject::Create("box");
  go->transform().SetPosition({10, 0, 0});
  // The scale applies before the turn. The box grows to 2 along its own x, and 90 degrees about y
  // lays that side along world z, so the bounds measure 1 in x and 2 in z around the moved centre.
  go->transform().SetLocalScale({2, 1, 1});
  go->transform().SetLocalEulerAngles({0, 90, 0});
  auto* r = go->AddComponent<MeshRenderer>(Mesh::CreateBox({1, 1, 1}), nullptr);
  const Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 10.0f, 1e-5f);
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.size().z, 2.0f, 1e-4f);
  EXPECT_EQ(r->material().shader(), "Unlit");  // no shared material: an empty one
}

// A fill reaches every pixel whatever the size, with channels alike or not, and a resize keeps
// nothing of the old picture.
TEST_F(RenderTest, TextureFillReachesEveryPixel) {
  // `bytes` is the expected pixel in the order red, green, blue, alpha. It is compared with every
  // group of four bytes through i % 4.
  struct Case {
    int width, height;
    Color before, fill;
    std::array<uint8_t, 4> bytes;
  };
  const Color magenta(1, 0, 1, 1);
  // White and Clear have four equal bytes, magenta does not, so a fill that repeats one byte value
  // would fail on the magenta cases. The sizes run from one pixel through odd widths to 64 x 33;
  // the last case has no width, so no pixels and no bytes to compare.
  for (const Case c : {Case{1, 1, Color::White(), magenta, {255, 0, 255, 255}},
                       Case{5, 3, Color::White(), magenta, {255, 0, 255, 255}},
                       Case{64, 33, Color::Clear(), magenta, {255, 0, 255, 255}},
                       Case{7, 9, Color::Black(), Color::White(), {255, 255, 255, 255}},
                       Case{6, 2, Color::White(), Color::Clear(), {0, 0, 0, 0}},
                       Case{0, 4, Color::White(), magenta, {}}}) {
    // The texture starts two columns wider and three rows taller in another colour, so old pixels
    // kept by the resize would be found.
    Texture t(c.width + 2, c.height + 3, c.before);
    t.Resize(c.width, c.height, c.fill);
    const std::vector<uint8_t>& px = t.pixels();
    ASSERT_EQ(px.size(), static_cast<size_t>(c.width * c.height * 4));
    for (size_t i = 0; i < px.size(); ++i) {
      ASSERT_EQ(px[i], c.bytes[i % 4]) << c.width << "x" << c.height << " byte " << i;
    }
  }
}

TEST_F(RenderTest, TexturePixelsAreBottomRowFirstAndChecked) {
  Texture t(4, 2, Color::Black());
  EXPECT_EQ(t.pixels().size(), 32u);
  const uint64_t v = t.version();
  t.SetPixel(3, 1, Color(1, 0, 0, 1));
  EXPECT_GT(t.version(), v);
  // Row 1 of a texture four wide, column 3, is pixel 1 * 4 + 3 = 7, and its red byte is at 28. Row
  // 0 is the bottom row.
  EXPECT_EQ(t.pixels()[(1 * 4 + 3) * 4], 255);
  EXPECT_EQ(t.GetPixel(3, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetPixel(9, 9), Color::Clear());  // out of range reads clear
  t.SetPixel(-1, 0, Color::White());            // and writes nothing
  // A 4 x 2 picture needs 32 bytes, so 31 are refused and the old size stays. The accepted call
  // after it also changes the size, to 1 x 1.
  EXPECT_FALSE(t.SetPixels(4, 2, std::vector<uint8_t>(31)));
  EXPECT_EQ(t.width(), 4);
  EXPECT_TRUE(t.SetPixels(1, 1, {1, 2, 3, 4}));
  EXPECT_EQ(t.size(), Vec2(1, 1));
  EXPECT_FALSE(t.isRenderTexture());
  // A render target reads as a clear picture of its size, and takes pixels like any other.
  auto target = Texture::CreateRenderTexture(64, 32);
  EXPECT_TRUE(target->isRenderTexture());
  EXPECT_EQ(target->size(), Vec2(64, 32));
  EXPECT_EQ(target->GetPixel(63, 31), Color::Clear());
  target->SetPixel(5, 7, Color(0, 1, 0, 1));
  EXPECT_EQ(target->GetPixel(5, 7), Color(0, 1, 0, 1));
  const std::vector<uint8_t>& px = target->pixels();
  ASSERT_EQ(px.size(), 64u * 32u * 4u);
  // The one pixel written is 0, 255, 0, 255, so two of the 8192 bytes are not zero.
  EXPECT_EQ(std::count(px.begin(), px.end(), uint8_t{0}), 64 * 32 * 4 - 2);  // green and alpha
  // A negative side counts as zero, so the byte count cannot come out negative or huge.
  EXPECT_EQ(Texture::CreateRenderTexture(-4, 8)->pixels().size(), 0u);
  Texture bad(-3, 5);
  EXPECT_EQ(bad.width(), 0);
  EXPECT_TRUE(bad.pixels().empty());
}

TEST_F(RenderTest, SpriteUVsComeFromItsPixelRect) {
  auto tex = std::make_shared<Texture>(256, 128);
  // The UVs are the lower and upper corners, not a corner and a size. On 256 x 128 the rect starts
  // at 64/256 and 32/128, both 0.25, and ends at 128/256 and 64/128, both 0.5.
  auto s = Sprite::Create(tex, Rect{64, 32, 64, 32});
  const Vec4 uv = s->uv();
  EXPECT_FLOAT_EQ(uv.x, 0.25f);
  EXPECT_FLOAT_EQ(uv.y, 0.25f);
  EXPECT_FLOAT_EQ(uv.z, 0.5f);
  EXPECT_FLOAT_EQ(uv.w, 0.5f);
  EXPECT_EQ(Sprite::FromTexture(tex)->uv(), Vec4(0, 0, 1, 1));
  // Without a texture there is no size to divide by, so all four are zero.
  EXPECT_EQ(Sprite::Create(nullptr, Rect{0, 0, 1, 1})->uv(), Vec4(0.0f));
}

TEST_F(RenderTest, LayerTable) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("ShadowCard"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);  // unnamed slots do not match the empty name
  EXPECT_EQ(LayerMask::LayerToName(5), "UI");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // Each name sets the bit of its layer number: 0 and 8 give 1 + 256 = 257. An unknown name adds
  // no bit, though NameToLayer gives -1 for it.
  EXPECT_EQ(LayerMask::GetMask({"Default", "ShadowCard"}), (1u << 0) | (1u << 8));
  EXPECT_EQ(LayerMask::GetMask({"Nope"}), 0u);
}

TEST_F(RenderTest, MainLightIsTheFirstEnabledOne) {
  EXPECT_EQ(DirectionalLight::Main(), nullptr);
  GameObject* go = GameObject::Create("sun");
  // Turning 90 degrees about x points the light's direction along -y, which the check on
  // direction() relies on.
  go->transform().SetEulerAngles({90, 0, 0});  // pointing down
  auto* light = go->AddComponent<DirectionalLight>();
  EXPECT_EQ(DirectionalLight::Main(), light);
  EXPECT_NEAR(light->direction().y, -1.0f, 1e-5f);
  // The light stays on its object; being disabled is enough for Main() to pass over it.
  light->enabled = false;
  EXPECT_EQ(DirectionalLight::Main(), nullptr);
}

TEST_F(RenderTest, DestroyedRenderersLeaveTheRegistry) {
  GameObject* go = GameObject::Create("r");
  go->AddComponent<MeshRenderer>();
  EXPECT_EQ(engine.Registry<MeshRenderer>().size(), 1u);
  GameObject::Destroy(go);
  // The check comes after a frame has run. The test says nothing of the registry between Destroy
  // and that frame, so code should not count on the renderer being gone at once.
  engine.RunFrames(1);
  EXPECT_TRUE(engine.Registry<MeshRenderer>().empty());
}

TEST_F(RenderTest, TheRegistryKeepsExactlyTheLiveRenderersWhateverOrderTheyGoIn) {
  // Twelve renderers; every third, then the rest from the back, then some of a second batch.
  std::vector<GameObject*> objects;
  for (int i = 0; i < 12; ++i) {
    objects.push_back(GameObject::Create("r" + std::to_string(i)));
    objects.back()->AddComponent<MeshRenderer>();
  }
  // Collects the owners of the registered renderers as a set, so the order within the registry
  // does not matter. A set also hides duplicates, which is why the size is checked on its own.
  const auto live = [&] {
    std::set<const GameObject*> names;
    for (const MeshRenderer* r : engine.Registry<MeshRenderer>()) names.insert(&r->gameObject());
    return names;
  };
  std::set<const GameObject*> expected(objects.begin(), objects.end());
  for (int i = 0; i < 12; i += 3) {
    GameObject::Destroy(objects[static_cast<size_t>(i)]);
    // The address serves just as a key here; the object behind it is not used again after Destroy.
    expected.erase(objects[static_cast<size_t>(i)]);
  }
  engine.RunFrames(1);
  EXPECT_EQ(live(), expected);
  // Objects 0, 3, 6 and 9 are gone, which leaves 12 - 4 = 8.
  EXPECT_EQ(engine.Registry<MeshRenderer>().size(), 8u);
  for (int i = 11; i >= 0; --i) {
    // These were destroyed in the first pass, so their pointers must not be followed.
    if (i % 3 == 0) continue;
    // Of those left, 10, 8, 4 and 2 lose just the component, while 11, 7, 5 and 1 go whole. Either
    // way the renderer must leave the registry.
    if (i % 2 == 0) {
      // A renderer taken off its object, the object staying.
      GameObject::Destroy(objects[static_cast<size_t>(i)]->GetComponent<MeshRenderer>());
    } else {
      GameObject::Destroy(objects[static_cast<size_t>(i)]);
    }
    expected.erase(objects[static_cast<size_t>(i)]);
    // One frame per removal, unlike the batch above, so the registry is compared after every
    // single step.
    engine.RunFrames(1);
    EXPECT_EQ(live(), expected) << "after " << i;
  }
  EXPECT_TRUE(engine.Registry<MeshRenderer>().empty());
  // A registry that has been emptied must take new entries again, starting at index 0.
  GameObject* again = GameObject::Create("again");
  auto* r = again->AddComponent<MeshRenderer>();
  ASSERT_EQ(engine.Registry<MeshRenderer>().size(), 1u);
  EXPECT_EQ(engine.Registry<MeshRenderer>()[0], r);
}

// ---- Textures made on first use

// A 2 x 1 picture: red, then green; counts how often it was made.
Texture::PixelMaker RedGreen(int& made) {
  // The counter is captured by reference, so it has to outlive any texture that may still run this
  // maker.
  return [&made] {
    ++made;
    return std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255};
  };
}

TEST_F(RenderTest, ALazyTextureIsMadeOnceWhenItsPixelsAreFirstRead) {
  int made = 0;
  auto t = Texture::CreateLazy(2, 1, RedGreen(made), "pair");
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 1);
  EXPECT_EQ(t->name(), "pair");
  EXPECT_EQ(made, 0);  // its size is known without making it
  // GetPixel makes the picture; pixels() after it finds it ready, so the count stays at one.
  EXPECT_EQ(t->GetPixel(1, 0), Color(0, 1, 0, 1));
  EXPECT_EQ(t->pixels().size(), 8u);
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(t->lazy());
}

TEST_F(RenderTest, ChangingALazyTextureBeforeItIsReadKeepsTheChange) {
  int made = 0;
  auto t = Texture::CreateLazy(2, 1, RedGreen(made), "pair");
  // If the maker ran after this write, it would paint red over the blue. The green pixel beside it
  // shows that the rest of the picture was made and kept.
  t->SetPixel(0, 0, Color(0, 0, 1, 1));  // made first, then changed
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 1));
  EXPECT_EQ(t->GetPixel(1, 0), Color(0, 1, 0, 1));
  auto replaced = Texture::CreateLazy(2, 1, RedGreen(made), "pair");
  ASSERT_TRUE(replaced->SetPixels(1, 1, {1, 2, 3, 4}));  // replaced outright: never made
  EXPECT_EQ(replaced->pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
  // The one run belongs to the first texture. The second was given a whole picture, so its maker
  // had nothing to add.
  EXPECT_EQ(made, 1);
}

TEST_F(RenderTest, ALazyTextureWhoseMakerGetsTheSizeWrongIsClear) {
  auto t = Texture::CreateLazy(
      2, 2, [] { return std::vector<uint8_t>(3, 255); }, "short");
  // 2 x 2 x 4 gives 16 bytes. The three bytes of 255 are thrown away, not used for the start of
  // the picture.
  EXPECT_EQ(t->pixels(), std::vector<uint8_t>(16, 0));
}

TEST_F(RenderTest, SharedPixelsAreKeptUncopiedAndChangedOnlyInTheTexturesOwnCopy) {
  // Read-only pixels a maker shares (a mapped file): the texture hands out the same bytes, and
  // a change lands in a copy of its own, never in the shared ones.
  const std::vector<uint8_t> source = {255, 0, 0, 255, 0, 255, 0, 255};
  const auto shared = std::make_shared<std::vector<uint8_t>>(source);
  // This pointer shares ownership of the whole vector but points at its first byte, so the maker
  // that holds it keeps the bytes alive. It carries no length; the texture takes that from its
  // size, 2 x 1 x 4 = 8.
  const std::shared_ptr<const uint8_t> bytes(shared, shared->data());
  auto t = Texture::CreateLazy(
      2, 1, [bytes] { return Texture::MadePixels(bytes); }, "shared");
  // A view taken before a write goes on showing the shared bytes, so pixelBytes() has to be called
  // again after a change.
  const std::span<const uint8_t> view = t->pixelBytes();
  EXPECT_EQ(view.data(), shared->data());
  EXPECT_EQ(view.size(), 8u);
  EXPECT_EQ(t->GetPixel(1, 0), Color(0, 1, 0, 1));
  const uint64_t before = t->version();
  t->SetPixel(0, 0, Color(0, 0, 1, 1));
  EXPECT_GT(t->version(), before);
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 1));
  EXPECT_EQ(t->GetPixel(1, 0), Color(0, 1, 0, 1));
  EXPECT_EQ(*shared, source);
  EXPECT_NE(t->pixelBytes().data(), shared->data());
  EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255}));
  // Read as a vector, shared pixels come out whole.
  auto copied = Texture::CreateLazy(
      2, 1, [bytes] { return Texture::MadePixels(bytes); }, "copied");
  // Reading as a vector makes the texture's own copy, and from then on pixelBytes() points into
  // that same vector. A second texture is needed because the first already has its copy from
  // SetPixel.
  EXPECT_EQ(copied->pixels(), source);
  EXPECT_EQ(copied->pixelBytes().data(), copied->pixels().data());
}

TEST_F(RenderTest, WaitingLazyTexturesAreMadeAfterFramesAndDroppedOnesSkipped) {
  Texture::MakeWaitingPixels(1e9);  // what other tests left
  int made = 0, dropped = 0;
  auto a = Texture::CreateLazy(2, 1, RedGreen(made), "a");
  Texture::CreateLazy(2, 1, RedGreen(dropped), "gone");  // no one holds it
  auto b = Texture::CreateLazy(2, 1, RedGreen(made), "b");
  // One at least per call, however small the budget.
  EXPECT_EQ(Texture::MakeWaitingPixels(0), 2u);
  EXPECT_FALSE(a->lazy());
  EXPECT_TRUE(b->lazy());
  EXPECT_EQ(Texture::MakeWaitingPixels(1e9), 0u);
  EXPECT_FALSE(b->lazy());
  EXPECT_EQ(made, 2);
  EXPECT_EQ(dropped, 0);
}

TEST_F(RenderTest, AllWaitingTexturesAreMadeSideBySideEachWithItsOwnPixels) {
  Texture::MakeWaitingPixels(1e9);  // what other tests left
  std::vector<std::shared_ptr<Texture>> kept;
  // The makers run on several threads at once, so the counter is atomic and the set of thread ids
  // has a mutex.
  std::atomic<int> made{0};
  std::mutex seenMutex;
  std::set<std::thread::id> threadsSeen;
  for (int i = 0; i < 24; ++i) {
    kept.push_back(Texture::CreateLazy(
        3, 2,
        [i, &made, &seenMutex, &threadsSeen] {
          ++made;
          {
            const std::lock_guard lock(seenMutex);
            threadsSeen.insert(std::this_thread::get_id());
          }
          // Long enough that the helpers get a share of the work.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return std::vector<uint8_t>(24, static_cast<uint8_t>(i));
        },
        "t" + std::to_string(i)));
  }
  // The returned pointer is not kept, so the texture is gone at once. Its maker would raise the
  // count to 25 if it ran.
  Texture::CreateLazy(
      1, 1, [&made] { return ++made, std::vector<uint8_t>(4, 9); }, "dropped");
  auto wrong = Texture::CreateLazy(
      2, 2, [] { return std::vector<uint8_t>(5, 255); }, "wrong");

  // 24 kept textures and the wrong-sized one make 25. That one's maker does not touch the counter,
  // so `made` stays at 24.
  EXPECT_EQ(Texture::MakeAllWaitingPixels(4), 25u);  // the dropped one is skipped
  EXPECT_EQ(made.load(), 24);
  EXPECT_GT(threadsSeen.size(), 1u);
  for (int i = 0; i < 24; ++i) {
    ASSERT_FALSE(kept[static_cast<size_t>(i)]->lazy());
    EXPECT_EQ(kept[static_cast<size_t>(i)]->pixels(),
              std::vector<uint8_t>(24, static_cast<uint8_t>(i)))
        << "texture " << i;
  }
  EXPECT_EQ(wrong->pixels(), std::vector<uint8_t>(16, 0));
  // Nothing left waiting, and reading again never makes a picture twice.
  EXPECT_EQ(Texture::MakeWaitingPixels(1e9), 0u);
  EXPECT_EQ(Texture::MakeAllWaitingPixels(4), 0u);
  EXPECT_EQ(made.load(), 24);
}

TEST_F(RenderTest, AMakerThatThrowsIsReportedAfterTheOthersAreMade) {
  Texture::MakeWaitingPixels(1e9);
  int made = 0;
  auto before = Texture::CreateLazy(2, 1, RedGreen(made), "before");
  // The failing texture is queued between two good ones, so a count of two shows that the work
  // goes on past the exception.
  auto failing = Texture::CreateLazy(
      2, 1, []() -> std::vector<uint8_t> { throw std::runtime_error("no paint"); }, "failing");
  auto after = Texture::CreateLazy(2, 1, RedGreen(made), "after");
  EXPECT_THROW(Texture::MakeAllWaitingPixels(1), std::runtime_error);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(before->GetPixel(1, 0), Color(0, 1, 0, 1));
  EXPECT_EQ(after->GetPixel(0, 0), Color(1, 0, 0, 1));
  // Reading it now does not run the maker again or throw: the failure has settled it as 2 x 1 x 4
  // = 8 zero bytes.
  EXPECT_EQ(failing->pixels(), std::vector<uint8_t>(8, 0));  // clear, as a wrong-sized one
}

}  // namespace
