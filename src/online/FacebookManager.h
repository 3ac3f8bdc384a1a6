#pragma once
// FacebookManager: the game's only door to the social network. Wraps the platform's SocialSdk
// (engine/SocialSdk.h) and turns each answer into one completion callback with a success flag;
// keeps the player's name and picture and the pending app requests, builds the invitation text
// and the share posts (FBPostData).
//
// Every operation runs on the main thread; a "report" invokes the given callback once (skipped
// when none was passed, except where noted). The access token is never logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Coroutine.h"
#include "engine/SocialSdk.h"

namespace engine {
class Behaviour;
struct Sprite;
}  // namespace engine

namespace tb {

class FacebookManager {
 public:
  using Callback = std::function<void(bool)>;

  struct FriendEntry {
    FriendEntry() = default;
    FriendEntry(std::string id, std::string name, std::optional<std::string> url)
        : ID(std::move(id)), Name(std::move(name)), Url(std::move(url)) {}
    std::string ID;
    std::string Name;
    std::optional<std::string> Url;
  };
  struct AppRequest {
    std::string AppID, AppName, AppLink, Type, ID;
    std::optional<FriendEntry> From, To;
    std::string Message, CreatedTime, Data;
  };

  static inline const std::vector<std::string> FB_ReadPermission = {"email", "public_profile"};
  static constexpr const char* FB_GetUserPicString = "me?fields=picture.height(256)";
  static constexpr const char* FB_GetNameString = "me";
  static constexpr const char* FB_AppRequests = "/me/apprequests";

  FacebookManager() = default;
  // Uses `sdk` instead of the engine's (tests).
  explicit FacebookManager(std::shared_ptr<engine::SocialSdk> sdk) : sdk_(std::move(sdk)) {}
  FacebookManager(const FacebookManager&) = delete;
  FacebookManager& operator=(const FacebookManager&) = delete;

  // ---- Connection state
  bool IsInitialised() const;
  bool IsLoggedIn() const;
  void ActivateApp();
  void Logout();
  void Initialise(Callback init_callback, std::function<void(bool)> hide_game_callback);
  void Login(Callback login_callback);
  void InitAndLogin(Callback login_callback);
  // Null when there is no current access token.
  std::optional<std::string> GetUseriD() const;
  const std::optional<std::string>& GetPlayerName() const { return _PlayerName; }
  const std::shared_ptr<engine::Sprite>& GetPlayerProfileSprite() const { return _PlayerPic; }
  const std::vector<AppRequest>& AppRequests() const { return _AppRequests; }
  void PrintLog(const std::string& message) const;

  // ---- Player details
  void LoadPlayerDetails(Callback done_callback);
  void LoadPlayerName(Callback done_callback);
  void LoadPlayerPic(Callback done_callback);

  // ---- App requests
  void GetAppRequests(Callback done_callback);
  void DeleteAppRequest(const std::string& request_id, Callback done_callback);
  std::vector<AppRequest> CloneAppRequests() const;
  static std::string GetPictureURL(const std::string& facebookID, std::optional<int> width,
                                   std::optional<int> height, std::optional<std::string> type);
  void GetFriendsProfilePicURL(int index, const std::string& id,
                               std::function<void(int, std::optional<std::string>)> done_callback);
  static std::optional<std::string> DeserializePictureURLObject(const nlohmann::json& picture_obj);

  // ---- Invitations and sharing
  void InviteFriends(Callback done_callback);
  // The invitation text for the current player name.
  std::string InviteMessage() const;
  void ShareAchievement(eAchievement which, Callback done);
  void ShareLevelUp(int level, Callback done);
  void ShareCollectionItemFound(eCollectionItem which, Callback done);
  void ShareBlackoutBingos(int count, Callback done);
  void ShareMegaBlackoutBingos(int count, Callback done);
  void ShareUltraBlackoutBingos(int count, Callback done);
  void SharePost(const std::string& link_url, const std::string& title, const std::string& message,
                 const std::string& photo_url, Callback done_callback);
  // link_url?t=...&d=...&i=... with each value URL-escaped.
  static std::string ContentLink(const std::string& link_url, const std::string& title,
                                 const std::string& message, const std::string& photo_url);

  // ---- Hosts of the picture download: the main-menu screen, else the round-over screen, else
  // `fallback` (the game root, for screens that have neither). The layers above register the
  // finders; a finder returns null when its screen is not on the main camera.
  using HostFinder = std::function<engine::Behaviour*()>;
  void SetPictureHosts(HostFinder mainMenu, HostFinder roundOver, HostFinder fallback = nullptr);

 private:
  engine::SocialSdk* Sdk() const;
  using AnswerHandler = std::function<void(FacebookManager&, const engine::SocialSdk::Result&)>;
  // A Graph request whose answer counts only while this manager lives: no SDK or a failed
  // answer reports false to `done` (after logging `failLog`, when given); a good one goes to
  // `onAnswer`, which reports.
  void GraphCall(const std::string& query, engine::SocialSdk::HttpMethod method, Callback done,
                 AnswerHandler onAnswer, const char* failLog = nullptr);
  void StartLogin();
  void LoginCallback(const engine::SocialSdk::Result& result);
  void Share(eFBShareType type, int imageIndex, const std::string& title, Callback done);
  engine::Behaviour* PictureHost();
  static engine::Coroutine ProfilePictureDownload(FacebookManager* self, std::string url,
                                                  Callback done);

  std::shared_ptr<engine::SocialSdk> sdk_;
  HostFinder _MainMenuController;
  HostFinder _RoundOverController;
  HostFinder fallbackHost_;
  std::optional<std::string> _PlayerName;
  std::shared_ptr<engine::Sprite> _PlayerPic;
  Callback _InitCallback;
  std::function<void(bool)> _HideGameCallback;
  Callback _LoginCallback;
  std::vector<AppRequest> _AppRequests;
  // Tells picture-URL answers of an older GetAppRequests from those of the current one.
  uint64_t appRequestsGeneration_ = 0;
  // Outlives this manager in callbacks: they check it before touching the manager.
  std::shared_ptr<FacebookManager*> alive_ = std::make_shared<FacebookManager*>(this);
};

}  // namespace tb
