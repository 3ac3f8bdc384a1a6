#include "util/QuadBatch.h"

#include <algorithm>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Render.h"

namespace tb {

void QuadBatch::SetMaterial(std::shared_ptr<engine::Material> material) {
  _Material = std::move(material);
  _MaterialDirty = true;
}

void QuadBatch::Alloc(int numQuads) {
  if (!_Mesh) {
    _Mesh = std::make_shared<engine::Mesh>("quadmesh");
    _Mesh->SetDynamic(true);
    engine::MeshRenderer* renderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(_Mesh);
    renderer->SetSharedMaterial(_Material);
    _Renderer = renderer;
  }
  Resize(std::max(numQuads, 0));
  _NextFreeQuad = std::min(_NextFreeQuad, QuadCapacity());
}

void QuadBatch::Reserve(int numQuads) {
  const auto quads = static_cast<size_t>(std::max(numQuads, 0));
  _Verts.reserve(quads * 4);
  _UVs.reserve(quads * 4);
  _Indices.reserve(quads * 6);
  _Ids.reserve(quads);
}

void QuadBatch::Resize(int numQuads) {
  const auto quads = static_cast<size_t>(numQuads);
  _Verts.resize(quads * 4, engine::Vec3(0.0f));
  _UVs.resize(quads * 4, engine::Vec2(0.0f));
  _Indices.resize(quads * 6, 0);
  _Ids.resize(quads, kNoId);
}

int QuadBatch::AddQuad(const QuadVerts& verts, const QuadUVs& uvs, int id) {
  const int slot = _NextFreeQuad;
  if (slot >= QuadCapacity()) Resize(slot + 1);
  WriteSlot(slot, verts, uvs, id);
  ++_NextFreeQuad;
  return slot * 4;
}

bool QuadBatch::SetQuad(const QuadVerts& verts, const QuadUVs& uvs, int id) {
  const int slot = FindSlot(id);
  if (slot < 0) return false;
  WriteSlot(slot, verts, uvs, id);
  return true;
}

void QuadBatch::HideQuad(int id) {
  const int slot = FindSlot(id);
  if (slot < 0) return;
  std::fill_n(_Indices.begin() + static_cast<std::ptrdiff_t>(slot) * 6, 6, 0);
}

void QuadBatch::UpdateMesh() {
  if (!_Mesh) return;  // nothing allocated yet
  _Mesh->Clear();
  _Mesh->AssignPositions(_Verts);
  _Mesh->AssignUVs(_UVs);
  _Mesh->AssignIndices(_Indices);
  _Mesh->RecalculateNormals();
  if (_MaterialDirty) {
    if (engine::MeshRenderer* renderer = _Renderer.Get()) renderer->SetSharedMaterial(_Material);
    _MaterialDirty = false;
  }
}

int QuadBatch::FindSlot(int id) const {
  if (id == kNoId) return -1;  // never matches the empty slots
  const auto it = std::find(_Ids.begin(), _Ids.end(), id);
  return it == _Ids.end() ? -1 : static_cast<int>(it - _Ids.begin());
}

void QuadBatch::WriteSlot(int slot, const QuadVerts& verts, const QuadUVs& uvs, int id) {
  const auto s = static_cast<size_t>(slot);
  std::copy(verts.begin(), verts.end(), _Verts.begin() + static_cast<std::ptrdiff_t>(s * 4));
  std::copy(uvs.begin(), uvs.end(), _UVs.begin() + static_cast<std::ptrdiff_t>(s * 4));
  _Ids[s] = id;
  const int b = slot * 4;
  int* idx = &_Indices[s * 6];
  idx[0] = b;
  idx[1] = b + 1;
  idx[2] = b + 2;
  idx[3] = b + 2;
  idx[4] = b + 1;
  idx[5] = b + 3;
}

}  // namespace tb
