// The parts of a share post: page, description, title templates and every image file by kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "online/FBPostData.h"
#include "online/OnlineSettings.h"

using tb::eFBShareType;
using tb::FBPostData;

namespace {

// Pads to at least two digits, as the numbers in the image names are written: 7 gives "07" and 70
// gives "70". snprintf never writes past the buffer, so a longer number would be cut short, not
// overrun it.
std::string PostTwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

TEST(FBPostData, PageAndImageFolderFollowTheWebServer) {
  // The expected prefix is read from the current settings instead of being written out, so the
  // checks hold for whichever web server is configured.
  const std::string web = tb::OnlineSettings::Current().webUrl;
  EXPECT_EQ(FBPostData::TargetLocation(), web + "/BingoServer/index.php");
  EXPECT_EQ(FBPostData::PostImageBaseLocation(), web + "/BingoServer/");
  EXPECT_EQ(FBPostData::GetPostTargetLocation(eFBShareType::Stage), FBPostData::TargetLocation());
  EXPECT_EQ(FBPostData::GetPostDescription(),
            "Tollivar Bingo takes bingo games in a bold new direction with unparalleled arcade "
            "action style play, 3D effects and graphics, mini games, more unique animated "
            "power-ups. And coming soon, team community challenges, more cards to play, and room "
            "by room leaderboards.");
}

TEST(FBPostData, TitleTemplatesByKind) {
  // The position in this list is the numeric value of the share type, because the loop casts the
  // index to eFBShareType. A kind that is added or moved in the enum has to be added or moved here
  // too. The placeholders stay unfilled: GetPostTitle hands back the template itself.
  const char* const titles[] = {
      "{0} just got a raise!! Get more bonus credits with more experience in Tollivar Bingo!",
      "{0} just unlocked the {1} level in Tollivar Bingo!",
      "{0} just won the {1} achievement in Tollivar Bingo!",
      "{0} just Leveled up to LEVEL {1} in Tollivar Bingo!",
      "{0} just found the {1} collection item from the {2} level in Tollivar Bingo!",
      "{0} just won {1} BLACKOUT BINGOS in Tollivar Bingo!",
      "{0} just won 1 MEGA BLACKOUT BINGO in Tollivar Bingo!",
      "{0} just won 1 ULTRA BLACKOUT BINGO in Tollivar Bingo!",
  };
  // A size mismatch ends the test here, because the loop relies on position t meaning the same
  // kind on both sides.
  ASSERT_EQ(FBPostData::PostTitleText.size(), std::size(titles));
  for (int t = 0; t < static_cast<int>(std::size(titles)); ++t) {
    EXPECT_EQ(FBPostData::GetPostTitle(static_cast<eFBShareType>(t)), titles[t]) << t;
  }
  // 8 is the first value after the eight templates and -1 lies before them. Both give an empty
  // title, so a bad cast does not index outside the table.
  EXPECT_EQ(FBPostData::GetPostTitle(static_cast<eFBShareType>(8)), "");
  EXPECT_EQ(FBPostData::GetPostTitle(static_cast<eFBShareType>(-1)), "");
}

// Joins the pieces without adding a separator, so the folder argument may also carry the start of
// the file name: "02 City Icons/OGIcon_600x600_" and "SunnyDay" give "02 City
// Icons/OGIcon_600x600_SunnyDay.png".
std::vector<std::string> PostFiles(const std::string& folder,
                                   const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(folder + n + ".png");
  return out;
}

// File numbers start at 1 while indices start at 0: a count of 8 gives 01 to 08, and index 0 is
// the file ending in 01.
std::vector<std::string> PostNumbered(const std::string& stem, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(stem + PostTwoDigits(i + 1) + ".png");
  return out;
}

// Flattens twelve groups of ten into one list of 120, so an item's index is its group times ten
// plus its place in the group: "Jetpack" of the second group is 1 * 10 + 3 = 13. The order of both
// groups and names therefore matters.
std::vector<std::string> PostItemFiles() {
  struct Group {
    const char* prefix;
    std::vector<std::string> names;
  };
  // The names are compared letter for letter with ItemPostImages, spelling and case included, so
  // changing one here alone makes the test fail.
  const Group groups[] = {
      {"01_SunnyDay_",
       {"FlipFlops", "Pail", "BeachBall", "Umbrella", "Lemonade", "Bike", "Rollerblades",
        "Skateboard", "Volleyball", "Shades"}},
      {"02_AC_",
       {"GlideSuit", "Skiis", "Snowboard", "Jetpack", "Airlift", "FXSnowboard", "FXSkiis",
        "HotSprings", "IceBar", "GPS"}},
      {"03_PT_",
       {"Sarcophagus", "Obelisk", "Chariot", "Sphinx", "Mummy", "Scarab", "Pyramid", "Crook",
        "Flail", "BirdGlider"}},
      {"04_KR_",
       {"Stone", "Spear", "Crown", "Table", "CrystalBall", "Gate", "Throne", "Armor", "Sheild",
        "BlackKnight"}},
      {"05_CC_",
       {"FerrisWheel", "MerryGoRound", "TheRotor", "SkySwing", "GoCart", "SpaceChase", "Bear",
        "Elephant", "Dragon", "PinkDragon"}},
      {"06_LT_",
       {"Idol", "Ark", "Grail", "Speartip", "Stones", "SunMedallion", "Scroll", "RubySheild",
        "EmeraldCrown", "Scepter"}},
      {"07_TA_",
       {"Frog", "LillyPads", "Anaconda", "Jaguar", "Dolphin", "Monkey", "Piranha", "Tetra", "Sloth",
        "Arapaima"}},
      {"08_SC_",
       {"HoloCards", "RobotArm", "TeeShirt", "EscapePod", "Wrench", "JumpGate", "Jetpack",
        "SpaceSpeedster", "VoidRunner", "ZeroGDice"}},
      {"09_KK_",
       {"Blintzen", "Stoner", "Hammock", "Eyeballs", "Anger", "Collector", "Hover", "Tech",
        "MuffinHat", "Space"}},
      {"10_FB_",
       {"Swallow", "Triplane", "Mosquito", "Lightning", "Crusader", "Zero", "Corsair", "Mustang",
        "Sabre", "BlackWidow"}},
      {"11_PD_",
       {"Bannerfish", "Blacktip", "CopperBanded", "Flame", "Forceps", "FourEye", "Midnight",
        "Oriole", "RoyalGramma", "Saddleback"}},
      {"12_JM_",
       {"Amethyst", "Opal", "Garnet", "Aquamarine", "Moonstone", "Topaz", "Diamond", "Ruby",
        "Sapphire", "Emerald"}},
  };
  std::vector<std::string> out;
  for (const Group& g : groups) {
    for (const std::string& f :
         PostFiles(std::string("05 Collection Items/") + g.prefix, g.names)) {
      out.push_back(f);
    }
  }
  return out;
}

// Each name is preceded by its 1-based position, from "Icon01_bingo" to "Icon46_Opulent".
// Inserting a name in the middle renumbers every file after it.
std::vector<std::string> PostAchievementFiles() {
  const std::vector<std::string> names = {
      "bingo",         "windowshopper", "bigspender",  "freeloader",
      "blackout",      "bubblebreaker", "locksmith",   "masterlocksmith4",
      "lucrative",     "workerbee",     "bigwinner",   "doubletrouble",
      "tripletrouble", "roundoften",    "beano",       "quorchamp",
      "quorstyle",     "cardkiller",    "scavenger",   "treasurehunter",
      "poncedeleon",   "potogold",      "luckycharms", "golddigger",
      "superstar",     "speeddemon",    "MegaMaster",  "UltraViolet",
      "StarPower",     "SSPower",       "USPower",     "FriendFinder",
      "OntheRise",     "Santa",         "Sunshine",    "Thunder",
      "Desert",        "Dragon",        "Carnie",      "Artefact",
      "Rainforest",    "Orbital",       "Cute",        "TopAce",
      "Wet",           "Opulent"};
  std::vector<std::string> out;
  for (size_t i = 0; i < names.size(); ++i) {
    out.push_back("03 Achievements/WallPost_12_AchievementIcon" +
                  PostTwoDigits(static_cast<int>(i) + 1) + "_" + names[i] + ".png");
  }
  return out;
}

// The first file has no number; the others carry index plus one, so index 1 is Level02 and index
// 69 is Level70, which makes 70 files.
std::vector<std::string> PostLevelFiles() {
  std::vector<std::string> out = {"04 Level Up/WallPost_LevelUp.png"};
  for (int i = 1; i < 70; ++i)
    out.push_back("04 Level Up/WallPost_Level" + PostTwoDigits(i + 1) + ".png");
  return out;
}

// Every file of every kind, looked up by its index; indices past either end give the end file.
TEST(FBPostData, ImageFilesByKindAndIndex) {
  struct Kind {
    eFBShareType type;
    // Refers to the table itself instead of a copy, while the files member beside it holds the
    // expected names, built independently.
    const std::vector<std::string>& table;
    std::vector<std::string> files;
  };
  const Kind kinds[] = {
      {eFBShareType::Credits, FBPostData::CreditsPostImages, {"FB_WallPosts_CreditIncrease.png"}},
      {eFBShareType::Stage, FBPostData::StagePostImages,
       PostFiles("02 City Icons/OGIcon_600x600_",
                 {"SunnyDay", "Avalanche", "Pharoahs", "Knights", "Carnival", "Temple", "Amazon",
                  "Space", "Kitteh", "Flybar", "Pacifica", "Jewel"})},
      {eFBShareType::Achievement, FBPostData::AchievementPostImages, PostAchievementFiles()},
      {eFBShareType::Level, FBPostData::LevelPostImages, PostLevelFiles()},
      {eFBShareType::CollectionItem, FBPostData::ItemPostImages, PostItemFiles()},
      {eFBShareType::Blackout, FBPostData::BlackoutPostImages,
       PostNumbered("06 Blackout Bingos/WallPost_BlackoutBingo_", 40)},
      {eFBShareType::MegaBlackout, FBPostData::MegaBlackoutPostImages,
       PostNumbered("07 Mega Blackouts/WallPost_MegaBlackout_", 8)},
      {eFBShareType::UltraBlackout, FBPostData::UltraBlackoutPostImages,
       PostNumbered("08 Ultra Blackouts/WallPost_UltraBlackout_", 4)},
  };
  const std::string base = FBPostData::PostImageBaseLocation();
  for (const Kind& k : kinds) {
    // Adds the number of the kind to any failure in this round, since the same checks run for all
    // kinds.
    SCOPED_TRACE(static_cast<int>(k.type));
    // Comparing the whole table catches missing, extra or reordered entries; the loop below then
    // checks the lookup that works on it.
    EXPECT_EQ(k.table, k.files);
    const int n = static_cast<int>(k.files.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(FBPostData::GetPostImageLocation(k.type, i), base + k.files[static_cast<size_t>(i)])
          << i;
    }
    // n is one past the last index. For levels that is 70, which gives the same file as index 69;
    // for credits, with a single file, every index tried gives that one.
    EXPECT_EQ(FBPostData::GetPostImageLocation(k.type, n), base + k.files.back());
    EXPECT_EQ(FBPostData::GetPostImageLocation(k.type, -1), base + k.files.front());
  }
  // An unknown kind has no end file to fall back on, so the result is empty here, unlike the
  // out-of-range index above.
  EXPECT_FALSE(FBPostData::GetPostImageLocation(static_cast<eFBShareType>(8), 0).has_value());
  EXPECT_FALSE(FBPostData::GetPostImageLocation(static_cast<eFBShareType>(-1), 0).has_value());
}

}  // namespace
