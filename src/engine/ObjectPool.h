#pragma once
// ObjectPool: reusable instances of one template (daub splashes, rising numbers, shells). The
// pool never shrinks and has no upper bound; callers hand an instance back with Remove when its
// animation has ended.

#include <vector>

#include "engine/GameObject.h"
#include "engine/Prefab.h"

namespace engine {

class ObjectPool {
 public:
  const engine::Prefab& GetPrefab() const { return Prefab; }
  void SetPrefab(engine::Prefab prefab) { Prefab = std::move(prefab); }

  // The first inactive instance, activated and attached to `parent`; a new one when all are busy.
  engine::GameObject* Spawn(engine::Transform* parent);
  // Deactivates the instance and detaches it; it stays in the pool for reuse.
  void Remove(engine::GameObject* obj);
  // Creates `count` inactive, unattached instances ahead of use (`parent` is not used).
  void Fill(engine::Transform* parent, int count);
  // Destroys every instance and empties the pool.
  void Destroy();

  const std::vector<engine::Handle<engine::GameObject>>& GetObjects() const { return Objects; }

 private:
  engine::GameObject* Create();

  engine::Prefab Prefab;
  // Instances destroyed from outside (a scene change) read empty and are skipped.
  std::vector<engine::Handle<engine::GameObject>> Objects;
};

}  // namespace engine
