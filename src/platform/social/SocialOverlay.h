#pragma once
// SocialOverlay: the social network's own screens inside the game (the device-login code with
// its QR code, the app-request dialog with its friend list, the share dialog). A canvas on top of
// everything, kept across scene loads, with a title, a text, an optional picture, optional
// choices that toggle, and confirm / cancel buttons. It closes exactly once: confirmed,
// cancelled, or destroyed (which counts as cancelled).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class Text;
class Texture;
class GameObject;
}  // namespace engine

namespace engine::social {

class SocialOverlay final : public Behaviour {
 public:
  enum class Outcome { Confirmed, Cancelled };
  struct Spec {
    std::string title;
    std::string body;
    std::shared_ptr<Texture> picture;  // e.g. a QR code; none when null
    std::vector<std::string> choices;  // toggled by clicking; all start unselected
    std::string confirmLabel;          // empty: no confirm button
    std::string cancelLabel = "Cancel";
  };
  using OnClose = std::function<void(Outcome, const std::vector<int>& selected)>;

  static constexpr int kSortingOrder = 30000;

  // Builds the overlay in the DontDestroyOnLoad scene.
  static SocialOverlay* Open(Spec spec, OnClose onClose);

  void Confirm();
  void Cancel();
  void Toggle(int choice);
  void SetBody(const std::string& text);
  const std::string& body() const { return spec_.body; }
  const Spec& spec() const { return spec_; }
  const std::vector<int>& selected() const { return selected_; }
  bool closed() const { return closed_; }

 protected:
  void OnDestroy() override;

 private:
  void Close(Outcome outcome, bool destroy);
  void Build();
  void DrawChoice(int choice);

  Spec spec_;
  OnClose onClose_;
  std::vector<int> selected_;
  std::vector<Handle<Text>> choiceTexts_;
  Handle<Text> bodyText_;
  bool closed_ = false;
};

// The QR code of `text` as a texture (one pixel per module, a four-module white border, point
// sampling); null when it cannot be encoded.
std::shared_ptr<Texture> MakeQrTexture(const std::string& text);

}  // namespace engine::social
