#pragma once
// Prefab: a template from which objects are instantiated.
//
// Code templates are a function that builds the object tree under the root it is given (most
// templates). Model templates are a node tree of meshes and materials, built in or read from the
// downloaded bundle. Awake of everything a template builds runs after the whole tree is built, so
// builders can wire fields first.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/MathTypes.h"

namespace engine {

class GameObject;
class Transform;
class Mesh;
class Material;

struct ModelNode {
  std::string name;
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};
  std::shared_ptr<Mesh> mesh;          // optional
  std::shared_ptr<Material> material;  // optional
  std::vector<ModelNode> children;
};

class Prefab {
 public:
  using Builder = std::function<void(GameObject& root)>;

  Prefab() = default;
  static Prefab FromCode(std::string name, Builder builder);
  static Prefab FromModel(std::string name, ModelNode root);

  bool valid() const { return data_ != nullptr; }
  explicit operator bool() const { return valid(); }
  const std::string& name() const;

  // Creates a new instance named after the template, at the parent's origin with no rotation
  // (or at the world origin without a parent).
  GameObject* Instantiate(Transform* parent = nullptr) const;
  GameObject* Instantiate(const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr) const;

 private:
  struct Data {
    std::string name;
    Builder builder;
    std::shared_ptr<const ModelNode> model;
  };
  std::shared_ptr<const Data> data_;
};

// Defers Awake/OnEnable of components added while it is open until the outermost scope closes;
// templates and scene builders use it so that fields are wired before Awake runs.
class BuildScope {
 public:
  BuildScope();
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
