/*
 * Flattens a GameObject tree into strings, each parent before its children, so two trees can be
 * compared entry by entry. Snapshot starts the walk at depth 0, and SnapshotInto appends one
 * string per object and then calls itself for the children. Mesh arrays are folded through
 * HashBytes into a single number, which keeps a line short however large the mesh is.
 */
#pragma once
// A line per object of a tree (depth, name, activity, local placement, components, and the look
// of each renderer: its mesh's data and its material), to compare two builds of one template.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Transform.h"

namespace tb::testing {

// Folds the raw bytes of v into h in order, so swapping two elements changes the result. T must be
// plain data without padding, since every byte counts. An empty vector returns h unchanged.
template <class T>
uint64_t HashBytes(uint64_t h, const std::vector<T>& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  for (size_t i = 0; i < v.size() * sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

inline void SnapshotInto(const engine::GameObject& o, int depth, std::vector<std::string>& out) {
  const engine::Transform& t = o.transform();
  char buf[512];
  // Five significant digits hide float noise: 1.000001 and 1 both print as "1".
  std::snprintf(buf, sizeof buf,
                "%d %s %d p(%.5g %.5g %.5g) r(%.5g %.5g %.5g %.5g) s(%.5g %.5g %.5g)", depth,
                o.name().c_str(), o.activeSelf() ? 1 : 0, t.localPosition().x, t.localPosition().y,
                t.localPosition().z, t.localRotation().w, t.localRotation().x, t.localRotation().y,
                t.localRotation().z, t.localScale().x, t.localScale().y, t.localScale().z);
  // Copied out now because buf is reused below for the material text.
  std::string line = buf;
  for (const auto& c : o.components()) {
    const engine::Component& component = *c;
    // The reference makes typeid give the component's actual class rather than the base. The
    // spelling of the name depends on the compiler.
    line += std::string(" [") + typeid(component).name();
    if (const auto* r = dynamic_cast<const engine::MeshRenderer*>(c.get())) {
      if (const engine::Mesh* m = r->mesh().get()) {
        // The start value only has to be the same for both snapshots. Each call continues from the
        // previous hash, so the five arrays give one number.
        uint64_t h = 1469598103934665603ull;
        h = HashBytes(h, m->positions());
        h = HashBytes(h, m->normals());
        h = HashBytes(h, m->uvs());
        h = HashBytes(h, m->colors());
        h = HashBytes(h, m->indices());
        line +=
            " mesh " + m->name() + " " + std::to_string(m->vertexCount()) + " " + std::to_string(h);
      }
      if (const engine::Material* mat = r->drawMaterial()) {
        const engine::Color col = mat->color();
        std::snprintf(buf, sizeof buf, " material %.4g %.4g %.4g %.4g %s", col.r, col.g, col.b,
                      col.a, mat->mainTexture() ? "textured" : "plain");
        line += buf;
      }
    }
    line += "]";
  }
  out.push_back(line);
  // Inactive children are walked too, and their order decides the order of the lines.
  for (const engine::Transform* child : t.children()) {
    SnapshotInto(child->gameObject(), depth + 1, out);
  }
}

inline std::vector<std::string> Snapshot(const engine::GameObject& root) {
  std::vector<std::string> out;
  SnapshotInto(root, 0, out);
  return out;
}

}  // namespace tb::testing
