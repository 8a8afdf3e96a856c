// The auxiliary controllers and the overlay's page services on the virtual clock: the block
// layer, the phone's picker underlay and the tablet's picker popover with the photo upload, the
// text-message composer in its orientation container and the result post.
#include <gtest/gtest.h>

#include <cmath>

#include "PageTestSupport.h"
#include "SdkTestFixture.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ui/ZQEmbeddedViewController.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQTestUIViewController.h"
#include "viewkit/Animations.h"
#include "viewkit/Bitmap.h"
#include "viewkit/Window.h"

namespace {

// The embedded controller with the pages it was asked to show kept.
struct CapturingEmbedded : ZQEmbeddedViewController {
  // Keeps each description and its flags before handing the call on to the real pushView, so a
  // test can check what was asked for while the base class still does its own work. Drop the
  // forwarding call and the pushes would be recorded but not carried out.
  void pushView(std::shared_ptr<ZQUIDescription> description,
                const std::optional<std::string>& tabId, int animation, bool noStackPush) override {
    pushed.push_back(description);
    // Flattens the other three arguments into one string to compare, in the order tab, animation,
    // noStackPush. A push with no tab, animation 0 and noStackPush true reads "(nil) 0 1".
    pushedFlags.push_back(tabId.value_or("(nil)") + " " + std::to_string(animation) + " " +
                          (noStackPush ? "1" : "0"));
    ZQEmbeddedViewController::pushView(description, tabId, animation, noStackPush);
  }
  std::vector<std::shared_ptr<ZQUIDescription>> pushed;
  std::vector<std::string> pushedFlags;
};

class OverlayPageServicesTest : public SdkTest {
 protected:
  // The animation history and the last composer are reached through static calls, so they outlive
  // a single test. They are cleared here as well as in the destructor, so a test does not depend
  // on what ran before it.
  OverlayPageServicesTest() {
    viewkit::Animations::ResetForTests();
    viewkit::MessageComposeViewController::ResetForTests();
  }
  ~OverlayPageServicesTest() override {
    // The controller goes before the statics are reset and before the device profile turns back
    // into a phone, so its teardown still sees the world the test ran in. The window member is
    // still alive at this point.
    controller.reset();
    viewkit::Animations::ResetForTests();
    viewkit::MessageComposeViewController::ResetForTests();
    GetDevice().profile.isTablet = false;
    GetPersonalData().addressBook.clear();
  }
  // Tests call this first, because controller stays null until then. The device profile is set
  // before the session starts, so the session comes up on the right kind of device, and the window
  // and orientation are handed over before the controller exists.
  void Start(bool tablet = false, int orientation = 1) {
    GetDevice().profile.isTablet = tablet;
    StartSession();
    Turn();
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    session->setInterfaceWindow(window.get());
    session->setCurrentDeviceOrientation(orientation);
    controller = std::make_shared<CapturingEmbedded>();
  }
  void Advance(double seconds) {
    // Rounds rather than truncates when turning seconds into nanoseconds, because a value such as
    // 1.9 has no exact double. Advancing by 1.9 and then by 0.1 therefore adds up to exactly
    // 2,000,000,000 ns, which the tests at the edge of a delay rely on.
    TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9)));
    Turn();
  }
  std::string Base() const { return GetIntegrationSettings().pageBaseUrl; }
  // The photo upload or result post queued for url, or null.
  std::shared_ptr<ZQAbstractServerData> PostFor(const std::string& url) const {
    // Both the address and the presence of a body are compared, so a plain fetch of the same
    // address waiting in the queue is not mistaken for the post. The first match wins.
    for (const auto& data : ZQFetchManager::sharedInstance().fetchQueue())
      if (data->_url && data->_url->absoluteString() == url && data->_postData) return data;
    return nullptr;
  }
  // Puts the JSON in the cache under url, builds a table page from it with an empty form model and
  // makes that page the controller's primary one. The text-message tests need this step, since the
  // result is posted on behalf of the page on display.
  std::shared_ptr<ZQGenericTableViewController> ShowPage(const std::string& url,
                                                         const std::string& data) {
    auto page = ZQGenericTableViewController::initWithUIDescription(
        CachePage(url, data), std::make_shared<PlatformValue>(PlatformValue::Dictionary()),
        controller.get(), std::nullopt, std::nullopt, false);
    controller->setPrimaryViewController(page);
    return page;
  }
  static std::shared_ptr<viewkit::Bitmap> Photo(int width, int height) {
    return viewkit::Bitmap::Filled({static_cast<float>(width), static_cast<float>(height)},
                                   viewkit::Color{0.2f, 0.6f, 0.9f, 1});
  }

  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
  std::shared_ptr<CapturingEmbedded> controller;
};

}  // namespace

TEST_F(OverlayPageServicesTest, BlockingInputSwallowsTouchesUntilDropped) {
  Start();
  controller->blockUserInput(true);
  ASSERT_NE(controller->_blockUiViewController, nullptr);
  viewkit::View* layer = controller->_blockUiViewController->view().get();
  EXPECT_EQ(layer->superview(), window.get());
  EXPECT_FLOAT_EQ(layer->alpha, 0.7f);
  EXPECT_FALSE(layer->opaque);
  ASSERT_NE(controller->_blockUiViewController->activityIndicator(), nullptr);
  // The 40 point indicator sits in the middle of a 320 by 480 layer: (320 - 40) / 2 = 140 and (480
  // - 40) / 2 = 220.
  EXPECT_EQ(controller->_blockUiViewController->activityIndicator()->frame(),
            viewkit::Rect(140, 220, 40, 40));
  // The point (10, 10) lies well outside the indicator, so the hit has to be the layer itself.
  // That is what keeps a touch from reaching anything beneath it.
  EXPECT_TRUE(window->hitTest({10, 10}) == layer);
  controller->blockUserInput(false);
  EXPECT_EQ(controller->_blockUiViewController, nullptr);
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(OverlayPageServicesTest, PhonePhotoIsCroppedShrunkEncodedAndPostedInPlaceOfThePage) {
  // Starts in orientation 3 so that the end of the test can tell a restored status bar from one
  // left at 1.
  Start(false, 3);
  const std::string upload = Base() + "profile_picture.cuid";
  controller->initiateImagePickerWithType(2, upload, viewkit::Rect(0, 0, 0, 0), nullptr);
  ASSERT_NE(controller->_imagePickerUnderlay, nullptr);
  viewkit::View* underlay = controller->_imagePickerUnderlay->view().get();
  EXPECT_EQ(underlay->superview(), window.get());
  EXPECT_FLOAT_EQ(underlay->alpha, 0.5f);
  EXPECT_EQ(controller->_imagePickerUnderlay->picker(), nullptr);  // presented on a later turn
  Turn();
  viewkit::ImagePickerController* picker = controller->_imagePickerUnderlay->picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType, 2);
  EXPECT_TRUE(picker->allowsEditing);

  // The first image of the pair is null, so the second has to be used. At 400 by 300 it is not
  // square, which means that the 114 by 114 result below needs both a crop and a reduction.
  picker->Pick({nullptr, Photo(400, 300)});
  // Looked up without a turn of the loop in between: the post is queued during Pick itself.
  std::shared_ptr<ZQAbstractServerData> post = PostFor(upload);
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->_fetchPriority, 10u);
  // The body is decoded as it stands, so this also shows that the post carries the bare encoded
  // image with no form wrapping around it.
  std::shared_ptr<viewkit::Bitmap> sent = viewkit::Bitmap::Decode(*post->_postData);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->PixelWidth(), 114);
  EXPECT_EQ(sent->PixelHeight(), 114);
  // Shown in place of the page on top.
  ASSERT_EQ(controller->pushed.size(), 1u);
  // Compares pointers, not addresses: the pushed page and the queued post must be one and the same
  // object, so that the answer to the upload lands in the page being shown.
  EXPECT_EQ(controller->pushed[0].get(), post.get());
  EXPECT_EQ(controller->pushedFlags, std::vector<std::string>{"(nil) 0 1"});

  // The underlay goes 2.0 s after the picker closed, and the landscape status bar comes back.
  GetApplicationState().statusBarOrientation = 1;
  // Two steps pin the delay from both sides. The underlay must survive 1.9 s and be gone once the
  // clock reaches 2.0 s.
  Advance(1.9);
  EXPECT_NE(controller->_imagePickerUnderlay, nullptr);
  Advance(0.1);
  EXPECT_EQ(controller->_imagePickerUnderlay, nullptr);
  EXPECT_TRUE(window->subviews().empty());
  // The status bar was set to 1 by hand after the picker closed, so the 3 can only have been
  // written when the underlay went away.
  EXPECT_EQ(GetApplicationState().statusBarOrientation, 3);
}

TEST_F(OverlayPageServicesTest, PhonePickerCancelledOrUnencodableStillDropsTheUnderlay) {
  Start();
  const std::string upload = Base() + "profile_picture.cuid";
  // Round 0 cancels and round 1 picks an empty bitmap. Running both on one controller also shows
  // that a new picker can be started once the previous underlay has been dropped.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    controller->initiateImagePickerWithType(0, upload, viewkit::Rect(0, 0, 0, 0), nullptr);
    Turn();
    viewkit::ImagePickerController* picker = controller->_imagePickerUnderlay->picker();
    ASSERT_NE(picker, nullptr);
    if (round == 0)
      picker->Cancel();
    else
      picker->Pick({std::make_shared<viewkit::Bitmap>(0, 0), nullptr});  // nothing to encode
    // The same 2.0 s delay applies when nothing was uploaded, so the underlay is checked after it
    // and not straight after the picker closes.
    Advance(2.0);
    EXPECT_EQ(controller->_imagePickerUnderlay, nullptr);
    EXPECT_EQ(PostFor(upload), nullptr);
  }
  EXPECT_TRUE(controller->pushed.empty());
}

TEST_F(OverlayPageServicesTest, TabletPickerPopoverFromTheShortenedAnchor) {
  Start(true);
  const std::string upload = Base() + "profile_picture.cuid";
  // The anchor rectangle passed below is in this view's coordinates, and the view has the size of
  // a portrait tablet screen.
  auto anchorView = viewkit::MakeView<viewkit::View>(viewkit::Rect(0, 0, 768, 1024));
  window->addSubview(anchorView);
  controller->initiateImagePickerWithType(0, upload, viewkit::Rect(500, 300, 320, 44),
                                          anchorView.get());
  ASSERT_NE(controller->_imagePickerPopover, nullptr);
  // Only the width changes, from 320 to 50; origin and height are kept. At full width the anchor
  // would end at 500 + 320 = 820, outside the 768 point view, while the shortened one ends at 550.
  EXPECT_EQ(controller->_imagePickerPopover->presentedFromRect(), viewkit::Rect(500, 300, 50, 44));
  EXPECT_EQ(controller->_imagePickerPopover->arrowDirections(), viewkit::kPopoverArrowLeft);
  auto* picker = dynamic_cast<viewkit::ImagePickerController*>(
      controller->_imagePickerPopover->contentViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->mediaTypes, std::vector<std::string>{"public.image"});
  // An image that cannot be encoded leaves the popover open; a photo closes it.
  picker->Pick({std::make_shared<viewkit::Bitmap>(0, 0), nullptr});
  EXPECT_NE(controller->_imagePickerPopover, nullptr);
  // The same picker is used again after the failed pick, which shows that the open popover still
  // accepts a choice. This time the photo is in the first slot, whereas the phone test fills the
  // second.
  picker->Pick({Photo(120, 200), nullptr});
  EXPECT_EQ(controller->_imagePickerPopover, nullptr);
  EXPECT_NE(PostFor(upload), nullptr);
  // A cancel closes it too.
  controller->initiateImagePickerWithType(0, upload, viewkit::Rect(500, 300, 320, 44),
                                          anchorView.get());
  // The picker has to be looked up again: the earlier pointer came from the popover that has just
  // been closed.
  picker = dynamic_cast<viewkit::ImagePickerController*>(
      controller->_imagePickerPopover->contentViewController());
  picker->Cancel();
  EXPECT_EQ(controller->_imagePickerPopover, nullptr);
}

TEST_F(OverlayPageServicesTest, TextMessageResultIsPostedWithContactsOnlyToTheServiceHost) {
  Start();
  using Labelled = std::vector<std::pair<std::optional<std::string>, std::string>>;
  GetPersonalData().canSendText = true;
  // Only +1 belongs to a contact, while the message goes to +1 and +2, so one recipient is known
  // to the address book and the other is not.
  GetPersonalData().addressBook = {{1, true, "Ada", "Lovelace", {}, Labelled{{"mobile", "+1"}}}};
  const std::string page = Base() + "suggest.cuid";
  ShowPage(page, R"({"title": "Suggest", "groups": []})");

  controller->initiateSendSMSMessage(std::string("Join me"), {"+1", "+2"});
  ASSERT_NE(controller->_smsViewController, nullptr);
  // Kept as a raw pointer to prove that the second request leaves the same object in place. It
  // must not be used after Finish, when the controller lets go of it.
  ZQSMSViewController* sms = controller->_smsViewController.get();
  // A second request while the composer is up changes nothing.
  controller->initiateSendSMSMessage(std::string("Again"), {"+3"});
  EXPECT_EQ(controller->_smsViewController.get(), sms);
  ZQTestUIViewController* container = sms->testViewController();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->view()->superview(), window.get());
  // Three levels are expected: the window holds the container, and the container holds the sms
  // controller's view. The container is the part that turns with the device.
  EXPECT_EQ(sms->view()->superview(), container->view().get());
  EXPECT_FLOAT_EQ(sms->view()->alpha, 0.5f);
  // The composer is not created within the request. It appears on the next turn, which is why the
  // tests call Turn before asking for Last.
  EXPECT_EQ(viewkit::MessageComposeViewController::Last(), nullptr);
  Turn();
  std::shared_ptr<viewkit::MessageComposeViewController> composer =
      viewkit::MessageComposeViewController::Last();
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->recipients, (std::vector<std::string>{"+1", "+2"}));
  EXPECT_EQ(composer->body, "Join me");
  EXPECT_EQ(composer->modalPresentationStyle, viewkit::kModalPresentationFullScreen);
  // Finishing drops the sms controller and pushes the result page at once, so both are checked
  // without a turn. The container's view leaves the window on the turn after that.
  composer->Finish(1);
  EXPECT_EQ(controller->_smsViewController, nullptr);
  ASSERT_EQ(controller->pushed.size(), 1u);
  Turn();
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(OverlayPageServicesTest, TextMessageResultBodies) {
  Start();
  using Labelled = std::vector<std::pair<std::optional<std::string>, std::string>>;
  GetPersonalData().canSendText = true;
  // One row describes a page and an address book, then the address the result must go to and
  // whether a "contacts" entry may be in the body.
  struct Case {
    const char* name;
    bool withContact;
    std::string createSms;  // the page's "createsms", or ""
    std::string expectedUrl;
    bool contacts;
  };
  const std::string page = Base() + "suggest.cuid";
  // The rows separate the two conditions for "contacts": a recipient found in the address book and
  // a destination under the service's base address. The second row lacks the first condition and
  // the last row lacks the other. Without "createsms" the result goes back to the page's own
  // address.
  const Case cases[] = {
      {"own page, a contact", true, "", page, true},
      {"own page, nobody", false, "", page, false},
      {"service redirect", true,
       R"({"sms-redirect-url": ")" + Base() +
           R"(sms_done.cuid", "formId": "submitcontactsnumbers"})",
       Base() + "sms_done.cuid", true},
      {"another host", true, R"({"sms-redirect-url": "https://elsewhere.example/sms"})",
       "https://elsewhere.example/sms", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.Clear();
    GetPersonalData().addressBook.clear();
    if (c.withContact)
      GetPersonalData().addressBook = {
          {1, true, "Ada", "Lovelace", {}, Labelled{{"mobile", "+1"}}}};
    // Each row shows different JSON under the same address, so the copy cached by the previous row
    // has to go first.
    ZQFetchManager::sharedInstance().clearUrlFromCache(page);
    ShowPage(page, c.createSms.empty() ? std::string(R"({"groups": []})")
                                       : R"({"groups": [], "createsms": )" + c.createSms + "}");
    controller->initiateSendSMSMessage(std::string("Hi"), {"+1"});
    Turn();
    viewkit::MessageComposeViewController::Last()->Finish(0);
    ASSERT_FALSE(controller->pushed.empty());
    std::shared_ptr<ZQUIDescription> shown = controller->pushed.back();
    // Emptied on each round so that back() cannot return an older push. It also leaves the list
    // empty for the check after the loop that nothing more was pushed.
    controller->pushed.clear();
    EXPECT_EQ(shown->_url->absoluteString(), c.expectedUrl);
    ASSERT_TRUE(shown->_postData);
    const std::optional<PlatformValue> body =
        ZQJSONRead(std::string(shown->_postData->begin(), shown->_postData->end()));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Find("contacts") != nullptr, c.contacts);
    const PlatformValue* sent = body->Find("smsSent");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->Find("result")->IntegerValue(), 0);
    // Another host learns the result but not whom the player texted.
    EXPECT_EQ(*sent->Find("recipients"), c.expectedUrl.rfind(Base(), 0) == 0
                                             ? PlatformValue::Array({PlatformValue::String("+1")})
                                             : PlatformValue::Array());
    // Status 0 is required of the redirect addresses only. The page's own address is exempt
    // because ShowPage has already put that page in the cache.
    EXPECT_EQ(
        ZQFetchManager::sharedInstance().statusForURL(c.expectedUrl) == 0 || c.expectedUrl == page,
        true);
  }
  // With no table page on display nothing is posted; the composer's controller still goes.
  controller->setPrimaryViewController(nullptr);
  controller->initiateSendSMSMessage(std::string("Hi"), {"+1"});
  Turn();
  viewkit::MessageComposeViewController::Last()->Finish(2);
  EXPECT_TRUE(controller->pushed.empty());
  EXPECT_EQ(controller->_smsViewController, nullptr);
  // A composer that cannot be made reports 2.
  viewkit::MessageComposeViewController::SetAvailable(false);
  // A page is put back on display first, because without one the failure would have nowhere to be
  // posted, just like the Finish(2) above.
  ShowPage(page, R"({"groups": []})");
  controller->initiateSendSMSMessage(std::string("Hi"), {"+1"});
  Turn();
  EXPECT_EQ(log.Count("Lantrel Error:  Failed to create SMS view controller"), 1);
  // Finish is not called here, as there is no composer to finish: the single push comes from the
  // failed creation itself.
  ASSERT_EQ(controller->pushed.size(), 1u);
  const std::optional<PlatformValue> failed = ZQJSONRead(std::string(
      controller->pushed[0]->_postData->begin(), controller->pushed[0]->_postData->end()));
  EXPECT_EQ(failed->Find("smsSent")->Find("result")->IntegerValue(), 2);
}

TEST_F(OverlayPageServicesTest, ComposerOnATabletIsAFormSheet) {
  Start(true);
  // No page is shown first, since only the presentation style matters here and the composer comes
  // up without one.
  controller->initiateSendSMSMessage(std::string("Hi"), {"+1"});
  Turn();
  ASSERT_NE(viewkit::MessageComposeViewController::Last(), nullptr);
  EXPECT_EQ(viewkit::MessageComposeViewController::Last()->modalPresentationStyle,
            viewkit::kModalPresentationFormSheet);
}

TEST_F(OverlayPageServicesTest, OrientationContainerTurnsByTheTable) {
  Start();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // A quarter and a half turn in radians, written as floats to match the angles in the table.
  constexpr float q = 1.5707964f, h = 3.1415927f;
  struct Case {
    int initial, device;
    float angle;
  };
  // The angle depends on the orientation the container started in as well as on the device.
  // Starting at 1 with the device at 3 gives +q, and starting at 3 with the device at 1 gives -q.
  // Device values 5 and 6 leave the view unturned.
  const Case cases[] = {{1, 1, 0}, {1, 2, h},  {1, 3, q}, {1, 4, -q}, {1, 5, 0},
                        {4, 1, q}, {4, 2, -q}, {4, 3, h}, {4, 4, 0},  {3, 1, -q},
                        {3, 2, q}, {3, 3, 0},  {3, 4, h}, {3, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.initial) + " " + std::to_string(c.device));
    // Built directly and not through init, with the starting orientation set by hand, so the table
    // can cover starts of 1, 3 and 4. The second half of the test goes through init instead.
    ZQTestUIViewController container;
    container._initialOrientation = c.initial;
    session->setCurrentDeviceOrientation(c.device);
    const viewkit::AffineTransform t =
        container.workaroundTransformForCurrentDeviceOrientation(c.initial == 3 || c.initial == 4);
    const viewkit::AffineTransform expected =
        c.angle == 0 ? viewkit::AffineTransform{} : viewkit::AffineTransform::Rotation(c.angle);
    // The tolerance is needed because the cosine of a float quarter turn is a tiny number and not
    // zero. Entry a tells a half turn (-1) from none (1), and the signs of b and c tell a quarter
    // turn from its opposite.
    EXPECT_NEAR(t.a, expected.a, 1e-5);
    EXPECT_NEAR(t.b, expected.b, 1e-5);
    EXPECT_NEAR(t.c, expected.c, 1e-5);
  }
  // Landscape left to landscape right: half a turn in 0.6 s; a quarter turn takes 0.3 s.
  session->setCurrentDeviceOrientation(3);
  // The session's orientation is set before init, so the container starts out at 3.
  std::shared_ptr<ZQTestUIViewController> container = ZQTestUIViewController::init();
  EXPECT_EQ(container->view()->superview(), window.get());
  EXPECT_EQ(container->view()->center(), (viewkit::Point{160, 240}));
  session->setCurrentDeviceOrientation(4);
  // The session is updated before didRotate is called, because the transform is worked out from
  // the session's current orientation.
  container->didRotate(4);
  ASSERT_FALSE(viewkit::Animations::History().empty());
  EXPECT_EQ(viewkit::Animations::History().back().name, "test");
  EXPECT_DOUBLE_EQ(viewkit::Animations::History().back().duration, 0.6);
  session->setCurrentDeviceOrientation(1);
  container->didRotate(1);
  EXPECT_DOUBLE_EQ(viewkit::Animations::History().back().duration, 0.3);
  EXPECT_EQ(container->_currentOrientation, 1);
  // Dropping the last reference must also take the view out of the window, or an invisible
  // container would stay behind over the page.
  container.reset();
  EXPECT_TRUE(window->subviews().empty());
}
