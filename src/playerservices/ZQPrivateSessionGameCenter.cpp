// The session core's connection to the platform's game service: availability, the local
// player's authentication and friends, and the service's screens. Dormant in this edition:
// support needs setting 5 "YES", which nothing here sets.
#include "platform/linux/CaptureDevices.h"
#include "platform/linux/FakeGameKit.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"

bool ZQPrivateSession::isGameCenterAvailableOnDevice() const {
  return GetGameKit().localPlayerClassExists;
}

// Needs both the player class on the device and setting 5; the other calls to the game service use
// this as their gate.
bool ZQPrivateSession::isGameCenterSupportEnabled() const {
  return isGameCenterAvailableOnDevice() && isSettingOn(5);
}

// The authenticated flag alone is not enough: a player ID must be known as well.
bool ZQPrivateSession::isLocalPlayerAuthenticated() const {
  return isGameCenterSupportEnabled() && GetGameKit().playerID.has_value() &&
         GetGameKit().authenticated;
}

// The handler hears the outcome on each path. With support off it gets an error, and with a player
// already signed in it gets no error, both before this method returns. Otherwise it is called on
// the main thread once the kit has answered.
void ZQPrivateSession::authenticateGameCenterLocalPlayer(
    std::function<void(const std::optional<PlatformError>&)> handler) {
  if (!isGameCenterSupportEnabled()) {
    // A caller waiting for the completion would otherwise never go on: it learns at once that
    // there is nothing to sign in to.
    if (handler)
      handler(PlatformError{"lantrel", -1, std::string("Game Center support is off"), std::nullopt,
                            std::nullopt});
    return;
  }
  FakeGameKit& kit = GetGameKit();
  if (!kit.localPlayerClassExists) {
    if (handler) handler(PlatformError{"lantrel", -1, std::nullopt, std::nullopt, std::nullopt});
    return;
  }
  if (kit.authenticated) {
    if (handler) handler(std::nullopt);
    return;
  }
  kit.Authenticate([handler](const std::optional<PlatformError>& error) {
    ZQPerformOnMainThread([handler, error] {
      // The session is looked up again because it may be gone when the answer arrives. The player
      // is stored before the handler runs, so the handler can already read it from the session.
      ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
      if (!error && session != nullptr)
        session->setGameCenterPlayer(GetGameKit().playerID, GetGameKit().alias);
      if (handler) handler(error);
    });
  });
}

// Works in two requests: first the friends' IDs, then the players for those IDs. The handler
// receives pairs of player ID and alias. Without an authenticated local player it gets an empty
// list and an error at once.
void ZQPrivateSession::getGameCenterLocalPlayerFriendsListWithCompletionHandler(
    std::function<void(const std::vector<std::pair<std::string, std::string>>&,
                       const std::optional<PlatformError>&)>
        handler) {
  using Friends = std::vector<std::pair<std::string, std::string>>;
  if (!isLocalPlayerAuthenticated()) {
    if (handler)
      handler({}, PlatformError{"lantrel", -1, std::string("No local player"), std::nullopt,
                                std::nullopt});
    return;
  }
  GetGameKit().LoadFriends(
      [handler](const std::vector<std::string>& ids, const std::optional<PlatformError>& error) {
        // An error or an empty ID list ends here without the second request. A player without
        // friends therefore gives an empty list and no error.
        if (error || ids.empty()) {
          ZQPerformOnMainThread([handler, error] {
            if (handler) handler(Friends{}, error);
          });
          return;
        }
        GetGameKit().LoadPlayers(ids, [handler](const std::vector<GameKitPlayer>& players,
                                                const std::optional<PlatformError>& failure) {
          Friends friends;
          // Players without an ID are dropped and a missing alias becomes "", so the list can be
          // shorter than the IDs asked for.
          for (const GameKitPlayer& player : players)
            if (player.playerID) friends.emplace_back(*player.playerID, player.alias.value_or(""));
          ZQPerformOnMainThread([handler, friends, failure] {
            if (handler) handler(friends, failure);
          });
        });
      });
}

void ZQPrivateSession::showGameCenterAchievements() {
  if (!isGameCenterSupportEnabled()) return;
  ZQRecordCall("session.showGameCenterAchievements");
}

// A missing category is recorded as "(all)".
void ZQPrivateSession::showGameCenterLeaderboards(const std::optional<std::string>& category) {
  if (!isGameCenterSupportEnabled()) return;
  ZQRecordCall("session.showGameCenterLeaderboards " + category.value_or("(all)"));
}

void ZQPrivateSession::doGameCenterSync() {
  if (!isGameCenterSupportEnabled()) return;
  ZQRecordCall("session.doGameCenterSync");
}

bool ZQPrivateSession::isImagePickerSourceTypeAvailable(int type) const {
  // The photo library and the saved-photos album are always there; the camera only with a
  // capture device.
  if (type == 1) {
    const CaptureFramework& capture = GetCaptureFramework();
    // The framework can be present with no camera attached, so the device list is checked too.
    return capture.deviceClassExists && !capture.devices.empty();
  }
  // A type other than 0, 1 or 2 is reported as unavailable.
  return type == 0 || type == 2;
}
