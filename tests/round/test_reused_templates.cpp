// Effects built once and reused: a later instance looks exactly like the first build of a fresh
// template, and takes what was built instead of building it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeSnapshot.h"
#include "content/GoldMineTemplates.h"
#include "content/ProceduralArt.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"

using engine::GameObject;

namespace {

std::vector<const engine::MeshRenderer*> Renderers(const GameObject& root) {
  std::vector<const engine::MeshRenderer*> out;
  for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) out.push_back(r);
  return out;
}

class ReusedMine : public ::testing::TestWithParam<int> {
 protected:
  engine::Engine engine;
};

TEST_P(ReusedMine, LaterMinesMatchAFreshBuildAndShareItsMeshes) {
  const int cards = GetParam();
  const engine::Prefab reused = tb::content::GoldMinePrefab(cards);
  GameObject* first = reused.Instantiate();
  GameObject* second = reused.Instantiate();
  GameObject* third = reused.Instantiate();
  GameObject* fresh = tb::content::GoldMinePrefab(cards).Instantiate();
  ASSERT_TRUE(first && second && third && fresh);
  const auto expected = tb::testing::Snapshot(*fresh);
  ASSERT_GT(expected.size(), 50u) << "a mine of walls, decks and seven carts";
  EXPECT_EQ(tb::testing::Snapshot(*first), expected);
  EXPECT_EQ(tb::testing::Snapshot(*second), expected);
  EXPECT_EQ(tb::testing::Snapshot(*third), expected);
  // The later mines draw the first one's meshes: nothing was built again.
  const auto a = Renderers(*first), b = Renderers(*third), f = Renderers(*fresh);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), f.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->mesh(), b[i]->mesh()) << i;
    EXPECT_NE(a[i]->mesh(), f[i]->mesh()) << i << ": two templates build their own";
  }
}

// The table's set of templates keeps its meshes from one round's scene to the next.
TEST_P(ReusedMine, TheTablesTemplatesKeepTheirMeshesAcrossScenes) {
  const int cards = GetParam();
  GameObject* before =
      tb::content::GoldMinePrefabs().at(static_cast<size_t>(cards - 3)).Instantiate();
  GameObject* after =
      tb::content::GoldMinePrefabs().at(static_cast<size_t>(cards - 3)).Instantiate();
  GameObject* fresh = tb::content::GoldMinePrefab(cards).Instantiate();
  ASSERT_TRUE(before && after && fresh);
  EXPECT_EQ(tb::testing::Snapshot(*after), tb::testing::Snapshot(*fresh));
  const auto a = Renderers(*before), b = Renderers(*after);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->mesh(), b[i]->mesh()) << i;
}

INSTANTIATE_TEST_SUITE_P(Cards, ReusedMine, ::testing::Values(3, 7, 10));

// Effects ask for their shapes at every use: the same shape comes back, a different one does not.
TEST(SharedShapes, TheSameShapeIsMadeOnceAndADifferentOneApart) {
  namespace art = tb::content::art;
  using engine::Color;
  using engine::Vec2;
  const Color white = Color::White(), gold(1.0f, 0.8f, 0.2f, 1.0f);
  struct Case {
    const char* what;
    std::shared_ptr<engine::Mesh> a, again, other;
  };
  const Case cases[] = {
      {"disc", art::Disc(0.28f, 28), art::Disc(0.28f, 28), art::Disc(0.28f, 27)},
      {"ring", art::Ring(0.2f, 0.3f, 28), art::Ring(0.2f, 0.3f, 28), art::Ring(0.2f, 0.31f, 28)},
      {"rect", art::RoundedRect(Vec2(3, 2), 0.1f), art::RoundedRect(Vec2(3, 2), 0.1f),
       art::RoundedRect(Vec2(2, 3), 0.1f)},
      {"frame", art::RoundedFrame(Vec2(3, 2), 0.2f, 0.1f),
       art::RoundedFrame(Vec2(3, 2), 0.2f, 0.1f), art::RoundedFrame(Vec2(3, 2), 0.2f, 0.12f)},
      {"star", art::Star(0.5f, 0.2f, 5, white, gold), art::Star(0.5f, 0.2f, 5, white, gold),
       art::Star(0.5f, 0.2f, 5, gold, white)},
      {"arc", art::ArcBand(1.8f, 2.0f, 0, 3.1416f, 40, gold),
       art::ArcBand(1.8f, 2.0f, 0, 3.1416f, 40, gold),
       art::ArcBand(1.8f, 2.0f, 0, 3.1416f, 40, white)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.a && c.other) << c.what;
    EXPECT_GT(c.a->vertexCount(), 0) << c.what;
    EXPECT_EQ(c.a, c.again) << c.what;
    EXPECT_NE(c.a, c.other) << c.what;
  }
  // A disc has its centre and one vertex per segment.
  const auto d27 = art::Disc(0.5f, 27), d28 = art::Disc(0.5f, 28);
  EXPECT_EQ(d28->vertexCount() - d27->vertexCount(), 1);
  // Each star keeps its own colours: centre first.
  const auto ab = art::Star(0.5f, 0.2f, 5, white, gold), ba = art::Star(0.5f, 0.2f, 5, gold, white);
  ASSERT_FALSE(ab->colors().empty());
  ASSERT_FALSE(ba->colors().empty());
  EXPECT_EQ(ab->colors().front().g, 1.0f);
  EXPECT_EQ(ba->colors().front().g, 0.8f);
  // A band has an outer and an inner vertex at each of its segments' ends, two triangles each,
  // and starts on the outer radius at its first angle.
  const auto arc = art::ArcBand(0.5f, 1.0f, 0.0f, 1.0f, 10, gold);
  EXPECT_EQ(arc->vertexCount(), 22);
  EXPECT_EQ(arc->indices().size(), 60u);
  ASSERT_FALSE(arc->positions().empty());
  EXPECT_FLOAT_EQ(arc->positions().front().x, 1.0f);
  EXPECT_FLOAT_EQ(arc->positions().front().y, 0.0f);
  EXPECT_EQ(arc->colors().front().g, 0.8f);
}

}  // namespace
