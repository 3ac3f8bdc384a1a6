#include "engine/Prefab.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"

namespace engine {

namespace {
const std::string kEmpty;

void BuildModel(const ModelNode& node, GameObject& go) {
  Transform& t = go.transform();
  t.SetLocalPosition(node.localPosition);
  t.SetLocalRotation(node.localRotation);
  t.SetLocalScale(node.localScale);
  if (node.mesh) {
    auto* r = go.AddComponent<MeshRenderer>();
    r->SetMesh(node.mesh);
    r->SetSharedMaterial(node.material);
  }
  for (const ModelNode& child : node.children) {
    BuildModel(child, *GameObject::Create(child.name, &t));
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
  if (data_->model) {
    BuildModel(*data_->model, *go);
    // The instance sits where it is put; the model root's own pose is kept below it only.
    go->transform().SetLocalPosition(Vec3(0.0f));
    go->transform().SetLocalRotation(Quat(1, 0, 0, 0));
  }
  if (data_->builder) data_->builder(*go);
  return go;
}

GameObject* Prefab::Instantiate(const Vec3& position, const Quat& rotation,
                                Transform* parent) const {
  if (!data_) return nullptr;
  BuildScope scope;
  GameObject* go = Instantiate(parent);
  go->transform().SetPosition(position);
  go->transform().SetRotation(rotation);
  return go;
}

BuildScope::BuildScope() { Engine::Current().BeginBuild(); }
BuildScope::~BuildScope() { Engine::Current().EndBuild(); }

}  // namespace engine
