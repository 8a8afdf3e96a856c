// The session's own dialogs, pop-up notices, challenges and incoming links, on the virtual
// clock with the recording navigation stand-ins.
#include <gtest/gtest.h>

#include <cmath>

#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQAsyncPostManager.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ui/ZQModalPopupController.h"
#include "playerservices/ui/ZQModalViewController.h"
#include "playerservices/ui/ZQWorkaroundController.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

namespace {

// Keeps both kinds of call in one list, so a case can check their order as well as their number.
// The two "respondsTo" answers are true so that the session makes the calls.
struct RecordingDelegate : ZQPrivateSessionDelegate {
  bool respondsToChallengeStartedWithGameConfig() const override { return true; }
  void challengeStartedWithGameConfig(const std::string& config) override {
    events.push_back("started " + config);
  }
  bool respondsToLantrelUiDeactivated() const override { return true; }
  void lantrelUiDeactivated() override { events.push_back("deactivated"); }
  std::vector<std::string> events;
};

// Gives each case its own window and delegate. The animations and the device's tablet flag are
// shared by the whole process, so they are reset here and do not leak into the next case.
class SessionDialogsTest : public SdkTest {
 protected:
  SessionDialogsTest() { viewkit::Animations::ResetForTests(); }
  ~SessionDialogsTest() override {
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
  }
  // The tablet flag is set before the session starts, while the window, delegate and reachability
  // need the session to exist. Status 1 stands for reachable in these cases; a case that wants to
  // be offline sets 0 afterwards.
  ZQPrivateSession& Start(bool tablet = false) {
    GetDevice().profile.isTablet = tablet;
    StartSession();
    Turn();
    ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
    session.setInterfaceWindow(window.get());
    session.setDelegate(&delegate);
    session.getReachability()->SetStatus(1);
    return session;
  }
  // Moves the virtual clock, then turns the loop so that what has come due can run. Rounding to
  // whole nanoseconds keeps a step of 0.1 s at exactly 100,000,000.
  void Advance(double seconds) {
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  // The full-screen openings the phone controller recorded.
  std::vector<std::string> Openings() const { return Calls("ZQGlobalNavController.init"); }
  std::string Base() const { return GetIntegrationSettings().pageBaseUrl; }
  // The challenge results queued on the session's post queue.
  std::vector<std::string> QueuedPosts() const {
    // Other posts may wait in the same queue, so only the URLs that contain "challenge_result" are
    // counted.
    std::vector<std::string> urls;
    for (const auto& data : ZQPrivateSession::sharedInstance()->postManager()->serverDataArray())
      if (data->_url && data->_url->absoluteString().find("challenge_result") != std::string::npos)
        urls.push_back(data->_url->absoluteString());
    return urls;
  }
  // The texts of the pop-up notice on screen, or "".
  std::string PopupTitleOnScreen() const {
    // Looks at the window's direct subviews and takes the first pop-up. "(none)" marks a pop-up
    // without a title, which keeps it apart from "", no pop-up at all.
    for (const auto& view : window->subviews())
      if (auto* popup = dynamic_cast<ZQModalPopupView*>(view.get())) {
        const PlatformValue* model = popup->uiElement().get();
        const PlatformValue* title = model != nullptr ? model->Find("title") : nullptr;
        return title != nullptr ? title->StringValue() : "(none)";
      }
    return "";
  }

  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  RecordingDelegate delegate;
};

}  // namespace

// The buttons are pressed by calling the session's handler with their ids. Either answer takes the
// dialog away, and neither is reported to the game.
TEST_F(SessionDialogsTest, SplashDialogOpensTheProfileTabOnlyForItsOkButton) {
  ZQPrivateSession& session = Start();
  session.activateSplashDialog();
  ASSERT_NE(session.modalViewController(), nullptr);
  EXPECT_EQ(session.dialogState(), 1);
  EXPECT_EQ(session.modalViewController()->view()->superview(), window.get());
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "laterbutton");
  EXPECT_EQ(session.modalViewController(), nullptr);
  EXPECT_EQ(session.dialogState(), 0);
  EXPECT_TRUE(Openings().empty());
  EXPECT_TRUE(window->subviews().empty());

  session.activateSplashDialog();
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "okbutton");
  ASSERT_EQ(Openings().size(), 1u);
  // The spaces on both sides make the tab id match as a whole argument of the recorded call.
  EXPECT_NE(Openings()[0].find(" profiletab "), std::string::npos) << Openings()[0];
  EXPECT_TRUE(delegate.events.empty());
}

// A refused dialog leaves no controller behind and logs its error exactly once.
TEST_F(SessionDialogsTest, SplashDialogIsValidatedLikeTheActivations) {
  // Started by hand, because Start() gives no way to choose the session's arguments.
  StartSession("", "lantreltheme");
  Turn();
  ZQPrivateSession& session = *ZQPrivateSession::sharedInstance();
  session.setInterfaceWindow(window.get());
  session.activateSplashDialog();
  EXPECT_EQ(session.modalViewController(), nullptr);
  EXPECT_EQ(log.Count("Lantrel Error:  Unable to show Lantrel splash dialog - The application ID "
                      "is unset"),
            1);
}

// The post queue is never emptied here, so its counts add up: 1 after the silent post, still 1
// after "Yes", 2 after "No" and 3 after the offline notice.
TEST_F(SessionDialogsTest, ChallengeResultsByDialogAnswerAndReachability) {
  ZQPrivateSession& session = Start();
  ZQDataStore::sharedInstance().setObject("challengeid", PlatformValue::String("c&7"));
  // Covers the result, the application ID and the secret, but not the challenge id. The literals
  // have to equal the values the session runs on, or the URLs below no longer match.
  const std::string signature =
      ZQChallengeResultSignature(12.5, "1234567890", "abcdefghijklmnopqrstuvwxyz0123");
  // The challenge id is escaped: it stays one query value.
  const std::string url =
      Base() + "challenge_result?challengeID=c%267&result=12.500000&sig=" + signature;

  // Without the dialog: posted at once.
  session.postChallengeResultForLastChallenge(12.5, false);
  // Compares the whole list, so a second post or a differently written number would fail: 12.5 has
  // to appear as 12.500000.
  EXPECT_EQ(QueuedPosts(), std::vector<std::string>{url});
  EXPECT_EQ(session.modalViewController(), nullptr);

  // Reachable: the question; "Yes" (button1) opens the result without telling the game.
  session.postChallengeResultForLastChallenge(12.5, true);
  ASSERT_NE(session.modalViewController(), nullptr);
  EXPECT_EQ(session.dialogState(), 2);
  // The pointer leads into the description of the dialog on screen, so it is fetched again for the
  // later dialog.
  const PlatformValue* element =
      session.modalViewController()->currentUIDescription()->flatUIElement();
  EXPECT_EQ(element->Find("title")->StringValue(), "Challenge Results");
  EXPECT_EQ(element->Find("body")->StringValue(),
            "You have completed a challenge. Would you like to view the results?");
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "button1");
  ASSERT_EQ(Openings().size(), 1u);
  EXPECT_NE(Openings()[0].find("challengestab " + url), std::string::npos) << Openings()[0];
  EXPECT_TRUE(delegate.events.empty());
  // Closing the interface can reach the delegate as well, so the list is emptied for the next
  // check to see only what "No" causes.
  session.deactivateLantrelUI();
  delegate.events.clear();

  // "No": posted in the background, and the game is told.
  session.postChallengeResultForLastChallenge(12.5, true);
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "button2");
  // Also shows that "Yes" queued nothing: only the silent post and this one are there.
  EXPECT_EQ(QueuedPosts().size(), 2u);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"deactivated"});

  // Not reachable: the one-button notice, whose answer posts and tells the game.
  session.getReachability()->SetStatus(0);
  session.postChallengeResultForLastChallenge(3.0, true);
  EXPECT_EQ(session.dialogState(), 3);
  element = session.modalViewController()->currentUIDescription()->flatUIElement();
  EXPECT_EQ(element->Find("body")->StringValue(),
            "Thank you for completing the challenge. Please start this game again when you have "
            "an Internet connection in order to post your results.");
  EXPECT_EQ(element->Find("buttontext1")->StringValue(), "OK");
  session.modalViewControllerButtonPressedWithId(*session.modalViewController(), "button1");
  EXPECT_EQ(QueuedPosts().size(), 3u);
  // The second entry comes from the offline notice; the first is still there from "No".
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"deactivated", "deactivated"}));
  // The result stays readable after it has been queued.
  EXPECT_EQ(session.pendingResult(), 3.0);
}

// The splash dialog is left unanswered while the interface opens over it. Closing the interface
// must clear the controller and the dialog state at once, while the window is checked after a turn
// of the loop.
TEST_F(SessionDialogsTest, ClosingTheInterfaceTakesAnUnansweredDialogWithIt) {
  ZQPrivateSession& session = Start();
  session.activateSplashDialog();
  session.activateMainUIOnTabId("profiletab");
  session.deactivateLantrelUI();
  EXPECT_EQ(session.modalViewController(), nullptr);
  EXPECT_EQ(session.dialogState(), 0);
  Turn();
  EXPECT_TRUE(window->subviews().empty());
}

// A link with only one of the ids is refused before anything is stored, so no half-started
// challenge is left behind. With both ids the challenge id is stored and the start page's URL is
// returned.
TEST_F(SessionDialogsTest, StartChallengeNeedsBothIdsAndIsConfirmedToTheGame) {
  ZQPrivateSession& session = Start();
  EXPECT_FALSE(session.notifyStartChallengeWithUrlString("lantrel://startchallenge?challengeID=5"));
  EXPECT_FALSE(ZQDataStore::sharedInstance().objectForKey("challengeid"));
  const std::optional<URL> start = session.notifyStartChallengeWithUrlString(
      "lantrel://startchallenge?challengeID=57&gameConfigID=cfg-2");
  ASSERT_TRUE(start);
  // Only the challenge id goes into the URL; the config id is kept back for the game, which gets
  // it on confirmation.
  EXPECT_EQ(start->absoluteString(), Base() + "challenge_start?challengeID=57");
  EXPECT_EQ(ZQDataStore::sharedInstance().objectForKey("challengeid")->StringValue(), "57");
  // An id with delimiters stays one query value.
  EXPECT_EQ(ZQPrivateSession::startChallengeURLForChallengeId("5#7&x=1")->absoluteString(),
            Base() + "challenge_start?challengeID=5%237%26x%3D1");
  // Looks in the file itself, so the config id has to be written out and not merely held in
  // memory.
  EXPECT_TRUE(DataStoreFileContains("cfg-2"));

  // The interface and the pull tab are both opened, so that the confirmation has something to
  // close.
  session.activateMainUIOnTabId("challengestab");
  session.activateLantrelPullTabOn("news", 3, false);
  session.notifyStartChallengeConfirmed();
  EXPECT_FALSE(session.isLantrelUIActive());
  // The order matters: the game hears that the interface has gone before it is told to start the
  // challenge.
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"deactivated", "started cfg-2"}));
}

// The notice on screen is not part of the queue: two are presented and one waits.
TEST_F(SessionDialogsTest, PopupNoticesAreShownOneAtATime) {
  ZQPrivateSession& session = Start();
  session.presentPopupNotificationWithTitle("First", "one");
  session.presentPopupNotificationWithTitle("Second", "two");
  EXPECT_TRUE(session.popupIsActive());
  EXPECT_EQ(session.popupInfoQueue().size(), 1u);
  EXPECT_EQ(PopupTitleOnScreen(), "First");
  // The first stays 2 s after popping in; the second appears only once the first has gone.
  for (int i = 0; i < 40 && PopupTitleOnScreen() == "First"; ++i) Advance(0.1);
  // The loop above gives up after 40 steps of 0.1 s, about 4 s. If the first notice never left,
  // its title would still be found and this line would fail.
  EXPECT_EQ(PopupTitleOnScreen(), "Second");
  EXPECT_TRUE(session.popupInfoQueue().empty());
  // The same bound for the second notice, this time until no pop-up is left in the window.
  for (int i = 0; i < 40 && !PopupTitleOnScreen().empty(); ++i) Advance(0.1);
  // One more turn lets work still waiting on the loop finish before the session is asked whether a
  // pop-up is active.
  Turn();
  EXPECT_EQ(PopupTitleOnScreen(), "");
  EXPECT_FALSE(session.popupIsActive());
}

TEST_F(SessionDialogsTest, OnAPhoneWithSetting1TheNoticeWaitsBehindTheWorkaroundView) {
  ZQPrivateSession& session = Start();
  session.activateLantrelSetting(1, PlatformValue::String("YES"));
  session.presentPopupNotificationWithTitle("Held", "back");
  // A one-point invisible view for 0.2 s, then the pop-up.
  ASSERT_EQ(window->subviews().size(), 1u);
  viewkit::View* point = window->subviews()[0].get();
  EXPECT_EQ(point->frame().size, (viewkit::Size{1, 1}));
  EXPECT_FLOAT_EQ(point->alpha, 0.0f);
  EXPECT_FALSE(point->userInteractionEnabled);
  EXPECT_EQ(PopupTitleOnScreen(), "");
  // Exactly the waiting time and no more, so a longer delay before the pop-up would fail the next
  // line.
  Advance(0.2);
  EXPECT_EQ(PopupTitleOnScreen(), "Held");
  for (int i = 0; i < 40 && !PopupTitleOnScreen().empty(); ++i) Advance(0.1);
  Turn();
  EXPECT_FALSE(session.popupIsActive());
  EXPECT_TRUE(window->subviews().empty());

  // A tablet never uses it.
  ZQPrivateSession::releaseSharedInstance();
  // This is a new session; the reference named session belongs to the released one and must not be
  // used from here on.
  ZQPrivateSession& tablet = Start(true);
  tablet.activateLantrelSetting(1, PlatformValue::String("YES"));
  tablet.presentPopupNotificationWithTitle("Now", "at once");
  // The clock has not moved since the call, so there was no delay.
  EXPECT_EQ(PopupTitleOnScreen(), "Now");
}

TEST_F(SessionDialogsTest, IncomingLinksFromLaunchOptionsAndOpenedUrls) {
  ZQPrivateSession& session = Start();
  using V = PlatformValue;
  const V notice = V::Dictionary({{"href", V::String("specific_challenge.cuid?id=4")}});
  EXPECT_TRUE(session.applicationDidFinishLaunchingWithOptions(
      V::Dictionary({{"UIApplicationLaunchOptionsRemoteNotificationKey", notice}})));
  EXPECT_EQ(session.pendingIncomingUrlString(),
            std::optional<std::string>("specific_challenge.cuid?id=4"));
  // The URL wins over the notice.
  EXPECT_TRUE(session.applicationDidFinishLaunchingWithOptions(
      V::Dictionary({{"UIApplicationLaunchOptionsRemoteNotificationKey", notice},
                     {"UIApplicationLaunchOptionsURLKey",
                      V::String("lantrel://leaderboard_global.cuid?gameConfigID=9")}})));
  EXPECT_EQ(session.pendingIncomingUrlString(),
            std::optional<std::string>("lantrel://leaderboard_global.cuid?gameConfigID=9"));
  // With nothing to open the answer is false, both for empty options and for a missing URL.
  EXPECT_FALSE(session.applicationDidFinishLaunchingWithOptions(V::Dictionary()));
  EXPECT_FALSE(session.applicationHandleOpenURL(std::nullopt));
  EXPECT_TRUE(session.applicationOpenURL(URL::Parse("lantrel://x"), std::string("other.app")));
  EXPECT_EQ(session.pendingIncomingUrlString(), std::optional<std::string>("lantrel://x"));

  // Two characters or more count as a pending link.
  session.setPendingIncomingUrlString(std::string("a"));
  // One character is just below the limit, and "ab" further down just reaches it.
  EXPECT_FALSE(session.appWasStartedFromPendingUrl());
  session.activateLantrelUIFromPendingUrl();
  EXPECT_TRUE(Openings().empty());
  session.setPendingIncomingUrlString(std::string("ab"));
  EXPECT_TRUE(session.appWasStartedFromPendingUrl());
  session.activateLantrelUIFromPendingUrl();  // names neither page
  EXPECT_TRUE(Openings().empty());

  // A challenge link opens its page on "challengestab" and is used up.
  session.applicationHandleOpenURL(URL::Parse("lantrel://specific_challenge.cuid?id=4"));
  session.activateLantrelUIFromPendingUrl();
  ASSERT_EQ(Openings().size(), 1u);
  // The link's scheme is replaced by the base URL of the pages, while the page name and its query
  // are kept.
  EXPECT_NE(Openings()[0].find("challengestab " + Base() + "specific_challenge.cuid?id=4"),
            std::string::npos)
      << Openings()[0];
  // Used up, so a second activation would not open the same page again.
  EXPECT_FALSE(session.pendingIncomingUrlString());
  // Either trace will do: the event's name in the data store's file, or usage data held in the
  // store.
  EXPECT_TRUE(DataStoreFileContains("CHALLENGES_PENDINGURL") ||
              ZQDataStore::sharedInstance().objectForKey("usagedata").has_value());
  // Closed first, so that the leaderboard link has to open the interface anew and is recorded as a
  // second opening.
  session.deactivateLantrelUI();

  // A leaderboard link: its id escaped into the board's page.
  session.applicationHandleOpenURL(
      URL::Parse("lantrel://leaderboard_global.cuid?gameConfigID=9&evil"));
  session.activateLantrelUIFromPendingUrl();
  ASSERT_EQ(Openings().size(), 2u);
  // Everything after "gameConfigID=" counts as the id, so "9&evil" becomes "9%26evil" and cannot
  // add a parameter of its own.
  EXPECT_NE(Openings()[1].find("leaderboardtab " + Base() +
                               "leaderboard_global.cuid?gameConfigID=9%26evil"),
            std::string::npos)
      << Openings()[1];
}

// The same kinds of push are sent with the interface closed and then open. Closed, they become
// pop-up notices; open, they go to the controller, and only if they carry both a usable page name
// and an alert text.
TEST_F(SessionDialogsTest, PushNoticesByInterfaceState) {
  ZQPrivateSession& session = Start();
  using V = PlatformValue;
  // A null argument leaves its key out altogether, which is how a push without a link or without a
  // text is made.
  auto push = [](const char* href, const char* alert) {
    V info = V::Dictionary();
    if (href != nullptr) info.Set("href", V::String(href));
    if (alert != nullptr) info.Set("aps", V::Dictionary({{"alert", V::String(alert)}}));
    return info;
  };
  // Closed: pop-up notices, never a pending link.
  session.applicationDidReceiveRemoteNotification(push("challenge_results.cuid?id=1", "Done"));
  // The title follows from the page in the link: "challenge_results" gives this one and
  // "specific_challenge" gives "Incoming Challenge".
  EXPECT_EQ(PopupTitleOnScreen(), "Incoming Challenge Result");
  session.applicationDidReceiveRemoteNotification(push("specific_challenge.cuid", nullptr));
  // The first notice is still on screen, so the second waits in the queue, where its texts can be
  // read.
  EXPECT_EQ(session.popupInfoQueue().size(), 1u);
  EXPECT_EQ(session.popupInfoQueue()[0].Find("title")->StringValue(), "Incoming Challenge");
  // This push had no alert text, so the body is the standard sentence.
  EXPECT_EQ(session.popupInfoQueue()[0].Find("body")->StringValue(),
            "Please open Lantrel for more information");
  EXPECT_FALSE(session.pendingIncomingUrlString());

  // Open: the controller shows it, with both an href and an alert text only.
  session.activateMainUIOnTabId("profiletab");
  // Of the four pushes only this one is shown. The second has no alert, the third has no link, and
  // the last has both but gives a full web address where a page name is expected.
  session.applicationDidReceiveRemoteNotification(push("specific_challenge.cuid?id=2", "Go"));
  session.applicationDidReceiveRemoteNotification(push("specific_challenge.cuid", nullptr));
  session.applicationDidReceiveRemoteNotification(push(nullptr, "No link"));
  session.applicationDidReceiveRemoteNotification(push("https://elsewhere.example/x", "Away"));
  // Comparing the whole list proves that the other three never reached the controller.
  EXPECT_EQ(Calls("ZQGlobalNavController.displayIncomingPushNotice"),
            std::vector<std::string>{"ZQGlobalNavController.displayIncomingPushNotice Go " +
                                     Base() + "specific_challenge.cuid?id=2 challengestab"});
  // Only the web address is logged as refused; the two incomplete pushes do not add to this
  // error's count.
  EXPECT_EQ(log.Count("Lantrel Error:  Refused the push notice's link as a page name"), 1);
}
