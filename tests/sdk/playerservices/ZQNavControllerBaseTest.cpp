/*
 * Drives the base navigation controller by posting link notices to the notification hub and
 * comparing, as lists of strings, what the controller, the session and the system opener did in
 * response. The fixture starts a session first, then loads the recording controller's view, and
 * keeps both for the whole test, so the top page, its form model and remembered URLs carry over
 * from one link to the next. Posts are checked through the pushed page descriptions or through the
 * fetch manager's entry for the URL. History, picture scaling and the splash banner are called
 * directly, without a link.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/UrlOpening.h"
#include "platform/linux/NotificationHub.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQNavControllerBase.h"
#include "playerservices/ui/ZQSkinnedView.h"

namespace {

constexpr const char* kBase = "https://localhost:1/lite/";

class NavBaseTest : public SdkTest {
 protected:
  // The settings come before StartSession so that the session starts with localhost:1 as its
  // service host; the form tests tell own posts from foreign ones by that host. The hub observer
  // writes social notices into the controller's own log, which keeps them in sequence with its
  // other calls, as in an invite notice followed by clearselection.
  NavBaseTest() {
    GetIntegrationSettings().serviceHost = "localhost:1";
    GetIntegrationSettings().pageBaseUrl = kBase;
    StartSession();
    nav->view();
    ClearOpenedURLs();
    // The lambda filters by name prefix and adds the user info only when there is some: a login
    // reads "notice LantrelFBLogin", while an invite without text still ends in {}.
    GetNotificationHub().AddObserver(this, "", nullptr, [this](const Notification& n) {
      if (n.name.rfind("LantrelFB", 0) == 0 || n.name.rfind("LantrelTwitter", 0) == 0)
        nav->Log("notice " + n.name + (n.userInfo.IsNull() ? "" : " " + ZQJSONWrite(n.userInfo)));
    });
  }
  // The observer captures this and writes through nav, so it has to leave the hub before the
  // fixture's members are destroyed.
  ~NavBaseTest() override { GetNotificationHub().RemoveObserver(this); }

  // Posts a tap on link with the user info's other keys (JSON) and answers what followed: the
  // controller's calls, the social notices, the session's recorded service calls and the URLs
  // handed to the system.
  std::vector<std::string> Dispatch(const std::string& link, const std::string& extra = "{}",
                                    const void* sender = &kSomeSender) {
    nav->calls.clear();
    ClearOpenedURLs();
    // The trace keeps growing through a test, unlike the two lists cleared above, so its length is
    // remembered and only entries added by this link are reported.
    const size_t before = trace.Entries().size();
    // extra must hold a JSON object, since the result is dereferenced at once.
    PlatformValue info = *ZQJSONRead(extra);
    info.Set("url", PlatformValue::String(link));
    GetNotificationHub().Post(kZQTableLinkNotification, sender, info);
    // Events are grouped by origin, not by time: controller calls and notices first, then session
    // entries, then opened URLs. A list with clearselection before a session call therefore shows
    // that both happened, not which came first.
    std::vector<std::string> events = nav->calls;
    const std::vector<std::string> entries = trace.Entries();
    for (size_t i = before; i < entries.size(); ++i)
      if (entries[i].rfind("session.", 0) == 0) events.push_back(entries[i]);
    for (const std::string& url : GetOpenedURLs()) events.push_back("open " + url);
    return events;
  }
  // Puts a new description on top and fills its form model in place. The controller keeps one
  // model per URL string and hands out the same object, so writing through the returned pointer
  // changes what the next submit sends.
  std::shared_ptr<PlatformValue> TopPage(const std::string& name, const std::string& model) {
    nav->top = std::make_shared<ZQUIDescription>(URL::Parse(kBase + name), 10, 0);
    std::shared_ptr<PlatformValue> form = nav->formModelForUrlString(kBase + name);
    *form = *ZQJSONRead(model);
    return form;
  }
  // Works for JSON bodies only and needs _postData to be set; the form-URL-encoded check reads the
  // raw bytes instead.
  static PlatformValue Posted(const ZQUIDescription& d) {
    return *ZQJSONRead(std::string(d._postData->begin(), d._postData->end()));
  }

  // Only the address matters: it is a sender that is neither a page nor a skinned view, and the
  // controller accepts notices from it.
  static const int kSomeSender;
  std::shared_ptr<RecordingNavController> nav = std::make_shared<RecordingNavController>();
};
// Dispatch's default argument takes this object's address, so it needs a definition outside the
// class.
const int NavBaseTest::kSomeSender = 0;

using Events = std::vector<std::string>;

}  // namespace

TEST_F(NavBaseTest, TheDispatcherRulesInTheirOrder) {
  // Decides between an affiliate call and a plain open for lantrel-http links, so it has to be set
  // before the table runs.
  GetIntegrationSettings().affiliateClickHosts = {"clicks.aff.example"};
  struct Case {
    const char* link;
    const char* extra;
    Events expected;
  };
  const std::string page = std::string(kBase) + "p.cuid";
  const Case cases[] = {
      {"lantrel://activateui", "{}", {"globalnav guest 0 profiletab"}},
      {"lantrel://activateuiasguest", "{}", {"globalnav guest 1 profiletab"}},
      {"lantrel-activateui://https://localhost:1/lite/p.cuid",
       "{}",
       {"globalnav guest 0 profiletab https://localhost:1/lite/p.cuid"}},
      {"xlantrel-activateuiasguest://q.cuid", "{}", {"globalnav guest 1 profiletab xq.cuid"}},
      {"lantrel://deactivateui", "{}", {"basicnav 1"}},
      {"https://localhost:1/lite/sign_up_reminder.cuid?a=1",
       "{}",
       {"basicnav 1 https://localhost:1/lite/sign_up_reminder.cuid?a=1"}},
      {"lantrel://facebooklogin", "{}", {"notice LantrelFBLogin"}},
      {"lantrel://facebooklogout", "{}", {"notice LantrelFBLogout"}},
      {"lantrel://facebookinvite",
       R"({"invitetext": "Join"})",
       {R"(notice LantrelFBInvite {"message":"Join"})", "clearselection"}},
      {"lantrel://facebookinvite", "{}", {"notice LantrelFBInvite {}", "clearselection"}},
      {"lantrel://facebookpublish?x",
       R"({"publishinfo": {"a": 1}})",
       {R"(notice LantrelFBPublish {"publishinfo":{"a":1}})"}},
      {"lantrel://twitterlogin", "{}", {"notice LantrelTwitterLogin"}},
      {"lantrel://twitterlogoutBob", "{}", {"notice LantrelTwitterLogout"}},
      {"lantrel://twitterinvite",
       R"({"invitetext": "Hey"})",
       {R"(notice LantrelTwitterInvite {"message":"Hey","viewcontroller":{}})", "clearselection"}},
      {"lantrel://create-sms/5551234", R"({"sms-text": "Hi"})", {"sms Hi to 5551234"}},
      {"lantrel://create-sms/5551234", "{}", {"sms (nil) to 5551234"}},
      // Store links never reach the system: the opener takes http, https and mailto only.
      {"itms://store.example/app", "{}", {}},
      {"lantrel-affiliate://click.example/x?to=Lantrel-Affiliate",
       "{}",
       {"affiliate http://click.example/x?to=http"}},
      {"lantrel-http://shop.example/item", "{}", {"open http://shop.example/item"}},
      {"lantrel-http://clicks.aff.example/z", "{}", {"affiliate http://clicks.aff.example/z"}},
      // A host that only starts like a click host is an ordinary link.
      {"lantrel-http://clicks.aff.example.other.net/z",
       "{}",
       {"open http://clicks.aff.example.other.net/z"}},
      {"lantrel-http://clicks.aff.example:@other.net/z",
       "{}",
       {"open http://clicks.aff.example:@other.net/z"}},
      {"lantrel://gamecenterlogin", "{}", {"clearselection"}},
      {"lantrel://gamecenterachievements", "{}", {"clearselection"}},
      {"lantrel://gamecenterleaderboards/weekly", "{}", {"clearselection"}},
      {"lantrel://gamecentersync", "{}", {}},
      {"x", "{}", {}},
      {"", "{}", {}},
      {"lantrel://activateui?tab=2",
       "{}",
       {"push lantrel://activateui?tab=2 tab - anim 1 nostack 0"}},
      {"lantrel://somethingnew", "{}", {"push lantrel://somethingnew tab - anim 1 nostack 0"}},
      {"https://localhost:1/lite/p.cuid",
       R"({"nostackpush": ""})",
       {"push " + page + " tab - anim 0 nostack 1"}},
  };
  // All rows run on one controller and session, which works because Dispatch reports only what its
  // own link caused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(Dispatch(c.link, c.extra), c.expected);
  }
}

TEST_F(NavBaseTest, GameServiceLinksReachTheSessionOnlyWithSupportOn) {
  // Setting 5 is what lets these links through: in the dispatcher table, which runs without it,
  // leaderboards and achievements only clear the selection and the sync link does nothing.
  ZQPrivateSession::sharedInstance()->activateLantrelSetting(5, PlatformValue::String("YES"));
  EXPECT_EQ(Dispatch("lantrel://gamecenterleaderboards/weekly"),
            (Events{"clearselection", "session.showGameCenterLeaderboards weekly"}));
  EXPECT_EQ(Dispatch("lantrel://gamecenterleaderboards"),
            (Events{"clearselection", "session.showGameCenterLeaderboards (all)"}));
  // Just one path segment counts as a leaderboard name; with none, or with two as in a/b, the
  // session is asked for all of them.
  EXPECT_EQ(Dispatch("lantrel://gamecenterleaderboards/a/b"),
            (Events{"clearselection", "session.showGameCenterLeaderboards (all)"}));
  EXPECT_EQ(Dispatch("lantrel://gamecenterachievements"),
            (Events{"clearselection", "session.showGameCenterAchievements"}));
  EXPECT_EQ(Dispatch("lantrel://gamecentersync"), (Events{"session.doGameCenterSync"}));
}

TEST_F(NavBaseTest, NoticesFromAnotherControllersPagesAreIgnored) {
  auto other = std::make_shared<RecordingNavController>();
  // Each page is built with the controller it belongs to, which is what decides whether its
  // notices count: own belongs to nav, foreign to other.
  auto own = ZQGenericTableViewController::initWithUIDescription(nullptr, nullptr, nav.get(),
                                                                 std::nullopt, std::nullopt, false);
  auto foreign = ZQGenericTableViewController::initWithUIDescription(
      nullptr, nullptr, other.get(), std::nullopt, std::nullopt, false);
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", own.get()), (Events{"basicnav 1"}));
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", foreign.get()), Events{});
  // A skinned view counts by its delegate: none, a page of another controller, something else.
  auto view = viewkit::MakeView<ZQSkinnedView>();
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", view.get()), Events{});
  view->setDelegate(foreign.get());
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", view.get()), Events{});
  view->setDelegate(own.get());
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", view.get()), (Events{"basicnav 1"}));
  struct OtherDelegate : ZQSkinnedViewDelegate {
    void skinnedViewButtonPressedWithId(ZQSkinnedView&, const std::string&, const std::string&,
                                        const std::optional<std::string>&) override {}
  } other_delegate;
  // A delegate that is no table page names no other controller, so the notice is accepted, unlike
  // one from a view with no delegate at all.
  view->setDelegate(&other_delegate);
  EXPECT_EQ(Dispatch("lantrel://deactivateui", "{}", view.get()), (Events{"basicnav 1"}));
  // Without a link nothing happens.
  nav->calls.clear();
  // Sent from the controller's own page, a sender accepted above, so the missing url is the only
  // reason for the silence. Dispatch can't be used because it puts a url into each notice.
  GetNotificationHub().Post(kZQTableLinkNotification, own.get(), PlatformValue::Dictionary());
  EXPECT_TRUE(nav->calls.empty());
}

TEST_F(NavBaseTest, TwitterPinComesFromTheTopPagesFormModel) {
  // With no form to read, the notice still goes out with an empty dictionary. Once the top page's
  // model has pinCode, its value is passed on under the key pin.
  EXPECT_EQ(Dispatch("lantrel://twitterpin"), (Events{"notice LantrelTwitterProcessPin {}"}));
  TopPage("pin.cuid", R"({"pinCode": "8812"})");
  EXPECT_EQ(Dispatch("lantrel://twitterpin"),
            (Events{R"(notice LantrelTwitterProcessPin {"pin":"8812"})"}));
}

TEST_F(NavBaseTest, StartChallengeLinksRecordTheChallengeAndOpenItsStartPage) {
  // Only challengeID goes into the start page's address; gameConfigID ends up in the data store as
  // challengeconfig.
  const std::string start = std::string(kBase) + "challenge_start?challengeID=c7";
  EXPECT_EQ(Dispatch("lantrel://startchallenge?challengeID=c7&gameConfigID=g2"),
            (Events{"push " + start + " tab - anim 1 nostack 0"}));
  EXPECT_EQ(nav->_startChallengeUrl->absoluteString(), start);
  EXPECT_EQ(ZQDataStore::sharedInstance().objectForKey("challengeid"), PlatformValue::String("c7"));
  EXPECT_EQ(ZQDataStore::sharedInstance().objectForKey("challengeconfig"),
            PlatformValue::String("g2"));
  // Without both ids there is no start page: nothing is pushed.
  EXPECT_EQ(Dispatch("lantrel://startchallenge?challengeID=c8"), (Events{"clearselection"}));
  // The incomplete link also clears the URL remembered from the first one, so the page for c7
  // doesn't linger.
  EXPECT_FALSE(nav->_startChallengeUrl);
}

TEST_F(NavBaseTest, FormPostsCarryTheModelAndTheCommonFieldsOnlyToTheServiceHost) {
  std::shared_ptr<PlatformValue> form = TopPage("form.cuid", R"({"name": "Ann"})");
  const std::string target = std::string(kBase) + "save.cuid";
  const std::string source = std::string(kBase) + "form.cuid";
  // sourceurl from the link's user info becomes the description's _sourceUrl, whereas the body is
  // made from the top page's form model.
  EXPECT_EQ(Dispatch(target, R"({"formsubmit": "", "sourceurl": ")" + source + R"("})"),
            (Events{"push " + target + " tab - anim 1 nostack 0"}));
  ASSERT_EQ(nav->pushed.size(), 1u);
  const ZQUIDescription& posted = *nav->pushed[0];
  EXPECT_EQ(posted._fetchPriority, 10u);
  EXPECT_EQ(posted._sourceUrl->absoluteString(), source);
  EXPECT_EQ(Posted(posted), *ZQJSONRead(R"({"name": "Ann", "lantrel-latitude": "unavailable",
      "lantrel-longitude": "unavailable", "_spring_security_remember_me": "true"})"));
  // The fetch manager holds the very object that was pushed, so the page on show and the post are
  // one description.
  EXPECT_EQ(ZQFetchManager::sharedInstance().serverDataForURL(target), nav->pushed[0]);
  EXPECT_FALSE(nav->_createSmsUrl);

  // Form-URL-encoded, and a suggestion page remembered for its text message.
  nav->pushed.clear();
  *form = *ZQJSONRead(R"({"a": "1 2"})");
  Dispatch(target, R"({"formsubmiturlencoded": "", "nostackpush": ""})");
  const std::string body(nav->pushed[0]->_postData->begin(), nav->pushed[0]->_postData->end());
  EXPECT_EQ(body, ZQPrivateSession::urlEncodedDictionary(*form));
  // The & after a=1%202 shows that further fields follow the form's own; the space is written as
  // %20, not as a plus.
  EXPECT_EQ(body.rfind("a=1%202&", 0), 0u) << body;
  Dispatch(std::string(kBase) + "suggest_via_sms.cuid?suggest=1", R"({"formsubmit": ""})");
  EXPECT_EQ(nav->_createSmsUrl->absoluteString(),
            std::string(kBase) + "suggest_via_sms.cuid?suggest=1");

  // Another host gets the page's own fields only: no address book, no common fields.
  nav->pushed.clear();
  *form = *ZQJSONRead(R"({"name": "Ann", "contacts": [{"email": "b@example.com"}]})");
  Dispatch("https://forms.example/collect", R"({"formsubmit": ""})");
  // Comparing the whole dictionary, rather than looking up single keys, is what rules out added
  // fields.
  EXPECT_EQ(Posted(*nav->pushed[0]), *ZQJSONRead(R"({"name": "Ann"})"));
  // Without a form model a submit link is a plain page link.
  nav->top = nullptr;
  nav->pushed.clear();
  Dispatch(std::string(kBase) + "plain.cuid", R"({"formsubmit": ""})");
  EXPECT_FALSE(nav->pushed[0]->_postData);
}

TEST_F(NavBaseTest, EarnRedirectsArePostedWithoutAPush) {
  TopPage("offers.cuid", R"({"offer": "9"})");
  // The lantrel-earnvc scheme becomes https and the rest of the link stays. With no page pushed,
  // the post has to be looked up in the fetch manager by the rewritten URL.
  EXPECT_EQ(Dispatch("lantrel-earnvc://localhost:1/lite/earn?o=9"), Events{});
  const std::string url = "https://localhost:1/lite/earn?o=9";
  EXPECT_EQ(nav->_earnVCRedirectUrl->absoluteString(), url);
  // The body lives in ZQUIDescription, not in the base type handed out. For another kind of entry
  // the cast gives null, and the assertion stops the test before Posted reads it.
  auto post = std::dynamic_pointer_cast<ZQUIDescription>(
      ZQFetchManager::sharedInstance().serverDataForURL(url));
  ASSERT_NE(post, nullptr);
  EXPECT_TRUE(post->_postData.has_value());
  EXPECT_EQ(Posted(*post).Find("offer")->StringValue(), "9");
  EXPECT_NE(Posted(*post).Find("_spring_security_remember_me"), nullptr);
}

TEST_F(NavBaseTest, EarnRedirectsElsewhereCarryNoAddressBookNorFriends) {
  // The same redirect to a host other than the service host: contacts and gcfriends are removed,
  // the offer stays, and the remember-me flag isn't added.
  TopPage("offers.cuid", R"({"offer": "9", "contacts": ["a"], "gcfriends": ["G:1"]})");
  Dispatch("lantrel-earnvc://offers.example/earn?o=9");
  const std::string url = "https://offers.example/earn?o=9";
  auto post = std::dynamic_pointer_cast<ZQUIDescription>(
      ZQFetchManager::sharedInstance().serverDataForURL(url));
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(Posted(*post).Find("offer")->StringValue(), "9");
  EXPECT_EQ(Posted(*post).Find("contacts"), nullptr);
  EXPECT_EQ(Posted(*post).Find("gcfriends"), nullptr);
  EXPECT_EQ(Posted(*post).Find("_spring_security_remember_me"), nullptr);
}

TEST_F(NavBaseTest, PicturePostsPickTheirSource) {
  TopPage("photo.cuid", "{}");
  const std::string target = std::string(kBase) + "photo_upload";
  // A JSON fragment, key and value without braces, so that it can be spliced in after the key that
  // picks the source.
  const std::string rect = R"("rect": "{{1, 2}, {3, 4}}")";
  // The key in the user info selects the number handed to the picker: library 0, camera 1, album
  // 2. The rectangle is passed along, and logged as null when the link has none.
  EXPECT_EQ(Dispatch(target, "{\"imagesubmitlibrary\": \"\", " + rect + "}"),
            (Events{"picker 0 " + target + " {{1, 2}, {3, 4}} -"}));
  EXPECT_EQ(Dispatch(target, "{\"imagesubmitcamera\": \"\", " + rect + "}"),
            (Events{"picker 1 " + target + " {{1, 2}, {3, 4}} -"}));
  EXPECT_EQ(Dispatch(target, "{\"imagesubmitalbum\": \"\", " + rect + "}"),
            (Events{"picker 2 " + target + " {{1, 2}, {3, 4}} -"}));
  EXPECT_EQ(Dispatch(target, R"({"imagesubmitalbum": ""})"),
            (Events{"picker 2 " + target + " null -"}));
}

TEST_F(NavBaseTest, CachedPagesAreReusedUnlessMarkedNoCache) {
  const std::string kept = std::string(kBase) + "kept.cuid";
  const std::string fresh = std::string(kBase) + "fresh.cuid";
  // The result is kept to check identity: a cached page must be pushed as the same object, not as
  // an equal copy.
  std::shared_ptr<ZQUIDescription> cached = CachePage(kept, R"({"title": "Kept"})");
  ASSERT_NE(cached, nullptr);
  CachePage(fresh, R"({"title": "Fresh", "cache": "no_cache"})");
  Dispatch(kept);
  Dispatch(fresh);
  ASSERT_EQ(nav->pushed.size(), 2u);
  EXPECT_EQ(nav->pushed[0], cached);
  // Although a stored copy exists, the no_cache page gets a new description without data, to be
  // fetched at priority 10.
  EXPECT_FALSE(nav->pushed[1]->dataAvailable());
  EXPECT_EQ(nav->pushed[1]->_fetchPriority, 10u);
}

TEST_F(NavBaseTest, HistoryKeepsOffsetsAndFollowsRedirects) {
  const auto url = [](const char* name) { return URL::Parse(std::string(kBase) + name); };
  EXPECT_EQ(nav->lastUrlHistoryItem(), nullptr);
  nav->updatePreviousUrlHistoryItemWithOffset({0, 5});  // nothing to update
  nav->addUrlHistoryItemWithUrl(url("a.cuid"));
  // Despite the name, the offset goes to the entry that is last at this moment, here a.cuid, so it
  // has to be stored before the next page is added.
  nav->updatePreviousUrlHistoryItemWithOffset({0, 120});
  nav->addUrlHistoryItemWithUrl(url("b.cuid"));
  nav->addUrlHistoryItemWithUrl(url("a.cuid"));
  EXPECT_EQ(nav->urlHistoryCount(), 3u);
  // A page visited twice has two independent entries: the second a.cuid starts at 0 while the
  // first keeps 120.
  EXPECT_EQ(nav->lastUrlHistoryItem()->_rowOffset, (viewkit::Point{0, 0}));
  // A redirect renames each entry with the old address, so slots 0 and 2 change and b.cuid between
  // them stays.
  nav->updateurlHistoryForUrl(std::string(kBase) + "a.cuid", std::string(kBase) + "c.cuid");
  EXPECT_EQ(nav->_viewUrlStack[0]._url->absoluteString(), std::string(kBase) + "c.cuid");
  EXPECT_EQ(nav->_viewUrlStack[2]._url->absoluteString(), std::string(kBase) + "c.cuid");
  EXPECT_EQ(nav->_viewUrlStack[1]._url->absoluteString(), std::string(kBase) + "b.cuid");
  nav->removeLastUrlHistoryItem();
  nav->removeLastUrlHistoryItem();
  // Removing two of the three entries uncovers the first, whose offset of 120 has survived the
  // renaming.
  EXPECT_EQ(nav->lastUrlHistoryItem()->_rowOffset, (viewkit::Point{0, 120}));
  nav->emptyUrlHistory();
  EXPECT_EQ(nav->urlHistoryCount(), 0u);
  // Form models by URL string: one per page, the same one again, gone when removed.
  std::shared_ptr<PlatformValue> first = nav->formModelForUrlString("u");
  first->Set("k", PlatformValue::Integer(1));
  EXPECT_EQ(nav->formModelForUrlString("u"), first);
  nav->removeUrlStringFromFormModel("u");
  // first still holds the removed model, so its address can't be reused and the pointer comparison
  // is reliable.
  EXPECT_NE(nav->formModelForUrlString("u"), first);
}

TEST_F(NavBaseTest, PicturesAreSquaredAndResizedWithPaddedRows) {
  // A 300 × 200 picture whose columns 50 .. 249 are green: the square is exactly them.
  auto wide = std::make_shared<viewkit::Bitmap>(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      wide->Pixels()[y * 300 + x] = x >= 50 && x < 250 ? 0xFF00FF00u : 0xFFFF0000u;
  std::shared_ptr<viewkit::Bitmap> square = ZQNavControllerBase::makeSquareImageFromImage(wide);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->PixelWidth(), 200);
  EXPECT_EQ(square->PixelHeight(), 200);
  // The crop takes (300 - 200) / 2 = 50 columns off each side. Opposite corners are checked
  // because a crop shifted by one column would bring red into one of them.
  EXPECT_EQ(square->PixelARGB(0, 0), 0xFF00FF00u);
  EXPECT_EQ(square->PixelARGB(199, 199), 0xFF00FF00u);
  auto tall = std::make_shared<viewkit::Bitmap>(100, 160);
  EXPECT_EQ(ZQNavControllerBase::makeSquareImageFromImage(tall)->PixelHeight(), 100);
  // A picture that is already square comes back as the same object, so a caller must not count on
  // a private copy.
  EXPECT_EQ(ZQNavControllerBase::makeSquareImageFromImage(square), square);
  EXPECT_EQ(ZQNavControllerBase::makeSquareImageFromImage(nullptr), nullptr);

  int rowBytes = 0;
  std::shared_ptr<viewkit::Bitmap> small =
      ZQNavControllerBase::makeResizedImage({60.5f, 40}, *square, 3, &rowBytes);
  // A fractional width is rounded up, 60.5 to 61. The row length is returned separately because
  // padding can make it longer than width times 4.
  EXPECT_EQ(small->PixelWidth(), 61);
  EXPECT_EQ(small->PixelHeight(), 40);
  EXPECT_EQ(rowBytes, 256);  // 61 × 4 = 244, rounded up to 16
  EXPECT_EQ(small->PixelARGB(30, 20), 0xFF00FF00u);
  ZQNavControllerBase::makeResizedImage({64, 64}, *square, 0, &rowBytes);
  // 64 × 4 = 256 is already a multiple of 16, so no padding is added.
  EXPECT_EQ(rowBytes, 256);
  // ImageMagick reads the square back at its size.
  std::vector<uint8_t> png;
  ASSERT_TRUE(square->EncodePNG(&png));
  // mkstemp replaces the X characters in place, which needs a writable array rather than a pointer
  // to a literal.
  char name[] = "/tmp/korva-square-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // The temporary stream is closed at the end of this statement, so the picture is written out
  // before identify opens it.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  FILE* identify = popen(
      (std::string("/usr/bin/identify -format '%w %h' ") + name + " 2>/dev/null").c_str(), "r");
  char answer[64] = {0};
  ASSERT_NE(identify, nullptr);
  const size_t read = fread(answer, 1, sizeof(answer) - 1, identify);
  // Waits for the command to end, so the file is removed only after identify is done with it.
  pclose(identify);
  std::filesystem::remove(name);
  EXPECT_EQ(std::string(answer, read), "200 200");
}

TEST_F(NavBaseTest, SplashBannerIsAPermanentImageFetchAtPriority10) {
  nav->requestSplashScreenBanner();
  std::shared_ptr<ZQAbstractServerData> banner = Queued(std::string(kBase) + "advert_global.img");
  ASSERT_NE(banner, nullptr);
  // The queue entry comes back as the base type; the cast is what tells an image fetch from a page
  // fetch.
  EXPECT_NE(dynamic_cast<ZQImageData*>(banner.get()), nullptr);
  EXPECT_TRUE(banner->_placeInPermanentCache);
  EXPECT_EQ(banner->_fetchPriority, 10u);
}
