// Camera projections, world/viewport/screen conversions, rays, culling masks and ordering.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Render.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// The tolerance is absolute and per component, so callers choose it by unit: pixel results need a
// wider one than viewport results in 0 to 1.
void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Gives each test its own engine with a fixed 16:9 screen. The engine member is built before the
// constructor body runs and before any camera is made.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() { engine.SetHeadlessScreenSize({1280, 720}); }

  // The reference stays valid until the object or the component is destroyed; tests do not delete
  // it themselves.
  Camera& MakeCamera(const char* name, Vec3 pos, Vec3 euler = Vec3(0.0f)) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    return *go->AddComponent<Camera>();
  }

  Engine engine;
};

TEST_F(CameraTest, PerspectiveProjectsByFieldOfViewAndAspect) {
  Camera& cam = MakeCamera("cam", {0, 0, -10});
  cam.SetFieldOfView(60);
  // The z of a viewport or screen point is the distance in front of the camera in world units,
  // here 10, not a 0 to 1 depth.
  ExpectNear(cam.WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10}, 1e-5f);
  // At distance 10 the top edge of the view is 10 tan 30 up, the right edge aspect times that.
  const float top = 10.0f * std::tan(glm::radians(30.0f));
  // With top = 5.77 this is 10.26. The field of view is vertical; the width follows from the
  // aspect.
  const float right = top * 1280.0f / 720.0f;
  ExpectNear(cam.WorldToViewportPoint({right, top, 0}), {1, 1, 10}, 1e-4f);
  // The lower left corner is pixel (0, 0) and y grows upward. Errors grow with the 1280 pixels of
  // width, so the tolerance is wider here.
  ExpectNear(cam.WorldToScreenPoint({-right, -top, 0}), {0, 0, 10}, 1e-2f);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {640, 360, 10}, 1e-3f);
}

TEST_F(CameraTest, OrthographicProjectsByHalfHeight) {
  Camera& cam = MakeCamera("cam", {3, 2, -10});
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(5);
  // The orthographic size is half the view height: 5 up from the camera's y of 2 is the top edge
  // at 7, and 8.89 to the side is the right edge.
  const float halfWidth = 5.0f * 1280.0f / 720.0f;
  // Depth does not change where a point lands.
  ExpectNear(cam.WorldToViewportPoint({3 + halfWidth, 7, 0}), {1, 1, 10}, 1e-4f);
  ExpectNear(cam.WorldToViewportPoint({3 + halfWidth, 7, 90}), {1, 1, 100}, 1e-4f);
  ExpectNear(cam.WorldToViewportPoint({3, 2, 5}), {0.5f, 0.5f, 15}, 1e-5f);
}

struct PoseCase {
  bool orthographic;
  Vec3 position;
  Vec3 euler;
};

// CameraTest is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(CameraRoundTrip, WorldViewportScreenRoundTrips) {
  const PoseCase c = GetParam();
  Camera& cam = MakeCamera("cam", c.position, c.euler);
  cam.SetOrthographic(c.orthographic);
  // Both the size and the field of view are set for each pose; the projection decides which of
  // them counts.
  cam.SetOrthographicSize(7);
  cam.SetFieldOfView(45);
  // Offsets in camera space. With the 20 added below, depths run from 20 to 50, so no point lies
  // at or behind the camera, where a perspective division would fail.
  const Vec3 points[] = {{0, 0, 0}, {1.5f, -2, 4}, {-3, 5, 12}, {10, 10, 30}};
  for (const Vec3& local : points) {
    // Put the point in front of the camera.
    const Vec3 world = cam.transform().TransformPoint(local + Vec3(0, 0, 20));
    const Vec3 vp = cam.WorldToViewportPoint(world);
    EXPECT_GT(vp.z, 0.0f);
    ExpectNear(cam.ViewportToWorldPoint(vp), world, 2e-3f);
    const Vec3 sp = cam.WorldToScreenPoint(world);
    ExpectNear(cam.ScreenToWorldPoint(sp), world, 2e-3f);
    ExpectNear(cam.ScreenToViewportPoint(sp), vp, 1e-5f);
    // The ray through the point's screen position passes through the point.
    const Ray ray = cam.ScreenPointToRay(Vec2(sp));
    // The direction has length 1, so this dot product is the distance along the ray to the point
    // nearest to `world`. If that nearest point equals `world`, the ray passes through it.
    const float along = glm::dot(world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), world, 2e-3f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(PoseCase{false, {0, 0, -10}, {0, 0, 0}},
                                           PoseCase{false, {4, -3, 2}, {20, -35, 10}},
                                           PoseCase{true, {0, 0, -10}, {0, 0, 0}},
                                           PoseCase{true, {-6, 2, 8}, {-15, 120, 30}}));

TEST_F(CameraTest, RayThroughTheScreenCentreIsTheForwardAxis) {
  for (bool ortho : {false, true}) {
    Camera& cam = MakeCamera("cam", {1, 2, 3}, {10, 40, 0});
    cam.SetOrthographic(ortho);
    const Ray ray = cam.ScreenPointToRay({640, 360});
    ExpectNear(ray.direction, cam.transform().forward(), 1e-5f);
    // Rays start on the near plane, not at the camera's position, for both projections.
    ExpectNear(ray.origin,
               cam.transform().position() + cam.transform().forward() * cam.nearClipPlane(), 1e-4f);
    const Ray vray = cam.ViewportPointToRay({0.5f, 0.5f});
    ExpectNear(vray.direction, cam.transform().forward(), 1e-5f);
  }
}

TEST_F(CameraTest, TargetTextureAndViewportRectDefineTheScreen) {
  Camera& cam = MakeCamera("cam", {0, 0, -10});
  cam.SetTargetTexture(Texture::CreateRenderTexture(256, 128));
  // A target texture replaces the window as the screen: size, aspect and pixel positions now come
  // from 256x128, and the centre is (128, 64).
  EXPECT_EQ(cam.targetSize(), Vec2(256, 128));
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {128, 64, 10}, 1e-3f);

  Camera& right = MakeCamera("right", {0, 0, -10});
  right.SetRect({0.5f, 0.0f, 0.5f, 1.0f});  // right half of the 1280x720 screen
  EXPECT_EQ(right.pixelRect(), (Rect{640, 0, 640, 720}));
  // Screen points are counted from the whole target, so the centre of the right half is 640 + 320
  // = 960. Viewport points are relative to the camera's own rectangle, so the same pixel is 0.5.
  ExpectNear(right.WorldToScreenPoint({0, 0, 0}), {960, 360, 10}, 1e-3f);
  ExpectNear(right.ScreenToViewportPoint({960, 360, 1}), {0.5f, 0.5f, 1}, 1e-5f);
}

TEST_F(CameraTest, ScreenSizeFollowsTheEngine) {
  Camera& cam = MakeCamera("cam", {0, 0, -10});
  // Set after the camera was made: aspect and conversions must follow the current size, not one
  // remembered from creation.
  engine.SetHeadlessScreenSize({800, 800});
  EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {400, 400, 10}, 1e-3f);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
  Camera& cam = MakeCamera("cam", {0, 0, 0});
  // A new camera draws all 32 layers, one bit for each.
  for (int layer = 0; layer < 32; ++layer) EXPECT_TRUE(cam.DrawsLayer(layer));
  cam.SetCullingMask(LayerMask::Bit(LayerMask::kShadowCard));
  EXPECT_TRUE(cam.DrawsLayer(8));
  EXPECT_FALSE(cam.DrawsLayer(0));
  EXPECT_FALSE(cam.DrawsLayer(5));
  cam.SetCullingMask(~LayerMask::Bit(8));  // the main camera: everything but the shadow card
  EXPECT_FALSE(cam.DrawsLayer(8));
  EXPECT_TRUE(cam.DrawsLayer(0));
  // A layer outside 0 to 31 is never drawn, even with nearly all bits set. It needs its own check,
  // since shifting a 32-bit value by 32 or by -1 is undefined.
  EXPECT_FALSE(cam.DrawsLayer(32));
  EXPECT_FALSE(cam.DrawsLayer(-1));
}

TEST_F(CameraTest, AllCamerasInDepthOrderAndMainIsTheTaggedOne) {
  Camera& a = MakeCamera("a", {0, 0, 0});
  Camera& b = MakeCamera("b", {0, 0, 0});
  Camera& c = MakeCamera("c", {0, 0, 0});
  Camera& off = MakeCamera("off", {0, 0, 0});
  a.SetDepth(5);
  b.SetDepth(-1);
  c.SetDepth(5);  // ties keep creation order
  off.SetEnabled(false);
  // Lowest depth first: -1, then the two cameras at 5. The disabled camera is left out, though its
  // depth was never changed.
  const auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], &b);
  EXPECT_EQ(all[1], &a);
  EXPECT_EQ(all[2], &c);

  EXPECT_EQ(Camera::Main(), nullptr);
  c.gameObject().SetTag("MainCamera");
  off.gameObject().SetTag("MainCamera");
  // The tag alone is not enough. The main camera must also be enabled and on an active object, so
  // `off` is passed over until it is switched on.
  EXPECT_EQ(Camera::Main(), &c);
  c.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);  // the other tagged one is disabled
  off.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &off);
}

TEST_F(CameraTest, DestroyedCamerasLeaveTheLists) {
  Camera& a = MakeCamera("a", {0, 0, 0});
  a.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), &a);
  GameObject::Destroy(&a.gameObject());
  // Destruction waits for the end of the frame, so one frame has to run before the lists are
  // checked.
  engine.RunFrames(1);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, FillingACallersListReplacesWhatItHeld) {
  Camera& a = MakeCamera("a", {0, 0, 0});
  // Two duplicates and a null show that the call clears the list first; appending would leave four
  // entries.
  std::vector<Camera*> reused = {&a, &a, nullptr};  // last frame's leftovers
  Camera::allCameras(reused);
  ASSERT_EQ(reused.size(), 1u);
  EXPECT_EQ(reused[0], &a);
  a.SetEnabled(false);
  Camera::allCameras(reused);
  EXPECT_TRUE(reused.empty());
}

TEST_F(CameraTest, TransparencySortModes) {
  Camera& cam = MakeCamera("cam", {0, 0, -10});
  // Two points at the same depth along the view axis, one far off to the side.
  const Vec3 centre(0, 0, 0), side(30, 0, 0);
  EXPECT_EQ(cam.effectiveSortMode(), TransparencySortMode::Perspective);
  // Perspective sorting goes by distance from the camera: the side point is sqrt(10² + 30²) = 31.6
  // away, the centre 10.
  EXPECT_GT(cam.SortDistance(side), cam.SortDistance(centre));
  cam.SetTransparencySortMode(TransparencySortMode::Orthographic);
  EXPECT_FLOAT_EQ(cam.SortDistance(side), cam.SortDistance(centre));
  // Orthographic sorting measures depth along the view axis: from z = -10 to z = 5 is 15.
  EXPECT_FLOAT_EQ(cam.SortDistance({0, 0, 5}), 15.0f);
  // Default has no measure of its own; it resolves by the projection, so making the camera
  // orthographic changes the result.
  cam.SetTransparencySortMode(TransparencySortMode::Default);
  cam.SetOrthographic(true);
  EXPECT_EQ(cam.effectiveSortMode(), TransparencySortMode::Orthographic);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
  Camera& cam = MakeCamera("cam", {2, 1, -8}, {5, 15, 0});
  const Vec3 world(1, 2, 3);
  // Matrices apply from right to left: world to camera space, then to clip space. Dividing by w
  // gives -1 to 1, and * 0.5 + 0.5 turns that into the 0 to 1 of the viewport.
  const Vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * Vec4(world, 1);
  const Vec3 vp = cam.WorldToViewportPoint(world);
  EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-5f);
  EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-5f);
  // Depth inside the frustum maps into -1..1 (GL conventions).
  EXPECT_GT(clip.z / clip.w, -1.0f);
  EXPECT_LT(clip.z / clip.w, 1.0f);
  // The two matrices must be inverses of each other, so their product is the identity within
  // rounding.
  const Mat4 id = cam.worldToCameraMatrix() * cam.cameraToWorldMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
}

}  // namespace
