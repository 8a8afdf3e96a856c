/*
 * Drives a table page through a recording navigation controller, with time, fetch results and
 * device abilities all set by the test. A test builds a page description with or without data,
 * opens it in a window, and then selects rows, completes fetches, posts notices or advances the
 * clock. Results are read from three places: the controller's list of calls, the link notices
 * collected in links, and the form model shared with the controller. Much of the page's work is
 * put off by a turn or a short delay, so many checks come in pairs, before and after the time
 * advances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/CaptureDevices.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/FakeGameKit.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQLoginHandler.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQSkinnedTableViewCell.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

using viewkit::IndexPath;
using viewkit::Rect;

namespace {

// Page addresses and the service host must agree, since the page compares a link's host before it
// hands over contacts. Fetches are completed by hand in these tests.
constexpr const char* kPageBase = "https://localhost:1/lite/";

std::string PageUrl(const std::string& name) { return kPageBase + name; }

// Members are destroyed in reverse order, so a page goes before the form, the controller and the
// window it was opened with. The destructor body releases it even earlier, ahead of the shared
// state it resets.
class TablePageTest : public SdkTest {
 protected:
  TablePageTest() {
    viewkit::Animations::ResetForTests();
    // Integration settings are shared, so they are pointed at the test host before a page or
    // session reads them.
    GetIntegrationSettings().serviceHost = "localhost:1";
    GetIntegrationSettings().pageBaseUrl = kPageBase;
    nav->view();
  }
  ~TablePageTest() override {
    page.reset();
    viewkit::Animations::ResetForTests();
    GetDevice().profile.isTablet = false;
    GetGameKit().authenticated = false;
    GetGameKit().playerID.reset();
    GetCaptureFramework().devices.clear();
  }
  void Advance(double seconds) {
    // Rounds to whole nanoseconds: cutting off a product that falls just under its value would
    // stop the clock 1 ns short, and a timer due exactly then would not fire. The turn afterwards
    // runs what became due.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  // A description of url with the data JSON (none: not fetched yet).
  static std::shared_ptr<ZQUIDescription> Description(const std::string& url,
                                                      const std::optional<std::string>& data) {
    // The 10 is the fetch priority, which the tests find again on the queued requests.
    auto description = std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0);
    // Left unset without data, which is what makes an opened page show its loading view and queue
    // a fetch.
    if (data) description->_mainDataDictionary = *ZQJSONRead(*data);
    return description;
  }
  void Open(std::shared_ptr<ZQUIDescription> description, bool backBar = false,
            ZQMainNavControllerInterface* controller = nullptr) {
    // The address is read before the description is moved into the page below. The form comes from
    // the controller's own store, so a value set on either side is seen by the other.
    form = nav->formModelForUrlString(description->_url->absoluteString());
    page = ZQGenericTableViewController::initWithUIDescription(
        std::move(description), form, controller != nullptr ? controller : nav.get(), std::nullopt,
        std::nullopt, backBar);
    window->addSubview(page->view());
    // Cells and row rectangles exist only after the table has a size and a layout pass, so the
    // frame, the reload and the layout come in this order before a test asks for them.
    page->view()->setFrame(Rect(0, 0, 320, 480));
    page->tableView()->reloadData();
    page->tableView()->layoutIfNeeded();
  }
  // Flattens the groups in order, as a page may hold several; an element without a type shows as
  // "?" so that it still takes its place in the list.
  std::vector<std::string> RowTypes() {
    std::vector<std::string> types;
    ZQUIDescription& d = *page->_currentUIDescription;
    for (int g = 0; g < d.numberOfGroups(); ++g)
      for (int i = 0; i < d.itemsInGroup(g); ++i)
        types.push_back(d.elementTypeForItem(i, g).value_or("?"));
    return types;
  }
  // The "tablelink" notices the page posted, as their user info.
  void WatchLinks() {
    // Delivery appends to links, so a test's counts run over the whole test unless it clears the
    // list.
    GetNotificationHub().AddObserver(
        this, kZQTableLinkNotification, nullptr,
        [this](const Notification& n) { links.push_back(n.userInfo); });
  }

  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::shared_ptr<RecordingNavController> nav = std::make_shared<RecordingNavController>();
  std::shared_ptr<PlatformValue> form;
  std::shared_ptr<ZQGenericTableViewController> page;
  std::vector<PlatformValue> links;
};

// The third element has a type without a skin on purpose, to exercise the path where no cell can
// be made.
const char* kThreeRows = R"({"title": "Home", "uitype": "groupedtable", "groups": [
  {"title": "First", "items": [
    {"type": "page_row", "title": "A", "href": "https://localhost:1/lite/a.cuid", "usage": ["row", "a"]},
    {"type": "stretchy_row", "text": "short"},
    {"type": "no_such_skin", "title": "C"}]}]})";

}  // namespace

TEST_F(TablePageTest, APageWithDataShowsItsRowsAndRefreshesOnceWhenMutable) {
  StartSession();
  Open(Description(PageUrl("home.cuid"), kThreeRows));
  EXPECT_EQ(page->title, "Home");
  EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 1);
  EXPECT_EQ(page->titleForHeaderInSection(0), std::optional<std::string>("First"));
  EXPECT_NE(page->tableView()->cellForRowAtIndexPath({0, 0}), nullptr);
  // An element of a type the theme has no skin for gets no cell and the default height.
  EXPECT_EQ(page->tableView()->cellForRowAtIndexPath({0, 2}), nullptr);
  // 44 is the fallback height, while the page row beside it gets 60 from its skin.
  EXPECT_FLOAT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 2}), 44.0f);
  EXPECT_FLOAT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 60.0f);
  // Nothing in this description marks it as mutable, so two seconds pass without a request.
  EXPECT_FALSE(page->hasRefreshTimer());
  Advance(2.0);
  EXPECT_EQ(Queued(PageUrl("home.cuid")), nullptr);

  auto mutablePage = Description(PageUrl("live.cuid"), R"({"cache": "mutable", "groups": []})");
  Open(mutablePage);
  EXPECT_TRUE(page->hasRefreshTimer());
  // The refresh is due after one second: nothing at 0.9, queued by 1.1.
  Advance(0.9);
  EXPECT_EQ(Queued(PageUrl("live.cuid")), nullptr);
  Advance(0.2);
  std::shared_ptr<ZQAbstractServerData> refresh = Queued(PageUrl("live.cuid"));
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->_fetchPriority, 10u);
  // The answer does not repeat the mutable mark, and two more seconds bring no second request.
  CompleteFetch(refresh, ZQNetworkOpSuccess, PageEnvelope(R"({"groups": []})"));
  Advance(2.0);
  EXPECT_EQ(Queued(PageUrl("live.cuid")), nullptr);  // once only
}

TEST_F(TablePageTest, APageWithoutDataLoadsThenRebuildsWhenItsFetchIsAnnounced) {
  StartSession();
  Open(Description(PageUrl("news.cuid"), std::nullopt));
  EXPECT_NE(page->_tabLoadingView, nullptr);
  // The loading view has to sit directly in the page's view, not merely exist.
  EXPECT_EQ(page->_tabLoadingView->superview(), page->view().get());
  std::shared_ptr<ZQAbstractServerData> fetch = Queued(PageUrl("news.cuid"));
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->_fetchPriority, 10u);
  // A page without data must answer the table with zero rows, since the table can ask before the
  // fetch ends.
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 0);
  // Subscribed before the fetch completes, because the event in the data is announced while the
  // page rebuilds.
  GetNotificationHub().AddObserver(this, kLantrelEventNotification, nullptr,
                                   [this](const Notification& n) { links.push_back(n.userInfo); });
  CompleteFetch(fetch, ZQNetworkOpSuccess,
                PageEnvelope(R"({"title": "News", "cache": "update_global_nav",
                    "event": {"kind": "seen"}, "groups": [{"items": [
                    {"type": "page_row", "title": "one"}, {"type": "page_row", "title": "two"}]}]})"));
  EXPECT_EQ(page->_tabLoadingView, nullptr);
  EXPECT_EQ(page->title, "News");
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 2);
  // "loadUiDescription" comes from the update_global_nav mark and precedes "loaded", the report of
  // the finished page.
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"loadUiDescription", "loaded"}));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], *ZQJSONRead(R"({"kind": "seen"})"));
  // Server data of another kind under the URL is ignored.
  nav->calls.clear();
  auto image = std::make_shared<ZQImageData>(URL::Parse(PageUrl("news.cuid")));
  // The finished page is still stored under this address and would be found first, so it is
  // cleared to let the image take its place.
  ZQFetchManager::sharedInstance().clearUrlFromCache(PageUrl("news.cuid"));
  ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(image, 10, 0);
  GetNotificationHub().Post(
      PageUrl("news.cuid"), nullptr,
      *ZQJSONRead(R"({"url": "https://localhost:1/lite/news.cuid", "status": 1})"));
  EXPECT_EQ(page->title, "News");
  // The notice reports success for the right address, yet the page neither rebuilds nor tells the
  // controller, because what it finds there is not a page description.
  EXPECT_TRUE(nav->calls.empty());
}

TEST_F(TablePageTest, NoConnectionShowsTheDialogAndAnyButtonGoesBack) {
  StartSession();
  Open(Description(PageUrl("far.cuid"), std::nullopt));
  // Status 0 stands for no connection and leads to the dialog; status 3, used further down, is a
  // load that failed.
  GetNotificationHub().Post(PageUrl("far.cuid"), nullptr, *ZQJSONRead(R"({"status": 0})"));
  ASSERT_NE(page->_modalViewController, nullptr);
  // Going back is kept as a pending link while the dialog is open and is followed only after a
  // button press.
  EXPECT_EQ(page->_pendingConfirmedURLString, std::optional<std::string>("lantrel://goback"));
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"loaded"}));
  // A page with no rows would be too low for the dialog, so its height is held to at least 320
  // while one is shown.
  EXPECT_GE(page->totalHeight(), 320.0f);
  ZQSkinnedView* dialog = page->_modalViewController->skinnedView();
  EXPECT_EQ(dialog->uiElement()->Find("title")->StringValue(), "Internet Unavailable");
  // Pressed through the dialog's delegate, the route a real button takes, so the wiring between
  // dialog and page is tested too.
  dialog->delegate()->skinnedViewButtonPressedWithId(*dialog, "button1", "button", std::nullopt);
  // Still just "loaded": the pending link is followed after a delay, not within the press.
  EXPECT_EQ(nav->calls.size(), 1u);
  Advance(0.2);
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"loaded", "failed"}));
  // A failed load reloads the controller's description and goes back.
  nav->calls.clear();
  GetNotificationHub().Post(PageUrl("far.cuid"), nullptr, *ZQJSONRead(R"({"status": 3})"));
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"loadUiDescription", "failed"}));
  nav->calls.clear();
  // Posted under the page's own name but with another address inside; the address inside decides,
  // and the page ignores it.
  GetNotificationHub().Post(
      PageUrl("far.cuid"), nullptr,
      *ZQJSONRead(R"({"url": "https://localhost:1/lite/other.cuid", "status": 3})"));
  EXPECT_TRUE(nav->calls.empty());
}

TEST_F(TablePageTest, RowsTheDeviceCannotServeAreRemoved) {
  const char* rows = R"({"groups": [
    {"items": [{"type": "page_row", "href": "lantrel://gamecenterlogin"},
               {"type": "page_row", "formid": "imagesubmitcamera"}]},
    {"items": [{"type": "page_row", "formid": "imagesubmitlibrary"},
               {"type": "page_row", "href": "lantrel://gamecenterachievements"},
               {"type": "page_row", "href": "lantrel://gamecenterleaderboards/week"},
               {"type": "page_row", "formid": "submitcontactsnumbers"},
               {"type": "page_row", "href": "lantrel://twitterinvite"},
               {"type": "stretchy_row", "formid": "imagesubmitalbum"}]}]})";
  // The four switches are support for the game service, a signed-in player, a camera and text
  // messages. What is listed is what must remain, by form id or else by link.
  struct Case {
    bool support, authenticated, camera, sms;
    std::vector<std::string> formIdsAndLinks;
  };
  // Login stays only with support and no player; achievements and leaderboards need both. The
  // camera row needs a device and the numbers row needs text messages. Library and album rows
  // always stay here, and the Twitter row never does.
  const Case cases[] = {
      {false, false, false, false, {"imagesubmitlibrary", "imagesubmitalbum"}},
      {true,
       false,
       true,
       true,
       {"lantrel://gamecenterlogin", "imagesubmitcamera", "imagesubmitlibrary",
        "submitcontactsnumbers", "imagesubmitalbum"}},
      {true,
       true,
       false,
       false,
       {"imagesubmitlibrary", "lantrel://gamecenterachievements",
        "lantrel://gamecenterleaderboards/week", "imagesubmitalbum"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.support) + std::to_string(c.authenticated));
    // Setting 5 stays with a session, so each case starts a new one; otherwise support could leak
    // from one case into the next.
    ZQPrivateSession::releaseSharedInstance();
    StartSession();
    if (c.support)
      ZQPrivateSession::sharedInstance()->activateLantrelSetting(5, PlatformValue::String("YES"));
    GetGameKit().authenticated = c.authenticated;
    if (c.authenticated) GetGameKit().playerID = "G:1";
    GetCaptureFramework().devices.clear();
    if (c.camera) GetCaptureFramework().devices.push_back(CaptureDeviceInfo{"Back Camera", 1, {}});
    GetPersonalData().canSendText = c.sms;
    Open(Description(PageUrl("rows.cuid"), rows));
    std::vector<std::string> kept;
    ZQUIDescription& d = *page->_currentUIDescription;
    for (int g = 0; g < d.numberOfGroups(); ++g)
      for (int i = 0; i < d.itemsInGroup(g); ++i) {
        const PlatformValue* e = d.elementForItem(i, g);
        // The form id is preferred where there is one, as that is what names the image and contact
        // rows; the others are known by their link.
        const PlatformValue* key =
            e->Find("formid") != nullptr ? e->Find("formid") : e->Find("href");
        kept.push_back(key->StringValue());
      }
    EXPECT_EQ(kept, c.formIdsAndLinks);
  }
}

TEST_F(TablePageTest, SelectionLogsUsageAndAsksBeforeAConfirmedLink) {
  StartSession();
  WatchLinks();
  Open(Description(PageUrl("list.cuid"), R"({"groups": [{"items": [
      {"type": "page_row", "href": "https://localhost:1/lite/a.cuid", "usage": ["row", "a"],
       "flags": "no_stack_push"},
      {"type": "page_row", "href": "https://localhost:1/lite/quit.cuid", "yesnoconfirm": "Leave?"}]}]})"));
  ZQGenericTableView& table = *page->tableView();
  page->didSelectRowAtIndexPath(table, {0, 0});
  EXPECT_TRUE(links.empty());  // posted 0.01 s after the tap, not during it
  // The row's usage record waits in the store, stamped.
  const std::string store = ZQJSONWrite(ZQDataStore::sharedInstance().dictionary());
  EXPECT_NE(store.find(R"(,"a"]])"), std::string::npos) << store;
  Advance(0.01);
  // One hundredth of a second after the tap the link goes out, carrying the page it came from and
  // the row's place.
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].Find("url")->StringValue(), PageUrl("a.cuid"));
  EXPECT_EQ(links[0].Find("sourceurl")->StringValue(), PageUrl("list.cuid"));
  // The row's "no_stack_push" flag turns into this key in the notice.
  EXPECT_NE(links[0].Find("nostackpush"), nullptr);
  // The rectangle is passed as text: the first row starts at the top, 320 wide like the page and
  // 60 high like its skin.
  EXPECT_EQ(links[0].Find("rect")->StringValue(), "{{0, 0}, {320, 60}}");
  // The row pushes through the controller: "nostackpush" replaces the top without animation.
  EXPECT_EQ(nav->calls.back(), "push " + PageUrl("a.cuid") + " tab - anim 0 nostack 1");

  nav->calls.clear();
  page->didSelectRowAtIndexPath(table, {0, 1});
  ASSERT_NE(page->_modalViewController, nullptr);
  // The row has its own question text, while the title and the Yes and No labels are supplied by
  // the page.
  const PlatformValue& question = *page->_modalViewController->skinnedView()->uiElement();
  EXPECT_EQ(question.Find("title")->StringValue(), "Confirmation");
  EXPECT_EQ(question.Find("body")->StringValue(), "Leave?");
  EXPECT_EQ(question.Find("buttontext1")->StringValue(), "Yes");
  EXPECT_EQ(question.Find("buttontext2")->StringValue(), "No");
  // Only the dialog's own "loaded" is recorded, so the link has not been pushed while the question
  // is open.
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"loaded"}));
  EXPECT_GE(page->totalHeight(), 320.0f);
  // Both answers are given to the same dialog. After No the count stays at 1 although time passes;
  // Yes then brings the second link.
  page->modalViewControllerButtonPressedWithId(*page->_modalViewController, "button2");
  Advance(0.1);
  EXPECT_EQ(links.size(), 1u);
  page->modalViewControllerButtonPressedWithId(*page->_modalViewController, "button1");
  Advance(0.1);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].Find("url")->StringValue(), PageUrl("quit.cuid"));
}

TEST_F(TablePageTest, SelectLinksChangeTheFormModel) {
  StartSession();
  Open(Description(PageUrl("opts.cuid"), R"({"groups": [{"items": [
      {"type": "form_switch", "formid": "music", "href": "lantrel://selectitem"},
      {"type": "page_row", "href": "lantrel://selectall"}]}]})"));
  form->Set("name", PlatformValue::String("Ann"));
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
  // An entry that is missing counts as off: the first tap writes 1, the second brings it back to
  // 0.
  EXPECT_EQ(*form->Find("music"), PlatformValue::Integer(1));
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
  EXPECT_EQ(*form->Find("music"), PlatformValue::Integer(0));
  // A floating-point zero checks that any number counts as a switch; it comes back as the integer
  // 1, while the text entry "name" is left alone.
  form->Set("sound", PlatformValue::Number(0.0));
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 1});
  EXPECT_EQ(*form->Find("music"), PlatformValue::Integer(1));
  EXPECT_EQ(*form->Find("sound"), PlatformValue::Integer(1));
  EXPECT_EQ(*form->Find("name"), PlatformValue::String("Ann"));
  // Select links are handled inside the page and never reach the controller.
  EXPECT_TRUE(nav->calls.empty());
}

TEST_F(TablePageTest, FormIdsShapeTheLinkAndContactsGoOnlyToTheServiceHost) {
  StartSession();
  WatchLinks();
  // Without text messages the numbers row would be removed when the page opens, and the four rows
  // expected below would be three.
  GetPersonalData().canSendText = true;
  AddressBookRecord person;
  person.firstName = "Bea";
  person.lastName = "Kay";
  person.recordId = 4;
  // The address has no label, so this also covers a record whose label is missing.
  person.emails = {{std::nullopt, "bea@example.com"}};
  person.phones = {{std::string("mobile"), "5550100"}};
  GetPersonalData().addressBook = {person};
  Open(Description(PageUrl("invite.cuid"),
                   R"({"defaults": {"sms-text": "Play!"}, "groups": [{"items": [
      {"type": "page_row", "formid": "submit", "href": "https://localhost:1/lite/save.cuid"},
      {"type": "page_row", "formid": "submitcontacts", "href": "https://localhost:1/lite/invite/send"},
      {"type": "page_row", "formid": "submitcontactsnumbers", "href": "https://elsewhere.example/x"},
      {"type": "page_row", "formid": "imagesubmitcamera", "href": "https://localhost:1/lite/up"},
      {"type": "page_row", "templatetext": "Come along", "href": "lantrel://facebookinvite"}]}]})"));
  // The camera row is gone (no capture device): four rows remain.
  ASSERT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 4);
  for (int row = 0; row < 4; ++row) page->didSelectRowAtIndexPath(*page->tableView(), {0, row});
  Advance(0.01);
  // All four taps happened before the clock moved, and each still posts its own link, in the order
  // of the taps.
  ASSERT_EQ(links.size(), 4u);
  EXPECT_NE(links[0].Find("formsubmit"), nullptr);
  // Plain "submit" replaces the current page as well as sending the form; the contacts variant
  // below sends the form but keeps the page on the stack.
  EXPECT_NE(links[0].Find("nostackpush"), nullptr);
  // The page's defaults are merged into the link.
  EXPECT_EQ(links[0].Find("sms-text")->StringValue(), "Play!");
  EXPECT_NE(links[1].Find("formsubmit"), nullptr);
  EXPECT_EQ(links[1].Find("nostackpush"), nullptr);
  // The row for the other host still submits its form; it is the contacts that are withheld, as
  // the last check shows.
  EXPECT_NE(links[2].Find("formsubmit"), nullptr);
  EXPECT_EQ(links[3].Find("invitetext")->StringValue(), "Come along");
  // The service host's form got the e-mail addresses; the other host's nothing.
  const PlatformValue* contacts = form->Find("contacts");
  ASSERT_NE(contacts, nullptr);
  EXPECT_NE(ZQJSONWrite(*contacts).find("bea@example.com"), std::string::npos);
  // The person has a phone number and the numbers row was tapped, so its absence shows that the
  // foreign host's row added nothing.
  EXPECT_EQ(ZQJSONWrite(*contacts).find("5550100"), std::string::npos);
}

TEST_F(TablePageTest, FormModelIsDroppedAfterAPostUnlessTheAnswerRetainsIt) {
  StartSession();
  Open(Description(PageUrl("form.cuid"), R"({"groups": []})"));
  // Puts something into the controller's store, so that there is a model to keep or to drop.
  nav->formModelForUrlString(PageUrl("form.cuid"))->Set("name", PlatformValue::String("Ann"));
  // The order matters: the retaining answer comes first and leaves the model in place for the
  // second answer to drop. The other way round there would be nothing left to retain.
  for (const char* cache : {"retainpostdata", ""}) {
    SCOPED_TRACE(cache);
    // The page was posted; its answer arrives under the page's URL with "waspost".
    ZQFetchManager::sharedInstance().clearUrlFromCache(PageUrl("form.cuid"));
    auto answer = CachePage(PageUrl("form.cuid"),
                            std::string(R"({"cache": ")") + cache + R"(", "groups": []})");
    // The answer must name the page as its source as well as sit under its address, the way a
    // reply to a post from this page looks.
    answer->_sourceUrl = URL::Parse(PageUrl("form.cuid"));
    GetNotificationHub().Post(PageUrl("form.cuid"), nullptr,
                              *ZQJSONRead(R"({"status": 1, "waspost": true})"));
    EXPECT_EQ(nav->_formModelHeap.count(PageUrl("form.cuid")),
              std::string(cache).empty() ? 0u : 1u);
  }
}

TEST_F(TablePageTest, RowHeightsMeasureStretchyRowsAndTakeBannerOverrides) {
  StartSession();
  const std::string longText(400, 'w');
  Open(Description(PageUrl("text.cuid"), R"({"groups": [{"items": [
      {"type": "stretchy_row", "text": "short"},
      {"type": "stretchy_row", "text": ")" + longText +
                                             R"("}]}]})"));
  const float shortRow = page->heightForRowAtIndexPath(*page->tableView(), {0, 0});
  const float longRow = page->heightForRowAtIndexPath(*page->tableView(), {0, 1});
  EXPECT_GT(shortRow, 0.0f);
  // The long text wraps over several lines at the page's width; the margin of 20 rules out a mere
  // difference in padding.
  EXPECT_GT(longRow, shortRow + 20);
  // A lite banner on a pull-tab page takes the override of its row.
  auto pullTab = std::make_shared<RecordingPullTabController>();
  // The entries are matched by elementIndex and not by position. A height of 0 means no override,
  // so row 0 keeps the banner's 100 and row 1 becomes 45.
  pullTab->_bannerOverrides =
      *ZQJSONRead(R"([{"elementIndex": 1, "height": 45}, {"elementIndex": 0, "height": 0}])");
  Open(Description(PageUrl("newsfeed.cuid"), R"({"groups": [{"items": [
      {"type": "lite_banner"}, {"type": "lite_banner"}]}]})"),
       false, pullTab.get());
  EXPECT_FLOAT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 100.0f);
  EXPECT_FLOAT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 1}), 45.0f);
  // Scroll notices go to a pull-tab controller only.
  page->scrollViewWillBeginDragging(*page->tableView());
  EXPECT_EQ(pullTab->calls, (std::vector<std::string>{"scroll begin"}));
  page.reset();
  Open(Description(PageUrl("plain.cuid"), R"({"groups": []})"));
  page->scrollViewWillBeginDragging(*page->tableView());
  // The same drag on a page with an ordinary controller records nothing.
  EXPECT_TRUE(nav->calls.empty());
  // The newsfeed page's banner entries.
  auto feed = Description(PageUrl("newsfeed.cuid?x=1"), R"({"groups": [{"items": [
      {"type": "lite_banner", "height": 120, "image": "https://img/x.png?liteBannerId=77"},
      {"type": "page_row", "height": 10}, {"type": "banner", "delay": 3}, {"type": "banner"}]}]})");
  // Four elements give two entries. The height of 120 is halved to 60 and the id is taken from the
  // image address. The page row is skipped but still counted, so the next banner has index 2. The
  // last banner has neither height nor delay and gets no entry.
  EXPECT_EQ(
      ZQJSONWrite(*ZQPullTabViewController::bannerOverridesFromCurrentUiDescription(*feed)),
      R"([{"elementIndex":0,"height":60.0,"delay":0.0,"bannerType":"lite_banner","bannerId":"77"},)"
      R"({"elementIndex":2,"height":0.0,"delay":3.0,"bannerType":"banner"}])");
}

TEST_F(TablePageTest, HeightsDimmingBackBarAndSwipes) {
  // Set before the page is created, as the back bar, the popover size and the swipes are checked
  // on a tablet here.
  GetDevice().profile.isTablet = true;
  StartSession();
  Open(Description(PageUrl("small.cuid"), R"({"groups": [{"items": [{"type": "page_row"}]}]})"),
       true);
  // The back bar is the first row; its button reaches the controller.
  EXPECT_EQ(RowTypes(), (std::vector<std::string>{"back_bar", "page_row"}));
  auto* bar =
      dynamic_cast<ZQSkinnedTableViewCell*>(page->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(bar, nullptr);
  // The press below goes from the cell's view to the page and from there to the controller;
  // without this delegate it would stop at the view.
  EXPECT_EQ(bar->skinnedView()->delegate(), page.get());
  page->skinnedViewButtonPressedWithId(*bar->skinnedView(), "backbutton", "button", std::nullopt);
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"backnav"}));
  // Back bar 44 plus page row 60 gives 104, the height the popover size reports as well.
  EXPECT_FLOAT_EQ(page->totalHeight(), 44.0f + 60.0f);
  EXPECT_EQ(page->contentSizeForViewInPopoverView(), (viewkit::Size{320, 104}));
  // The dim layer reports a touch with its point, and goes at alpha 0.
  nav->calls.clear();
  page->setDimAmount(0.5f);
  ASSERT_NE(page->_dimmingButton, nullptr);
  // The last subview lies on top, so the layer receives the tap before the table can select a row.
  EXPECT_EQ(page->view()->subviews().back().get(), page->_dimmingButton);
  window->Tap({30, 40});
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"touchpoint 30,40"}));
  page->setDimAmount(0);
  EXPECT_EQ(page->_dimmingButton, nullptr);
  // Swipes on a tablet page: left is kind 5, right kind 4.
  nav->calls.clear();
  // The finger moves from x 250 to 100, a swipe to the left, and then back for the swipe to the
  // right; y stays the same so neither reads as a scroll.
  window->Drag({250, 200}, {100, 200});
  window->Drag({100, 200}, {250, 200});
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"pop 5", "pop 4"}));
  // A page with almost nothing still measures 45.
  Open(Description(PageUrl("empty.cuid"), R"({"groups": []})"));
  // The content height is forced to 10 so that the lower limit decides the result.
  page->tableView()->contentSize = {320, 10};
  EXPECT_FLOAT_EQ(page->totalHeight(), 45.0f);
}

TEST_F(TablePageTest, RedirectsAndImagePrefetchAreDeferredToTheNextTurn) {
  StartSession();
  WatchLinks();
  Open(Description(PageUrl("hop.cuid"), R"({"groups": [{"items": [
      {"type": "page_row", "redirect": 1, "href": "https://localhost:1/lite/next.cuid"}]}]})"));
  EXPECT_TRUE(nav->calls.empty());
  // Setting this after opening is still in time, because the page looks at it on the next turn.
  page->prefetchImageUrls = true;
  Turn();
  Advance(0.01);
  // The prefetch decision reaches the controller before the redirect's push, hence the first call
  // in the list.
  EXPECT_EQ(nav->calls.front(), "noprefetch");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].Find("url")->StringValue(), PageUrl("next.cuid"));
}

TEST_F(TablePageTest, PlayerDataMarksAndTheGameServiceFriendsLink) {
  StartSession();
  std::vector<std::string> notices;
  // An empty name subscribes to every notice, so the callback filters for the two it wants and
  // records them in one list, which keeps their order.
  GetNotificationHub().AddObserver(this, "", nullptr, [&](const Notification& n) {
    if (n.name == "updateplayerinfo" || n.name == kZQUserChangeNotification)
      notices.push_back(n.name);
  });
  Open(Description(PageUrl("me.cuid"),
                   R"({"cache": "update_user_data switched_user", "groups": []})"));
  EXPECT_EQ(notices, (std::vector<std::string>{"updateplayerinfo", kZQUserChangeNotification}));
  // Must come before WatchLinks, which registers under the same observer and would be removed too.
  // The callback also refers to a local list that ends with this test.
  GetNotificationHub().RemoveObserver(this);

  WatchLinks();
  const char* friends = R"({"groups": [{"items": [{"type": "page_row",
      "formid": "getGameCenterFriends", "href": "https://localhost:1/lite/friends.cuid"}]}]})";
  Open(Description(PageUrl("friends_in.cuid"), friends));
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
  Advance(0.1);
  EXPECT_TRUE(links.empty());  // support off: nothing at all
  ZQPrivateSession::sharedInstance()->activateLantrelSetting(5, PlatformValue::String("YES"));
  FakeGameKit& kit = GetGameKit();
  // Completing on the calling thread lets a single turn deliver the friends; a worker thread would
  // make the moment uncertain.
  kit.completeOnWorkerThread = false;
  kit.authenticated = true;
  kit.playerID = "G:me";
  kit.friendIDs = {"G:2"};
  kit.players["G:2"] = GameKitPlayer{std::string("Ria"), std::string("G:2"), true, {}};
  page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
  Turn();
  Advance(0.01);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_NE(links[0].Find("formsubmit"), nullptr);
  // The friends are written to the form as player id to name before the link is posted, so the
  // submitted form already contains them.
  EXPECT_EQ(*form->Find("gcfriends"), *ZQJSONRead(R"({"G:2": "Ria"})"));
  // The fixture resets only the sign-in, so the friends, the players and the completion mode are
  // put back here for later tests.
  kit.friendIDs.clear();
  kit.players.clear();
  kit.completeOnWorkerThread = true;
}
