/*
 * Turns enum values into their names as text. Each ToString overload holds a compile-time table in
 * which position n is the text for value n, and passes it with the value cast to int32_t to one
 * shared, bounds-checked lookup. Nothing is allocated or modified, so calls can come in any order
 * and from any thread. The tables depend on the numbering of the enums: a name inserted, dropped
 * or moved here without the same change to the enum gives wrong text for the values that follow,
 * and the compiler does not notice.
 */
#include "catalogue/Enums.h"

#include <array>

namespace tb {
namespace {
// N is deduced from the table passed in, so the bound checked below is that table's own length and
// tables of different sizes share one body. The size written in a table's declaration has to grow
// with its list: too many names for it fail to compile, but too few compile and leave empty views
// at the end, which callers would take for unknown values.
template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int32_t value) {
  // The sign is tested first because a negative number converted to size_t becomes a huge one;
  // after that test the cast keeps the value. The upper bound is exclusive: with the 17 room
  // names, 16 is the last value answered and 17 gives an empty view. The check is needed because
  // an enum variable can hold a number that has no enumerator, for instance after a cast from an
  // integer. No table below contains an empty name, so an empty result means the value was out of
  // range.
  if (value < 0 || static_cast<std::size_t>(value) >= N) return "";
  // Copies the view, not the characters. The view refers to a string literal, so it stays valid
  // after the return and for the rest of the program; a name built in a local string could not be
  // returned this way. Since each view spans a whole literal, a terminating zero follows its last
  // character.
  return names[static_cast<std::size_t>(value)];
}
}  // namespace

// Sixteen rooms take positions 0 to 15 and the end marker MaxRooms takes 16. The room numbers also
// tie in with the collection items, whose value divided by ten is their room: items 110 to 119
// belong to room 11, SpaceCasinoB1. Reordering the rooms therefore affects more than this text,
// and a new room belongs just before the marker, together with ten new items.
std::string_view ToString(eRoom value) {
  static constexpr std::array<std::string_view, 17> kNames = {
      "SunnyDay",    "AvalanceClub",  "PharaohsTomb",   "Olympus",      "KnightsOfTheRound",
      "WaterGarden", "BuccaneersBay", "CarnivalCapers", "LostTemple",   "HighNoonShowdown",
      "TheAmazon",   "SpaceCasinoB1", "KittehKatz",     "FlybarCasino", "PacificaDeep",
      "JewelMine",   "MaxRooms"};
  // MaxRooms is answered with its own name and not with an empty view, so a non-empty result does
  // not prove that the value is a real room. Callers that loop over rooms have to stop before 16
  // themselves.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// Position 0 is None, so a zero-initialised powerup has a printable name, and the powerups proper
// run from 1 to 32 with MaxPowerups at 33. The digit in a name is not its position: Daub2 is at
// 18, Daub3 at 19, Daub4 at 21 and Daub5 at 27. The table says nothing about which powerups are
// basic and which are elite; that distinction has its own enum, ePowerupType.
std::string_view ToString(ePowerup value) {
  static constexpr std::array<std::string_view, 34> kNames = {
      "None",        "SingleDaub", "CoinSquare",      "TreasureChests", "DoubleXP",
      "DoubleCoins", "TimeWarp",   "SuperStar",       "DaubsAway",      "Coinbow",
      "BlobDaub",    "BlackHole",  "IceCreamSunday",  "Burnout",        "CrayonDaub",
      "GopherParty", "UFO",        "InstantBingo",    "Daub2",          "Daub3",
      "IceCards",    "Daub4",      "InstantBlackout", "FireCards",      "Tsunami",
      "Stampede",    "GoldMine",   "Daub5",           "Quake",          "KittenAttack",
      "Slot",        "Zombies",    "Ninjas",          "MaxPowerups"};
  // The last name sits at 33, so value 33 gives "MaxPowerups", and 34 or -1 gives an empty view.
  // None comes back as the text "None", which lets a caller tell an absent powerup from an invalid
  // number.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// This enum has no end marker in its table: values 0 to 2 are all real names and 3 already gives
// an empty view. Any sits at 0, so a zero-initialised type reads as "Any" and not as one of the
// two specific kinds.
std::string_view ToString(ePowerupType value) {
  static constexpr std::array<std::string_view, 3> kNames = {"Any", "Basic", "Elite"};
  return NameAt(kNames, static_cast<int32_t>(value));
}

// The order is a contract with the item catalogue: each run of ten names is one room's set, and
// value / 10 gives the room. GlideSuit at 10 opens room 1, Lotus at 50 opens room 5 and Amethyst
// at 150 opens room 15. One name inserted in the middle would push the last name of that set and
// of each later set into the next room. New items can only be appended in tens, ahead of the end
// marker.
std::string_view ToString(eCollectionItem value) {
  static constexpr std::array<std::string_view, 161> kNames = {"FlipFlops",
                                                               "SandPailShovel",
                                                               "BeachBall",
                                                               "Umbrella",
                                                               "Lemonade",
                                                               "Bicycle",
                                                               "RollerBlades",
                                                               "Skateboard",
                                                               "Volleyball",
                                                               "Sunglasses",
                                                               "GlideSuit",
                                                               "Skiis",
                                                               "Snowboard",
                                                               "JetPack",
                                                               "AirLift",
                                                               "RocketFXSnowboard",
                                                               "RocketFXSkiis",
                                                               "HotSpringBath",
                                                               "IceBar",
                                                               "GPSTracker",
                                                               "Sarcophagus",
                                                               "Statue",
                                                               "Chariot",
                                                               "Sphinx",
                                                               "Mummy",
                                                               "JeweledScarab",
                                                               "Pyramid",
                                                               "Crook",
                                                               "Flail",
                                                               "BirdGlider",
                                                               "MirroredAegis",
                                                               "ApollosLyre",
                                                               "PandorasBox",
                                                               "GoldenFleece",
                                                               "HadesHelmofDarkness",
                                                               "SwordofDamocles",
                                                               "HephaistosHammer",
                                                               "PoseidonTrident",
                                                               "WingedSandals",
                                                               "BoltsofZeus",
                                                               "SwordintheStone",
                                                               "LadyintheLake",
                                                               "ArthursCrown",
                                                               "TheRoundTable",
                                                               "CrystalBall",
                                                               "CastleGate",
                                                               "Throne",
                                                               "KnightsArmor",
                                                               "KnightsSheild",
                                                               "TheBlackKnight",
                                                               "Lotus",
                                                               "LouisianaIris",
                                                               "SwampLily",
                                                               "RainLily",
                                                               "JapanesePrimrose",
                                                               "PerennialHibiscus",
                                                               "CardinalFlower",
                                                               "JapaneseIris",
                                                               "Taro",
                                                               "WaterLily",
                                                               "Musket",
                                                               "Eyepatch",
                                                               "Flag",
                                                               "TreasureMap",
                                                               "PegLeg",
                                                               "Cutlass",
                                                               "Dagger",
                                                               "PirateShip",
                                                               "Spyglass",
                                                               "Hook",
                                                               "FerrisWheel",
                                                               "MerryGoRound",
                                                               "TheRotor",
                                                               "SkySwing",
                                                               "GoCarts",
                                                               "OceanMotion",
                                                               "StuffedBear",
                                                               "StuffedElephant",
                                                               "StuffedDragon",
                                                               "StuffedPinkDragon",
                                                               "Idol",
                                                               "Ark",
                                                               "Grail",
                                                               "Speartip",
                                                               "Stones",
                                                               "SunMedallion",
                                                               "AncientScroll",
                                                               "RubySheild",
                                                               "EmeraldCrown",
                                                               "SapphireScepter",
                                                               "SixShooter",
                                                               "Shotgun",
                                                               "Rifle",
                                                               "Spitoon",
                                                               "StageCoach",
                                                               "Badge",
                                                               "Knife",
                                                               "Dynamite",
                                                               "Skull",
                                                               "SteamEngine",
                                                               "GiantLillyPads",
                                                               "PoisonDartFrog",
                                                               "Anaconda",
                                                               "Jaguar",
                                                               "FreshwaterDolphin",
                                                               "SquirrelMonkey",
                                                               "Piranha",
                                                               "CardinalTetra",
                                                               "Sloth",
                                                               "ArapaimaFish",
                                                               "GiantHoloCards",
                                                               "RobotArm",
                                                               "TeeShirt",
                                                               "EscapePod",
                                                               "SpaceWrench",
                                                               "JumpGate",
                                                               "Jetpack",
                                                               "SpaceSpeedster",
                                                               "VoidRunner",
                                                               "ZeroGDice",
                                                               "NianCat",
                                                               "KeyboardCat",
                                                               "CheezeburgerCat",
                                                               "CeilingCat",
                                                               "GrumpyCat",
                                                               "PokemansCat",
                                                               "MonorailCat",
                                                               "TeknitianCat",
                                                               "MelonCat",
                                                               "MuffinCat",
                                                               "ME262",
                                                               "FOKKERDR1TRIPLANE",
                                                               "DH98MOSQUITO",
                                                               "P38LIGHTNING",
                                                               "F8CRUSADER",
                                                               "A6MZERO",
                                                               "F4CORSAIR",
                                                               "P51MUSTANG",
                                                               "F86SABRE",
                                                               "P61BLACKWIDOW",
                                                               "AncientTablet",
                                                               "EpicTrident",
                                                               "TourmalineSheild",
                                                               "SandovalHelm",
                                                               "RiptideRod",
                                                               "HeartoftheDeep",
                                                               "EyeoftheAbyss",
                                                               "UnderseaChariot",
                                                               "StingerJetSub",
                                                               "WaterScooter",
                                                               "Amethyst",
                                                               "Opal",
                                                               "Garnet",
                                                               "Aquamarine",
                                                               "Moonstone",
                                                               "Topaz",
                                                               "TheVarnholtDiamond",
                                                               "TheTallowfenRuby",
                                                               "TheBrannicSapphire",
                                                               "TheOswentEmerald",
                                                               "MaxCollectionItems"};
  // The 160 items end at 159, and value 160 gives "MaxCollectionItems", the value the catalogue
  // uses for no item. Text shown to players should therefore not be taken from here without
  // testing for that value first; the catalogue row has a Name of its own. The lookup is by
  // position, so the long list costs no more than a short one. Two names differ only in case,
  // JetPack at 13 and Jetpack at 116, so code that maps text back to items must compare
  // case-sensitively.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// Position 0 is BonusRound, which is also the default Method of a catalogue row, so a row that
// leaves the method unset reads as a bonus-round item. As there is no end marker, a fifth method
// needs both a new name at the end and the array size raised from 4 to 5.
std::string_view ToString(eItemAcquisitionMethod value) {
  static constexpr std::array<std::string_view, 4> kNames = {"BonusRound", "ShadowCard", "Chest",
                                                             "FriendInvite"};
  // Value 3 gives "FriendInvite" and 4 an empty view. An enumerator added without its name here
  // would still compile and would come back as that empty view.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// Basic and elite powerups are separate reward types that do not sit side by side: PowerUp is 0
// and ElitePowerUp is 3, with Credits and Coins between them. A range test on the value thus
// cannot pick out the powerup rewards; both have to be named. The capital U belongs to this
// table's text, whereas the end marker of the powerup table is spelled MaxPowerups, so a text
// search for one misses the other.
std::string_view ToString(eRewardType value) {
  static constexpr std::array<std::string_view, 5> kNames = {"PowerUp", "Credits", "Coins",
                                                             "ElitePowerUp", "CollectionItem"};
  // Some of these words occur in other tables at other positions: "Credits" is 1 here and 0 among
  // the share types. The text alone therefore does not identify the enum, and a log line or key
  // built from it needs to say which one it came from.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// The table has two stretches. Positions 0 to 33, from Bingo to Santa, are general achievements;
// 34 to 49 are the sixteen names ending in Collection, as many as there are rooms. Nothing here
// links those sixteen to room numbers, so adding 34 to a room value is not a rule this table
// supports. MaxAchievements closes the list at 50, and a new achievement placed before the
// Collection names would renumber all of them.
std::string_view ToString(eAchievement value) {
  static constexpr std::array<std::string_view, 51> kNames = {"Bingo",
                                                              "WindowShopper",
                                                              "BigSpender",
                                                              "FreeLoader",
                                                              "Blackout",
                                                              "BubbleBreaker",
                                                              "Locksmith",
                                                              "MasterLocksmith",
                                                              "Lucrative",
                                                              "WorkerBee",
                                                              "BigWinner",
                                                              "DoubleTrouble",
                                                              "TripleTrouble",
                                                              "RoundofTen",
                                                              "Beano",
                                                              "RushChampion",
                                                              "BuffaloStyle",
                                                              "CardKiller",
                                                              "Scavenger",
                                                              "TreasureHunter",
                                                              "PoncedeLeon",
                                                              "PotOGold",
                                                              "LuckyCharms",
                                                              "GoldDigger",
                                                              "Superstar",
                                                              "SpeedDemon",
                                                              "MegaMaster",
                                                              "UltraViolet",
                                                              "StarPower",
                                                              "SuperStarPower",
                                                              "UltraStarPower",
                                                              "FriendFinder",
                                                              "OntheRise",
                                                              "Santa",
                                                              "SunshineCollection",
                                                              "WhiteThunderCollection",
                                                              "DesertCollection",
                                                              "DragonCollection",
                                                              "OrchidCollection",
                                                              "CrossbonesCollection",
                                                              "CarnieCollection",
                                                              "ArtefactCollection",
                                                              "RainforestCollection",
                                                              "OrbitalCollection",
                                                              "CuteCollection",
                                                              "TopAceCollection",
                                                              "WetCollection",
                                                              "OpulentCollection",
                                                              "MythicCollection",
                                                              "SharpShooterCollection",
                                                              "MaxAchievements"};
  // Value 50 gives "MaxAchievements" and 51 an empty view, so a loop over real achievements must
  // end before 50. Superstar at 24 and SuperStarPower at 29 are distinct entries with different
  // capitals; neither can be derived from the other.
  return NameAt(kNames, static_cast<int32_t>(value));
}

// The three blackout shares stand together at the end, at 5, 6 and 7, with the plain one first.
// Values 0 to 4 cover the other subjects, starting with Credits, so a zero-initialised share type
// reads as "Credits" and not as an empty or neutral value.
std::string_view ToString(eFBShareType value) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "Credits",        "Stage",    "Achievement",  "Level",
      "CollectionItem", "Blackout", "MegaBlackout", "UltraBlackout"};
  // With eight names and no end marker, 7 is the last value answered and 8 gives an empty view.
  // "Blackout" is also an achievement name, at position 4 there and 5 here, so the numbers of the
  // two enums cannot be exchanged even where their texts agree.
  return NameAt(kNames, static_cast<int32_t>(value));
}

}  // namespace tb
