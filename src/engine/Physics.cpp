#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/detail/ComponentCast.h"
#include "engine/detail/EngineInternals.h"

namespace engine {
namespace {

constexpr float kSkin = 1e-3f;  // contact tolerance, world units
constexpr float kEps = 1e-9f;

// OnCollisionEnter is a protected hook; reach it through a pointer to member named via a class
// derived from Behaviour (the language allows this), so the physics world needs no friendship.
struct CollisionDispatch : Behaviour {
  static void Send(Behaviour& b, const Collision& c) {
    (b.*(&CollisionDispatch::OnCollisionEnter))(c);
  }
};

// Entry distance of a ray (unit direction) into an axis-aligned box centred at the origin with
// half extents e; the entering face's axis and sign. None if the origin is inside or it misses.
bool RayBox(const Vec3& o, const Vec3& d, const Vec3& e, float& tHit, int& axis, float& sign) {
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  axis = -1;
  sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kEps) {
      if (o[i] < -e[i] || o[i] > e[i]) return false;
      continue;
    }
    float t1 = (-e[i] - o[i]) / d[i];
    float t2 = (e[i] - o[i]) / d[i];
    float s = -1.0f;  // entering through the -e face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1.0f;
    }
    if (t1 > tEnter) {
      tEnter = t1;
      axis = i;
      sign = s;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  if (axis < 0 || tEnter < 0.0f) return false;  // inside (or degenerate everywhere)
  tHit = tEnter;
  return true;
}

// Entry distance into a sphere; none if the origin is inside or it misses.
bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& tHit) {
  const Vec3 oc = o - c;
  const float b = glm::dot(oc, d);
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc < 0.0f) return false;  // inside
  if (b > 0.0f) return false;   // outside, moving away
  const float disc = b * b - cc;
  if (disc < 0.0f) return false;
  tHit = std::max(0.0f, -b - std::sqrt(disc));
  return true;
}

// Entry distance into a capsule (segment a-b, radius r), origin assumed outside.
bool RayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r, float& tHit) {
  bool hit = false;
  float best = std::numeric_limits<float>::infinity();
  const Vec3 ba = b - a;
  const Vec3 oa = o - a;
  const float baba = glm::dot(ba, ba);
  const float bard = glm::dot(ba, d);
  const float baoa = glm::dot(ba, oa);
  const float rdoa = glm::dot(d, oa);
  const float oaoa = glm::dot(oa, oa);
  const float A = baba - bard * bard;
  if (A > kEps) {
    const float B = baba * rdoa - baoa * bard;
    const float C = baba * oaoa - baoa * baoa - r * r * baba;
    const float h = B * B - A * C;
    if (h >= 0.0f) {
      const float t = (-B - std::sqrt(h)) / A;
      const float y = baoa + t * bard;
      if (t >= 0.0f && y > 0.0f && y < baba) {
        best = t;
        hit = true;
      }
    }
  }
  float t = 0;
  if (RaySphere(o, d, a, r, t) && t < best) best = t, hit = true;
  if (RaySphere(o, d, b, r, t) && t < best) best = t, hit = true;
  if (hit) tHit = best;
  return hit;
}

// Sweep of a sphere (radius r, centre moving from o along unit d) against a box at the origin
// with half extents e: a ray against the box rounded by r. The origin must be outside it.
bool SweepSphereBox(const Vec3& o, const Vec3& d, const Vec3& e, float r, float& tHit) {
  bool hit = false;
  float best = std::numeric_limits<float>::infinity();
  int axis = 0;
  float sign = 0;
  float t = 0;
  for (int i = 0; i < 3; ++i) {
    Vec3 grown = e;
    grown[i] += r;
    if (RayBox(o, d, grown, t, axis, sign) && t < best) best = t, hit = true;
  }
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    for (float sj : {-1.0f, 1.0f}) {
      for (float sk : {-1.0f, 1.0f}) {
        Vec3 a(0.0f), b(0.0f);
        a[i] = -e[i];
        b[i] = e[i];
        a[j] = b[j] = sj * e[j];
        a[k] = b[k] = sk * e[k];
        if (RayCapsule(o, d, a, b, r, t) && t < best) best = t, hit = true;
      }
    }
  }
  if (hit) tHit = best;
  return hit;
}

// The sphere a body is swept as: its sphere collider, else the bounding sphere of its box.
struct BodyShape {
  Collider* collider = nullptr;
  Vec3 center{0.0f};
  float radius = 0.0f;
};

BodyShape ShapeOf(Collider* c) {
  BodyShape s;
  s.collider = c;
  if (auto* sphere = detail::MemoCast<SphereCollider>(c)) {
    s.center = sphere->worldCenter();
    s.radius = sphere->worldRadius();
  } else if (auto* box = detail::MemoCast<BoxCollider>(c)) {
    s.center = box->worldCenter();
    s.radius = glm::length(box->worldHalfExtents());
  }
  return s;
}

Collider* BodyCollider(const Rigidbody& body) {
  Collider* box = nullptr;
  for (const auto& comp : body.gameObject().components()) {
    auto* c = detail::MemoCast<Collider>(comp.get());
    if (!c || !c->enabled() || c->isTrigger()) continue;
    if (detail::MemoCast<SphereCollider>(c)) return c;
    if (!box) box = c;
  }
  return box;
}

// Distance from the sphere's surface to the collider (negative when overlapping) and the unit
// normal pointing from the collider toward the sphere centre.
float Separation(const BodyShape& s, const Collider& other, Vec3& normal, Vec3& point) {
  point = other.ClosestPoint(s.center);
  Vec3 diff = s.center - point;
  float dist = glm::length(diff);
  if (dist > kEps) {
    normal = diff / dist;
    return dist - s.radius;
  }
  // The centre is inside the other volume: push out along the nearest face (box) or radially.
  if (auto* box = detail::MemoCast<const BoxCollider>(&other)) {
    const Quat q = box->worldRotation();
    const Vec3 local = glm::conjugate(q) * (s.center - box->worldCenter());
    const Vec3 e = box->worldHalfExtents();
    int axis = 0;
    float depth = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
      const float di = e[i] - std::fabs(local[i]);
      if (di < depth) depth = di, axis = i;
    }
    Vec3 n(0.0f);
    n[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
    normal = q * n;
    return -depth - s.radius;
  }
  if (auto* sphere = detail::MemoCast<const SphereCollider>(&other)) {
    diff = s.center - sphere->worldCenter();
    dist = glm::length(diff);
    normal = dist > kEps ? diff / dist : Vec3(0, 1, 0);
    return dist - sphere->worldRadius() - s.radius;
  }
  normal = Vec3(0, 1, 0);
  return -s.radius;
}

// Sweep distance of the body sphere along d (unit) up to maxT against `other`.
bool Sweep(const BodyShape& s, const Vec3& d, float maxT, const Collider& other, float& tHit) {
  float t = 0;
  bool hit = false;
  if (auto* box = detail::MemoCast<const BoxCollider>(&other)) {
    const Quat inv = glm::conjugate(box->worldRotation());
    const Vec3 lo = inv * (s.center - box->worldCenter());
    const Vec3 ld = inv * d;
    hit = SweepSphereBox(lo, ld, box->worldHalfExtents(), s.radius, t);
  } else if (auto* sphere = detail::MemoCast<const SphereCollider>(&other)) {
    hit = RaySphere(s.center, d, sphere->worldCenter(), sphere->worldRadius() + s.radius, t);
  }
  if (!hit || t > maxT) return false;
  tHit = t;
  return true;
}

bool Overlaps(const Bounds& a, const Bounds& b) {
  const Vec3 d = glm::abs(a.center - b.center);
  const Vec3 e = a.extents + b.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void SendCollision(GameObject& target, const Collision& c) {
  std::vector<Behaviour*> behaviours;
  target.GetComponents(behaviours);
  Handle<GameObject> alive(&target);
  for (Behaviour* b : behaviours) {
    if (!alive) return;
    if (b->isActiveAndEnabled()) CollisionDispatch::Send(*b, c);
  }
}

}  // namespace

// ---- RaycastHit --------------------------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }

// ---- Collider ----------------------------------------------------------------------------------

Collider::~Collider() = default;

bool Collider::isActive() const { return enabled_ && gameObject().activeInHierarchy(); }

Bounds Collider::bounds() const {
  const Transform& t = transform();
  if (boundsStamp_ != 0 && boundsStamp_ == t.worldStamp()) return bounds_;
  bounds_ = ComputeBounds();
  boundsStamp_ = t.worldStamp();  // after the world values were read
  return bounds_;
}

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::OnAttached() {
  Engine& e = Engine::Current();
  detail::EngineInternals::Register(e, this);
  PhysicsWorld::InsertByCreation(e.physics().colliders_, this);
}
void Collider::OnDetaching() {
  Engine& e = Engine::Current();
  detail::EngineInternals::Unregister(e, this);
  PhysicsWorld::EraseByCreation(e.physics().colliders_, this);
}

// ---- BoxCollider -------------------------------------------------------------------------------

Vec3 BoxCollider::worldCenter() const { return transform().TransformPoint(center_); }
Quat BoxCollider::worldRotation() const { return transform().rotation(); }
Vec3 BoxCollider::worldHalfExtents() const {
  return glm::abs(size_ * transform().lossyScale()) * 0.5f;
}

Bounds BoxCollider::ComputeBounds() const {
  const glm::mat3 r = glm::mat3_cast(worldRotation());
  const Vec3 e = worldHalfExtents();
  Vec3 ext(0.0f);
  for (int i = 0; i < 3; ++i) ext += glm::abs(r[i]) * e[i];
  return {worldCenter(), ext * 2.0f};
}

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
  const Quat q = worldRotation();
  const Quat inv = glm::conjugate(q);
  const Vec3 lo = inv * (ray.origin - worldCenter());
  const Vec3 ld = inv * ray.direction;
  float t = 0;
  int axis = 0;
  float sign = 0;
  if (!RayBox(lo, ld, worldHalfExtents(), t, axis, sign) || t > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  Vec3 n(0.0f);
  n[axis] = sign;
  hit.normal = q * n;
  hit.collider = const_cast<BoxCollider*>(this);
  hit.transform = &transform();
  return hit;
}

Vec3 BoxCollider::ClosestPoint(const Vec3& p) const {
  const Quat q = worldRotation();
  const Vec3 c = worldCenter();
  const Vec3 e = worldHalfExtents();
  const Vec3 local = glm::clamp(glm::conjugate(q) * (p - c), -e, e);
  return c + q * local;
}

// ---- SphereCollider ----------------------------------------------------------------------------

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center_); }
float SphereCollider::worldRadius() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  return std::fabs(radius_) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::ComputeBounds() const { return {worldCenter(), Vec3(worldRadius() * 2.0f)}; }

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
  const Vec3 c = worldCenter();
  float t = 0;
  if (!RaySphere(ray.origin, ray.direction, c, worldRadius(), t) || t > maxDistance) {
    return std::nullopt;
  }
  RaycastHit hit;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  const Vec3 n = hit.point - c;
  const float len = glm::length(n);
  hit.normal = len > kEps ? n / len : -ray.direction;
  hit.collider = const_cast<SphereCollider*>(this);
  hit.transform = &transform();
  return hit;
}

Vec3 SphereCollider::ClosestPoint(const Vec3& p) const {
  const Vec3 c = worldCenter();
  const float r = worldRadius();
  const Vec3 d = p - c;
  const float len = glm::length(d);
  if (len <= r) return p;
  return c + d * (r / len);
}

// ---- Rigidbody ---------------------------------------------------------------------------------

void Rigidbody::MovePosition(const Vec3& worldPosition) { moveTarget_ = worldPosition; }
Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::OnAttached() {
  Engine& e = Engine::Current();
  detail::EngineInternals::Register(e, this);
  PhysicsWorld::InsertByCreation(e.physics().bodies_, this);
}
void Rigidbody::OnDetaching() {
  Engine& e = Engine::Current();
  detail::EngineInternals::Unregister(e, this);
  PhysicsWorld::EraseByCreation(e.physics().bodies_, this);
}

// ---- Physics -----------------------------------------------------------------------------------

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  Engine* e = Engine::TryCurrent();
  if (!e) return hits;
  Ray r = ray;
  const float len = glm::length(r.direction);
  if (len < kEps) return hits;
  r.direction /= len;
  for (Collider* c : e->Registry<Collider>()) {
    if (!c->isActive() || !LayerMask::Contains(layerMask, c->gameObject().layer())) continue;
    if (auto hit = c->Raycast(r, maxDistance)) hits.push_back(*hit);
  }
  // Ties (equal distance) go to the older collider, whatever the registry order or the slots.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->CreationNumber() < b.collider->CreationNumber();
  });
  return hits;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
  auto hits = RaycastAll(ray, maxDistance, layerMask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

// ---- PhysicsWorld ------------------------------------------------------------------------------

bool PhysicsWorld::InContact(const Collider* a, const Collider* b) const {
  for (const Contact& c : contacts_) {
    if ((c.a == a && c.b == b) || (c.a == b && c.b == a)) return true;
  }
  return false;
}

template <class T>
void PhysicsWorld::InsertByCreation(std::vector<T*>& list, T* item) {
  // Nearly always the newest: an append.
  auto at = std::upper_bound(list.begin(), list.end(), item, [](const T* a, const T* b) {
    return a->CreationNumber() < b->CreationNumber();
  });
  list.insert(at, item);
}

template <class T>
void PhysicsWorld::EraseByCreation(std::vector<T*>& list, const T* item) {
  auto at = std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) {
    return a->CreationNumber() < b->CreationNumber();
  });
  if (at != list.end() && *at == item) list.erase(at);
}

void PhysicsWorld::DropSeparatedContacts() {
  std::erase_if(contacts_, [](const Contact& c) {
    Collider* a = c.a.Get();
    Collider* b = c.b.Get();
    if (!a || !b || !a->isActive() || !b->isActive()) return true;
    Vec3 n, p;
    return Separation(ShapeOf(a), *b, n, p) > 2.0f * kSkin;
  });
}

void PhysicsWorld::MoveBody(Rigidbody& body, float dt) {
  Transform& tr = body.transform();
  if (body.angularVelocity != Vec3(0.0f) && !body.isKinematic) {
    const float deg = glm::length(body.angularVelocity) * dt;
    tr.SetRotation(AngleAxis(deg, glm::normalize(body.angularVelocity)) * tr.rotation());
  }
  Vec3 displacement(0.0f);
  if (body.moveTarget_) {
    displacement = *body.moveTarget_ - tr.position();
    body.moveTarget_.reset();
  } else if (!body.isKinematic) {
    if (body.useGravity) body.velocity += Physics::kGravity * dt;
    displacement = body.velocity * dt;
  }
  const float length = glm::length(displacement);
  if (length < kEps) return;
  const Vec3 dir = displacement / length;

  Collider* own = BodyCollider(body);
  if (!own) {
    tr.SetPosition(tr.position() + displacement);
    return;
  }
  const BodyShape shape = ShapeOf(own);

  // The nearest thing in the way. Colliders already touching at the start either block motion
  // into them (known contact: no new Enter) or are a new contact at distance 0.
  float bestT = length;
  Collider* hitCollider = nullptr;
  bool hitIsNew = false;
  Vec3 hitNormal(0.0f), hitPoint(0.0f);
  // Box around the whole swept sphere, to skip far colliders cheaply.
  Bounds swept = Bounds::FromMinMax(glm::min(shape.center, shape.center + displacement),
                                    glm::max(shape.center, shape.center + displacement));
  swept.extents += Vec3(shape.radius + 2.0f * kSkin);
  // Oldest first: of two colliders met at the same distance the older one is hit. Nothing in
  // the walk adds or removes colliders (the callbacks come after it).
  for (Collider* other : colliders_) {
    if (other == own || !other->isActive() || other->isTrigger()) continue;
    // The box test first: the body look-up climbs the hierarchy, and most colliders are far.
    if (!Overlaps(swept, other->bounds())) continue;
    if (other->attachedRigidbody() == &body) continue;
    Vec3 n, p;
    const float sep = Separation(shape, *other, n, p);
    if (sep <= kSkin) {
      if (glm::dot(dir, n) >= 0.0f) continue;  // moving away or along: let it go
      const bool known = InContact(own, other);
      // A new contact wins over a known one at the same distance, so its Enter is not lost.
      if (bestT > 0.0f || !hitCollider || (!hitIsNew && !known)) {
        bestT = 0.0f;
        hitCollider = other;
        hitIsNew = !known;
        hitNormal = n;
        hitPoint = p;
      }
      continue;
    }
    float t = 0;
    if (Sweep(shape, dir, bestT, *other, t) && (t < bestT || !hitCollider)) {
      bestT = t;
      hitCollider = other;
      hitIsNew = !InContact(own, other);
      const Vec3 centre = shape.center + dir * t;
      hitPoint = other->ClosestPoint(centre);
      const Vec3 diff = centre - hitPoint;
      const float dl = glm::length(diff);
      hitNormal = dl > kEps ? diff / dl : -dir;
    }
  }

  tr.SetPosition(tr.position() + dir * bestT);
  if (!hitCollider) return;

  if (hitIsNew) {
    contacts_.push_back({own, hitCollider});
    Handle<Rigidbody> self(&body);
    Rigidbody* otherBody = hitCollider->attachedRigidbody();
    const Vec3 otherVel = otherBody ? otherBody->velocity : Vec3(0.0f);
    Collision mine;
    mine.collider = hitCollider;
    mine.point = hitPoint;
    mine.normal = hitNormal;
    mine.relativeVelocity = body.velocity - otherVel;
    mine.rigidbody = otherBody;
    mine.gameObject = &hitCollider->gameObject();
    mine.transform = &hitCollider->transform();
    Collision theirs;
    theirs.collider = own;
    theirs.point = hitPoint;
    theirs.normal = -hitNormal;
    theirs.relativeVelocity = otherVel - body.velocity;
    theirs.rigidbody = &body;
    theirs.gameObject = &own->gameObject();
    theirs.transform = &own->transform();
    Handle<Collider> otherHandle(hitCollider);
    const Vec3 before = body.velocity;
    SendCollision(own->gameObject(), mine);
    if (otherHandle) SendCollision(otherHandle->gameObject(), theirs);
    if (!self) return;
    if (body.velocity == before) {
      // Nobody took the velocity in hand: the contact response of the body's material.
      const float into = glm::dot(body.velocity, hitNormal);
      if (into < 0.0f) {
        const Vec3 tangential = body.velocity - hitNormal * into;
        body.velocity = tangential * (1.0f - std::clamp(body.friction, 0.0f, 1.0f)) -
                        hitNormal * (into * std::clamp(body.bounciness, 0.0f, 1.0f));
      }
    }
    return;
  }
  // Pushing on into a known contact: the part of the velocity into the surface is removed.
  const float into = glm::dot(body.velocity, hitNormal);
  if (into < 0.0f) body.velocity -= hitNormal * into;
}

void PhysicsWorld::FixedStep(float dt) {
  Engine* e = Engine::TryCurrent();
  if (!e) return;
  DropSeparatedContacts();
  // Callbacks may add or remove bodies: walk a snapshot of handles.
  std::vector<Handle<Rigidbody>> bodies;
  bodies.swap(stepBodies_);
  bodies.assign(bodies_.begin(), bodies_.end());
  for (const Handle<Rigidbody>& h : bodies) {
    Rigidbody* body = h.Get();
    if (!body || !body->gameObject().activeInHierarchy()) continue;
    MoveBody(*body, dt);
  }
  bodies.swap(stepBodies_);  // its buffer serves the next step
}

}  // namespace engine
