/*
 * Turns a table of colour sets and prop kinds into one prefab per room, all sharing a single
 * layout of floor, banded wall and two rows of props. The prefab list is made once, on first use,
 * but it holds only recipes: meshes and objects are created when a prefab's function runs on a
 * root object. Positions and sizes are in modelling units, and one scaled node between that root
 * and the pieces shrinks them to the table's scale.
 */
#include "content/Stages.h"

#include <array>
#include <cmath>
#include <string>

#include "catalogue/RoomsManager.h"
#include "engine/GameObject.h"
#include "engine/Render.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// The rows of the looks table fill these fields by position, so a new or moved field shifts the
// meaning of every row.
struct StageLook {
  Color floor;
  Color wall;
  Color accent;
  Color prop;
  enum class Props { Pillars, Spheres, Pyramids, Spires } props;
};

constexpr float kWallZ = kStageWallZ;

std::shared_ptr<engine::Material> Lit(Color c) { return engine::Material::Create("Lit", c); }

// Position, scale and turn are local to the parent. The mesh may be shared between pieces, while
// each piece gets a material of its own.
void Piece(GameObject& parent, const char* name, std::shared_ptr<engine::Mesh> mesh, Color color,
           Vec3 pos, Vec3 scale, Vec3 euler = Vec3(0.0f)) {
  auto* go = GameObject::Create(name, &parent.transform());
  go->transform().SetLocalPosition(pos);
  go->transform().SetLocalScale(scale);
  go->transform().SetLocalEulerAngles(euler);
  go->AddComponent<engine::MeshRenderer>(std::move(mesh), Lit(color));
}

constexpr float kSetScale = kStageSetScale;

void BuildStage(GameObject& stageRoot, const StageLook& look) {
  // The scale sits on this child, leaving the stage root's own transform free for whoever places
  // the stage.
  GameObject& root = *GameObject::Create("Set", &stageRoot.transform());
  root.transform().SetLocalScale(Vec3(kSetScale));
  const auto box = engine::Mesh::CreateBox();
  // Radius 0.5 makes the sphere one unit across, so a piece's scale reads directly as its size.
  const auto sphere = engine::Mesh::CreateSphere(0.5f, 20, 12);
  const auto cylinder = engine::Mesh::CreateCylinder(0.5f, 1.0f);
  // Centred at y -1 and 2 thick, the floor has its top at y 0, where the props stand.
  Piece(root, "Floor", box, look.floor, {0, -1, -40}, {420, 2, 320});
  Piece(root, "Wall", box, look.wall, {0, 70, kWallZ}, {kStageWallWidth, 160, 4});
  // Bands of the accent colour across the wall give it depth.
  for (int i = 0; i < 3; ++i) {
    // The wall's face is at kWallZ + 2 and a band's back at kWallZ + 2.5, so the two never share a
    // plane and flicker. The width repeats kStageWallWidth and has to follow it.
    Piece(root, "Band", box, look.accent, {0, 20.0f + 35.0f * static_cast<float>(i), kWallZ + 3},
          {420, 6, 1});
  }
  for (int side = -1; side <= 1; side += 2) {
    const float s = static_cast<float>(side);
    for (int i = 0; i < 3; ++i) {
      // Steps away from the wall: z is -130, -75, -20 while x closes in from 150 to 140 to 130,
      // mirrored on the other side.
      const float z = kWallZ + 30.0f + 55.0f * static_cast<float>(i);
      const float x = s * (150.0f - 10.0f * static_cast<float>(i));
      // There is no default case: a new kind of prop without a case here leaves the sides empty.
      switch (look.props) {
        case StageLook::Props::Pillars:
          Piece(root, "Pillar", cylinder, look.prop, {x, 40, z}, {18, 80, 18});
          // The cap spans y 79.5 to 84.5, overlapping the pillar's top at 80 so that no gap shows.
          Piece(root, "Cap", box, look.accent, {x, 82, z}, {26, 5, 26});
          break;
        case StageLook::Props::Spheres:
          Piece(root, "Orb", sphere, look.prop, {x, 14, z}, {28, 28, 28});
          Piece(root, "Glow", sphere, look.accent, {x, 36, z}, {10, 10, 10});
          break;
        case StageLook::Props::Pyramids:
          Piece(root, "Block", box, look.prop, {x, 18, z}, {36, 36, 36}, {0, 45, 0});
          Piece(root, "Top", box, look.accent, {x, 44, z}, {18, 18, 18}, {0, 45, 0});
          break;
        case StageLook::Props::Spires:
          Piece(root, "Spire", cylinder, look.prop, {x, 55, z}, {8, 110, 8});
          Piece(root, "Light", sphere, look.accent, {x, 112, z}, {14, 14, 14});
          break;
      }
    }
  }
}

// Appends an opaque alpha byte: 0xf2d98a becomes 0xf2d98aff.
Color C(uint32_t rgb) { return Color::FromRGBA8((rgb << 8) | 0xffu); }

}  // namespace

const std::vector<engine::Prefab>& BuiltInStagePrefabs() {
  using P = StageLook::Props;
  // Per room: sand and sea, ice, tomb gold, marble, castle stone, garden greens, pirate wood,
  // carnival stripes, jungle stone, desert dusk, rainforest, space, candy, casino red, deep sea,
  // gem cave.
  static const std::array<StageLook, 16> looks = {{
      {C(0xf2d98a), C(0x5ec8f2), C(0xffffff), C(0xff8c42), P::Spheres},
      {C(0xe8f4ff), C(0x7aa7d8), C(0xbfe3ff), C(0xffffff), P::Spires},
      {C(0xc9a45c), C(0x3b2a1a), C(0xf0c14b), C(0xa77b3c), P::Pyramids},
      {C(0xf4f1ea), C(0x6f9bd1), C(0xf6d36b), C(0xe6e1d8), P::Pillars},
      {C(0x6d6a66), C(0x2e3a5c), C(0xc8a23a), C(0x8c8883), P::Pillars},
      {C(0x5aa85f), C(0x2f5d50), C(0xf49ac1), C(0x7ed492), P::Spheres},
      {C(0x8a5a35), C(0x1f3a5f), C(0xe8c07d), C(0x5c3b22), P::Pillars},
      {C(0xd94f70), C(0x3b1f5c), C(0xffd23f), C(0x3ec1d3), P::Spires},
      {C(0x5b6b3a), C(0x22301c), C(0xd9a441), C(0x7b7f5a), P::Pyramids},
      {C(0xd99a5b), C(0x8c3b2a), C(0xffd08a), C(0x6b4226), P::Spires},
      {C(0x3f8f3a), C(0x163d2a), C(0xff6b35), C(0x2f6b2a), P::Spheres},
      {C(0x23234a), C(0x0b0b24), C(0x7df9ff), C(0x9b5de5), P::Spires},
      {C(0xffc8dd), C(0x8e7dbe), C(0xffafcc), C(0xcdb4db), P::Spheres},
      {C(0x7a1020), C(0x24060c), C(0xf2c14e), C(0x111111), P::Pillars},
      {C(0x16667a), C(0x04263a), C(0x4de1c1), C(0x0d4a63), P::Spheres},
      {C(0x4a3b5c), C(0x1a1326), C(0x5ef2c1), C(0xc94fe0), P::Pyramids},
  }};
  static const std::vector<engine::Prefab> prefabs = [] {
    std::vector<engine::Prefab> v;
    for (size_t i = 0; i < looks.size(); ++i) {
      const StageLook look = looks[i];
      // The row number is the room's enum value, so the rows must stay in eRoom order.
      const auto room = static_cast<eRoom>(i);
      const std::string name = RoomsManager::GetRoomPrefabName(room).value_or("Stage");
      // The look is captured by value because the function runs later, after this loop's copy is
      // gone.
      v.push_back(engine::Prefab::FromCode(name + "Stage",
                                           [look](GameObject& root) { BuildStage(root, look); }));
    }
    return v;
  }();
  return prefabs;
}

}  // namespace tb::content
