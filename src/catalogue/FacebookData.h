#pragma once
// FacebookData: the small persisted social record ("facebook.bin").

namespace tb {

class FacebookData {
 public:
  // Set once the player has logged in successfully at least once (the login bonus is paid then).
  bool LoggedInBefore = false;

  friend bool operator==(const FacebookData&, const FacebookData&) = default;
};

}  // namespace tb
