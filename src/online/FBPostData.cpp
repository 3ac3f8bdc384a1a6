/*
 * Builds the pieces of a share post: the page it links to, its picture address, its description
 * and its title. Each kind of post selects one title template and one picture table, and an index
 * then selects the file in that table. Both page and picture addresses start from the webUrl
 * setting, read again at each call, while the texts and tables are constants. The usual path is
 * GetPostTitle, then Format to fill in the names, then GetPostImageLocation for the picture. The
 * tables depend on their order, because callers pass positions and not file names.
 */
#include "online/FBPostData.h"

#include <algorithm>

#include "online/OnlineSettings.h"

namespace tb {

// The address is put together at each call, so a later webUrl value shows in the next post. The
// joined part starts with a slash, so webUrl is expected without one at its end.
std::string FBPostData::TargetLocation() {
  return OnlineSettings::Current().webUrl + "/BingoServer/index.php";
}

// Ends with a slash because the table entries are relative paths and are appended directly.
// Without it the folder name and the file path would run together.
std::string FBPostData::PostImageBaseLocation() {
  return OnlineSettings::Current().webUrl + "/BingoServer/";
}

// The compiler joins the adjacent literals into one string. Each piece but the last ends with a
// space, which keeps words at the joins apart, as in "action " followed by "style".
// FacebookManager puts this text into the share link in escaped form, so punctuation and spaces
// are allowed here.
const std::string FBPostData::PostDescriptionText =
    "Tollivar Bingo takes bingo games in a bold new direction with unparalleled arcade action "
    "style play, 3D effects and graphics, mini games, more unique animated power-ups. And coming "
    "soon, team community challenges, more cards to play, and room by room leaderboards.";

// With a single entry, GetPostImageLocation clamps whatever index it gets to 0, so a credits post
// shows this file for any index.
const std::vector<std::string> FBPostData::CreditsPostImages = {"FB_WallPosts_CreditIncrease.png"};

// Positions count from 0: index 0 is SunnyDay and index 11 is Jewel, which larger indexes also
// get. The two-digit folder prefix is part of the path and has no bearing on the index.
const std::vector<std::string> FBPostData::StagePostImages = {
    "02 City Icons/OGIcon_600x600_SunnyDay.png", "02 City Icons/OGIcon_600x600_Avalanche.png",
    "02 City Icons/OGIcon_600x600_Pharoahs.png", "02 City Icons/OGIcon_600x600_Knights.png",
    "02 City Icons/OGIcon_600x600_Carnival.png", "02 City Icons/OGIcon_600x600_Temple.png",
    "02 City Icons/OGIcon_600x600_Amazon.png",   "02 City Icons/OGIcon_600x600_Space.png",
    "02 City Icons/OGIcon_600x600_Kitteh.png",   "02 City Icons/OGIcon_600x600_Flybar.png",
    "02 City Icons/OGIcon_600x600_Pacifica.png", "02 City Icons/OGIcon_600x600_Jewel.png"};

// ShareAchievement uses the enum's number as the position here, so a new file must go where its
// achievement's number points. File numbers run one ahead of positions: index 0 is Icon01 and
// index 45 is Icon46. Inserting or removing an entry in the middle shifts the picture of each
// achievement after it.
const std::vector<std::string> FBPostData::AchievementPostImages = {
    "03 Achievements/WallPost_12_AchievementIcon01_bingo.png",
    "03 Achievements/WallPost_12_AchievementIcon02_windowshopper.png",
    "03 Achievements/WallPost_12_AchievementIcon03_bigspender.png",
    "03 Achievements/WallPost_12_AchievementIcon04_freeloader.png",
    "03 Achievements/WallPost_12_AchievementIcon05_blackout.png",
    "03 Achievements/WallPost_12_AchievementIcon06_bubblebreaker.png",
    "03 Achievements/WallPost_12_AchievementIcon07_locksmith.png",
    "03 Achievements/WallPost_12_AchievementIcon08_masterlocksmith4.png",
    "03 Achievements/WallPost_12_AchievementIcon09_lucrative.png",
    "03 Achievements/WallPost_12_AchievementIcon10_workerbee.png",
    "03 Achievements/WallPost_12_AchievementIcon11_bigwinner.png",
    "03 Achievements/WallPost_12_AchievementIcon12_doubletrouble.png",
    "03 Achievements/WallPost_12_AchievementIcon13_tripletrouble.png",
    "03 Achievements/WallPost_12_AchievementIcon14_roundoften.png",
    "03 Achievements/WallPost_12_AchievementIcon15_beano.png",
    "03 Achievements/WallPost_12_AchievementIcon16_quorchamp.png",
    "03 Achievements/WallPost_12_AchievementIcon17_quorstyle.png",
    "03 Achievements/WallPost_12_AchievementIcon18_cardkiller.png",
    "03 Achievements/WallPost_12_AchievementIcon19_scavenger.png",
    "03 Achievements/WallPost_12_AchievementIcon20_treasurehunter.png",
    "03 Achievements/WallPost_12_AchievementIcon21_poncedeleon.png",
    "03 Achievements/WallPost_12_AchievementIcon22_potogold.png",
    "03 Achievements/WallPost_12_AchievementIcon23_luckycharms.png",
    "03 Achievements/WallPost_12_AchievementIcon24_golddigger.png",
    "03 Achievements/WallPost_12_AchievementIcon25_superstar.png",
    "03 Achievements/WallPost_12_AchievementIcon26_speeddemon.png",
    "03 Achievements/WallPost_12_AchievementIcon27_MegaMaster.png",
    "03 Achievements/WallPost_12_AchievementIcon28_UltraViolet.png",
    "03 Achievements/WallPost_12_AchievementIcon29_StarPower.png",
    "03 Achievements/WallPost_12_AchievementIcon30_SSPower.png",
    "03 Achievements/WallPost_12_AchievementIcon31_USPower.png",
    "03 Achievements/WallPost_12_AchievementIcon32_FriendFinder.png",
    "03 Achievements/WallPost_12_AchievementIcon33_OntheRise.png",
    "03 Achievements/WallPost_12_AchievementIcon34_Santa.png",
    "03 Achievements/WallPost_12_AchievementIcon35_Sunshine.png",
    "03 Achievements/WallPost_12_AchievementIcon36_Thunder.png",
    "03 Achievements/WallPost_12_AchievementIcon37_Desert.png",
    "03 Achievements/WallPost_12_AchievementIcon38_Dragon.png",
    "03 Achievements/WallPost_12_AchievementIcon39_Carnie.png",
    "03 Achievements/WallPost_12_AchievementIcon40_Artefact.png",
    "03 Achievements/WallPost_12_AchievementIcon41_Rainforest.png",
    "03 Achievements/WallPost_12_AchievementIcon42_Orbital.png",
    "03 Achievements/WallPost_12_AchievementIcon43_Cute.png",
    "03 Achievements/WallPost_12_AchievementIcon44_TopAce.png",
    "03 Achievements/WallPost_12_AchievementIcon45_Wet.png",
    "03 Achievements/WallPost_12_AchievementIcon46_Opulent.png"};

// ShareLevelUp passes the level minus one. Level 2 becomes index 1 and gets WallPost_Level02.png,
// while level 1 becomes index 0 and gets the general WallPost_LevelUp.png. The last position is
// 69, so level 71, index 70, is clamped to the file for level 70.
const std::vector<std::string> FBPostData::LevelPostImages = {
    "04 Level Up/WallPost_LevelUp.png", "04 Level Up/WallPost_Level02.png",
    "04 Level Up/WallPost_Level03.png", "04 Level Up/WallPost_Level04.png",
    "04 Level Up/WallPost_Level05.png", "04 Level Up/WallPost_Level06.png",
    "04 Level Up/WallPost_Level07.png", "04 Level Up/WallPost_Level08.png",
    "04 Level Up/WallPost_Level09.png", "04 Level Up/WallPost_Level10.png",
    "04 Level Up/WallPost_Level11.png", "04 Level Up/WallPost_Level12.png",
    "04 Level Up/WallPost_Level13.png", "04 Level Up/WallPost_Level14.png",
    "04 Level Up/WallPost_Level15.png", "04 Level Up/WallPost_Level16.png",
    "04 Level Up/WallPost_Level17.png", "04 Level Up/WallPost_Level18.png",
    "04 Level Up/WallPost_Level19.png", "04 Level Up/WallPost_Level20.png",
    "04 Level Up/WallPost_Level21.png", "04 Level Up/WallPost_Level22.png",
    "04 Level Up/WallPost_Level23.png", "04 Level Up/WallPost_Level24.png",
    "04 Level Up/WallPost_Level25.png", "04 Level Up/WallPost_Level26.png",
    "04 Level Up/WallPost_Level27.png", "04 Level Up/WallPost_Level28.png",
    "04 Level Up/WallPost_Level29.png", "04 Level Up/WallPost_Level30.png",
    "04 Level Up/WallPost_Level31.png", "04 Level Up/WallPost_Level32.png",
    "04 Level Up/WallPost_Level33.png", "04 Level Up/WallPost_Level34.png",
    "04 Level Up/WallPost_Level35.png", "04 Level Up/WallPost_Level36.png",
    "04 Level Up/WallPost_Level37.png", "04 Level Up/WallPost_Level38.png",
    "04 Level Up/WallPost_Level39.png", "04 Level Up/WallPost_Level40.png",
    "04 Level Up/WallPost_Level41.png", "04 Level Up/WallPost_Level42.png",
    "04 Level Up/WallPost_Level43.png", "04 Level Up/WallPost_Level44.png",
    "04 Level Up/WallPost_Level45.png", "04 Level Up/WallPost_Level46.png",
    "04 Level Up/WallPost_Level47.png", "04 Level Up/WallPost_Level48.png",
    "04 Level Up/WallPost_Level49.png", "04 Level Up/WallPost_Level50.png",
    "04 Level Up/WallPost_Level51.png", "04 Level Up/WallPost_Level52.png",
    "04 Level Up/WallPost_Level53.png", "04 Level Up/WallPost_Level54.png",
    "04 Level Up/WallPost_Level55.png", "04 Level Up/WallPost_Level56.png",
    "04 Level Up/WallPost_Level57.png", "04 Level Up/WallPost_Level58.png",
    "04 Level Up/WallPost_Level59.png", "04 Level Up/WallPost_Level60.png",
    "04 Level Up/WallPost_Level61.png", "04 Level Up/WallPost_Level62.png",
    "04 Level Up/WallPost_Level63.png", "04 Level Up/WallPost_Level64.png",
    "04 Level Up/WallPost_Level65.png", "04 Level Up/WallPost_Level66.png",
    "04 Level Up/WallPost_Level67.png", "04 Level Up/WallPost_Level68.png",
    "04 Level Up/WallPost_Level69.png", "04 Level Up/WallPost_Level70.png"};

// Twelve groups of ten files, one group after the other, indexed by the collection item's enum
// number. The position is therefore ten times the zero-based group plus the place within it: index
// 10 is the first 02_AC file and index 25 is 03_PT_Scarab.png. A group with more or fewer than ten
// files would shift all groups behind it.
const std::vector<std::string> FBPostData::ItemPostImages = {
    "05 Collection Items/01_SunnyDay_FlipFlops.png",
    "05 Collection Items/01_SunnyDay_Pail.png",
    "05 Collection Items/01_SunnyDay_BeachBall.png",
    "05 Collection Items/01_SunnyDay_Umbrella.png",
    "05 Collection Items/01_SunnyDay_Lemonade.png",
    "05 Collection Items/01_SunnyDay_Bike.png",
    "05 Collection Items/01_SunnyDay_Rollerblades.png",
    "05 Collection Items/01_SunnyDay_Skateboard.png",
    "05 Collection Items/01_SunnyDay_Volleyball.png",
    "05 Collection Items/01_SunnyDay_Shades.png",
    "05 Collection Items/02_AC_GlideSuit.png",
    "05 Collection Items/02_AC_Skiis.png",
    "05 Collection Items/02_AC_Snowboard.png",
    "05 Collection Items/02_AC_Jetpack.png",
    "05 Collection Items/02_AC_Airlift.png",
    "05 Collection Items/02_AC_FXSnowboard.png",
    "05 Collection Items/02_AC_FXSkiis.png",
    "05 Collection Items/02_AC_HotSprings.png",
    "05 Collection Items/02_AC_IceBar.png",
    "05 Collection Items/02_AC_GPS.png",
    "05 Collection Items/03_PT_Sarcophagus.png",
    "05 Collection Items/03_PT_Obelisk.png",
    "05 Collection Items/03_PT_Chariot.png",
    "05 Collection Items/03_PT_Sphinx.png",
    "05 Collection Items/03_PT_Mummy.png",
    "05 Collection Items/03_PT_Scarab.png",
    "05 Collection Items/03_PT_Pyramid.png",
    "05 Collection Items/03_PT_Crook.png",
    "05 Collection Items/03_PT_Flail.png",
    "05 Collection Items/03_PT_BirdGlider.png",
    "05 Collection Items/04_KR_Stone.png",
    "05 Collection Items/04_KR_Spear.png",
    "05 Collection Items/04_KR_Crown.png",
    "05 Collection Items/04_KR_Table.png",
    "05 Collection Items/04_KR_CrystalBall.png",
    "05 Collection Items/04_KR_Gate.png",
    "05 Collection Items/04_KR_Throne.png",
    "05 Collection Items/04_KR_Armor.png",
    "05 Collection Items/04_KR_Sheild.png",
    "05 Collection Items/04_KR_BlackKnight.png",
    "05 Collection Items/05_CC_FerrisWheel.png",
    "05 Collection Items/05_CC_MerryGoRound.png",
    "05 Collection Items/05_CC_TheRotor.png",
    "05 Collection Items/05_CC_SkySwing.png",
    "05 Collection Items/05_CC_GoCart.png",
    "05 Collection Items/05_CC_SpaceChase.png",
    "05 Collection Items/05_CC_Bear.png",
    "05 Collection Items/05_CC_Elephant.png",
    "05 Collection Items/05_CC_Dragon.png",
    "05 Collection Items/05_CC_PinkDragon.png",
    "05 Collection Items/06_LT_Idol.png",
    "05 Collection Items/06_LT_Ark.png",
    "05 Collection Items/06_LT_Grail.png",
    "05 Collection Items/06_LT_Speartip.png",
    "05 Collection Items/06_LT_Stones.png",
    "05 Collection Items/06_LT_SunMedallion.png",
    "05 Collection Items/06_LT_Scroll.png",
    "05 Collection Items/06_LT_RubySheild.png",
    "05 Collection Items/06_LT_EmeraldCrown.png",
    "05 Collection Items/06_LT_Scepter.png",
    "05 Collection Items/07_TA_Frog.png",
    "05 Collection Items/07_TA_LillyPads.png",
    "05 Collection Items/07_TA_Anaconda.png",
    "05 Collection Items/07_TA_Jaguar.png",
    "05 Collection Items/07_TA_Dolphin.png",
    "05 Collection Items/07_TA_Monkey.png",
    "05 Collection Items/07_TA_Piranha.png",
    "05 Collection Items/07_TA_Tetra.png",
    "05 Collection Items/07_TA_Sloth.png",
    "05 Collection Items/07_TA_Arapaima.png",
    "05 Collection Items/08_SC_HoloCards.png",
    "05 Collection Items/08_SC_RobotArm.png",
    "05 Collection Items/08_SC_TeeShirt.png",
    "05 Collection Items/08_SC_EscapePod.png",
    "05 Collection Items/08_SC_Wrench.png",
    "05 Collection Items/08_SC_JumpGate.png",
    "05 Collection Items/08_SC_Jetpack.png",
    "05 Collection Items/08_SC_SpaceSpeedster.png",
    "05 Collection Items/08_SC_VoidRunner.png",
    "05 Collection Items/08_SC_ZeroGDice.png",
    "05 Collection Items/09_KK_Blintzen.png",
    "05 Collection Items/09_KK_Stoner.png",
    "05 Collection Items/09_KK_Hammock.png",
    "05 Collection Items/09_KK_Eyeballs.png",
    "05 Collection Items/09_KK_Anger.png",
    "05 Collection Items/09_KK_Collector.png",
    "05 Collection Items/09_KK_Hover.png",
    "05 Collection Items/09_KK_Tech.png",
    "05 Collection Items/09_KK_MuffinHat.png",
    "05 Collection Items/09_KK_Space.png",
    "05 Collection Items/10_FB_Swallow.png",
    "05 Collection Items/10_FB_Triplane.png",
    "05 Collection Items/10_FB_Mosquito.png",
    "05 Collection Items/10_FB_Lightning.png",
    "05 Collection Items/10_FB_Crusader.png",
    "05 Collection Items/10_FB_Zero.png",
    "05 Collection Items/10_FB_Corsair.png",
    "05 Collection Items/10_FB_Mustang.png",
    "05 Collection Items/10_FB_Sabre.png",
    "05 Collection Items/10_FB_BlackWidow.png",
    "05 Collection Items/11_PD_Bannerfish.png",
    "05 Collection Items/11_PD_Blacktip.png",
    "05 Collection Items/11_PD_CopperBanded.png",
    "05 Collection Items/11_PD_Flame.png",
    "05 Collection Items/11_PD_Forceps.png",
    "05 Collection Items/11_PD_FourEye.png",
    "05 Collection Items/11_PD_Midnight.png",
    "05 Collection Items/11_PD_Oriole.png",
    "05 Collection Items/11_PD_RoyalGramma.png",
    "05 Collection Items/11_PD_Saddleback.png",
    "05 Collection Items/12_JM_Amethyst.png",
    "05 Collection Items/12_JM_Opal.png",
    "05 Collection Items/12_JM_Garnet.png",
    "05 Collection Items/12_JM_Aquamarine.png",
    "05 Collection Items/12_JM_Moonstone.png",
    "05 Collection Items/12_JM_Topaz.png",
    "05 Collection Items/12_JM_Diamond.png",
    "05 Collection Items/12_JM_Ruby.png",
    "05 Collection Items/12_JM_Sapphire.png",
    "05 Collection Items/12_JM_Emerald.png"};

// ShareBlackoutBingos passes the count minus one, so 3 blackouts give index 2 and the file ending
// in _03. Counts above 40 keep the last picture.
const std::vector<std::string> FBPostData::BlackoutPostImages = {
    "06 Blackout Bingos/WallPost_BlackoutBingo_01.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_02.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_03.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_04.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_05.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_06.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_07.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_08.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_09.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_10.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_11.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_12.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_13.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_14.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_15.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_16.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_17.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_18.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_19.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_20.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_21.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_22.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_23.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_24.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_25.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_26.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_27.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_28.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_29.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_30.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_31.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_32.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_33.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_34.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_35.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_36.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_37.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_38.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_39.png",
    "06 Blackout Bingos/WallPost_BlackoutBingo_40.png"};

// Found by the count minus one, as for plain blackouts. The table stops at 8, so a count of 9
// becomes index 8, is clamped to 7 and shows the file ending in _08.
const std::vector<std::string> FBPostData::MegaBlackoutPostImages = {
    "07 Mega Blackouts/WallPost_MegaBlackout_01.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_02.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_03.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_04.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_05.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_06.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_07.png",
    "07 Mega Blackouts/WallPost_MegaBlackout_08.png"};

// Four files, again found by the count minus one. A count of 4 or more gives the last of them.
const std::vector<std::string> FBPostData::UltraBlackoutPostImages = {
    "08 Ultra Blackouts/WallPost_UltraBlackout_01.png",
    "08 Ultra Blackouts/WallPost_UltraBlackout_02.png",
    "08 Ultra Blackouts/WallPost_UltraBlackout_03.png",
    "08 Ultra Blackouts/WallPost_UltraBlackout_04.png"};

// GetPostTitle uses the share type's enum number as the position, so the order must follow the
// numeric values of eFBShareType, and a new kind needs its template at its own number. In each
// template {0} is the player's name. The meaning of {1} depends on the kind: a stage, achievement
// or item name, a level, or a number of blackouts. Only the collection item template uses {2}, for
// the room.
const std::vector<std::string> FBPostData::PostTitleText = {
    "{0} just got a raise!! Get more bonus credits with more experience in Tollivar Bingo!",
    "{0} just unlocked the {1} level in Tollivar Bingo!",
    "{0} just won the {1} achievement in Tollivar Bingo!",
    "{0} just Leveled up to LEVEL {1} in Tollivar Bingo!",
    "{0} just found the {1} collection item from the {2} level in Tollivar Bingo!",
    "{0} just won {1} BLACKOUT BINGOS in Tollivar Bingo!",
    "{0} just won 1 MEGA BLACKOUT BINGO in Tollivar Bingo!",
    "{0} just won 1 ULTRA BLACKOUT BINGO in Tollivar Bingo!"};

// Returns the raw template with its placeholders still in it. The caller passes it through Format
// before showing it.
std::string FBPostData::GetPostTitle(eFBShareType type) {
  const int i = ToInt(type);
  // An enum variable can hold a number outside its named values, so both ends are tested before
  // indexing. The vector's [] makes no check itself, and an out-of-range read would be undefined.
  if (i < 0 || i >= static_cast<int>(PostTitleText.size())) return {};
  return PostTitleText[static_cast<size_t>(i)];
}

// The parameter has no name because it plays no part: all kinds of post link to the same page.
std::string FBPostData::GetPostTargetLocation(eFBShareType) { return TargetLocation(); }

// Works in two steps: the type selects a table, then the index, held within that table's bounds,
// selects the file. The result is a full address whose folder names still contain plain spaces, so
// it must be escaped before it becomes part of another link, as FacebookManager::ContentLink does.
std::optional<std::string> FBPostData::GetPostImageLocation(eFBShareType type, int which) {
  // Points at one of the static tables, so nothing is copied or owned here. It stays null when no
  // case below matches.
  const std::vector<std::string>* table = nullptr;
  // There is no default case, so a value outside the listed kinds falls through with the table
  // still null. A new share kind needs a case here as well as a title template.
  switch (type) {
    case eFBShareType::Credits:
      table = &CreditsPostImages;
      break;
    case eFBShareType::Stage:
      table = &StagePostImages;
      break;
    case eFBShareType::Achievement:
      table = &AchievementPostImages;
      break;
    case eFBShareType::Level:
      table = &LevelPostImages;
      break;
    case eFBShareType::CollectionItem:
      table = &ItemPostImages;
      break;
    case eFBShareType::Blackout:
      table = &BlackoutPostImages;
      break;
    case eFBShareType::MegaBlackout:
      table = &MegaBlackoutPostImages;
      break;
    case eFBShareType::UltraBlackout:
      table = &UltraBlackoutPostImages;
      break;
  }
  // Tested before the size is read, since the pointer would otherwise be followed while null.
  // Callers can tell this result from a real address, and Share turns it into an empty text.
  if (!table) return std::nullopt;
  // Converted to int before the subtraction, so that it can be compared with a signed index. The
  // tables must keep at least one entry: an empty one would give -1, and std::clamp is undefined
  // when its upper bound is below its lower one.
  const int last = static_cast<int>(table->size()) - 1;
  // Clamping keeps a post possible for values the artwork does not cover. For the ultra table last
  // is 3, so index 6 reads entry 3 and index -1 reads entry 0.
  return PostImageBaseLocation() + (*table)[static_cast<size_t>(std::clamp(which, 0, last))];
}

// Makes one pass from left to right and never scans inserted text again. A player name that
// happens to contain {1} therefore appears as it is and is not replaced by the next argument.
std::string FBPostData::Format(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  // The extra 32 characters leave room for typical names and numbers, which saves reallocations.
  // It is no limit, as the string grows when the arguments are longer.
  out.reserve(format.size() + 32);
  for (size_t i = 0; i < format.size(); ++i) {
    // A placeholder is exactly three characters: a brace, one digit and a brace. The length test
    // comes before the reads at i + 1 and i + 2, so a lone brace near the end is copied as text.
    // So is {10}, because its third character is a digit and not the closing brace.
    if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
        format[i + 1] <= '9') {
      // Subtracting the character '0' turns the digit into its number, so '2' gives 2. The test
      // above guarantees a result from 0 to 9.
      const auto n = static_cast<size_t>(format[i + 1] - '0');
      // A placeholder without a matching argument vanishes from the result: "{0} and {1}" with the
      // single argument "A" becomes "A and ".
      if (n < args.size()) out += args[n];
      // Skips the digit and the closing brace. The loop's own increment then steps past the
      // opening brace, three characters in all.
      i += 2;
      continue;
    }
    // Reached for ordinary text and for braces that form no placeholder. Braces have no escape
    // form, so "{{0}}" keeps its outer pair around the inserted argument.
    out.push_back(format[i]);
  }
  return out;
}

}  // namespace tb
