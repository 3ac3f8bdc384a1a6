#pragma once
// UI: screen-space canvases with rectangles, images, texts and buttons.
//
// Index
//   Canvas         root of a UI tree; 1920x1080 reference units scaled to the screen
//   RectTransform  anchors, pivot and size of an element; computes its rectangles
//   Graphic        base of what is drawn: colour, raycast target
//   Image          a sprite (simple, or filled by an amount)
//   RawImage       a texture with a uv rectangle (e.g. a camera's render texture)
//   Text           a string in a rectangle; also drawable in the world (texts on cards)
//   Button         click on release inside after a press inside
//   UISystem       pointer dispatch and the draw order shared with the renderer
//
// Units. Canvas units are the reference resolution's: a canvas is 1920x1080 units whenever the
// screen has that aspect, and otherwise wider or taller (Canvas::ScaleMode::Expand, the default:
// the whole reference rect is always on screen). Screen pixel = canvas unit x scaleFactor().
//
// Positions. An element's Transform localPosition (x, y) IS its anchored position: the offset of
// its pivot from its anchor reference point inside the parent's rect, in canvas units, y up. Its
// localRotation and localScale turn and scale it about its pivot. An object under a canvas
// without a RectTransform has an empty rect at its local position (relative to its parent's
// pivot), so plain containers still work.
//
// Draw order (also the hit-test order, reversed): root canvases by sortingOrder (ties: creation
// order), within a canvas the hierarchy depth-first, parents before children, later siblings on
// top. A Canvas under another canvas is part of its parent's tree. A root canvas always covers
// the whole screen; its own Transform is ignored.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {

class InputState;
class Texture;
class Material;
struct Sprite;
class Graphic;
class Button;

// ------------------------------------------------------------------------------------------------
// Canvas
// ------------------------------------------------------------------------------------------------

class Canvas final : public Component {
 public:
  enum class ScaleMode {
    Expand,              // scale = min(screen / reference) per axis: the reference rect fits
    Shrink,              // scale = max(...): the reference rect covers the screen
    MatchWidthOrHeight,  // log-interpolated between width (match 0) and height (match 1)
  };

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  bool isActiveAndEnabled() const;

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }
  Vec2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 r) { reference_ = r; }
  ScaleMode scaleMode() const { return scaleMode_; }
  void SetScaleMode(ScaleMode m) { scaleMode_ = m; }
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }

  // Screen pixels per canvas unit, for the current screen size.
  float scaleFactor() const;
  // Canvas size in canvas units (screen size / scaleFactor).
  Vec2 size() const;
  // The canvas this one belongs to when nested, else itself.
  const Canvas& rootCanvas() const;
  // Creation order (ties of sortingOrder).
  uint64_t order() const { return order_; }

 protected:
  void OnAttached() override;
  void OnDetaching() override;

 private:
  bool enabled_ = true;
  int sortingOrder_ = 0;
  Vec2 reference_{1920.0f, 1080.0f};
  ScaleMode scaleMode_ = ScaleMode::Expand;
  float match_ = 0.5f;
  uint64_t order_ = 0;
};

// ------------------------------------------------------------------------------------------------
// RectTransform
// ------------------------------------------------------------------------------------------------

class RectTransform final : public Component {
 public:
  // Anchors and pivot are normalised within the parent rect / own rect; size in canvas units.
  Vec2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 a) { anchorMin_ = a; }
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 a) { anchorMax_ = a; }
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { pivot_ = p; }
  // Size minus the size of the anchor box (equals the size when both anchors coincide).
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s) { sizeDelta_ = s; }
  // The Transform's local (x, y).
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Makes the rect `size` big with the current anchors (changes sizeDelta).
  void SetSize(Vec2 size);

  // Own rect relative to the pivot, unscaled: x, y = -pivot * size.
  Rect rect() const;
  Vec2 size() const;

  // Maps this element's pivot-relative space to canvas units (origin at the canvas's bottom-left);
  // includes the rotations and scales of this element and its ancestors up to the canvas.
  Mat4 localToCanvasMatrix() const;
  // The rect's box in canvas units (bottom-left origin); the bounding box if rotated.
  Rect GetCanvasRect() const;
  // The same in screen pixels.
  Rect GetScreenRect() const;
  // The four corners in canvas units: bottom-left, top-left, top-right, bottom-right.
  void GetCanvasCorners(Vec2 out[4]) const;
  // The pivot's position in canvas units, and in screen pixels.
  Vec2 canvasPosition() const;
  Vec2 screenPosition() const;
  // Moves the element (its anchored position) so that its pivot lands on a canvas point: for
  // flights between elements under different parents or anchors.
  void SetCanvasPosition(Vec2 canvasPoint);
  // True when `screenPixel` lies inside the (possibly rotated) rect.
  bool ContainsScreenPoint(const Vec2& screenPixel) const;

  // The canvas above (or on) this element's object, or nullptr.
  Canvas* canvas() const;

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100.0f, 100.0f};
};

// ------------------------------------------------------------------------------------------------
// Graphics
// ------------------------------------------------------------------------------------------------

// Base of what a canvas draws. Drawn (and hit) only while enabled, on an active object, under an
// enabled canvas. The drawn colour is color() x the tint a Button puts on its target graphic.
class Graphic : public Component {
 public:
  ~Graphic() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  bool isActiveAndEnabled() const;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Takes part in pointer hit tests (and so blocks what is below it).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool r) { raycastTarget_ = r; }
  // Optional material (null: the renderer's default UI material).
  const std::shared_ptr<Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  Color tint() const { return tint_; }
  void SetTint(Color t) { tint_ = t; }
  Color drawColor() const;

  // This object's RectTransform (nullptr if it has none).
  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // True when the pointer at `screenPixel` hits this graphic (inside its rect). RaycastTopmost
  // tests the same rect, with the matrices of one walk down the canvas.
  virtual bool HitTest(const Vec2& screenPixel) const;

 protected:
  Graphic() = default;
  void OnAttached() override;
  void OnDetaching() override;

 private:
  bool enabled_ = true;
  bool raycastTarget_ = true;
  Color color_ = Color::White();
  Color tint_ = Color::White();
  std::shared_ptr<Material> material_;
};

class Image final : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // 0 = from the left / bottom / top (radial: clockwise from the top), 1 = from the other side.
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; }
  // Filled images show this fraction, clamped to 0..1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; }

 private:
  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

class RawImage final : public Graphic {
 public:
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  // Part of the texture shown, in uv units.
  Rect uvRect() const { return uvRect_; }
  void SetUVRect(Rect r) { uvRect_ = r; }

 private:
  std::shared_ptr<Texture> texture_;
  Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

// Nine-way alignment of a text inside its rect.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A string drawn in its rect with the UI font. Layout (wrapping, alignment) is the renderer's.
// Plain fields: set them directly.
//
// World-space mode (worldSpace = true): the text is drawn in the world on its object's transform
// instead of on a canvas: its rect is worldSize (in the object's local units) around the object's
// origin placed by worldPivot, and font units map to local units through worldUnitsPerFontUnit, so
// a fontSize 30 text is 0.3 units tall by default. Cameras draw it like a mesh on the object's
// layer (as a transparent object). Such texts need no canvas and are never hit by the pointer.
// Texts are not raycast targets by default, so labels never block the buttons under them.
class Text final : public Graphic {
 public:
  std::string text;
  float fontSize = 14.0f;  // canvas units (line height of the font at this size)
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;          // break lines at the rect's width; false: overflow sideways
  float lineSpacing = 1.0f;  // multiple of the font's line height
  // Drawn smaller, never larger, when the laid-out text would overflow its rect (use with wrap
  // off for a label that must stay on one line and on screen).
  bool shrinkToFit = false;
  // A rim of this width (font units; canvas units on a canvas) around every glyph, so the text
  // reads on any background. 0: none. Its alpha is multiplied by the text's.
  float outlineWidth = 0.0f;
  Color outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
  // A copy of the glyphs in `shadowColor` moved by this much (units as the outline's), under the
  // outline. {0, 0}: none. Its alpha is multiplied by the text's. Not drawn where an opaque
  // outline covers it whole.
  Vec2 shadowOffset{0.0f, 0.0f};
  Color shadowColor{0.0f, 0.0f, 0.0f, 0.55f};
  // ---- World-space mode
  bool worldSpace = false;
  Vec2 worldSize{1.0f, 1.0f};
  Vec2 worldPivot{0.5f, 0.5f};
  float worldUnitsPerFontUnit = 0.01f;

  Text() { SetRaycastTarget(false); }
  // World-space texts are never hit.
  bool HitTest(const Vec2& screenPixel) const override;
};

// ------------------------------------------------------------------------------------------------
// Button
// ------------------------------------------------------------------------------------------------

// Listeners of a button's click, called in the order added.
class ButtonClickedEvent {
 public:
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // Runs every listener; a listener may add or remove listeners (those take effect next time).
  void Invoke() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

// A clickable element: a press that starts on it and is released on it (the pointer over the
// button's object, or over any graphic below it in the hierarchy) is a click. Nothing happens
// while it is not interactable, disabled, or on an inactive object. The button tints its target
// graphic (its own object's Graphic unless set) with the colours of its state.
class Button final : public Component {
 public:
  ButtonClickedEvent onClick;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool i) { interactable_ = i; }
  // Interactable, enabled and its object active.
  bool IsInteractable() const;

  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { target_ = g; }

  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Runs the listeners as a click would (if interactable); for keyboard shortcuts and tests.
  void Press();
  bool isPressed() const { return pressed_; }

 protected:
  void OnAttached() override;
  void OnDetaching() override;

 private:
  friend class UISystem;
  void UpdateTint();

  bool enabled_ = true;
  bool interactable_ = true;
  bool pressed_ = false;
  Handle<Graphic> target_;
};

// ------------------------------------------------------------------------------------------------
// UISystem (one per engine: Engine::Current().ui())
// ------------------------------------------------------------------------------------------------

class UISystem {
 public:
  // Dispatches this frame's primary-pointer press and release to the UI (frame loop step 2): a
  // press picks the topmost raycast-target graphic under the pointer and the button it belongs
  // to; the release clicks that button if the topmost graphic under the pointer still belongs to
  // it. The game's own input is left as it was (a release over a button is still a release).
  void ProcessInput(InputState& input);

  // Canvas graphics in draw order (see the file comment); world-space texts are not included.
  std::vector<Graphic*> GetDrawOrder() const;
  // The same into `out` (replacing its contents), so a per-frame caller reuses its storage.
  void GetDrawOrder(std::vector<Graphic*>& out) const;
  // World-space texts on active objects, for the cameras.
  std::vector<Text*> GetWorldTexts() const;
  // The topmost raycast-target graphic under the screen point, or nullptr: the last in draw
  // order whose rect holds the point.
  Graphic* RaycastTopmost(const Vec2& screenPixel) const;
  // The button a graphic belongs to: the nearest Button on its object or an ancestor (not above
  // its canvas), or nullptr.
  static Button* ButtonOf(const Graphic& graphic);
  // True if the pointer was over some raycast-target graphic at the last press or release.
  bool pointerOverUI() const { return pointerOverUI_; }
  // The button pressed and not yet released, if any.
  Button* pressedButton() const { return pressed_.Get(); }

  // A canvas text (hidden, say) that will soon be drawn at these multiples of its present size
  // on screen, as a message that pops does. The renderer bakes what those sizes need (letters and
  // outlines) on its next frame, the load's, so the frames that show it make nothing.
  struct TextAhead {
    Handle<Text> text;
    std::vector<float> scales;
  };
  void BakeAhead(Text& text, std::vector<float> scales);
  // The texts asked for since the last call, moved into `out` (replacing its contents).
  void TakeBakeAheads(std::vector<TextAhead>& out);

 private:
  Handle<Button> pressed_;
  std::vector<TextAhead> ahead_;
  bool pointerOverUI_ = false;
  // The active root canvases into roots_, in draw order.
  void SortRootCanvases() const;
  mutable std::vector<Canvas*> roots_;  // working list, kept between frames
};

}  // namespace engine
