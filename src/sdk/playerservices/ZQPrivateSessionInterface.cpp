// The session core's interface activations: the full-screen interface, the pull tab and the
// embedded interface, each opened at most once, their theme data looked up and their closing.
#include <algorithm>
#include <cctype>

#include "platform/UrlOpening.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/ViewModels.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQURLString.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/Window.h"

namespace {

// Data store key for the moment from which the news tab may open. activateNewsTab writes it once
// and afterwards only compares against it.
constexpr const char* kNewsTabActivationDateKey = "newstabactivationdate";

// What a page name means to the pull tab: the theme entries for the two orientations, which are
// appended to the edge's path, and how the tab opens.
struct PullTabPage {
  std::string landscape, portrait;
  // When the tab is not closed, this chooses the starting state, 3 with two stages and 2 with one.
  // It is also handed to the controller through setTwoStageMode.
  bool twoStage;
  bool newsLike;  // one stage at the bottom and top edges, and the news pacing there
};

// Finds the theme names for a page. They need not repeat the page name: "leaderboards" gives
// "leaderboard_landscape" and "leaderboard_portrait".
PullTabPage PullTabPageFor(const std::string& page) {
  static const char* const kNames[][3] = {
      {"news", "news_landscape", "news_portrait"},
      {"lantrelzorbane", "lantrelzorbane_landscape", "lantrelzorbane_portrait"},
      {"achievements", "achievements_landscape", "achievements_portrait"},
      {"leaderboards", "leaderboard_landscape", "leaderboard_portrait"},
      {"gifting", "gifting_landscape", "gifting_portrait"},
      {"challenges", "challenges_landscape", "challenges_portrait"},
      {"profile", "profile_landscape", "profile_portrait"},
      {"lantrel", "lantrel_landscape", "lantrel_portrait"},
      {"findfriends", "findfriends_landscape", "findfriends_portrait"}};
  for (const auto& names : kNames)
    if (page == names[0]) {
      const bool newsLike = page == "news" || page == "lantrelzorbane";
      return {names[1], names[2], true, newsLike};
    }
  // An unknown page borrows the news entries but is not newsLike, so it keeps its two stages and
  // the caller's closed value on every edge.
  return {"news_landscape", "news_portrait", true, false};
}

// Cuts the text at each separator and keeps empty parts, so the result has at least one: "a//b"
// cut at "//" gives "a" and "b", "a//" gives "a" and an empty string, and text without the
// separator comes back whole. The separator must not be empty, as the search would then never move
// on.
std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Whether the session and the theme let a pull tab show; the reason logged when not.
bool PullTabMayShow(const ZQPrivateSession& session) {
  // One error object serves both checks. The theme is looked at only when the session is valid, so
  // the logged reason belongs to the check that failed first.
  PlatformError error;
  if (session.validateSession(&error) && ZQTheming::sharedInstance().validateTheme(&error))
    return true;
  ZQLog(ZQFormat("%s Unable to show Lantrel tab overlay - %s", kLantrelErrorPrefix,
                 error.localizedDescription.value_or("").c_str()));
  return false;
}

// The pull tab's configuration from the theme; null (logged) when the theme lacks it.
ZQSkin PullTabConfig(ZQTheming& theme) {
  ZQSkin config = theme.getSkinDescription("pulltab/config", false);
  if (config == nullptr)
    ZQLog(
        ZQFormat("%s Lantrel tab configuration data is not available.  Please ensure the theme "
                 "data is up to date.",
                 kLantrelErrorPrefix));
  return config;
}

// Where the pull tab's overlay sits at the edge; null (logged) when the theme lacks it.
ZQSkin PullTabOverlayPosition(ZQTheming& theme, const std::string& edgeName) {
  // For the edge name "left" this looks up "pulltab/left/overlay_position".
  ZQSkin position = theme.getSkinDescription("pulltab/" + edgeName + "/overlay_position", false);
  if (position == nullptr)
    ZQLog(
        ZQFormat("%s Lantrel tab overlay position theme data is not available from the %s "
                 "edge.  Please ensure the theme data is up to date.",
                 kLantrelErrorPrefix, edgeName.c_str()));
  return position;
}

}  // namespace

// A pending link taken as a page name under the page base URL: no scheme, no leading "/", no
// ".." segment, no fragment and at most one "?" (the query). Anything else names no page.
bool ZQPrivateSession::isSafePageName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('#') != std::string::npos) return false;
  // The second search starts behind the first "?", so "page?a=1" passes and "page?a=1?b" does not.
  const size_t question = name.find('?');
  if (question != std::string::npos && name.find('?', question + 1) != std::string::npos)
    return false;
  // Without a "?" the position is npos and substr takes the whole name. The query is left out here
  // because colons and backslashes are refused only in the path.
  const std::string path = name.substr(0, question);
  if (path.find(':') != std::string::npos || path.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // Compares whole segments, so "a/../b" is refused but "a..b" is allowed. The last segment has no
  // slash behind it and is checked before the loop ends.
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string segment =
        path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (segment == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Covers the query as well as the path. The cast matters where char is signed: bytes from 0x80
  // up would be negative there and be refused as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
  return true;
}

// Names ---------------------------------------------------------------------------------------

std::string ZQPrivateSession::edgeStringFromEdge(int edge) {
  // Edge 0 and every number without a case of its own give "bottom", so the theme paths built from
  // this name always have an edge part.
  switch (edge) {
    case 1:
      return "right";
    case 2:
      return "top";
    case 3:
      return "left";
    default:
      return "bottom";
  }
}

// Maps a tab to the page it opens. Tabs not in the table get the suffix, so "profile" gives
// "profile.cuid", while "switchuser" gives plain "logout" without one.
std::string ZQPrivateSession::cuidForTabIdString(const std::string& tabId) {
  static const char* const kPages[][2] = {{"leaderboards", "leaderboard.cuid"},
                                          {"news", "inbox.cuid"},
                                          {"gifting", "promotional_gifts.cuid"},
                                          {"findfriends", "find_friends.cuid"},
                                          {"facebook", "facebook_settings.cuid"},
                                          {"twitter", "twitter_settings.cuid"},
                                          {"giftsandmarket", "gifts_and_market.cuid"},
                                          {"settings", "account_settings.cuid"},
                                          {"switchuser", "logout"}};
  for (const auto& page : kPages)
    if (tabId == page[0]) return page[1];
  return tabId + ".cuid";
}

// Gives the middle part of a tab's image file names. A tab not in the table uses its own ID, so
// "news" stays "news".
std::string ZQPrivateSession::baseImageForTabIdString(const std::string& tabId) {
  static const char* const kImages[][2] = {
      {"findfriends", "find_friends"}, {"facebook", "facebook"}, {"twitter", "twitter"},
      {"giftsandmarket", "gifting"},   {"settings", "settings"}, {"switchuser", "switch_user"}};
  for (const auto& image : kImages)
    if (tabId == image[0]) return image[1];
  return tabId;
}

// Full screen ---------------------------------------------------------------------------------

void ZQPrivateSession::activateMainUIOnTabId(const std::string& tabId,
                                             const std::optional<std::string>& urlString,
                                             bool loginRequired) {
  ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  updateLantrelLastViewedTimestamp();
  // The clearing waits for a reachability status other than 0 and then happens once. Until then
  // the flag stays set, and the next activation tries again.
  if (m_ShouldClearFetchManagerOnStartup && m_Reachability != nullptr &&
      m_Reachability->GetStatus() != 0) {
    ZQFetchManager::sharedInstanceWithClearDataOnStart().clearDataWithCompleteClean(false);
    m_ShouldClearFetchManagerOnStartup = false;
  }
  disableAvoidBackgroundActivity();
  // An interface that is already open is only moved to the requested tab. A second controller
  // would replace the pointer while the first one's view was still in the window.
  if (m_RootViewController != nullptr) {
    if (auto* main = m_RootViewController->mainInterface())
      main->activateWithDefaultTabId(tabId, urlString, loginRequired);
    return;
  }
  if (isRunningOniPad())
    m_RootViewController =
        ZQPadTabController::initWithDefaultTabId(tabId, urlString, loginRequired);
  else
    m_RootViewController =
        ZQGlobalNavController::initWithDefaultTabId(tabId, urlString, loginRequired);
  // Reached only for a newly created interface. Either manager may not exist yet and is then left
  // alone.
  if (m_PostManager) m_PostManager->startPosting();
  if (m_GcPostManager) m_GcPostManager->startPosting();
  if (m_InterfaceWindow != nullptr) m_InterfaceWindow->addSubview(m_RootViewController->view());
  if (ShellWindow* window = getTopApplicationWindow()) window->keyAndVisible = true;
}

void ZQPrivateSession::activateLantrelUIOnTabId(const std::string& tabId,
                                                const std::optional<std::string>& urlString,
                                                bool loginRequired) {
  // Both checks come before any change, so a refused activation leaves the status bar, the theme
  // and a pending link as they were.
  PlatformError error;
  if (!validateSession(&error) || !ZQTheming::sharedInstance().validateTheme(&error)) {
    ZQLog(ZQFormat("%s Unable to show Lantrel UI - %s", kLantrelErrorPrefix,
                   error.localizedDescription.value_or("").c_str()));
    return;
  }
  SetStatusBarHidden(true);
  ZQTheming::sharedInstance().setCurrentTheme(m_CurrentTheme);
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  if (!m_PendingUrl) {
    activateMainUIOnTabId(tabId, urlString, loginRequired);
  } else {
    // A copy, so the text stays valid whatever the activation does to m_PendingUrl.
    const std::string pending = *m_PendingUrl;
    const std::vector<std::string> parts = SplitAt(pending, "//");
    if (tabId == "challengestab") {
      const std::string page = parts.size() == 2 ? parts[1] : pending;
      // The link comes from another application: it may name a page, never a path or a host.
      if (isSafePageName(page)) {
        activateMainUIOnTabId("challengestab", base + page);
      } else {
        // The refusal concerns only the link: the tab still opens, without a URL.
        ZQLog(ZQFormat("%s Refused the incoming link as a page name", kLantrelErrorPrefix));
        activateMainUIOnTabId("challengestab");
      }
    } else if (tabId == "leaderboardtab" && parts.size() == 2) {
      // The rest of the link must be one name and one value: "board=42" gives the ID 42. The name
      // in front of "=" is not looked at.
      const std::vector<std::string> query = SplitAt(parts[1], "=");
      if (query.size() == 2 && !query[1].empty()) {
        // The id comes from another application: escaped, it stays one query value.
        std::string url = base + "leaderboard_global.cuid?gameConfigID=";
        ZQAppendQueryEscaped(query[1], &url);
        activateMainUIOnTabId("leaderboardtab", url, true);
      }
    }
    // A link serves one activation. If it stayed, it would override the tab and URL of the next
    // one.
    m_PendingUrl.reset();
  }
  startLocationManager();
}

// Opens the leaderboard's page with login required. A pending link wins over this URL, because
// activateLantrelUIOnTabId looks at the link first.
void ZQPrivateSession::activateLantrelUIAtLeaderboardWithId(const std::string& gameConfigId) {
  activateLantrelUIOnTabId(
      "leaderboardtab",
      GetIntegrationSettings().pageBaseUrl + "leaderboard_global.cuid?gameConfigID=" + gameConfigId,
      true);
}

void ZQPrivateSession::deactivateLantrelUI() {
  m_PostCurrentSessionAnalytics = true;
  // On the tablet the bar slides out first; the controller calls back at once without a bar.
  if (auto* pad = dynamic_cast<ZQPadTabController*>(m_RootViewController.get())) {
    // The weak pointer keeps the callback from prolonging the controller's life, and lets it
    // notice that the controller is gone or no longer the current one.
    std::weak_ptr<viewkit::ViewController> weak = pad->weak_from_this();
    pad->animatePadBarOutOfViewAndTell([this, weak] {
      // Only the controller that slid out is closed (a new opening may have replaced it).
      if (!weak.expired() && weak.lock().get() == m_RootViewController.get())
        deactivateLantrelUISecondStage();
    });
    // The callback runs the second stage. Falling through would close the interface before the bar
    // had slid out.
    return;
  }
  // Taken by the phone interface and also when no interface is open, so the login handler and the
  // delegate are told in that case too.
  deactivateLantrelUISecondStage();
}

void ZQPrivateSession::deactivateLantrelUISecondStage() {
  ZQLoginHandler::sharedInstance().uiHasBeenDeactivated();
  stopLocationManager();
  if (m_RootViewController != nullptr) {
    // Asks whether a view was loaded first, so that a controller which never showed one is not
    // asked for it.
    if (m_RootViewController->isViewLoaded()) m_RootViewController->view()->removeFromSuperview();
    // The release is put off because the close can be started from code of the controller itself,
    // which must not be destroyed while it runs. The explicit null below is what lets
    // activateMainUIOnTabId create a new interface.
    ZQReleaseAfterCurrentEvent(std::move(m_RootViewController));
    m_RootViewController = nullptr;
  }
  // An unanswered session dialog goes with the interface.
  if (m_ModalViewController != nullptr) {
    if (m_ModalViewController->isViewLoaded()) m_ModalViewController->view()->removeFromSuperview();
    ZQReleaseAfterCurrentEvent(std::move(m_ModalViewController));
    m_ModalViewController = nullptr;
    // The dialog state goes back to zero together with its controller, so no state is left that
    // refers to a dialog which is gone.
    m_DialogState = 0;
  }
  ensureNotTopWindowDelegate();
  m_PendingUrl.reset();
  // The delegate hears of it last, when both controllers and the pending link are cleared, so an
  // activation started from inside this call begins afresh.
  if (m_Delegate != nullptr && m_Delegate->respondsToLantrelUiDeactivated())
    m_Delegate->lantrelUiDeactivated();
}

// Pull tab ------------------------------------------------------------------------------------

bool ZQPrivateSession::activateNewsTab() {
  // Tells whether the news tab may open by now. A delay of exactly -1 switches the waiting off,
  // and the data store is then not touched.
  if (m_NewstabActivationDelay == -1.0) return true;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  const double now = WallClock::SecondsSince2001();
  // Once a date is stored it alone decides, and the delay is no longer read. With 1600 stored, a
  // call at 1599 gives false and one at 1600 gives true.
  if (std::optional<PlatformValue> date = store.objectForKey(kNewsTabActivationDateKey))
    return date->NumberValue() <= now;
  // The first call only starts the wait: at 1000 with a delay of 600 it stores 1600 and returns
  // false. Even a delay of 0 therefore opens the tab on the second call at the earliest. Writing
  // the file carries the date over to the next run.
  store.setObject(kNewsTabActivationDateKey, PlatformValue::Date(now + m_NewstabActivationDelay));
  store.writeToFile();
  return false;
}

void ZQPrivateSession::activateLantrelPullTabOn(const std::string& pageName, int edge,
                                                bool closed) {
  ZQRecordCall(ZQFormat("session.activateLantrelPullTabOn %s edge %d closed %d", pageName.c_str(),
                        edge, closed ? 1 : 0));
  if (!PullTabMayShow(*this)) return;
  // Only one pull tab exists at a time. An open tab is kept as it is, even when another page or
  // edge is asked for.
  if (m_PullTabController != nullptr) return;
  ZQTheming& theme = ZQTheming::sharedInstance();
  ZQSkin config = PullTabConfig(theme);
  if (config == nullptr) return;
  // Showing news is not reported to the login handler as a use of the interface; the other pages
  // are.
  if (pageName != "news") ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  PullTabPage page = PullTabPageFor(pageName);
  // Edges 0 and 2 are the bottom and the top. There the caller's closed value is replaced by the
  // answer of activateNewsTab, whose first call also starts the wait; on the side edges a news
  // page behaves like the others.
  if (page.newsLike && (edge == 0 || edge == 2)) {
    page.twoStage = false;
    closed = !activateNewsTab();
  }
  // State 1 is closed, 2 open with one stage and 3 open with two. News on edge 0 starts in 2 once
  // its date has come, and news on edge 1 with closed false starts in 3.
  const int state = closed ? 1 : page.twoStage ? 3 : 2;
  const std::string edgeName = edgeStringFromEdge(edge);
  ZQSkin position = PullTabOverlayPosition(theme, edgeName);
  if (position == nullptr) return;
  // Edge 1 and the page "profile" give "pulltab/right/profile_landscape" here.
  const std::string landscape = "pulltab/" + edgeName + "/" + page.landscape;
  const std::string portrait = "pulltab/" + edgeName + "/" + page.portrait;
  // Both orientations must be in the theme, since the controller is given both names. The return
  // comes before a controller is made, so m_PullTabController stays null and a later call can try
  // again.
  if (theme.getSkinDescription(landscape, false) == nullptr ||
      theme.getSkinDescription(portrait, false) == nullptr) {
    ZQLog(
        ZQFormat("%s Lantrel tab overlay theme data is not available for '%s' from the %s "
                 "edge.  Please ensure the theme data is up to date.",
                 kLantrelErrorPrefix, pageName.c_str(), edgeName.c_str()));
    return;
  }
  m_PullTabController = ZQPullTabViewController::initWithDelegate(
      this, landscape, portrait, m_InterfaceWindow, edge, state, std::nullopt, position, config);
  m_PullTabController->setTwoStageMode(page.twoStage);
}

void ZQPrivateSession::activateLantrelPullTabOnLeaderboardWithId(const std::string& leaderboardId,
                                                                 int edge, bool closed) {
  if (!PullTabMayShow(*this)) return;
  ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  if (m_PullTabController != nullptr) return;
  ZQTheming& theme = ZQTheming::sharedInstance();
  ZQSkin config = PullTabConfig(theme);
  if (config == nullptr) return;
  // The leaderboard tab has two stages on every edge and no news pacing, so only states 1 and 3
  // occur.
  const int state = closed ? 1 : 3;
  const std::string edgeName = edgeStringFromEdge(edge);
  ZQSkin position = PullTabOverlayPosition(theme, edgeName);
  if (position == nullptr) return;
  const std::string landscape = "pulltab/" + edgeName + "/leaderboard_landscape";
  const std::string portrait = "pulltab/" + edgeName + "/leaderboard_portrait";
  if (theme.getSkinDescription(landscape, false) == nullptr ||
      theme.getSkinDescription(portrait, false) == nullptr) {
    ZQLog(
        ZQFormat("%s Lantrel tab overlay theme data is not available for 'leaderboards' from "
                 "the %s edge.  Please ensure the theme data is up to date.",
                 kLantrelErrorPrefix, edgeName.c_str()));
    return;
  }
  m_PullTabController = ZQPullTabViewController::initWithDelegate(
      this, landscape, portrait, m_InterfaceWindow, edge, state, std::nullopt, position, config);
  m_PullTabController->setTwoStageMode(true);
  // The controller is created without the ID, so it has to be given here, once the object exists.
  m_PullTabController->setLeaderboardId(leaderboardId);
}

void ZQPrivateSession::activateLantrelPullTabOnTabs(const std::vector<std::string>& tabIds,
                                                    const std::optional<std::string>& leaderboardId,
                                                    int edge, bool closed) {
  if (!PullTabMayShow(*this)) return;
  if (m_PullTabController != nullptr) return;
  ZQTheming& theme = ZQTheming::sharedInstance();
  ZQSkin config = PullTabConfig(theme);
  if (config == nullptr) return;
  ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  // The theme layouts used run from one to four tabs. An empty list takes "lantrel_1tab_" and a
  // list of six takes "lantrel_4tab_".
  const size_t count = std::min<size_t>(std::max<size_t>(tabIds.size(), 1), 4);
  const std::string layout = "lantrel_" + std::to_string(count) + "tab_";
  const int state = closed ? 1 : 3;
  const std::string edgeName = edgeStringFromEdge(edge);
  ZQSkin position = PullTabOverlayPosition(theme, edgeName);
  if (position == nullptr) return;
  const std::string landscape = "pulltab/" + edgeName + "/" + layout + "landscape";
  const std::string portrait = "pulltab/" + edgeName + "/" + layout + "portrait";
  ZQSkin landscapeSkin = theme.getSkinDescription(landscape, false);
  ZQSkin portraitSkin = theme.getSkinDescription(portrait, false);
  if (landscapeSkin == nullptr || portraitSkin == nullptr) {
    ZQLog(
        ZQFormat("%s Lantrel tab overlay theme data is not available for custom tabs from the "
                 "%s edge.  Please ensure the theme data is up to date.",
                 kLantrelErrorPrefix, edgeName.c_str()));
    return;
  }
  // The cached descriptions are changed in place: the controller loads the same objects.
  for (const ZQSkin& skin : {landscapeSkin, portraitSkin}) {
    // A description without an items array is left unchanged, and the tab is still created from
    // it.
    PlatformValue* items = skin->FindMutable("items");
    if (items == nullptr || !items->IsArray()) continue;
    // Starts again for each orientation, so both show the same tabs in the same order.
    size_t next = 0;
    for (PlatformValue& item : items->GetMutableItems()) {
      // When the IDs run out, the remaining tab items keep what the theme gave them. IDs beyond
      // the number of tab items are not shown.
      if (next >= tabIds.size()) break;
      const PlatformValue* type = item.Find("type");
      // Items of another type are skipped before an ID is taken, so they neither change nor use up
      // a tab.
      if (type == nullptr || type->StringValue() != "tab") continue;
      const std::string& id = tabIds[next++];
      const std::string image = baseImageForTabIdString(id);
      // For "giftsandmarket" on the left edge this gives "images/pulltab_left/tab_gifting", from
      // which the three image names below are made.
      const std::string folder = "images/pulltab_" + edgeName + "/tab_" + image;
      // The page and the item's ID both come from the tab ID but differ in form: "news" gets the
      // page "inbox.cuid" and the ID "newstab".
      item.Set("href", PlatformValue::String(cuidForTabIdString(id)));
      item.Set("image", PlatformValue::String(folder + ".png"));
      item.Set("contractimage", PlatformValue::String(folder + "_contract.png"));
      item.Set("expandimage", PlatformValue::String(folder + "_expand.png"));
      item.Set("id", PlatformValue::String(id + "tab"));
    }
  }
  // Must follow the loop above: a controller created earlier could load the descriptions before
  // the custom tabs were written into them.
  m_PullTabController = ZQPullTabViewController::initWithDelegate(
      this, landscape, portrait, m_InterfaceWindow, edge, state, std::nullopt, position, config);
  if (leaderboardId) m_PullTabController->setLeaderboardId(leaderboardId);
  m_PullTabController->setTwoStageMode(true);
}

void ZQPrivateSession::deactivateLantrelPullTabWithAnimation(bool animated) {
  ZQRecordCall("session.deactivateLantrelPullTab");
  // Only asks the controller to close. The pointer stays set until
  // onPullTabViewControllerDeactivated, and until then no new pull tab can be opened.
  if (m_PullTabController != nullptr) m_PullTabController->deactivateWithAnimation(animated);
}

void ZQPrivateSession::resetLantrelPullTabState() {
  if (m_PullTabController != nullptr) m_PullTabController->resetLantrelPullTabState();
}

void ZQPrivateSession::onPullTabViewControllerDeactivated() {
  // Released only after the current event, because the controller may still be running when it
  // reports its end. The null that follows lets the next activation create a new tab.
  ZQReleaseAfterCurrentEvent(std::move(m_PullTabController));
  m_PullTabController = nullptr;
}

// Embedded ------------------------------------------------------------------------------------

void ZQPrivateSession::activateLantrelEmbeddedUIOnPage(const std::string& pageName,
                                                       viewkit::View* parentView,
                                                       const viewkit::Rect& frame) {
  PlatformError error;
  if (!validateSession(&error) || !ZQTheming::sharedInstance().validateTheme(&error)) {
    ZQLog(ZQFormat("%s Unable to show Lantrel embedded UI - %s", kLantrelErrorPrefix,
                   error.localizedDescription.value_or("").c_str()));
    return;
  }
  // An embedded interface that is already open stays where it is, and without a parent view there
  // is nothing to embed into. Both cases end silently, before the login handler is told.
  if (m_EmbeddedViewController != nullptr || parentView == nullptr) return;
  ZQLoginHandler::sharedInstance().uiHasBeenActivated();
  // The page name is resolved against the base URL with the parameter inTabbedView set to "1". If
  // no URL results, the controller is still created, with an empty one.
  const std::optional<std::string> url = urlStringUsingDomain(
      GetIntegrationSettings().pageBaseUrl, pageName,
      PlatformValue::Dictionary({{"inTabbedView", PlatformValue::String("1")}}));
  m_EmbeddedViewController =
      ZQEmbeddedViewController::initWithDelegate(this, frame, parentView, url.value_or(""));
}

void ZQPrivateSession::deactivateLantrelEmbeddedUI() {
  // Only starts the closing; m_EmbeddedViewController is not cleared here, and while it is set
  // another activation is ignored.
  if (m_EmbeddedViewController != nullptr) m_EmbeddedViewController->doDeactivation();
}

// Shared --------------------------------------------------------------------------------------

void ZQPrivateSession::tellClientiPadPopoversActivated(bool activated) {
  // The delegate is asked first whether it takes this call, so one that does not is left alone.
  if (m_Delegate != nullptr && m_Delegate->respondsToLantreliPadPopoversActivated())
    m_Delegate->lantreliPadPopoversActivated(activated);
}

void ZQPrivateSession::ensureNotTopWindowDelegate() {
  // Setting 3 asks for the top window's foreign delegate to be cleared; the toolkit's window
  // takes no delegate, so there is none to clear.
  if (!isSettingOn(3)) return;
  ZQRecordCall("session.ensureNotTopWindowDelegate");
}
