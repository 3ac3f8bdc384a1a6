// The achievements and collections screens: trophy pages and dates, the swipe rule, the
// keyboard focus, item pages with their lock and completion, buying items with coins, and the
// friend items an invite count earns.
#include "screens/HubFixture.h"

#include "catalogue/AchievementsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "screens/AchievementsController.h"
#include "screens/CollectionItemInfoController.h"
#include "screens/CollectionsController.h"
#include "screens/PageSwipe.h"

using namespace tb;
using tbtest::HubTest;

namespace {

// Stats are set up before the scene loads, and the screen's public handles are read afterwards.
// Awards start from none, since two awards in a test below make the shown count 2.
class TrophyTest : public HubTest {
 protected:
  // Looks the controller up afresh on each call and dereferences it unchecked, so the Achievements
  // scene must be loaded first.
  AchievementsController& Screen() { return *FindComponent<AchievementsController>(); }
  // Where slot `i` (0-based) is on the screen.
  engine::Vec2 SlotPixel(AchievementsController& c, int i) {
    return c.FocusSlots[static_cast<size_t>(i)]
        .Get()
        ->GetComponent<engine::RectTransform>()
        ->screenPosition();
  }
  // The pointer is borrowed and meant only for identity checks against TrophyMaterials. Null means
  // the trophy has no mesh renderer anywhere below it.
  const engine::Material* MaterialOf(engine::GameObject* trophy) {
    auto* r = trophy->GetComponentInChildren<engine::MeshRenderer>();
    return r ? r->sharedMaterial().get() : nullptr;
  }
};

TEST_F(TrophyTest, PagesOfTenNamesAndMissingPastTheCatalogue) {
  Load("Achievements");
  AchievementsController& c = Screen();
  EXPECT_EQ(c.CurrentPage(), 0);
  EXPECT_EQ(TextOf(c.TrophyText[0]), "Bingo!");
  EXPECT_EQ(TextOf(c.TrophyText[1]), "Window Shopper");
  // With ten trophies to a page, page 5 starts at achievement 50, one past the last, so each of
  // its slots must fall back to the placeholder name.
  for (int page = 5; page <= 9; ++page) {
    c.SetPage(page);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TextOf(c.TrophyText[i]), "missing") << page << " " << i;
  }
  c.SetPage(4);
  EXPECT_NE(TextOf(c.TrophyText[9]), "missing") << "achievement 49 is the catalogue's last";
}

TEST_F(TrophyTest, TotalsAndLitTrophies) {
  // The four totals all differ, so a label wired to the wrong one would fail.
  Stats().Bingos = 1234567;
  Stats().Blackouts = 321;
  Stats().MegaBlackouts = 12;
  Stats().UltraBlackouts = 3;
  // Numbers 1 and 12 fall on different pages: page 0 slot 1, and page 1 slot 2 (1 * 10 + 2).
  Stats().AwardAchievement(static_cast<eAchievement>(1));
  Stats().AwardAchievement(static_cast<eAchievement>(12));
  Load("Achievements");
  AchievementsController& c = Screen();
  EXPECT_EQ(TextOf(c.BingosAmountText), "1234567");
  EXPECT_EQ(TextOf(c.BlackoutsAmountText), "321");
  EXPECT_EQ(TextOf(c.MegaBlackoutsAmountText), "12");
  EXPECT_EQ(TextOf(c.UltraBlackoutsAmountText), "3");
  EXPECT_EQ(TextOf(c.CurrentAchievementsText), "2");
  // Material 0 is expected on an awarded trophy and material 1 on one still to be earned.
  EXPECT_EQ(MaterialOf(c.Trophies[1].Get()), c.TrophyMaterials[0].get());
  EXPECT_EQ(MaterialOf(c.Trophies[0].Get()), c.TrophyMaterials[1].get());
  // The same ten trophy objects serve each page. Slot 1 was lit for achievement 1 and now stands
  // for 11, which is not awarded, so a material left over from page 0 would show up here.
  c.SetPage(1);
  EXPECT_EQ(MaterialOf(c.Trophies[2].Get()), c.TrophyMaterials[0].get()) << "achievement 12";
  EXPECT_EQ(MaterialOf(c.Trophies[1].Get()), c.TrophyMaterials[1].get());
  EXPECT_EQ(c.PageIcons[1].Get()->sprite(), c.PageIconSprites[1]);
  EXPECT_EQ(c.PageIcons[0].Get()->sprite(), c.PageIconSprites[0]);
}

TEST_F(TrophyTest, TappingATrophyTellsItsDateOrThatItIsNotEarned) {
  Stats().AwardAchievement(static_cast<eAchievement>(3));
  const DateTime when = *DateTime::FromCivil(2026, 3, 7, 18, 5, 9, 0, DateTimeKind::Local);
  // The entries are edited in a local copy and handed back, as changing the copy alone would leave
  // the stats as they were. Only one award has been made, so back() is its entry.
  auto entries = Stats().AchievementEntries();
  entries.back().Date = when;
  Stats().SetAchievementEntries(entries);
  Load("Achievements");
  AchievementsController& c = Screen();
  // The tap is only queued here, for the next frame. It plays out while RunFrames runs, so the
  // panel can't be checked before that.
  script->Tap(engine.frameCount() + 1, SlotPixel(c, 3));
  engine.RunFrames(4);
  ASSERT_TRUE(c.InfoShowing());
  EXPECT_EQ(TextOf(c.AchievementInfoName), "Free Loader");
  EXPECT_EQ(TextOf(c.AchievementInfoName2), "Free Loader");
  EXPECT_EQ(TextOf(c.AchievementInfoDate), "Achievement won on: 2026-03-07 18:05:09");
  // The panel has to be closed before the next tap, because an open one keeps taps from the
  // trophies.
  c.CloseInfoPanel();
  script->Tap(engine.frameCount() + 1, SlotPixel(c, 7));
  engine.RunFrames(4);
  ASSERT_TRUE(c.InfoShowing());
  EXPECT_EQ(TextOf(c.AchievementInfoDate), "Achievement not yet earned");
  // A tap while the panel is up does not reach the trophies behind it.
  const std::string shown = TextOf(c.AchievementInfoName);
  // Slot 7's panel is left open for this. If the tap got through, the name would change to slot
  // 0's, "Bingo!".
  script->Tap(engine.frameCount() + 1, SlotPixel(c, 0));
  engine.RunFrames(4);
  EXPECT_EQ(TextOf(c.AchievementInfoName), shown);
}

TEST_F(TrophyTest, FindHitObjectKeepsToItsTag) {
  Load("Achievements");
  AchievementsController& c = Screen();
  // The result is empty when nothing matches, and otherwise its first member is the object hit.
  const auto hit = AchievementsController::FindHitObject(SlotPixel(c, 4), "Card");
  ASSERT_TRUE(hit);
  // Object names count from 1 and slots from 0, so slot 4 is "Trophy5".
  EXPECT_EQ(hit->first->name(), "Trophy5");
  // The pixel is the one that just hit a trophy, so here it is the tag alone that turns the hit
  // away.
  EXPECT_FALSE(AchievementsController::FindHitObject(SlotPixel(c, 4), "Touchable"));
  EXPECT_FALSE(AchievementsController::FindHitObject({5, 5}, "Card")) << "nothing in the corner";
  EXPECT_EQ(AchievementsController::SlotNumber("Trophy10"), 10);
  // A name without a usable number gives -1, which can't be mistaken for a slot.
  EXPECT_EQ(AchievementsController::SlotNumber("Trophy"), -1);
  EXPECT_EQ(AchievementsController::SlotNumber("TrophyX"), -1);
}

TEST_F(TrophyTest, TwentyPixelsPagesNineteenIsATap) {
  struct Case {
    float dx;
    int page;  // from page 1
  };
  Load("Achievements");
  AchievementsController& c = Screen();
  // Drags start in the empty space under the cabinet, where a tap finds nothing.
  const engine::Vec2 from(640, 80);
  // A drag to the right goes back and one to the left goes on. From page 1, +20 ends on page 0 and
  // -20 on page 2, while 19 either way stays put.
  for (const Case k : {Case{19, 1}, Case{-19, 1}, Case{20, 0}, Case{-20, 2}, Case{300, 0}}) {
    // The previous case may have turned the page, so each one starts again from page 1.
    c.SetPage(1);
    script->Drag(engine.frameCount() + 1, from, from + engine::Vec2(k.dx, 0), 4);
    engine.RunFrames(7);
    EXPECT_EQ(c.CurrentPage(), k.page) << k.dx;
    EXPECT_FALSE(c.InfoShowing());
  }
  c.SetPage(9);
  script->Drag(engine.frameCount() + 1, from, from + engine::Vec2(-200, 0), 4);
  engine.RunFrames(7);
  EXPECT_EQ(c.CurrentPage(), 9) << "no page after the last";
  // The limit itself belongs to paging: 19.99 is still a tap, and exactly 20 in either direction
  // is not.
  EXPECT_EQ(PageSwipe::Classify(19.99f), PageSwipe::eGesture::Tap);
  EXPECT_EQ(PageSwipe::Classify(-20.0f), PageSwipe::eGesture::PageOn);
}

TEST_F(TrophyTest, KeyboardMovesTheFocusAcrossPagesAndOpensTheTrophy) {
  Load("Achievements");
  AchievementsController& c = Screen();
  // Each key gets three frames to itself, so its effect is in place before the next key is queued.
  auto key = [&](engine::Key k) {
    script->Key(engine.frameCount() + 1, k);
    engine.RunFrames(3);
  };
  // The marker is reparented under the focused slot, so its parent tells where the focus is.
  EXPECT_EQ(c.FocusMarker.Get()->transform().parent(), &c.FocusSlots[0].Get()->transform());
  // The slots form rows of five, so Down adds 5 to the slot number: 0 becomes 5.
  key(engine::Key::Down);
  EXPECT_EQ(c.FocusMarker.Get()->transform().parent(), &c.FocusSlots[5].Get()->transform());
  // Four presses go from slot 5 to slot 9, and the fifth runs off the page and lands on slot 0 of
  // the next.
  for (int i = 0; i < 5; ++i) key(engine::Key::Right);
  EXPECT_EQ(c.CurrentPage(), 1) << "right past the last slot turns the page";
  EXPECT_EQ(c.FocusMarker.Get()->transform().parent(), &c.FocusSlots[0].Get()->transform());
  // Slot 0 of page 1 is achievement 1 * 10 + 0 = 10.
  key(engine::Key::Return);
  ASSERT_TRUE(c.InfoShowing());
  EXPECT_EQ(TextOf(c.AchievementInfoName),
            AchievementsManager::GetAchievement(static_cast<eAchievement>(10))->Name);
  // Escape undoes one layer at a time: the first press closes the panel, and only the second
  // leaves for the main menu.
  key(engine::Key::Escape);
  EXPECT_FALSE(c.InfoShowing());
  key(engine::Key::Escape);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "MainMenu");
}

class CollectionTest : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    // The page is a static that outlives both scene and test. Without this reset, a test could
    // start on the page an earlier one left behind.
    CollectionsController::_CurrentPage = 0;
  }
  CollectionsController& Screen() { return *FindComponent<CollectionsController>(); }
  CollectionItemInfoController& Panel() { return *Screen().ItemInfoPanel.Get(); }
  engine::Vec2 SlotPixel(int i) {
    return Screen()
        .FocusSlots[static_cast<size_t>(i)]
        .Get()
        ->GetComponent<engine::RectTransform>()
        ->screenPosition();
  }
  // The slot is one on the current page. Any open item panel should be closed first, as it covers
  // items behind it.
  void Tap(int slot) {
    script->Tap(engine.frameCount() + 1, SlotPixel(slot));
    engine.RunFrames(4);
  }
  // Judges the holder by its first child other than the backing. An empty holder or a model
  // without a renderer also gives false, so false alone does not prove that an item is shown in
  // colour.
  static bool Dark(engine::GameObject* holder, const engine::Material* dark) {
    for (engine::Transform* t : holder->transform().children()) {
      if (t->gameObject().name() == "Backing") continue;
      auto* r = t->gameObject().GetComponentInChildren<engine::MeshRenderer>();
      return r && r->sharedMaterial().get() == dark;
    }
    return false;
  }
  // A model already marked for destruction can still hang under its holder, so it is left out of
  // the count.
  static int Models(engine::GameObject* holder) {
    int n = 0;
    for (engine::Transform* t : holder->transform().children())
      n += t->gameObject().name() != "Backing" && !t->gameObject().IsDestroying();
    return n;
  }
};

TEST_F(CollectionTest, APageShowsItsRoomsItemsOwnedInColourMissingDark) {
  Stats().IncreaseOwnedCollectionItem(eCollectionItem::BeachBall, 1);  // Sunny Day, position 2
  Load("Collections");
  CollectionsController& c = Screen();
  const engine::Material* dark = c.DarkMaterial.get();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Models(c.Holders[i].Get()), 1) << i;
    EXPECT_EQ(Dark(c.Holders[i].Get(), dark), i != 2) << i;
  }
  EXPECT_EQ(TextOf(c.CollectionSetName), "Sunshine collection");
  EXPECT_EQ(TextOf(c.CollectedItemsInSet), "1");
  EXPECT_EQ(TextOf(c.RewardCredits), "20");
  EXPECT_EQ(TextOf(c.RewardStandards), "20");
  EXPECT_EQ(TextOf(c.RewardElites), "2");
  // Sixteen sets of ten items make the 160 below.
  EXPECT_EQ(TextOf(c.TotalSets), "16");
  EXPECT_EQ(TextOf(c.TotalItems), "160");
  EXPECT_EQ(TextOf(c.ItemsCollected), "1");
  EXPECT_FALSE(Shown(c.Lock));
  EXPECT_TRUE(Shown(c.NotCompletedBits));
  EXPECT_FALSE(Shown(c.CompletedBits));
}

TEST_F(CollectionTest, ClosingThePanelIsNotAlsoATapOnTheItemBehindIt) {
  Load("Collections");
  Tap(0);
  ASSERT_TRUE(Panel().Showing());
  engine::Transform* close = FindDeep(Panel().transform(), "CloseButton");
  ASSERT_NE(close, nullptr);
  const engine::Vec2 at =
      close->gameObject().GetComponent<engine::RectTransform>()->screenPosition();
  // Without an item under the button this test would pass while proving nothing.
  ASSERT_TRUE(AchievementsController::FindHitObject(at, "Touchable")) << "an item lies behind";
  // Pressed and released within one frame, as a quick click can be.
  script->Tap(engine.frameCount() + 1, at, 0);
  engine.RunFrames(3);
  // Had the same click also reached the item, the panel would be open again by now.
  EXPECT_FALSE(Panel().Showing());
}

TEST_F(CollectionTest, ALockedRoomShowsItsLockAndTheLockedItemPanel) {
  Load("Collections");
  CollectionsController& c = Screen();
  c.SetPage(3);  // Olympus opens at level 4
  EXPECT_TRUE(Shown(c.Lock));
  EXPECT_EQ(TextOf(c.LockText), "level 4 unlocks");
  EXPECT_EQ(TextOf(c.CollectionSetName), "Mythic collection");
  Tap(0);
  ASSERT_TRUE(Panel().Showing());
  // Items are numbered through the pages, ten to each: page 3, slot 0 is 3 * 10 + 0 = 30.
  EXPECT_EQ(c.SelectedItem(), 30);
  EXPECT_TRUE(Shown(Panel().Locked));
  EXPECT_FALSE(Shown(Panel().BuyButton));
  c.CloseInfoPanel();
  Stats().Level = 4;
  // Setting the page it is already on still refreshes it, which is how the new level reaches the
  // lock.
  c.SetPage(3);
  EXPECT_FALSE(Shown(c.Lock));
  // Set directly, so that the visit to another scene tests only whether a new controller starts
  // from the static.
  CollectionsController::_CurrentPage = 3;
  Load("Achievements");
  Load("Collections");
  EXPECT_EQ(Screen().CurrentPage(), 3) << "the page is kept across visits";
}

TEST_F(CollectionTest, AFullRoomShowsItsCompletedBits) {
  for (const auto& item : CollectionItemsManager::GetCollectionItemsInSet(eRoom::AvalanceClub))
    Stats().IncreaseOwnedCollectionItem(item.Item, 1);
  Stats().Level = 2;
  Load("Collections");
  CollectionsController& c = Screen();
  // A room's page is its enum value, and the room filled above is page 1.
  c.SetPage(1);
  EXPECT_EQ(TextOf(c.CollectedItemsInSet), "10");
  EXPECT_TRUE(Shown(c.CompletedBits));
  EXPECT_FALSE(Shown(c.NotCompletedBits));
  EXPECT_EQ(TextOf(c.SetsComplete), "1");
}

TEST_F(CollectionTest, TheItemPanelTellsHowEachItemIsFound) {
  struct Case {
    int slot;  // Sunny Day
    const char* status;
  };
  Stats().IncreaseOwnedCollectionItem(eCollectionItem::Umbrella, 1);
  Load("Collections");
  CollectionItemInfoController& p = Panel();
  // The table points at the panel's own handles, so each status can be checked by name after every
  // tap.
  const std::pair<const char*, engine::Handle<engine::GameObject>*> statuses[] = {
      {"owned", &p.Owned},        {"buy", &p.BuyButton},   {"bonus", &p.BonusRound},
      {"shadow", &p.ShadowCards}, {"chest", &p.ChestOnly}, {"invite", &p.InviteFriends},
      {"locked", &p.Locked}};
  // Flip Flops (bonus round), Sand Pail (3000 coins), Umbrella (owned), Roller Blades (chest).
  for (const Case k : {Case{0, "bonus"}, Case{1, "buy"}, Case{3, "owned"}, Case{6, "chest"}}) {
    Tap(k.slot);
    ASSERT_TRUE(p.Showing()) << k.slot;
    // All seven are checked for each item, not just the expected one, so two statuses showing at
    // once would fail.
    for (const auto& [name, handle] : statuses)
      EXPECT_EQ(Shown(*handle), std::string(name) == k.status) << k.slot << " " << name;
    EXPECT_NE(p.ShownModel(), nullptr) << "the item turns in the panel";
    Screen().CloseInfoPanel();
  }
}

TEST_F(CollectionTest, BuyingWithEnoughCoinsAndWithTooFew) {
  // One coin short of the price, the closest miss there is.
  Stats().Coins = 2999;
  Load("Collections");
  Tap(1);  // Sand Pail & Shovel, 3000 coins
  CollectionItemInfoController& p = Panel();
  ASSERT_TRUE(Shown(p.BuyButton));
  EXPECT_EQ(TextOf(p.CreditsText), "3000");
  auto* button = p.BuyButton.Get()->GetComponent<engine::Button>();
  EXPECT_FALSE(button->interactable());
  // This goes round the disabled button, so BuyItem has to check the coins itself.
  p.BuyItem();  // a press that gets through
  EXPECT_EQ(Stats().Coins, 2999);
  // An item never owned counts as -1, not 0, so code that asks about ownership should test for
  // more than 0.
  EXPECT_EQ(Stats().GetOwnedCollectionItemCount(eCollectionItem::SandPailShovel), -1);
  Screen().CloseInfoPanel();
  // The panel is closed and opened again so that it shows the item with the new balance. It is the
  // same panel object, so the button pointer from above still serves.
  Stats().Coins = 3000;
  Tap(1);
  ASSERT_TRUE(button->interactable());
  // Going through onClick also tests that the button is wired to the purchase. Having exactly the
  // price is enough: 3000 - 3000 leaves 0.
  button->onClick.Invoke();
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Coins, 0);
  EXPECT_EQ(Stats().GetOwnedCollectionItemCount(eCollectionItem::SandPailShovel), 1);
  EXPECT_TRUE(Shown(p.Owned));
  EXPECT_FALSE(Dark(Screen().Holders[1].Get(), Screen().DarkMaterial.get()));
  const GameData saved = Saved();
  EXPECT_EQ(saved.Stats.Coins, 0);
  EXPECT_EQ(saved.Stats.GetOwnedCollectionItemCount(eCollectionItem::SandPailShovel), 1);
}

TEST_F(CollectionTest, BuyingTheLastMissingItemPaysTheSetRewardFirst) {
  const auto set = CollectionItemsManager::GetCollectionItemsInSet(eRoom::SunnyDay);
  for (const auto& item : set)
    if (item.Item != eCollectionItem::Sunglasses) Stats().IncreaseOwnedCollectionItem(item.Item, 1);
  Stats().Coins = 500;  // Sunglasses cost 500
  Stats().Credits = 10;
  Stats().TotalCredits = 100;
  // The counts before the purchase serve as a baseline, so the test doesn't depend on how many
  // power-ups the player starts with.
  const int basic = Stats().CountOwnedPowerups(ePowerupType::Basic);
  const int elite = Stats().CountOwnedPowerups(ePowerupType::Elite);
  Load("Collections");
  Tap(9);
  Panel().BuyItem();
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Coins, 0);
  // 10 + the set's 20 credits + the "Sunshine Collection" achievement's 50.
  EXPECT_EQ(Stats().Credits, 80);
  // The total rises by the same 70 as the balance: 100 + 20 + 50.
  EXPECT_EQ(Stats().TotalCredits, 170);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Basic), basic + 20);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Elite), elite + 2);
  EXPECT_TRUE(Stats().IsCollectionItemSetComplete(eRoom::SunnyDay));
  EXPECT_TRUE(Shown(Screen().CompletedBits)) << "the set's trophy shows at once";
  EXPECT_EQ(Saved().Stats.Credits, 80);
}

TEST_F(CollectionTest, CompletingASetAwardsItsAchievementAtOnceAndOnlyOnce) {
  // Sunny Day completed by buying its last item, then another room by its friend item.
  const auto sunny = CollectionItemsManager::GetCollectionItemsInSet(eRoom::SunnyDay);
  for (const auto& item : sunny)
    if (item.Item != eCollectionItem::Sunglasses) Stats().IncreaseOwnedCollectionItem(item.Item, 1);
  Stats().Coins = 500;
  Stats().Credits = 0;
  Load("Collections");
  Tap(9);
  // Nine items of ten are owned at this point, and that must not be enough.
  EXPECT_FALSE(Stats().IsAchievementAwarded(eAchievement::SunshineCollection));
  Panel().BuyItem();
  engine.RunFrames(1);
  EXPECT_TRUE(Stats().IsAchievementAwarded(eAchievement::SunshineCollection));
  EXPECT_TRUE(Saved().Stats.IsAchievementAwarded(eAchievement::SunshineCollection));
  EXPECT_EQ(Stats().GetAwardedAchievementsCount(), 1);
  const int credits = Stats().Credits;
  // Nothing more to award: the achievement is paid once.
  EXPECT_TRUE(AchievementsManager::AwardCompletedCollectionSets(Stats()).empty());
  EXPECT_EQ(Stats().Credits, credits);

  const eCollectionItem friendItem = CollectionItemsManager::GetFriendCollectionItem(0);
  const eRoom room = CollectionItemsManager::GetCollectionItemRoom(friendItem);
  // Sunny Day is complete by now, so a friend item from that room could not complete a second set.
  ASSERT_NE(room, eRoom::SunnyDay);
  for (const auto& item : CollectionItemsManager::GetCollectionItemsInSet(room))
    if (item.Item != friendItem) Stats().IncreaseOwnedCollectionItem(item.Item, 1);
  // No purchase is involved here: an item given directly must also lead to the set's achievement.
  Screen().AwardCollectionItem(friendItem);
  ASSERT_TRUE(Stats().IsCollectionItemSetComplete(room));
  EXPECT_EQ(Stats().GetAwardedAchievementsCount(), 2);
  EXPECT_EQ(Saved().Stats.GetAwardedAchievementsCount(), 2);
}

TEST_F(CollectionTest, FriendItemsFromAnInviteCount) {
  Load("Collections");
  CollectionsController& c = Screen();
  struct Case {
    int invites;
    int earned;  // friend items owned afterwards
  };
  // Every three invites earn one friend item, so 4 gives 1 and 18 gives all 6. The counts are
  // running totals and items stay owned between rounds, so the cases must ascend, and going from 3
  // to 4 must add nothing.
  for (const Case k : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{4, 1}, Case{6, 2}, Case{18, 6}}) {
    c.AwardFriendItems(k.invites);
    int owned = 0;
    for (int i = 0; i < 6; ++i)
      owned += Stats().GetOwnedCollectionItemCount(
                   CollectionItemsManager::GetFriendCollectionItem(i)) > 0;
    EXPECT_EQ(owned, k.earned) << k.invites;
  }
  EXPECT_EQ(
      Saved().Stats.GetOwnedCollectionItemCount(CollectionItemsManager::GetFriendCollectionItem(5)),
      1);
  EXPECT_FALSE(c.AwardCollectionItem(CollectionItemsManager::GetFriendCollectionItem(0)))
      << "an owned item is not awarded again";
  EXPECT_EQ(Stats().GetOwnedCollectionItemCount(CollectionItemsManager::GetFriendCollectionItem(0)),
            1);
}

TEST_F(CollectionTest, InviteChecksForTheSecondFriendItem) {
  // The arguments are the friend item's index and the invite count. Each item takes three invites,
  // so the second has 4 - 3 = 1 check. The result stays within 0 to 3: the first item stops at 3,
  // and the third, at 4 - 6, shows 0.
  EXPECT_EQ(CollectionItemInfoController::InviteChecksShown(1, 4), 1);
  EXPECT_EQ(CollectionItemInfoController::InviteChecksShown(0, 4), 3);
  EXPECT_EQ(CollectionItemInfoController::InviteChecksShown(2, 4), 0);
  EXPECT_EQ(CollectionItemInfoController::InviteChecksShown(1, -1), 0);
  // In the panel: the Oswent Emerald is the second friend item.
  Stats().TotalInvites = 4;
  // A high level keeps the item's room unlocked, as a locked room's item would show the locked
  // panel instead.
  Stats().Level = 30;
  Load("Collections");
  const eCollectionItem emerald = CollectionItemsManager::GetFriendCollectionItem(1);
  const int room = static_cast<int>(CollectionItemsManager::GetCollectionItemRoom(emerald));
  Screen().SetPage(room);
  // Ten items to a room make the remainder the slot on the room's page.
  const int slot = static_cast<int>(emerald) % 10;
  Tap(slot);
  CollectionItemInfoController& p = Panel();
  ASSERT_TRUE(Shown(p.InviteFriends));
  int checks = 0;
  for (const auto& c : p.InviteChecks) checks += Shown(c);
  EXPECT_EQ(checks, 1);
}

TEST_F(CollectionTest, NotLoggedInTheInviteCountIsNotAsked) {
  Stats().TotalInvites = 5;
  // The scene is loaded by hand, not through Load, so that the log capture can be opened between
  // building the scene and starting the screen.
  engine::SceneManager::LoadScene("Collections");
  engine.RunFrames(1);  // built; the screen starts on the next frame
  // Opened after the persistent objects are made: the debug panel's log sink chains to
  // whatever sink is open when it wakes.
  engine::ScopedLogCapture log;
  engine.RunFrames(5);
  ASSERT_NE(FindComponent<CollectionsController>(), nullptr);
  EXPECT_FALSE(log.Contains(">>>> Total invites"));
  // The stored count must come through unchanged, not be replaced by zero or an error value.
  EXPECT_EQ(Stats().TotalInvites, 5);
}

}  // namespace
