// The login handler: its two cached facts, the first activation, the terms read from fetched
// URLs, the twelve-hour first-opening rule, account switch and sign-out, and the sign-in judged
// from the cookies the local server sets.
#include <gtest/gtest.h>

#include "ServicesServerTest.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"

namespace {

class LoginHandlerTest : public SdkTest {
 protected:
  LoginHandlerTest() { StartSession(); }
  ZQLoginHandler& Login() { return ZQLoginHandler::sharedInstance(); }
  uint64_t Writes() const {
    // Saves are deferred, so the count is read only after the pending ones are done. Otherwise a
    // write just asked for could be missed here and appear in a later difference.
    ZQDataStore::sharedInstance().waitForDeferredSaves();
    return ZQDataStore::sharedInstance().GetWriteCount();
  }
};

TEST_F(LoginHandlerTest, TheFactsAreReadOnceAndWrittenOncePerChange) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  EXPECT_FALSE(Login().hasActivatedUI());
  EXPECT_FALSE(Login().isUserTOSAccepted());
  // Read once: a value stored behind the handler's back is not seen.
  store.setObject(ZQDataStoreKey::kLoginTosAccepted, PlatformValue::Bool(true));
  EXPECT_FALSE(Login().isUserTOSAccepted());
  // The baseline comes after the test's own store access, so only the handler's writes are counted
  // from here.
  const uint64_t before = Writes();
  Login().tosWereAccepted();
  // The store already holds true, but the handler judges by its cached false, so the first call
  // writes. The second finds the cached fact already true and writes nothing, which makes one
  // write for two calls.
  Login().tosWereAccepted();
  EXPECT_EQ(Writes(), before + 1);
  EXPECT_TRUE(store.objectForKey(ZQDataStoreKey::kLoginTosAccepted)->BoolValue());
  Login().tosWereDeclined();
  EXPECT_EQ(Writes(), before + 2);
  EXPECT_FALSE(Login().isUserTOSAccepted());
  // A new handler reads what was stored, by its truth value.
  store.setObject(ZQDataStoreKey::kLoginUiActivated, PlatformValue::Integer(1));
  // Dropping the instance drops its cached facts, and the next Login() builds a handler that reads
  // the store again. The stored integer 1 then counts as true.
  ZQLoginHandler::releaseSharedInstance();
  // This only looks for an instance. Calling Login() here would build one and hide whether the
  // release worked.
  EXPECT_FALSE(ZQLoginHandler::checkForSharedInstance());
  EXPECT_TRUE(Login().hasActivatedUI());
  EXPECT_FALSE(Login().isUserTOSAccepted());
}

TEST_F(LoginHandlerTest, TheFirstActivationRetriesBothPostQueuesOnce) {
  ZQAsyncPostManager* posts = ZQPrivateSession::sharedInstance()->postManager();
  auto held = std::make_shared<ZQPlayerData>(URL::Parse("https://localhost:1/lite/held"));
  // Posting is stopped first so that the item stays queued while its attempt count is set by hand.
  posts->stopPosting();
  posts->scheduleDataForPost(held);
  held->_networkOpAttemptCount = 2;  // failed twice, waiting for a change
  // Starting the session and scheduling the item may leave entries of their own, so the trace is
  // emptied to show the activation alone.
  trace.Clear();
  Login().uiHasBeenActivated();
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"ZQAsyncPostManager.startPosting",
                                      "ZQGameCenterPostManager.retryAllPosts",
                                      "ZQGameCenterPostManager.startPosting",
                                      "login.requestHistoricLeaderboardAndAchievementData",
                                      "login.resolveDssImplementations"}));
  // Without a reset, another attempt would have made this 3. A count of 1 means that the retry
  // cleared the 2 and posting then made one new attempt.
  EXPECT_EQ(held->_networkOpAttemptCount, 1);  // retried and sent again
  EXPECT_TRUE(Login().hasActivatedUI());
  trace.Clear();
  Login().uiHasBeenActivated();
  // The stored fact that the UI was activated keeps the queues from being restarted, while the
  // last step is repeated on each of these two activations.
  EXPECT_EQ(trace.Entries(), std::vector<std::string>{"login.resolveDssImplementations"});
  held->clearDelegate();
}

TEST_F(LoginHandlerTest, TermsComeFromTheFetchedUrls) {
  struct Case {
    std::string url;
    int status;
    bool accepted;  // afterwards, starting from declined
  };
  // The third address carries the parameter twice, and the later true prevails over the earlier
  // false. The fourth shows that the status is checked as well, and the last that a missing
  // parameter accepts nothing.
  const Case cases[] = {
      {"https://h/lite/terms.cuid?termsAccepted=true", 1, true},
      {"https://h/lite/terms.cuid?termsAccepted=false", 1, false},
      {"https://h/lite/t?termsAccepted=false&termsAccepted=true", 1, true},
      {"https://h/lite/terms.cuid?termsAccepted=true", 0, false},  // not a success
      {"https://h/lite/terms.cuid", 1, false},
  };
  for (const Case& c : cases) {
    // Every round starts from declined, so an acceptance from the round before cannot pass for a
    // result of this one.
    Login().tosWereDeclined();
    PlatformValue info = PlatformValue::Dictionary();
    info.Set("url", PlatformValue::String(c.url));
    info.Set("status", PlatformValue::Integer(c.status));
    // The notice is named after the address and sent in the fetch manager's name, so no real fetch
    // is needed. The handler has dealt with it by the time Post returns.
    GetNotificationHub().Post(c.url, &ZQFetchManager::sharedInstance(), info);
    EXPECT_EQ(Login().isUserTOSAccepted(), c.accepted) << c.url << " " << c.status;
  }
  // Another sender's notice is not the fetch queue's.
  PlatformValue info = PlatformValue::Dictionary();
  info.Set("url", PlatformValue::String("https://h/?termsAccepted=true"));
  info.Set("status", PlatformValue::Integer(1));
  // Address and status would be enough for acceptance, so the sender alone makes the difference.
  // The last case above left the terms declined.
  GetNotificationHub().Post("https://h/?termsAccepted=true", this, info);
  EXPECT_FALSE(Login().isUserTOSAccepted());
}

TEST_F(LoginHandlerTest, TheFirstOpeningOfTwelveHours) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // One reading of the clock serves the whole test. The clock has to stand still meanwhile: at
  // twelve hours the difference is exactly 43200 s, and the slightest progress would turn that
  // answer around.
  const double now = WallClock::SecondsSince2001();
  // An absent time stays distinct from a stored 0, which the cases below need to tell a removal
  // from a write.
  auto stored = [&]() -> std::optional<double> {
    std::optional<PlatformValue> value = store.objectForKey(ZQDataStoreKey::kLoginUiActivatedTimer);
    return value ? std::optional<double>(value->NumberValue()) : std::nullopt;
  };
  auto storeAt = [&](double hoursAgo) {
    store.setObject(ZQDataStoreKey::kLoginUiActivatedTimer,
                    PlatformValue::Number(now - hoursAgo * 3600.0));
  };
  EXPECT_TRUE(Login().isFirstUiActivationToday());  // nothing stored
  storeAt(11);
  EXPECT_FALSE(Login().isFirstUiActivationToday());
  storeAt(13);
  EXPECT_TRUE(Login().isFirstUiActivationToday());
  storeAt(12);
  EXPECT_FALSE(Login().isFirstUiActivationToday());  // more than 43200 s, not equal

  struct Case {
    std::optional<double> hoursAgo;  // stored before; nothing: absent
    bool first;
    std::optional<double> after;  // stored afterwards, as seconds since 2001
    int writes;
  };
  // The setter compares the wish with the present answer and writes only when they differ. A time
  // 13 hours old means a first opening, so NO stores the present time. One 11 hours old already
  // means NO, so it stays and still runs out an hour later.
  const Case cases[] = {
      {std::nullopt, true, std::nullopt, 0},  // already YES: nothing
      {11, true, std::nullopt, 1},            // YES: the time goes
      {13, false, now, 1},                    // NO: now is stored
      {11, false, now - 11 * 3600.0, 0},      // already NO: the period is not extended
  };
  for (const Case& c : cases) {
    // The old time is removed first, so a case without hours really starts with nothing stored.
    // Both preparations come before the baseline count and are not charged to the setter.
    store.removeObject(ZQDataStoreKey::kLoginUiActivatedTimer);
    if (c.hoursAgo) storeAt(*c.hoursAgo);
    const uint64_t before = Writes();
    Login().setIsFirstUiActivationToday(c.first);
    EXPECT_EQ(stored(), c.after) << c.hoursAgo.value_or(-1) << c.first;
    EXPECT_EQ(Writes() - before, uint64_t(c.writes)) << c.hoursAgo.value_or(-1) << c.first;
  }
}

TEST_F(LoginHandlerTest, SwitchAndSignOutRunTheirStepsInOrder) {
  std::vector<std::string> seen;
  // The callback picks out the names it wants and records them in one list, which shows the order
  // across different notices.
  GetNotificationHub().AddObserver(this, "", nullptr, [&](const Notification& notice) {
    if (notice.name == kZQUserChangeNotification)
      seen.push_back(notice.name + " " + notice.userInfo.Find("status")->StringValue());
    else if (notice.name == "updateplayerinfo")
      seen.push_back(notice.name);
  });
  // The terms are accepted beforehand, and again before the sign-out, so that both calls have
  // something to take back.
  Login().tosWereAccepted();
  trace.Clear();
  Login().userWasSwitched();
  // The buffers are cleared before the historic data is requested and the change is announced, so
  // what belonged to the former user is gone by then.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{
                "login.clearBuffers", "login.requestHistoricLeaderboardAndAchievementData",
                "login.userSignedInChange", "ZQLoginHandler.setIsFirstUiActivationToday NO",
                "login.resolveDssImplementations"}));
  EXPECT_FALSE(Login().isUserTOSAccepted());
  // Nothing was stored before, which would count as a first opening. The answer is no because the
  // switch itself set it so.
  EXPECT_FALSE(Login().isFirstUiActivationToday());
  Login().tosWereAccepted();
  trace.Clear();
  Login().userWasSignedOut();
  // Signing out requests no historic data and leaves the twelve-hour time alone, unlike a switch.
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"login.clearBuffers", "login.userSignedInChange",
                                      "login.resolveDssImplementations"}));
  EXPECT_FALSE(Login().isUserTOSAccepted());
  // The switch is followed by a request to update the player info, while the sign-out sends its
  // one notice and no more.
  EXPECT_EQ(seen, (std::vector<std::string>{"lantreluserchange switched", "updateplayerinfo",
                                            "lantreluserchange signout"}));
  // The callback refers to the local list and is registered under this fixture, so it must go
  // before the test returns. A later notice would otherwise write to a list that no longer exists.
  GetNotificationHub().RemoveObserver(this);
}

class LoginServerTest : public ServicesServerTest {
 protected:
  // The sign-in form posted through the fetch queue, as the sign-in page does.
  void SignIn(const std::string& rememberMe, int seconds = 3600) {
    auto form = std::make_shared<ZQUIDescription>(At("/lite/j_spring_security_check"), 10, 0);
    // The values are joined in without any escaping, so the argument must be plain text that needs
    // none in a form body.
    const std::string body =
        "j_username=ada&j_password=secret&_spring_security_remember_me=" + rememberMe +
        "&remember_seconds=" + std::to_string(seconds);
    form->_postData = std::vector<uint8_t>(body.begin(), body.end());
    ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
    fetch.startFetching();
    fetch.queueServerDataForPost(form);
    // The cookies arrive with the answer, so the helper returns only once the queue has drained.
    // Checking earlier would judge the state before the sign-in.
    RunUntil([&] { return fetch.fetchQueue().empty(); });
  }
};

TEST_F(LoginServerTest, SignedInWhileTheRememberMeCookieLasts) {
  ZQLoginHandler& login = ZQLoginHandler::sharedInstance();
  EXPECT_FALSE(login.isUserLoggedIn());
  SignIn("on", 3600);
  // A remembered sign-in issues two cookies, the session cookie first and the remember-me cookie
  // second, so index 1 is the one whose lifetime matters.
  const std::vector<std::string> issued = s_Server->IssuedCookies();
  ASSERT_EQ(issued.size(), 2u);
  EXPECT_NE(issued[1].find("Max-Age=3600"), std::string::npos) << issued[1];
  EXPECT_NE(issued[1].find("expires="), std::string::npos) << issued[1];
  EXPECT_TRUE(login.hasValidLoginCookie());
  EXPECT_TRUE(login.isUserLoggedIn());
  // The clock is moved by hand: 3599 s is one second short of the cookie's 3600, and the 2 s
  // further on make 3601.
  WallClock::AdvanceManual(3599.0);
  EXPECT_TRUE(login.hasValidLoginCookie());
  WallClock::AdvanceManual(2.0);  // expired a second ago
  EXPECT_FALSE(login.hasValidLoginCookie());
  // A remember-me cookie without an expiry does not count; the session cookie never does.
  SignIn("session");
  EXPECT_FALSE(login.hasValidLoginCookie());
  SignIn("no");
  EXPECT_FALSE(login.hasValidLoginCookie());
  // The total shows what each sign-in was given: two cookies for "on", two for "session" and only
  // the session cookie for "no", so 2 + 2 + 1 = 5.
  EXPECT_EQ(s_Server->IssuedCookies().size(), 5u);
}

}  // namespace
