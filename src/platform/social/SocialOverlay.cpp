/*
 * Builds a modal dialog on its own canvas from a Spec and reports how it ended through a single
 * callback. Open stores the spec and callback and then lays out the widgets; the buttons call
 * Toggle, Confirm and Cancel. Confirming, cancelling and destruction from outside all meet in
 * Close, whose closed_ flag lets only the first one report. The chosen indices collect in
 * selected_ and go to the callback. MakeQrTexture stands apart and turns a text into a picture
 * that a Spec can carry.
 */
#include "platform/social/SocialOverlay.h"

#include <qrencode.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace engine::social {

namespace {

GameObject* Rect(const std::string& name, Transform* parent, Vec2 pos, Vec2 size) {
  auto* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(Vec2(0.5f), Vec2(0.5f));
  rt->SetSize(size);
  rt->SetAnchoredPosition(pos);
  return go;
}

Text* Label(const std::string& name, Transform* parent, const std::string& text, Vec2 pos,
            Vec2 size, float fontSize, Color color = Color::White()) {
  auto* t = Rect(name, parent, pos, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->SetColor(color);
  return t;
}

// The label is created as the button's first child; Build relies on that when it fetches a
// choice's text with GetChild(0).
Button* MakeButton(const std::string& name, Transform* parent, const std::string& label, Vec2 pos,
                   Vec2 size, Color fill) {
  GameObject* go = Rect(name, parent, pos, size);
  auto* img = go->AddComponent<Image>();
  img->SetColor(fill);
  auto* b = go->AddComponent<Button>();
  Label(name + "Label", &go->transform(), label, Vec2(0.0f), size, 34.0f);
  return b;
}

}  // namespace

SocialOverlay* SocialOverlay::Open(Spec spec, OnClose onClose) {
  SocialOverlay* overlay = nullptr;
  {
    BuildScope scope;
    auto* go = GameObject::Create("SocialOverlay");
    SceneManager::DontDestroyOnLoad(go);
    overlay = go->AddComponent<SocialOverlay>();
    // Build reads spec_, so the spec has to be in place before it is called.
    overlay->spec_ = std::move(spec);
    overlay->onClose_ = std::move(onClose);
    overlay->Build();
  }
  return overlay;
}

void SocialOverlay::Build() {
  GameObject& root = gameObject();
  auto* canvas = root.AddComponent<Canvas>();
  canvas->SetSortingOrder(kSortingOrder);
  root.AddComponent<RectTransform>();
  Transform* c = &root.transform();
  // A dimmed backdrop that takes the whole screen, and the panel.
  auto* dim = Rect("Dim", c, Vec2(0.0f), Vec2(4000.0f, 4000.0f))->AddComponent<Image>();
  dim->SetColor(Color(0.0f, 0.0f, 0.0f, 0.6f));
  GameObject* panel = Rect("Panel", c, Vec2(0.0f), Vec2(1100.0f, 860.0f));
  // Opaque: a dialog behind a see-through panel showed through its text.
  panel->AddComponent<Image>()->SetColor(Color(0.12f, 0.16f, 0.3f, 1.0f));
  Transform* p = &panel->transform();
  Label("Title", p, spec_.title, Vec2(0.0f, 370.0f), Vec2(1000.0f, 80.0f), 52.0f,
        Color(1.0f, 0.85f, 0.3f, 1.0f));
  const bool picture = spec_.picture != nullptr;
  // With a picture the body moves up and shrinks: centred at 250 and 140 high it ends at 180,
  // clear of the picture, whose top is at -20 + 180 = 160.
  bodyText_ = Label("Body", p, spec_.body, Vec2(0.0f, picture ? 250.0f : 220.0f),
                    Vec2(1000.0f, picture ? 140.0f : 200.0f), 34.0f);
  if (picture) {
    auto* img =
        Rect("Picture", p, Vec2(0.0f, -20.0f), Vec2(360.0f, 360.0f))->AddComponent<RawImage>();
    img->SetTexture(spec_.picture);
  }
  // At most six rows are built, 70 units apart from y = 100 down to -250. With eight choices, six
  // rows appear and the line below them reads "and 2 more".
  const size_t shown = std::min<size_t>(spec_.choices.size(), 6);
  for (size_t i = 0; i < shown; ++i) {
    const int index = static_cast<int>(i);
    Button* b = MakeButton("Choice" + std::to_string(i), p, "",
                           Vec2(0.0f, 100.0f - 70.0f * static_cast<float>(i)), Vec2(700.0f, 60.0f),
                           Color(0.25f, 0.3f, 0.5f, 1.0f));
    b->onClick.AddListener([this, index] { Toggle(index); });
    choiceTexts_.emplace_back(
        b->gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>());
  }
  if (shown < spec_.choices.size()) {
    Label("More", p, "and " + std::to_string(spec_.choices.size() - shown) + " more",
          Vec2(0.0f, 100.0f - 70.0f * static_cast<float>(shown)), Vec2(700.0f, 60.0f), 28.0f);
  }
  // The rows were made with empty labels; this fills them, and needs choiceTexts_ complete because
  // DrawChoice looks rows up there.
  for (size_t i = 0; i < shown; ++i) DrawChoice(static_cast<int>(i));
  const bool confirm = !spec_.confirmLabel.empty();
  if (confirm) {
    MakeButton("Confirm", p, spec_.confirmLabel, Vec2(-220.0f, -360.0f), Vec2(360.0f, 90.0f),
               Color(0.2f, 0.6f, 0.3f, 1.0f))
        ->onClick.AddListener([this] { Confirm(); });
  }
  // Cancel sits at x = 220 beside the confirm button, or in the centre when there is none.
  MakeButton("Cancel", p, spec_.cancelLabel, Vec2(confirm ? 220.0f : 0.0f, -360.0f),
             Vec2(360.0f, 90.0f), Color(0.6f, 0.2f, 0.2f, 1.0f))
      ->onClick.AddListener([this] { Cancel(); });
}

// Indices are kept in click order, not list order: clicking 2, 0 and then 2 again leaves only 0.
// An index outside the choices is ignored.
void SocialOverlay::Toggle(int choice) {
  if (choice < 0 || choice >= static_cast<int>(spec_.choices.size())) return;
  auto it = std::find(selected_.begin(), selected_.end(), choice);
  if (it == selected_.end()) {
    selected_.push_back(choice);
  } else {
    selected_.erase(it);
  }
  DrawChoice(choice);
}

void SocialOverlay::DrawChoice(int choice) {
  const auto i = static_cast<size_t>(choice);
  // A choice beyond the six rows can be selected through Toggle but has no text to redraw.
  if (i >= choiceTexts_.size()) return;
  if (Text* t = choiceTexts_[i].Get()) {
    const bool on = std::find(selected_.begin(), selected_.end(), choice) != selected_.end();
    t->text = std::string(on ? "[x] " : "[  ] ") + spec_.choices[i];
  }
}

void SocialOverlay::SetBody(const std::string& text) {
  spec_.body = text;
  if (Text* t = bodyText_.Get()) t->text = text;
}

void SocialOverlay::Confirm() { Close(Outcome::Confirmed, true); }
void SocialOverlay::Cancel() { Close(Outcome::Cancelled, true); }

void SocialOverlay::Close(Outcome outcome, bool destroy) {
  if (closed_) return;
  // Set before Destroy and the callback, so that the OnDestroy that follows, or a callback that
  // closes the overlay again, finds it closed and does not report twice.
  closed_ = true;
  OnClose cb = std::move(onClose_);
  onClose_ = nullptr;
  if (destroy) GameObject::Destroy(&gameObject());
  if (cb) cb(outcome, selected_);
}

// The object is already going away, so Close is told not to destroy it again.
void SocialOverlay::OnDestroy() { Close(Outcome::Cancelled, false); }

std::shared_ptr<Texture> MakeQrTexture(const std::string& text) {
  // Version 0 lets the library pick the smallest symbol that fits; the final 1 keeps upper and
  // lower case distinct.
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) {
    Log::Info("QR code: the address cannot be encoded");
    return nullptr;
  }
  constexpr int kBorder = 4;
  const int n = code->width;
  // A 21-module code gives a 29-pixel texture, and its top left module lands at x = 4, y = 29 - 1
  // - 4 = 24.
  const int size = n + 2 * kBorder;
  auto tex = std::make_shared<Texture>(size, size, Color::White());
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Only the lowest bit of a module byte says dark or light; the other bits carry layout
      // information.
      if (code->data[y * n + x] & 1) {
        // Texture rows run bottom first; the code's first row is its top.
        tex->SetPixel(x + kBorder, size - 1 - (y + kBorder), Color::Black());
      }
    }
  }
  QRcode_free(code);
  tex->SetFilterMode(FilterMode::Point);
  tex->SetName("qr");
  return tex;
}

}  // namespace engine::social
