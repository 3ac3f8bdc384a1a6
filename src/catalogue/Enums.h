#pragma once
// The game's fixed vocabulary. The numeric values are stored in save files and sent to the
// save-game server: never renumber or reorder a member.

#include <cstdint>
#include <string_view>

namespace tb {

enum class eRoom : int32_t {
  SunnyDay = 0,
  AvalanceClub = 1,
  PharaohsTomb = 2,
  Olympus = 3,
  KnightsOfTheRound = 4,
  WaterGarden = 5,
  BuccaneersBay = 6,
  CarnivalCapers = 7,
  LostTemple = 8,
  HighNoonShowdown = 9,
  TheAmazon = 10,
  SpaceCasinoB1 = 11,
  KittehKatz = 12,
  FlybarCasino = 13,
  PacificaDeep = 14,
  JewelMine = 15,
  MaxRooms = 16,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eRoom value);

enum class ePowerup : int32_t {
  None = 0,
  SingleDaub = 1,
  CoinSquare = 2,
  TreasureChests = 3,
  DoubleXP = 4,
  DoubleCoins = 5,
  TimeWarp = 6,
  SuperStar = 7,
  DaubsAway = 8,
  Coinbow = 9,
  BlobDaub = 10,
  BlackHole = 11,
  IceCreamSunday = 12,
  Burnout = 13,
  CrayonDaub = 14,
  GopherParty = 15,
  UFO = 16,
  InstantBingo = 17,
  Daub2 = 18,
  Daub3 = 19,
  IceCards = 20,
  Daub4 = 21,
  InstantBlackout = 22,
  FireCards = 23,
  Tsunami = 24,
  Stampede = 25,
  GoldMine = 26,
  Daub5 = 27,
  Quake = 28,
  KittenAttack = 29,
  Slot = 30,
  Zombies = 31,
  Ninjas = 32,
  MaxPowerups = 33,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(ePowerup value);

enum class ePowerupType : int32_t {
  Any = 0,
  Basic = 1,
  Elite = 2,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(ePowerupType value);

enum class eCollectionItem : int32_t {
  FlipFlops = 0,
  SandPailShovel = 1,
  BeachBall = 2,
  Umbrella = 3,
  Lemonade = 4,
  Bicycle = 5,
  RollerBlades = 6,
  Skateboard = 7,
  Volleyball = 8,
  Sunglasses = 9,
  GlideSuit = 10,
  Skiis = 11,
  Snowboard = 12,
  JetPack = 13,
  AirLift = 14,
  RocketFXSnowboard = 15,
  RocketFXSkiis = 16,
  HotSpringBath = 17,
  IceBar = 18,
  GPSTracker = 19,
  Sarcophagus = 20,
  Statue = 21,
  Chariot = 22,
  Sphinx = 23,
  Mummy = 24,
  JeweledScarab = 25,
  Pyramid = 26,
  Crook = 27,
  Flail = 28,
  BirdGlider = 29,
  MirroredAegis = 30,
  ApollosLyre = 31,
  PandorasBox = 32,
  GoldenFleece = 33,
  HadesHelmofDarkness = 34,
  SwordofDamocles = 35,
  HephaistosHammer = 36,
  PoseidonTrident = 37,
  WingedSandals = 38,
  BoltsofZeus = 39,
  SwordintheStone = 40,
  LadyintheLake = 41,
  ArthursCrown = 42,
  TheRoundTable = 43,
  CrystalBall = 44,
  CastleGate = 45,
  Throne = 46,
  KnightsArmor = 47,
  KnightsSheild = 48,
  TheBlackKnight = 49,
  Lotus = 50,
  LouisianaIris = 51,
  SwampLily = 52,
  RainLily = 53,
  JapanesePrimrose = 54,
  PerennialHibiscus = 55,
  CardinalFlower = 56,
  JapaneseIris = 57,
  Taro = 58,
  WaterLily = 59,
  Musket = 60,
  Eyepatch = 61,
  Flag = 62,
  TreasureMap = 63,
  PegLeg = 64,
  Cutlass = 65,
  Dagger = 66,
  PirateShip = 67,
  Spyglass = 68,
  Hook = 69,
  FerrisWheel = 70,
  MerryGoRound = 71,
  TheRotor = 72,
  SkySwing = 73,
  GoCarts = 74,
  OceanMotion = 75,
  StuffedBear = 76,
  StuffedElephant = 77,
  StuffedDragon = 78,
  StuffedPinkDragon = 79,
  Idol = 80,
  Ark = 81,
  Grail = 82,
  Speartip = 83,
  Stones = 84,
  SunMedallion = 85,
  AncientScroll = 86,
  RubySheild = 87,
  EmeraldCrown = 88,
  SapphireScepter = 89,
  SixShooter = 90,
  Shotgun = 91,
  Rifle = 92,
  Spitoon = 93,
  StageCoach = 94,
  Badge = 95,
  Knife = 96,
  Dynamite = 97,
  Skull = 98,
  SteamEngine = 99,
  GiantLillyPads = 100,
  PoisonDartFrog = 101,
  Anaconda = 102,
  Jaguar = 103,
  FreshwaterDolphin = 104,
  SquirrelMonkey = 105,
  Piranha = 106,
  CardinalTetra = 107,
  Sloth = 108,
  ArapaimaFish = 109,
  GiantHoloCards = 110,
  RobotArm = 111,
  TeeShirt = 112,
  EscapePod = 113,
  SpaceWrench = 114,
  JumpGate = 115,
  Jetpack = 116,
  SpaceSpeedster = 117,
  VoidRunner = 118,
  ZeroGDice = 119,
  NianCat = 120,
  KeyboardCat = 121,
  CheezeburgerCat = 122,
  CeilingCat = 123,
  GrumpyCat = 124,
  PokemansCat = 125,
  MonorailCat = 126,
  TeknitianCat = 127,
  MelonCat = 128,
  MuffinCat = 129,
  ME262 = 130,
  FOKKERDR1TRIPLANE = 131,
  DH98MOSQUITO = 132,
  P38LIGHTNING = 133,
  F8CRUSADER = 134,
  A6MZERO = 135,
  F4CORSAIR = 136,
  P51MUSTANG = 137,
  F86SABRE = 138,
  P61BLACKWIDOW = 139,
  AncientTablet = 140,
  EpicTrident = 141,
  TourmalineSheild = 142,
  SandovalHelm = 143,
  RiptideRod = 144,
  HeartoftheDeep = 145,
  EyeoftheAbyss = 146,
  UnderseaChariot = 147,
  StingerJetSub = 148,
  WaterScooter = 149,
  Amethyst = 150,
  Opal = 151,
  Garnet = 152,
  Aquamarine = 153,
  Moonstone = 154,
  Topaz = 155,
  TheVarnholtDiamond = 156,
  TheTallowfenRuby = 157,
  TheBrannicSapphire = 158,
  TheOswentEmerald = 159,
  MaxCollectionItems = 160,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eCollectionItem value);

enum class eItemAcquisitionMethod : int32_t {
  BonusRound = 0,
  ShadowCard = 1,
  Chest = 2,
  FriendInvite = 3,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eItemAcquisitionMethod value);

enum class eRewardType : int32_t {
  PowerUp = 0,
  Credits = 1,
  Coins = 2,
  ElitePowerUp = 3,
  CollectionItem = 4,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eRewardType value);

enum class eAchievement : int32_t {
  Bingo = 0,
  WindowShopper = 1,
  BigSpender = 2,
  FreeLoader = 3,
  Blackout = 4,
  BubbleBreaker = 5,
  Locksmith = 6,
  MasterLocksmith = 7,
  Lucrative = 8,
  WorkerBee = 9,
  BigWinner = 10,
  DoubleTrouble = 11,
  TripleTrouble = 12,
  RoundofTen = 13,
  Beano = 14,
  RushChampion = 15,
  BuffaloStyle = 16,
  CardKiller = 17,
  Scavenger = 18,
  TreasureHunter = 19,
  PoncedeLeon = 20,
  PotOGold = 21,
  LuckyCharms = 22,
  GoldDigger = 23,
  Superstar = 24,
  SpeedDemon = 25,
  MegaMaster = 26,
  UltraViolet = 27,
  StarPower = 28,
  SuperStarPower = 29,
  UltraStarPower = 30,
  FriendFinder = 31,
  OntheRise = 32,
  Santa = 33,
  SunshineCollection = 34,
  WhiteThunderCollection = 35,
  DesertCollection = 36,
  DragonCollection = 37,
  OrchidCollection = 38,
  CrossbonesCollection = 39,
  CarnieCollection = 40,
  ArtefactCollection = 41,
  RainforestCollection = 42,
  OrbitalCollection = 43,
  CuteCollection = 44,
  TopAceCollection = 45,
  WetCollection = 46,
  OpulentCollection = 47,
  MythicCollection = 48,
  SharpShooterCollection = 49,
  MaxAchievements = 50,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eAchievement value);

enum class eFBShareType : int32_t {
  Credits = 0,
  Stage = 1,
  Achievement = 2,
  Level = 3,
  CollectionItem = 4,
  Blackout = 5,
  MegaBlackout = 6,
  UltraBlackout = 7,
};
// Member name for log lines; "" for a value outside the enumeration.
std::string_view ToString(eFBShareType value);

constexpr int32_t ToInt(auto value) { return static_cast<int32_t>(value); }

// Real members only: the "none" and count markers (ePowerup::None, MaxPowerups, MaxRooms,
// MaxCollectionItems, MaxAchievements) and values outside the enumerations are not.
constexpr bool IsRealRoom(eRoom room) {
  return ToInt(room) >= 0 && ToInt(room) < ToInt(eRoom::MaxRooms);
}
constexpr bool IsRealPowerup(ePowerup powerup) {
  return ToInt(powerup) > ToInt(ePowerup::None) && ToInt(powerup) < ToInt(ePowerup::MaxPowerups);
}
constexpr bool IsRealCollectionItem(eCollectionItem item) {
  return ToInt(item) >= 0 && ToInt(item) < ToInt(eCollectionItem::MaxCollectionItems);
}
constexpr bool IsRealAchievement(eAchievement achievement) {
  return ToInt(achievement) >= 0 && ToInt(achievement) < ToInt(eAchievement::MaxAchievements);
}

// The room an item belongs to; items are numbered 10 x room + position.
constexpr eRoom RoomOfItem(eCollectionItem item) {
  return static_cast<eRoom>(static_cast<int32_t>(item) / 10);
}

}  // namespace tb
