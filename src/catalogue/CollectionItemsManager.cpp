/*
 * Holds the fixed catalogue of collection items and of the set each room's items form, and pays
 * the reward for a set. Three tables are built on first use and then only read: items, sets and
 * friend items. Item lookups walk the item table, room queries first cut out that room's block of
 * rows, and set lookups index the set table by room number, so row order matters in both. The
 * pointers, spans and references handed out lead into these tables. Player state is touched in one
 * place, the set reward, which changes the stats the caller passes in.
 */
#include "catalogue/CollectionItemsManager.h"

#include <string>

#include "catalogue/PowerupsManager.h"
#include "catalogue/Saturating.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace tb {
namespace {

// Guards the set table, where the room's number becomes a vector index. Both ends matter: a
// negative value would turn into a huge index once cast to size_t, and MaxRooms itself is the end
// marker and not a room. The item queries don't call this, because they compare rooms and simply
// find no rows for a bad one.
bool IsRoom(eRoom room) { return ToInt(room) >= 0 && room < eRoom::MaxRooms; }

// Row order carries meaning. GetCollectionItemsInSet takes the first unbroken run of rows with the
// wanted room, so a row placed among another room's rows would be lost to the queries by room,
// although GetCollectionItem would still find it. The enumerator is no guide to the shown name:
// Statue is shown as "Obelisk" and KeyboardCat as "Stoner Cat". JetPack in AvalanceClub and
// Jetpack in SpaceCasinoB1 are two separate items. How an item is found and whether it has a price
// are independent: WingedSandals is a FriendInvite item and costs 8000.
std::vector<CollectionItemsManager::CollectionItemInfo> BuildItems() {
  using M = eItemAcquisitionMethod;
  // Item, room, price in coins (0: not for sale), how it is found, name, bundle model (empty:
  // built in), description. Position 0 of a room is its bonus-round item, 1-4 shadow-card items,
  // 5-9 chest items, except the friend-invite ones.
  return {
      // SunnyDay
      {eCollectionItem::FlipFlops, eRoom::SunnyDay, 0, M::BonusRound, "Flip Flops", "",
       "The official footwear of doing absolutely nothing. Slap, slap, slap, all the way to the "
       "snack bar."},
      {eCollectionItem::SandPailShovel, eRoom::SunnyDay, 3000, M::ShadowCard, "Sand Pail & Shovel",
       "", "Hey kid, all the pieces are there, make something with that."},
      {eCollectionItem::BeachBall, eRoom::SunnyDay, 2500, M::ShadowCard, "Beach Ball", "",
       "Bounce it, bump it, spike it over the net. Then watch the sea breeze carry it halfway to "
       "the horizon."},
      {eCollectionItem::Umbrella, eRoom::SunnyDay, 0, M::ShadowCard, "Umbrella", "",
       "Your own portable patch of shade. Plant it deep, or it goes cartwheeling down the beach "
       "without you."},
      {eCollectionItem::Lemonade, eRoom::SunnyDay, 2000, M::ShadowCard, "Lemonade", "",
       "Freshly squeezed, extra ice, just sweet enough. Fifty cents a cup, and worth every penny."},
      {eCollectionItem::Bicycle, eRoom::SunnyDay, 1000, M::Chest, "Bicycle", "",
       "Two wheels, one bell and a basket for your towel. Ring-ring, coming through the "
       "boardwalk!"},
      {eCollectionItem::RollerBlades, eRoom::SunnyDay, 0, M::Chest, "Roller Blades", "",
       "Eight wheels of pure seaside speed. Knee pads sold separately, and strongly recommended."},
      {eCollectionItem::Skateboard, eRoom::SunnyDay, 800, M::Chest, "Skateboard", "",
       "Cruise the pavement in style, on your official Tollivar Bingo board!"},
      {eCollectionItem::Volleyball, eRoom::SunnyDay, 600, M::Chest, "Volleyball", "",
       "Bump, set, spike! Sand in your shoes is the price of glory."},
      {eCollectionItem::Sunglasses, eRoom::SunnyDay, 500, M::Chest, "Sunglasses", "",
       "Mirror lenses, maximum cool. The sun can't see you, and neither can anyone who wants you "
       "to help carry the cooler."},
      // AvalanceClub
      {eCollectionItem::GlideSuit, eRoom::AvalanceClub, 0, M::BonusRound, "Glide Suit", "",
       "Spread your arms and the mountain does the rest. Please steer around the lodge."},
      {eCollectionItem::Skiis, eRoom::AvalanceClub, 5000, M::ShadowCard, "Skiis", "",
       "Waxed, tuned and ready for the double black diamond. The bunny slope is for bunnies."},
      {eCollectionItem::Snowboard, eRoom::AvalanceClub, 4000, M::ShadowCard, "Snowboard", "",
       "Strap in, lean back and carve some fresh powder. Goofy or regular, the snow doesn't "
       "judge."},
      {eCollectionItem::JetPack, eRoom::AvalanceClub, 0, M::ShadowCard, "Jet Pack", "",
       "Why ride the lift when you can fly to the summit? Mind the pine trees on the way up."},
      {eCollectionItem::AirLift, eRoom::AvalanceClub, 3600, M::ShadowCard, "Air Lift", "",
       "The slow, swinging ride to the top, with the best view on the mountain. Try not to drop "
       "your glove."},
      {eCollectionItem::RocketFXSnowboard, eRoom::AvalanceClub, 3200, M::Chest,
       "Rocket FX Snowboard", "",
       "A snowboard with a rocket strapped to the back. The ski patrol has questions."},
      {eCollectionItem::RocketFXSkiis, eRoom::AvalanceClub, 0, M::Chest, "Rocket FX Skiis", "",
       "Twin thrusters, zero brakes. Downhill has never been this fast, or this loud."},
      {eCollectionItem::HotSpringBath, eRoom::AvalanceClub, 1400, M::Chest, "Hot Spring Bath", "",
       "Steaming water, snow on the rocks, and nowhere to be. Your frozen toes will thank you."},
      {eCollectionItem::IceBar, eRoom::AvalanceClub, 1500, M::Chest, "Ice Bar", "",
       "The bar, the stools and even the glasses are carved from ice. Drinks come pre-chilled."},
      {eCollectionItem::GPSTracker, eRoom::AvalanceClub, 750, M::Chest, "GPS Tracker", "",
       "Never lose your way off-piste again. It also tells everyone exactly where you wiped out."},
      // PharaohsTomb
      {eCollectionItem::Sarcophagus, eRoom::PharaohsTomb, 0, M::BonusRound, "Sarcophagus", "",
       "The pharaoh's final bed, painted in gold and lapis. Knock first. Seriously, knock first."},
      {eCollectionItem::Statue, eRoom::PharaohsTomb, 9000, M::ShadowCard, "Obelisk", "",
       "A granite needle pointing straight at the sun god. Carved from a single stone, moved by "
       "who knows how many people."},
      {eCollectionItem::Chariot, eRoom::PharaohsTomb, 8000, M::ShadowCard, "Chariot", "",
       "Two wheels, two horses and a pharaoh who refuses to slow down on the corners."},
      {eCollectionItem::Sphinx, eRoom::PharaohsTomb, 0, M::ShadowCard, "Sphinx", "",
       "What the heck is it? Seriously. Im asking."},
      {eCollectionItem::Mummy, eRoom::PharaohsTomb, 0, M::ShadowCard, "Mummy", "",
       "Wrapped up tight for eternity, and a little grumpy about being woken. Those bandages are "
       "not for borrowing."},
      {eCollectionItem::JeweledScarab, eRoom::PharaohsTomb, 6000, M::Chest, "Jeweled Scarab", "",
       "A sacred beetle covered in gems, said to roll the sun across the sky each morning."},
      {eCollectionItem::Pyramid, eRoom::PharaohsTomb, 0, M::Chest, "Pyramid", "",
       "Two million stone blocks stacked into a tomb. The ultimate pointy retirement home."},
      {eCollectionItem::Crook, eRoom::PharaohsTomb, 4000, M::Chest, "Crook", "",
       "The shepherd's staff of kings. Perfect for guiding the kingdom, or for grabbing snacks off "
       "a high shelf."},
      {eCollectionItem::Flail, eRoom::PharaohsTomb, 3000, M::Chest, "Flail", "",
       "The pharaoh's royal flail, a symbol of might. Mostly waved around at important "
       "ceremonies."},
      {eCollectionItem::BirdGlider, eRoom::PharaohsTomb, 5000, M::Chest, "Bird Glider", "",
       "A little wooden bird that glides like it remembers how to fly. Some say the ancients knew "
       "a thing or two about wings."},
      // Olympus
      {eCollectionItem::MirroredAegis, eRoom::Olympus, 0, M::BonusRound, "Mirrored Aegis",
       "03B_Col_Aegis",
       "Athena's shield, polished bright enough to turn a gorgon's stare back on herself. Don't "
       "admire your reflection too long."},
      {eCollectionItem::ApollosLyre, eRoom::Olympus, 12000, M::ShadowCard, "Apollo's Lyre",
       "03B_Col_Lyre", "Apollo's golden lyre plays itself at sunrise. Even the Muses hum along."},
      {eCollectionItem::PandorasBox, eRoom::Olympus, 0, M::ShadowCard, "Pandora's Box",
       "03B_Col_PandorasBox",
       "Whatever you do, do not open it. Okay, maybe just a peek. No! Close it!"},
      {eCollectionItem::GoldenFleece, eRoom::Olympus, 11000, M::ShadowCard, "Golden Fleece",
       "03B_Col_Fleece",
       "The wool of a flying golden ram, stolen by Jason and his Argonauts. Extremely warm, "
       "extremely shiny."},
      {eCollectionItem::HadesHelmofDarkness, eRoom::Olympus, 0, M::ShadowCard,
       "Hades' Helm of Darkness", "03B_Col_Helm",
       "Put it on and vanish from sight. Hades only lends it out on very special occasions."},
      {eCollectionItem::SwordofDamocles, eRoom::Olympus, 10000, M::Chest, "Sword of Damocles",
       "03B_Col_Sword",
       "A sword hanging by a single horsehair over a king's head. Comfortable throne, "
       "uncomfortable ceiling."},
      {eCollectionItem::HephaistosHammer, eRoom::Olympus, 9000, M::Chest, "Hephaistos' Hammer",
       "03B_Col_Hammer",
       "Forged on the anvil of the gods, it made thunderbolts and armour for all of Olympus."},
      {eCollectionItem::PoseidonTrident, eRoom::Olympus, 0, M::Chest, "Poseidon's Trident",
       "03B_Col_Trident",
       "Three prongs to stir the seas and shake the earth. Poseidon wants it back before the next "
       "tide."},
      {eCollectionItem::WingedSandals, eRoom::Olympus, 8000, M::FriendInvite, "Winged Sandals",
       "03B_Col_Sandals",
       "Hermes' own sandals, with wings that flutter at the ankles. Deliveries anywhere on Olympus "
       "before lunch."},
      {eCollectionItem::BoltsofZeus, eRoom::Olympus, 0, M::FriendInvite, "Bolts of Zeus",
       "03B_Col_Bolts",
       "Hand-forged thunderbolts straight from the king of the gods. Handle with rubber gloves."},
      // KnightsOfTheRound
      {eCollectionItem::SwordintheStone, eRoom::KnightsOfTheRound, 0, M::BonusRound,
       "Sword in the Stone", "",
       "Only the true king can pull it free. Everyone else just pulls a muscle."},
      {eCollectionItem::LadyintheLake, eRoom::KnightsOfTheRound, 12000, M::ShadowCard,
       "Lancelot's Spear", "",
       "The spear of Lancelot, bravest knight of Camelot. It has never lost a joust, or a polish."},
      {eCollectionItem::ArthursCrown, eRoom::KnightsOfTheRound, 0, M::ShadowCard, "Arthur's Crown",
       "",
       "The golden crown of Camelot's king. Heavy is the head that wears it, and heavy is the "
       "crown."},
      {eCollectionItem::TheRoundTable, eRoom::KnightsOfTheRound, 11000, M::ShadowCard,
       "The Round Table", "",
       "No head of the table, no arguments about seats. Just a lot of knights and one very large "
       "table."},
      {eCollectionItem::CrystalBall, eRoom::KnightsOfTheRound, 0, M::ShadowCard, "Crystal Ball", "",
       "Merlin's crystal ball shows the future. Today it says: one more round of bingo."},
      {eCollectionItem::CastleGate, eRoom::KnightsOfTheRound, 10000, M::Chest, "Castle Gate", "",
       "Solid oak, iron bands and a drawbridge that creaks every time. Friends welcome, dragons "
       "not so much."},
      {eCollectionItem::Throne, eRoom::KnightsOfTheRound, 9000, M::Chest, "Throne", "",
       "The seat of the king of Camelot, carved with lions and dragons. Cushion not included."},
      {eCollectionItem::KnightsArmor, eRoom::KnightsOfTheRound, 0, M::Chest, "Knight's Armor", "",
       "Polished plate from helmet to boots. Clanks a bit on the stairs."},
      {eCollectionItem::KnightsSheild, eRoom::KnightsOfTheRound, 8000, M::Chest, "Knight's Sheild",
       "", "Dented by a hundred lances and still standing. Every scratch tells a story."},
      {eCollectionItem::TheBlackKnight, eRoom::KnightsOfTheRound, 7000, M::Chest,
       "The Black Knight", "", "None shall pass! Well, maybe you can, if you win enough bingos."},
      // WaterGarden
      {eCollectionItem::Lotus, eRoom::WaterGarden, 0, M::BonusRound, "Lotus", "04B_Col_Lotus",
       "The sacred lotus rises clean and bright from the muddiest pond. A flower with a lesson in "
       "it."},
      {eCollectionItem::LouisianaIris, eRoom::WaterGarden, 12000, M::ShadowCard, "Louisiana Iris",
       "04B_Col_LouisianaIris",
       "A wild iris of the southern bayous, in purples and blues that would make a painter "
       "jealous."},
      {eCollectionItem::SwampLily, eRoom::WaterGarden, 0, M::ShadowCard, "Swamp Lily",
       "04B_Col_SwampLily",
       "It loves wet feet and warm summer nights, and fills the swamp with a sweet perfume."},
      {eCollectionItem::RainLily, eRoom::WaterGarden, 11000, M::ShadowCard, "Rain Lily",
       "04B_Col_RainLily",
       "It bursts into bloom the moment the first rain falls. The garden's own weather forecast."},
      {eCollectionItem::JapanesePrimrose, eRoom::WaterGarden, 0, M::ShadowCard, "Japanese Primrose",
       "04B_Col_Primrose",
       "Tiered rings of pink blossoms along the stream bank. It never wants to be out of the water "
       "for long."},
      {eCollectionItem::PerennialHibiscus, eRoom::WaterGarden, 10000, M::Chest,
       "Perennial Hibiscus", "04B_Col_Hibiscus",
       "Dinner-plate sized blooms that come back every summer, bigger and bolder."},
      {eCollectionItem::CardinalFlower, eRoom::WaterGarden, 9000, M::Chest, "Cardinal Flower",
       "04B_Col_Cardinal",
       "A flash of scarlet at the water's edge, and the hummingbirds' favourite stop."},
      {eCollectionItem::JapaneseIris, eRoom::WaterGarden, 8000, M::Chest, "Japanese Iris",
       "04B_Col_JapaneseIris",
       "Flat, broad petals like painted silk, floating over the pond in early summer."},
      {eCollectionItem::Taro, eRoom::WaterGarden, 7000, M::Chest, "Taro", "04B_Col_Taro",
       "Elephant-ear leaves as big as umbrellas. The frogs use them when it rains."},
      {eCollectionItem::WaterLily, eRoom::WaterGarden, 0, M::FriendInvite, "Water Lily",
       "04B_Col_WaterLily",
       "Floating peacefully on the still pond, opening at dawn and closing at dusk. The queen of "
       "the water garden."},
      // BuccaneersBay
      {eCollectionItem::Musket, eRoom::BuccaneersBay, 0, M::BonusRound, "Musket", "04C_Col_Musket",
       "Powder, ball and a long wait. A pirate's musket is loud, slow and mostly for show."},
      {eCollectionItem::Eyepatch, eRoom::BuccaneersBay, 15000, M::ShadowCard, "Eyepatch",
       "04C_Col_Eyepatch",
       "Worn for style, or for looking into the dark hold below deck. The captain won't say "
       "which."},
      {eCollectionItem::Flag, eRoom::BuccaneersBay, 0, M::ShadowCard, "Flag", "04C_Col_Flag",
       "The skull and crossbones! Run it up the mast and every merchant ship suddenly remembers "
       "urgent business elsewhere."},
      {eCollectionItem::TreasureMap, eRoom::BuccaneersBay, 14000, M::ShadowCard, "Treasure Map",
       "04C_Col_Map",
       "X marks the spot. Ten paces from the palm tree, then dig until you hit gold, or bedrock."},
      {eCollectionItem::PegLeg, eRoom::BuccaneersBay, 0, M::ShadowCard, "Peg Leg", "04C_Col_PegLeg",
       "Carved from the finest driftwood. It makes a lovely thump on the deck at midnight."},
      {eCollectionItem::Cutlass, eRoom::BuccaneersBay, 13000, M::Chest, "Cutlass",
       "04C_Col_Cutlass",
       "The short, curved blade of every buccaneer. Perfect for boarding, and for slicing the "
       "captain's cake."},
      {eCollectionItem::Dagger, eRoom::BuccaneersBay, 12000, M::Chest, "Dagger", "04C_Col_Dagger",
       "Small, sharp and hidden in a boot. Every good pirate carries a spare."},
      {eCollectionItem::PirateShip, eRoom::BuccaneersBay, 11000, M::Chest, "PirateShip",
       "04C_Col_Ship",
       "Three masts, twenty cannon and a crew of scoundrels. She's the fastest ship in the bay."},
      {eCollectionItem::Spyglass, eRoom::BuccaneersBay, 0, M::Chest, "Spyglass", "04C_Col_Spyglass",
       "Extend it, squint and spot a treasure ship on the horizon. Or a storm. Usually a storm."},
      {eCollectionItem::Hook, eRoom::BuccaneersBay, 0, M::FriendInvite, "Hook", "04C_Col_Hook",
       "It replaced a hand lost to a crocodile, and turned out handier than the hand. Great for "
       "opening doors."},
      // CarnivalCapers
      {eCollectionItem::FerrisWheel, eRoom::CarnivalCapers, 0, M::BonusRound, "Ferris Wheel", "",
       "Round and round and up and up. At the very top you can see the whole carnival, and your "
       "lunch."},
      {eCollectionItem::MerryGoRound, eRoom::CarnivalCapers, 15000, M::ShadowCard, "Merry Go Round",
       "",
       "Painted horses that gallop in circles forever. Grab the brass ring if you can reach it!"},
      {eCollectionItem::TheRotor, eRoom::CarnivalCapers, 14000, M::ShadowCard, "The Rotor", "",
       "Stand against the wall, it spins, the floor drops away and you stick to the wall. "
       "Science!"},
      {eCollectionItem::SkySwing, eRoom::CarnivalCapers, 0, M::ShadowCard, "Sky Swing", "",
       "Chairs on chains, swinging out over the midway. Keep your shoes on your feet."},
      {eCollectionItem::GoCarts, eRoom::CarnivalCapers, 0, M::ShadowCard, "Go Carts", "",
       "Pedal to the metal around the carnival track. Bumping is strictly forbidden, and strictly "
       "fun."},
      {eCollectionItem::OceanMotion, eRoom::CarnivalCapers, 13000, M::Chest, "Space Chase", "",
       "Blast off in a rocket car through the dark tunnel of the stars. Aliens may or may not jump "
       "out."},
      {eCollectionItem::StuffedBear, eRoom::CarnivalCapers, 12000, M::Chest, "Stuffed Bear", "",
       "Won at the ring toss by a very lucky throw. Big, brown and ready for a hug."},
      {eCollectionItem::StuffedElephant, eRoom::CarnivalCapers, 11000, M::Chest, "Stuffed Elephant",
       "", "Knock down three milk bottles and he's yours. He never forgets a winner."},
      {eCollectionItem::StuffedDragon, eRoom::CarnivalCapers, 0, M::Chest, "Stuffed Dragon", "",
       "A bright green dragon with felt flames. It guards your prizes fiercely from the couch."},
      {eCollectionItem::StuffedPinkDragon, eRoom::CarnivalCapers, 0, M::FriendInvite,
       "Stuffed Pink Dragon", "",
       "The rarest prize on the midway. Only the best friends ever take her home."},
      // LostTemple
      {eCollectionItem::Idol, eRoom::LostTemple, 0, M::BonusRound, "Idol", "",
       "A golden idol from the temple's innermost chamber. Swap it for a bag of sand and run. Run "
       "fast."},
      {eCollectionItem::Ark, eRoom::LostTemple, 0, M::ShadowCard, "Ark", "",
       "An ancient chest of gold and mystery. Some things are better left closed."},
      {eCollectionItem::Grail, eRoom::LostTemple, 0, M::ShadowCard, "Grail", "",
       "The legendary cup that adventurers crossed the world to find. Choose wisely."},
      {eCollectionItem::Speartip, eRoom::LostTemple, 19000, M::ShadowCard, "Speartip", "",
       "The bronze tip of a temple guardian's spear, still sharp after a thousand years."},
      {eCollectionItem::Stones, eRoom::LostTemple, 18000, M::ShadowCard, "Stones", "",
       "Carved stones arranged by an ancient people. They glow faintly when the moon is full."},
      {eCollectionItem::SunMedallion, eRoom::LostTemple, 17000, M::Chest, "Sun Medallion", "",
       "A golden disc of the sun god. At noon it throws light into the darkest corners of the "
       "temple."},
      {eCollectionItem::AncientScroll, eRoom::LostTemple, 16000, M::Chest, "Ancient Scroll", "",
       "A crumbling scroll written in a forgotten language. It might be a map, or a very old "
       "recipe."},
      {eCollectionItem::RubySheild, eRoom::LostTemple, 15000, M::Chest, "Ruby Sheild", "",
       "A shield inlaid with rubies that flash red in the torchlight. Fit for a temple king."},
      {eCollectionItem::EmeraldCrown, eRoom::LostTemple, 0, M::Chest, "Emerald Crown", "",
       "A crown of emeralds for the jungle queen. Vines grew through it for centuries before it "
       "was found."},
      {eCollectionItem::SapphireScepter, eRoom::LostTemple, 14000, M::Chest, "Sapphire Scepter", "",
       "A royal sceptre topped with a sapphire as blue as the deep sea. It commands respect, and "
       "it's heavy."},
      // HighNoonShowdown
      {eCollectionItem::SixShooter, eRoom::HighNoonShowdown, 0, M::BonusRound, "SixShooter",
       "06B_Col_SixShooter",
       "Six shots, a spinning cylinder and a polished walnut grip. The fastest draw in the west is "
       "waiting for you."},
      {eCollectionItem::Shotgun, eRoom::HighNoonShowdown, 21000, M::ShadowCard, "Shotgun",
       "06B_Col_Shotgun",
       "Double-barrelled and very convincing. It settles most saloon arguments before they start."},
      {eCollectionItem::Rifle, eRoom::HighNoonShowdown, 0, M::ShadowCard, "Rifle", "06B_Col_Rifle",
       "Lever action and a long barrel. It can hit a tin can on a fence post from across the "
       "canyon."},
      {eCollectionItem::Spitoon, eRoom::HighNoonShowdown, 20000, M::ShadowCard, "Spitoon",
       "06B_Col_Spitoon", "Every saloon has one. Nobody wants to talk about what's in it."},
      {eCollectionItem::StageCoach, eRoom::HighNoonShowdown, 0, M::ShadowCard, "StageCoach",
       "06B_Col_Stagecoach",
       "Six horses, a strongbox full of gold and a driver who never stops for bandits."},
      {eCollectionItem::Badge, eRoom::HighNoonShowdown, 19000, M::Chest, "Badge", "06B_Col_Badge",
       "A shiny star for the new sheriff in town. Wear it with pride, and duck when you hear "
       "spurs."},
      {eCollectionItem::Knife, eRoom::HighNoonShowdown, 18000, M::Chest, "Knife", "06B_Col_Knife",
       "A trusty frontier knife for whittling, skinning and cutting the deck at the poker table."},
      {eCollectionItem::Dynamite, eRoom::HighNoonShowdown, 17000, M::Chest, "Dynamite",
       "06B_Col_Dynamite",
       "Light the fuse and step way, way back. Mining, blasting and the occasional bank vault."},
      {eCollectionItem::Skull, eRoom::HighNoonShowdown, 0, M::FriendInvite, "Skull",
       "06B_Col_Skull",
       "A bleached cow skull from the desert trail. It stares at you when the wind howls."},
      {eCollectionItem::SteamEngine, eRoom::HighNoonShowdown, 0, M::FriendInvite, "Steam Engine",
       "06B_Col_TrainEngine",
       "The iron horse thunders across the prairie, pulling gold, mail and passengers out west."},
      // TheAmazon
      {eCollectionItem::GiantLillyPads, eRoom::TheAmazon, 0, M::BonusRound, "Giant Lilly Pads",
       "07_Col_Lillypads", "They totally look like you could walk on em, right? Dont though. lol"},
      {eCollectionItem::PoisonDartFrog, eRoom::TheAmazon, 21000, M::ShadowCard, "Poison Dart Frog",
       "07_Col_DartFrog",
       "Tiny, bright and wildly poisonous. Admire the colours, but keep your hands to yourself."},
      {eCollectionItem::Anaconda, eRoom::TheAmazon, 20000, M::ShadowCard, "Anaconda",
       "07_Col_Anaconda",
       "The longest, heaviest snake in the Amazon. It gives very, very long hugs."},
      {eCollectionItem::Jaguar, eRoom::TheAmazon, 0, M::ShadowCard, "Jaguar", "07_Col_Jaguar",
       "The king of the jungle at night, with rosettes for camouflage and a bite that cracks "
       "shells."},
      {eCollectionItem::FreshwaterDolphin, eRoom::TheAmazon, 0, M::ShadowCard, "Freshwater Dolphin",
       "07_Col_Dolphin",
       "A pink river dolphin that swims through flooded forests. Local legend says it grants "
       "wishes."},
      {eCollectionItem::SquirrelMonkey, eRoom::TheAmazon, 19000, M::Chest, "Squirrel Monkey",
       "07_Col_Monkey",
       "Small, quick and nosy. It will steal your fruit and then stare at you like you did it."},
      {eCollectionItem::Piranha, eRoom::TheAmazon, 18000, M::Chest, "Piranha", "07_Col_Piranha",
       "A whole school of teeth with fins. Maybe keep your toes out of the river."},
      {eCollectionItem::CardinalTetra, eRoom::TheAmazon, 17000, M::Chest, "Cardinal Tetra",
       "07_Col_Tetra",
       "Glowing red and blue, this tiny fish lights up the blackwater streams like a neon sign."},
      {eCollectionItem::Sloth, eRoom::TheAmazon, 0, M::Chest, "Sloth", "07_Col_Sloth",
       "The slowest animal in the rainforest, and the happiest. It'll get back to you next week."},
      {eCollectionItem::ArapaimaFish, eRoom::TheAmazon, 16000, M::Chest, "Arapaima Fish",
       "07_Col_Arapaima",
       "One of the largest freshwater fish on Earth, with armour-like scales. It has to come up "
       "for air, so say hi."},
      // SpaceCasinoB1
      {eCollectionItem::GiantHoloCards, eRoom::SpaceCasinoB1, 0, M::BonusRound, "Giant Holo-Cards",
       "08_Col_HoloCards",
       "Giant floating holograms of the lucky cards. They always show an ace, no matter which way "
       "you look."},
      {eCollectionItem::RobotArm, eRoom::SpaceCasinoB1, 25000, M::ShadowCard, "Robot Arm",
       "08_Col_RobotArm",
       "A mechanical arm that deals cards faster than the eye can follow. It never cheats, but it "
       "never blinks."},
      {eCollectionItem::TeeShirt, eRoom::SpaceCasinoB1, 24000, M::ShadowCard, "Tee Shirt",
       "08_Col_TeeShirt", "The official Space Casino B1 souvenir tee. One size fits all species."},
      {eCollectionItem::EscapePod, eRoom::SpaceCasinoB1, 0, M::ShadowCard, "Escape Pod",
       "08_Col_EscapePod",
       "Every space casino needs one for when the luck runs out. Seats one, plus snacks."},
      {eCollectionItem::SpaceWrench, eRoom::SpaceCasinoB1, 0, M::ShadowCard, "Space Wrench",
       "08_Col_Wrench",
       "The all-purpose spanner of the spaceways. It fixes slot machines, airlocks and robot "
       "bouncers."},
      {eCollectionItem::JumpGate, eRoom::SpaceCasinoB1, 23000, M::Chest, "Jump Gate",
       "08_Col_JumpGate",
       "A ring of light that folds space so gamblers can arrive from any galaxy. No queues, no "
       "baggage limit."},
      {eCollectionItem::Jetpack, eRoom::SpaceCasinoB1, 23000, M::Chest, "Jetpack", "08_Col_Jetpack",
       "A compact jetpack for zooming between the gaming tables in zero gravity. Do not fly over "
       "the roulette wheel."},
      {eCollectionItem::SpaceSpeedster, eRoom::SpaceCasinoB1, 21000, M::Chest, "SpaceSpeedster",
       "08_Col_SpaceSpeedster",
       "A sleek little racer that laps the asteroid belt in under a minute. The valet will not "
       "touch it."},
      {eCollectionItem::VoidRunner, eRoom::SpaceCasinoB1, 0, M::Chest, "VoidRunner",
       "08_Col_VoidRunner",
       "A stealth ship that glides between stars without a sound. Nobody knows who owns it."},
      {eCollectionItem::ZeroGDice, eRoom::SpaceCasinoB1, 20000, M::Chest, "Zero G Dice",
       "08_Col_ZeroGDice",
       "They float, they spin and they never land the same way twice. Zero gravity makes every "
       "roll a surprise."},
      // KittehKatz
      {eCollectionItem::NianCat, eRoom::KittehKatz, 0, M::BonusRound, "Blintzen Cat",
       "09_Col_BlintzenCat",
       "A pastry bodied, rainbow pooping cat, probably the most awesome cat ever. "},
      {eCollectionItem::KeyboardCat, eRoom::KittehKatz, 28000, M::ShadowCard, "Stoner Cat",
       "09_Col_StonerCat",
       "Utterly, impossibly relaxed. It has not moved from that cushion since Tuesday and has no "
       "plans to."},
      {eCollectionItem::CheezeburgerCat, eRoom::KittehKatz, 27000, M::ShadowCard, "Hammock Cat",
       "09_Col_HammockCat",
       "The only cat in town that owns a hammock. Gently swaying, gently snoring."},
      {eCollectionItem::CeilingCat, eRoom::KittehKatz, 0, M::ShadowCard, "Eyeballs Cat",
       "09_Col_EyeballsCat",
       "Two enormous eyes that follow you around the room. It knows what you did with the tuna."},
      {eCollectionItem::GrumpyCat, eRoom::KittehKatz, 0, M::ShadowCard, "Anger Management Cat",
       "09_Col_AMCat",
       "Hiss first, ask questions later. It's working on it, one deep breath at a time."},
      {eCollectionItem::PokemansCat, eRoom::KittehKatz, 26000, M::Chest, "Collector Cat",
       "09_Col_CollectorCat",
       "It collects everything: bottle caps, socks, your keys. It will not give them back."},
      {eCollectionItem::MonorailCat, eRoom::KittehKatz, 25000, M::Chest, "Hover Cat",
       "09_Col_HoverCat",
       "Floats above the furniture on a tiny jet of pure smugness. Gravity is for dogs."},
      {eCollectionItem::TeknitianCat, eRoom::KittehKatz, 24000, M::Chest, "Teknitian Cat",
       "09_Col_TekCat",
       "A cat with a toolbox and a plan. It has rewired the laser pointer to go faster."},
      {eCollectionItem::MelonCat, eRoom::KittehKatz, 23000, M::Chest, "Muffin Hat Cat",
       "09_Col_MuffinHatCat",
       "A muffin on its head and dignity in its heart. Nobody tells this cat it looks silly."},
      {eCollectionItem::MuffinCat, eRoom::KittehKatz, 0, M::Chest, "Space Cat", "09_Col_SpaceCat",
       "One small step for cat, one giant leap onto the kitchen counter. It's been to the moon and "
       "back."},
      // FlybarCasino
      {eCollectionItem::ME262, eRoom::FlybarCasino, 0, M::BonusRound, "ME 262",
       "10_Col_ME262Swallow",
       "Heavily armed, the 262 was faster than any other fighter, and was the world's first "
       "operational jet-powered fighter aircraft. Captured Me 262s were studied and flight tested "
       "by the major powers, and ultimately influenced the designs of a number of post-war "
       "aircraft."},
      {eCollectionItem::FOKKERDR1TRIPLANE, eRoom::FlybarCasino, 0, M::ShadowCard,
       "FOKKER DR.1 TRIPLANE", "10_Col_FokkerDR1",
       "The three-winged fighter of the Red Baron, Manfred von Richthofen. Stacked wings made it "
       "climb fast and turn tighter than almost anything in the sky of 1918."},
      {eCollectionItem::DH98MOSQUITO, eRoom::FlybarCasino, 30000, M::ShadowCard, "DH98 MOSQUITO",
       "10_Col_DH98Mosquito",
       "The Wooden Wonder: built largely of plywood and balsa, the Mosquito was so fast that for "
       "much of the war it needed no guns to escape enemy fighters."},
      {eCollectionItem::P38LIGHTNING, eRoom::FlybarCasino, 0, M::ShadowCard, "P38 LIGHTNING",
       "10_Col_P38Lightning",
       "Lockheed's twin-boomed fighter was fast, long-ranged and carried its guns in the nose for "
       "deadly accuracy. Enemy pilots called it the fork-tailed devil."},
      {eCollectionItem::F8CRUSADER, eRoom::FlybarCasino, 0, M::ShadowCard, "F8 CRUSADER",
       "10_Col_F8Crusader",
       "A carrier-based supersonic jet with a wing that tilted up for slow landings on deck. Its "
       "pilots called it the last of the gunfighters."},
      {eCollectionItem::A6MZERO, eRoom::FlybarCasino, 29000, M::Chest, "A6M ZERO", "10_Col_A6MZero",
       "Light, agile and with an amazing range, Mitsubishi's carrier fighter dominated the skies "
       "of the Pacific early in the war."},
      {eCollectionItem::F4CORSAIR, eRoom::FlybarCasino, 28000, M::Chest, "F4 CORSAIR",
       "10_Col_F4Corsair",
       "Famous for its bent, inverted gull wings, the Corsair carried a huge propeller and flew "
       "from carriers and island airstrips alike."},
      {eCollectionItem::P51MUSTANG, eRoom::FlybarCasino, 27000, M::Chest, "P51 MUSTANG",
       "10_Col_P51Mustang",
       "With its Merlin engine and drop tanks the Mustang could escort bombers all the way to "
       "their targets and back, one of the finest fighters ever built."},
      {eCollectionItem::F86SABRE, eRoom::FlybarCasino, 26000, M::Chest, "F86 SABRE",
       "10_Col_F86Sabre",
       "The swept-wing jet that fought the MiG-15 over Korea. Fast, rugged and a pilot's "
       "favourite."},
      {eCollectionItem::P61BLACKWIDOW, eRoom::FlybarCasino, 0, M::Chest, "P61 BLACK WIDOW",
       "10_Col_P61BlackWidow",
       "The first American aircraft designed as a radar night fighter, painted glossy black to "
       "hunt unseen in the dark."},
      // PacificaDeep
      {eCollectionItem::AncientTablet, eRoom::PacificaDeep, 0, M::BonusRound, "Bannerfish",
       "11_Col_Bannerfish_STATIC",
       "A flag-like fin trails behind this black and white reef dweller. It swims in schools that "
       "look like a parade."},
      {eCollectionItem::EpicTrident, eRoom::PacificaDeep, 33000, M::ShadowCard,
       "Blacklip Butterflyfish", "11_Col_BlacklipButterflyfishSTATIC",
       "A butterflyfish with a neat black lip and bright yellow fins. It nibbles the reef all day "
       "long."},
      {eCollectionItem::TourmalineSheild, eRoom::PacificaDeep, 0, M::ShadowCard,
       "Copper Banded Butterflyfish", "11_Col_CopperBandedButterflyfishSTATIC",
       "Copper stripes and a long tweezer snout for picking food out of the tightest coral "
       "cracks."},
      {eCollectionItem::SandovalHelm, eRoom::PacificaDeep, 32000, M::ShadowCard, "Flame Angelfish",
       "11_Col_FlameAngelfishSTATIC",
       "A blaze of orange and red with electric blue edges. Small fish, big attitude."},
      {eCollectionItem::RiptideRod, eRoom::PacificaDeep, 0, M::ShadowCard, "Forceps Butterflyfish",
       "11_Col_ForcepsButterflyfishSTATIC",
       "Its long, slender snout reaches deep into the reef like a pair of forceps. Dinner is "
       "always within reach."},
      {eCollectionItem::HeartoftheDeep, eRoom::PacificaDeep, 31000, M::Chest,
       "Foureye Butterflyfish", "11_Col_FoureyeButterflyfishSTATIC",
       "That spot near its tail is a false eye that fools hungry predators. Which way is it going? "
       "Nobody knows."},
      {eCollectionItem::EyeoftheAbyss, eRoom::PacificaDeep, 30000, M::Chest, "Midnight Angelfish",
       "11_Col_MidnightAngelfishSTATIC",
       "A deep, dark angelfish that glides like a shadow through the reef at twilight."},
      {eCollectionItem::UnderseaChariot, eRoom::PacificaDeep, 29000, M::Chest, "Oriole Angel",
       "11_Col_OrioleAngelSTATIC",
       "Golden orange with a dark blue patch, this angelfish holds its patch of reef like "
       "royalty."},
      {eCollectionItem::StingerJetSub, eRoom::PacificaDeep, 28000, M::Chest, "Royal Gramma",
       "11_Col_RoyalGrammaSTATIC",
       "Royal purple in front, sunny yellow behind. It looks like it swam through two paint "
       "buckets."},
      {eCollectionItem::WaterScooter, eRoom::PacificaDeep, 0, M::Chest, "Saddleback Butterflyfish",
       "11_Col_SaddlebackButterflyfishSTATIC",
       "A dark saddle marking across its back and a soft yellow glow. It travels in pairs, always "
       "together."},
      // JewelMine
      {eCollectionItem::Amethyst, eRoom::JewelMine, 0, M::BonusRound, "Amethyst", "12_Col_Amithyst",
       "A purple crystal from deep in the mine. The old miners said it kept a clear head at the "
       "card table."},
      {eCollectionItem::Opal, eRoom::JewelMine, 38000, M::ShadowCard, "Opal", "12_Col_Opal",
       "Flashes of every colour dance inside it when you turn it in the lamplight. No two are ever "
       "alike."},
      {eCollectionItem::Garnet, eRoom::JewelMine, 0, M::ShadowCard, "Garnet", "12_Col_Garnet",
       "Deep red and tough as nails. Miners used to sew them into their coats for luck."},
      {eCollectionItem::Aquamarine, eRoom::JewelMine, 37000, M::ShadowCard, "Aquamarine",
       "12_Col_Aquamarine",
       "Clear as sea water and twice as calm. It was found in the wettest tunnel of the mine."},
      {eCollectionItem::Moonstone, eRoom::JewelMine, 0, M::ShadowCard, "Moonstone",
       "12_Col_Moonstone",
       "A soft, milky glow like moonlight trapped in stone. It shines brightest in the dark."},
      {eCollectionItem::Topaz, eRoom::JewelMine, 36000, M::Chest, "Topaz", "12_Col_Topaz",
       "Warm golden fire in a crystal. It brightens even the darkest shaft."},
      {eCollectionItem::TheVarnholtDiamond, eRoom::JewelMine, 35000, M::Chest,
       "The Varnholt Diamond", "12_Col_Diamond",
       "A flawless diamond the size of a walnut, lost for a century in a collapsed tunnel. Mr. "
       "Varnholt never did get it back."},
      {eCollectionItem::TheTallowfenRuby, eRoom::JewelMine, 34000, M::Chest, "The Tallowfen Ruby",
       "12_Col_Ruby",
       "A ruby as red as a miner's lantern, found by the Tallowfen brothers and argued over ever "
       "since."},
      {eCollectionItem::TheBrannicSapphire, eRoom::JewelMine, 0, M::Chest, "The Brannic Sapphire",
       "12_Col_Sapphire",
       "A sapphire so deep and blue that staring into it feels like looking into the night sky. It "
       "once crowned the Brannic family's treasure room."},
      {eCollectionItem::TheOswentEmerald, eRoom::JewelMine, 0, M::FriendInvite,
       "The Oswent Emerald", "12_Col_Emerald",
       "The legendary emerald of the Oswent fortune, green as a forest after rain. Only the best "
       "of friends can help you find it."},
  };
}

}  // namespace

// The other item queries reach the table through this method, so they share one copy and the
// pointers they return can be compared with each other. An item's index here is its place in the
// whole catalogue: with ten rows to a room, SunnyDay takes 0 to 9 and AvalanceClub 10 to 19.
const std::vector<CollectionItemsManager::CollectionItemInfo>&
CollectionItemsManager::CollectionItems() {
  // A function-local static is built on the first call, and the language makes that safe even when
  // two threads arrive together. It also lets other static objects use the table while they are
  // being constructed, which a namespace-level vector in this file could not promise. Being const,
  // the vector never reallocates, and the pointers and spans into it rely on that.
  static const std::vector<CollectionItemInfo> items = BuildItems();
  // This hands out a reference, so a caller that stores the result in a plain auto variable copies
  // all the rows. Pointers taken from such a copy die with it and don't match those the lookups
  // return.
  return items;
}

// Gives the sets as a list in room order, for callers that go through them all.
// GetCollectionItemSet uses the same vector for direct access by room number, so the order is part
// of the contract and not just a matter of display.
const std::vector<CollectionItemsManager::CollectionItemSetInfo>&
CollectionItemsManager::CollectionItemSets() {
  // A row's position must equal its room's number, because GetCollectionItemSet indexes by that
  // number and never compares the Room field. Olympus is the fourth row, so its room number has to
  // be 3. A new room needs its row at the matching place before MaxRooms grows; otherwise a room
  // that passes IsRoom would index past the end, or the rooms after it would get a neighbour's
  // name and reward. The three numbers in a row are reward amounts, from 20, 20, 2 for SunnyDay up
  // to 100, 100, 18 for JewelMine.
  static const std::vector<CollectionItemSetInfo> sets = {
      {eRoom::SunnyDay, "Sunshine", 20, 20, 2},
      {eRoom::AvalanceClub, "White Thunder", 25, 25, 4},
      {eRoom::PharaohsTomb, "Desert", 30, 30, 5},
      {eRoom::Olympus, "Mythic", 40, 40, 7},
      {eRoom::KnightsOfTheRound, "Dragon", 35, 30, 5},
      {eRoom::WaterGarden, "Orchid", 35, 30, 5},
      {eRoom::BuccaneersBay, "Crossbones", 35, 30, 5},
      {eRoom::CarnivalCapers, "Carnie", 35, 30, 5},
      {eRoom::LostTemple, "Artefact", 35, 35, 6},
      {eRoom::HighNoonShowdown, "Sharp Shooter", 75, 75, 12},
      {eRoom::TheAmazon, "Rainforest", 35, 35, 6},
      {eRoom::SpaceCasinoB1, "Orbital", 35, 35, 6},
      {eRoom::KittehKatz, "Cute", 50, 50, 8},
      {eRoom::FlybarCasino, "Top Ace", 50, 50, 8},
      {eRoom::PacificaDeep, "Wet", 50, 50, 8},
      {eRoom::JewelMine, "Opulent", 100, 100, 18},
  };
  // The rows stay in place for the rest of the program, which is what lets GetCollectionItemSet
  // and GetCollectionItemSetName pass on references into them without copying.
  return sets;
}

// Keeps the friend items in an order of its own, which follows neither the rooms nor the item
// table. GetFriendCollectionItemCount and GetFriendCollectionItem both read this list, so the
// count and the valid indexes can't drift apart.
const std::vector<eCollectionItem>& CollectionItemsManager::FriendCollectionItems() {
  // The position in this list is the index GetFriendCollectionItem takes: 0 gives
  // StuffedPinkDragon, 2 gives WingedSandals and 5 gives SteamEngine. Reordering the rows changes
  // what an index means to callers, so an addition disturbs least at the end. The list is written
  // by hand and not derived from the acquisition method in the item table, so an edit to one has
  // no effect on the other.
  static const std::vector<eCollectionItem> items = {
      eCollectionItem::StuffedPinkDragon, eCollectionItem::TheOswentEmerald,
      eCollectionItem::WingedSandals,     eCollectionItem::Skull,
      eCollectionItem::BoltsofZeus,       eCollectionItem::SteamEngine,
  };
  // The list holds bare item values. A caller that wants the name, price or room of one passes it
  // on to GetCollectionItem.
  return items;
}

// Finds an item's row by comparing the item value, not by computing an index, so it keeps working
// whatever order the rows are in. The result points into the shared table: the caller must not
// delete it, may keep it, and has to test it for null before use.
const CollectionItemsManager::CollectionItemInfo* CollectionItemsManager::GetCollectionItem(
    eCollectionItem item) {
  // This is a linear walk over 160 rows, with the early rooms found first. That is cheap for a
  // single lookup, but a caller that looks up many items in a loop repeats the walk for each one.
  for (const CollectionItemInfo& info : CollectionItems()) {
    // The loop variable is a reference to the table row, so its address stays valid after the
    // return. Were it a copy, the pointer would dangle. If an item were listed twice, the earlier
    // row would win and the later one would never be returned here.
    if (info.Item == item) return &info;
  }
  // Reached for a value with no row, such as MaxCollectionItems, which GetFriendCollectionItem
  // returns for a bad index. Nothing is logged, so a caller can use this lookup as a plain test of
  // whether an item exists.
  return nullptr;
}

// Goes through GetCollectionItem and keeps just the room, so the answer comes from the table's
// Room column and not from arithmetic on the item value. PoseidonTrident gives Olympus because its
// row says so.
eRoom CollectionItemsManager::GetCollectionItemRoom(eCollectionItem item) {
  // The lookup may come back null, so the row can't be dereferenced until that is checked on the
  // next line.
  const CollectionItemInfo* info = GetCollectionItem(item);
  // An unknown item gives SunnyDay, which is also the true answer for items such as BeachBall. The
  // result alone can't tell the two cases apart, so a caller that may hold an invalid item has to
  // ask GetCollectionItem first.
  return info != nullptr ? info->Room : eRoom::SunnyDay;
}

// Returns a view of the room's rows and copies none of them. It is cheap to pass around and stays
// valid, because the table behind it is never changed or freed while the program runs. An index
// into the span is the item's position within its room, so element 0 is the bonus-round item.
std::span<const CollectionItemsManager::CollectionItemInfo>
CollectionItemsManager::GetCollectionItemsInSet(eRoom room) {
  // A room's rows are contiguous in the table (value = 10 x room + position).
  const std::vector<CollectionItemInfo>& items = CollectionItems();
  // The first scan skips rows of other rooms. For Olympus it passes the 30 rows of the three rooms
  // before it and stops at index 30. The size test has to come first in the condition, since a
  // room with no rows carries the scan to the end, where items[first] would read past the vector.
  std::size_t first = 0;
  while (first < items.size() && items[first].Room != room) ++first;
  // The second scan starts at the first match and ends on the row just past the block, which makes
  // last an exclusive bound. For Olympus it stops at 40, where KnightsOfTheRound begins. For
  // JewelMine, the last room, it is the size test that ends the scan.
  std::size_t last = first;
  while (last < items.size() && items[last].Room == room) ++last;
  // The length is last - first, 40 - 30 = 10 for Olympus. For a room without rows both values
  // equal the table size, and a subspan of length zero starting at the end is valid, so the caller
  // gets an empty span. Loops over it then do nothing and need no check of the room.
  return std::span<const CollectionItemInfo>(items).subspan(first, last - first);
}

// Looks only inside the room's own rows and picks by acquisition method, so it doesn't rely on the
// bonus item standing first. The pointer leads into the shared table and is null for a room that
// has no bonus item.
const CollectionItemsManager::CollectionItemInfo* CollectionItemsManager::GetBonusCollectionForRoom(
    eRoom room) {
  // The span is a temporary that the loop keeps alive, while its elements are the static table
  // rows. That is why the address of a row can be returned from inside the loop.
  for (const CollectionItemInfo& info : GetCollectionItemsInSet(room)) {
    // Each room in the table has one BonusRound row, so the first match is the whole answer:
    // FlipFlops for SunnyDay, Amethyst for JewelMine. With a second such row in a room, the later
    // one would be ignored here, although GetRandomCollectionItem could still draw it.
    if (info.Method == eItemAcquisitionMethod::BonusRound) return &info;
  }
  // Reached for a value such as MaxRooms, whose span is empty, so the loop never ran.
  return nullptr;
}

// Filters the room's rows by acquisition method and then draws one of those left. Player stats are
// not passed in, so ownership plays no part and the same item can come up again on a later call; a
// caller that wants new items has to deal with repeats itself. Price has no influence either, so
// items that are not for sale take part in the draw as well.
const CollectionItemsManager::CollectionItemInfo* CollectionItemsManager::GetRandomCollectionItem(
    eRoom room, eItemAcquisitionMethod method) {
  // Collects pointers and not copies, so the long description texts aren't duplicated and the
  // pointer finally returned still leads to the table after this local vector is gone.
  std::vector<const CollectionItemInfo*> candidates;
  // The room filter comes from the span, so just the method is left to test. An invalid room gives
  // no rows, leaves the candidates empty and ends in the null return below.
  for (const CollectionItemInfo& info : GetCollectionItemsInSet(room)) {
    // The number of matches depends on the room. For Chest, SunnyDay gives five candidates and
    // WaterGarden four, while Olympus gives three, because its last two rows are FriendInvite
    // items.
    if (info.Method == method) candidates.push_back(&info);
  }
  // This has to come before the draw: with no candidates there is no valid index, and even index 0
  // would read outside the vector. It happens for a bad room and also for a good one that lacks
  // the method, such as SunnyDay with FriendInvite.
  if (candidates.empty()) return nullptr;
  // The count is passed as the upper bound and the result is used directly as an index, so the
  // draw must stay below that bound. With the three Chest items of Olympus the usable values are
  // 0, 1 and 2. Subtracting one from the bound would shut the last candidate out.
  const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
  // The candidates keep table order, so for Chest in Olympus a pick of 0 gives SwordofDamocles and
  // a pick of 2 gives PoseidonTrident.
  return candidates[static_cast<std::size_t>(pick)];
}

// Returns a reference and so always needs some row to point at, even for a bad room. A good room
// is reached directly by index, without the search the item lookups do. The caller can't see from
// the result that the fallback was used, except by comparing the Room field with what it asked
// for.
const CollectionItemsManager::CollectionItemSetInfo& CollectionItemsManager::GetCollectionItemSet(
    eRoom room) {
  // Fetched ahead of the room check because both exits need it, the fallback for its first row and
  // the normal path for the indexed one.
  const std::vector<CollectionItemSetInfo>& sets = CollectionItemSets();
  // Vector indexing with [] does no bounds check of its own, so a room number outside the table
  // must be turned away before the last line is reached.
  if (!IsRoom(room)) {
    // The room is logged as a number, since an out-of-range value has no enumerator to name it.
    // The log entry is the one sign of the error, as the caller receives an ordinary looking set.
    engine::Log::Error("No collection set for room " + std::to_string(ToInt(room)));
    // The first row is SunnyDay's "Sunshine" set, the same fallback room that
    // GetCollectionItemRoom uses for an unknown item. A caller that pays out or stores something
    // based on the set should check the room beforehand, as AwardCollectionItemSetReward does.
    return sets.front();
  }
  // This is where the set table's order counts: room number 3 takes the fourth row, "Mythic",
  // whatever Room value that row holds.
  return sets[static_cast<std::size_t>(ToInt(room))];
}

// Takes its answer, and its handling of a bad room, from GetCollectionItemSet: such a room is
// logged there and yields "Sunshine". The name belongs to the set, not to the room, so SunnyDay is
// "Sunshine" and JewelMine is "Opulent".
const std::string& CollectionItemsManager::GetCollectionItemSetName(eRoom room) {
  // The string lives in the static set table, so the returned reference doesn't dangle and the
  // caller may hold on to it.
  return GetCollectionItemSet(room).Name;
}

// Gives the exclusive upper limit for the index of GetFriendCollectionItem. A loop from 0 up to
// this count visits each friend item once and never meets the end marker.
int32_t CollectionItemsManager::GetFriendCollectionItemCount() {
  // Read from the list itself, so a row added there is counted without any change here. With the
  // present list the result is 6.
  return static_cast<int32_t>(FriendCollectionItems().size());
}

// Turns a position in the friend list into an item. A bad index is answered with a marker value
// and without a log entry, so a caller may pass an unchecked index as long as it checks the
// result.
eCollectionItem CollectionItemsManager::GetFriendCollectionItem(int32_t which) {
  // The bounds test and the read below use this same list, so an index that passes the one is
  // valid for the other.
  const std::vector<eCollectionItem>& items = FriendCollectionItems();
  // The cast lets the index be compared with the unsigned size without mixing signed and unsigned
  // values. With six items, 5 passes, while -1 and 6 are both turned away.
  if (which < 0 || static_cast<std::size_t>(which) >= items.size()) {
    // MaxCollectionItems has no row in the item table, so it can't be confused with a real friend
    // item, and GetCollectionItem answers it with null. GetCollectionItemRoom would still report
    // SunnyDay for it, so the marker should be tested before a room is asked for.
    return eCollectionItem::MaxCollectionItems;
  }
  // The earlier test has ruled out negative values, so the cast keeps the index as it is.
  return items[static_cast<std::size_t>(which)];
}

// Pays one room's set reward into the given stats: credits first, then basic and elite powerups.
// It checks neither that the player owns the whole set nor that the reward was paid before, and a
// second call pays again, so the caller must make sure of both. It changes the stats object it is
// given and doesn't save it.
void CollectionItemsManager::AwardCollectionItemSetReward(eRoom room, GameData::GameStats& stats) {
  // GetCollectionItemSet has a check of its own, but that one falls back to the SunnyDay row, so
  // relying on it would pay out the "Sunshine" reward for a room that doesn't exist. Checking here
  // first turns a bad room into no reward at all.
  if (!IsRoom(room)) {
    // The wording differs from the message in GetCollectionItemSet, so the log shows whether a
    // payout or a plain lookup was given the bad room.
    engine::Log::Error("No collection set reward for room " + std::to_string(ToInt(room)));
    // Leaves before the first change to stats, so a failed call can't hand out part of a reward.
    // It also skips the lookup, which keeps the same mistake from being logged twice.
    return;
  }
  // The room is known to be valid here, so this is its own row and not the fallback. The reference
  // is enough, since the row stays unchanged while the stats are updated.
  const CollectionItemSetInfo& set = GetCollectionItemSet(room);
  // The balance goes through SaturatingAdd and not a plain +, so that a player already near the
  // numeric limit keeps a high balance instead of having it overflow.
  stats.Credits = SaturatingAdd(stats.Credits, set.Credits);
  // TotalCredits is a separate counter that must grow by the same amount as Credits; leaving this
  // line out would let the two disagree about what was earned. The two additions are limited
  // independently, so one counter can reach its ceiling while the other still takes the full
  // amount.
  stats.TotalCredits = SaturatingAdd(stats.TotalCredits, set.Credits);
  // Powerups aren't added to the stats directly as credits are. The kind, the count from the set
  // row and the stats go to PowerupsManager, which keeps the choice of particular powerups out of
  // this class.
  PowerupsManager::AwardPowerups(ePowerupType::Basic, set.Standards, stats);
  // The elite count is a separate figure in the set row and is much smaller than the basic one, so
  // it needs a call of its own with the Elite kind. Swapping the two counts between these calls
  // would compile without complaint and hand out far too many elite powerups.
  PowerupsManager::AwardPowerups(ePowerupType::Elite, set.Elites, stats);
}

}  // namespace tb
