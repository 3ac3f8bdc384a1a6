#pragma once
// FBPostData: what makes up a share post: the share page on the game's web server, the image
// folder there, one description for every post, a title template per kind of post and a table of
// image files per kind. The web server's address is the webUrl setting.

#include <optional>
#include <string>
#include <vector>

#include "catalogue/Enums.h"

namespace tb {

class FBPostData {
 public:
  // The web server's address + "/BingoServer/index.php".
  static std::string TargetLocation();
  // The web server's address + "/BingoServer/".
  static std::string PostImageBaseLocation();
  static const std::string PostDescriptionText;
  static const std::vector<std::string> CreditsPostImages;
  static const std::vector<std::string> StagePostImages;
  static const std::vector<std::string> AchievementPostImages;
  static const std::vector<std::string> LevelPostImages;
  static const std::vector<std::string> ItemPostImages;
  static const std::vector<std::string> BlackoutPostImages;
  static const std::vector<std::string> MegaBlackoutPostImages;
  static const std::vector<std::string> UltraBlackoutPostImages;
  static const std::vector<std::string> PostTitleText;

  static const std::string& GetPostDescription() { return PostDescriptionText; }
  // "" for a type outside the eight kinds.
  static std::string GetPostTitle(eFBShareType type);
  static std::string GetPostTargetLocation(eFBShareType type);
  // Null for a type outside the eight kinds. An index past the end of its table (levels above
  // 70, more than 40, 8 or 4 blackouts, the last rooms' items and achievements) gives the
  // table's last file; a negative one its first.
  static std::optional<std::string> GetPostImageLocation(eFBShareType type, int which);

  // Replaces {0}, {1}, {2} in `format` with the arguments.
  static std::string Format(const std::string& format, const std::vector<std::string>& args);
};

}  // namespace tb
