#pragma once
// PathFollower: moves its object along a path of waypoints at a speed.
//
// The path is a list of points, either world positions, points in the local space of a
// Transform (the path then moves, turns and scales with it; speed is measured in that space's
// units, so a scaled-up path keeps its timing), or a list of Transforms read every frame.
// Motion uses scaled time (Update; frozen while timeScale is 0).
//
// Direction: forward runs waypoint 0 -> n-1; backwards() runs n-1 -> 0. At the end of the path:
//   Loop::None      stop there; lastWaypointReached() becomes true
//   Loop::Loop      go on to the first waypoint again (the path is a closed circuit)
//   Loop::PingPong  turn around
// onWaypointReached(follower, index) runs for every waypoint arrived at, in order, also several
// in one frame at high speed; it is not called for the waypoint a run starts on. A handler may
// change speed, direction, pause, or restart the follower. A follower whose path space Transform
// is destroyed stops.

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {

class Transform;

class PathFollower : public Behaviour {
 public:
  enum class Loop { None, Loop, PingPong };
  using WaypointHandler = std::function<void(PathFollower&, int index)>;

  // ---- Path
  // Points in world space, or in `space`'s local space when given.
  void SetWaypoints(std::vector<Vec3> points, Transform* space = nullptr);
  void SetWaypoints(const std::vector<Transform*>& points);
  int waypointCount() const;
  // World position of waypoint i (clamped to the path).
  Vec3 WaypointPosition(int index) const;

  // ---- Motion settings
  float speed() const { return speed_; }
  void SetSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; }
  bool backwards() const { return backwards_; }
  // Reverses the direction of travel from where the follower is.
  void SetBackwards(bool b);
  Loop loop() const { return loop_; }
  void SetLoop(Loop l) { loop_ = l; }
  // Turn the object's +z along the direction of travel (with `up` as up).
  bool orientToPath() const { return orient_; }
  void SetOrientToPath(bool o, Vec3 up = Vec3(0, 1, 0)) { orient_ = o, up_ = up; }
  // Where a fresh run begins (several carts can share one circuit at different places); -1, the
  // default, is the first waypoint of the direction (n-1 when backwards).
  int startWaypoint() const { return startWaypoint_; }
  void SetStartWaypoint(int index) { startWaypoint_ = index; }
  // StartMove() by itself before the first Update.
  bool playOnStart() const { return playOnStart_; }
  void SetPlayOnStart(bool p) { playOnStart_ = p; }

  // ---- Control
  // Starts moving. The first time (or after Stop / reaching the end without a loop) the object
  // is put on startWaypoint(); otherwise it continues from where it is.
  void StartMove();
  // Puts the object on the start of its direction and starts moving.
  void Restart();
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  // Stops; the next StartMove begins the path again.
  void Stop();
  bool isMoving() const { return moving_ && !paused_; }
  bool isPaused() const { return paused_; }

  // ---- Progress
  // Index of the waypoint last arrived at (the starting one right after a start), -1 before.
  int currentWaypoint() const { return current_; }
  // The waypoint being moved toward.
  int targetWaypoint() const { return target_; }
  // Set when the end of a non-looping path was reached; cleared by a start.
  bool lastWaypointReached() const { return lastReached_; }

  WaypointHandler onWaypointReached;

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlaceAtStart();
  int NextIndex(int from, bool& arrivedAtEnd);
  Vec3 PathPoint(int index) const;  // in path space
  void RefreshTransformPoints();
  void Advance(float distance);
  void ApplyPose(const Vec3& pathPos, const Vec3& pathDir);

  std::vector<Vec3> points_;
  Handle<Transform> space_;
  bool hasSpace_ = false;
  std::vector<Handle<Transform>> transforms_;
  bool useTransforms_ = false;
  float speed_ = 1.0f;
  bool backwards_ = false;
  Loop loop_ = Loop::None;
  bool orient_ = false;
  bool playOnStart_ = false;
  int startWaypoint_ = -1;
  Vec3 up_{0.0f, 1.0f, 0.0f};
  bool moving_ = false;
  bool paused_ = false;
  bool onPath_ = false;
  bool lastReached_ = false;
  int current_ = -1;
  int target_ = -1;
  Vec3 pos_{0.0f};  // position along the current segment, path space
};

}  // namespace engine
