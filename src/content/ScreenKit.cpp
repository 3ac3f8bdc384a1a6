/*
 * Assembles the widgets of screens and dialogs from plain rects, images and texts, and the camera
 * that renders item models into a texture. The widget functions create their objects under the
 * given parent and return a raw pointer for further set-up. Larger widgets reuse smaller ones: a
 * modal is made of panels and a label, and a glossy button puts a label on its own painted image.
 * Panel art is generated for the exact size asked for, so resizing a rect later does not repaint
 * its corners.
 */
#include "content/ScreenKit.h"

#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/TemplateMotion.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Render.h"
#include "engine/UI.h"

namespace tb::content {

using engine::Color;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

engine::Image* SpriteImage(const std::string& name, Transform* parent,
                           std::shared_ptr<engine::Sprite> sprite, Vec2 pos, Vec2 size) {
  auto* img = MakeRect(name, parent, pos, size)->AddComponent<engine::Image>();
  img->SetSprite(std::move(sprite));
  img->SetRaycastTarget(false);
  img->SetPreserveAspect(true);
  return img;
}

engine::Image* Panel(const std::string& name, Transform* parent, Vec2 pos, Vec2 size, float radius,
                     float border, Color top, Color bottom, Color rim) {
  auto* img = MakeRect(name, parent, pos, size)->AddComponent<engine::Image>();
  img->SetSprite(art::PanelSprite(size, radius, border, top, bottom, rim));
  img->SetRaycastTarget(false);
  return img;
}

engine::Text* Label(const std::string& name, Transform* parent, const std::string& text, Vec2 pos,
                    Vec2 size, float font, Color colour, bool shadow, engine::TextAnchor align) {
  // The shadow is a separate text, made first so that it lies behind. Only the front text is
  // returned: a caller that changes the words later should pass `shadow` as false, or the old
  // words stay behind the new ones.
  if (shadow) {
    MakeText(name + "Shadow", parent, text, pos + Vec2(4, -4), size, font, palette::kTextShadow,
             align, true);
  }
  return MakeText(name, parent, text, pos, size, font, colour, align, true);
}

engine::Button* GlossyButton(const std::string& name, Transform* parent, const std::string& caption,
                             Vec2 pos, Vec2 size, Color colour, std::function<void()> onClick) {
  auto* img = MakeRect(name, parent, pos, size)->AddComponent<engine::Image>();
  // The corner radius is 45% of the height, nearly a full pill: a height of 100 gives 45. The
  // shades run from lighter at the top to darker at the bottom.
  img->SetSprite(art::PanelSprite(size, size.y * 0.45f, 6, art::Shade(colour, 1.25f),
                                  art::Shade(colour, 0.8f), Color(1, 1, 1, 0.9f)));
  auto* button = img->gameObject().AddComponent<engine::Button>();
  button->SetTargetGraphic(img);
  // An empty function is not registered, so a button may be made first and given its listener
  // later.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  // Captions stay on one line, smaller when they must.
  engine::Text* text = Label("Caption", &img->transform(), caption, Vec2(0, 2),
                             size * Vec2(0.9f, 1), size.y * 0.44f, Color::White());
  // Goes through the children because the label made two texts and returned one. Caption and
  // shadow need the same settings, or a long caption would shrink while its shadow kept its size.
  for (engine::Transform* child : img->transform().children()) {
    if (auto* t = child->gameObject().GetComponent<engine::Text>()) {
      t->wrap = false;
      t->shrinkToFit = true;
    }
  }
  (void)text;
  return button;
}

Modal MakeModal(const std::string& name, Transform* parent, const std::string& title, Vec2 size,
                Color top, Color bottom, Color ribbon) {
  Modal m;
  m.size = size;
  // The window fills the parent and is the object to show or hide; `body` is where content goes.
  m.window = MakeRect(name, parent, Vec2(0), Vec2(0), Anchor::Stretch());
  MakePanel("Dim", &m.window->transform(), Vec2(0), Vec2(0), palette::kDialogDim,
            Anchor::Stretch());
  Panel("Frame", &m.window->transform(), Vec2(0, -20), size, 56, 12, top, bottom, palette::kRim);
  // Same centre and size as the frame, so content is placed from the frame's middle.
  m.body = &MakeRect("Body", &m.window->transform(), Vec2(0, -20), size)->transform();
  // The ribbon straddles the top edge: with a height of 700 the edge is at 350 and the ribbon
  // spans 284 to 404.
  Panel("Ribbon", m.body, Vec2(0, size.y / 2 - 6), Vec2(size.x * 0.86f, 120), 56, 7,
        art::Shade(ribbon, 1.25f), art::Shade(ribbon, 0.75f), palette::kRim);
  engine::Text* t = Label("Title", m.body, title, Vec2(0, size.y / 2 - 2), Vec2(size.x * 0.8f, 110),
                          62, Color::White());
  t->shrinkToFit = true;
  t->wrap = false;
  // The motion sits on the body, so the ribbon, the title and whatever callers add there grow
  // together from 70% to full size.
  auto* pop = m.body->gameObject().AddComponent<TemplateMotion>();
  pop->FromScale = Vec3(0.7f);
  pop->ToScale = Vec3(1.0f);
  pop->ScaleTime = 0.18f;
  return m;
}

engine::Text* Counter(const std::string& name, Transform* parent, Vec2 pos, Vec2 size, float font,
                      Color colour, engine::TextAnchor align, Anchor anchor) {
  engine::Text* t = MakeText(name, parent, "0", pos, size, font, colour, align, true, anchor);
  t->wrap = false;
  t->shrinkToFit = true;
  t->outlineWidth = 3.0f;
  t->outlineColor = palette::kOutline;
  return t;
}

engine::GameObject* MakeShadowCardCamera(const std::shared_ptr<engine::Texture>& picture,
                                         float fieldOfView) {
  engine::GameObject* camObj = engine::GameObject::Create("ShadowCardCam");
  // With a far plane of 5, models must be within 5 units of this camera to be drawn, so they have
  // to be moved up here with it.
  camObj->transform().SetLocalPosition(Vec3(0.0f, 60.0f, 0.0f));  // out of the main camera's sight
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->SetCullingMask(engine::LayerMask::Bit(engine::LayerMask::kShadowCard));
  cam->SetTargetTexture(picture);
  // A clear background keeps the picture transparent wherever no model covers it.
  cam->SetBackgroundColor(Color::Clear());
  cam->SetFieldOfView(fieldOfView);
  cam->SetNearClipPlane(0.05f);
  cam->SetFarClipPlane(5.0f);
  cam->SetDepth(-10.0f);
  return camObj;
}

}  // namespace tb::content
