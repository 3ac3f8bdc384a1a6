/*
 * Builds the ten dialogs of the results screen under one canvas and hands each to the controller.
 * MakeWindow lays out the common shell: a holder that carries the dialog component, and below it
 * the window that is shown and hidden. Each dialog's code then fills the body and assigns the
 * parts its component works with. The chest, found-item and second-chance dialogs share one camera
 * and one render texture, so their item pictures show the same image. The three blackout dialogs
 * come from one template and differ only in type, words and colours.
 */
#include "content/RewardDialogTemplates.h"

#include <algorithm>
#include <string>

#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/ScreenKit.h"
#include "content/TableTemplates.h"
#include "content/TemplateMotion.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "round/AchievementDialog.h"
#include "round/BlackoutsDialog.h"
#include "round/ChestDialog.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/CollectionItemSetCompleteDialog.h"
#include "round/CreditBonusIncreasedDialog.h"
#include "round/LevelUpDialog.h"
#include "round/MegaBlackoutsDialog.h"
#include "round/RoundOverController.h"
#include "round/SecondChanceDialog.h"
#include "round/UltraBlackoutsDialog.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

// Side in pixels of the square item picture. The largest place it is shown is 400 canvas units
// wide, in the found-item dialog.
constexpr int kItemPictureSize = 512;

// What MakeWindow hands back to the code that fills a dialog. The pointers are only borrowed while
// building; the size stays with them so that parts can be placed from the window's edges.
struct Window {
  GameObject* holder = nullptr;  // keeps the dialog's behaviour; always active
  GameObject* window = nullptr;  // what shows and hides
  Transform* body = nullptr;     // the framed card
  Vec2 size;
};

// Builds the shell back to front: dim layer, frame, then the body with its ribbon and title. The
// window is returned still active and without a dialog component, so the caller has to add the
// component to the holder and see that the window starts hidden.
Window MakeWindow(const std::string& name, GameObject& canvas, const std::string& title, Vec2 size,
                  Color top, Color bottom, Color ribbon) {
  Window w;
  w.size = size;
  w.holder = MakeRect(name, &canvas.transform(), Vec2(0), Vec2(0), Anchor::Stretch());
  w.window = MakeRect("Window", &w.holder->transform(), Vec2(0), Vec2(0), Anchor::Stretch());
  // The dim layer takes the pointer, so nothing under an open dialog can be pressed.
  MakePanel("Dim", &w.window->transform(), Vec2(0), Vec2(0), palette::kDialogDim,
            Anchor::Stretch());
  // The frame and the body have the same centre and size, so positions given inside the body line
  // up with the frame: its edges lie at half the size from (0, 0). Change both together.
  Panel("Frame", &w.window->transform(), Vec2(0, -20), size, 56, 12, top, bottom, palette::kRim);
  w.body = &MakeRect("Body", &w.window->transform(), Vec2(0, -20), size)->transform();
  // The ribbon straddles the top edge. Its centre is 6 units below the edge and it is 130 high, so
  // 59 units stand above the frame. Shade lifts the top colour a quarter of the way to white and
  // cuts the bottom one to three quarters.
  Panel("Ribbon", w.body, Vec2(0, size.y / 2 - 6), Vec2(size.x * 0.86f, 130), 60, 7,
        art::Shade(ribbon, 1.25f), art::Shade(ribbon, 0.75f), palette::kRim);
  Label("Title", w.body, title, Vec2(0, size.y / 2 - 2), Vec2(size.x * 0.84f, 120), 70,
        Color::White());
  // Windows pop in.
  auto* pop = w.body->gameObject().AddComponent<TemplateMotion>();
  // The motion sits on the body, so everything a dialog later adds under the body is scaled with
  // it.
  pop->FromScale = Vec3(0.6f);
  pop->ToScale = Vec3(1.0f);
  pop->ScaleTime = 0.22f;
  return w;
}

// SKIP and SHARE along the bottom of a pattern dialog.
void PatternButtons(RewardDialog& dialog, const Window& w, bool share) {
  // Measured up from the bottom edge: a window 680 high gives y = -250, which leaves 35 units
  // below a button 110 high. With SHARE, the two buttons sit at -200 and 200 and, being 340 wide,
  // keep a gap of 60; alone, SKIP is centred.
  const float y = -w.size.y / 2 + 90;
  const float x = share ? -200.0f : 0.0f;
  // The handler holds a reference to the dialog itself, which lives on the holder above this
  // button, not to the caller's local pointer.
  engine::Button* skip =
      GlossyButton("SkipButton", w.body, "SKIP", Vec2(x, y), Vec2(340, 110),
                   Color(0.25f, 0.45f, 0.85f, 1), [&dialog] { dialog.SkipPressed(); });
  dialog.SkipButton = &skip->gameObject();
  // Without SHARE the dialog's ShareButton is left as it was, so a dialog built this way must cope
  // with having none.
  if (share) {
    engine::Button* s =
        GlossyButton("ShareButton", w.body, "SHARE", Vec2(200, y), Vec2(340, 110),
                     Color(0.23f, 0.35f, 0.6f, 1), [&dialog] { dialog.SharePressed(); });
    dialog.ShareButton = &s->gameObject();
  }
}

// The picture the shadow-card camera paints, on a glow.
void ItemPicture(Transform* parent, const std::shared_ptr<engine::Texture>& picture, Vec2 pos,
                 float size) {
  // Made before the picture so that it lies behind it, and a quarter larger so that the rays show
  // around the edge.
  engine::Image* glow =
      SpriteImage("ItemGlow", parent, art::RewardSprites::Get().Burst, pos, Vec2(size * 1.25f));
  glow->SetColor(Color(1, 1, 1, 0.75f));
  auto* spin = glow->gameObject().AddComponent<TemplateMotion>();
  spin->SpinSpeed = 25.0f;
  // A RawImage shows a texture directly, which lets the camera's render texture appear here
  // without a sprite. It is no raycast target, so it does not catch the pointer.
  auto* raw = MakeRect("ItemPicture", parent, pos, Vec2(size))->AddComponent<engine::RawImage>();
  raw->SetTexture(picture);
  raw->SetRaycastTarget(false);
}

// A number with its icon and caption on one line, as the level-up and blackout dialogs show
// credits: "12 [icon] CREDITS", the number right-aligned against the icon at `pos`.
engine::Text* AmountRow(Transform* parent, std::shared_ptr<engine::Sprite> icon,
                        const std::string& caption, Vec2 pos, float font) {
  // Everything is spaced out from pos.x. With font 76 and pos.x -20, the icon is 91.2 wide: the
  // number's box ends at -30, the icon runs from -10 to 81.2 and the caption starts at 101.2. A
  // larger font therefore pushes the caption right but leaves the number where it is.
  const float iconSize = font * 1.2f;
  engine::Text* amount =
      MakeText("Amount", parent, "0", Vec2(pos.x - 130.0f, pos.y), Vec2(240, font * 1.2f), font,
               palette::kGold, engine::TextAnchor::MiddleRight, true);
  // Keeps a long number on one line; a second line would break the row.
  amount->wrap = false;
  SpriteImage("Icon", parent, std::move(icon), Vec2(pos.x + 10.0f + iconSize / 2, pos.y),
              Vec2(iconSize));
  engine::Text* label = Label(
      "Caption", parent, caption, Vec2(pos.x + 30.0f + iconSize + 210.0f, pos.y - font * 0.05f),
      Vec2(420, font), font * 0.6f, palette::kCream, true, engine::TextAnchor::MiddleLeft);
  label->wrap = false;
  return amount;
}

// The shared layout of the blackout dialogs. Dialog must be a component with Window, Share,
// BlackoutsText and CreditsText members, and must convert to RewardDialog for PatternButtons. The
// concrete type is returned so that the controller's matching member can take it.
template <typename Dialog>
Dialog* BlackoutDialog(GameObject& canvas, const std::string& name, const std::string& title,
                       const std::string& caption, Color top, Color bottom, Color ribbon,
                       const std::shared_ptr<RewardShare>& share) {
  Window w = MakeWindow(name, canvas, title, Vec2(1040, 660), top, bottom, ribbon);
  auto* d = w.holder->AddComponent<Dialog>();
  d->Window = w.window;
  d->Share = share;
  const auto& art = art::RewardSprites::Get();
  // Made before the count so that the turning rays lie behind the number.
  engine::Image* burst = SpriteImage("Burst", w.body, art.Burst, Vec2(0, 90), Vec2(520));
  burst->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 30.0f;
  d->BlackoutsText =
      Label("BlackoutsText", w.body, "0", Vec2(0, 110), Vec2(600, 230), 210, palette::kGold, false);
  Label("Caption", w.body, caption, Vec2(0, -20), Vec2(900, 70), 54, palette::kCream);
  d->CreditsText = AmountRow(w.body, art.Credits, "CREDITS", Vec2(-20, -120), 76);
  PatternButtons(*d, w, true);
  // Only the window is switched off. The holder stays active, and the dialog component with it.
  w.window->SetActive(false);
  return d;
}

}  // namespace

// Called with the controller whose dialog members are to be filled. Nothing is opened here: texts
// start as placeholders such as "0" or empty, to be filled in when a dialog has something to show.
void BuildRewardDialogs(RoundOverController& c, GameObject& canvas,
                        const std::shared_ptr<RewardShare>& share) {
  // This local hides the namespace of the same name, except before "::", where art:: still means
  // the namespace.
  const auto& art = art::RewardSprites::Get();
  // One texture and one camera serve three dialogs. Whatever the camera paints appears in all of
  // them, so two of these dialogs cannot show different items at the same time.
  auto picture = engine::Texture::CreateRenderTexture(kItemPictureSize, kItemPictureSize);
  picture->SetName("dialog_item");
  GameObject* itemCam = MakeShadowCardCamera(picture, 40.0f);
  const std::vector<engine::Prefab> itemModels = CollectionItemPrefabs();

  // The window gradients have alpha 0.98, so a trace of the dimmed table shows through; the ribbon
  // colours are opaque.
  const Color purpleTop{0.36f, 0.14f, 0.62f, 0.98f}, purpleBottom{0.14f, 0.05f, 0.32f, 0.98f};
  const Color blueTop{0.12f, 0.3f, 0.68f, 0.98f}, blueBottom{0.04f, 0.1f, 0.3f, 0.98f};
  const Color magenta{0.9f, 0.16f, 0.55f, 1.0f};
  const Color teal{0.1f, 0.66f, 0.7f, 1.0f};

  // ---- Chest
  {
    // The widest window: the chest takes the left half and what came out of it the right half,
    // around x 230.
    Window w = MakeWindow("ChestDialog", canvas, "TREASURE CHEST!", Vec2(1160, 680), purpleTop,
                          purpleBottom, Color(0.85f, 0.5f, 0.1f, 1));
    auto* d = w.holder->AddComponent<tb::ChestDialog>();
    d->Window = w.window;
    d->Share = share;
    d->ShadowCards = itemModels;
    d->ShadowCardCam = itemCam;
    // The chest's numbers (a slide to x 24, scale 30) are in the holder's units.
    GameObject* holder = MakeRect("ChestHolder", w.body, Vec2(-320, 20), Vec2(0));
    // Positions and sizes below the holder count fourfold on the canvas. The rays at x 24 land at
    // -320 + 96 = -224 in the body and are 520 wide; the chest, 2.6 wide, measures 312 at a scale
    // of 30.
    holder->transform().SetLocalScale(Vec3(4.0f));
    engine::Image* rays =
        SpriteImage("PowerupBurst", &holder->transform(), art.Burst, Vec2(24, 4), Vec2(130));
    rays->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 40.0f;
    d->PowerupBurst = &rays->gameObject();
    // Both pictures fill the same rectangle under one parent, so moving or scaling the chest
    // carries them together, and opening it only means swapping which one is active.
    GameObject* chest = MakeRect("Chest", &holder->transform(), Vec2(24, 0), Vec2(2.6f, 2.3f));
    d->Chest = chest;
    d->ChestClosed =
        &SpriteImage("Closed", &chest->transform(), art.ChestClosed, Vec2(0), Vec2(2.6f, 2.3f))
             ->gameObject();
    d->ChestOpened =
        &SpriteImage("Opened", &chest->transform(), art.ChestOpened, Vec2(0), Vec2(2.6f, 2.3f))
             ->gameObject();
    // What came out, on the right.
    engine::Image* award =
        SpriteImage("ChestAwardImage", w.body, nullptr, Vec2(230, 150), Vec2(190));
    // Built without a sprite; the coin, credit and powerup art assigned next gives the dialog what
    // it needs to fill it.
    d->ChestAwardImage = award;
    d->CoinsSprite = art.Coin;
    d->CreditsSprite = art.Credits;
    d->PowerupSprites = art.Powerups;
    // The result panels all use this one rectangle, so only one of them can be on at a time
    // without overprinting the others.
    auto panel = [&](const char* name) {
      return MakeRect(name, w.body, Vec2(230, -40), Vec2(560, 300));
    };
    // The item picture spans y -85 to 185 in the body and the award image 55 to 245, both centred
    // on x 230. The award image has to be hidden while this panel shows.
    GameObject* items = panel("CollectionItemFoundPanel");
    Label("Found", &items->transform(), "NEW COLLECTION ITEM!", Vec2(0, 250), Vec2(600, 50), 38,
          palette::kCream);
    ItemPicture(&items->transform(), picture, Vec2(0, 90), 270);
    d->ItemNameText = Label("ItemName", &items->transform(), "", Vec2(0, -100), Vec2(600, 110), 46,
                            palette::kGold, false);
    d->CollectionItemFoundPanel = items;
    // Builds a panel for a counted reward. The two handles are the dialog's own members, passed by
    // reference: the call sets them to the new labels and returns the panel for the caller to
    // store.
    auto amountPanel = [&](const char* name, const char* caption,
                           engine::Handle<engine::Text>& count,
                           engine::Handle<engine::Text>& chests) {
      GameObject* p = panel(name);
      count = Label("Count", &p->transform(), "0", Vec2(0, 20), Vec2(560, 150), 150, palette::kGold,
                    false);
      Label("Caption", &p->transform(), caption, Vec2(0, -80), Vec2(560, 60), 52, palette::kCream);
      chests = Label("Chests", &p->transform(), "", Vec2(0, -140), Vec2(560, 50), 38,
                     Color(0.6f, 0.9f, 1.0f, 1), false);
      return p;
    };
    d->CreditsFoundPanel =
        amountPanel("CreditsFoundPanel", "CREDITS", d->CreditsCount, d->CreditsChestsCount);
    d->CoinsFoundPanel =
        amountPanel("CoinsFoundPanel", "COINS", d->CoinsCount, d->CoinsChestsCount);
    // Built apart from the amount panels because its second line is not a fixed caption but a text
    // the dialog sets, in a box tall enough for two lines.
    GameObject* pups = panel("PowerupsFoundPanel");
    d->PowerupsCount = Label("Count", &pups->transform(), "0", Vec2(0, 20), Vec2(560, 150), 150,
                             palette::kGold, false);
    d->PowerupChestText = Label("Name", &pups->transform(), "", Vec2(0, -90), Vec2(640, 120), 46,
                                palette::kCream, false);
    d->PowerupsFoundPanel = pups;
    // Unlike the other dialogs, this one does not switch its window off directly but leaves its
    // starting state to HideAll, called once every part has been assigned.
    PatternButtons(*d, w, true);
    // Only a collection item can be shared; its button appears with the item.
    d->HideAll();
    c.ChestDialog = d;
  }

  // ---- Collection item found
  {
    Window w = MakeWindow("CollectionItemFoundDialog", canvas, "COLLECTION ITEM!", Vec2(1000, 760),
                          blueTop, blueBottom, teal);
    auto* d = w.holder->AddComponent<tb::CollectionItemFoundDialog>();
    d->Window = w.window;
    d->Share = share;
    d->ShadowCards = itemModels;
    d->ShadowCardCam = itemCam;
    // The picture reaches down to y -110, exactly where the box of the name below it begins.
    // Enlarging one means moving the other.
    ItemPicture(w.body, picture, Vec2(0, 90), 400);
    d->ItemNameText =
        Label("ItemName", w.body, "", Vec2(0, -150), Vec2(900, 80), 62, palette::kGold, false);
    PatternButtons(*d, w, true);
    w.window->SetActive(false);
    c.CollectionItemFoundDialog = d;
  }

  // ---- Second chance
  {
    // An offer rather than a reward, so it gets no share object and builds its own pair of buttons
    // instead of calling PatternButtons.
    Window w = MakeWindow("SecondChanceDialog", canvas, "SECOND CHANCE!", Vec2(1100, 800), blueTop,
                          blueBottom, magenta);
    auto* d = w.holder->AddComponent<tb::SecondChanceDialog>();
    d->Window = w.window;
    d->ShadowCards = itemModels;
    d->ShadowCardCam = itemCam;
    d->ItemName =
        Label("ItemName", w.body, "", Vec2(0, 250), Vec2(980, 70), 44, palette::kCream, false);
    ItemPicture(w.body, picture, Vec2(0, 60), 320);
    Label("BuyText", w.body, "BUY IT NOW FOR", Vec2(-120, -140), Vec2(500, 70), 46, palette::kCream,
          true, engine::TextAnchor::MiddleRight);
    // The price reads as one line: the words are right-aligned and end at x 130, the icon runs
    // from 140 to 240 and the left-aligned amount starts at 260.
    SpriteImage("CreditsIcon", w.body, art.Credits, Vec2(190, -140), Vec2(100));
    d->AmountText = MakeText("AmountText", w.body, "0", Vec2(370, -140), Vec2(220, 90), 80,
                             palette::kGold, engine::TextAnchor::MiddleLeft, true);
    const float y = -w.size.y / 2 + 95;
    // The handlers copy the pointer d, because the local variable is gone by the time a button is
    // pressed while the component lives on with its holder.
    engine::Button* yes = GlossyButton("YesButton", w.body, "BUY", Vec2(230, y), Vec2(400, 120),
                                       palette::kGreen, [d] { d->YesPressed(); });
    // Kept as the Button component, whereas NoButton below is kept as its game object; the two
    // members are not interchangeable.
    d->YesButton = yes;
    engine::Button* no =
        GlossyButton("NoButton", w.body, "NO THANKS", Vec2(-210, y), Vec2(360, 120),
                     Color(0.45f, 0.45f, 0.55f, 1), [d] { d->NoPressed(); });
    d->NoButton = &no->gameObject();
    w.window->SetActive(false);
    c.SecondChanceDialog = d;
  }

  // ---- Set complete
  {
    Window w = MakeWindow("CollectionItemSetCompleteDialog", canvas, "SET COMPLETE!",
                          Vec2(1000, 620), purpleTop, purpleBottom, teal);
    auto* d = w.holder->AddComponent<tb::CollectionItemSetCompleteDialog>();
    d->Window = w.window;
    d->Share = share;
    engine::Image* burst = SpriteImage("Burst", w.body, art.Burst, Vec2(0, 60), Vec2(480));
    burst->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 30.0f;
    SpriteImage("Trophy", w.body, art.Trophy, Vec2(0, 90), Vec2(220));
    d->Description =
        Label("Description", w.body, "", Vec2(0, -80), Vec2(900, 130), 56, palette::kGold, false);
    // No SHARE here, so SKIP is centred and ShareButton is not assigned.
    PatternButtons(*d, w, false);
    w.window->SetActive(false);
    c.CollectionItemSetCompleteDialog = d;
  }

  // ---- Level up
  {
    Window w = MakeWindow("LevelUpDialog", canvas, "LEVEL UP!", Vec2(1000, 780), purpleTop,
                          purpleBottom, magenta);
    auto* d = w.holder->AddComponent<tb::LevelUpDialog>();
    d->Window = w.window;
    d->Share = share;
    engine::Image* burst = SpriteImage("Burst", w.body, art.Burst, Vec2(0, 140), Vec2(460));
    burst->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 30.0f;
    engine::Image* star = SpriteImage("Star", w.body, art.LevelStar, Vec2(0, 140), Vec2(330));
    auto* pulse = star->gameObject().AddComponent<TemplateMotion>();
    pulse->PulseAmount = 0.04f;
    pulse->PulseSpeed = 5.0f;
    // The number is a child of the body, not of the star, so it keeps its size while the star
    // pulses. It sits 15 units below the star's centre.
    d->LevelText = MakeText("LevelText", w.body, "1", Vec2(0, 125), Vec2(300, 150), 118,
                            Color(0.3f, 0.08f, 0.4f, 1), engine::TextAnchor::MiddleCenter, true);
    Label("LevelCaption", w.body, "YOU REACHED A NEW LEVEL", Vec2(0, -40), Vec2(900, 60), 42,
          palette::kCream);
    // Starts further left than the blackout row, at -110 instead of -20, to make room for the
    // longer caption.
    d->CreditsRewardText = AmountRow(w.body, art.Credits, "BONUS CREDITS", Vec2(-110, -115), 64);
    d->UnlockedText = Label("UnlockedText", w.body, "", Vec2(0, -195), Vec2(900, 60), 46,
                            Color(0.45f, 1.0f, 0.75f, 1), false);
    PatternButtons(*d, w, true);
    w.window->SetActive(false);
    c.LevelUpDialog = d;
  }

  // ---- Credit bonus
  {
    // This window has no buttons, so nothing built here closes it; that is left to the dialog or
    // its controller.
    Window w = MakeWindow("CreditBonusIncreasedDialog", canvas, "CREDIT BONUS UP!", Vec2(900, 520),
                          blueTop, blueBottom, teal);
    auto* d = w.holder->AddComponent<tb::CreditBonusIncreasedDialog>();
    d->Window = w.window;
    SpriteImage("Icon", w.body, art.Credits, Vec2(-170, 40), Vec2(200));
    d->CreditsText =
        Label("CreditsText", w.body, "0", Vec2(90, 40), Vec2(360, 200), 170, palette::kGold, false);
    // The interval is plain text and is not tied to any setting, so it has to be edited here if
    // the interval changes.
    Label("Caption", w.body, "FREE CREDITS EVERY 3 HOURS", Vec2(0, -140), Vec2(840, 60), 44,
          palette::kCream);
    w.window->SetActive(false);
    c.CreditBonusIncreasedDialog = d;
  }

  // ---- Achievement
  {
    Window w = MakeWindow("AchievementDialog", canvas, "ACHIEVEMENT!", Vec2(1100, 700), purpleTop,
                          purpleBottom, Color(0.85f, 0.5f, 0.1f, 1));
    auto* d = w.holder->AddComponent<tb::AchievementDialog>();
    d->Window = w.window;
    d->Share = share;
    engine::Image* burst = SpriteImage("Burst", w.body, art.Burst, Vec2(-300, 40), Vec2(440));
    burst->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 30.0f;
    engine::Image* trophy = SpriteImage("Trophy", w.body, art.Trophy, Vec2(-300, 40), Vec2(300));
    auto* pop = trophy->gameObject().AddComponent<TemplateMotion>();
    pop->FromScale = Vec3(0.2f);
    pop->ToScale = Vec3(1.0f);
    pop->ScaleTime = 0.35f;
    // The trophy starts hidden inside the window, and its object is handed over so that it can be
    // revealed separately from the rest.
    trophy->gameObject().SetActive(false);
    d->Trophy = &trophy->gameObject();
    // A drop shadow: the same box as NameText, moved 4 right and 4 down and made first so that it
    // lies beneath. Both must be given the same text, or the shadow will not match.
    d->NameText2 = MakeText("NameText2", w.body, "", Vec2(164, 146), Vec2(660, 90), 66,
                            palette::kTextShadow, engine::TextAnchor::MiddleCenter, true);
    d->NameText = MakeText("NameText", w.body, "", Vec2(160, 150), Vec2(660, 90), 66,
                           palette::kGold, engine::TextAnchor::MiddleCenter, true);
    d->DescriptionText = MakeText("DescriptionText", w.body, "", Vec2(160, 40), Vec2(640, 130), 40,
                                  palette::kCream, engine::TextAnchor::MiddleCenter, true);
    Panel("RewardBox", w.body, Vec2(160, -100), Vec2(520, 120), 50, 5,
          Color(0.1f, 0.05f, 0.25f, 0.9f), Color(0.05f, 0.02f, 0.15f, 0.9f), palette::kRim);
    auto* icon = SpriteImage("RewardIcon", w.body, nullptr, Vec2(20, -100), Vec2(96));
    d->RewardIcon = icon;
    // Fills the slots the dialog already has and never resizes them. The double bound covers a
    // mismatch: with five icons and, say, four slots, k stops after 3; with more slots than icons,
    // the rest keep what they had.
    for (size_t k = 0; k < d->RewardSprites.size() && k < art.RewardIcons.size(); ++k) {
      d->RewardSprites[k] = art.RewardIcons[k];
    }
    d->AmountText = MakeText("AmountText", w.body, "0", Vec2(210, -100), Vec2(300, 100), 80,
                             palette::kGold, engine::TextAnchor::MiddleLeft, true);
    PatternButtons(*d, w, true);
    w.window->SetActive(false);
    c.AchievementDialog = d;
  }

  // ---- Blackouts
  c.BlackoutsDialog =
      BlackoutDialog<tb::BlackoutsDialog>(canvas, "BlackoutsDialog", "BLACKOUT BINGO!", "BLACKOUTS",
                                          purpleTop, purpleBottom, magenta, share);
  // Only the wording and colours set this one apart; a layout change belongs in the template and
  // reaches all three.
  c.MegaBlackoutsDialog = BlackoutDialog<tb::MegaBlackoutsDialog>(
      canvas, "MegaBlackoutsDialog", "MEGA BLACKOUT!", "MEGA BLACKOUTS",
      Color(0.55f, 0.12f, 0.75f, 0.98f), Color(0.22f, 0.03f, 0.35f, 0.98f),
      Color(0.95f, 0.55f, 0.1f, 1), share);
  c.UltraBlackoutsDialog = BlackoutDialog<tb::UltraBlackoutsDialog>(
      canvas, "UltraBlackoutsDialog", "ULTRA BLACKOUT!", "ULTRA BLACKOUTS",
      Color(0.8f, 0.12f, 0.35f, 0.98f), Color(0.3f, 0.02f, 0.12f, 0.98f),
      Color(0.2f, 0.6f, 0.95f, 1), share);
}

}  // namespace tb::content
