/*
 * Drives ZQSkinnedView from a JSON element and a skin description through to what it draws, posts
 * and stores. The fixture builds each view over one form dictionary and puts it in a window;
 * drawing goes to a RecordingCanvas, so assertions compare text records instead of pixels. Touches
 * enter through the window and come out as delegate calls, link notifications or form values. The
 * fetch manager, data store, session and notification hub are reached as shared objects and keep
 * their state between the steps of a test, so the order of those steps matters.
 */
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/Reachability.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/Control.h"
#include "viewkit/Label.h"
#include "viewkit/RecordingCanvas.h"
#include "viewkit/ViewTreeDump.h"
#include "viewkit/Window.h"

using viewkit::DrawRecord;
using viewkit::RecordingCanvas;
using viewkit::Rect;

namespace {

// Recording delegate: a press becomes one log string, and the image answers can be switched on and
// off between two draws of the same view.
class Presses : public ZQSkinnedViewDelegate {
 public:
  void skinnedViewButtonPressedWithId(ZQSkinnedView&, const std::string& id,
                                      const std::string& type,
                                      const std::optional<std::string>& href) override {
    // A missing link is written as "(nil)" so that it stays visible in the log; a button with a
    // link gives, for example, "go button go.cuid".
    log.push_back(id + " " + type + " " + href.value_or("(nil)"));
  }
  // Both "responds" queries return this one flag, so a test turns the pressed and the normal
  // override on together.
  bool respondsToDepressedImageForTabOrButton() const override { return overrideImages; }
  std::optional<std::string> depressedImageForTabOrButton(const PlatformValue&,
                                                          const std::string& id) override {
    // The id after "#" gives a path such as images/rows/placeholder.png#go, which does not load.
    // The draw test needs that failure to reach the fallback to the normal image.
    return "images/rows/placeholder.png#" + id;
  }
  bool respondsToNormalImageForTabOrButton() const override { return overrideImages; }
  std::optional<std::string> normalImageForTabOrButton(const PlatformValue&,
                                                       const std::string&) override {
    return std::string("images/rows/placeholder.png");
  }
  std::vector<std::string> log;
  bool overrideImages = false;
};

class SkinnedViewTest : public SdkTest {
 protected:
  // The member initialisers run before this body, so the window already exists when the session
  // starts. The form must become a dictionary before Make passes its address to a view.
  SkinnedViewTest() {
    StartSession();
    form = PlatformValue::Dictionary();
  }
  // Builds a view the way a page would: parsed element, skin looked up by id in the current theme,
  // and the fixture's form as the model. The default frame is the 320 by 60 of a page row; tests
  // of other skins pass their own.
  std::shared_ptr<ZQSkinnedView> Make(const std::string& skinId, const std::string& element,
                                      Rect frame = Rect(0, 0, 320, 60)) {
    // The element must be valid JSON, because the parse result is dereferenced directly.
    auto view = viewkit::MakeView<ZQSkinnedView>(
        std::make_shared<PlatformValue>(*ZQJSONRead(element)),
        ZQTheming::sharedInstance().getSkinDescription(skinId), frame, &form, false);
    view->setDelegate(&presses);
    // Taps are sent to the window, so a view outside it would never be hit.
    window->addSubview(view);
    return view;
  }
  // Calls drawRect directly instead of waiting for a display pass, so a test sees the result of a
  // state change at once.
  std::vector<std::string> Draw(ZQSkinnedView& view) {
    RecordingCanvas canvas;
    view.drawRect(canvas, view.bounds());
    return canvas.Lines();
  }
  // Keeps only image records, in drawing order, which is why tests can pick an item by its index.
  std::vector<std::string> Images(ZQSkinnedView& view) {
    RecordingCanvas canvas;
    view.drawRect(canvas, view.bounds());
    std::vector<std::string> lines;
    for (const DrawRecord& r : canvas.OfKind(DrawRecord::kImage)) lines.push_back(r.ToString());
    return lines;
  }
  // Returns one entry for each text record, so a string drawn in several emboss passes appears
  // several times.
  std::vector<std::string> Texts(ZQSkinnedView& view) {
    RecordingCanvas canvas;
    view.drawRect(canvas, view.bounds());
    std::vector<std::string> texts;
    for (const DrawRecord& r : canvas.OfKind(DrawRecord::kText)) texts.push_back(r.text);
    return texts;
  }
  // Views hold a pointer to this form and to the delegate below. Members are destroyed in reverse
  // order, so the window lets go of its views before either of them goes away.
  PlatformValue form;
  Presses presses;
  std::shared_ptr<viewkit::Window> window = viewkit::MakeView<viewkit::Window>();
};

// Has no value for the icon or the go button, so both items draw what the skin gives them.
const char* const kRow =
    R"({"type": "page_row", "title": "Hello", "body": "Some words", "href": "next.cuid"})";

}  // namespace

TEST_F(SkinnedViewTest, TheDrawPassByItemType) {
  // The row draws background, icon and button in that order, so index 2 means the button in the
  // checks below.
  auto view = Make("page_row", kRow);
  EXPECT_EQ(Images(*view),
            (std::vector<std::string>{"image images/rows/row@2x.png {{0, 0}, {320, 60}}",
                                      "image images/rows/placeholder@2x.png {{8, 8}, {44, 44}}",
                                      "image images/rows/button@2x.png {{250, 12}, {62, 36}}"}));
  // Emboss passes of the title, then the body.
  EXPECT_EQ(Texts(*view), (std::vector<std::string>{"Hello", "Hello", "Hello", "Some words"}));
  // The pressed state is set directly, without a touch, and takes effect at the next draw.
  view->setDepressedButton(std::string("go"));
  EXPECT_EQ(Images(*view)[2], "image images/rows/button_down@2x.png {{250, 12}, {62, 36}}");
  // The delegate's images win when it answers; a pressed image that does not load falls back
  // to the normal one.
  presses.overrideImages = true;
  // The delegate's pressed path ends in "#go" and does not load, so its normal image, the
  // placeholder, fills the button's rectangle.
  EXPECT_EQ(Images(*view)[2], "image images/rows/placeholder@2x.png {{250, 12}, {62, 36}}");
  presses.overrideImages = false;
  // A disabled item is not drawn; an editing view draws nothing at all.
  view->setDisabledItem(std::string("icon"));
  // With the icon disabled, the background and the button are left.
  EXPECT_EQ(Images(*view).size(), 2u);
  // Without a skin nothing is drawn and nothing breaks.
  view->setSkinDescription(nullptr);
  EXPECT_TRUE(Draw(*view).empty());
}

// One row per way of naming an icon. The same skin is used throughout, so any difference in the
// result comes from the element's value alone.
TEST_F(SkinnedViewTest, ImageSources) {
  struct Case {
    // Raw JSON with its own quotes, since it is spliced into the element text; this is what allows
    // a case to be an object instead of a string.
    const char* value;
    std::vector<std::string> icon;  // what the icon item draws
  };
  const Case cases[] = {
      {R"("")", {"image images/rows/placeholder@2x.png {{8, 8}, {44, 44}}"}},
      {R"("theme://images/rows/button.png")",
       {"image images/rows/button@2x.png {{8, 8}, {44, 44}}"}},
      {R"("theme://../../secret.png")", {}},  // outside the theme: nothing
      {R"("blank")", {}},
      {R"({"not": "a string"})", {"image images/rows/placeholder@2x.png {{8, 8}, {44, 44}}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto view = Make("page_row", std::string(R"({"type": "page_row", "icon": )") + c.value + "}");
    // Disabling the button leaves the background and the icon, so once the background is erased
    // the list holds just the icon's drawing, or nothing.
    view->setDisabledItem(std::string("go"));
    std::vector<std::string> images = Images(*view);
    images.erase(images.begin());  // the background
    EXPECT_EQ(images, c.icon);
  }
  // Checked once after the loop, so it covers every case: none of these values may start a network
  // fetch.
  EXPECT_TRUE(ZQFetchManager::sharedInstance().fetchQueue().empty());  // "blank" fetches nothing
}

// Follows one remote icon through both draws: the first queues the fetch and shows the
// placeholder, the second, after the data has arrived, uses the cached image.
TEST_F(SkinnedViewTest, RemoteImagesAreQueuedWithThePlaceholderThenDrawnFromTheCache) {
  const std::string url = "https://localhost:1/img/icon.png";
  auto view = Make("page_row",
                   R"({"type": "page_row", "icon": ")" + url + R"(", "impression": [7, "row"]})");
  auto page = ZQGenericTableViewController::initWithUIDescription(
      nullptr, nullptr, nullptr, std::nullopt, std::nullopt, false);
  // Replaces the recording delegate, because the row-ready flag checked at the end lives on the
  // page. The page stays in scope for the whole test, as the view is handed its plain pointer.
  view->setDelegate(page.get());
  view->setDisabledItem(std::string("go"));
  // This draw is also what puts the fetch in the queue, so it has to come before the queue is
  // looked at.
  EXPECT_EQ(Images(*view)[1], "image images/rows/placeholder@2x.png {{8, 8}, {44, 44}}");
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  // Fatal on failure, because the next line takes the front of the queue.
  ASSERT_EQ(fetches.fetchQueue().size(), 1u);
  const std::shared_ptr<ZQAbstractServerData> queued = fetches.fetchQueue().front();
  EXPECT_NE(dynamic_cast<ZQImageData*>(queued.get()), nullptr);
  EXPECT_EQ(queued->_fetchPriority, 400u + 1u);  // the icon is item 1
  // The transport finishes: the view hears of it under the URL and redraws from the cache.
  std::vector<uint8_t> png;
  // A real PNG is encoded, so that the bytes can be decoded into an image when the row is drawn
  // again.
  viewkit::Bitmap::Filled({10, 10}, {0, 1, 0, 1})->EncodePNG(&png);
  // Read before the transfer completes, so a higher count afterwards shows that the completion
  // itself asked for a redraw.
  const int before = view->displayRequests();
  // The finished transfer is staged by hand: the delegate is dropped, the in-progress flag cleared
  // and the bytes stored, all before the manager is told of success.
  queued->clearDelegate();
  queued->_networkOpInProgress = false;
  queued->_receivedData = png;
  fetches.serverDataFinishedNetworkOpWithStatus(*queued, ZQNetworkOpSuccess);
  EXPECT_GT(view->displayRequests(), before);
  // The cached picture is recorded under its URL instead of a theme path.
  EXPECT_EQ(Images(*view)[1], "image " + url + " {{8, 8}, {44, 44}}");
  EXPECT_TRUE(page->_rowReadyForDisplay);
  // The impression is looked up by the second element of its array, "row"; an index of zero or
  // more means it was found.
  EXPECT_GE(ZQDataStore::sharedInstance().impressionDataIndex(PlatformValue::String("row")), 0);
}

// A link from the server ends up inside HTML, so its special characters must not be able to close
// the src attribute.
TEST_F(SkinnedViewTest, EmbeddedVideoPageEscapesTheServerLink) {
  // The video covers y 0 to 90 and the caption 90 to 110. The later tap at (50, 100) therefore
  // lands on the caption and not on the web view.
  const std::string skin = R"({"items": [{"id": "video", "type": "image", "x": 0, "y": 0,
      "w": 160, "h": 90}, {"id": "caption", "type": "multilinetext", "x": 0, "y": 90, "w": 160,
      "h": 20}]})";
  auto view = viewkit::MakeView<ZQSkinnedView>(
      std::make_shared<PlatformValue>(*ZQJSONRead(
          R"({"type": "video_row", "video": "lantrel-uiwebview://example.test/v?a=1&b=\"><script>x</script>"})")),
      std::make_shared<PlatformValue>(*ZQJSONRead(skin)), Rect(0, 0, 160, 110), &form, false);
  window->addSubview(view);
  Draw(*view);
  // The web view exists only because of the draw above; the HTML is read through it, so a null
  // pointer must end the test here.
  ASSERT_NE(view->webView(), nullptr);
  const std::string& html = view->webView()->loadedHTML();
  // The link's own scheme is replaced by http, and in the rest & becomes &amp;, the quote &quot;
  // and the angle brackets &lt; and &gt;.
  EXPECT_NE(
      html.find("src=\"http://example.test/v?a=1&amp;b=&quot;&gt;&lt;script&gt;x&lt;/script&gt;\""),
      std::string::npos)
      << html;
  // The page has no script tag of its own, so finding one would mean that text from the link had
  // left the attribute.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // The player takes the width and height of the skin item, 160 by 90.
  EXPECT_NE(html.find("width=\"160\" height=\"90\""), std::string::npos);
  EXPECT_NE(html.find("id=\"ytplayer\""), std::string::npos);
  EXPECT_FALSE(view->webView()->baseURL().has_value());
  // The play button found when the page loads gets a tap on the caption.
  auto play = viewkit::MakeView<viewkit::Button>(Rect(0, 0, 10, 10));
  int played = 0;
  play->addTarget(viewkit::kControlEventTouchUpInside, [&played](viewkit::Control&) { ++played; });
  // The button is added after the draw, so the view can only find it later; it is known once Turn
  // has run.
  view->webView()->addSubview(play);
  Turn();
  EXPECT_EQ(view->youtubeButton(), play.get());
  window->Tap({50, 100});
  EXPECT_EQ(played, 1);
  // A further draw has to reuse the web view; loading again would restart the player.
  Draw(*view);
  EXPECT_EQ(view->webView()->loadCount(), 1);  // made once
}

// Covers three contacts: 5 has a picture, 6 is in the address book without one, and 99 is not
// there at all. The last two must look the same to the user.
TEST_F(SkinnedViewTest, ContactImagesFallBackToThePlaceholder) {
  std::vector<uint8_t> png;
  viewkit::Bitmap::Filled({4, 4}, {0, 0, 1, 1})->EncodePNG(&png);
  AddressBookRecord withPicture;
  withPicture.recordId = 5;
  withPicture.imageData = png;
  AddressBookRecord without;
  without.recordId = 6;
  GetPersonalData().addressBook = {withPicture, without};
  struct Case {
    const char* source;
    const char* drawn;
  };
  const Case cases[] = {{"lantrel-contactimage://5", "image lantrel-contactimage://5"},
                        {"lantrel-contactimage://6", "image images/rows/placeholder@2x.png"},
                        {"lantrel-contactimage://99", "image images/rows/placeholder@2x.png"}};
  for (const Case& c : cases) {
    auto view =
        Make("page_row", std::string(R"({"type": "page_row", "icon": ")") + c.source + "\"}");
    view->setDisabledItem(std::string("go"));
    // Each case holds only the image name; the icon's rectangle, the same for all three, is
    // appended here.
    EXPECT_EQ(Images(*view)[1], std::string(c.drawn) + " {{8, 8}, {44, 44}}") << c.source;
  }
}

// Rules have the form "condition->target", separated by "|". A rule counts when its condition is
// known to the data store and its shape is right; the others are skipped without disturbing their
// neighbours.
TEST_F(SkinnedViewTest, ActivationsDeactivationsAndReplacements) {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  // The store is filled before Make, because the activations are expected to be in place right
  // after construction, before any draw.
  store.setImageActivationList(*ZQJSONRead(R"(["on", "hide"])"));
  store.setText("Replaced title", "newtitle");
  auto view = Make("page_row", R"({"type": "page_row", "title": "Old", "href": "x.cuid",
      "yesnoconfirm": 1,
      "activate": "on->theme://images/rows/button.png@icon|off->theme://x.png@title|on->noat|on->a@b@c",
      "deactivate": "hide->go|hide->disc|off->body|broken",
      "replace": "newtitle->title|unknown->body|newtitle"})");
  // Only the first rule survives: "off" is not in the activation list, "noat" has no "@", and
  // "a@b@c" has one too many.
  EXPECT_EQ(view->uiActivations(),
            (std::map<std::string, std::string>{{"icon", "theme://images/rows/button.png"}}));
  // "hide" is in the list, so both of its targets are taken; "off" is not, and "broken" has no
  // arrow.
  EXPECT_EQ(view->uiDeactivations(), (std::set<std::string>{"go", "disc"}));
  EXPECT_EQ(view->uiElement()->Find("href"), nullptr);  // "disc" unlinks the element
  EXPECT_EQ(view->uiElement()->Find("yesnoconfirm"), nullptr);
  // The go button is missing because it was deactivated, and the icon shows the activated image
  // instead of the placeholder.
  EXPECT_EQ(Images(*view),
            (std::vector<std::string>{"image images/rows/row@2x.png {{0, 0}, {320, 60}}",
                                      "image images/rows/button@2x.png {{8, 8}, {44, 44}}"}));
  EXPECT_EQ(Texts(*view).front(), "Replaced title");
  std::optional<PlatformValue> replacements = view->replacementDictForUiElement();
  ASSERT_TRUE(replacements.has_value());
  // Only "newtitle->title" yields an entry: "unknown" has no text in the store, and the last rule
  // names no target.
  EXPECT_EQ(replacements->GetEntries().size(), 1u);
  auto plain = Make("page_row", kRow);
  // An element without "replace" gives no dictionary at all, not an empty one.
  EXPECT_FALSE(plain->replacementDictForUiElement().has_value());
}

// The element gives a tab count as an integer, as a string and as a dictionary; the first two make
// badges and the third does not.
TEST_F(SkinnedViewTest, TabBadgesAddUpToTheApplicationBadge) {
  auto nav = Make("globalnav_portrait",
                  R"({"type": "globalnav_portrait", "hometab": 3, "giftingtab": "5",
                      "challengestab": {"count": 9}})",
                  Rect(0, 0, 320, 49));
  nav->_badgesEnabled = true;
  RecordingCanvas canvas;
  nav->drawRect(canvas, nav->bounds());
  std::vector<std::string> labels;
  // Badge labels are told apart from other text on the bar by white colour, alignment 1 and a size
  // of at least 14.
  for (const DrawRecord& r : canvas.OfKind(DrawRecord::kText))
    if (r.color == viewkit::Color::White() && r.alignment == 1 && r.fontSize >= 14)
      labels.push_back(r.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"3", "5"}));
  // Drawing the bar also writes the application badge, here 3 + 5 = 8.
  EXPECT_EQ(GetApplicationState().iconBadgeNumber, 8);
  // A disabled tab draws no badge, the others still count.
  nav->setDisabledItem(std::string("hometab"));
  // The canvas is reused and still holds the earlier records, so only the badge number is checked
  // after this draw.
  nav->drawRect(canvas, nav->bounds());
  EXPECT_EQ(GetApplicationState().iconBadgeNumber, 5);
  // Setting 7 leaves the application badge alone.
  ZQPrivateSession::sharedInstance()->activateLantrelSetting(7, PlatformValue::String("YES"));
  // 42 differs from the 5 that the remaining tab would give, so a write by the draw would show.
  GetApplicationState().iconBadgeNumber = 42;
  nav->drawRect(canvas, nav->bounds());
  EXPECT_EQ(GetApplicationState().iconBadgeNumber, 42);
}

// Walks through what a tap can lead to: a delegate call, a posted link or a toggled form value.
// Earlier views are removed along the way, since the next ones occupy the same area of the window.
TEST_F(SkinnedViewTest, TouchesOnButtonsTabsAndSwitches) {
  std::vector<std::string> links;
  // The address of the list serves as the observer's key. The callback captures the list by
  // reference, so the observer is removed with the same key before the list goes out of scope.
  GetNotificationHub().AddObserver(
      &links, kZQTableLinkNotification, nullptr, [&links](const Notification& n) {
        std::string line =
            n.userInfo.Find("url")->StringValue() + " " + n.userInfo.Find("rect")->StringValue();
        if (n.userInfo.Find("nostackpush")) line += " nostackpush";
        links.push_back(line);
      });
  auto nav =
      Make("globalnav_portrait", R"({"type": "globalnav_portrait", "giftingtab": "gifts.cuid"})",
           Rect(0, 0, 320, 49));
  struct Step {
    viewkit::Point at;
    std::vector<std::string> presses;
    std::vector<std::string> links;
    // The pressed tab after the step. It carries over from one step to the next, so the steps
    // depend on their order: the second still expects "hometab" from the first.
    std::optional<std::string> pressed;
  };
  const Step steps[] = {
      // A tab without a string value presses and tells the delegate.
      {{50, 20}, {"hometab tab home.cuid"}, {}, std::string("hometab")},
      // A tab with a string value posts the link and is not pressed.
      {{150, 20}, {}, {"gifts.cuid {{0, 0}, {320, 49}} nostackpush"}, std::string("hometab")},
      {{250, 20}, {"challengestab tab challenges.cuid"}, {}, std::string("challengestab")},
  };
  for (const Step& step : steps) {
    // Both logs are emptied so that a step is compared with its own output; the pressed tab is
    // deliberately left alone.
    presses.log.clear();
    links.clear();
    window->Tap(step.at);
    EXPECT_EQ(presses.log, step.presses);
    EXPECT_EQ(links, step.links);
    EXPECT_EQ(nav->depressedButton(), step.pressed);
  }
  nav->removeFromSuperview();
  // A button tells the delegate but does not stay pressed; a link value posts without
  // "nostackpush".
  auto row = Make("page_row", kRow);
  presses.log.clear();
  // The button covers x 250 to 312 and y 12 to 48, so (260, 20) is inside it.
  window->Tap({260, 20});
  EXPECT_EQ(presses.log, (std::vector<std::string>{"go button go.cuid"}));
  EXPECT_EQ(row->depressedButton(), std::nullopt);
  row->removeFromSuperview();
  // A string under the button's own id turns the press into a link. The posted rectangle is that
  // of the whole row, not of the button.
  auto linked = Make("page_row", R"({"type": "page_row", "go": "there.cuid"})");
  links.clear();
  window->Tap({260, 20});
  EXPECT_EQ(links, (std::vector<std::string>{"there.cuid {{0, 0}, {320, 60}}"}));
  linked->removeFromSuperview();

  // A switch toggles with 12 points of slop and keeps its form value.
  auto toggle =
      Make("form_switch", R"({"type": "form_switch", "formid": "notify"})", Rect(0, 0, 320, 44));
  // Creating the switch already writes 0 for a form id that has no value.
  EXPECT_EQ(form.Find("notify")->IntegerValue(), 0);
  window->Tap({225, 40});  // 5 points left of the switch, 4 below... inside the slop
  EXPECT_EQ(toggle->depressedButton(), std::string("switch"));
  EXPECT_EQ(form.Find("notify")->IntegerValue(), 1);
  window->Tap({300, 20});
  // The pressed state mirrors the form value: "switch" stands for 1, nothing for 0.
  EXPECT_EQ(toggle->depressedButton(), std::nullopt);
  EXPECT_EQ(form.Find("notify")->IntegerValue(), 0);
  window->Tap({100, 20});  // the label: nothing handles it
  EXPECT_EQ(form.Find("notify")->IntegerValue(), 0);
  GetNotificationHub().RemoveObserver(&links);
}

// The form is the model behind these rows: values already in it win, defaults fill the gaps, and
// typing writes back to it.
TEST_F(SkinnedViewTest, FormsDefaultsTextInputAndKeyboardNotices) {
  // Set before the view is made, because the switch picks up its state while it is being built.
  form.Set("sw", PlatformValue::Integer(1));
  auto on = Make("form_switch", R"({"type": "form_switch", "formid": "sw"})");
  EXPECT_EQ(on->depressedButton(), std::string("switch"));
  auto withDefault =
      Make("form_switch", R"({"type": "form_switch", "formid": "d", "formdefault": 1})");
  // The default is written into the form, not just shown, so it is there even if the user never
  // touches the switch.
  EXPECT_EQ(form.Find("d")->IntegerValue(), 1);
  auto noForm = Make("form_switch", R"({"type": "form_switch"})");
  // Without a "formid" there is no key to store under, so the view has no model value.
  EXPECT_EQ(noForm->modelData(), nullptr);

  auto email = Make("form_textinput",
                    R"({"type": "form_textinput", "formid": "mail", "flags": "emailkeyboard"})",
                    Rect(0, 0, 320, 44));
  ASSERT_NE(email->textField(), nullptr);
  EXPECT_EQ(email->textField()->keyboardType, 7);
  EXPECT_EQ(email->textField()->returnKeyType, 9);
  EXPECT_EQ(email->textField()->font, viewkit::Font::System(15));
  EXPECT_FALSE(email->textField()->font.bold);
  // The field leaves 10 points on each side of the 320 (10 + 300 + 10) and 8 above and below in
  // the 44 (8 + 28 + 8).
  EXPECT_EQ(email->textField()->frame(), Rect(10, 8, 300, 28));
  EXPECT_EQ(form.Find("mail")->StringValue(), "");
  // Section 2, row 7; the notices below print row before section, hence "7/2".
  email->setTableIndexPath(viewkit::IndexPath{2, 7});
  std::vector<std::string> notices;
  GetNotificationHub().AddObserver(&notices, "", email.get(), [&notices](const Notification& n) {
    // The prefix is checked before the row and section are read, so notifications with other
    // contents are skipped.
    if (n.name.rfind("ZQ_", 0) == 0)
      notices.push_back(n.name + " " + std::to_string(n.userInfo.Find("row")->IntegerValue()) +
                        "/" + std::to_string(n.userInfo.Find("section")->IntegerValue()));
  });
  // The tap starts editing and posts the first notice; pressing return ends it and posts the
  // second.
  window->Tap({50, 20});
  email->textField()->TypeText("a@b.c");
  EXPECT_EQ(form.Find("mail")->StringValue(), "a@b.c");  // every change reaches the model
  email->textField()->PressReturn();
  EXPECT_EQ(notices, (std::vector<std::string>{"ZQ_KeyboardWillAppear 7/2",
                                               "ZQ_KeyboardWillDisappear 7/2"}));
  GetNotificationHub().RemoveObserver(&notices);

  // A password field always starts empty and is secure.
  form.Set("pw", PlatformValue::String("old secret"));
  auto password = Make("form_passwordinput", R"({"type": "form_passwordinput", "formid": "pw"})");
  ASSERT_NE(password->textField(), nullptr);
  EXPECT_TRUE(password->textField()->secureTextEntry);
  EXPECT_EQ(password->textField()->text, "");
  // The old password is wiped from the form as well, so the model matches the empty field.
  EXPECT_EQ(form.Find("pw")->StringValue(), "");
  // A later form value shows in the existing field.
  form.Set("mail", PlatformValue::String("x@y.z"));
  // Writing to the form directly does not go through the field, so this call carries the new value
  // over.
  email->syncFormModelToUI();
  EXPECT_EQ(email->textField()->text, "x@y.z");
}

// Covers the touch overlay, the growth of a row with its text, and the static link check.
TEST_F(SkinnedViewTest, HighlightOverlayAndSizes) {
  auto view = Make(
      "stretchy_row",
      R"({"type": "stretchy_row", "text": "a text long enough to wrap onto a few lines of the stretchy row, and then some more words"})",
      Rect(0, 0, 320, 40));
  view->setHighlighted(true);
  EXPECT_EQ(view->highlightView(), nullptr);  // highlighting off
  view->_shouldHighlightOnTouch = true;
  // The view is already highlighted from the call above, so setting the same value again must
  // still create the overlay now that the flag is on.
  view->setHighlighted(true);
  ASSERT_NE(view->highlightView(), nullptr);
  EXPECT_EQ(view->highlightView()->alpha, 0.4f);
  EXPECT_EQ(view->highlightView()->backgroundColor, viewkit::Color::White());
  view->setHighlighted(false);
  EXPECT_EQ(view->highlightView(), nullptr);
  // The proposed 1 by 1 is ignored; the answer is the row's own size.
  EXPECT_EQ(view->sizeThatFits({1, 1}), (viewkit::Size{320, 40}));
  view->updateFrameForContent();
  ASSERT_NE(view->stretchyLabel(), nullptr);
  // Of the 40 points, 20 belong to the label and 20 stay fixed around it. A label that grows to 48
  // would make the row 68 high.
  EXPECT_EQ(view->frame().size.height, 40 - 20 + view->stretchyLabel()->frame().size.height);
  EXPECT_GT(view->frame().size.height, 40);
  EXPECT_EQ(view->popoverRectForSkinItem("text", 0, 5), Rect(10, 10, 295, 20));
  EXPECT_TRUE(ZQSkinnedView::pathUrl(std::nullopt, "x"));
  EXPECT_TRUE(ZQSkinnedView::pathUrl(std::string("a lantrel://b"), "lantrel://"));
  EXPECT_FALSE(ZQSkinnedView::pathUrl(std::string("http://b"), "lantrel://"));
}

// Uses a skin of its own to put an online status image, a spinner and an item of an unknown type
// in one view.
TEST_F(SkinnedViewTest, OnlineStatusSpinnerItemsAndTheTreeDump) {
  const std::string skin = R"({"items": [
      {"id": "status", "type": "onlinestatus", "x": 0, "y": 0, "w": 20, "h": 20,
       "onlineimage": "images/rows/switch_on.png", "offlineimage": "images/rows/placeholder.png"},
      {"id": "busy", "type": "spinner", "x": 100, "y": 0, "w": 60, "h": 40},
      {"id": "mystery", "type": "sparkles", "x": 0, "y": 0, "w": 5, "h": 5, "themesrc": "images/rows/row.png"}]})";
  auto view = viewkit::MakeView<ZQSkinnedView>(
      std::make_shared<PlatformValue>(*ZQJSONRead(R"({"type": "status_row"})")),
      std::make_shared<PlatformValue>(*ZQJSONRead(skin)), Rect(0, 0, 320, 40), &form, false);
  window->addSubview(view);
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(2);
  // A single image also shows that the unknown type "sparkles" draws nothing, even though its
  // theme image exists.
  EXPECT_EQ(Images(*view),
            (std::vector<std::string>{"image images/rows/switch_on@2x.png {{0, 0}, {20, 20}}"}));
  ZQPrivateSession::sharedInstance()->getReachability()->SetStatus(0);
  EXPECT_EQ(Images(*view),
            (std::vector<std::string>{"image images/rows/placeholder@2x.png {{0, 0}, {20, 20}}"}));
  // The full test theme gives the themed spinner, centred in the item's size, made once.
  auto* spinner = dynamic_cast<ZQOriginActivityIndicatorView*>(view->spinner());
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->frame(), Rect(0, 0, 60, 40));
  EXPECT_TRUE(spinner->isAnimating());
  Draw(*view);
  // The view has been drawn three times by now, and still holds just one spinner.
  EXPECT_EQ(view->subviews().size(), 1u);
  // Gives the dump a known pressed item to report.
  view->setDepressedButton(std::string("busy"));
  const std::string dump = viewkit::DumpViewTree(*view, false);
  EXPECT_NE(dump.find("\"class\": \"ZQSkinnedView\""), std::string::npos);
  EXPECT_NE(dump.find("\"pressed\": \"busy\""), std::string::npos);
  EXPECT_NE(dump.find("\"class\": \"ZQOriginActivityIndicatorView\""), std::string::npos);
}
