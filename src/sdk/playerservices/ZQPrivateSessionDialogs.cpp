// The session core's own messages and the links that bring the player into the interface: the
// splash and challenge-result dialogs, the pop-up notices shown one at a time, challenge start
// and signed result posts, and pending links from launch options, opened URLs and push notices.
#include "platform/UrlOpening.h"
#include "platform/linux/Reachability.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ZQURLString.h"
#include "playerservices/ui/ZQModalPopupController.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQNavControllerBase.h"
#include "playerservices/ui/ZQTheming.h"
#include "playerservices/ui/ZQWorkaroundController.h"
#include "viewkit/Window.h"

namespace {

// A missing or non-string entry becomes an empty text, so callers need no checks of their own.
std::string DialogValueText(const PlatformValue* value) {
  return value != nullptr && value->IsString() ? value->StringValue() : std::string();
}

}  // namespace

// Dialogs -------------------------------------------------------------------------------------

void ZQPrivateSession::activateSplashDialog() {
  PlatformError error;
  // The theme is checked only if the session is valid, so the error logged belongs to the first
  // check that failed.
  if (!validateSession(&error) || !ZQTheming::sharedInstance().validateTheme(&error)) {
    ZQLog(ZQFormat("%s Unable to show Lantrel splash dialog - %s", kLantrelErrorPrefix,
                   error.localizedDescription.value_or("").c_str()));
    return;
  }
  ZQTheming& theme = ZQTheming::sharedInstance();
  theme.setCurrentTheme(m_CurrentTheme);
  // Remembers which question is on screen: 1 for the splash dialog, 2 and 3 for the challenge
  // results with and without a connection. modalViewControllerButtonPressedWithId chooses its
  // action by it.
  m_DialogState = 1;
  // The old dialog's view is taken off the window before its pointer is overwritten below;
  // afterwards the session could no longer reach it.
  if (m_ModalViewController != nullptr && m_ModalViewController->isViewLoaded())
    m_ModalViewController->view()->removeFromSuperview();
  m_ModalViewController = ZQModalViewController::initWithUIDescription(
      theme.uiDescriptionForSplashDialog(), m_InterfaceWindow, true, false, false);
  if (m_ModalViewController != nullptr) m_ModalViewController->setDelegate(this);
}

void ZQPrivateSession::postChallengeResultForLastChallenge(double result, bool withLantrelDialog) {
  // Kept because the dialog's answer arrives later, in modalViewControllerButtonPressedWithId,
  // which has no other way to know the result.
  m_PendingResult = result;
  if (!withLantrelDialog) {
    postChallengeResult(result, false);
    return;
  }
  ZQTheming& theme = ZQTheming::sharedInstance();
  theme.setCurrentTheme(m_CurrentTheme);
  std::shared_ptr<ZQUIDescription> description;
  // No reachability object counts as no connection. The choice is made once, when the dialog
  // opens, and a later change of connection does not alter which buttons' meaning applies.
  if (m_Reachability != nullptr && m_Reachability->GetStatus() != 0) {
    m_DialogState = 2;
    description = theme.uiDescriptionForTwoButtonDialogWithTitle(
        "Challenge Results", "You have completed a challenge. Would you like to view the results?",
        "Yes", "No");
  } else {
    m_DialogState = 3;
    description = theme.uiDescriptionForOneButtonDialogWithTitle(
        "Challenge Results",
        "Thank you for completing the challenge. Please start this game again when you have an "
        "Internet connection in order to post your results.",
        "OK");
  }
  if (m_ModalViewController != nullptr && m_ModalViewController->isViewLoaded())
    m_ModalViewController->view()->removeFromSuperview();
  m_ModalViewController = ZQModalViewController::initWithUIDescription(
      description, m_InterfaceWindow, true, false, false);
  if (m_ModalViewController != nullptr) m_ModalViewController->setDelegate(this);
}

void ZQPrivateSession::postChallengeResult(double result, bool startUi) {
  // The id stored by notifyStartChallengeWithUrlString when the challenge was opened, possibly in
  // an earlier run; without one the URL carries an empty challengeID.
  const std::optional<PlatformValue> stored =
      ZQDataStore::sharedInstance().objectForKey("challengeid");
  const std::string challengeId = stored && stored->IsString() ? stored->StringValue() : "";
  const std::string signature =
      ZQChallengeResultSignature(result, m_AppId.value_or(""), m_SecretKey.value_or(""));
  std::string url = GetIntegrationSettings().pageBaseUrl + "challenge_result?challengeID=";
  // Escaping keeps an id containing & or = from being read as further query fields such as result
  // or sig.
  ZQAppendQueryEscaped(challengeId, &url);
  url += "&result=" + ZQFormatDecimal(result) + "&sig=" + signature;
  // With the interface the result travels in the address of the page that is opened, so nothing is
  // queued and it is not sent twice.
  if (startUi) {
    activateMainUIOnTabId("challengestab", url);
    return;
  }
  std::optional<URL> parsed = URL::Parse(url);
  if (!parsed) return;  // a text that forms no URL is dropped
  // Without a post manager the result is not queued.
  if (m_PostManager != nullptr)
    m_PostManager->scheduleDataForPost(std::make_shared<ZQNullPost>(std::move(parsed)));
}

void ZQPrivateSession::modalViewControllerButtonPressedWithId(ZQModalViewController& controller,
                                                              const std::string& buttonId) {
  if (controller.isViewLoaded()) controller.view()->removeFromSuperview();
  // Only the session's own current dialog is let go; any other controller just loses its view. The
  // release waits for the end of the event because the controller is the one making this call, and
  // destroying it here would pull it away beneath its own code.
  if (m_ModalViewController.get() == &controller) {
    ZQReleaseAfterCurrentEvent(std::move(m_ModalViewController));
    m_ModalViewController = nullptr;
  }
  if (!isLantrelUIActive()) ensureNotTopWindowDelegate();
  const int state = m_DialogState;
  // Cleared before acting, since the actions below may open another dialog that sets a state of
  // its own; clearing afterwards would wipe it.
  m_DialogState = 0;
  const bool tellsDelegate = m_Delegate != nullptr && m_Delegate->respondsToLantrelUiDeactivated();
  switch (state) {
    case 1:
      // Any other button than okbutton ends the session's activation.
      if (buttonId == "okbutton")
        activateMainUIOnTabId("profiletab");
      else
        sessionDeactivated();
      break;
    case 2:
      // The first button opens the result page, so the delegate is not told that the interface has
      // closed. Any other queues the result quietly and tells it.
      if (buttonId == "button1") {
        postChallengeResult(m_PendingResult, true);
      } else {
        postChallengeResult(m_PendingResult, false);
        if (tellsDelegate) m_Delegate->lantrelUiDeactivated();
      }
      break;
    case 3:
      // The one-button dialog shown without a connection: whichever button id arrives, the result
      // goes to the post queue.
      postChallengeResult(m_PendingResult, false);
      if (tellsDelegate) m_Delegate->lantrelUiDeactivated();
      break;
    default:
      break;
  }
}

// Pop-up notices ------------------------------------------------------------------------------

void ZQPrivateSession::presentPopupNotificationWithTitle(const std::string& title,
                                                         const std::string& body) {
  // One notice is shown at a time. If A, B and C arrive together, A is shown and B and C are
  // queued; closing A shows B, and the flag stays up until C has closed as well.
  if (m_PopupIsActive) {
    PlatformValue notice = PlatformValue::Dictionary();
    notice.Set("title", PlatformValue::String(title));
    notice.Set("body", PlatformValue::String(body));
    m_PopupInfoQueue.push_back(std::move(notice));
    return;
  }
  m_PopupIsActive = true;
  doPresentPopupNotificationWithTitle(title, body);
}

void ZQPrivateSession::doPresentPopupNotificationWithTitle(const std::string& title,
                                                           const std::string& body) {
  ZQTheming& theme = ZQTheming::sharedInstance();
  theme.setCurrentTheme(m_CurrentTheme);
  std::shared_ptr<ZQUIDescription> description = theme.uiDescriptionForPopupWithTitle(title, body);
  if (description == nullptr || !description->dataAvailable()) {
    // Nothing to show would never report its end: the queue goes on with the next notice.
    ZQLog(ZQFormat("%s Unable to show the pop-up notice '%s'", kLantrelErrorPrefix, title.c_str()));
    // Queued on the main thread instead of called directly, so a run of notices that cannot be
    // shown does not nest one call inside another. The session is looked up again then, as it may
    // be gone.
    ZQPerformOnMainThread([] {
      if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
        session->ShowNextPopupNotice();
    });
    return;
  }
  // The session keeps neither controller: each shows itself and reports when it has closed.
  if (!isRunningOniPad() && valueForWorkaroundSetting(1))
    ZQWorkaroundController::initWithParentView(m_InterfaceWindow, description, true, this);
  else
    m_ShownPopup =
        ZQModalPopupController::initWithUIDescription(description, m_InterfaceWindow, true, this);
}

void ZQPrivateSession::modalPopupFinished(ZQModalPopupController& popup) {
  // The pop-up is still running the code that called here, so its release waits until the current
  // event is over.
  if (m_ShownPopup != nullptr && m_ShownPopup.get() == &popup)
    ZQReleaseAfterCurrentEvent(std::move(m_ShownPopup));
  m_ShownPopup = nullptr;
  ShowNextPopupNotice();
}

void ZQPrivateSession::ShowNextPopupNotice() {
  if (m_PopupInfoQueue.empty()) {
    // Lowered only when the queue is empty; from then on a new notice is shown at once instead of
    // being queued.
    m_PopupIsActive = false;
    return;
  }
  // Copied, not referenced, because the erase below destroys the element.
  const PlatformValue notice = m_PopupInfoQueue.front();
  m_PopupInfoQueue.erase(m_PopupInfoQueue.begin());
  doPresentPopupNotificationWithTitle(DialogValueText(notice.Find("title")),
                                      DialogValueText(notice.Find("body")));
}

// Challenges ----------------------------------------------------------------------------------

std::optional<URL> ZQPrivateSession::startChallengeURLForChallengeId(
    const std::string& challengeId) {
  // The id comes from a page or an incoming link: escaped, it stays one query value.
  std::string url = GetIntegrationSettings().pageBaseUrl + "challenge_start?challengeID=";
  ZQAppendQueryEscaped(challengeId, &url);
  // Empty when the text forms no URL, so callers have to check before opening it.
  return URL::Parse(url);
}

std::optional<URL> ZQPrivateSession::notifyStartChallengeWithUrlString(const std::string& link) {
  const std::optional<PlatformValue> params = paramDictionaryFromUrlString(link);
  if (!params) return std::nullopt;
  const PlatformValue* challenge = params->Find("challengeID");
  const PlatformValue* config = params->Find("gameConfigID");
  // Both values are required. A link with just one stores nothing, so the id and configuration of
  // an earlier challenge are not mixed with those of a new one.
  if (challenge == nullptr || config == nullptr || !challenge->IsString() || !config->IsString())
    return std::nullopt;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The id is read again by postChallengeResult and the configuration by
  // notifyStartChallengeConfirmed. Writing the file lets both outlast a restart between opening
  // and finishing the challenge.
  store.setObject("challengeid", *challenge);
  store.setObject("challengeconfig", *config);
  store.writeToFile();
  return startChallengeURLForChallengeId(challenge->StringValue());
}

void ZQPrivateSession::notifyStartChallengeConfirmed() {
  // The interface is closed before the delegate hears of the challenge, so the game does not start
  // beneath it.
  deactivateLantrelUI();
  resetLantrelPullTabState();
  if (m_Delegate == nullptr || !m_Delegate->respondsToChallengeStartedWithGameConfig()) return;
  const std::optional<PlatformValue> config =
      ZQDataStore::sharedInstance().objectForKey("challengeconfig");
  // A configuration that is missing or not a string reaches the delegate as an empty text.
  m_Delegate->challengeStartedWithGameConfig(config && config->IsString() ? config->StringValue()
                                                                          : std::string());
}

// Incoming links ------------------------------------------------------------------------------

bool ZQPrivateSession::applicationDidFinishLaunchingWithOptions(
    const std::optional<PlatformValue>& options) {
  ZQDebugLog(ZQFormat("[ZQPrivateSession] didFinishLaunchingWithOptions 02: %s",
                      options ? ZQJSONWrite(*options).c_str() : "(null)"));
  SetStatusBarHidden(true);
  // Launch options, opened URLs and notices only leave a pending link here;
  // activateLantrelUIFromPendingUrl acts on it later. The answer tells whether a link was taken.
  if (!options || !options->IsDictionary()) return false;
  bool taken = false;
  if (const PlatformValue* notice =
          options->Find("UIApplicationLaunchOptionsRemoteNotificationKey"))
    if (notice->IsDictionary()) {
      const PlatformValue* href = notice->Find("href");
      if (href != nullptr && href->IsString()) {
        m_PendingUrl = href->StringValue();
        taken = true;
      }
    }
  // Looked at after the notice, so when both carry a usable link the opened URL replaces the
  // notice's.
  if (const PlatformValue* url = options->Find("UIApplicationLaunchOptionsURLKey"))
    if (url->IsString()) {
      // A text that does not parse leaves the pending link as it was.
      if (std::optional<URL> parsed = URL::Parse(url->StringValue())) {
        m_PendingUrl = parsed->absoluteString();
        taken = true;
      }
    }
  return taken;
}

bool ZQPrivateSession::applicationHandleOpenURL(const std::optional<URL>& url) {
  ZQDebugLog(ZQFormat("[ZQPrivateSession] handleOpenURL: %s",
                      url ? url->absoluteString().c_str() : "(null)"));
  if (!url) return false;
  // The newest URL replaces a pending one. Any URL is accepted here; whether it leads anywhere is
  // decided when the interface is opened from it.
  m_PendingUrl = url->absoluteString();
  return true;
}

bool ZQPrivateSession::applicationOpenURL(const std::optional<URL>& url,
                                          const std::optional<std::string>& /*sourceApplication*/) {
  ZQDebugLog(
      ZQFormat("[ZQPrivateSession] openURL: %s", url ? url->absoluteString().c_str() : "(null)"));
  if (!url) return false;
  // Same handling as applicationHandleOpenURL; the source application plays no part.
  m_PendingUrl = url->absoluteString();
  return true;
}

void ZQPrivateSession::applicationDidReceiveRemoteNotification(const PlatformValue& userInfo) {
  ZQDebugLog(ZQFormat("[ZQPrivateSession] didReceiveRemoteNotification %s",
                      ZQJSONWrite(userInfo).c_str()));
  const PlatformValue* href = userInfo.IsDictionary() ? userInfo.Find("href") : nullptr;
  const std::string hrefText = DialogValueText(href);
  // With the interface present, the notice goes to it and needs both a link and an alert text; if
  // either is missing the notice is dropped. Without the interface a pop-up is shown instead and
  // the link is not kept.
  if (m_RootViewController != nullptr) {
    const PlatformValue* aps = userInfo.IsDictionary() ? userInfo.Find("aps") : nullptr;
    const PlatformValue* alert =
        aps != nullptr && aps->IsDictionary() ? aps->Find("alert") : nullptr;
    if (href == nullptr || !href->IsString() || alert == nullptr || !alert->IsString()) return;
    // The notice's link becomes a page under the page base URL: a page name, nothing else.
    if (!isSafePageName(hrefText)) {
      ZQLog(ZQFormat("%s Refused the push notice's link as a page name", kLantrelErrorPrefix));
      return;
    }
    if (ZQMainNavControllerInterface* main = m_RootViewController->mainInterface())
      main->displayIncomingPushNotice(alert->StringValue(),
                                      GetIntegrationSettings().pageBaseUrl + hrefText,
                                      std::string("challengestab"));
    return;
  }
  // Tests for a beginning, not for the word anywhere: "challenge_results?id=4" counts as a result,
  // "my_challenge_results" does not. A notice without a link is announced as an incoming
  // challenge.
  const bool result = hrefText.rfind("challenge_results", 0) == 0;
  presentPopupNotificationWithTitle(result ? "Incoming Challenge Result" : "Incoming Challenge",
                                    "Please open Lantrel for more information");
}

bool ZQPrivateSession::appWasStartedFromPendingUrl() const {
  // An empty link or a single character, such as "/", does not count as a pending link.
  return m_PendingUrl && m_PendingUrl->size() >= 2;
}

void ZQPrivateSession::activateLantrelUIFromPendingUrl() {
  if (!appWasStartedFromPendingUrl()) return;
  const std::string base = GetIntegrationSettings().pageBaseUrl;
  // The link is only searched for known page names and is not opened itself; the page shown comes
  // from the configured base URL or the tab. The first match wins, and a link naming neither page
  // opens nothing.
  if (m_PendingUrl->find("specific_challenge.cuid") != std::string::npos) {
    ZQDataStore::sharedInstance().logUsageDataForUiActivatedWithType("CHALLENGES_PENDINGURL");
    activateLantrelUIOnTabId("challengestab", base + "challenges.cuid");
  } else if (m_PendingUrl->find("leaderboard_global.cuid") != std::string::npos) {
    ZQDataStore::sharedInstance().logUsageDataForUiActivatedWithType("LEADERBOARDS_PENDINGURL");
    activateLantrelUIOnTabId("leaderboardtab");
  }
}
