#pragma once
// QuadBatch: one dynamic mesh holding many textured quads, each addressed by an id (a card's
// number glyphs and prize decals are one batch each, with the square's index as id).
//
// Typical use: Alloc(25); Reset(); AddQuad(...) per square; UpdateMesh(). Later changes go
// through SetQuad / HideQuad followed by UpdateMesh. A hidden quad keeps its slot; SetQuad with
// its id shows it again.

#include <array>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace tb {

class QuadBatch : public engine::Behaviour {
 public:
  using QuadVerts = std::array<engine::Vec3, 4>;
  using QuadUVs = std::array<engine::Vec2, 4>;
  // Id of a slot that has never been given a quad; not a usable id.
  static constexpr int kNoId = -1;

  const std::shared_ptr<engine::Material>& Material() const { return _Material; }
  // Takes effect on the next UpdateMesh.
  void SetMaterial(std::shared_ptr<engine::Material> material);

  // Creates the mesh and this object's renderer on first use, then sizes the batch for
  // `numQuads` quads, keeping the quads already in it (those past a smaller size are dropped).
  void Alloc(int numQuads);
  // Room for `numQuads` quads without adding any (no mesh, no renderer yet): a batch that fills
  // in a busy frame grows into it.
  void Reserve(int numQuads);
  // Starts filling from the first slot again; the old quads stay until overwritten.
  void Reset() { _NextFreeQuad = 0; }
  // Fills the next slot (growing the batch by one quad when it is full) and returns the index of
  // the quad's first point. Corner order: the caller's; the two triangles are (0, 1, 2) and
  // (2, 1, 3).
  int AddQuad(const QuadVerts& verts, const QuadUVs& uvs, int id);
  // Overwrites the first quad with `id` and shows it again; false when no slot has that id.
  bool SetQuad(const QuadVerts& verts, const QuadUVs& uvs, int id);
  // The first quad with `id` draws nothing from now on (its slot stays allocated).
  void HideQuad(int id);
  // Gives the mesh every slot's points, texture coordinates and triangles (and the renderer a
  // changed material). Call after a batch of changes.
  void UpdateMesh();

  // ---- Inspection (tests, tools)
  int QuadCapacity() const { return static_cast<int>(_Ids.size()); }
  int NextFreeQuad() const { return _NextFreeQuad; }
  const std::shared_ptr<engine::Mesh>& Mesh() const { return _Mesh; }
  engine::MeshRenderer* Renderer() const { return _Renderer.Get(); }
  const std::vector<engine::Vec3>& Verts() const { return _Verts; }
  const std::vector<engine::Vec2>& UVs() const { return _UVs; }
  const std::vector<int>& Ids() const { return _Ids; }
  const std::vector<int>& Indices() const { return _Indices; }

 private:
  void Resize(int numQuads);
  int FindSlot(int id) const;
  void WriteSlot(int slot, const QuadVerts& verts, const QuadUVs& uvs, int id);

  bool _MaterialDirty = false;
  std::shared_ptr<engine::Material> _Material;
  std::shared_ptr<engine::Mesh> _Mesh;
  engine::Handle<engine::MeshRenderer> _Renderer;
  std::vector<engine::Vec3> _Verts;
  std::vector<engine::Vec2> _UVs;
  std::vector<int> _Ids;
  std::vector<int> _Indices;
  int _NextFreeQuad = 0;
};

}  // namespace tb
