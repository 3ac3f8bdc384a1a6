/*
 * Moves a transform along a list of waypoints at a set speed. StartMove places it on the path,
 * then each Update refreshes the points and lets Advance spend the frame's distance, leg by leg.
 * Positions and distances stay in path coordinates; the optional space is applied only when a pose
 * is written or a waypoint position is asked for. New waypoints take it off the path until
 * StartMove is called again.
 */
#include "engine/PathFollower.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {
namespace {
// More arrivals than this in one frame means a degenerate path (all points equal); stop there.
constexpr int kMaxArrivalsPerFrame = 1024;
// Absorbs the rounding of summed per-frame steps, so a 6-unit leg at 6 units/s takes 60 frames.
constexpr float kArriveEpsilon = 1e-4f;
}  // namespace

void PathFollower::SetWaypoints(std::vector<Vec3> points, Transform* space) {
  points_ = std::move(points);
  space_ = space;
  hasSpace_ = space != nullptr;
  transforms_.clear();
  useTransforms_ = false;
  onPath_ = false;
  moving_ = false;
}

void PathFollower::SetWaypoints(const std::vector<Transform*>& points) {
  transforms_.assign(points.begin(), points.end());
  space_.Reset();
  hasSpace_ = false;
  useTransforms_ = true;
  // Sized before the refresh, which writes by index; an entry with no live transform keeps this
  // zero.
  points_.assign(points.size(), Vec3(0.0f));
  RefreshTransformPoints();
  onPath_ = false;
  moving_ = false;
}

void PathFollower::RefreshTransformPoints() {
  if (!useTransforms_) return;
  for (size_t i = 0; i < transforms_.size(); ++i) {
    if (Transform* t = transforms_[i].Get()) points_[i] = t->position();  // else: last known
  }
}

int PathFollower::waypointCount() const { return static_cast<int>(points_.size()); }

Vec3 PathFollower::PathPoint(int index) const {
  if (points_.empty()) return Vec3(0.0f);
  index = std::clamp(index, 0, waypointCount() - 1);
  return points_[static_cast<size_t>(index)];
}

Vec3 PathFollower::WaypointPosition(int index) const {
  const Vec3 p = PathPoint(index);
  if (Transform* s = space_.Get()) return s->TransformPoint(p);
  return p;
}

void PathFollower::SetBackwards(bool b) {
  if (b == backwards_) return;
  backwards_ = b;
  if (!onPath_) return;
  if (glm::length(pos_ - PathPoint(current_)) < 1e-6f) {
    bool end = false;
    const int next = NextIndex(current_, end);
    target_ = end ? current_ : next;
  } else {
    // Between two waypoints: head back to the one just passed.
    target_ = current_;
  }
}

int PathFollower::NextIndex(int from, bool& arrivedAtEnd) {
  arrivedAtEnd = false;
  const int n = waypointCount();
  const int step = backwards_ ? -1 : 1;
  const int next = from + step;
  if (next >= 0 && next < n) return next;
  switch (loop_) {
    case Loop::None:
      arrivedAtEnd = true;
      return from;
    case Loop::Loop:
      // Adding n keeps the backward case positive: with 4 points, 3 forwards gives (4 + 4) % 4 =
      // 0, and 0 backwards gives (-1 + 4) % 4 = 3.
      return (next + n) % n;
    case Loop::PingPong:
      backwards_ = !backwards_;
      // Uses the step from before the flip: at 3 of 4 points going forwards, the next index is 2.
      return from - step;
  }
  return from;
}

void PathFollower::PlaceAtStart() {
  RefreshTransformPoints();
  const int n = waypointCount();
  // An out-of-range start falls back to the end that travel leaves from: with 4 points, 0 forwards
  // or 3 backwards.
  current_ = startWaypoint_ >= 0 && startWaypoint_ < n ? startWaypoint_ : (backwards_ ? n - 1 : 0);
  bool end = false;
  target_ = NextIndex(current_, end);
  pos_ = PathPoint(current_);
  onPath_ = true;
  lastReached_ = false;
  ApplyPose(pos_, PathPoint(target_) - pos_);
}

void PathFollower::StartMove() {
  if (waypointCount() < 2) return;
  // A follower still on its path resumes where it stands; after Stop, new waypoints or the path's
  // end it starts over.
  if (!onPath_) PlaceAtStart();
  moving_ = true;
  paused_ = false;
}

void PathFollower::Restart() {
  onPath_ = false;
  StartMove();
}

void PathFollower::Stop() {
  moving_ = false;
  paused_ = false;
  onPath_ = false;
}

void PathFollower::ApplyPose(const Vec3& pathPos, const Vec3& pathDir) {
  Transform& t = transform();
  Transform* space = space_.Get();
  t.SetPosition(space ? space->TransformPoint(pathPos) : pathPos);
  if (!orient_) return;
  const Vec3 dir = space ? space->TransformDirection(pathDir) : pathDir;
  // A zero direction cannot be normalized, so the old rotation stays, as when two waypoints
  // coincide.
  if (glm::length(dir) > 1e-6f) t.SetRotation(LookRotation(glm::normalize(dir), up_));
}

void PathFollower::Advance(float distance) {
  // Lets the loop notice that a handler destroyed this follower before it touches a member again.
  Handle<PathFollower> self(this);
  Vec3 dir = PathPoint(target_) - pos_;
  for (int guard = 0; guard < kMaxArrivalsPerFrame; ++guard) {
    if (!moving_ || paused_ || distance <= 0.0f) break;
    const Vec3 to = PathPoint(target_) - pos_;
    const float len = glm::length(to);
    if (len > distance + kArriveEpsilon) {
      dir = to / len;
      pos_ += dir * distance;
      break;
    }
    if (len > 0.0f) dir = to / len;
    pos_ = PathPoint(target_);
    // Carries the rest into the next leg: a distance of 5 over legs of 2 reaches two waypoints and
    // goes 1 into the third. The clamp covers arrivals granted by the epsilon, where len slightly
    // exceeds distance.
    distance = std::max(0.0f, distance - len);
    current_ = target_;
    bool end = false;
    const int next = NextIndex(current_, end);
    if (end) {
      // The end state is set before the handler runs, so a handler that calls StartMove is not
      // overwritten.
      lastReached_ = true;
      moving_ = false;
      onPath_ = false;
    } else {
      target_ = next;
    }
    ApplyPose(pos_, dir);
    if (onWaypointReached) {
      const WaypointHandler handler = onWaypointReached;  // it may replace itself
      handler(*this, current_);
      if (!self) return;
    }
    // If the distance ran out exactly at a waypoint, the final pose already faces the next leg.
    dir = PathPoint(target_) - pos_;
  }
  if (onPath_) ApplyPose(pos_, dir);
}

void PathFollower::Start() {
  if (playOnStart_) StartMove();
}

void PathFollower::Update() {
  if (!moving_ || paused_ || !onPath_) return;
  // space_ is empty both when none was given and when it was destroyed; hasSpace_ tells the two
  // apart.
  if (hasSpace_ && !space_) {  // the path went away with its parent
    Stop();
    return;
  }
  RefreshTransformPoints();
  // A negative speed counts as 0; direction comes from backwards_ alone.
  Advance(std::max(speed_, 0.0f) * Time::deltaTime());
}

}  // namespace engine
