/*
 * Turns templates into live object trees. A Prefab points at immutable data that its copies share,
 * holding either a builder function or a node tree, and Instantiate creates a root object and
 * fills it from whichever is set. Both overloads open a BuildScope; the scopes nest, so components
 * wake when the outermost one closes. An empty Prefab yields null and an empty name.
 */
#include "engine/Prefab.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

namespace {
// name() returns a reference, so an empty Prefab needs a string that outlives the call.
const std::string kEmpty;

// The node's renderer and children under `go`; the pose of `go` itself is the caller's.
void BuildModelContent(const ModelNode& node, GameObject& go) {
  if (node.mesh) {
    auto* r = go.AddComponent<MeshRenderer>();
    r->SetMesh(node.mesh);
    r->SetSharedMaterial(node.material);
  }
  // Depth first: a child is created under its parent and posed before its own children are built.
  for (const ModelNode& child : node.children) {
    GameObject& c = *GameObject::Create(child.name, &go.transform());
    c.transform().SetLocalPosition(child.localPosition);
    c.transform().SetLocalRotation(child.localRotation);
    c.transform().SetLocalScale(child.localScale);
    BuildModelContent(child, c);
  }
}
}  // namespace

Prefab Prefab::FromCode(std::string name, Builder builder) {
  Prefab p;
  p.data_ = std::make_shared<const Data>(Data{std::move(name), std::move(builder), nullptr});
  return p;
}

Prefab Prefab::FromModel(std::string name, ModelNode root) {
  Prefab p;
  auto model = std::make_shared<const ModelNode>(std::move(root));
  p.data_ = std::make_shared<const Data>(Data{std::move(name), nullptr, std::move(model)});
  return p;
}

const std::string& Prefab::name() const { return data_ ? data_->name : kEmpty; }

GameObject* Prefab::Instantiate(Transform* parent) const {
  if (!data_) return nullptr;
  BuildScope scope;
  GameObject* go = GameObject::Create(data_->name, parent);
  // The instance sits where it is put, at the scale of the model's root.
  if (data_->model) {
    go->transform().SetLocalScale(data_->model->localScale);
    BuildModelContent(*data_->model, *go);
  }
  if (data_->builder) data_->builder(*go);
  return go;
}

GameObject* Prefab::Instantiate(const Vec3& position, const Quat& rotation,
                                Transform* parent) const {
  if (!data_) return nullptr;
  BuildScope scope;
  GameObject* go = Instantiate(parent);
  // The outer scope is still open here, so the deferred Awake calls find the object at its final
  // pose.
  go->transform().SetPosition(position);
  go->transform().SetRotation(rotation);
  return go;
}

BuildScope::BuildScope() { detail::EngineInternals::BeginBuild(Engine::Current()); }
BuildScope::~BuildScope() { detail::EngineInternals::EndBuild(Engine::Current()); }

}  // namespace engine
