#pragma once
// Behaviour: a component with per-frame hooks and timed sequences. Game classes derive from it.
//
// Order of one frame: sample input -> fixed steps (FixedUpdate of every behaviour, then physics
// and collision callbacks) -> Start of new behaviours -> Update -> resume coroutines ->
// LateUpdate -> end-of-frame destruction -> requested scene load -> render. Inactive objects and
// disabled behaviours get no calls.

#include <functional>

#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace engine {

struct Collision;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  // Disabling stops the frame hooks (OnDisable runs); running sequences keep going.
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a sequence owned by this behaviour; it runs at once up to its first wait.
  CoroutineId StartCoroutine(Coroutine coroutine);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines();
  // Number of this behaviour's sequences still running (diagnostics and tests).
  int RunningCoroutineCount() const;

  // Calls `fn` once after `delaySeconds` of scaled time, unless cancelled first.
  CoroutineId Invoke(std::function<void()> fn, float delaySeconds);
  void CancelInvoke(CoroutineId id) { StopCoroutine(id); }

 protected:
  Behaviour() = default;

  // Once, when the object is first active (at creation, or when a BuildScope closes).
  virtual void Awake() {}
  // Each time the behaviour becomes enabled and active.
  virtual void OnEnable() {}
  // Each time it stops being enabled and active, and before OnDestroy.
  virtual void OnDisable() {}
  // Once, before the behaviour's first Update.
  virtual void Start() {}
  // Once per frame; Time::deltaTime is the base for all timed work.
  // The three per-frame hooks here do nothing; once one of them has run, the engine stops calling
  // it for this behaviour, so an override must never call these base versions.
  virtual void Update() { skipUpdate_ = true; }
  // Once per frame after Update and the coroutines.
  virtual void LateUpdate() { skipLateUpdate_ = true; }
  // Once per fixed step (0.02 s of scaled time; none while timeScale is 0).
  virtual void FixedUpdate() { skipFixedUpdate_ = true; }
  // Called from Update: no more Update calls while frames are not drawn, until the behaviour is
  // enabled or activated again, or the first drawn frame. For work only a drawn frame needs.
  void SleepUntilDrawn() { sleepUntilDrawn_ = true; }
  // When the object is being destroyed (end of frame, or scene unload).
  virtual void OnDestroy() {}
  // First contact of this object's collider with another (both objects get the call).
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

 private:
  friend class Engine;
  friend class GameObject;
  void OnAttached() override;
  void OnHierarchyActiveChanged(bool active) override;
  void OnDetaching() override;

  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  // Hooks this behaviour's class does not override (learnt from the first call).
  bool skipUpdate_ = false;
  bool skipLateUpdate_ = false;
  bool skipFixedUpdate_ = false;
  bool sleepUntilDrawn_ = false;        // asked during this Update
  bool sleepingUntilDrawn_ = false;     // out of the Update walk until a drawn frame
  size_t hookIndex_[4] = {0, 0, 0, 0};  // position in each of the engine's hook lists
};

}  // namespace engine
