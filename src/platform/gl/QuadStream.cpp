/*
 * Batches quads on the CPU and draws ranges of them from one vertex array. Init comes first; then
 * each batch goes through Clear, Add, Upload and Draw, with Bind needed again only if another
 * vertex array was bound in between. Quad numbers given to Draw count from the last Clear, in the
 * order of the Add calls. The index pattern is the same for every batch, so it is sent again only
 * when a batch outgrows it.
 */
#include "platform/gl/QuadStream.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "platform/gl/RenderFrame.h"

namespace engine::gl {

void QuadStream::Init() {
  vao_ = GlVertexArray::Generate();
  vertices_ = GlBuffer::Generate();
  indices_ = GlBuffer::Generate();
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  // The vertex array remembers this binding, so Upload and Draw reach the index buffer just by
  // binding the array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glDisableVertexAttribArray(1);
  // Quads store no value for attribute 1, so each vertex reads this constant. It is context state,
  // not part of the vertex array.
  glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
}

void QuadStream::Add(const Vec3 corners[4], const Vec2 uvs[4], const Color& color) {
  uint8_t c[4];
  SetColorBytes(c, color);
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.position[0] = corners[i].x;
    v.position[1] = corners[i].y;
    v.position[2] = corners[i].z;
    v.uv[0] = uvs[i].x;
    v.uv[1] = uvs[i].y;
    std::copy(c, c + 4, v.color);
    quads_.push_back(v);
  }
}

void QuadStream::Upload() {
  const int quadCount = count();
  glBindVertexArray(vao_.id());
  if (quadCount > indexCapacity_) {
    // Capacity doubles from 256, so 300 quads give 512. Quad 1 gets indices 4, 5, 6, 6, 7, 4: two
    // triangles sharing the diagonal between its first and third corners.
    int capacity = std::max(256, indexCapacity_);
    while (capacity < quadCount) capacity *= 2;
    indexScratch_.resize(static_cast<size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
      const auto b = static_cast<uint32_t>(q * 4);
      uint32_t* out = &indexScratch_[static_cast<size_t>(q) * 6];
      out[0] = b;
      out[1] = b + 1;
      out[2] = b + 2;
      out[3] = b + 2;
      out[4] = b + 3;
      out[5] = b;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * 4),
                 indexScratch_.data(), GL_STATIC_DRAW);
    indexCapacity_ = capacity;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  const size_t bytes = quads_.size() * sizeof(Vertex);
  if (bytes > vertexBytes_) {
    // At least doubling keeps slowly growing batches from changing the store's size each time; it
    // never shrinks.
    vertexBytes_ = std::max(bytes, vertexBytes_ * 2);
  }
  // Orphaning the store lets the driver keep drawing from the previous contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes_), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads_.data());
  }
}

void QuadStream::Bind() const { glBindVertexArray(vao_.id()); }

void QuadStream::Draw(int firstQuad, int quadCount) const {
  // The offset is in bytes: six indices of four bytes make 24 per quad, so quad 10 starts at byte
  // 240. The range must lie within the last Upload.
  glDrawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(firstQuad) * 24));
}

}  // namespace engine::gl
