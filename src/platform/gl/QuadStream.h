#pragma once
// QuadStream: the textured quads of texts and canvas graphics, written on the CPU into one
// reused vector, uploaded once per pass into a streamed vertex buffer and drawn in ranges
// against a shared index buffer (two triangles per quad).

#include <cstdint>
#include <vector>

#include "engine/MathTypes.h"
#include "platform/gl/GlObjects.h"

namespace engine::gl {

class QuadStream {
 public:
  // Needs a current context.
  void Init();

  void Clear() { quads_.clear(); }
  // Corners in drawing order (bottom-left, top-left, top-right, bottom-right for a glyph).
  void Add(const Vec3 corners[4], const Vec2 uvs[4], const Color& color);
  int count() const { return static_cast<int>(quads_.size() / 4); }
  Vec2 uv(int quad, int corner) const {
    const Vertex& v = quads_[static_cast<size_t>(quad) * 4 + static_cast<size_t>(corner)];
    return {v.uv[0], v.uv[1]};
  }
  Vec3 position(int quad, int corner) const {
    const Vertex& v = quads_[static_cast<size_t>(quad) * 4 + static_cast<size_t>(corner)];
    return {v.position[0], v.position[1], v.position[2]};
  }
  Color color(int quad) const {
    const Vertex& v = quads_[static_cast<size_t>(quad) * 4];
    return {v.color[0] / 255.0f, v.color[1] / 255.0f, v.color[2] / 255.0f, v.color[3] / 255.0f};
  }

  // Sends the quads added since Clear to the GPU and binds the stream for drawing.
  void Upload();
  void Bind() const;
  // Draws `quadCount` quads from `firstQuad`; the stream must be bound.
  void Draw(int firstQuad, int quadCount) const;

 private:
  struct Vertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
  };

  GlVertexArray vao_;
  GlBuffer vertices_;
  GlBuffer indices_;
  size_t vertexBytes_ = 0;
  int indexCapacity_ = 0;  // in quads
  std::vector<Vertex> quads_;
  std::vector<uint32_t> indexScratch_;
};

}  // namespace engine::gl
