#pragma once
// Camera: a view of the world, drawn to the screen or into a render texture.
//
// The camera looks along its object's +z axis with +y up (left-handed, like everything else).
// Coordinate spaces used by the conversions:
//   world     the scene's space
//   viewport  (0,0) bottom-left to (1,1) top-right of the camera's viewport rect; z = distance in
//             world units in front of the camera, along its forward axis
//   screen    pixels from the bottom-left of the target (the window, or the target texture if the
//             camera has one); z as for viewport
// The screen size comes from Engine::Current().ScreenSize() (or the target texture's size).
//
// Cameras are drawn in ascending depth(); each draws the objects whose layer is in its
// cullingMask. Camera::Main() is the first enabled camera, on an active object, tagged
// "MainCamera".

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Layers.h"
#include "engine/MathTypes.h"

namespace engine {

class Texture;

enum class CameraClearFlags {
  SolidColor,  // clear colour and depth to backgroundColor()
  Depth,       // keep the colour (draw over the cameras before), clear depth
  Nothing,     // clear nothing
};

// How transparent objects are ordered (back to front) for this camera.
enum class TransparencySortMode {
  Default,       // perspective cameras: Perspective; orthographic ones: Orthographic
  Perspective,   // by distance from the camera position
  Orthographic,  // by depth along the view axis
};

class Camera final : public Component {
 public:
  Camera();

  // ---- State
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // ---- Projection
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool o) { orthographic_ = o; }
  // Vertical field of view in degrees (perspective).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Half the height of the view in world units (orthographic).
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float s) { orthographicSize_ = s; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float n) { near_ = n; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float f) { far_ = f; }

  // ---- Drawing
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  // True when objects on `layer` are drawn by this camera.
  bool DrawsLayer(int layer) const { return LayerMask::Contains(cullingMask_, layer); }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  // Normalised viewport rectangle within the target (default: all of it).
  Rect rect() const { return rect_; }
  void SetRect(Rect r) { rect_ = r; }
  // Render texture to draw into instead of the screen (null: the screen).
  const std::shared_ptr<Texture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<Texture> t) { target_ = std::move(t); }
  TransparencySortMode transparencySortMode() const { return sortMode_; }
  void SetTransparencySortMode(TransparencySortMode m) { sortMode_ = m; }
  // The sort mode in effect (Default resolved by the projection).
  TransparencySortMode effectiveSortMode() const;
  // Sorting key of a world point for transparent objects: larger is farther (drawn first).
  float SortDistance(const Vec3& world) const;

  // ---- Sizes
  // Size of the target in pixels: the target texture's, else the screen's.
  Vec2 targetSize() const;
  // The viewport rect in target pixels.
  Rect pixelRect() const;
  float aspect() const;  // pixel width / pixel height of the viewport

  // ---- Matrices (GL clip conventions: depth -1..1)
  Mat4 projectionMatrix() const;
  // World to camera space: camera at the origin looking along +z (the object's scale ignored).
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;

  // ---- Conversions
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // Ray from the near plane through the point (x, y), direction unit length.
  Ray ViewportPointToRay(const Vec2& viewport) const;
  Ray ScreenPointToRay(const Vec2& screen) const;

  // ---- Lookup
  // The first enabled camera on an active object tagged "MainCamera" (lowest depth, then the
  // earliest created), or nullptr.
  static Camera* Main();
  // Enabled cameras on active objects, in ascending depth (ties: creation order).
  static std::vector<Camera*> allCameras();
  // The same into `out` (replacing its contents), so a per-frame caller reuses its storage.
  static void allCameras(std::vector<Camera*>& out);

 protected:
  void OnAttached() override;
  void OnDetaching() override;

 private:
  bool enabled_ = true;
  bool orthographic_ = false;
  float fieldOfView_ = 60.0f;
  float orthographicSize_ = 5.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  float depth_ = 0.0f;
  uint32_t cullingMask_ = LayerMask::kEverything;
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  Color background_{0.19f, 0.30f, 0.47f, 1.0f};
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<Texture> target_;
  TransparencySortMode sortMode_ = TransparencySortMode::Default;
  uint64_t order_ = 0;  // creation order, for stable ties
};

}  // namespace engine
