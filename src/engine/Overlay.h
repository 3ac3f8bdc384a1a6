#pragma once
// Overlay: something drawn on top of the frame with an immediate-mode toolkit (the development
// panel). The engine knows only this interface; a platform that has such a toolkit asks every
// registered overlay to draw once per rendered frame, between its own begin and end of frame.
//
//   class Panel : public engine::Behaviour, public engine::Overlay {
//     void Awake() override { engine::Overlay::Add(this); }
//     void OnDestroy() override { engine::Overlay::Remove(this); }
//     bool OverlayVisible() const override { return shown_; }
//     void DrawOverlay() override { /* toolkit calls */ }
//   };

namespace engine {

class Overlay {
 public:
  virtual ~Overlay() = default;
  // True while the overlay wants to be drawn (and to take the pointer when it is over it).
  virtual bool OverlayVisible() const = 0;
  // Called once per rendered frame while visible, inside the toolkit's frame.
  virtual void DrawOverlay() = 0;

  // Joins / leaves the running engine's overlays (Engine::Registry<Overlay>()).
  static void Add(Overlay* overlay);
  static void Remove(Overlay* overlay);
};

}  // namespace engine
