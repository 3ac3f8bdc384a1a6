/*
 * Builds the bar across the top of a menu screen: level and experience, four currency counters,
 * the free credits timer with its collect button, and the options button. The FEUICommon component
 * sits on the band itself. The builder hands it pointers to the texts, bars and badges it made,
 * and the buttons call back into it through lambdas that capture it. Positions on the left count
 * from the band's left edge and those on the right from its right edge, so extra canvas width
 * opens up between the two groups.
 */
#include "content/HeaderBar.h"

#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/ScreenKit.h"
#include "content/UIBuilder.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "screens/FEUICommon.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;

namespace {

const Color kBand{0.07f, 0.05f, 0.22f, 0.96f};
const Color kBandLow{0.16f, 0.07f, 0.36f, 0.96f};
const Color kWell{0.02f, 0.02f, 0.08f, 0.85f};

// Anchored at the band's left edge (x from the left), vertically centred.
Anchor Left() { return {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}}; }
// The mirror of Left: x counts from the right edge, so places inside the band have a negative x.
Anchor Right() { return {{1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}}; }

// The badge starts hidden; the caller keeps the returned object so that it can be switched on
// later. It takes no pointer input, so it can't block what lies under it.
GameObject* RunningLow(Transform* parent, Vec2 pos, Anchor anchor) {
  engine::Image* badge = MakePanel("RunningLow", parent, pos, Vec2(64, 30), palette::kRed, anchor);
  badge->SetRaycastTarget(false);
  engine::Text* t = MakeText("Text", &badge->transform(), "LOW", Vec2(0), Vec2(64, 30), 22,
                             Color::White(), engine::TextAnchor::MiddleCenter, true);
  t->wrap = false;
  badge->gameObject().SetActive(false);
  return &badge->gameObject();
}

// A currency: its icon, a dark well with the number, optionally a "+" that opens its store.
engine::Text* Currency(Transform* band, const std::string& name,
                       std::shared_ptr<engine::Sprite> icon, float x, float width,
                       std::function<void()> plus, GameObject** low) {
  // Here x is the counter's left edge, while the rect is placed by its centre. CREDITS with x 355
  // and width 330 is centred at 520 and ends at 685, just short of COINS at 690.
  const Anchor a = Left();
  auto* well = MakeRect(name, band, Vec2(x + width / 2, 8), Vec2(width, 78), a);
  engine::Transform* w = &well->transform();
  MakePanel("Well", w, Vec2(14, 0), Vec2(width - 28, 62), kWell)->SetRaycastTarget(false);
  SpriteImage("Icon", w, std::move(icon), Vec2(-width / 2 + 32, 0), Vec2(64));
  // What is left for the number after the icon, the "+" button or a small margin, and some
  // padding. Width 330 with a button gives 330 - 64 - 58 - 12 = 196; width 300 without one gives
  // 300 - 64 - 8 - 12 = 216.
  const float textW = width - 64 - (plus ? 58 : 8) - 12;
  engine::Text* text = Counter("Amount", w, Vec2(-width / 2 + 68 + textW / 2, 0), Vec2(textW, 56),
                               44, Color::White(), engine::TextAnchor::MiddleRight);
  // An empty function means no button. The width above tests plus as well, so it has to be worked
  // out before the function is moved away here.
  if (plus)
    GlossyButton("Plus", w, "+", Vec2(width / 2 - 30, 0), Vec2(52, 52), palette::kGreen,
                 std::move(plus));
  // The badge sits over the upper part of the icon, at the same x. Callers that want none pass
  // null.
  if (low) *low = RunningLow(w, Vec2(-width / 2 + 32, 30), Anchor::Center());
  MakeText("Caption", w, name, Vec2(10, -48), Vec2(width, 26), 20, palette::kCream,
           engine::TextAnchor::MiddleCenter, true)
      ->wrap = false;
  return text;
}

// A strip across the band's whole width, `height` high, its bottom `bottom` above the band's.
void StripAcross(Transform* band, const std::string& name, float bottom, float height, Color c) {
  // The anchors span the parent from left to right, so the size's x is an addition to the band's
  // width: 0 there means exactly as wide as the band at any canvas size.
  engine::Image* strip =
      MakePanel(name, band, Vec2(0, bottom), Vec2(0), c, {{0, 0}, {1, 0}, {0.5f, 0}});
  strip->rectTransform()->SetSizeDelta(Vec2(0, height));
  strip->SetRaycastTarget(false);
}

}  // namespace

FEUICommon* BuildHeaderBar(const std::string& screen, GameObject* settingsDialog,
                           GameObject& canvas, KeyboardNavigator* nav) {
  // CurrentScreen belongs to the class, not to one bar, so the bar built last decides its value.
  FEUICommon::CurrentScreen = screen;
  const auto& art = art::RewardSprites::Get();
  GameObject* bandObj = MakeRect("HeaderBar", &canvas.transform(), Vec2(0, 0),
                                 Vec2(0, kHeaderBarHeight), Anchor::TopCenter());
  // Just above the backdrop: whatever the screen adds later draws over the bar.
  int index = 0;
  // The new band is already among these children. On a canvas that was empty it is the front one
  // itself, and index 0 is right.
  const auto& siblings = canvas.transform().children();
  if (!siblings.empty() && siblings.front()->gameObject().name() == "Backdrop") index = 1;
  bandObj->transform().SetSiblingIndex(index);
  if (auto* rt = bandObj->GetComponent<engine::RectTransform>()) {
    // Stretches the band over the canvas's top edge. With the pivot at its top it hangs down from
    // there by kHeaderBarHeight, and the 0 width adds nothing to the canvas's.
    rt->SetAnchors(Vec2(0, 1), Vec2(1, 1));
    rt->SetPivot(Vec2(0.5f, 1));
    rt->SetSizeDelta(Vec2(0, kHeaderBarHeight));
  }
  auto* header = bandObj->AddComponent<FEUICommon>();
  Transform* band = &bandObj->transform();
  auto* bg = bandObj->AddComponent<engine::Image>();
  bg->SetColor(kBand);
  // The band takes the pointer, so nothing under it is pressed by mistake.
  StripAcross(band, "Lower", 0, 46, kBandLow);
  StripAcross(band, "Rim", 0, 5, palette::kRim);

  // ---- Level and experience (left)
  SpriteImage("LevelStar", band, art.LevelStar, Vec2(66, 4), Vec2(118))
      ->rectTransform()
      ->SetAnchors(Vec2(0, 0.5f), Vec2(0, 0.5f));
  engine::Text* level =
      Counter("LevelText", band, Vec2(66, 0), Vec2(70, 50), 44, Color(0.3f, 0.08f, 0.4f, 1),
              engine::TextAnchor::MiddleCenter, Left());
  level->outlineWidth = 0;
  header->LevelText = level;
  MakeText("LevelCaption", band, "LEVEL", Vec2(235, 38), Vec2(220, 30), 24, palette::kCream,
           engine::TextAnchor::MiddleCenter, true, Left());
  MakePanel("XPWell", band, Vec2(235, -4), Vec2(224, 40), kWell, Left())->SetRaycastTarget(false);
  // The pivot is at the left end, so a change of width moves the right end only. At full width the
  // bar covers 125 to 345, inside the well's 123 to 347.
  engine::Image* xp = MakePanel("XPBar", band, Vec2(125, -4), Vec2(220, 34), palette::kTeal,
                                {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}});
  xp->SetRaycastTarget(false);
  header->XPBar = xp->rectTransform();
  header->XPText = Counter("XPText", band, Vec2(235, -4), Vec2(214, 34), 26, Color::White(),
                           engine::TextAnchor::MiddleCenter, Left());

  // ---- Currencies
  GameObject* low = nullptr;
  // The variable low is reused for each counter that has a badge, so its value must be copied to
  // the header before the next call overwrites it.
  header->CreditsText = Currency(
      band, "CREDITS", art.Credits, 355, 330, [header] { header->CreditsButtonPressed(); }, &low);
  header->RunningLowCredits = low;
  // Coins have neither a store button nor a low badge, hence the two nulls.
  header->CoinsText = Currency(band, "COINS", art.Coin, 690, 300, nullptr, nullptr);
  header->BasicPowerupsText = Currency(
      band, "POWERUPS", art.Powerups[0], 995, 230,
      [header] { header->StandardPowerupsButtonPressed(); }, &low);
  header->RunningLowStandard = low;
  header->ElitePowerupsText = Currency(
      band, "ELITE", art.Powerups[16], 1230, 230,
      [header] { header->ElitePowerupsButtonPressed(); }, &low);
  header->RunningLowElite = low;

  // ---- Free credits (right): the timer, or the collect button once the wait is over
  const Anchor r = Right();
  MakeText("TimerCaption", band, "FREE CREDITS", Vec2(-315, 33), Vec2(250, 28), 22, palette::kCream,
           engine::TextAnchor::MiddleCenter, true, r)
      ->wrap = false;
  MakePanel("TimerWell", band, Vec2(-315, -2), Vec2(250, 44), kWell, r)->SetRaycastTarget(false);
  // Anchored to the band's right edge but with its pivot at its own left end, so it too grows
  // rightward. It runs from -438 to -192 within the well's -440 to -190.
  engine::Image* timer = MakePanel("CreditTimerBar", band, Vec2(-438, -2), Vec2(246, 40),
                                   palette::kMagenta, {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}});
  timer->SetRaycastTarget(false);
  header->CreditTimerBar = timer->rectTransform();
  header->CreditTimerText = Counter("CreditTimerText", band, Vec2(-315, -2), Vec2(236, 40), 32,
                                    Color::White(), engine::TextAnchor::MiddleCenter, r);
  // Shares the timer's centre and width but is taller, so the collect button covers the timer when
  // it shows.
  auto* collectHolder = MakeRect("CollectHolder", band, Vec2(-315, 0), Vec2(250, 96), r);
  engine::Button* collect =
      GlossyButton("CollectCreditsButton", &collectHolder->transform(), "", Vec2(0), Vec2(250, 96),
                   palette::kGreen, [header] { header->CollectCreditsPressed(); });
  // Label, icon and amount side by side inside the button: the label shrinks rather than run
  // under the icon, the amount stays on the button.
  engine::Text* collectLabel =
      MakeText("Collect", &collect->transform(), "COLLECT", Vec2(-48, 0), Vec2(140, 60), 28,
               Color::White(), engine::TextAnchor::MiddleCenter, true);
  collectLabel->wrap = false;
  collectLabel->shrinkToFit = true;
  SpriteImage("Icon", &collect->transform(), art.Credits, Vec2(46, 0), Vec2(40));
  header->CollectionCreditsText = Counter("Bonus", &collect->transform(), Vec2(94, 0), Vec2(50, 50),
                                          32, palette::kGold, engine::TextAnchor::MiddleCenter);
  header->CollectionCreditsText->shrinkToFit = true;
  header->CollectionCreditsText->wrap = false;
  // Hidden until the header switches it on. The holder stays active; it is the button's own object
  // that the header gets.
  collect->gameObject().SetActive(false);
  header->CollectCreditsButton = &collect->gameObject();

  // ---- Options (each currency's "+" opens its store)
  header->SettingsDialog = settingsDialog;
  GlossyButton("OptionsButton", band, "OPTIONS", Vec2(0, 0), Vec2(170, 84),
               Color(0.25f, 0.45f, 0.85f, 1), [header] { header->SettingsButtonPressed(); });
  // The button was made without an anchor argument, so it is tied to the right edge afterwards.
  // The position is set after the anchors because it is measured from them.
  if (auto* rt = band->Find("OptionsButton")->gameObject().GetComponent<engine::RectTransform>()) {
    rt->SetAnchors(Vec2(1, 0.5f), Vec2(1, 0.5f));
    rt->SetAnchoredPosition(Vec2(-95, 0));
  }
  // Comes last so that the band's buttons all exist by then. A screen without keyboard navigation
  // passes null.
  if (nav) AddButtonsUnder(*nav, *band);
  return header;
}

}  // namespace tb::content
