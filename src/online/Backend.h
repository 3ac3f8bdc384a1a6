#pragma once
// Backend: the invite-tracking server client. How many friends accepted the player's
// invitations, and that the player accepted a friend's. Both do nothing at all (and call nothing
// back) when the player is not logged in to the social network; otherwise each ends in exactly
// one callback on the main thread, from a timed sequence on `controller`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Behaviour;
}

namespace tb {

class FacebookManager;

class Backend {
 public:
  static constexpr double ConnectTimeout = 5.0;
  static constexpr double TotalTimeout = 10.0;
  static constexpr std::size_t MaxBody = 64 * 1024;

  static void GetFriendsInvitedCount(engine::Behaviour& controller, const FacebookManager& fb,
                                     std::function<void(int count)> OnFinished);
  static void AcceptFriendRequest(engine::Behaviour& controller, const FacebookManager& fb,
                                  const std::string& friend_id,
                                  std::function<void(int result)> OnFinished);

  // A whole decimal integer (optional sign, surrounding white space allowed), else nothing.
  static std::optional<int> ParseCount(std::string_view body);
};

}  // namespace tb
