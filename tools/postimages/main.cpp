// postimages: writes the share posts' pictures under the file names the game links to.
// Usage: postimages OUTPUT_DIR

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "server/Png.h"

namespace {

// Pads one digit to two: 7 gives "07" and 12 gives "12". A number of three digits would pass
// unchanged.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The file is relative to the output folder and may contain subfolders. It also goes to PosterPng
// as the picture's input, so renaming an entry changes more than the path.
struct Image {
  std::string file;
  int width, height;
};

// Lists the pictures without touching the disk. The names must match the game's links letter for
// letter, so keep their spelling, spaces and case.
std::vector<Image> PostImages() {
  std::vector<Image> out;
  // Adds a picture in the wide 600 x 315 format, which all but the city icons use.
  auto wall = [&](std::string file) { out.push_back({std::move(file), 600, 315}); };
  wall("FB_WallPosts_CreditIncrease.png");
  for (const char* name : {"SunnyDay", "Avalanche", "Pharoahs", "Knights", "Carnival", "Temple",
                           "Amazon", "Space", "Kitteh", "Flybar", "Pacifica", "Jewel"}) {
    // These are square, so they bypass the helper above.
    out.push_back({std::string("02 City Icons/OGIcon_600x600_") + name + ".png", 600, 600});
  }
  // The position in this array becomes the number in the file name, from "01_bingo" to
  // "46_Opulent". Add new entries at the end: one put in the middle would renumber those after it.
  const char* achievements[] = {"bingo",         "windowshopper", "bigspender",  "freeloader",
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
  int index = 0;
  for (const char* name : achievements) {
    // The index is raised before use, so numbering starts at 01.
    wall("03 Achievements/WallPost_12_AchievementIcon" + TwoDigits(++index) + "_" + name + ".png");
  }
  wall("04 Level Up/WallPost_LevelUp.png");
  // Level 1 gets no picture: i + 1 runs from 02 to 70.
  for (int i = 1; i <= 69; ++i) wall("04 Level Up/WallPost_Level" + TwoDigits(i + 1) + ".png");
  // Each prefix is joined to the names of its set. It also keeps equal names apart: Jetpack occurs
  // as both 02_AC_Jetpack and 08_SC_Jetpack.
  const std::vector<std::pair<std::string, std::vector<std::string>>> items = {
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
  // The first file built here is "05 Collection Items/01_SunnyDay_FlipFlops.png".
  for (const auto& [prefix, names] : items) {
    for (const auto& name : names) wall("05 Collection Items/" + prefix + name + ".png");
  }
  for (int i = 1; i <= 40; ++i)
    wall("06 Blackout Bingos/WallPost_BlackoutBingo_" + TwoDigits(i) + ".png");
  for (int i = 1; i <= 8; ++i)
    wall("07 Mega Blackouts/WallPost_MegaBlackout_" + TwoDigits(i) + ".png");
  for (int i = 1; i <= 4; ++i)
    wall("08 Ultra Blackouts/WallPost_UltraBlackout_" + TwoDigits(i) + ".png");
  return out;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a picture can't be written and 0 when the whole
// list is done. The first failed write ends the run, and pictures written before it stay on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: postimages OUTPUT_DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root(argv[1]);
  for (const Image& image : PostImages()) {
    const fs::path path = root / image.file;
    // An output stream does not create folders, so the subfolder must exist before the file is
    // opened. A folder that is already there is no error, but a real failure throws, as this
    // overload takes no error code.
    fs::create_directories(path.parent_path());
    // The poster is made from the relative name, so the output folder has no influence on it.
    const std::string png = tb::server::PosterPng(image.file, image.width, image.height);
    // Binary mode stops newline translation from altering PNG bytes on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // This also catches a file that could not be opened, because writing to such a stream fails.
    if (!out) {
      std::cerr << "postimages: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
