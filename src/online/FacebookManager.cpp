/*
 * Connects the game to the social network's SDK: start-up, login, the player's name and picture,
 * app requests, invitations and share posts. The full start-up path is Initialise, Login,
 * LoadPlayerName and LoadPlayerPic, each step started from the callback of the one before, and
 * InitAndLogin enters it at the first step still needed. Results stay in the manager, where
 * invitations and share titles later read the player's name. SDK answers can arrive after the
 * manager is gone, so handlers that touch it first lock a weak pointer to alive_. Share methods
 * build a title and picture index from FBPostData and end in SharePost.
 */
#include "online/FacebookManager.h"

#include "catalogue/AchievementsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "online/FBPostData.h"
#include "online/ImageDecode.h"

namespace tb {

using engine::Log;
using Result = engine::SocialSdk::Result;
using Method = engine::SocialSdk::HttpMethod;

namespace {
// Calling an empty std::function throws, so callers that want no answer can pass an empty one.
void Report(const FacebookManager::Callback& cb, bool value) {
  if (cb) cb(value);
}
// Copies a JSON value as text: strings as they are, anything else in its JSON form.
std::string Text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  // Gives an empty text where dump() would give the word null. A number such as 42 goes on to
  // dump() and becomes "42".
  if (v.is_null()) return {};
  return v.dump();
}
// A missing key, a null value and a parent that is no object all give "", so callers cannot tell
// these cases apart.
std::string Member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  return it == obj.end() ? std::string() : Text(*it);
}
}  // namespace

// The manager's own SDK object takes precedence over the engine's. The returned pointer remains
// owned by its holder and can be null, for instance when no engine is running.
engine::SocialSdk* FacebookManager::Sdk() const {
  if (sdk_) return sdk_.get();
  engine::Engine* e = engine::Engine::TryCurrent();
  return e ? e->socialSdk() : nullptr;
}

bool FacebookManager::IsInitialised() const {
  const auto* sdk = Sdk();
  return sdk && sdk->IsInitialized();
}

bool FacebookManager::IsLoggedIn() const {
  const auto* sdk = Sdk();
  return sdk && sdk->IsLoggedIn();
}

void FacebookManager::ActivateApp() {
  if (auto* sdk = Sdk()) sdk->ActivateApp();
}

void FacebookManager::Logout() {
  if (auto* sdk = Sdk()) sdk->LogOut();
}

void FacebookManager::PrintLog(const std::string&) const {}

// Stores functions and not screens. PictureHost calls them when a picture is about to be
// downloaded, so the answer fits the screens existing at that moment.
void FacebookManager::SetPictureHosts(HostFinder mainMenu, HostFinder roundOver,
                                      HostFinder fallback) {
  _MainMenuController = std::move(mainMenu);
  _RoundOverController = std::move(roundOver);
  fallbackHost_ = std::move(fallback);
}

// Keeps one callback of each sort, so a later call replaces the earlier pair. Without an SDK the
// answer false comes before this method returns; otherwise it comes from the SDK's start-up
// callback.
void FacebookManager::Initialise(Callback init_callback,
                                 std::function<void(bool)> hide_game_callback) {
  _InitCallback = std::move(init_callback);
  _HideGameCallback = std::move(hide_game_callback);
  auto* sdk = Sdk();
  if (!sdk) {
    Log::Info("Social network: no SDK on this platform");
    Report(_InitCallback, false);
    return;
  }
  // alive_ belongs to the manager and ends with it. Holding it weakly lets the SDK keep these
  // lambdas for any length of time without following a dangling pointer.
  std::weak_ptr<FacebookManager*> alive = alive_;
  sdk->Init(
      [alive] {
        auto self = alive.lock();
        if (!self) return;
        FacebookManager& m = **self;
        // The SDK's start-up callback carries no result, so success is read from its state, here
        // and for the report.
        if (m.IsInitialised()) m.ActivateApp();
        Report(m._InitCallback, m.IsInitialised());
      },
      [alive](bool is_game_shown) {
        auto self = alive.lock();
        if (self && (*self)->_HideGameCallback) (*self)->_HideGameCallback(is_game_shown);
      });
}

// Needs a non-null SDK. Login calls it only after IsInitialised was true or initialisation
// reported success, and both imply one.
void FacebookManager::StartLogin() {
  std::weak_ptr<FacebookManager*> alive = alive_;
  Sdk()->LogInWithReadPermissions(FB_ReadPermission, [alive](const Result& r) {
    if (auto self = alive.lock()) (*self)->LoginCallback(r);
  });
}

// Takes one of three paths: already logged in reports true at once, an initialised SDK goes
// straight to the login, and otherwise initialisation comes first. The callback waits in
// _LoginCallback until LoginCallback collects it.
void FacebookManager::Login(Callback login_callback) {
  Log::Info("Login function in fbManager 1");
  _LoginCallback = login_callback;
  if (IsLoggedIn()) {
    Log::Info("Login function in fbManager 2");
    // Emptied because this call is answered right here; a later LoginCallback would otherwise
    // report it a second time.
    _LoginCallback = nullptr;
    Report(login_callback, true);
    return;
  }
  Log::Info("Login function in fbManager 3");
  if (IsInitialised()) {
    ActivateApp();
    StartLogin();
    return;
  }
  // The lambda may capture this, because Initialise runs it either directly or after locking
  // alive_. If start-up fails, the login slot is emptied before false is reported.
  Initialise(
      [this, login_callback](bool ok) {
        if (ok) {
          Log::Info("Login function in fbManager 4");
          ActivateApp();
          StartLogin();
        } else {
          Log::Info("Login function in fbManager 5");
          _LoginCallback = nullptr;
          Report(login_callback, false);
        }
      },
      [](bool) { Log::Info("Login function in fbManager 6"); });
}

// The SDK's result is not examined. What counts is whether the SDK says a player is logged in when
// it returns.
void FacebookManager::LoginCallback(const Result&) {
  Log::Info("LoginCallBack1");
  if (IsLoggedIn()) Log::Info("LoginCallBack2");
  Log::Info("LoginCallBack3");
  if (_LoginCallback) {
    Log::Info("LoginCallBack4");
    // Taken out first: the login is reported once even if the callback logs in again.
    Callback cb = std::move(_LoginCallback);
    // A moved-from std::function is left in an unspecified state, so the slot is emptied
    // explicitly.
    _LoginCallback = nullptr;
    cb(IsLoggedIn());
  }
}

// Reports true only once the player is logged in and the details are loaded. A failure at any
// stage ends the chain with false.
void FacebookManager::InitAndLogin(Callback login_callback) {
  auto afterLogin = [this, login_callback](bool ok) {
    if (!ok) {
      Report(login_callback, false);
      return;
    }
    LoadPlayerDetails([login_callback](bool r) { Report(login_callback, r); });
  };
  if (IsLoggedIn()) {
    // A picture is stored only after a complete download, so its presence means the details were
    // loaded before and no new request is needed.
    if (!_PlayerPic) {
      LoadPlayerDetails([login_callback](bool r) { Report(login_callback, r); });
    } else {
      Report(login_callback, true);
    }
    return;
  }
  if (IsInitialised()) {
    Login(afterLogin);
    return;
  }
  // Initialises here and not through Login, so that a different visibility callback is installed:
  // it sets the time scale to 0 while the game is hidden and back to 1 when it is shown.
  Initialise(
      [this, afterLogin, login_callback](bool ok) {
        PrintLog(std::string("Facebook initialisation returned ") + (ok ? "True" : "False"));
        if (ok) {
          Login(afterLogin);
        } else {
          Report(login_callback, false);
        }
      },
      [](bool is_game_shown) { engine::Time::SetTimeScale(is_game_shown ? 1.0f : 0.0f); });
}

// Gives nothing when there is no SDK or it holds no access token. The id comes from that token,
// without a request to the server.
std::optional<std::string> FacebookManager::GetUseriD() const {
  Log::Info("Get current user id 1");
  const auto* sdk = Sdk();
  if (!sdk) return std::nullopt;
  auto token = sdk->CurrentAccessToken();
  if (!token) return std::nullopt;
  Log::Info("Get current user id 2 " + token->userId);
  return token->userId;
}

// Runs the two requests one after the other. The picture is not asked for if the name request
// fails, and the final result is then that of the picture.
void FacebookManager::LoadPlayerDetails(Callback done_callback) {
  Log::Info("Load player details1");
  LoadPlayerName([this, done_callback](bool ok) {
    Log::Info("Load player details2");
    if (!ok) {
      Log::Info("Load player details5");
      Report(done_callback, false);
      return;
    }
    Log::Info("Load player details3");
    LoadPlayerPic([done_callback](bool r) {
      Log::Info("Load player details4");
      Report(done_callback, r);
    });
  });
}

// Common frame for Graph requests. A missing SDK or a failed answer logs failLog, if given, and
// reports false to done. After a good answer only onAnswer runs, so that handler must do the
// reporting itself.
void FacebookManager::GraphCall(const std::string& query, engine::SocialSdk::HttpMethod method,
                                Callback done, AnswerHandler onAnswer, const char* failLog) {
  auto fail = [done, failLog] {
    if (failLog) Log::Info(failLog);
    Report(done, false);
  };
  auto* sdk = Sdk();
  if (!sdk) return fail();
  std::weak_ptr<FacebookManager*> alive = alive_;
  sdk->API(query, method, [alive, fail, onAnswer = std::move(onAnswer)](const Result& r) {
    auto self = alive.lock();
    // With the manager destroyed, neither the handler nor the callback runs.
    if (!self) return;
    if (!r.ok()) return fail();
    onAnswer(**self, r);
  });
}

void FacebookManager::LoadPlayerName(Callback done_callback) {
  GraphCall(
      FB_GetNameString, Method::Get, done_callback,
      [done_callback](FacebookManager& m, const Result& r) {
        // The lookup is made only on an object; any other JSON gives the end iterator, and the
        // next condition tests the type again before using it.
        const auto it = r.json.is_object() ? r.json.find("name") : r.json.end();
        if (r.json.is_object() && it != r.json.end() && it->is_string()) {
          m._PlayerName = it->get<std::string>();
        } else {
          // An answer without a text name drops the earlier one but still counts as success, so
          // the picture is loaded all the same. Invitations then use their nameless wording.
          m._PlayerName.reset();
        }
        Log::Info("Load player name loaded " + m._PlayerName.value_or(""));
        Report(done_callback, true);
      },
      "Player name load fail");
}

// Asks the main menu first, then the round-over screen, then the fallback, and takes the first
// host found. Null means there is nowhere to run a download.
engine::Behaviour* FacebookManager::PictureHost() {
  if (_MainMenuController) {
    if (auto* h = _MainMenuController()) return h;
  }
  if (_RoundOverController) {
    if (auto* h = _RoundOverController()) return h;
  }
  return fallbackHost_ ? fallbackHost_() : nullptr;
}

// The address and callback are taken by value because the coroutine outlives the call that starts
// it, and references could dangle across the waits.
engine::Coroutine FacebookManager::ProfilePictureDownload(FacebookManager* self, std::string url,
                                                          Callback done) {
  std::weak_ptr<FacebookManager*> alive = self->alive_;
  engine::HttpRequest request;
  request.url = std::move(url);
  // Shifting 4 left by 20 bits gives 4,194,304 bytes, or 4 MiB, as the largest body accepted.
  request.maxBodyBytes = 4u << 20;
  request.connectTimeoutSeconds = 5;
  request.totalTimeoutSeconds = 20;
  auto op = engine::Http::Start(std::move(request));
  while (!op->done()) co_await engine::NextFrame();
  // Several frames may have passed, so the manager is looked up again and self is not used after
  // the wait. If it is gone, the coroutine ends without a report.
  auto lock = alive.lock();
  if (!lock) co_return;
  const auto& r = op->response();
  std::shared_ptr<engine::Texture> texture;
  if (r.ok()) texture = DecodeImage(r.body);
  // One test covers both a failed request and a body that could not be decoded, since the texture
  // is null in either case. An earlier picture stays in place.
  if (!texture) {
    Log::Info("Profile picture download failed" +
              (r.networkError ? ": " + r.error : std::string()));
    Report(done, false);
    co_return;
  }
  (*lock)->_PlayerPic = engine::Sprite::FromTexture(std::move(texture), "PlayerPic");
  (*lock)->_PlayerPic->pivot = engine::Vec2(0.5f, 0.5f);
  Report(done, true);
}

// Needs two transfers: the Graph answer only describes the picture, and its address is then
// fetched by a coroutine on a screen. The callback is handed on to that coroutine, which reports
// the outcome.
void FacebookManager::LoadPlayerPic(Callback done_callback) {
  GraphCall(FB_GetUserPicString, Method::Get, done_callback,
            [done_callback](FacebookManager& m, const Result& r) {
              std::optional<std::string> url;
              if (r.json.is_object() && r.json.contains("picture")) {
                url = DeserializePictureURLObject(r.json["picture"]);
              }
              // Looked up when the answer arrives, since the screen may have changed after the
              // request was sent.
              engine::Behaviour* host = m.PictureHost();
              if (!url || !host) {
                if (!host) Log::Info("Profile picture: no screen to download it on");
                Report(done_callback, false);
                return;
              }
              host->StartCoroutine(ProfilePictureDownload(&m, *url, done_callback));
            });
}

// Replaces the stored list with the server's, then asks for the picture address of each sender.
// These addresses arrive later and are written into the entries already stored.
void FacebookManager::GetAppRequests(Callback done_callback) {
  Log::Info("GetAppRequests()");
  GraphCall(FB_AppRequests, Method::Get, done_callback,
            [done_callback](FacebookManager& m, const Result& r) {
              std::weak_ptr<FacebookManager*> alive = m.alive_;
              Log::Info("GetAppRequests() 2");
              // Checked before the list is cleared, so an unusable answer leaves the earlier
              // requests in place.
              if (!r.json.is_object() || !r.json.contains("data")) {
                Report(done_callback, false);
                return;
              }
              Log::Info("GetAppRequests() 3");
              const auto& list = r.json["data"];
              if (!list.is_array()) {
                Report(done_callback, false);
                return;
              }
              Log::Info("GetAppRequests() 4");
              m._AppRequests.clear();
              // Picture answers carry only an index, which means nothing in another list. Each
              // holds the number of its own list, and a mismatch shows that it is out of date.
              const uint64_t generation = ++m.appRequestsGeneration_;
              if (list.empty()) return;
              // The report follows the answer for the last request that asked for a picture.
              int last = -1;
              // Must finish before the first picture request, as each callback captures the
              // result. With senders in entries 0 and 1 of three, last becomes 1.
              for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].is_object() && list[i].contains("from")) last = static_cast<int>(i);
              }
              for (size_t i = 0; i < list.size(); ++i) {
                const auto& e = list[i];
                AppRequest req;
                req.ID = Member(e, "id");
                req.CreatedTime = Member(e, "created_time");
                req.Data = Member(e, "data");
                req.Message = Member(e, "message");
                if (e.is_object() && e.contains("application")) {
                  const auto& app = e["application"];
                  req.AppID = Member(app, "id");
                  req.AppName = Member(app, "name");
                  req.AppLink = Member(app, "link");
                }
                // One entry is added per list element, even if its members are missing, so
                // position i in the answer is also position i in _AppRequests.
                m._AppRequests.push_back(req);
                if (e.is_object() && e.contains("to")) {
                  m._AppRequests.back().To =
                      FriendEntry(Member(e["to"], "id"), Member(e["to"], "name"), std::nullopt);
                }
                if (e.is_object() && e.contains("from")) {
                  const std::string fromId = Member(e["from"], "id");
                  m._AppRequests.back().From =
                      FriendEntry(fromId, Member(e["from"], "name"), std::nullopt);
                  m.GetFriendsProfilePicURL(
                      static_cast<int>(i), fromId,
                      [alive, done_callback, generation, last](int index,
                                                               std::optional<std::string> url) {
                        auto s = alive.lock();
                        if (!s) return;
                        FacebookManager& mm = **s;
                        if (generation != mm.appRequestsGeneration_)
                          return;  // a newer list replaced it
                        const auto at = static_cast<size_t>(index);
                        if (index >= 0 && at < mm._AppRequests.size() && mm._AppRequests[at].From) {
                          // A failed lookup arrives as null and is stored as such, leaving the
                          // sender without a picture address.
                          mm._AppRequests[at].From->Url = std::move(url);
                        }
                        if (index == last) Report(done_callback, true);
                      });
                }
              }
              // No entry has a sender, so no picture answer will come to trigger the report.
              if (last < 0) Report(done_callback, true);
            });
}

void FacebookManager::DeleteAppRequest(const std::string& request_id, Callback done_callback) {
  // The id came from the server: it may not steer the path.
  GraphCall(engine::Http::UrlEscape(request_id), Method::Delete, done_callback,
            [request_id, done_callback](FacebookManager& m, const Result&) {
              auto& list = m._AppRequests;
              for (auto it = list.begin(); it != list.end(); ++it) {
                // The local entry goes only after the server accepted the deletion. Leaving the
                // loop at once matters, because erase invalidates the iterator.
                if (it->ID == request_id) {
                  list.erase(it);
                  break;
                }
              }
              Report(done_callback, true);
            });
}

std::vector<FacebookManager::AppRequest> FacebookManager::CloneAppRequests() const {
  // AppRequest holds its entries by value, so a copy is a deep copy.
  return _AppRequests;
}

// Id 123 with both sizes 128 gives /123/picture?g&width=128&height=128&redirect=false. The leading
// ?g lets each optional part start with an ampersand. Turning the redirect off makes the server
// answer with JSON holding the address instead of the image itself.
std::string FacebookManager::GetPictureURL(const std::string& facebookID, std::optional<int> width,
                                           std::optional<int> height,
                                           std::optional<std::string> type) {
  std::string query;
  if (width) query += "&width=" + std::to_string(*width);
  if (height) query += "&height=" + std::to_string(*height);
  if (type) query += "&type=" + engine::Http::UrlEscape(*type);
  query += "&redirect=false";
  return "/" + engine::Http::UrlEscape(facebookID) + "/picture" + "?g" + query;
}

// Hands index back unchanged so the caller can match answers to entries. A missing SDK, an error
// or unreadable JSON gives a null address. The handler does not touch the manager, so it needs no
// alive_ check; callers that do must make their own.
void FacebookManager::GetFriendsProfilePicURL(
    int index, const std::string& id,
    std::function<void(int, std::optional<std::string>)> done_callback) {
  auto* sdk = Sdk();
  if (!sdk) {
    if (done_callback) done_callback(index, std::nullopt);
    return;
  }
  sdk->API(GetPictureURL(id, 128, 128, std::nullopt), Method::Get,
           [index, done_callback](const Result& r) {
             std::optional<std::string> url;
             if (r.error.empty()) {
               // The last argument turns off exceptions: malformed text gives a discarded value,
               // tested next.
               const auto json = nlohmann::json::parse(r.rawResult, nullptr, false);
               if (!json.is_discarded()) url = DeserializePictureURLObject(json);
             }
             if (done_callback) done_callback(index, std::move(url));
           });
}

// Expects the form {"data":{"url":"..."}} and tests each level before going deeper, so any other
// shape gives nothing. It serves both the player's picture member and the friends' picture
// answers.
std::optional<std::string> FacebookManager::DeserializePictureURLObject(
    const nlohmann::json& picture_obj) {
  if (!picture_obj.is_object()) return std::nullopt;
  const auto data = picture_obj.find("data");
  if (data == picture_obj.end() || !data->is_object()) return std::nullopt;
  const auto url = data->find("url");
  if (url == data->end() || !url->is_string()) return std::nullopt;
  return url->get<std::string>();
}

std::string FacebookManager::InviteMessage() const {
  // An empty name is treated like a missing one, so the text never opens with a gap where the name
  // belongs.
  if (!_PlayerName || _PlayerName->empty()) {
    return std::string("Hi! ") + "I'm " + "having a blast playing Tollivar Bingo! " +
           " Check out this cool new game!! " + "PLAY FOR FREE!!";
  }
  return std::string("Hi! ") + *_PlayerName + " is " + "having a blast playing Tollivar Bingo! " +
         " and wants you to check out this cool new game!! " + "PLAY FOR FREE!!";
}

// Checks only for an SDK, whereas SharePost also requires a login.
void FacebookManager::InviteFriends(Callback done_callback) {
  auto* sdk = Sdk();
  if (!sdk) {
    Report(done_callback, false);
    return;
  }
  sdk->AppRequest(InviteMessage(), {}, {}, {}, std::nullopt, "", "Invite Friends",
                  [done_callback](const Result& r) { Report(done_callback, r.ok()); });
}

// Escaping keeps each value within its own parameter: a title "A&B" is sent as A%26B and does not
// start a new one. The link must not already have a query, since the question mark is added here.
std::string FacebookManager::ContentLink(const std::string& link_url, const std::string& title,
                                         const std::string& message, const std::string& photo_url) {
  using engine::Http;
  return link_url + "?t=" + Http::UrlEscape(title) + "&d=" + Http::UrlEscape(message) +
         "&i=" + Http::UrlEscape(photo_url);
}

void FacebookManager::SharePost(const std::string& link_url, const std::string& title,
                                const std::string& message, const std::string& photo_url,
                                Callback done_callback) {
  auto* sdk = Sdk();
  if (!sdk || !sdk->IsLoggedIn()) {
    Report(done_callback, false);
    return;
  }
  // Title, text and picture travel inside the link itself, so the SDK's separate fields stay
  // empty.
  sdk->ShareLink(ContentLink(link_url, title, message, photo_url), "", "", "",
                 [done_callback](const Result& r) { Report(done_callback, r.ok()); });
}

// Adds the page, description and picture that depend only on the kind and index. A kind without a
// picture table sends an empty picture value.
void FacebookManager::Share(eFBShareType type, int imageIndex, const std::string& title,
                            Callback done) {
  SharePost(FBPostData::TargetLocation(), title, FBPostData::PostDescriptionText,
            FBPostData::GetPostImageLocation(type, imageIndex).value_or(""), std::move(done));
}

// An achievement that cannot be found leaves its name blank in the title, and the post still goes
// out.
void FacebookManager::ShareAchievement(eAchievement which, Callback done) {
  const auto* a = AchievementsManager::GetAchievement(which);
  const std::string title =
      FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::Achievement),
                         {_PlayerName.value_or(""), a ? a->Name : std::string()});
  Share(eFBShareType::Achievement, ToInt(which), title, std::move(done));
}

// The title shows the level itself, while the picture index is one lower: level 5 uses index 4,
// WallPost_Level05.png.
void FacebookManager::ShareLevelUp(int level, Callback done) {
  const std::string title = FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::Level),
                                               {_PlayerName.value_or(""), std::to_string(level)});
  Share(eFBShareType::Level, level - 1, title, std::move(done));
}

void FacebookManager::ShareCollectionItemFound(eCollectionItem which, Callback done) {
  const auto* item = CollectionItemsManager::GetCollectionItem(which);
  std::string roomName;
  // The room is looked up through the item, so an unknown item leaves both names empty.
  if (item) roomName = RoomsManager::GetRoom(item->Room).Name;
  const std::string title =
      FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::CollectionItem),
                         {_PlayerName.value_or(""), item ? item->Name : std::string(), roomName});
  Share(eFBShareType::CollectionItem, ToInt(which), title, std::move(done));
}

// The index is one below the count, since the first picture stands for one blackout. A count of 0
// gives -1, which is clamped to the first picture.
void FacebookManager::ShareBlackoutBingos(int count, Callback done) {
  const std::string title = FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::Blackout),
                                               {_PlayerName.value_or(""), std::to_string(count)});
  Share(eFBShareType::Blackout, count - 1, title, std::move(done));
}

void FacebookManager::ShareMegaBlackoutBingos(int count, Callback done) {
  const std::string title = FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::MegaBlackout),
                                               {_PlayerName.value_or(""), std::to_string(count)});
  Share(eFBShareType::MegaBlackout, count - 1, title, std::move(done));
}

void FacebookManager::ShareUltraBlackoutBingos(int count, Callback done) {
  const std::string title =
      FBPostData::Format(FBPostData::GetPostTitle(eFBShareType::UltraBlackout),
                         {_PlayerName.value_or(""), std::to_string(count)});
  Share(eFBShareType::UltraBlackout, count - 1, title, std::move(done));
}

}  // namespace tb
