// The front-end screens: main menu, stage select, card purchase, the tutorial and credits
// overlays, and the inbox and team placeholders. Layout in the 1920x1080 reference units; the
// canvas grows wider (21:9) or taller (4:3) around that rect, so edge controls are anchored to
// the screen's sides and the top band stays free for the header bar.
#include <array>
#include <cctype>
#include <string>

#include "catalogue/CardCountManager.h"
#include "catalogue/RoomsManager.h"
#include "content/FrontEndUI.h"
#include "content/GameScene.h"
#include "content/HeaderBar.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/RewardArt.h"
#include "content/Scenes.h"
#include "content/Stages.h"
#include "content/UIBuilder.h"
#include "content/ViewFit.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "online/OnlineSettings.h"
#include "root/Rarevu.h"
#include "screens/BuyCardsController.h"
#include "screens/CreditsController.h"
#include "screens/FrontEndAutoPlayer.h"
#include "screens/InboxController.h"
#include "screens/KeyboardNavigator.h"
#include "screens/MainMenuController.h"
#include "screens/OptionsMenuController.h"
#include "screens/StageSelectController.h"
#include "screens/TeamController.h"
#include "screens/TutorialController.h"
#include "util/SwipeController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Wraps after five rooms, so rooms 0 to 4 take the five column colours in turn and room 5 starts
// again with the first. The stage select buttons and the purchase screen's badges both ask here,
// which keeps a room in one colour on both screens.
Color RoomColour(int room) { return palette::kColumns[static_cast<size_t>(room) % 5]; }

// The preview of a room's stage: a light and the camera that looks at it, as the table's does.
void BuildStagePreviewWorld(Stages& stages, GameObject& camera) {
  // Same height as the stage quad and 3.2 units behind it in z (-8.2 against -5), well past the
  // 0.3 near plane set below. Moving one of the two without the other changes how much of the view
  // the quad covers.
  camera.transform().SetLocalPosition(Vec3(0.0f, 0.1f, -8.2f));
  // The result is used unchecked, so the object passed in must already carry a Camera.
  auto* cam = camera.GetComponent<engine::Camera>();
  cam->SetFieldOfView(StagePreviewFit::kDesignFieldOfView);
  cam->SetNearClipPlane(0.3f);
  cam->SetFarClipPlane(200.0f);
  // Added only when the camera has none yet, so a second fit never works on the same field of
  // view. The angle set above is the fit's own design value, the one it starts from.
  if (!camera.GetComponent<StagePreviewFit>()) camera.AddComponent<StagePreviewFit>();
  GameObject* light = GameObject::Create("Light");
  light->transform().SetLocalEulerAngles(Vec3(40.0f, -25.0f, 0.0f));
  light->AddComponent<engine::DirectionalLight>()->ambientColor = Color(0.55f, 0.5f, 0.65f, 1.0f);
  // Both lists have to be filled before BuildStageQuad runs, because it reads StageMaterials[0].
  // Entry 0 is fully clear and entry 1 is a dark blue at 0.6 alpha, so the order of the two
  // decides whether a room looks lit or dimmed.
  stages.StagePrefabs = BuiltInStagePrefabs();
  stages.StageMaterials = {art::Transparent(Color{0, 0, 0, 0.0f}),
                           art::Transparent(Color{0.02f, 0.02f, 0.08f, 0.6f})};
}

// Makes the sheet that stands between the camera and the stage, and starts it with the clear
// material so the stage shows in full. At 3.2 units from the camera its half height of 12 would
// fill a vertical view of up to about 150 degrees, which leaves ample room for the camera to
// widen. Call BuildStagePreviewWorld on the same Stages first.
engine::MeshRenderer* BuildStageQuad(const Stages& stages) {
  GameObject* quad = GameObject::Create("StageQuad");
  quad->SetLayer(Stages::kPreviewLayer);
  quad->transform().SetLocalPosition(Vec3(0.0f, 0.1f, -5.0f));
  return quad->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateQuad(Vec2(40.0f, 24.0f)),
                                                  stages.StageMaterials[0]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
void BuildStageSelectScene() {
  CreatePersistentObjects();
  engine::BuildScope scope;
  GameObject* camera = MakeScreenCamera("Main Camera");
  // Created before the controls because their callbacks capture this raw pointer. It sits on the
  // camera, not the canvas, so it must live at least as long as the buttons that call it.
  auto* select = camera->AddComponent<StageSelectController>();
  BuildStagePreviewWorld(select->Stages, *camera);
  select->StageQuad = BuildStageQuad(select->Stages);

  GameObject* canvas = MakeScreenCanvas("StageSelectCanvas", 0, false);
  engine::Transform* c = &canvas->transform();
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  MakeLabel("Title", c, "CHOOSE A ROOM", {0, 330}, {1200, 120}, 96, palette::kGold);

  // ---- The strip of rooms
  GameObject* strip = MakeRect("StagesPanel", c, {0, -215}, {10, 10});
  // The loop index is the room number throughout: it picks the name, the colour, the place in the
  // strip and the argument of StartStagePressed.
  const auto& rooms = RoomsManager::Rooms();
  for (int i = 0; i < static_cast<int>(rooms.size()); ++i) {
    const Vec2 size{640, 330};
    // Buttons stand 1000 apart and are 640 wide, so room 3 is centred at x = 3000 and neighbours
    // leave a gap of 360. The callback captures i by value; a reference would dangle once the loop
    // is over.
    engine::Button* b = MakeBigButton(
        "Stage" + std::to_string(i), &strip->transform(), "", {1000.0f * static_cast<float>(i), 0},
        size, RoomColour(i), [select, i] { select->StartStagePressed(i); }, nav, Anchor::Center());
    // The controller is handed only the button object, not the texts and panels made under it
    // here. Check StageSelectController before renaming or re-nesting one of them. The wording
    // with a 1 in it is the same for each room at this point.
    engine::Transform* bt = &b->transform();
    MakeLabel("Name", bt, rooms[static_cast<size_t>(i)].Name, {0, 110}, {580, 80}, 60,
              palette::kCream);
    MakeLabel("CardCostText", bt, "CARD COST 1", {0, 30}, {580, 60}, 40, palette::kGold);
    MakeLabel("PayoutLabel", bt, "PAYOUT", {-200, -45}, {160, 50}, 30, palette::kCream);
    // The frame runs from 60 - 170 = -110 to 230. The fill below has its pivot on the middle of
    // its left side at x = -110, so a change of width moves only its right end.
    MakeRoundedPanel("PayoutFrame", bt, {60, -45}, {340, 40}, palette::kShadow, Anchor::Center(),
                     20);
    // Its left end on the frame's; the screen shortens it to the room's payout.
    MakePanel("PayoutFillBG", bt, {-110, -45}, {340, 40}, palette::kGold,
              {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}})
        ->SetSprite(RoundedSprite({340, 40}, 20));
    // One parent for the text of an open room, so it can be switched as a whole. It and the lock
    // are both built for each room, with no test here of whether the room is open.
    GameObject* unlock = MakeRect("StageUnlock", bt, {0, -115}, {580, 70});
    MakeLabel("Play", &unlock->transform(), "TAP TO PLAY", {0, 0}, {580, 70}, 44, palette::kCream);
    // The lock covers all but the room's name, opaque: the cost and payout showing through a
    // dimmed one ran into its own texts.
    engine::Image* lock = MakeRoundedPanel("StageLock", bt, {0, -50}, {size.x, 230},
                                           Color{0.05f, 0.05f, 0.12f, 1.0f});
    // The lock covers y from -165 to 65, most of the button's face. Leaving it out of hit tests
    // lets a tap there go to the button itself, so StartStagePressed has to be ready for a locked
    // room.
    lock->SetRaycastTarget(false);
    MakeLabel("LockIcon", &lock->transform(), "LOCKED", {0, 45}, {580, 90}, 64, palette::kCream);
    MakeLabel("UnlockText", &lock->transform(), "LEVEL 1 UNLOCKS", {0, -55}, {580, 70}, 44,
              palette::kGold);
    // Pushed in loop order, so StageButtons[i] is room i. The auto player's copy further down
    // relies on the same order.
    select->StageButtons.push_back(&b->gameObject());
  }
  select->StagesPanel = strip;
  // The arrows are children of the canvas, not of the strip, so they stay put when the strip
  // moves. They cover 380 to 500 on either side, in the gap between the centred button's edge at
  // 320 and the next one's at 680.
  select->LeftButton = &MakeBigButton(
                            "LeftButton", c, "<", {-440, -215}, {120, 160}, palette::kMagenta,
                            [select] { select->PreviousStagePressed(); }, nav, Anchor::Center(), 80)
                            ->gameObject();
  select->RightButton = &MakeBigButton(
                             "RightButton", c, ">", {440, -215}, {120, 160}, palette::kMagenta,
                             [select] { select->NextStagePressed(); }, nav, Anchor::Center(), 80)
                             ->gameObject();

  // ---- The player's collection in the room in view
  engine::Image* coll = MakeRoundedPanel("CollectionPanel", c, {-40, 160}, {330, 330},
                                         palette::kPanel, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, 30);
  // What follows is placed from the panel's centre. The panel itself is anchored and pivoted on
  // the right, so it keeps 40 units from the canvas's right side however wide the canvas gets.
  engine::Transform* ct = &coll->transform();
  select->CollectionItemText = MakeLabel("CollectionItemText", ct, "COLLECTION ITEMS", {0, 125},
                                         {300, 50}, 30, palette::kGold);
  MakePanel("BarFrame", ct, {-90, -30}, {44, 210}, palette::kShadow);
  // The pivot is at the bottom centre, so a change of height moves only the top. The bar runs from
  // -133 to 67 inside a frame from -135 to 75; a centred pivot would make it shrink from both
  // ends.
  engine::Image* bar = MakePanel("CollectionItemCountBar", ct, {-90, -133}, {36, 200},
                                 palette::kGreen, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}});
  select->CollectionItemCountBar = bar->gameObject().GetComponent<engine::RectTransform>();
  select->CollectionItemCountText =
      MakeLabel("CollectionItemCountText", ct, "0", {50, -10}, {200, 120}, 110, palette::kCream);
  MakeLabel("OfTen", ct, "OF 10", {50, -95}, {200, 50}, 34, palette::kCream);
  // Same centre as the count, so the two would overprint if both showed. It starts hidden with the
  // count in view.
  select->CollectionItemTick = Hidden(
      &MakeLabel("CollectionItemTick", ct, "DONE!", {50, -10}, {220, 120}, 80, palette::kGreen)
           ->gameObject());

  engine::Button* back = MakeBackButton(c, nav, [select] { select->BackButtonPressed(); });
  (void)back;
  // Built ahead of the header bar, which is given this panel's object.
  select->SettingsPanel = BuildOptionsPanel(*canvas);
  BuildHeaderBar("stageselect", &select->SettingsPanel->gameObject(), *canvas, nav);

  // The bot exists only when there is an auto play input to drive it, and it takes over ownership
  // of that input. This block stays after the controls, since it copies pointers that are null or
  // lists that are empty until they are built.
  if (auto input = AutoPlayInput()) {
    auto* bot = GameObject::Create("FrontEndAutoPlayer")->AddComponent<FrontEndAutoPlayer>();
    bot->Input = std::move(input);
    bot->StageSelect = select;
    bot->LeftArrow = select->LeftButton;
    bot->RightArrow = select->RightButton;
    bot->RoomButtons = select->StageButtons;
  }
}

// ---------------------------------------------------------------------------------------------
void BuildBuyCardsScene() {
  CreatePersistentObjects();
  engine::BuildScope scope;
  GameObject* camera = MakeScreenCamera("Main Camera");
  // As on the stage select, the controller comes first so that the button callbacks below can
  // capture it.
  auto* buy = camera->AddComponent<BuyCardsController>();
  BuildStagePreviewWorld(buy->Stages, *camera);
  // The room is in full light here: it is the one about to be played.
  buy->StageQuad = &BuildStageQuad(buy->Stages)->gameObject();

  GameObject* canvas = MakeScreenCanvas("BuyCardsCanvas", 0, false);
  engine::Transform* c = &canvas->transform();
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  // Opaque: the lit stage behind it made the texts on a see-through box hard to read. At 16:9
  // it stands between the header bar and the BACK button: a taller or lower box covered BACK.
  engine::Image* box = MakeRoundedPanel("Box", c, {0, 12}, {1500, 740}, palette::kPanelSolid);
  engine::Transform* b = &box->transform();
  // Read once while the screen is built. Rooms count from 0 and the badge shows one more, so room
  // 0 reads "1"; a later change of CurrentRoom would not alter that label.
  const int room = ToInt(Rarevu::Instance().CurrentRoom);
  // The room's badge: its button's colour on the stage select, with the room's number; a bare
  // disc in that colour read as a stray shape.
  engine::Image* icon = MakePanel("StageIcon", b, {-600, 285}, {150, 130}, Color::White());
  icon->SetRaycastTarget(false);
  buy->StageIcon = icon;
  // One badge per room, in room order, so StageSprites[i] carries the colour of room i. The icon
  // itself starts plain white and without one of these sprites.
  for (int i = 0; i < RoomsManager::GetMaxRooms(); ++i) {
    buy->StageSprites.push_back(art::PanelSprite({150, 130}, 28, 6,
                                                 art::Shade(RoomColour(i), 1.15f),
                                                 art::Shade(RoomColour(i), 0.7f), palette::kCream));
  }
  MakeLabel("RoomCaption", &icon->transform(), "ROOM", {0, 30}, {130, 40}, 30, palette::kCream);
  MakeLabel("RoomNumber", &icon->transform(), std::to_string(room + 1), {0, -18}, {130, 70}, 64,
            palette::kCream);
  buy->StageNameText = MakeLabel("StageName", b, "", {40, 285}, {1000, 110}, 80, palette::kGold);
  MakeLabel("Prompt", b, "HOW MANY CARDS?", {0, 185}, {1000, 70}, 48, palette::kCream);

  // ---- Ten card slots: three always, seven more as the level allows
  for (int i = 0; i < 10; ++i) {
    // Centres the row: the first slot is at -652.5 and the last at -652.5 + 145 * 9 = 652.5. Slots
    // are 125 wide, which leaves 20 between them and 35 from the outer ones to the sides of the
    // 1500-wide box. Another slot would need a new start and step.
    const float x = -652.5f + 145.0f * static_cast<float>(i);
    // An open slot left unchosen reads as a place for one more card: a pale rim round a dark
    // well with its number, faint; a bare dark tile looked like a picture that failed to load.
    const Color cream = palette::kCream;
    engine::Image* slot =
        MakeRoundedPanel("Slot" + std::to_string(i), b, {x, 55}, {125, 160},
                         Color{cream.r, cream.g, cream.b, 0.35f}, Anchor::Center(), 18);
    // Six units smaller than the slot on each side, which is what leaves the pale rim visible. The
    // corner radius shrinks from 18 to 13 so that the rim keeps about the same width round the
    // corners.
    engine::Image* well = MakeRoundedPanel("Well", &slot->transform(), {0, 0}, {113, 148},
                                           Color{0.04f, 0.05f, 0.14f, 1}, Anchor::Center(), 13);
    well->SetRaycastTarget(false);
    MakeLabel("Empty", &well->transform(), std::to_string(i + 1), {0, 0}, {100, 90}, 64,
              Color{cream.r, cream.g, cream.b, 0.3f});
    // Exactly the slot's size, so a shown card hides the rim, the well and the faint number, and
    // hiding it brings the empty place back.
    engine::Image* card =
        MakeRoundedPanel("Card", &slot->transform(), {0, 0}, {125, 160},
                         palette::kColumns[static_cast<size_t>(i) % 5], Anchor::Center(), 18);
    MakeLabel("Number", &card->transform(), std::to_string(i + 1), {0, 0}, {110, 90}, 64,
              palette::kCream);
    // The first three slots keep their card and get no lock, and the controller holds no pointer
    // to them. That matches the minimum of three cards in the tutorial's text.
    if (i < 3) continue;
    // The controller's arrays start at the fourth slot: i = 3 gives k = 0 and i = 9 gives k = 6,
    // so Cards, CardsText and CardsLocks each need seven entries. Changing the number of slots or
    // of free cards changes that size too.
    const auto k = static_cast<size_t>(i - 3);
    buy->Cards[k] = &card->gameObject();
    // Opaque: the slot's faint number showed through behind "LEVEL N".
    engine::Image* lock = MakeRoundedPanel("Lock", &slot->transform(), {0, 0}, {125, 160},
                                           Color{0.03f, 0.03f, 0.08f, 1.0f}, Anchor::Center(), 18);
    MakeLabel("Level", &lock->transform(), "LEVEL", {0, 30}, {115, 40}, 26, palette::kCream);
    // Only the number under "LEVEL" is handed over, so the caption stays as it is while the level
    // can be set for each slot.
    buy->CardsText[k] =
        MakeLabel("Unlock", &lock->transform(), "4", {0, -20}, {115, 60}, 50, palette::kGold);
    buy->CardsLocks[k] = &lock->gameObject();
  }

  engine::Button* down = MakeBigButton(
      "DownButton", b, "-", {-300, -115}, {150, 150}, palette::kMagenta,
      [buy] { buy->DownButtonPressed(); }, nav, Anchor::Center(), 110);
  // The starting "3", like the cost of 1 and the total of 3 below, is a consistent set for the
  // smallest purchase: 3 cards at 1 each.
  buy->CardCountText =
      MakeLabel("CardCountText", b, "3", {0, -100}, {300, 150}, 130, palette::kCream);
  MakeLabel("CardsLabel", b, "CARDS", {0, -180}, {300, 50}, 36, palette::kCream);
  engine::Button* up = MakeBigButton(
      "UpButton", b, "+", {300, -115}, {150, 150}, palette::kMagenta,
      [buy] { buy->UpButtonPressed(); }, nav, Anchor::Center(), 110);
  buy->CardCostText =
      MakeLabel("CardCostText", b, "card cost 1", {-560, -115}, {300, 60}, 40, palette::kCream);
  MakeLabel("TotalLabel", b, "TOTAL", {560, -85}, {300, 50}, 36, palette::kCream);
  buy->TotalCostText =
      MakeLabel("TotalCostText", b, "3", {560, -145}, {300, 80}, 72, palette::kGold);
  engine::Button* start = MakeBigButton(
      "StartButton", b, "START", {0, -290}, {520, 130}, palette::kGreen,
      [buy] { buy->StartGamePressed(); }, nav, Anchor::Center(), 90);
  buy->StartButton = start;
  // MakeBigButton adds each button to nav->Buttons, so right after START is made the last index is
  // START's. A button created between the two statements would take the default focus instead.
  nav->DefaultFocus = static_cast<int>(nav->Buttons.size()) - 1;
  // Message and button share this parent, so hiding it hides both. It covers x from 290 to 710,
  // clear of START, which ends at 260, and its top at -210 lies below the total, which ends at
  // -185.
  GameObject* broke = MakeRect("NotEnoughCredits", b, {500, -285}, {420, 150});
  MakeLabel("Text", &broke->transform(), "NOT ENOUGH CREDITS", {0, 55}, {420, 40}, 30,
            palette::kRed);
  MakeBigButton(
      "GetCreditsButton", &broke->transform(), "GET CREDITS", {0, -20}, {380, 100}, palette::kTeal,
      [buy] { buy->GetCreditsPressed(); }, nav, Anchor::Center(), 40);
  buy->NotEnoughCredits = Hidden(broke);
  // Hangs on the canvas rather than the box. The pointer is kept here because the auto player
  // needs the button's object.
  engine::Button* back = MakeBackButton(c, nav, [buy] { buy->BackButtonPressed(); });

  if (auto input = AutoPlayInput()) {
    auto* bot = GameObject::Create("FrontEndAutoPlayer")->AddComponent<FrontEndAutoPlayer>();
    bot->Input = std::move(input);
    bot->BuyCards = buy;
    bot->UpButton = &up->gameObject();
    bot->DownButton = &down->gameObject();
    bot->StartButton = &start->gameObject();
    bot->BackButton = &back->gameObject();
  }
  // The options panel goes straight to the header bar; unlike the stage select's controller, this
  // one keeps no pointer to it.
  BuildHeaderBar("buycards", &BuildOptionsPanel(*canvas)->gameObject(), *canvas, nav);
}

// ---------------------------------------------------------------------------------------------
namespace {

// Holds bare pointers and copies no text, so the strings must outlive each prefab made from them.
// The string literals in the tables below last for the whole run.
struct PageText {
  const char* title;
  const char* body;
};

// The page is built by the stored function, which runs after this one has returned; that is why it
// captures the page by value. The index serves only the prefab's name, so page 0 of the short set
// and page 0 of the full set are both "TutorialPage0".
engine::Prefab TutorialPage(PageText page, int index) {
  return engine::Prefab::FromCode("TutorialPage" + std::to_string(index), [page](GameObject& root) {
    auto* rt = root.AddComponent<engine::RectTransform>();
    // The same size as the "Canvas" rect in BuildTutorialScene that is set aside for the pages.
    // Change both together.
    rt->SetSizeDelta({1200, 500});
    MakeLabel("Title", &root.transform(), page.title, {0, 170}, {1100, 100}, 72, palette::kGold);
    MakeText("Body", &root.transform(), page.body, {0, -40}, {1080, 300}, 44, palette::kCream);
  });
}

// The loop at the end of BuildTutorialScene counts these by a literal 3, so a page added here is
// not picked up until that number changes too.
const PageText kMiniPages[] = {
    {"PICK A ROOM",
     "Choose one of sixteen rooms and buy 3 or more cards with your credits. "
     "New rooms and more cards open as you level up."},
    {"DAUB THE CALLS",
     "Tap a called number on your cards: the cannon fires and the ball daubs "
     "it. Coins, chests and stars on squares are yours when daubed."},
    {"SHOUT BINGO",
     "A full row, column, diagonal or the four corners makes a bingo. Tap the "
     "card to claim it before the clock runs out."},
};

// Starts with copies of the three short pages, so an edit to their text reaches both sets. The
// table has to stay below kMiniPages, and its six entries match the literal 6 in the loop that
// builds the prefabs.
const PageText kFullPages[] = {
    kMiniPages[0],
    kMiniPages[1],
    kMiniPages[2],
    {"POWERUPS",
     "Daubing fills the powerup meter. When it is full, tap the powerup button for "
     "extra daubs, time, fire, ice and more."},
    {"BONUS LETTERS",
     "Collect all five letters B-I-N-G-O during a round to open the bonus "
     "round."},
    {"COLLECTIONS", "Rooms hide ten collection items each. Complete a room's set for a reward."},
};

}  // namespace

// Laid over a screen that is already up, so it makes no camera and no persistent objects of its
// own.
void BuildTutorialScene() {
  engine::BuildScope scope;
  GameObject* canvas = MakeScreenCanvas("TutorialCanvas", 50, false);
  engine::Transform* c = &canvas->transform();
  // The screen below still shows: the tutorial points at it.
  MakePanel("Dim", c, Vec2(0), Vec2(0), Color{0, 0, 0, 0.5f}, Anchor::Stretch());
  // With no camera of its own to sit on, the controller lives on the canvas, so it goes away
  // together with the buttons that call it.
  auto* tutorial = canvas->AddComponent<TutorialController>();
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  engine::Image* intro =
      MakeRoundedPanel("Background1", c, {0, -40}, {1300, 700}, palette::kPanelSolid);
  MakeLabel("Title", &intro->transform(), "WELCOME TO TOLLIVAR BINGO", {0, 220}, {1200, 110}, 80,
            palette::kGold);
  MakeText("Text", &intro->transform(), "A quick look at how a round works.", {0, 60}, {1100, 100},
           48, palette::kCream);
  engine::Image* page =
      MakeRoundedPanel("Background2", c, {0, -40}, {1300, 700}, palette::kPanelSolid);
  // Left empty as the parent for the page in view. On the canvas it reaches down to -40 + 60 - 250
  // = -230, and the OK button starts at -235, so a taller page area would run into the button.
  GameObject* pageCanvas = MakeRect("Canvas", &page->transform(), {0, 60}, {1200, 500});
  // The tutorial opens on the welcome panel with the page panel hidden. Both have the same place
  // and size, so only one should show at a time.
  tutorial->Background1 = &intro->gameObject();
  tutorial->Background2 = Hidden(&page->gameObject());
  tutorial->Canvas = &pageCanvas->transform();
  tutorial->StartButton = &MakeBigButton(
                               "StartButton", c, "SHOW ME", {0, -260}, {460, 140}, palette::kGreen,
                               [tutorial] { tutorial->StartPressed(); }, nav, Anchor::Center(), 64)
                               ->gameObject();
  // Overlaps SHOW ME, which covers y from -330 to -190 while this one covers -365 to -235. It
  // starts hidden so that only one of them can be pressed.
  tutorial->OkButton = Hidden(&MakeBigButton(
                                   "OkButton", c, "OK", {0, -300}, {400, 130}, palette::kGreen,
                                   [tutorial] { tutorial->OkPressed(); }, nav, Anchor::Center(), 64)
                                   ->gameObject());
  // Placed on the canvas rather than on a panel, so it stays in reach when the welcome panel gives
  // way to the pages.
  MakeBigButton(
      "ExitButton", c, "SKIP", {540, 250}, {200, 90}, palette::kSecondaryButton,
      [tutorial] { tutorial->ExitPressed(); }, nav, Anchor::Center(), 40);
  // Pointers of the first page: where the credits show, and where the bonus round starts.
  tutorial->CreditsArrow =
      Hidden(&MakeLabel("CreditsArrow", c, "^ YOUR CREDITS ARE UP HERE ^", {0, -150}, {900, 60}, 40,
                        palette::kGold, Anchor::TopCenter())
                  ->gameObject());
  tutorial->Bonus = Hidden(&MakeLabel("Bonus", c, "New players start with 60 credits", {0, -190},
                                      {900, 60}, 38, palette::kGreen)
                                ->gameObject());
  // Page order on the screen's lists is table order. Only prefabs are stored here; no page object
  // exists until one of them is instantiated.
  for (int i = 0; i < 3; ++i) tutorial->MiniPagePrefabs.push_back(TutorialPage(kMiniPages[i], i));
  for (int i = 0; i < 6; ++i) tutorial->PagePrefabs.push_back(TutorialPage(kFullPages[i], i));
}

void BuildCreditsScene() {
  engine::BuildScope scope;
  GameObject* canvas = MakeScreenCanvas("CreditsCanvas", 60, false);
  engine::Transform* c = &canvas->transform();
  MakePanel("Dim", c, Vec2(0), Vec2(0), Color{0, 0, 0, 0.85f}, Anchor::Stretch());
  // Sits on the canvas for the same reason as the tutorial's controller: this overlay has no
  // camera either.
  auto* credits = canvas->AddComponent<CreditsController>();
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  engine::Image* box = MakeRoundedPanel("Box", c, {0, -40}, {1600, 860}, palette::kPanelSolid);
  engine::Transform* b = &box->transform();
  MakeLabel("Title", b, "CREDITS", {0, 360}, {1000, 100}, 80, palette::kGold);
  MakeText("Team", b, "Tollivar Bingo: made by the Tollivar Bingo team, 2026.", {0, 285},
           {1500, 50}, 38, palette::kCream);
  // Text starts at the top of its area and grows downwards. The area ends at -20 - 260 = -280,
  // exactly where the top of the CLOSE button lies, so further lines must fit within the 520 units
  // or the size has to drop.
  MakeText(
      "Libraries", b,
      "Built with\n"
      "SDL2 (zlib licence)   OpenAL Soft (LGPL 2.1)   libepoxy (MIT)   GLM (MIT)\n"
      "stb (public domain / MIT)   nlohmann/json (MIT)   libcurl (curl licence)\n"
      "cpp-httplib (MIT)   zlib (zlib licence)   SQLite (public domain)   fmt (MIT)\n"
      "CLI11 (BSD 3-clause)   Dear ImGui (MIT)   fontconfig (MIT)   libqrencode (LGPL 2.1)\n"
      "libvorbis and libogg (BSD 3-clause)   libpq (PostgreSQL licence)   OpenSSL (Apache 2.0)\n"
      "DejaVu fonts (Bitstream Vera licence)\n"
      "Voices made with eSpeak NG (GPL 3); tests with GoogleTest and Google Benchmark.",
      {0, -20}, {1500, 520}, 34, palette::kCream, engine::TextAnchor::UpperCenter);
  MakeBigButton(
      "CloseButton", b, "CLOSE", {0, -340}, {420, 120}, palette::kMagenta,
      [credits] { credits->ClosePressed(); }, nav, Anchor::Center(), 52);
}

namespace {

// Shared layout for screens that have only a text and a way back. Controller must be a component
// type with an OnBackToMainMenu method callable without arguments. The title is used three times:
// as the heading, in the canvas name ("INBOXCanvas") and, in lower case, as the header bar's
// screen name.
template <typename Controller>
void BuildPlaceholderScreen(const char* title, const char* text) {
  CreatePersistentObjects();
  engine::BuildScope scope;
  GameObject* camera = MakeScreenCamera("Main Camera");
  auto* screen = camera->AddComponent<Controller>();
  GameObject* canvas = MakeScreenCanvas(std::string(title) + "Canvas");
  engine::Transform* c = &canvas->transform();
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  MakeLabel("Title", c, title, {0, 300}, {1200, 130}, 110, palette::kGold);
  MakeText("Text", c, text, {0, 60}, {1200, 200}, 50, palette::kCream);
  MakeBigButton(
      "BackButton", c, "BACK TO MENU", {0, -220}, {560, 150}, palette::kMagenta,
      [screen] { screen->OnBackToMainMenu(); }, nav, Anchor::Center(), 60);
  std::string name = title;
  // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
  // hence the step through unsigned char. "TEAM" becomes "team", in line with the lower-case names
  // the other screens pass.
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  BuildHeaderBar(name, &BuildOptionsPanel(*canvas)->gameObject(), *canvas, nav);
}

}  // namespace

// The template argument alone decides which controller handles BACK TO MENU; the two strings
// change only what is shown and named.
void BuildInboxScene() {
  BuildPlaceholderScreen<InboxController>("INBOX",
                                          "Gifts and messages from your friends will "
                                          "arrive here. Nothing yet!");
}

void BuildTeamScene() {
  BuildPlaceholderScreen<TeamController>("TEAM",
                                         "Team play is coming soon. Invite your friends "
                                         "and be ready!");
}

}  // namespace tb::content
