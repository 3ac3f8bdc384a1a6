// The desktop renderer on an offscreen SDL window (Mesa's software OpenGL in CI): a small scene
// with a lit cube, a textured quad, transparent quads, a render texture shown in the world and on
// the canvas, texts and a UI image, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sanitizer_options.h"
#include "platform/sdl/SdlPlatform.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

using namespace engine;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

Rgba PixelAt(const gl::Picture& p, int x, int y) {
  const uint32_t v = p.At(x, y);
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
          static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

::testing::AssertionResult Near(const gl::Picture& p, Vec2 at, Rgba want, int tolerance = 6) {
  const int x = static_cast<int>(at.x);
  const int y = static_cast<int>(at.y);
  const Rgba got = PixelAt(p, x, y);
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
         << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// Pixels in a box that are much brighter than `background` (text strokes).
int BrightPixels(const gl::Picture& p, Rect box, int threshold = 200) {
  int count = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
      const Rgba c = PixelAt(p, x, y);
      if (c.r > threshold && c.g > threshold && c.b > threshold) ++count;
    }
  }
  return count;
}

std::shared_ptr<Material> MakeMaterial(const char* shader, Color color) {
  auto m = std::make_shared<Material>(shader);
  m->SetColor("_Color", color);
  return m;
}

GameObject* MakeRenderer(const char* name, std::shared_ptr<Mesh> mesh,
                         std::shared_ptr<Material> material, Vec3 position) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(position);
  go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  return go;
}

class RenderOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tbtest::OpenOffscreen(
        engine, window,
        {.width = kWidth, .height = kHeight, .scenes = false, .dataFolder = false}));
  }

  gl::Picture Capture() {
    gl::Picture picture;
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    EXPECT_EQ(window->renderer().stats().glErrors, 0);
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    return picture;
  }

  Camera& MainCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition({0, 0, -10});
    Camera* cam = go->AddComponent<Camera>();
    cam->SetBackgroundColor({0.1f, 0.1f, 0.3f, 1.0f});
    cam->SetCullingMask(LayerMask::kEverything & ~LayerMask::Bit(LayerMask::kShadowCard));
    return *cam;
  }

  Vec2 Screen(const Camera& cam, Vec3 world) { return Vec2(cam.WorldToScreenPoint(world)); }

  Engine engine;
  SdlPlatform* window = nullptr;
};

const Rgba kBackground{26, 26, 77, 255};

TEST_F(RenderOffscreen, SceneDrawsLitOpaqueTexturedAndSortedTransparentObjects) {
  Camera& cam = MainCamera();
  // Light at 60 degrees to the faces that look at the camera: diffuse 0.5, ambient 0.2.
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles({0, 60, 0});
  DirectionalLight* light = sun->AddComponent<DirectionalLight>();
  light->ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};

  MakeRenderer("cube", Mesh::CreateBox(Vec3(2.0f)), MakeMaterial("Lit", {0.8f, 0, 0, 1}),
               {-6, 2, 0});
  auto unlitCube = MakeMaterial("Unlit", {0.8f, 0, 0, 1});
  MakeRenderer("unlit cube", Mesh::CreateBox(Vec3(2.0f)), unlitCube, {-6, -2, 0});

  // 2x2 texture, bottom row first: red, green / blue, white.
  auto texture = std::make_shared<Texture>(2, 2);
  texture->SetFilterMode(FilterMode::Point);
  texture->SetPixel(0, 0, {1, 0, 0, 1});
  texture->SetPixel(1, 0, {0, 1, 0, 1});
  texture->SetPixel(0, 1, {0, 0, 1, 1});
  texture->SetPixel(1, 1, {1, 1, 1, 1});
  auto textured = MakeMaterial("Unlit", Color::White());
  textured->SetMainTexture(texture);
  MakeRenderer("textured", Mesh::CreateQuad(Vec2(2.0f)), textured, {-2, 2, 0});

  // Two half-transparent quads, the near one created first: only a back-to-front draw gives
  // 0.5 green + 0.25 red + 0.25 background.
  auto nearMat = MakeMaterial("UnlitTransparent", {0, 1, 0, 0.5f});
  auto farMat = MakeMaterial("UnlitTransparent", {1, 0, 0, 0.5f});
  MakeRenderer("near", Mesh::CreateQuad(Vec2(2.0f)), nearMat, {2, 2, 0});
  MakeRenderer("far", Mesh::CreateQuad(Vec2(2.0f)), farMat, {2, 2, 1});
  // "_Alpha" and "_Color2": (0.2 + 0.5) x white at half the opacity over the background.
  auto tinted = MakeMaterial("UnlitTransparent", {0.2f, 0.2f, 0.2f, 1});
  tinted->SetColor("_Color2", {0.5f, 0.5f, 0.5f, 1});
  tinted->SetFloat("_Alpha", 0.5f);
  MakeRenderer("tinted", Mesh::CreateQuad(Vec2(2.0f)), tinted, {2, -2, 0});

  engine.RunFrames(1);
  gl::Picture p = Capture();

  // Lit: 0.8 x (0.2 + 0.5) = 0.56; unlit: 0.8.
  EXPECT_TRUE(Near(p, Screen(cam, {-6, 2, -1}), {143, 0, 0}));
  EXPECT_TRUE(Near(p, Screen(cam, {-6, -2, -1}), {204, 0, 0}));
  EXPECT_TRUE(Near(p, Screen(cam, {-2.5f, 1.5f, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(p, Screen(cam, {-1.5f, 1.5f, 0}), {0, 255, 0}));
  EXPECT_TRUE(Near(p, Screen(cam, {-2.5f, 2.5f, 0}), {0, 0, 255}));
  EXPECT_TRUE(Near(p, Screen(cam, {-1.5f, 2.5f, 0}), {255, 255, 255}));
  EXPECT_TRUE(Near(p, Screen(cam, {2, 2, 0}), {64 + 6, 128 + 6, 19}));
  EXPECT_TRUE(Near(p, Screen(cam, {2, -2, 0}), {89 + 13, 89 + 13, 89 + 38}));
  EXPECT_TRUE(Near(p, Screen(cam, {0, -4, 0}), kBackground));
  if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
    window->SaveScreenshot(std::string(dir) + "/render_scene.png");
  }

  // Changing a pixel re-uploads that texture once; an unchanged frame uploads nothing.
  const int64_t textures = window->renderer().stats().textureUploads;
  const int64_t meshes = window->renderer().stats().meshUploads;
  engine.RunFrames(1);
  EXPECT_EQ(window->renderer().stats().textureUploads, textures);
  EXPECT_EQ(window->renderer().stats().meshUploads, meshes);
  texture->SetPixel(0, 0, {1, 1, 0, 1});
  p = Capture();
  EXPECT_EQ(window->renderer().stats().textureUploads, textures + 1);
  EXPECT_TRUE(Near(p, Screen(cam, {-2.5f, 1.5f, 0}), {255, 255, 0}));

  // "_Color" through the renderer's own material instance, and a mesh edit re-uploads it.
  GameObject::Find("unlit cube")
      ->GetComponent<MeshRenderer>()
      ->material()
      .SetColor(Color(0, 0, 1, 1));
  auto quad = GameObject::Find("textured")->GetComponent<MeshRenderer>()->mesh();
  quad->SetColors(std::vector<Color>(quad->positions().size(), Color(0.5f, 0.5f, 0.5f, 1)));
  p = Capture();
  EXPECT_EQ(window->renderer().stats().meshUploads, meshes + 1);
  EXPECT_TRUE(Near(p, Screen(cam, {-6, -2, -1}), {0, 0, 255}));
  EXPECT_TRUE(Near(p, Screen(cam, {-1.5f, 2.5f, 0}), {128, 128, 128}));
}

// One colour, as its own texture.
std::shared_ptr<Material> PlainTextured(Color c) {
  auto texture = std::make_shared<Texture>(1, 1);
  texture->SetPixel(0, 0, c);
  auto m = MakeMaterial("Unlit", Color::White());
  m->SetMainTexture(texture);
  return m;
}

TEST_F(RenderOffscreen, MeshesOutOfSightAreNotDrawnNorTheirPicturesUploaded) {
  Camera& cam = MainCamera();
  // The view is about 11 units wide at the table's depth: the wide quad reaches into it from the
  // left, the others lie wholly to the right, and behind the camera.
  MakeRenderer("reaching in", Mesh::CreateQuad(Vec2(40.0f, 4.0f)), PlainTextured({1, 0, 0, 1}),
               {-20, 0, 0});
  GameObject* aside =
      MakeRenderer("aside", Mesh::CreateQuad(Vec2(2.0f)), PlainTextured({0, 1, 0, 1}), {60, 0, 0});
  MakeRenderer("behind", Mesh::CreateQuad(Vec2(2.0f)), PlainTextured({0, 0, 1, 1}), {0, 0, -20});
  const int64_t uploads = window->renderer().stats().textureUploads;
  engine.RunFrames(1);
  gl::Picture p = Capture();
  EXPECT_EQ(window->renderer().stats().meshes, 1);
  EXPECT_EQ(window->renderer().stats().culledMeshes, 2);
  EXPECT_EQ(window->renderer().stats().textureUploads, uploads + 1);
  EXPECT_TRUE(Near(p, Screen(cam, {-1, 0, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(p, Screen(cam, {3, 0, 0}), kBackground));

  // Brought into sight, it is drawn with its picture, uploaded then.
  aside->transform().SetPosition({3, 0, 0});
  p = Capture();
  EXPECT_EQ(window->renderer().stats().meshes, 2);
  EXPECT_EQ(window->renderer().stats().culledMeshes, 1);
  EXPECT_EQ(window->renderer().stats().textureUploads, uploads + 2);
  EXPECT_TRUE(Near(p, Screen(cam, {3, 0, 0}), {0, 255, 0}));
}

TEST_F(RenderOffscreen, RenderTextureCanvasAndTexts) {
  Camera& cam = MainCamera();

  // The shadow-card arrangement: a camera drawing only layer 8 into a texture.
  auto target = Texture::CreateRenderTexture(64, 64);
  GameObject* rtCamObject = GameObject::Create("RT camera");
  rtCamObject->transform().SetPosition({6, 2, -3});
  Camera* rtCam = rtCamObject->AddComponent<Camera>();
  rtCam->SetFieldOfView(30);
  rtCam->SetCullingMask(LayerMask::Bit(LayerMask::kShadowCard));
  rtCam->SetBackgroundColor({1, 0, 1, 1});
  rtCam->SetTargetTexture(target);
  rtCam->SetDepth(-1);
  GameObject* hidden = MakeRenderer("layer 8 quad", Mesh::CreateQuad(Vec2(1.0f)),
                                    MakeMaterial("Unlit", {0, 1, 0, 1}), {6, 2, 0});
  hidden->SetLayer(LayerMask::kShadowCard);

  // The picture on a world quad, darkened to a silhouette with "_Color2" and "_Alpha".
  auto shadow = MakeMaterial("UnlitTransparent", {0, 0, 0, 1});
  shadow->SetMainTexture(target);
  shadow->SetColor("_Color2", {1.0f / 3, 1.0f / 3, 1.0f / 3, 1});
  shadow->SetFloat("_Alpha", 1.0f);
  MakeRenderer("shadow", Mesh::CreateQuad(Vec2(3.0f)), shadow, {-4, -2, 0});

  // A text on a card in the world.
  GameObject* label = GameObject::Create("label");
  label->transform().SetPosition({3, -2.5f, 0});
  Text* worldText = label->AddComponent<Text>();
  worldText->worldSpace = true;
  worldText->worldSize = {4, 2};
  worldText->fontSize = 120;
  worldText->bold = true;
  worldText->alignment = TextAnchor::MiddleCenter;
  worldText->text = "42";

  // The canvas: a yellow image in the top-left corner, the render texture bottom-right, a text.
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<Canvas>();
  GameObject* imageObject = GameObject::Create("image", &canvasObject->transform());
  Image* image = imageObject->AddComponent<Image>();
  image->SetColor({1, 1, 0, 1});
  RectTransform* irt = imageObject->GetComponent<RectTransform>();
  irt->SetAnchors({0, 1}, {0, 1});
  irt->SetPivot({0, 1});
  irt->SetSizeDelta({300, 150});
  irt->SetAnchoredPosition({30, -30});
  GameObject* rawObject = GameObject::Create("raw", &canvasObject->transform());
  RawImage* raw = rawObject->AddComponent<RawImage>();
  raw->SetTexture(target);
  RectTransform* rrt = rawObject->GetComponent<RectTransform>();
  rrt->SetAnchors({1, 0}, {1, 0});
  rrt->SetPivot({1, 0});
  rrt->SetSizeDelta({300, 300});
  rrt->SetAnchoredPosition({-30, 30});
  GameObject* textObject = GameObject::Create("title", &canvasObject->transform());
  Text* title = textObject->AddComponent<Text>();
  title->text = "Tollivar Bingo";
  title->fontSize = 90;
  title->alignment = TextAnchor::MiddleCenter;
  RectTransform* trt = textObject->GetComponent<RectTransform>();
  trt->SetAnchors({0.5f, 1}, {0.5f, 1});
  trt->SetPivot({0.5f, 1});
  trt->SetSizeDelta({1000, 150});
  trt->SetAnchoredPosition({0, -20});

  engine.RunFrames(1);
  gl::Picture p = Capture();

  // The main camera does not draw layer 8.
  EXPECT_TRUE(Near(p, Screen(cam, {6, 2, 0}), kBackground));
  // The render texture itself: the green quad in the middle, magenta around it.
  gl::Picture rt;
  ASSERT_TRUE(window->renderer().ReadRenderTexture(*target, rt));
  EXPECT_TRUE(Near(rt, {32, 32}, {0, 255, 0}));
  EXPECT_TRUE(Near(rt, {2, 2}, {255, 0, 255}));
  // On the world quad: colour 0 plus "_Color2" 1/3 wherever the picture is.
  EXPECT_TRUE(Near(p, Screen(cam, {-4, -2, 0}), {85, 85, 85}));
  // On the canvas (scale 640/1920 = 1/3): the image at canvas (30..330, 930..1050).
  EXPECT_TRUE(Near(p, {60, kHeight - 30}, {255, 255, 0}));
  EXPECT_TRUE(Near(p, {5, kHeight - 5}, kBackground));
  // The raw image at canvas (1590..1890, 30..330): its centre is green, its corner magenta.
  EXPECT_TRUE(Near(p, {580, 60}, {0, 255, 0}));
  EXPECT_TRUE(Near(p, {534, 14}, {255, 0, 255}));
  // Texts: white strokes inside their boxes, not a filled box.
  const Vec2 labelCentre = Screen(cam, {3, -2.5f, 0});
  const Rect labelBox{labelCentre.x - 40, labelCentre.y - 30, 80, 60};
  const int labelInk = BrightPixels(p, labelBox);
  EXPECT_GT(labelInk, 150);
  EXPECT_LT(labelInk, 80 * 60 * 3 / 4);
  const Rect titleBox{320 - 166, kHeight - 57, 333, 50};
  const int titleInk = BrightPixels(p, titleBox);
  EXPECT_GT(titleInk, 300);
  EXPECT_LT(titleInk, 333 * 50 / 2);

  if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
    window->SaveScreenshot(std::string(dir) + "/render_offscreen.png");
  }
}

// The shader dialect of phones and browsers (GLSL ES 3.00) on the same scene.
TEST(RenderOffscreenEs, OpenGlEsContextDrawsTheSameColours) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Engine engine;
  SdlPlatform::Options options;
  options.width = kWidth;
  options.height = kHeight;
  options.hidden = true;
  options.preferGles = true;
  std::string error;
  auto platform = SdlPlatform::Create(options, &error);
  KeepGlDriversLoaded();
  ASSERT_NE(platform, nullptr) << error;
  SdlPlatform* window = platform.get();
  if (!window->usesGles()) {
    GTEST_SKIP() << "no OpenGL ES 3.0 here: " << window->description();
  }
  engine.SetPlatform(std::move(platform));
  GameObject* go = GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  go->transform().SetPosition({0, 0, -10});
  Camera* cam = go->AddComponent<Camera>();
  cam->SetBackgroundColor({0.1f, 0.1f, 0.3f, 1.0f});
  MakeRenderer("quad", Mesh::CreateQuad(Vec2(2.0f)), MakeMaterial("Lit", {0.8f, 0, 0, 1}),
               {0, 0, 0});
  auto half = MakeMaterial("UnlitTransparent", {0, 1, 0, 0.5f});
  MakeRenderer("half", Mesh::CreateQuad(Vec2(2.0f)), half, {3, 0, 0});
  engine.RunFrames(1);
  gl::Picture p;
  ASSERT_TRUE(window->CaptureFrame(engine, p));
  EXPECT_EQ(window->renderer().stats().glErrors, 0);
  EXPECT_TRUE(Near(p, Vec2(cam->WorldToScreenPoint({0, 0, 0})), {204, 0, 0}));
  EXPECT_TRUE(Near(p, Vec2(cam->WorldToScreenPoint({3, 0, 0})), {13, 140, 38}));
  EXPECT_TRUE(Near(p, {5, 5}, kBackground));
}

RectTransform* MakeElement(Transform& parent, Rect canvasRect) {
  GameObject* go = GameObject::Create("element", &parent);
  RectTransform* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({canvasRect.width, canvasRect.height});
  rt->SetAnchoredPosition({canvasRect.x, canvasRect.y});
  return rt;
}

TEST_F(RenderOffscreen, FilledImagesAndWrappedTextsStayInTheirRects) {
  MainCamera();
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<Canvas>();
  Transform& root = canvasObject->transform();
  // Canvas units are 3 pixels each at 640 x 360.
  Image* bar = MakeElement(root, {60, 900, 600, 90})->gameObject().AddComponent<Image>();
  bar->SetColor({0, 1, 0, 1});
  bar->SetType(Image::Type::Filled);
  bar->SetFillMethod(Image::FillMethod::Horizontal);
  bar->SetFillAmount(0.5f);
  Image* dial = MakeElement(root, {60, 300, 450, 450})->gameObject().AddComponent<Image>();
  dial->SetColor({1, 0.5f, 0, 1});
  dial->SetType(Image::Type::Filled);
  dial->SetFillMethod(Image::FillMethod::Radial360);
  dial->SetFillAmount(0.3f);  // from twelve o'clock, clockwise to a little past three
  Text* body = MakeElement(root, {900, 150, 840, 600})->gameObject().AddComponent<Text>();
  body->text =
      "Daub the called numbers before the clock runs out. Rows, columns, diagonals and the "
      "four corners make a bingo.";
  body->fontSize = 60;
  body->alignment = TextAnchor::MiddleCenter;
  body->lineSpacing = 1.2f;

  engine.RunFrames(1);
  const gl::Picture p = Capture();
  if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
    window->SaveScreenshot(std::string(dir) + "/render_ui.png");
  }
  // Half a bar: pixels 20..220 wide, filled up to 120.
  EXPECT_TRUE(Near(p, {70, 315}, {0, 255, 0}));
  EXPECT_TRUE(Near(p, {170, 315}, kBackground));
  // The dial: centre (95, 175), radius 75 px; 0.3 of a turn covers the top-right quarter and a
  // little of the bottom-right one.
  EXPECT_TRUE(Near(p, {125, 205}, {255, 128, 0}));  // top right
  EXPECT_TRUE(Near(p, {135, 170}, {255, 128, 0}));  // just below three o'clock
  EXPECT_TRUE(Near(p, {105, 135}, kBackground));    // bottom right
  EXPECT_TRUE(Near(p, {65, 205}, kBackground));     // top left
  // The paragraph: several lines, all ink inside its rect (300..580 x 50..250 px).
  const int inside = BrightPixels(p, {300, 50, 280, 200});
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(BrightPixels(p, {0, 0, 640, 50}), 0);
  EXPECT_EQ(BrightPixels(p, {580, 0, 60, 360}), 0);
  int inkRows = 0;
  for (int y = 50; y < 250; ++y)
    inkRows += BrightPixels(p, {300, static_cast<float>(y), 280, 1}) > 0;
  EXPECT_GT(inkRows, 60);  // at least four lines of about 17 px of ink each
}

// The largest difference of any channel between the pixels of `box` and those `dx` to its right.
int MostDifferent(const gl::Picture& p, Rect box, int dx) {
  int most = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
      const Rgba a = PixelAt(p, x, y), b = PixelAt(p, x + dx, y);
      most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  }
  return most;
}

// A text's shadow looks as a second text of the shadow's colour, moved and drawn under it, did:
// seen past a thin outline, and hidden (not a level off) under an opaque one that reaches past it.
TEST_F(RenderOffscreen, ATextsShadowIsItsGlyphsMovedUnderTheOutline) {
  MainCamera();
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<Canvas>();
  Transform& root = canvasObject->transform();
  // Three pixels a canvas unit: columns 630 units (210 px) apart, moves of whole pixels.
  constexpr float kColumn = 630;
  auto text = [&](float x, float y, Color colour, float outline) {
    Text* t = MakeElement(root, {x, y, 600, 300})->gameObject().AddComponent<Text>();
    t->text = "GO";
    t->fontSize = 150;
    t->bold = true;
    t->alignment = TextAnchor::MiddleCenter;
    t->SetColor(colour);
    t->outlineWidth = outline;
    t->outlineColor = {1, 1, 1, 1};
    return t;
  };
  const Color face{1, 0, 0, 1}, shade{0, 0, 0, 0.55f};
  // Top row: a 3-unit (1 px) outline, so the shadow shows past it.
  Text* shadowed = text(0, 700, face, 3);
  shadowed->shadowOffset = {12, -12};
  shadowed->shadowColor = shade;
  text(kColumn + 12, 700 - 12, shade, 0);
  text(kColumn, 700, face, 3);
  text(2 * kColumn, 700, face, 3);
  // Bottom row: a 30-unit (10 px) opaque outline over a 6-unit (2 px) move.
  Text* covered = text(0, 100, face, 30);
  covered->shadowOffset = {6, -6};
  covered->shadowColor = shade;
  text(kColumn, 100, face, 30);

  engine.RunFrames(1);
  const gl::Picture p = Capture();
  if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
    window->SaveScreenshot(std::string(dir) + "/render_shadow.png");
  }
  const int column = static_cast<int>(kColumn / 3);
  const Rect top{0, 700.0f / 3 - 10, 200, 110}, bottom{0, 100.0f / 3 - 10, 200, 110};
  EXPECT_LE(MostDifferent(p, top, column), 3) << "against the text over a moved copy";
  EXPECT_GE(MostDifferent(p, top, 2 * column), 20) << "the shadow should show past the rim";
  EXPECT_LE(MostDifferent(p, bottom, column), 1) << "the opaque rim should hide the shadow";
  EXPECT_GT(BrightPixels(p, bottom), 500);  // the outlines were drawn
}

// An outlined glyph is its face blended over its rim, as two passes would draw them: where the
// rim is whole every pixel mixes the face's red and the rim's green alone (r + g = 255, no blue),
// and on the rim's soft outer edge the green lies over the background by the rim's coverage.
TEST_F(RenderOffscreen, AnOutlinedGlyphIsItsFaceOverItsRim) {
  MainCamera();
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<Canvas>();
  Text* t = MakeElement(canvasObject->transform(), {300, 150, 1200, 780})
                ->gameObject()
                .AddComponent<Text>();
  t->text = "O";
  t->fontSize = 600;  // 200 px
  t->bold = true;
  t->alignment = TextAnchor::MiddleCenter;
  t->SetColor({1, 0, 0, 1});
  t->outlineWidth = 45;  // 15 px
  t->outlineColor = {0, 1, 0, 1};
  engine.RunFrames(1);
  const gl::Picture p = Capture();
  int red = 0, green = 0, mixes = 0, edge = 0;
  for (int y = 50; y < 310; ++y) {
    for (int x = 100; x < 500; ++x) {
      const Rgba c = PixelAt(p, x, y);
      // What is left of the background, read from the blue only it has.
      const float bg = static_cast<float>(c.b) / static_cast<float>(kBackground.b);
      const float ink = 255 * (1 - bg);
      EXPECT_NEAR(c.r + c.g, ink + (kBackground.r + kBackground.g) * bg, 4)
          << "at " << x << ", " << y;
      if (c.b <= 1) {
        red += c.r >= 250;
        green += c.g >= 250;
        mixes += c.r > 30 && c.g > 30;
      } else if (c.b < kBackground.b - 3) {
        // The rim's soft outer edge: green over the background, no face.
        EXPECT_NEAR(c.r, kBackground.r * bg, 3) << "at " << x << ", " << y;
        ++edge;
      }
    }
  }
  EXPECT_GT(red, 2000);
  EXPECT_GT(green, 2000);
  EXPECT_GT(mixes, 40) << "the face's soft edge should lie over the rim";
  EXPECT_GT(edge, 40);
  EXPECT_TRUE(Near(p, {20, 20}, kBackground));
}

// A picture seen much smaller than its pixels samples its mipmap levels: fine red and blue
// stripes shrunk eightfold read as their mix, not as one of the stripes (no levels) or black (an
// incomplete chain). Odd sides (96 x 40 halves to 3 x 1 and 1 x 1) must complete the chain too.
TEST_F(RenderOffscreen, ShrunkenPicturesShowTheirMeanColour) {
  MainCamera();
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<Canvas>();
  Transform& root = canvasObject->transform();
  auto stripes = std::make_shared<Texture>(96, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 96; ++x)
      stripes->SetPixel(x, y, x % 2 ? Color{0, 0, 1, 1} : Color{1, 0, 0, 1});
  }
  // 36 x 15 canvas units are 12 x 5 pixels at 640 x 360: an eighth of the picture's width.
  RawImage* raw = MakeElement(root, {300, 300, 36, 15})->gameObject().AddComponent<RawImage>();
  raw->SetTexture(stripes);
  engine.RunFrames(1);
  const gl::Picture p = Capture();
  EXPECT_TRUE(Near(p, {106, 102}, {128, 0, 128}, 24));
}

TEST_F(RenderOffscreen, ScreenshotIsThePictureTopRowFirst) {
  MainCamera();
  MakeRenderer("top", Mesh::CreateQuad(Vec2(40.0f, 6.0f)), MakeMaterial("Unlit", {1, 0, 0, 1}),
               {0, 5, 0});
  engine.RunFrames(1);
  const gl::Picture p = Capture();
  const std::string path =
      (std::filesystem::temp_directory_path() / "tb_render_offscreen_shot.png").string();
  std::filesystem::remove(path);
  ASSERT_TRUE(window->SaveScreenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  // Row 0 of the file is the top of the screen: red there, background at the bottom.
  EXPECT_EQ(png[0], 255);
  EXPECT_EQ(png[1], 0);
  const size_t bottom = static_cast<size_t>(h - 1) * static_cast<size_t>(w) * 4;
  EXPECT_EQ(png[bottom], PixelAt(p, 0, 0).r);
  EXPECT_EQ(png[bottom + 2], PixelAt(p, 0, 0).b);
  stbi_image_free(png);
  std::filesystem::remove(path);

  EXPECT_FALSE(window->SaveScreenshot("/nonexistent-dir/shot.png"));
}

// A picture that does not reach its file whole is a failure: a full disk must not pass for a
// written screenshot.
TEST(ScreenshotFile, WrittenWholeOrReportedAsAFailure) {
  gl::Picture picture;
  picture.width = 3;
  picture.height = 2;
  // Bottom row red, green, blue; top row white, black, half-transparent grey.
  picture.rgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                  255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tb_png_" + std::to_string(::getpid()) + ".png"))
          .string();
  std::string error;
  ASSERT_TRUE(gl::WritePng(path, picture, &error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  const std::vector<uint8_t> topFirst = {255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128,
                                         255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255};
  EXPECT_EQ(std::vector<uint8_t>(png, png + topFirst.size()), topFirst);
  stbi_image_free(png);
  std::filesystem::remove(path);

  const struct {
    const char* path;
    const char* reason;
  } failures[] = {
      {"/dev/full", "cannot write /dev/full: No space left on device"},
      {"/nonexistent-dir/shot.png", "cannot write /nonexistent-dir/shot.png: No such file"},
      {"/tmp", "cannot write /tmp: Is a directory"},
  };
  for (const auto& f : failures) {
    error.clear();
    EXPECT_FALSE(gl::WritePng(f.path, picture, &error)) << f.path;
    EXPECT_EQ(error.rfind(f.reason, 0), 0u) << error;
  }
}

}  // namespace
