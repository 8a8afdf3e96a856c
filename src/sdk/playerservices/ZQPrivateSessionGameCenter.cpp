// The session core's connection to the platform's game service: availability, the local
// player's authentication and friends, historic data synchronised from the service, the
// service's screens, and the buffers the game's reports go through. Dormant in this edition:
// support needs setting 5 "YES" and the buffers setupBuffers, which nothing here calls.
#include <cstdlib>

#include "platform/linux/CaptureDevices.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"

bool ZQPrivateSession::isGameCenterAvailableOnDevice() const {
  return GetGameKit().localPlayerClassExists;
}

// Most public entry points here test this first. The player class is checked before the setting,
// so setting 5 is not read on a device without the class.
bool ZQPrivateSession::isGameCenterSupportEnabled() const {
  return isGameCenterAvailableOnDevice() && isSettingOn(5);
}

// A true answer implies that the kit's playerID holds a value, which
// doGameCenterLocalPlayerAuthenticationChanged relies on when it dereferences it. An ID alone is
// not enough: the kit's authenticated flag must be set too.
bool ZQPrivateSession::isLocalPlayerAuthenticated() const {
  return isGameCenterSupportEnabled() && GetGameKit().playerID.has_value() &&
         GetGameKit().authenticated;
}

// Signs the local player in and reports through handler, which may be empty. The early exits call
// it before this method returns, while a real sign-in answers through ZQPerformOnMainThread, so a
// caller must be ready for either order.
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
  // Started ahead of the check for a signed-in player, so that a call which needs no sign-in still
  // gets the posting going.
  startGameCenterPostManager();
  FakeGameKit& kit = GetGameKit();
  if (!kit.localPlayerClassExists) {
    if (handler) handler(PlatformError{"lantrel", -1, std::nullopt, std::nullopt, std::nullopt});
    return;
  }
  // An existing sign-in counts as success: the handler gets a null error and the kit is not asked
  // again.
  if (kit.authenticated) {
    if (handler) handler(std::nullopt);
    return;
  }
  // The callback holds the handler by value and not this. The session is looked up again when the
  // main-thread block runs, so a session that is gone by then is skipped and the handler still
  // gets its answer.
  kit.Authenticate([handler](const std::optional<PlatformError>& error) {
    ZQPerformOnMainThread([handler, error] {
      ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
      // The player is stored before the handler is called, so the handler already finds the new ID
      // and alias in the session. After an error the stored player stays as it was.
      if (!error && session != nullptr)
        session->setGameCenterPlayer(GetGameKit().playerID, GetGameKit().alias);
      if (handler) handler(error);
    });
  });
}

void ZQPrivateSession::getGameCenterLocalPlayerFriendsListWithCompletionHandler(
    std::function<void(const std::vector<std::pair<std::string, std::string>>&,
                       const std::optional<PlatformError>&)>
        handler) {
  using Friends = std::vector<std::pair<std::string, std::string>>;
  // Friends are gathered in two steps: LoadFriends gives the IDs and LoadPlayers turns them into
  // players, which become pairs of ID and alias. Without an authenticated player neither step runs
  // and the handler gets an empty list with code -1 at once.
  if (!isLocalPlayerAuthenticated()) {
    if (handler)
      handler({}, PlatformError{"lantrel", -1, std::string("No local player"), std::nullopt,
                                std::nullopt});
    return;
  }
  GetGameKit().LoadFriends(
      [handler](const std::vector<std::string>& ids, const std::optional<PlatformError>& error) {
        // With no IDs there is nothing to look up, so the second step is skipped. A player without
        // friends gives an empty list with a null error, which is how the handler tells this from
        // a failure.
        if (error || ids.empty()) {
          ZQPerformOnMainThread([handler, error] {
            if (handler) handler(Friends{}, error);
          });
          return;
        }
        GetGameKit().LoadPlayers(ids, [handler](const std::vector<GameKitPlayer>& players,
                                                const std::optional<PlatformError>& failure) {
          Friends friends;
          // A player without an ID is dropped, as the ID is the first half of the pair, while one
          // without an alias is kept with an empty string. The list can therefore be shorter than
          // the list of IDs.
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
  displayGKAchievementViewController();
}

// A null category means no particular leaderboard. The text "(all)" appears only in the recorded
// call, and the null itself is passed on.
void ZQPrivateSession::showGameCenterLeaderboards(const std::optional<std::string>& category) {
  if (!isGameCenterSupportEnabled()) return;
  ZQRecordCall("session.showGameCenterLeaderboards " + category.value_or("(all)"));
  displayGKLeaderboardViewControllerWithCategory(category);
}

// The local player --------------------------------------------------------------------------

std::optional<std::string> ZQPrivateSession::getGameCenterLocalPlayerID() const {
  // With support off the answer is null even if the kit holds an ID. The authenticated flag is not
  // consulted, so an ID from here does not prove a sign-in; isLocalPlayerAuthenticated does.
  if (!isGameCenterSupportEnabled()) return std::nullopt;
  return GetGameKit().playerID;
}

std::optional<std::string> ZQPrivateSession::getGameCenterLocalPlayerAlias() const {
  if (!isGameCenterSupportEnabled() || !GetGameKit().playerID) return std::nullopt;
  return GetGameKit().alias;
}

// An unknown player is treated as under age: with support off or no ID the answer is true, and the
// kit's own flag counts only once there is a player.
bool ZQPrivateSession::isGameCenterLocalPlayerUnderAge() const {
  if (!isGameCenterSupportEnabled() || !GetGameKit().playerID) return true;
  return GetGameKit().underage;
}

void ZQPrivateSession::doGameCenterLocalPlayerAuthenticationChanged() {
  if (isLocalPlayerAuthenticated()) {
    // The session's player is set first, so the post manager's conversion to the current user runs
    // with the new player already in place.
    handleGameCenterUserLoginWithID(*GetGameKit().playerID, GetGameKit().alias.value_or(""));
    if (m_GcPostManager) m_GcPostManager->convertNullUserDataToUseCurrentGameCenterUser();
  } else {
    handleGameCenterUserLogout();
  }
}

// Only the ID is compared, so repeated notices for the same player change nothing. While no ID is
// stored the comparison is false for any playerId, even an empty one, and the first login goes
// through.
void ZQPrivateSession::handleGameCenterUserLoginWithID(const std::string& playerId,
                                                       const std::string& alias) {
  if (m_GcPlayerId == playerId) return;
  setGameCenterPlayer(playerId, alias);
}

// The ID, the alias and m_GcSecret are dropped together, so nothing of one player is left for the
// next. Without a stored ID the call does nothing.
void ZQPrivateSession::handleGameCenterUserLogout() {
  if (!m_GcPlayerId) return;
  m_GcPlayerId.reset();
  m_GcPlayerAlias.reset();
  m_GcSecret.reset();
}

void ZQPrivateSession::startGameCenterPostManager() {
  ZQRecordCall("gamecenter.startGameCenterPostManager");
  // The queue object exists from the session's first post manager on; its passes send nothing
  // while support is off.
  if (m_GcPostManager == nullptr) m_GcPostManager = std::make_unique<ZQGameCenterPostManager>();
  m_GcPostManager->startPosting();
}

// Synchronisation ----------------------------------------------------------------------------

namespace {
// Data store keys. The first holds the time of the last synchronisation as seconds since 2001; the
// other two hold "YES" once that kind of historic data has been handled.
constexpr const char* kGcSyncKey = "gcsync";
constexpr const char* kPostedHistoricLeaderboardsKey = "postedhistoricleaderboarddata";
constexpr const char* kPostedHistoricAchievementsKey = "postedhistoricachievementdata";
}  // namespace

// True when more than an hour has passed since the stored time, or when no number is stored. With
// 1000 stored, 4600 still gives false because the difference must exceed 3600, and 4601 gives
// true.
bool ZQPrivateSession::canSyncGameCenterData() const {
  const std::optional<PlatformValue> last = ZQDataStore::sharedInstance().objectForKey(kGcSyncKey);
  if (!last || !last->IsNumber()) return true;
  return WallClock::SecondsSince2001() - last->NumberValue() > 3600.0;
}

void ZQPrivateSession::doGameCenterSync() {
  if (!isGameCenterSupportEnabled()) return;
  ZQRecordCall("session.doGameCenterSync");
  if (!canSyncGameCenterData()) {
    if (!m_PopupIsActive)
      presentPopupNotificationWithTitle("Game Center Sync",
                                        "Too soon since last sync, please try again in the future");
    return;
  }
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The flags must go before the request below, which skips any kind of data still marked "YES";
  // otherwise a second synchronisation would fetch nothing.
  store.removeObject(kPostedHistoricLeaderboardsKey);
  store.removeObject(kPostedHistoricAchievementsKey);
  // The time is stored before anything is requested, so the hour runs from the attempt and not
  // from the arrival of the data.
  store.setObject(kGcSyncKey, PlatformValue::Number(WallClock::SecondsSince2001()));
  store.writeToFile();
  requestHistoricLeaderboardAndAchievementData();
}

void ZQPrivateSession::requestHistoricLeaderboardAndAchievementData() {
  if (!isGameCenterSupportEnabled() || !isUserSignedIn() || !isLocalPlayerAuthenticated()) return;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  bool requested = false;
  // Queues one kind of data unless its flag is "YES". The URL's text doubles as the notification
  // name, which leads each answer to its own handler. The locals are captured by reference because
  // the lambda runs only inside this method, while the observer outlives it and so holds this and
  // the handler by value.
  auto request = [&](const char* flag, const char* path, std::shared_ptr<ZQAbstractServerData> data,
                     void (ZQPrivateSession::*handler)(const PlatformValue&)) {
    const std::optional<PlatformValue> posted = store.objectForKey(flag);
    if (posted && posted->IsString() && posted->StringValue() == "YES") return;
    data->_url = URL::Parse(base + path);
    // A URL that does not parse leaves nothing queued, observed or counted as requested.
    if (!data->_url) return;
    const std::string name = data->_url->absoluteString();
    fetch.queueServerDataForFetchWithPriority(data, 500, 0);
    // Removing the old observer first leaves just one for this URL when the request is repeated;
    // with two, one answer would be handled twice.
    GetNotificationHub().RemoveObserver(this, name);
    GetNotificationHub().AddObserver(this, name, &fetch, [this, handler](const Notification& n) {
      (this->*handler)(n.userInfo);
    });
    requested = true;
  };
  request(kPostedHistoricLeaderboardsKey, "game_center_leaderboards",
          std::make_shared<ZQGameCenterLeaderboardData>(),
          &ZQPrivateSession::postHistoricLeaderboardDataToGameCenter);
  request(kPostedHistoricAchievementsKey, "game_center_achievements",
          std::make_shared<ZQGameCenterAchievementData>(),
          &ZQPrivateSession::postHistoricAchievementDataToGameCenter);
  // One popup covers both kinds of data, and none appears when both were skipped.
  if (requested)
    presentPopupNotificationWithTitle("Game Center Sync", "Syncronising with Game Center");
}

void ZQPrivateSession::postHistoricLeaderboardDataToGameCenter(const PlatformValue& userInfo) {
  if (!isGameCenterSupportEnabled()) return;
  const PlatformValue* url = userInfo.Find("url");
  if (url == nullptr || !url->IsString()) return;
  std::shared_ptr<ZQAbstractServerData> data =
      ZQFetchManager::sharedInstance().serverDataForURL(url->StringValue());
  // The data is found by URL alone, so its type is checked before its entries are read as
  // leaderboard results.
  if (data == nullptr || data->_dataType != ZQGameCenterLeaderboardData::kDataType) return;
  // An entry such as "x" with the number 250 is posted as result 250 for "x". The "meta" entry and
  // values that are not numbers are passed over.
  if (data->_mainDataDictionary && m_AchievementBuffer != nullptr)
    for (const auto& [key, value] : data->_mainDataDictionary->GetEntries())
      if (key != "meta" && value.IsNumber())
        m_AchievementBuffer->doPostGameCenterLeaderboardResult(value.NumberValue(), key);
  // One answer ends the wait, with or without a dictionary in it.
  GetNotificationHub().RemoveObserver(this, url->StringValue());
  // The flag is set only when a dictionary arrived, so after an answer without one the next
  // request asks again.
  if (data->_mainDataDictionary) {
    ZQDataStore::sharedInstance().setObject(kPostedHistoricLeaderboardsKey,
                                            PlatformValue::String("YES"));
    ZQDataStore::sharedInstance().writeToFile();
  }
}

void ZQPrivateSession::postHistoricAchievementDataToGameCenter(const PlatformValue& userInfo) {
  if (!isGameCenterSupportEnabled()) return;
  const PlatformValue* url = userInfo.Find("url");
  if (url == nullptr || !url->IsString()) return;
  std::shared_ptr<ZQAbstractServerData> data =
      ZQFetchManager::sharedInstance().serverDataForURL(url->StringValue());
  if (data == nullptr || data->_dataType != ZQGameCenterAchievementData::kDataType) return;
  // Here the values are strings, and only those that read as exactly 1 count as obtained: "1" and
  // "1.0" are posted, while "0.5" and text without a leading number, which strtod reads as 0, are
  // not.
  if (data->_mainDataDictionary && m_AchievementBuffer != nullptr)
    for (const auto& [key, value] : data->_mainDataDictionary->GetEntries())
      if (key != "meta" && value.IsString() &&
          std::strtod(value.StringValue().c_str(), nullptr) == 1.0)
        m_AchievementBuffer->doPostGameCenterAchievement(key, true);
  GetNotificationHub().RemoveObserver(this, url->StringValue());
  if (data->_mainDataDictionary) {
    ZQDataStore::sharedInstance().setObject(kPostedHistoricAchievementsKey,
                                            PlatformValue::String("YES"));
    ZQDataStore::sharedInstance().writeToFile();
  }
}

// Screens ----------------------------------------------------------------------------------

void ZQPrivateSession::displayGKLeaderboardViewControllerWithCategory(
    const std::optional<std::string>& category) {
  // m_GkScreen is shared by both kinds of screen, so an open achievements screen blocks this one
  // too. It stays set until the matching DidFinish method resets it; without that call no further
  // screen would open.
  if (!isGameCenterSupportEnabled() || m_GkScreen) return;
  if (m_RootViewController != nullptr && m_RootViewController->modalViewController() != nullptr)
    return;
  m_GkScreen = "leaderboard";
  GetGameKit().RecordScreen("present leaderboard " + category.value_or("(all)"));
}

void ZQPrivateSession::leaderboardViewControllerDidFinish() {
  GetGameKit().RecordScreen("dismiss leaderboard");
  m_GkScreen.reset();
}

void ZQPrivateSession::displayGKAchievementViewController() {
  if (!isGameCenterSupportEnabled() || m_GkScreen) return;
  if (m_RootViewController != nullptr && m_RootViewController->modalViewController() != nullptr)
    return;
  m_GkScreen = "achievements";
  GetGameKit().RecordScreen("present achievements");
}

void ZQPrivateSession::achievementViewControllerDidFinish() {
  GetGameKit().RecordScreen("dismiss achievements");
  m_GkScreen.reset();
}

// Buffers ------------------------------------------------------------------------------------

void ZQPrivateSession::setupBuffers() {
  // A buffer is created only where none exists, so calling this again keeps what the others have
  // collected.
  if (m_AchievementBuffer == nullptr) m_AchievementBuffer = std::make_unique<ZQAchievementBuffer>();
  if (m_OfferBuffer == nullptr) m_OfferBuffer = std::make_unique<ZQOffersBuffer>();
  if (m_LeaderboardBuffer == nullptr) m_LeaderboardBuffer = std::make_unique<ZQLeaderboardBuffer>();
}

void ZQPrivateSession::clearBuffers() {
  if (m_AchievementBuffer) m_AchievementBuffer->clearBuffer();
  if (m_OfferBuffer) m_OfferBuffer->clearBuffer();
  if (m_LeaderboardBuffer) m_LeaderboardBuffer->clearBuffer();
}

bool ZQPrivateSession::postAchievement(const std::string& achievementId, bool obtained,
                                       const std::string& description, bool alwaysPopup,
                                       const std::string& gameCenterAchievementId) {
  // The text stored for an obtained achievement is removed before the buffer is checked, so this
  // happens even when the method then returns false for lack of a buffer.
  if (obtained) ZQDataStore::sharedInstance().removeTextForToken(gameCenterAchievementId);
  if (m_AchievementBuffer == nullptr) return false;
  return m_AchievementBuffer->postAchievement(achievementId, obtained, description, alwaysPopup,
                                              gameCenterAchievementId);
}

void ZQPrivateSession::postAchievementProgressWithLantrelId(const std::string& achievementId,
                                                            const std::string& gameCenterId,
                                                            double percent,
                                                            const std::string& description) {
  // Only exactly 100.0 takes the route of an obtained achievement; 99.9 is still posted as
  // progress.
  if (percent == 100.0)
    postAchievement(achievementId, true, description, false, gameCenterId);
  else if (m_AchievementBuffer != nullptr)
    m_AchievementBuffer->doPostGameCenterAchievementProgress(percent, gameCenterId);
  // Stored last, because postAchievement removes the text under gameCenterId: if both IDs were
  // equal, storing it earlier would lose the description at 100 percent.
  ZQDataStore::sharedInstance().setText(description, achievementId);
}

void ZQPrivateSession::postLeaderboardResult(double result, const std::string& leaderboardId,
                                             bool lowestValFirst,
                                             const std::string& gameCenterLeaderboardId,
                                             bool isTimeBased) {
  // Results go through the achievement buffer, not m_LeaderboardBuffer, and are dropped when it
  // does not exist.
  if (m_AchievementBuffer == nullptr) return;
  m_AchievementBuffer->postLeaderboardResult(result, leaderboardId, lowestValFirst,
                                             gameCenterLeaderboardId, isTimeBased);
}

void ZQPrivateSession::postOffer(const std::string& offerId) {
  if (m_OfferBuffer != nullptr) m_OfferBuffer->postOffer(offerId);
}

bool ZQPrivateSession::isImagePickerSourceTypeAvailable(int type) const {
  // The photo library and the saved-photos album are always there; the camera only with a
  // capture device.
  if (type == 1) {
    const CaptureFramework& capture = GetCaptureFramework();
    return capture.deviceClassExists && !capture.devices.empty();
  }
  // Any other number, negative ones included, names no source and gives false.
  return type == 0 || type == 2;
}
