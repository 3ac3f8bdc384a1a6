#include "content/GoldMineTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include <glm/geometric.hpp>

#include "cards/GameCardsView.h"
#include "content/PaintedArt.h"
#include "content/ProceduralArt.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/PathFollower.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "round/GameController.h"
#include "round/GoldMineController.h"
#include "round/RoundIntroState.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The paths are measured in units of this many world units, so that the carts' speeds of 1 to 2
// cross the screen in a few seconds whatever the mine's scale.
constexpr float kTrackUnit = 2.4f;
// The mine is laid out in world units for a table seen at this aspect.
constexpr float kDesignAspect = 16.0f / 9.0f;
// Depths (world z, away from the camera): the rock wall (painted::mine::kWallZ), the props in
// front of it, the decks around the cards' plane.
using painted::mine::kGoldColour;
using painted::mine::kLanterns;
using painted::mine::kWallCentre;
using painted::mine::kWallSize;
using painted::mine::kWallZ;
constexpr float kPropZ = 2.45f;
constexpr float kRailOffset = 0.3f;  // each rail from the centre line of its oval

const Color kTimber{0.5f, 0.33f, 0.17f, 1.0f};
const Color kDeck{0.62f, 0.42f, 0.22f, 1.0f};
const Color kFascia{0.42f, 0.26f, 0.13f, 1.0f};
const Color kSleeper{0.3f, 0.19f, 0.1f, 1.0f};
const Color kSteel{0.62f, 0.64f, 0.7f, 1.0f};
const Color kIron{0.2f, 0.21f, 0.25f, 1.0f};
const Color kLantern{1.0f, 0.78f, 0.38f, 1.0f};

// ---- Baked shading: meshes carry their light in vertex colours and draw unlit, so the mine
// looks the same whatever light the scene has.

const Vec3 kToLight = glm::normalize(Vec3(0.35f, 0.8f, -0.55f));

Color Lighten(Color c, const Vec3& normal) {
  const float k = 0.5f + 0.62f * std::max(0.0f, glm::dot(normal, kToLight));
  return Color(std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a);
}

// The meshes of one mine template: the first instance builds them, in the order it asks for
// them, and the later ones (the same meshes, never changed) take them in that order.
struct MineMeshes {
  std::vector<std::shared_ptr<engine::Mesh>> baked;
  size_t next = 0;
  bool ready = false;
  std::shared_ptr<engine::Mesh> box, cylinder, sphere, wallQuad, glowQuad;
};

// Accumulates transformed copies of shapes into one mesh (one draw for a whole deck). Once the
// template's meshes are built it adds nothing and hands out the built one.
class MeshBuilder {
 public:
  explicit MeshBuilder(MineMeshes& meshes) : meshes_(meshes) {}
  void Add(const engine::Mesh& shape, const Vec3& at, const Quat& rotation, const Vec3& scale,
           Color colour) {
    if (meshes_.ready) return;
    const auto base = static_cast<uint32_t>(pos_.size());
    const auto& p = shape.positions();
    const auto& n = shape.normals();
    for (size_t i = 0; i < p.size(); ++i) {
      pos_.push_back(at + rotation * (p[i] * scale));
      const Vec3 normal = i < n.size() ? glm::normalize(rotation * (n[i] / scale)) : Vec3(0, 0, -1);
      nrm_.push_back(normal);
      col_.push_back(Lighten(colour, normal));
    }
    for (uint32_t i : shape.indices()) idx_.push_back(base + i);
  }
  // A box between two points (its length along them), `size` across.
  void Beam(const engine::Mesh& box, const Vec3& from, const Vec3& to, Vec2 size, Color colour) {
    if (meshes_.ready) return;
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (len < 1e-5f) return;
    const Vec3 up = std::abs(d.y) > 0.9f * len ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Add(box, (from + to) * 0.5f, engine::LookRotation(d / len, up), Vec3(size.x, size.y, len),
        colour);
  }
  std::shared_ptr<engine::Mesh> Build(const std::string& name) {
    if (meshes_.ready) return meshes_.baked.at(meshes_.next++);
    auto m = std::make_shared<engine::Mesh>(name);
    m->SetPositions(std::move(pos_));
    m->SetNormals(std::move(nrm_));
    m->SetColors(std::move(col_));
    m->SetIndices(std::move(idx_));
    meshes_.baked.push_back(m);
    return m;
  }

 private:
  MineMeshes& meshes_;
  std::vector<Vec3> pos_, nrm_;
  std::vector<Color> col_;
  std::vector<uint32_t> idx_;
};

GameObject* Baked(const std::string& name, engine::Transform* parent, MeshBuilder& b,
                  Vec3 position = Vec3(0)) {
  return art::MeshChild(name, parent, b.Build(name), art::Unlit(Color::White()), position);
}

const Quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

// ---- The rock wall: painted at build time, one texture per run.

std::shared_ptr<engine::Texture> RockTexture() {
  static const auto texture = art::Painted("mine_rock");
  return texture;
}

// ---- The layout of one mine

// Maps the mine's world layout into the template for one card count: the table puts the
// template's root at the centre of its cards lowered by kGoldMineDrop x s, scaled by s.
struct MineFrame {
  Vec3 origin{0.0f};
  float scale = 1.0f;
};

MineFrame FrameFor(int cards) {
  const auto layout = GameCardsView::ComputeLayout(cards, kDesignAspect);
  Vec3 centre(0.0f);
  for (int i = 0; i < cards; ++i) centre += layout.Landing(i);
  centre /= static_cast<float>(std::max(cards, 1));
  MineFrame f;
  f.scale = layout.Scale / GameCardsView::kGoldMineCardScale;
  f.origin = centre - Vec3(0.0f, f.scale * GameCardsView::kGoldMineDrop, 0.0f);
  return f;
}

// One oval of rails on a deck, driven round by one cart.
struct Oval {
  const char* cart;
  float cx;      // centre of the oval
  float y;       // top of the rails
  float half;    // half the length of the straights
  float radius;  // of the bends
  float phase;   // where on its lap the cart starts (0..1)
  float size;    // the cart's size
};

constexpr float kOvalZ = 0.2f;
// Front straights run right to left, so a cart tips (to its left) toward the player.
constexpr std::array<Oval, GoldMineController::kCartCount> kOvals{{
    {"MineCart A1", 3.95f, -2.65f, 2.55f, 0.75f, 0.10f, 1.0f},
    {"MineCart A2", -3.95f, -2.65f, 2.55f, 0.75f, 0.55f, 1.0f},
    {"MineCart C", -0.5f, 2.45f, 4.1f, 0.8f, 0.30f, 1.25f},
    {"MineCart B1", 3.95f, 0.75f, 2.55f, 0.75f, 0.78f, 1.0f},
    {"MineCart B2", -3.95f, 0.75f, 2.55f, 0.75f, 0.20f, 1.0f},
    {"MineCart A3", 3.95f, -0.95f, 2.55f, 0.75f, 0.45f, 1.0f},
    {"MineCart A4", -3.95f, -0.95f, 2.55f, 0.75f, 0.90f, 1.0f},
}};

// The centre line in the order a cart travels it, from the middle of the back straight: right
// along the back, round the right bend to the front, left along the front, round the left bend.
std::vector<Vec3> LapPoints(const Oval& o) {
  constexpr int kBendSteps = 10;
  std::vector<Vec3> lap{Vec3(o.cx, o.y, kOvalZ + o.radius)};
  auto bend = [&](float cx, float from, float to) {
    for (int i = 0; i <= kBendSteps; ++i) {
      const float a = (from + (to - from) * static_cast<float>(i) / kBendSteps) * kPi / 180.0f;
      lap.emplace_back(cx + o.radius * std::cos(a), o.y, kOvalZ + o.radius * std::sin(a));
    }
  };
  bend(o.cx + o.half, 90.0f, -90.0f);
  bend(o.cx - o.half, 270.0f, 90.0f);
  return lap;
}

// The cart drives its path backwards (from the last waypoint down to 0), so the waypoints are
// the lap reversed with the lap's start kept as waypoint 0: arriving there ends a lap.
std::vector<Vec3> PathFromLap(const std::vector<Vec3>& lap) {
  std::vector<Vec3> path{lap.front()};
  for (size_t k = lap.size() - 1; k >= 1; --k) path.push_back(lap[k]);
  return path;
}

void BuildDeck(GameObject& set, const Oval& o, MineMeshes& meshes) {
  const engine::Mesh& box = *meshes.box;
  MeshBuilder b(meshes);
  const std::vector<Vec3> lap = LapPoints(o);
  for (size_t i = 0; i < lap.size(); ++i) {
    const Vec3 p = lap[i];
    const Vec3 q = lap[(i + 1) % lap.size()];
    const Vec3 d = glm::normalize(q - p);
    const Vec3 side(d.z, 0.0f, -d.x);
    for (float s : {-kRailOffset, kRailOffset}) {
      b.Beam(box, p + side * s + Vec3(0, -0.03f, 0), q + side * s + Vec3(0, -0.03f, 0),
             Vec2(0.07f, 0.07f), kSteel);
    }
    // Sleepers along the straights every 0.45 units, and one at each bend step.
    const float len = glm::length(q - p);
    const int n = std::max(1, static_cast<int>(len / 0.45f));
    for (int k = 0; k < n; ++k) {
      const Vec3 at = p + (q - p) * (static_cast<float>(k) / static_cast<float>(n));
      b.Beam(box, at - side * 0.42f + Vec3(0, -0.09f, 0), at + side * 0.42f + Vec3(0, -0.09f, 0),
             Vec2(0.14f, 0.05f), kSleeper);
    }
  }
  const float width = 2.0f * (o.half + o.radius) + 1.0f;
  const float depth = 2.0f * o.radius + 1.1f;
  const float front = kOvalZ - o.radius - 0.55f;
  b.Add(box, Vec3(o.cx, o.y - 0.18f, kOvalZ + 0.05f), kNoTurn, Vec3(width, 0.1f, depth), kDeck);
  // The deck's edge toward the player, with a lighter lip, and the props under its corners.
  b.Add(box, Vec3(o.cx, o.y - 0.38f, front), kNoTurn, Vec3(width + 0.1f, 0.36f, 0.1f), kFascia);
  b.Add(box, Vec3(o.cx, o.y - 0.19f, front - 0.02f), kNoTurn, Vec3(width + 0.14f, 0.07f, 0.12f),
        art::Shade(kDeck, 1.2f));
  for (float x : {-1.0f, 1.0f}) {
    for (float z : {front + 0.15f, kOvalZ + o.radius + 0.5f}) {
      const Vec3 top(o.cx + x * (width * 0.5f - 0.3f), o.y - 0.2f, z);
      b.Beam(box, top, top - Vec3(0, 1.3f, 0), Vec2(0.16f, 0.16f), art::Shade(kTimber, 0.85f));
    }
  }
  Baked(std::string("Deck ") + o.cart, &set.transform(), b);
}

void BuildWall(GameObject& set, MineMeshes& meshes) {
  const engine::Mesh& box = *meshes.box;
  GameObject* wall = GameObject::Create("RockWall", &set.transform());
  wall->transform().SetLocalPosition(kWallCentre);
  auto mat = art::Unlit(Color::White());
  mat->SetMainTexture(RockTexture());
  wall->AddComponent<engine::MeshRenderer>(meshes.wallQuad, mat);
  // A wall that a stray ball bounces off (the stage behind is out of the mine).
  wall->AddComponent<engine::BoxCollider>(Vec3(kWallSize, 0.1f));

  MeshBuilder b(meshes);
  for (float x : {-8.6f, -2.9f, 2.9f, 8.6f}) {
    b.Add(box, Vec3(x, 0.0f, kPropZ), kNoTurn, Vec3(0.5f, 12.0f, 0.5f), kTimber);
  }
  for (float y : {3.75f, -0.05f}) {
    b.Add(box, Vec3(0, y, kPropZ - 0.3f), kNoTurn, Vec3(19.0f, 0.42f, 0.4f),
          art::Shade(kTimber, 0.9f));
  }
  // Braces in the corners of the frames.
  for (float x : {-8.6f, -2.9f, 2.9f}) {
    b.Beam(box, Vec3(x + 0.2f, 2.3f, kPropZ - 0.15f), Vec3(x + 1.5f, 3.6f, kPropZ - 0.15f),
           Vec2(0.28f, 0.28f), art::Shade(kTimber, 0.8f));
  }
  for (float x : {-2.9f, 2.9f, 8.6f}) {
    b.Beam(box, Vec3(x - 0.2f, 2.3f, kPropZ - 0.15f), Vec3(x - 1.5f, 3.6f, kPropZ - 0.15f),
           Vec2(0.28f, 0.28f), art::Shade(kTimber, 0.8f));
  }
  Baked("Props", &set.transform(), b);

  const auto glow = art::GlowTexture("mine_lantern_glow");
  for (const Vec2& l : kLanterns) {
    MeshBuilder lamp(meshes);
    lamp.Beam(box, Vec3(l.x, 3.75f, kPropZ - 0.5f), Vec3(l.x, l.y + 0.2f, kPropZ - 0.5f),
              Vec2(0.03f, 0.03f), kIron);
    lamp.Add(box, Vec3(l.x, l.y + 0.2f, kPropZ - 0.5f), kNoTurn, Vec3(0.3f, 0.08f, 0.3f), kIron);
    lamp.Add(box, Vec3(l.x, l.y - 0.22f, kPropZ - 0.5f), kNoTurn, Vec3(0.28f, 0.06f, 0.28f), kIron);
    Baked("Lantern", &set.transform(), lamp);
    art::MeshChild("Flame", &set.transform(), meshes.sphere, art::Unlit(kLantern),
                   Vec3(l.x, l.y, kPropZ - 0.5f), Vec3(0.26f, 0.36f, 0.26f));
    art::MeshChild("Glow", &set.transform(), meshes.glowQuad,
                   art::Transparent(Color(1.0f, 0.8f, 0.45f, 0.55f), glow),
                   Vec3(l.x, l.y, kPropZ - 0.6f));
  }
}

// The cart's look: it tips over (to its left) when its animator is told "isTipping" and rights
// itself a second later; its load of gold is gone from the tip until the cart is back at the
// start of its lap.
class CartLook : public engine::Behaviour {
 public:
  engine::Handle<GameObject> Parts;
  engine::Handle<GameObject> Load;
  engine::Handle<GoldMineController> Mine;
  // Seconds since the last tip; below 0 while standing.
  float TipTime = -1.0f;

  // The cart's lean (degrees about its forward axis) `t` seconds into a tip.
  static float Lean(float t) {
    constexpr float kOver = 105.0f;
    if (t < 0.0f) return 0.0f;
    if (t < 0.22f) {
      const float u = t / 0.22f;
      return kOver * (1.0f - (1.0f - u) * (1.0f - u));
    }
    if (t < 0.8f) return kOver - 6.0f * std::sin((t - 0.22f) * 18.0f) * (0.8f - t);
    if (t < 1.15f) {
      const float u = (t - 0.8f) / 0.35f;
      return kOver * (1.0f - u * u * (3.0f - 2.0f * u));
    }
    if (t < 1.5f) return -7.0f * std::sin((t - 1.15f) / 0.35f * kPi);
    return 0.0f;
  }

 protected:
  void Update() override {
    if (TipTime >= 0.0f) {
      TipTime += engine::Time::deltaTime();
      if (GameObject* p = Parts.Get()) {
        p->transform().SetLocalRotation(engine::QuatFromEuler(Vec3(0, 0, Lean(TipTime))));
      }
      if (TipTime > 1.5f) TipTime = -1.0f;
    }
    const GoldMineController* mine = Mine.Get();
    const bool loaded = !mine || !mine->IsTipped(gameObject().name());
    if (GameObject* load = Load.Get(); load && load->activeSelf() != loaded)
      load->SetActive(loaded);
  }
};

GameObject* BuildCart(GameObject& set, const Oval& o, engine::Transform& track,
                      GoldMineController& mine, MineMeshes& meshes) {
  const engine::Mesh& box = *meshes.box;
  const engine::Mesh& cylinder = *meshes.cylinder;
  const engine::Mesh& sphere = *meshes.sphere;
  const bool big = o.size > 1.01f;
  const Color paint = big ? Color(0.7f, 0.16f, 0.14f, 1.0f) : Color(0.45f, 0.3f, 0.18f, 1.0f);

  GameObject* cart = GameObject::Create(o.cart, &set.transform());
  cart->transform().SetLocalScale(Vec3(o.size));
  // Generous, so a shot that clips the cart counts.
  cart->AddComponent<engine::BoxCollider>(Vec3(1.05f, 1.05f, 1.55f), Vec3(0, 0.5f, 0));

  // Wheels and chassis stay on the rails.
  MeshBuilder chassis(meshes);
  for (float x : {-0.36f, 0.36f}) {
    for (float z : {-0.4f, 0.4f}) {
      chassis.Add(cylinder, Vec3(x, 0.16f, z), engine::QuatFromEuler(Vec3(0, 0, 90)),
                  Vec3(0.32f, 0.08f, 0.32f), kIron);
      chassis.Add(cylinder, Vec3(x * 1.14f, 0.16f, z), engine::QuatFromEuler(Vec3(0, 0, 90)),
                  Vec3(0.12f, 0.04f, 0.12f), kSteel);
    }
  }
  chassis.Add(box, Vec3(0, 0.27f, 0), kNoTurn, Vec3(0.7f, 0.08f, 1.2f), kIron);
  Baked("Chassis", &cart->transform(), chassis);

  // The body tips about its lower left edge.
  GameObject* parts = GameObject::Create("CartParts", &cart->transform());
  parts->transform().SetLocalPosition(Vec3(-0.44f, 0.3f, 0.0f));
  auto* animator = parts->AddComponent<engine::Animator>();
  GameObject* body = GameObject::Create("Body", &parts->transform());
  body->transform().SetLocalPosition(Vec3(0.44f, 0.0f, 0.0f));
  MeshBuilder bucket(meshes);
  const float h = 0.55f;
  bucket.Add(box, Vec3(0, 0.04f, 0), kNoTurn, Vec3(0.78f, 0.08f, 1.26f), art::Shade(paint, 0.7f));
  for (float x : {-0.41f, 0.41f}) {
    bucket.Add(box, Vec3(x, h * 0.5f, 0), kNoTurn, Vec3(0.08f, h, 1.34f), paint);
  }
  for (float z : {-0.65f, 0.65f}) {
    bucket.Add(box, Vec3(0, h * 0.5f, z), kNoTurn, Vec3(0.9f, h, 0.08f), paint);
  }
  // Iron bands and a rim round the top.
  for (float y : {0.12f, h - 0.04f}) {
    bucket.Add(box, Vec3(-0.455f, y, 0), kNoTurn, Vec3(0.02f, 0.07f, 1.38f), kIron);
    bucket.Add(box, Vec3(0.455f, y, 0), kNoTurn, Vec3(0.02f, 0.07f, 1.38f), kIron);
    bucket.Add(box, Vec3(0, y, -0.695f), kNoTurn, Vec3(0.94f, 0.07f, 0.02f), kIron);
    bucket.Add(box, Vec3(0, y, 0.695f), kNoTurn, Vec3(0.94f, 0.07f, 0.02f), kIron);
  }
  for (float z : {-0.3f, 0.3f}) {
    bucket.Add(box, Vec3(-0.455f, h * 0.5f, z), kNoTurn, Vec3(0.02f, h, 0.06f), kIron);
    bucket.Add(box, Vec3(0.455f, h * 0.5f, z), kNoTurn, Vec3(0.02f, h, 0.06f), kIron);
  }
  Baked("Bucket Shell", &body->transform(), bucket);

  // The coins start in the bucket's space, whose units are a fiftieth of the cart's.
  GameObject* bucketSpace = GameObject::Create("Bucket", &body->transform());
  bucketSpace->transform().SetLocalPosition(Vec3(0.0f, h - 0.02f, 0.0f));
  bucketSpace->transform().SetLocalScale(Vec3(0.02f));

  // The load of gold heaped over the rim.
  MeshBuilder heap(meshes);
  heap.Add(sphere, Vec3(0, h - 0.02f, 0), kNoTurn, Vec3(0.78f, 0.34f, 1.22f),
           art::Shade(kGoldColour, 0.9f));
  constexpr std::array<Vec3, 6> kNuggets{Vec3(-0.2f, 0.66f, -0.3f),  Vec3(0.15f, 0.68f, 0.2f),
                                         Vec3(0.05f, 0.7f, -0.05f),  Vec3(-0.12f, 0.64f, 0.38f),
                                         Vec3(0.24f, 0.62f, -0.42f), Vec3(-0.26f, 0.6f, 0.08f)};
  for (const Vec3& n : kNuggets) {
    heap.Add(sphere, n, kNoTurn, Vec3(0.22f, 0.16f, 0.2f), Color(1.0f, 0.88f, 0.38f, 1.0f));
  }
  GameObject* load = Baked("Load", &body->transform(), heap);

  auto* look = cart->AddComponent<CartLook>();
  look->Parts = parts;
  look->Load = load;
  look->Mine = &mine;
  const engine::Handle<CartLook> lookHandle(look);
  animator->OnTrigger("isTipping", [lookHandle](engine::Animator&) {
    if (CartLook* l = lookHandle.Get()) l->TipTime = 0.0f;
  });

  // Its lap, in track units; it stands at its starting place until the mine opens.
  const std::vector<Vec3> lap = LapPoints(o);
  std::vector<Vec3> path = PathFromLap(lap);
  for (Vec3& p : path) p /= kTrackUnit;
  auto* follower = cart->AddComponent<engine::PathFollower>();
  follower->SetWaypoints(std::move(path), &track);
  follower->SetLoop(engine::PathFollower::Loop::Loop);
  follower->SetBackwards(true);
  follower->SetOrientToPath(true);
  const int n = static_cast<int>(lap.size());
  const int k = std::clamp(static_cast<int>(o.phase * static_cast<float>(n)), 1, n - 1);
  follower->SetStartWaypoint(n - k);
  const Vec3 at = lap[static_cast<size_t>(k)];
  const Vec3 next = lap[static_cast<size_t>((k + 1) % n)];
  cart->transform().SetLocalPosition(at);
  cart->transform().SetLocalRotation(engine::LookRotation(glm::normalize(next - at)));
  return cart;
}

void BuildMine(GameObject& root, int cards, MineMeshes& meshes) {
  meshes.next = 0;
  if (!meshes.ready) {
    meshes.box = engine::Mesh::CreateBox();
    meshes.cylinder = engine::Mesh::CreateCylinder(0.5f, 1.0f, 18);
    meshes.sphere = engine::Mesh::CreateSphere(0.5f, 16, 10);
    meshes.wallQuad = engine::Mesh::CreateQuad(kWallSize);
    meshes.glowQuad = engine::Mesh::CreateQuad(Vec2(2.6f));
  }
  const MineFrame frame = FrameFor(cards);
  auto* mine = root.AddComponent<GoldMineController>();
  // Everything below "Set" is in world units of a mine placed for this card count.
  GameObject* set = GameObject::Create("Set", &root.transform());
  set->transform().SetLocalScale(Vec3(1.0f / frame.scale));
  set->transform().SetLocalPosition(-frame.origin / frame.scale);
  GameObject* track = GameObject::Create("Track", &set->transform());
  track->transform().SetLocalScale(Vec3(kTrackUnit));

  BuildWall(*set, meshes);
  for (const Oval& o : kOvals) BuildDeck(*set, o, meshes);
  for (const Oval& o : kOvals) {
    mine->Carts.emplace_back(BuildCart(*set, o, track->transform(), *mine, meshes));
  }
  meshes.ready = true;
}

}  // namespace

namespace {

struct MineTemplate {
  engine::Prefab prefab;
  std::shared_ptr<MineMeshes> meshes;
};

MineTemplate MakeMineTemplate(int cards) {
  auto meshes = std::make_shared<MineMeshes>();
  return {engine::Prefab::FromCode(
              "gold_mine_" + std::to_string(cards),
              [cards, meshes](GameObject& root) { BuildMine(root, cards, *meshes); }),
          meshes};
}

// Made once per run, so each keeps the meshes its first mine built for every later round.
const std::vector<MineTemplate>& TableMineTemplates() {
  static const std::vector<MineTemplate> templates = [] {
    std::vector<MineTemplate> out;
    for (int cards = 3; cards <= 10; ++cards) out.push_back(MakeMineTemplate(cards));
    return out;
  }();
  return templates;
}

}  // namespace

engine::Prefab GoldMinePrefab(int cards) { return MakeMineTemplate(cards).prefab; }

std::vector<engine::Prefab> GoldMinePrefabs() {
  std::vector<engine::Prefab> out;
  for (const MineTemplate& t : TableMineTemplates()) out.push_back(t.prefab);
  return out;
}

engine::Prefab GoldMineCoinPrefab() {
  const auto cylinder = engine::Mesh::CreateCylinder(0.5f, 1.0f, 20);
  MineMeshes coin;
  MeshBuilder b(coin);
  b.Add(*cylinder, Vec3(0), kNoTurn, Vec3(18.0f, 2.6f, 18.0f), kGoldColour);
  b.Add(*cylinder, Vec3(0), kNoTurn, Vec3(12.0f, 3.2f, 12.0f), Color(1.0f, 0.9f, 0.45f, 1.0f));
  auto mesh = b.Build("mine_coin");
  return engine::Prefab::FromCode("gold_mine_coin", [mesh](GameObject& root) {
    art::MeshChild("Coin", &root.transform(), mesh, art::Unlit(Color::White()));
  });
}

void FillGoldMineTemplates(GameController& gc) {
  gc.GoldMinePrefabs = GoldMinePrefabs();
  // The first mine of a run builds its meshes (milliseconds): do it while the scene loads, with
  // a mine that goes again before it ever runs, rather than in the frame the powerup is used.
  const int index = RoundIntroState::CardCount - 3;
  if (index >= 0 && index < static_cast<int>(TableMineTemplates().size())) {
    const MineTemplate& t = TableMineTemplates()[static_cast<size_t>(index)];
    if (!t.meshes->ready) GameObject::Destroy(t.prefab.Instantiate());
  }
  gc.GoldMineCoin = GoldMineCoinPrefab();
}

}  // namespace tb::content
