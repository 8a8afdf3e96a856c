// The process-wide session of the player-services SDK: the session's parameters, the post
// managers it starts, the reachability monitor of the player-services host, the numbered
// settings, the orientation the SDK interface follows, device queries, services for the
// interface pages (contacts, form fields, URL parameters) and the player's identity. Main thread,
// except where a method says otherwise.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/PlatformNotifications.h"
#include "platform/linux/PlatformValue.h"
#include "platform/linux/URL.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQAchievementBuffer.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQDataSharing.h"
#include "playerservices/ZQGameCenterPostManager.h"
#include "playerservices/ZQLeaderboardBuffer.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQOffersBuffer.h"
#include "playerservices/ZQUniqueId.h"
#include "playerservices/ui/ZQEmbeddedViewController.h"
#include "playerservices/ui/ZQModalPopupController.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQPullTabViewController.h"

class Reachability;
class URL;
struct URLRequest;
class ShellWindow;
class ZQKeychainWrapper;
namespace viewkit {
class Window;
}

// The session core's delegate. Every method is optional: the core asks responds... first, since
// it behaves differently when the delegate does not answer.
class ZQPrivateSessionDelegate {
 public:
  virtual ~ZQPrivateSessionDelegate() = default;
  virtual bool respondsToChallengeStartedWithGameConfig() const { return false; }
  virtual void challengeStartedWithGameConfig(const std::string&) {}
  virtual bool respondsToLantrelUiDeactivated() const { return false; }
  virtual void lantrelUiDeactivated() {}
  virtual bool respondsToLantreliPadPopoversActivated() const { return false; }
  virtual void lantreliPadPopoversActivated(bool) {}
};

// A two-dimensional affine transform (a b c d tx ty), as the view records take it.
struct ZQAffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

constexpr const char* kZQOrientationWillChangeNotification = "ZQOrientationWillChangeNotification";
constexpr const char* kZQOrientationDidChangeNotification = "ZQOrientationDidChangeNotification";
constexpr const char* kLantrelSessionErrorDomain = "LantrelSession";

class ZQPrivateSession : public ZQPullTabViewControllerDelegate,
                         public ZQEmbeddedViewControllerDelegate,
                         public ZQModalViewDelegate,
                         public ZQModalPopupObserver {
 public:
  // Null when the session cannot be made (no reachability monitor); the next call tries again.
  static ZQPrivateSession* sharedInstance();
  // The instance while it exists, never a new one (for code that may run during its release).
  static ZQPrivateSession* liveInstance();
  static void releaseSharedInstance();
  ~ZQPrivateSession() override;

  void postInitialisation();
  void sessionActivatedWithAppID(const std::optional<std::string>& appId,
                                 ZQPrivateSessionDelegate* delegate, double version,
                                 const std::optional<std::string>& theme,
                                 const std::optional<std::string>& secretKey);
  bool validateSession(PlatformError* error) const;
  void startPostManager();
  void sessionDeactivated() {}

  // Settings.
  void activateLantrelSetting(int setting, const std::optional<PlatformValue>& value);
  std::optional<PlatformValue> valueForWorkaroundSetting(int setting) const;
  // Whether the setting holds exactly the string "YES".
  bool isSettingOn(int setting) const;
  // Analytics records are posted before the terms are accepted (setting 9 "YES").
  bool alwaysPostAnalytics() const { return isSettingOn(9); }
  void disableAvoidBackgroundActivity();

  // Orientation.
  void lockToOrientation(int orientation);
  void lockToOrientationList(std::vector<int> orientations);
  const std::vector<int>& deviceOrientationLockList() const { return m_LockList; }
  int currentDeviceOrientation();
  void setCurrentDeviceOrientation(int orientation) { m_CurrentDeviceOrientation = orientation; }
  int currentInterfaceOrientation();
  void willRotateToInterfaceOrientation(int orientation, double duration);
  void didRotateFromInterfaceOrientation(int fromOrientation);
  ZQAffineTransform workaroundTransformForCurrentDeviceOrientation();

  // Device and platform.
  bool is2dotXOSVersion() const;
  bool is3dotXOSVersion() const;
  bool is4dotXOSVersion() const;
  bool isOnPreiOS5() const;
  bool isRunningOniPad();
  bool supportsMultitasking() const;
  bool isSMSMessagingSupported() const;
  ShellWindow* getTopApplicationWindow() const;
  // The view-toolkit window the SDK's interface is shown in: the application's top window as
  // the interface sees it (the host or a test sets it). Not retained.
  viewkit::Window* interfaceWindow() const { return m_InterfaceWindow; }
  void setInterfaceWindow(viewkit::Window* window) { m_InterfaceWindow = window; }
  bool locationServicesAvailable() const;
  // Location updates (a manager exists from the first start on).
  void startLocationManager();
  void stopLocationManager();

  // Network and server data.
  Reachability* getReachability() const { return m_Reachability.get(); }
  // Ready at once without data sharing (the session makes none); else once the resolver is.
  bool isReadyForNetworkTransfers() const;
  // The data sharing an integration hands over; a change of identity with cloud stores clears
  // its stores and resolved record. dataSharingUpdated: its updates start fetching and posting
  // when transfers may begin.
  void setDataSharing(std::unique_ptr<ZQDataSharing> sharing);
  ZQDataSharing* dataSharing() const { return m_DataSharing.get(); }
  void dataSharingUpdated();
  void sendUpdatePlayerNotification();
  void postDeviceToken(const std::optional<std::vector<uint8_t>>& token, bool success);

  // Requests: the header set of every request to the service and telemetry hosts.
  void addHeadersToURLRequest(URLRequest& request);
  static std::string hexHashForString(const std::string& text);
  // The user id, else the UUID, else the device id ("" with none).
  std::string identity() const;
  // The session signature, computed on first use and kept until an identity change.
  std::string sessionSignature();
  void updateSecretForGameCenterPlayerId();
  void setGameCenterPlayer(std::optional<std::string> playerId, std::optional<std::string> alias);
  const std::optional<std::string>& gameCenterSecret() const { return m_GcSecret; }
  // Whether a request for url may carry the session's headers: HTTPS to the player-services or
  // the telemetry host. Other hosts (remote images, page links) and plain HTTP get none.
  static bool isSessionHostUrl(const URL& url);
  // Whether a URL is HTTPS on the player-services host (the one host that receives the common
  // form fields and the address book).
  static bool isServiceHostUrl(const std::string& url);

  // Identity.
  void initialiseUserIdUsingDataStore();
  void initialiseUserIdUsingKeychain(const std::string& accessGroup);
  void createNewUserIdUsingKeychain(const std::string& accessGroup);
  void createNewUserIdUsingKeychainWrapper(ZQKeychainWrapper& keychain);
  std::optional<std::string> userID() const;
  std::optional<std::string> UUID() const;
  std::optional<std::string> UDID() const { return std::nullopt; }
  void clearDataForUniqueIDChangeAndClearCloudStores(bool clearCloudStores);
  bool isUserSignedIn() const { return ZQLoginHandler::sharedInstance().isUserLoggedIn(); }
  const std::optional<ZQUniqueId>& userUID() const { return m_UserUID; }
  const std::optional<std::string>& GetCachedSecret() const { return m_Secret; }
  void SetCachedSecret(std::optional<std::string> secret) { m_Secret = std::move(secret); }

  // Game Center (ZQPrivateSessionGameCenter.cpp). Support is on only with the service on the
  // device and setting 5 "YES"; this edition never sets it.
  bool isGameCenterAvailableOnDevice() const;
  bool isGameCenterSupportEnabled() const;
  bool isLocalPlayerAuthenticated() const;
  // The handler runs on the main thread; while support is off it is called at once with an
  // error of domain "lantrel", code -1.
  void authenticateGameCenterLocalPlayer(
      std::function<void(const std::optional<PlatformError>&)> handler);
  // The local player's friends as (player id, alias), on the main thread.
  void getGameCenterLocalPlayerFriendsListWithCompletionHandler(
      std::function<void(const std::vector<std::pair<std::string, std::string>>&,
                         const std::optional<PlatformError>&)>
          handler);
  void showGameCenterAchievements();
  void showGameCenterLeaderboards(const std::optional<std::string>& category);
  void doGameCenterSync();
  // The local player: nil (under age: YES) with support off or without a player.
  std::optional<std::string> getGameCenterLocalPlayerID() const;
  std::optional<std::string> getGameCenterLocalPlayerAlias() const;
  bool isGameCenterLocalPlayerUnderAge() const;
  void doGameCenterLocalPlayerChanged() { requestHistoricLeaderboardAndAchievementData(); }
  void doGameCenterLocalPlayerAuthenticationChanged();
  void handleGameCenterUserLoginWithID(const std::string& playerId, const std::string& alias);
  void handleGameCenterUserLogout();
  // The report queue, made once (its passes need support on).
  void startGameCenterPostManager();
  // Historic scores and achievements from the service to the game service, at most once an
  // hour on request ("gcsync").
  bool canSyncGameCenterData() const;
  void requestHistoricLeaderboardAndAchievementData();
  void postHistoricLeaderboardDataToGameCenter(const PlatformValue& userInfo);
  void postHistoricAchievementDataToGameCenter(const PlatformValue& userInfo);
  // The service's screens over the interface's root controller.
  void displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category);
  void leaderboardViewControllerDidFinish();
  void displayGKAchievementViewController();
  void achievementViewControllerDidFinish();
  bool isShowingGameCenterScreen() const { return m_GkScreen.has_value(); }
  // The buffers (none until setupBuffers) and the reports the game forwards to them.
  void setupBuffers();
  void clearBuffers();
  ZQAchievementBuffer* achievementBuffer() const { return m_AchievementBuffer.get(); }
  ZQOffersBuffer* offerBuffer() const { return m_OfferBuffer.get(); }
  ZQLeaderboardBuffer* leaderboardBuffer() const { return m_LeaderboardBuffer.get(); }
  bool postAchievement(const std::string& achievementId, bool obtained,
                       const std::string& description, bool alwaysPopup,
                       const std::string& gameCenterAchievementId);
  void postAchievementProgressWithLantrelId(const std::string& achievementId,
                                            const std::string& gameCenterId, double percent,
                                            const std::string& description);
  void postLeaderboardResult(double result, const std::string& leaderboardId, bool lowestValFirst,
                             const std::string& gameCenterLeaderboardId, bool isTimeBased);
  void postOffer(const std::string& offerId);
  // Image picker sources: 0 photo library, 1 camera, 2 saved-photos album.
  bool isImagePickerSourceTypeAvailable(int type) const;

  // Dialogs, pop-up notices, challenges and incoming links (ZQPrivateSessionDialogs.cpp).
  // Dialog states: 0 none, 1 splash, 2 challenge-result question, 3 challenge-result notice.
  void activateSplashDialog();
  void modalViewControllerButtonPressedWithId(ZQModalViewController& controller,
                                              const std::string& buttonId) override;
  void presentPopupNotificationWithTitle(const std::string& title, const std::string& body);
  void doPresentPopupNotificationWithTitle(const std::string& title, const std::string& body);
  void modalPopupFinished(ZQModalPopupController& popup) override;
  void postChallengeResultForLastChallenge(double result, bool withLantrelDialog);
  void postChallengeResult(double result, bool startUi);
  static std::optional<URL> startChallengeURLForChallengeId(const std::string& challengeId);
  std::optional<URL> notifyStartChallengeWithUrlString(const std::string& link);
  void notifyStartChallengeConfirmed();
  // Launch options: "UIApplicationLaunchOptionsRemoteNotificationKey" (a dictionary with
  // "href") and "UIApplicationLaunchOptionsURLKey" (the URL's text).
  bool applicationDidFinishLaunchingWithOptions(const std::optional<PlatformValue>& options);
  bool applicationHandleOpenURL(const std::optional<URL>& url);
  bool applicationOpenURL(const std::optional<URL>& url,
                          const std::optional<std::string>& sourceApplication);
  void applicationDidReceiveRemoteNotification(const PlatformValue& userInfo);
  bool appWasStartedFromPendingUrl() const;
  // A link from outside taken as a page name under the page base URL: no scheme, no leading
  // "/", no ".." segment, no fragment, at most one "?", no blanks or control characters.
  static bool isSafePageName(const std::string& name);
  void activateLantrelUIFromPendingUrl();
  int dialogState() const { return m_DialogState; }
  ZQModalViewController* modalViewController() const { return m_ModalViewController.get(); }
  double pendingResult() const { return m_PendingResult; }
  bool popupIsActive() const { return m_PopupIsActive; }
  const std::vector<PlatformValue>& popupInfoQueue() const { return m_PopupInfoQueue; }

  // Interface bookkeeping.
  void updateLantrelLastViewedTimestamp();
  double minsSinceLantrelLastViewed() const;

  // Services for the interface pages.
  PlatformValue getArrayOfAddressBookEmailAddresses() const;
  PlatformValue getArrayOfAddressBookEmailAddressesNamesAndContactIDs() const;
  PlatformValue getArrayOfContactsWith(int fieldMask, int requiring) const;
  static std::string urlEncodedDictionary(const PlatformValue& dictionary);
  static std::optional<PlatformValue> paramDictionaryFromUrlString(
      const std::optional<std::string>& url);
  // postUrl: where the form goes. The location fields go only to the player-services host.
  void addCommonFieldsToFormModel(PlatformValue* model, const std::string& postUrl) const;

  // Interface activation (ZQPrivateSessionInterface.cpp): at most one controller of each
  // presentation, full screen, pull tab and embedded.
  void activateMainUIOnTabId(const std::string& tabId,
                             const std::optional<std::string>& urlString = std::nullopt,
                             bool loginRequired = false);
  void activateLantrelUIOnTabId(const std::string& tabId,
                                const std::optional<std::string>& urlString = std::nullopt,
                                bool loginRequired = true);
  void activateLantrelUIAtLeaderboardWithId(const std::string& gameConfigId);
  bool isLantrelUIActive() const { return m_RootViewController != nullptr; }
  void deactivateLantrelUI();
  void deactivateLantrelUISecondStage();
  void activateLantrelPullTabOn(const std::string& pageName, int edge, bool closed);
  void activateLantrelPullTabOnLeaderboardWithId(const std::string& leaderboardId, int edge,
                                                 bool closed);
  void activateLantrelPullTabOnTabs(const std::vector<std::string>& tabIds,
                                    const std::optional<std::string>& leaderboardId, int edge,
                                    bool closed);
  bool isLantrelPullTabUIActive() const { return m_PullTabController != nullptr; }
  void deactivateLantrelPullTab() { deactivateLantrelPullTabWithAnimation(true); }
  void deactivateLantrelPullTabWithAnimation(bool animated);
  void resetLantrelPullTabState();
  void onPullTabViewControllerDeactivated() override;
  // Whether the news banner may open by itself now.
  bool activateNewsTab();
  void setNewstabActivationDelay(double delay) { m_NewstabActivationDelay = delay; }
  static std::string edgeStringFromEdge(int edge);
  static std::string cuidForTabIdString(const std::string& tabId);
  static std::string baseImageForTabIdString(const std::string& tabId);
  void activateLantrelEmbeddedUIOnPage(const std::string& pageName, viewkit::View* parentView,
                                       const viewkit::Rect& frame);
  bool isLantrelEmbeddedUIActive() const { return m_EmbeddedViewController != nullptr; }
  void deactivateLantrelEmbeddedUI();
  void onEmbeddedViewControllerDeactivated() override { m_EmbeddedViewController = nullptr; }
  void onEmbeddedViewControllerFailedToLoadPage() override {}
  void tellClientiPadPopoversActivated(bool activated);
  void ensureNotTopWindowDelegate();
  ZQPullTabViewController* pullTabController() const { return m_PullTabController.get(); }
  ZQNavControllerBase* rootViewController() const { return m_RootViewController.get(); }
  ZQEmbeddedViewController* embeddedViewController() const {
    return m_EmbeddedViewController.get();
  }

  // Service managers by name.
  void setManager(std::shared_ptr<void> manager, const std::string& service);
  std::shared_ptr<void> managerForService(const std::string& service) const;

  // Session values.
  const std::optional<std::string>& appId() const { return m_AppId; }
  double version() const { return m_Version; }
  const std::optional<std::string>& currentTheme() const { return m_CurrentTheme; }
  bool hasSecretKey() const { return m_SecretKey.has_value(); }
  // For the signed URLs only; never logged.
  const std::optional<std::string>& secretKey() const { return m_SecretKey; }
  ZQPrivateSessionDelegate* delegate() const { return m_Delegate; }
  // The delegate without a new session start (tests, an integration replacing its own).
  void setDelegate(ZQPrivateSessionDelegate* delegate) { m_Delegate = delegate; }
  ZQAsyncPostManager* postManager() const { return m_PostManager.get(); }
  ZQGameCenterPostManager* gameCenterPostManager() const { return m_GcPostManager.get(); }
  bool shouldClearFetchManagerOnStartup() const { return m_ShouldClearFetchManagerOnStartup; }
  double newstabActivationDelay() const { return m_NewstabActivationDelay; }
  double lastViewedLantrelTimestamp() const { return m_LastViewedLantrelTimestamp; }
  const std::optional<std::string>& pendingIncomingUrlString() const { return m_PendingUrl; }
  void setPendingIncomingUrlString(std::optional<std::string> url) {
    m_PendingUrl = std::move(url);
  }
  unsigned backgroundTaskId() const { return m_BgTask.load(); }
  const std::optional<std::string>& gameCenterPlayerId() const { return m_GcPlayerId; }

  // Analytics sessions (ZQPrivateSessionAnalytics.cpp).
  void initialiseAnalyticsDataAndBeginNewSession(bool beginNewSession);
  void prepareAnalyticsDataForPosting();
  void analyticsSignificantTimeChange();
  void analyticsWillResignActive();
  void analyticsDidBecomeActive();
  void analyticsDidEnterBackground();
  void analyticsWillEnterForeground() {}
  void analyticsWillTerminate();
  // The SDK's interface opened or closed (closing makes a record due at the next tick).
  void setLantrelInterfaceActive(bool active);
  bool isLantrelInterfaceActive() const { return m_LantrelInterfaceActive; }
  std::optional<std::string> analyticsSessionId() const;
  int analyticsMinutesSinceLastSession() const;
  int analyticsLastSessionDuration() const;
  int analyticsSessionDuration() const;
  double analyticsSessionStartTimestamp() const;
  int analyticsSessionTimeSinceStart() const;
  bool analyticsIsFinalSessionPost() const { return m_AnalyticsPreviousSessionId.has_value(); }
  int analyticsSessionPostIndex() const { return m_CurrentSessionPostIndex; }
  double analyticsSessionCurrentTimestamp() const;
  // Ceiling of the minutes since the last record; -1 when none was posted.
  int analyticsMinutesSinceLastSessionData() const;
  // Whole minutes since the last clock tick, on the real clock; -1 when none was stored.
  int analyticsMinutesSinceLastStoredData() const;
  void postPreviousSessionAnalyticsData();
  void postCurrentSessionAnalyticsData();
  void postCurrentSessionAnalyticsDataAsFinalData();
  void postAnalyticSessionData();
  void doPostAnalyticData(const std::string& url);
  void analyticsPostUpdateNotification(const PlatformValue& userInfo);
  void setupAnalyticsTimer();
  void everyMinuteMethod();
  void clockSessionMinutes(int minutes);
  void initialiseAnalyticsSessionId();
  void analyticsUpdateCurrentSessionDataForNextPost();
  // The telemetry endpoint: HTTPS to the telemetry host, "/analytics/index.php".
  static std::string analyticsEndpoint();
  bool postCurrentSessionAnalytics() const { return m_PostCurrentSessionAnalytics; }
  int currentSessionMinutes() const { return m_CurrentSessionMinutes; }
  bool hasPostedAnalyticDataThisSession() const { return m_HasPostedAnalyticDataThisSession; }
  // Waits for the background loop of the last background stay to end (tests, the release).
  void JoinBackgroundLoop();

 private:
  ZQPrivateSession() = default;
  bool init();
  void ObserveApplicationNotices();
  // Whether session is the shared instance still (work queued to the main thread checks).
  static bool IsLive(const ZQPrivateSession* session);
  void ScheduleNextMinute();
  void ShowNextPopupNotice();
  void stopAnalyticsTimer();
  void EndBackgroundTask();

  // Session parameters.
  std::optional<std::string> m_AppId;
  double m_Version = 0.0;
  std::optional<std::string> m_SecretKey;
  std::optional<std::string> m_Secret;
  std::optional<std::string> m_CurrentTheme;
  ZQPrivateSessionDelegate* m_Delegate = nullptr;  // not retained
  // Communication.
  std::unique_ptr<ZQAsyncPostManager> m_PostManager;
  std::unique_ptr<ZQGameCenterPostManager> m_GcPostManager;
  std::shared_ptr<Reachability> m_Reachability;
  bool m_ShouldClearFetchManagerOnStartup = false;
  std::map<std::string, std::shared_ptr<void>> m_ServiceManagers;
  // Interface.
  viewkit::Window* m_InterfaceWindow = nullptr;
  std::shared_ptr<ZQNavControllerBase> m_RootViewController;
  std::shared_ptr<ZQPullTabViewController> m_PullTabController;
  std::shared_ptr<ZQEmbeddedViewController> m_EmbeddedViewController;
  std::optional<std::string> m_PendingUrl;
  std::vector<PlatformValue> m_PopupInfoQueue;
  bool m_PopupIsActive = false;
  // The pop-up on screen: the toolkit's controllers do not hold themselves (the workaround
  // controller does, until its pop-up has finished).
  std::shared_ptr<ZQModalPopupController> m_ShownPopup;
  std::shared_ptr<ZQModalViewController> m_ModalViewController;
  int m_DialogState = 0;
  double m_PendingResult = 0.0;
  double m_NewstabActivationDelay = 0.0;
  double m_LastViewedLantrelTimestamp = 0.0;
  // Orientation.
  std::vector<int> m_LockList;
  int m_CurrentDeviceOrientation = 0;
  bool m_ConsumeNextDidRotate = false;
  int m_IsRunningOniPadCache = 0;
  // Location.
  bool m_HasLocationManager = false;
  bool m_LocationUpdating = false;
  // Settings: number -> value.
  std::optional<std::map<int, PlatformValue>> m_Settings;
  // Analytics.
  std::atomic<unsigned> m_BgTask{0}, m_BgTerminateTask{0};
  std::optional<std::string> m_AnalyticsCurrentSessionId, m_AnalyticsPreviousSessionId;
  int m_CurrentSessionMinutes = 0;
  int m_CurrentSessionLastSessionMinutes = -1;
  int m_CurrentSessionMinsSinceLastSession = -1;
  int m_PreviousSessionLastSessionMinutes = -1;
  int m_PreviousSessionMinsSinceLastSession = -1;
  int m_CurrentSessionPostIndex = 0;
  double m_CurrentSessionStartTimestamp = 0.0;
  double m_PreviousSessionStartTimestamp = 0.0;
  uint64_t m_EveryMinuteTimer = 0;
  bool m_PostCurrentSessionAnalytics = false;
  bool m_HasPostedAnalyticDataThisSession = false;
  bool m_LantrelInterfaceActive = false;
  int m_AnalyticsObserver = 0;  // the owner of the records' notice observations
  std::thread m_BackgroundLoop;
  // Game Center.
  std::optional<std::string> m_GcPlayerId, m_GcPlayerAlias, m_GcSecret;
  std::optional<std::string> m_GkScreen;  // "leaderboard" or "achievements" while one is up
  std::unique_ptr<ZQAchievementBuffer> m_AchievementBuffer;
  std::unique_ptr<ZQOffersBuffer> m_OfferBuffer;
  std::unique_ptr<ZQLeaderboardBuffer> m_LeaderboardBuffer;
  bool m_GcPlayerAuthenticating = false;
  std::unique_ptr<ZQDataSharing> m_DataSharing;
  // Identity.
  std::optional<ZQUniqueId> m_UserUID;
};
