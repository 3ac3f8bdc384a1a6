/*
 * Forwards calls from the engine's own sources to the members of the Engine passed in. It keeps no
 * state and adds no checks, so the effect, timing and ordering of a call are those of the Engine
 * member behind it.
 */
#pragma once
// The engine's own bookkeeping: registering components and behaviours, deferred Awake, scheduled
// destruction, scene requests. Only the engine's files include engine/detail/; game code and
// backends use the public side (Engine.h, GameObject.h, Scene.h...).

#include <string>
#include <utility>

#include "engine/Engine.h"

namespace engine::detail {

struct EngineInternals {
  template <class T>
  static void Register(Engine& e, T* item) {
    e.Register(item);
  }
  template <class T>
  static void Unregister(Engine& e, T* item) {
    e.Unregister(item);
  }
  // Hands on the engine's reference, so a change made by the caller reaches the engine's list and
  // not a copy.
  template <class T>
  static std::vector<T*>& MutableRegistry(Engine& e) {
    return e.MutableRegistry<T>();
  }
  static void ScheduleDestroy(Engine& e, GameObject* object) { e.ScheduleDestroy(object); }
  // The pointer's static type picks the overload: a component pointer schedules that component,
  // not the object it belongs to.
  static void ScheduleDestroy(Engine& e, Component* component) { e.ScheduleDestroy(component); }
  static void DestroySceneObjects(Engine& e, Scene& scene) { e.DestroySceneObjects(scene); }
  static void RegisterBehaviour(Engine& e, Behaviour* b) { e.RegisterBehaviour(b); }
  static void UnregisterBehaviour(Engine& e, Behaviour* b) { e.UnregisterBehaviour(b); }
  static void BeginBuild(Engine& e) { e.BeginBuild(); }
  static void EndBuild(Engine& e) { e.EndBuild(); }
  static void QueueAwake(Engine& e, Behaviour* b) { e.QueueAwake(b); }
  static void SyncBehaviourState(Engine& e, Behaviour* b) { e.SyncBehaviourState(b); }
  static void MarkLive(Engine& e, Behaviour* b) { e.MarkLive(b); }
  static void RequestSceneLoad(Engine& e, std::string name, bool additive,
                               std::shared_ptr<AsyncOperation> async) {
    // The braces build the request by position, so the order name, additive, async must match the
    // fields of the engine's request type.
    e.RequestSceneLoad({std::move(name), additive, std::move(async)});
  }
  static void RequestSceneUnload(Engine& e, std::string name) {
    e.RequestSceneUnload(std::move(name));
  }
  // Returned by reference, so builders added through it land in the engine's own map.
  static std::unordered_map<std::string, std::function<void()>>& SceneBuilders(Engine& e) {
    return e.sceneBuilders();
  }
};

}  // namespace engine::detail
