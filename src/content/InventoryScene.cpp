// The "Inventory" scene: the powerup tiles, the powerup information panel and the three store
// panels with their confirm, failed and complete dialogs.
#include <string>

#include "catalogue/PowerupsManager.h"
#include "content/FrontEndUI.h"
#include "content/HeaderBar.h"
#include "content/HubScenes.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/Scenes.h"
#include "content/ScreenKit.h"
#include "content/TemplateMotion.h"
#include "content/UIBuilder.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/BuyCreditsController.h"
#include "screens/BuyElitePowerupsController.h"
#include "screens/BuyStandardPowerupsController.h"
#include "screens/FEUICommon.h"
#include "screens/InventoryController.h"
#include "screens/KeyboardNavigator.h"
#include "screens/OptionsMenuController.h"
#include "screens/PowerupInfoController.h"
#include "screens/PurchaseCompleteController.h"
#include "screens/PurchaseConfirmController.h"
#include "screens/PurchaseFailController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;

namespace {

// Each pair is the top and bottom of a card's gradient. The first serves the standard tiles and
// the pack cards of all three stores, the elite store included; the second marks elite tiles
// alone.
const Color kCardTop{0.2f, 0.12f, 0.45f, 1.0f}, kCardBottom{0.1f, 0.05f, 0.25f, 1.0f};
const Color kEliteTop{0.55f, 0.14f, 0.5f, 1.0f}, kEliteBottom{0.25f, 0.04f, 0.25f, 1.0f};

// The place is worked out from the centre of the body, so `size` has to be the size the window was
// made with. For a 1440 x 920 window the cross is centred at (670, 410), and being 84 wide it ends
// 8 units inside the right and top edges.
engine::Button* CloseCross(Transform* body, Vec2 size, std::function<void()> onClick) {
  return GlossyButton("CloseButton", body, "X", Vec2(size.x / 2 - 50, size.y / 2 - 50),
                      Vec2(84, 84), palette::kRed, std::move(onClick));
}

// A pack card: icon, amount, caption and a price button; returns the price text.
engine::Text* PackCard(Transform* body, int i, Vec2 at, std::shared_ptr<engine::Sprite> icon,
                       int32_t amount, const std::string& caption, bool coins,
                       std::function<void()> buy) {
  // Object names count from one and `i` from zero: index 0 makes "Pack1". The card is the parent
  // of what follows, so the offsets below are measured within it and moving `at` moves the whole
  // card.
  engine::Image* card = Panel("Pack" + std::to_string(i + 1), body, at, Vec2(400, 270), 36, 5,
                              kCardTop, kCardBottom, palette::kRim);
  Transform* c = &card->transform();
  SpriteImage("Icon", c, std::move(icon), Vec2(-110, 50), Vec2(120));
  engine::Text* n = Counter("Amount", c, Vec2(70, 70), Vec2(220, 80), 72, palette::kGold,
                            engine::TextAnchor::MiddleCenter);
  n->text = std::to_string(amount);
  MakeText("Caption", c, caption, Vec2(70, 15), Vec2(240, 40), 28, palette::kCream,
           engine::TextAnchor::MiddleCenter, true)
      ->shrinkToFit = true;
  // The button has no caption of its own, because the price is a separate text laid on it that
  // callers can set later.
  engine::Button* b = GlossyButton("BuyButton", c, "", Vec2(0, -80), Vec2(320, 90), palette::kGreen,
                                   std::move(buy));
  // A coin price moves 25 units left to make room for the coin, which is centred at 115 on a
  // button reaching 160. A real-money price has no coin and stays in the middle.
  engine::Text* price = Counter("Price", &b->transform(), Vec2(coins ? -25 : 0, 0), Vec2(240, 70),
                                46, Color::White(), engine::TextAnchor::MiddleCenter);
  if (coins) {
    SpriteImage("Coin", &b->transform(), art::RewardSprites::Get().Coin, Vec2(115, 0), Vec2(60));
  }
  // No price is written here. The coin store fills the returned text at once, while the real-money
  // panels keep it in their Costs for the controller.
  return price;
}

// Places six packs in two rows of three. Index 4 gives column 1 and the lower row, so (0, -140).
// Cards are 400 x 270, which leaves gaps of 40 across and 20 down. An index of 6 or more would
// land on the lower row again, over another card.
Vec2 PackPosition(int i) {
  return Vec2(-440.0f + 440.0f * static_cast<float>(i % 3), i < 3 ? 150.0f : -140.0f);
}

// Builds a store whose prices are not known while the scene is built. P must be a component with a
// Costs array of at least six texts, BuyButtonPressed(int) and CloseButtonPressed(). The panel
// comes back still active and without its confirm and fail dialogs; the caller sets those and then
// hides it.
template <typename P>
P* RealMoneyPanel(Transform* canvas, const std::string& name, const std::string& title,
                  std::shared_ptr<engine::Sprite> icon, const std::string& caption,
                  const std::array<int32_t, 6>& amounts, Vec2 size) {
  Modal m = MakeModal(name, canvas, title, size, palette::kPurpleTop, palette::kPurpleBottom,
                      palette::kMagenta);
  // The controller sits on the window itself, so hiding the controller's object hides the whole
  // store. It has to exist before the cards, whose callbacks hold its pointer.
  auto* panel = m.window->AddComponent<P>();
  for (int i = 0; i < 6; ++i) {
    // The shift by size.y / 2 - 430 keeps the upper row 280 units below the window's top at any
    // height. At 920 the shift is 30 and the row's centre 180, with the top at 460; at 820 it is
    // -20, giving 130 and 410.
    panel->Costs[static_cast<size_t>(i)] =
        PackCard(m.body, i, PackPosition(i) + Vec2(0, size.y / 2 - 430), icon,
                 amounts[static_cast<size_t>(i)], caption, false,
                 [panel, i] { panel->BuyButtonPressed(i); });
  }
  CloseCross(m.body, size, [panel] { panel->CloseButtonPressed(); });
  return panel;
}

// Makes one tile per powerup and one PowerupInfo entry for each, in the same order. The enum value
// `p` starts at 1 while sprites, entries and callbacks use `i`, one less; mixing the two would
// show the neighbouring powerup.
void BuildTiles(InventoryController& inv, Transform* root) {
  const auto& art = art::RewardSprites::Get();
  for (int p = 1; p <= InventoryController::Tiles; ++p) {
    const int i = p - 1;
    // Eight tiles to a row, centred on the screen: x runs from -752.5 to 752.5. Powerup 10 has i =
    // 9, so column 1 of row 1, at (-537.5, 10). The tile size of 200 x 170 leaves gaps of 15 and
    // 10, so a larger tile needs a larger step.
    const Vec2 at(-752.5f + 215.0f * static_cast<float>(i % 8),
                  190.0f - 180.0f * static_cast<float>(i / 8));
    const bool elite = PowerupClass(static_cast<ePowerup>(p)) == ePowerupType::Elite;
    const Vec2 size(200, 170);
    // The name is more than a label: the end of BuildInventoryScene looks for "PowerupTile1" to
    // place the first keyboard focus.
    auto* tileImg =
        MakeRect("PowerupTile" + std::to_string(p), root, at, size)->AddComponent<engine::Image>();
    tileImg->SetSprite(art::PanelSprite(size, 28, 4, elite ? kEliteTop : kCardTop,
                                        elite ? kEliteBottom : kCardBottom, palette::kRim));
    auto* button = tileImg->gameObject().AddComponent<engine::Button>();
    button->SetTargetGraphic(tileImg);
    // `i` is copied, since the loop variable is gone by the time of a click, but `inv` is held by
    // reference. That holds because the controller sits on the canvas the tiles belong to.
    button->onClick.AddListener([&inv, i] { inv.ShowPowerupInfo(i); });
    Transform* t = &tileImg->transform();
    SpriteImage("Icon", t, art.Powerups[static_cast<size_t>(i)], Vec2(0, 20), Vec2(100));
    // A powerup without a name gets an empty label. Wrapping is off and shrinking on, so a long
    // name becomes smaller instead of running to a second line in the 34-unit strip.
    engine::Text* name = MakeText(
        "Name", t, PowerupsManager::GetPowerupName(static_cast<ePowerup>(p)).value_or(""),
        Vec2(0, -52), Vec2(190, 34), 24, palette::kCream, engine::TextAnchor::MiddleCenter, true);
    name->wrap = false;
    name->shrinkToFit = true;
    // The badge and the overlay below take no pointer hits, since they lie over the tile that
    // carries the button.
    MakePanel("CountBadge", t, Vec2(58, 58), Vec2(84, 46), Color(0.02f, 0.02f, 0.08f, 0.85f))
        ->SetRaycastTarget(false);
    engine::Text* count = Counter("Text", t, Vec2(58, 58), Vec2(78, 42), 34, palette::kGold,
                                  engine::TextAnchor::MiddleCenter);
    (void)count;
    // A zero size with stretched anchors means the overlay takes the tile's full size. It is made
    // after the icon, name and count so that it lies over them, and it starts hidden.
    engine::Image* soon = MakePanel("ComingSoon", t, Vec2(0), Vec2(0),
                                    Color(0.02f, 0.02f, 0.06f, 0.78f), Anchor::Stretch());
    soon->SetRaycastTarget(false);
    MakeText("Text", &soon->transform(), "COMING\nSOON", Vec2(0, 10), Vec2(190, 110), 34,
             palette::kGold, engine::TextAnchor::MiddleCenter, true);
    soon->gameObject().SetActive(false);
    // Comes last so that the tile's children exist when the entry is made. The entry receives the
    // tile's object alone, with no pointer to the count text or the overlay, so take care when
    // renaming or moving those children.
    inv.PowerupInfo.emplace_back(&tileImg->gameObject());
  }
}

}  // namespace

// The order of the steps matters. The controller comes before the buttons that call it, the
// confirm and failed dialogs before the stores that point to them, and the options panel before
// the header that opens it. Each dialog is hidden once it is filled and wired.
void BuildInventoryScene() {
  CreatePersistentObjects();
  Rarevu::Instance().LoadGame();
  BuildHubCamera();
  const auto& art = art::RewardSprites::Get();

  GameObject* canvas = MakeCanvas("InventoryCanvas", 0);
  Transform* root = &canvas->transform();
  // Made first among the canvas's children, so the title row and tiles are drawn over it. It takes
  // no pointer hits, as it fills the whole screen.
  auto* bg = MakeRect("Backdrop", root, Vec2(0), Vec2(0), Anchor::Stretch())
                 ->AddComponent<engine::Image>();
  bg->SetSprite(art.Backdrop);
  bg->SetRaycastTarget(false);
  // Added before any button of the screen, because their callbacks copy this pointer.
  auto* inv = canvas->AddComponent<InventoryController>();

  // ---- Title row under the header
  const Anchor topLeft{{0, 1}, {0, 1}, {0.5f, 0.5f}};
  // Both anchors are single points in a top corner with a centred pivot, so positions are offsets
  // from that corner to the middle of the item and hold at any screen width.
  const Anchor topRight{{1, 1}, {1, 1}, {0.5f, 0.5f}};
  GameObject* row = MakeRect("TitleRow", root, Vec2(0), Vec2(0), Anchor::Stretch());
  Transform* r = &row->transform();
  engine::Button* back =
      GlossyButton("BackButton", r, "BACK", Vec2(0), Vec2(220, 90), Color(0.25f, 0.45f, 0.85f, 1),
                   [inv] { inv->BackButtonPressed(); });
  // The button is made with default anchors and moved to the corner afterwards. Anchors are set
  // before the position, so that the position is an offset from the corner. At 140 in and 220
  // wide, the button starts 30 from the left edge.
  back->gameObject().GetComponent<engine::RectTransform>()->SetAnchors(topLeft.min, topLeft.max);
  back->transform().SetLocalPosition({140, -kHeaderBarHeight - 70, 0});
  // The title spans 280 to 840 from the left edge, which leaves 30 between it and the back button,
  // whose right side is at 250.
  GameObject* titleRow =
      MakeRect("Title", r, Vec2(560, -kHeaderBarHeight - 70), Vec2(560, 100), topLeft);
  Label("Title", &titleRow->transform(), "INVENTORY", Vec2(0), Vec2(560, 100), 76, palette::kGold,
        true);
  // `which` is the key handed to ShowDialog when the button is pressed, so it must be spelled as
  // the controller expects; `name` and `caption` affect the button alone.
  struct Store {
    const char* name;
    const char* caption;
    const char* which;
    Color colour;
  };
  const Store stores[] = {{"BuyCreditsButton", "BUY CREDITS", "credits", palette::kGreen},
                          {"BuyStandardButton", "BUY POWERUPS", "standard", palette::kTeal},
                          {"BuyEliteButton", "BUY ELITE", "elite", palette::kMagenta}};
  // Right to left from a margin off the screen's edge, narrow enough to clear the title at 4:3.
  float x = -662;
  // The centres fall at -662, -406 and -150 from the right edge, so the first entry of the table
  // is the leftmost. With 240-wide buttons the gaps are 16 and the last button ends 30 from the
  // edge, the same margin as the back button's.
  for (const Store& s : stores) {
    engine::Button* b =
        GlossyButton(s.name, r, s.caption, Vec2(0), Vec2(240, 90), s.colour,
                     [inv, which = std::string(s.which)] {
                       AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
                       inv->ShowDialog(which);
                     });
    b->gameObject().GetComponent<engine::RectTransform>()->SetAnchors(topRight.min, topRight.max);
    b->transform().SetLocalPosition({x, -kHeaderBarHeight - 70, 0});
    x += 256;
  }
  BuildTiles(*inv, root);
  // The credit meter of the old layout: kept hidden.
  GameObject* meter = MakeRect("CreditMeter", root, Vec2(0), Vec2(10));
  // The rect has no image or text, so there is nothing to draw, yet the controller has an object
  // to refer to.
  inv->CreditMeter = meter;

  // ---- Dialogs
  GameObject* dialogs = MakeCanvas("DialogCanvas", 10);
  Transform* d = &dialogs->transform();

  // Powerup information
  {
    Modal m = MakeModal("PowerupInfoPanel", d, "POWERUP", Vec2(1100, 620), palette::kBlueTop,
                        palette::kBlueBottom, palette::kTeal);
    auto* info = m.window->AddComponent<PowerupInfoController>();
    // The dialog is shared by all tiles, so it gets the whole sprite set, indexed like the tiles,
    // while its icon and texts start empty until a powerup is chosen.
    info->PowerupSprites = art.Powerups;
    info->PowerupIcon = SpriteImage("PowerupIcon", m.body, nullptr, Vec2(-330, 20), Vec2(240));
    info->PowerupNameText = Label("PowerupNameText", m.body, "", Vec2(120, 130), Vec2(640, 90), 60,
                                  palette::kGold, false, engine::TextAnchor::MiddleLeft);
    engine::Text* desc =
        MakeText("PowerupDescriptionText", m.body, "", Vec2(120, -20), Vec2(640, 200), 38,
                 palette::kCream, engine::TextAnchor::UpperLeft);
    info->PowerupDescriptionText = desc;
    GlossyButton("CloseButton", m.body, "GOT IT", Vec2(0, -210), Vec2(360, 110), palette::kGreen,
                 [info] { info->CloseButtonPressed(); });
    m.window->SetActive(false);
    inv->PowerupInfoController = info;
  }

  // The canvas numbers rise from the screen (0) through information and stores (10), confirmation
  // (12) and failure (13) to completion (14). A confirmation asked for by a store therefore lies
  // over that store, and the outcome over both.
  GameObject* upper = MakeCanvas("ConfirmCanvas", 12);
  // Confirmation
  PurchaseConfirmController* confirm = nullptr;
  {
    Modal m = MakeModal("PurchaseConfirmDialog", &upper->transform(), "CONFIRM PURCHASE",
                        Vec2(960, 600), palette::kBlueTop, palette::kBlueBottom, palette::kTeal);
    confirm = m.window->AddComponent<PurchaseConfirmController>();
    const char* captions[] = {"CREDITS", "POWERUPS", "ELITE POWERUPS"};
    std::shared_ptr<engine::Sprite> icons[] = {art.Credits, art.Powerups[0], art.Powerups[16]};
    // Position `k` links caption, icon, AmountText and Panels: 0 is credits, 1 standard powerups,
    // 2 elite. The three panels are laid on the same spot and none is hidden here, so the
    // controller's Panels array is the means to show one without the others.
    for (size_t k = 0; k < 3; ++k) {
      GameObject* p =
          MakeRect(std::string("Panel") + captions[k], m.body, Vec2(0, 80), Vec2(800, 180));
      SpriteImage("Icon", &p->transform(), icons[k], Vec2(-250, 0), Vec2(160));
      confirm->AmountText[k] = Counter("AmountText", &p->transform(), Vec2(0, 20), Vec2(300, 120),
                                       110, palette::kGold, engine::TextAnchor::MiddleCenter);
      MakeText("Caption", &p->transform(), captions[k], Vec2(0, -65), Vec2(500, 50), 36,
               palette::kCream, engine::TextAnchor::MiddleCenter, true);
      confirm->Panels[k] = p;
    }
    engine::Text* cost =
        Label("CostText", m.body, "", Vec2(0, -60), Vec2(860, 70), 50, Color::White(), false);
    // Cost is kept to one line and shrinks to fit, as a wrapped second line would not fit the
    // 70-unit height above the buttons.
    cost->shrinkToFit = true;
    cost->wrap = false;
    confirm->CostText = cost;
    GlossyButton("ConfirmButton", m.body, "BUY", Vec2(200, -200), Vec2(340, 110), palette::kGreen,
                 [confirm] { confirm->ConfirmPressed(); });
    GlossyButton("CancelButton", m.body, "CANCEL", Vec2(-200, -200), Vec2(340, 110), palette::kGrey,
                 [confirm] { confirm->ClosePressed(); });
    m.window->SetActive(false);
  }
  // Failure
  PurchaseFailController* fail = nullptr;
  GameObject* failCanvas = MakeCanvas("FailCanvas", 13);
  {
    GameObject* c = failCanvas;
    Modal m = MakeModal("PurchaseFailedDialog", &c->transform(), "PURCHASE FAILED", Vec2(1000, 560),
                        Color(0.6f, 0.12f, 0.2f, 0.98f), Color(0.25f, 0.03f, 0.08f, 0.98f),
                        palette::kRed);
    fail = m.window->AddComponent<PurchaseFailController>();
    // Starts empty: one dialog serves the three stores, so the message depends on what went wrong.
    fail->MessageText = MakeText("MessageText", m.body, "", Vec2(0, 20), Vec2(860, 240), 42,
                                 palette::kCream, engine::TextAnchor::MiddleCenter, true);
    GlossyButton("CloseButton", m.body, "OK", Vec2(0, -190), Vec2(320, 110), palette::kGrey,
                 [fail] { fail->CloseButtonPressed(); });
    m.window->SetActive(false);
  }
  // Completion
  GameObject* completeCanvas = MakeCanvas("CompleteCanvas", 14);
  {
    GameObject* c = completeCanvas;
    Modal m =
        MakeModal("PurchaseCompleteDialog", &c->transform(), "PURCHASE COMPLETE!", Vec2(1240, 600),
                  palette::kPurpleTop, palette::kPurpleBottom, palette::kGreen);
    auto* done = m.window->AddComponent<PurchaseCompleteController>();
    done->PowerupSprites = art.Powerups;
    // Made before the reward panels so that it turns behind them, at half opacity to keep the
    // amounts readable.
    engine::Image* burst = SpriteImage("Burst", m.body, art.Burst, Vec2(0, 10), Vec2(520));
    burst->SetColor(Color(1, 1, 1, 0.5f));
    burst->gameObject().AddComponent<TemplateMotion>()->SpinSpeed = 25.0f;
    GameObject* credits = MakeRect("CreditsPanel", m.body, Vec2(0, 0), Vec2(900, 300));
    SpriteImage("Icon", &credits->transform(), art.Credits, Vec2(-230, 20), Vec2(200));
    done->CreditsAmount =
        Counter("CreditsAmount", &credits->transform(), Vec2(110, 40), Vec2(420, 160), 140,
                palette::kGold, engine::TextAnchor::MiddleCenter);
    MakeText("Caption", &credits->transform(), "CREDITS ADDED", Vec2(110, -70), Vec2(500, 60), 44,
             palette::kCream, engine::TextAnchor::MiddleCenter, true);
    done->CreditsPanel = credits;
    // One layout is made for each possible number of rewards, so layout `k` has exactly `k` slots
    // and is stored at index k - 1. All of them start hidden; the credits panel does not.
    for (int k = 1; k <= PurchaseCompleteController::MaxSlots; ++k) {
      GameObject* layout =
          MakeRect("ElitesPanel" + std::to_string(k), m.body, Vec2(0), Vec2(1200, 360));
      for (int j = 0; j < k; ++j) {
        // Centres the row of slots for any count: two slots stand at -115 and 115, three at -230,
        // 0 and 230. Five take 1140 of the layout's 1200 units; a sixth would need 1370.
        const float sx = 230.0f * (static_cast<float>(j) - static_cast<float>(k - 1) / 2.0f);
        GameObject* slot = MakeRect("Slot" + std::to_string(j + 1), &layout->transform(),
                                    Vec2(sx, 0), Vec2(220, 320));
        PurchaseCompleteController::RewardSlot s;
        s.Icon = SpriteImage("Icon", &slot->transform(), nullptr, Vec2(0, 60), Vec2(150));
        s.Amount = Counter("Amount", &slot->transform(), Vec2(0, -50), Vec2(200, 70), 60,
                           palette::kGold, engine::TextAnchor::MiddleCenter);
        engine::Text* name = MakeText("Text", &slot->transform(), "", Vec2(0, -115), Vec2(220, 60),
                                      28, palette::kCream, engine::TextAnchor::MiddleCenter, true);
        name->shrinkToFit = true;
        s.Text = name;
        // The slot's pointers are all set by now. The push order is left to right, so Slots[0] is
        // the leftmost.
        done->EliteLayouts[static_cast<size_t>(k - 1)].Slots.push_back(s);
      }
      layout->SetActive(false);
      done->ElitesPanels[static_cast<size_t>(k - 1)] = layout;
    }
    m.window->SetActive(false);
    inv->PurchaseCompleteController = done;
  }

  // The three stores
  {
    auto* credits = RealMoneyPanel<BuyCreditsController>(
        d, "BuyCreditsPanel", "BUY CREDITS", art.Credits, "CREDITS",
        InventoryController::CreditPurchaseAmounts, Vec2(1440, 920));
    // The three stores share one confirm and one failed dialog, which is why those are built
    // first.
    credits->PurchaseConfirmDialog = confirm;
    credits->PurchaseFailedDialog = fail;
    // RealMoneyPanel returns the controller but not the modal's body, so it is found again by
    // name. The name must stay the one MakeModal gives that child.
    Transform* body = credits->transform().Find("Body");
    MakePanel("TimerWell", body, Vec2(-150, -370), Vec2(860, 56), Color(0.02f, 0.02f, 0.08f, 0.85f))
        ->SetRaycastTarget(false);
    // The pivot is on the bar's left edge, so a change of width moves the right end alone. The bar
    // runs from -578 to 278 inside a well from -580 to 280, which leaves a rim of 2 on both sides.
    engine::Image* bar = MakePanel("CreditTimerBar", body, Vec2(-578, -370), Vec2(856, 50),
                                   palette::kMagenta, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}});
    bar->SetRaycastTarget(false);
    credits->CreditTimerBar = bar->rectTransform();
    credits->CreditTimerText = Counter("CreditTimerText", body, Vec2(-150, -370), Vec2(840, 50), 34,
                                       Color::White(), engine::TextAnchor::MiddleCenter);
    engine::Button* collect =
        GlossyButton("CollectCreditsButton", body, "COLLECT", Vec2(480, -370), Vec2(300, 90),
                     palette::kGreen, [credits] { credits->CollectCreditsPressed(); });
    // Collecting starts out unavailable. The button stands to the right of the well, so timer and
    // button do not overlap when it is shown.
    collect->gameObject().SetActive(false);
    credits->CollectCreditsButton = &collect->gameObject();
    credits->gameObject().SetActive(false);
    inv->BuyCreditsController = credits;

    auto* elite = RealMoneyPanel<BuyElitePowerupsController>(
        d, "BuyElitePanel", "BUY ELITE POWERUPS", art.Powerups[16], "ELITE POWERUPS",
        InventoryController::ElitePurchaseAmounts, Vec2(1440, 820));
    elite->PurchaseConfirmDialog = confirm;
    elite->PurchaseFailedDialog = fail;
    elite->gameObject().SetActive(false);
    inv->BuyElitePowerupsController = elite;

    // This store is built by hand instead of through RealMoneyPanel, as it is paid in coins: its
    // cards show the coin and its prices are known now.
    const Vec2 size(1440, 820);
    Modal m = MakeModal("BuyStandardPanel", d, "BUY POWERUPS WITH COINS", size, palette::kPurpleTop,
                        palette::kPurpleBottom, palette::kTeal);
    auto* standard = m.window->AddComponent<BuyStandardPowerupsController>();
    for (int i = 0; i < 6; ++i) {
      const auto k = static_cast<size_t>(i);
      engine::Text* price =
          PackCard(m.body, i, PackPosition(i) + Vec2(0, size.y / 2 - 430), art.Powerups[0],
                   InventoryController::StandardPurchaseAmounts[k], "POWERUPS", true,
                   [standard, i] { standard->BuyButtonPressed(i); });
      // Cost and amount come from two arrays with the same index, so both must keep the same pack
      // order.
      price->text = std::to_string(InventoryController::StandardPurchaseCosts[k]);
    }
    CloseCross(m.body, size, [standard] { standard->CloseButtonPressed(); });
    standard->PurchaseConfirmDialog = confirm;
    standard->PurchaseFailDialog = fail;
    m.window->SetActive(false);
    inv->BuyStandardPowerupsController = standard;
  }
  // The options panel over the screen, and the header under both.
  OptionsMenuController* options = BuildOptionsPanel(*canvas);
  // The header takes the options panel's object, and the controller gets that same object as
  // SettingsPanel, so both open one panel.
  FEUICommon* header = BuildHeaderBar("inventory", &options->gameObject(), *canvas);
  header->InventoryController = inv;
  inv->SettingsPanel = &options->gameObject();
  // Called after the tiles, dialogs and header, so their buttons already exist. The dialog
  // canvases are passed separately because they are not children of the screen's canvas.
  KeyboardNavigator* nav = NavigateScreen(*canvas, {dialogs, upper, failCanvas, completeCanvas});
  // The first key lands on the first tile, not on the header's first "+".
  for (size_t i = 0; i < nav->Buttons.size(); ++i) {
    // An entry may no longer point to a button, hence the null test. If no tile of that name is
    // found, DefaultFocus keeps the value it had.
    const engine::Button* b = nav->Buttons[i].Get();
    if (b && b->gameObject().name() == "PowerupTile1") nav->DefaultFocus = static_cast<int>(i);
  }
}

}  // namespace tb::content
