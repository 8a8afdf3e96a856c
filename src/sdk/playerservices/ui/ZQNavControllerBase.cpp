/*
 * Turns the links that tables and skinned views announce into actions: notifications for social
 * sign-in, calls on the session, links opened outside, posted forms and pushed pages. loadView
 * registers the listener, listItemSelectedNotification picks the action from the link's text, and
 * links it does not recognise go to PageLinkSteps as page addresses. Screen changes go through the
 * main interface that a derived class may implement. Form models are kept by the absolute URL of
 * their page, so the page's fields and a later submit meet in the same dictionary. The URL
 * history, with a row offset for each page, is kept separately.
 */
#include "playerservices/ui/ZQNavControllerBase.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/UrlOpening.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQSkinnedView.h"

using viewkit::Rect;

namespace {

bool LinkBeginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool LinkContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes where the text was cut, so a match formed across the cut can stay: removing
// "ab" from "aabb" leaves "ab". The part must not be empty, or it would be found at the same place
// for ever.
std::string LinkRemoveAll(std::string text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// Every occurrence of what, in any letter case, replaced by with.
std::string LinkReplaceAllCaseless(const std::string& text, const std::string& what,
                                   const std::string& with) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string result;
  size_t start = 0;
  for (size_t at = lower.find(what); at != std::string::npos; at = lower.find(what, start)) {
    result += text.substr(start, at - start) + with;
    start = at + what.size();
  }
  return result + text.substr(start);
}

// A missing key and a value that is not a string both give nullopt, so callers treat them alike.
std::optional<std::string> LinkStringAt(const PlatformValue& info, const char* key) {
  const PlatformValue* value = info.Find(key);
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// "{{x, y}, {w, h}}"; the null rectangle for anything else.
Rect LinkRectFromString(const std::string& text) {
  float x = 0, y = 0, w = 0, h = 0;
  // A space in the format matches any run of white space, even none, so "{{10,20},{30,40}}" reads
  // the same as the spaced form. Fewer than four numbers read gives the null rectangle.
  if (std::sscanf(text.c_str(), " {{%f , %f} , {%f , %f}}", &x, &y, &w, &h) != 4)
    return Rect::Null();
  return Rect(x, y, w, h);
}

// The affiliate networks' click hosts behind "lantrel-http://" (configuration).
// The host must be the whole host: "click.example.com.other.net" is not "click.example.com",
// nor is "click.example.com:@other.net" (a user name before another host). A click host with a
// port names it in its setting.
bool IsAffiliateLink(const std::string& link) {
  for (const std::string& host : GetIntegrationSettings().affiliateClickHosts) {
    const std::string prefix = "lantrel-http://" + host;
    // An empty setting is skipped because its prefix would be the bare scheme, which says nothing
    // about the host.
    if (host.empty() || !LinkBeginsWith(link, prefix)) continue;
    // The host has to end here, at the end of the link or at a path, query or fragment. The size
    // is tested first so that the index stays within the text.
    if (link.size() == prefix.size() || std::strchr("/?#", link[prefix.size()]) != nullptr)
      return true;
  }
  return false;
}

// What a form model holds of the player beyond the page's own fields: the address book and the
// game service's friends. Only the player-services host receives them.
void RemovePrivateFields(PlatformValue& model) {
  model.Remove("contacts");
  model.Remove("gcfriends");
}

}  // namespace

// The incoming page takes the offset whenever there is one; if it has no table yet, nothing is
// scrolled and the primary page is not used in its place.
void RestoreRowOffset(ZQGenericTableViewController* incoming, ZQGenericTableViewController* primary,
                      const ZQViewUrlHistory& page) {
  ZQGenericTableViewController* target = incoming != nullptr ? incoming : primary;
  if (target != nullptr)
    if (ZQGenericTableView* table = target->tableView()) table->setContentOffset(page._rowOffset);
}

// Buttons -------------------------------------------------------------------------------------

void ZQEventButton::touchesBegan(const std::vector<viewkit::Touch>& touches) {
  // Stored before the base class handles the touch, so that anything it triggers on the way can
  // already read these touches.
  m_LastBegan = touches;
  Button::touchesBegan(touches);
}

void ZQEventButton::touchesEnded(const std::vector<viewkit::Touch>& touches) {
  m_LastEnded = touches;
  Button::touchesEnded(touches);
}

// Life cycle ----------------------------------------------------------------------------------

ZQNavControllerBase::ZQNavControllerBase() { _viewUrlStack.reserve(25); }

ZQNavControllerBase::~ZQNavControllerBase() {
  _viewUrlStack.clear();
  // The link listener holds a plain this, so it must not outlive the controller.
  GetNotificationHub().RemoveObserver(this);
}

void ZQNavControllerBase::loadView() {
  // loadView may run more than once; a second registration would carry out every tapped link
  // twice.
  if (m_Observing) return;
  m_Observing = true;
  GetNotificationHub().AddObserver(
      this, kZQTableLinkNotification, nullptr,
      [this](const Notification& notification) { listItemSelectedNotification(notification); });
}

// Null when the object does not implement the interface, and also while this base class is being
// constructed or destroyed, since the derived part does not exist then. Callers have to check.
ZQMainNavControllerInterface* ZQNavControllerBase::mainInterface() {
  return dynamic_cast<ZQMainNavControllerInterface*>(this);
}

const ZQMainNavControllerInterface* ZQNavControllerBase::mainInterface() const {
  return dynamic_cast<const ZQMainNavControllerInterface*>(this);
}

// URL history ---------------------------------------------------------------------------------

void ZQNavControllerBase::addUrlHistoryItemWithUrl(const std::optional<URL>& url) {
  _viewUrlStack.push_back(ZQViewUrlHistory{url, {0, 0}});
}

// Writes to the newest entry, so the offset of the page being left must be stored before the next
// page is added.
void ZQNavControllerBase::updatePreviousUrlHistoryItemWithOffset(viewkit::Point offset) {
  if (!_viewUrlStack.empty()) _viewUrlStack.back()._rowOffset = offset;
}

void ZQNavControllerBase::removeLastUrlHistoryItem() {
  if (!_viewUrlStack.empty()) _viewUrlStack.pop_back();
}

// The pointer leads into the stack's own storage: do not hold it across an added or removed item.
ZQViewUrlHistory* ZQNavControllerBase::lastUrlHistoryItem() {
  return _viewUrlStack.empty() ? nullptr : &_viewUrlStack.back();
}

// Changes every entry with this URL, since a page can be in the history more than once, and leaves
// the row offsets alone. A redirect that does not parse leaves those entries without a URL.
void ZQNavControllerBase::updateurlHistoryForUrl(const std::string& url,
                                                 const std::string& redirectUrl) {
  for (ZQViewUrlHistory& item : _viewUrlStack)
    if (item._url && item._url->absoluteString() == url) item._url = URL::Parse(redirectUrl);
}

// Form models ---------------------------------------------------------------------------------

std::shared_ptr<PlatformValue> ZQNavControllerBase::formModelForUrlString(const std::string& url) {
  // The index operator makes the entry on first use, and later calls for the same URL share that
  // one dictionary. The key has to be the page's absolute URL, because TopFormModel and
  // PageLinkSteps look it up by that.
  std::shared_ptr<PlatformValue>& model = _formModelHeap[url];
  if (model == nullptr) model = std::make_shared<PlatformValue>(PlatformValue::Dictionary());
  return model;
}

// Drops only the heap's reference; a caller still holding the model can go on using it.
void ZQNavControllerBase::removeUrlStringFromFormModel(const std::string& url) {
  _formModelHeap.erase(url);
}

// The model of the page on screen, or null without a main interface, a displayed page, a URL or a
// stored model. It looks up with find, so that asking does not leave an empty model behind.
std::shared_ptr<PlatformValue> ZQNavControllerBase::TopFormModel() {
  ZQMainNavControllerInterface* main = mainInterface();
  if (main == nullptr) return nullptr;
  std::shared_ptr<ZQUIDescription> current = main->currentDisplayedUiDescription();
  if (current == nullptr || !current->_url) return nullptr;
  auto it = _formModelHeap.find(current->_url->absoluteString());
  return it != _formModelHeap.end() ? it->second : nullptr;
}

// Social sign-in hooks ------------------------------------------------------------------------

void ZQNavControllerBase::initiateFacebookLogin() {
  GetNotificationHub().Post(kLantrelFBLogin, this);
}

void ZQNavControllerBase::initiateFacebookLogout() {
  GetNotificationHub().Post(kLantrelFBLogout, this);
}

void ZQNavControllerBase::initiateFacebookPublish(const PlatformValue& info) {
  GetNotificationHub().Post(kLantrelFBPublish, this, info);
}

void ZQNavControllerBase::initiateFacebookInvite(const PlatformValue& info) {
  GetNotificationHub().Post(kLantrelFBInvite, this, info);
}

void ZQNavControllerBase::initiateTwitterLogin() {
  GetNotificationHub().Post(kLantrelTwitterLogin, this);
}

void ZQNavControllerBase::initiateTwitterLogout(const std::optional<std::string>&) {
  GetNotificationHub().Post(kLantrelTwitterLogout, this);
}

void ZQNavControllerBase::initiateTwitterProcessPin(const std::optional<std::string>& pin) {
  PlatformValue info = PlatformValue::Dictionary();
  // Without a pin the notification still goes out, with no "pin" key, so observers must allow for
  // its absence.
  if (pin) info.Set("pin", PlatformValue::String(*pin));
  GetNotificationHub().Post(kLantrelTwitterProcessPin, this, std::move(info));
}

// Pictures ------------------------------------------------------------------------------------

std::shared_ptr<viewkit::Bitmap> ZQNavControllerBase::makeSquareImageFromImage(
    const std::shared_ptr<viewkit::Bitmap>& image) {
  if (image == nullptr) return nullptr;
  const viewkit::Size size = image->PointSize();
  // A square picture comes back as the same object, not as a copy.
  if (size.width == size.height) return image;
  const float scale = image->Scale();
  // Sizes are in points but the crop is in pixels, hence the scale. A picture of 100 by 60 points
  // at scale 2 has x = 20 points, so the crop starts at pixel 40 and takes 120 by 120 of the 200
  // by 120 pixels.
  if (size.width > size.height) {
    const float x = (size.width - size.height) * 0.5f;
    return image->Cropped(static_cast<int>(x * scale), 0, image->PixelHeight(),
                          image->PixelHeight());
  }
  const float y = (size.height - size.width) * 0.5f;
  return image->Cropped(0, static_cast<int>(y * scale), image->PixelWidth(), image->PixelWidth());
}

std::shared_ptr<viewkit::Bitmap> ZQNavControllerBase::makeResizedImage(viewkit::Size size,
                                                                       const viewkit::Bitmap& image,
                                                                       int quality, int* rowBytes) {
  // The size's rectangle at the origin made integral: its edges outwards to whole points.
  const int width = std::max(0, static_cast<int>(std::ceil(size.width)));
  const int height = std::max(0, static_cast<int>(std::ceil(size.height)));
  // Four components of 8 bits a pixel, each row rounded up to a multiple of 16 bytes.
  const int stride = (width * 4 + 15) / 16 * 16;
  // Describes the drawing buffer, not the returned bitmap, and is set even for an empty picture. A
  // width of 5 needs 20 bytes and gets a row of 32.
  if (rowBytes != nullptr) *rowBytes = stride;
  auto result = std::make_shared<viewkit::Bitmap>(width, height);
  // Leaves with a blank bitmap before the scale below would divide by a zero width or height.
  if (width == 0 || height == 0 || image.PixelWidth() == 0 || image.PixelHeight() == 0)
    return result;
  std::vector<unsigned char> rows(static_cast<size_t>(stride) * height, 0);
  cairo_surface_t* target =
      cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  // Cairo does not copy the pixels of either surface, so rows and image must outlive both. The
  // const_cast only satisfies the parameter type: the picture is painted from, not drawn on.
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())), CAIRO_FORMAT_ARGB32,
      image.PixelWidth(), image.PixelHeight(), image.Stride());
  cairo_t* cr = cairo_create(target);
  // Maps source pixels to target pixels, each axis on its own: 200 wide into 50 gives 0.25. The
  // proportions change when the two factors differ.
  cairo_scale(cr, static_cast<double>(width) / image.PixelWidth(),
              static_cast<double>(height) / image.PixelHeight());
  cairo_set_source_surface(cr, source, 0, 0);
  // The interpolation qualities: 0 default, 1 none, 2 low, 3 high.
  const cairo_filter_t filter = quality == 1   ? CAIRO_FILTER_NEAREST
                                : quality == 2 ? CAIRO_FILTER_FAST
                                : quality == 3 ? CAIRO_FILTER_BEST
                                               : CAIRO_FILTER_GOOD;
  // The filter belongs to the current source pattern, so it must be set after
  // cairo_set_source_surface, which installs a new one.
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Drawing has to be finished before rows is read directly below.
  cairo_surface_flush(target);
  // Copies row by row to leave out the padding: the buffer advances by stride bytes, the result by
  // width pixels.
  for (int y = 0; y < height; ++y)
    std::copy_n(reinterpret_cast<const uint32_t*>(rows.data() + static_cast<size_t>(y) * stride),
                width, result->Pixels() + static_cast<size_t>(y) * width);
  cairo_surface_destroy(source);
  cairo_surface_destroy(target);
  return result;
}

void ZQNavControllerBase::requestSplashScreenBanner() {
  auto banner = std::make_shared<ZQImageData>(
      URL::Parse(GetIntegrationSettings().pageBaseUrl + "advert_global.img"));
  // Set before queueing, so that the flag is in place whenever the fetch is handled.
  banner->_placeInPermanentCache = true;
  ZQFetchManager::sharedInstance().queueServerDataForFetchWithPriority(banner, 10, 0);
}

// The dispatcher ------------------------------------------------------------------------------

bool ZQNavControllerBase::isIntendedRecipientOfNotification(
    const Notification& notification) const {
  // Controllers of this kind may listen side by side, so the sender decides. A page, or a view
  // whose delegate is a page, must name this controller as its own. A view without a delegate is
  // refused; a view with another kind of delegate, such as a dialog, and an unknown sender are
  // accepted.
  const ZQMainNavControllerInterface* self = mainInterface();
  if (ZQGenericTableViewController* page =
          ZQGenericTableViewController::pageForObject(notification.sender))
    return page->_navController != nullptr && page->_navController == self;
  if (ZQSkinnedView* view = ZQSkinnedView::viewForObject(notification.sender)) {
    if (view->delegate() == nullptr) return false;
    if (auto* page = dynamic_cast<ZQGenericTableViewController*>(view->delegate()))
      return page->_navController != nullptr && page->_navController == self;
    return true;
  }
  return true;
}

viewkit::View* ZQNavControllerBase::SenderView(const Notification& notification) const {
  // The "view" key only says that a view is wanted; its value is not read, and the view itself is
  // found from the sender.
  if (notification.userInfo.Find("view") == nullptr) return nullptr;
  if (ZQSkinnedView* view = ZQSkinnedView::viewForObject(notification.sender)) return view;
  if (ZQGenericTableViewController* page =
          ZQGenericTableViewController::pageForObject(notification.sender))
    return page->tableView();
  return nullptr;
}

// Runs the first branch that fits, so a new link form must stand before any broader test that
// would also catch it. Exact comparisons, prefixes and "contains" tests are mixed, and whatever is
// left is opened as a page. Notifications without a string "url" are ignored.
void ZQNavControllerBase::listItemSelectedNotification(const Notification& notification) {
  if (!isIntendedRecipientOfNotification(notification)) return;
  const PlatformValue& info = notification.userInfo;
  std::optional<std::string> url = LinkStringAt(info, "url");
  if (!url) return;
  std::string link = *url;
  ZQMainNavControllerInterface* main = mainInterface();
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::optional<std::string> inviteText = LinkStringAt(info, "invitetext");
  // For branches that leave the current page on screen: without it the tapped row would stay
  // selected.
  auto clearSelection = [main] {
    if (main != nullptr) main->clearTopTableSelection();
  };

  if (link == "lantrel://activateui") {
    if (main != nullptr) main->activateGlobalNavUiAsGuest(false, "profiletab");
  } else if (link == "lantrel://activateuiasguest") {
    if (main != nullptr) main->activateGlobalNavUiAsGuest(true, "profiletab");
  } else if (LinkContains(link, "lantrel-activateui://")) {
    if (main != nullptr)
      main->activateGlobalNavUiAsGuest(false, "profiletab",
                                       LinkRemoveAll(link, "lantrel-activateui://"));
  } else if (LinkContains(link, "lantrel-activateuiasguest://")) {
    if (main != nullptr)
      main->activateGlobalNavUiAsGuest(true, "profiletab",
                                       LinkRemoveAll(link, "lantrel-activateuiasguest://"));
  } else if (link == "lantrel://deactivateui") {
    if (main != nullptr) main->activateBasicNavUiWithTab(true);
  } else if (LinkContains(link, "sign_up_reminder.cuid")) {
    if (main != nullptr) main->activateBasicNavUiWithTab(true, link);
  } else if (link == "lantrel://facebooklogin") {
    fetches.clearUrlFromCache(link);
    initiateFacebookLogin();
  } else if (link == "lantrel://facebooklogout") {
    fetches.clearUrlFromCache(link);
    initiateFacebookLogout();
  } else if (link == "lantrel://facebookinvite") {
    PlatformValue invite = PlatformValue::Dictionary();
    if (inviteText) invite.Set("message", PlatformValue::String(*inviteText));
    initiateFacebookInvite(invite);
    clearSelection();
  } else if (LinkBeginsWith(link, "lantrel://facebookpublish")) {
    PlatformValue publish = PlatformValue::Dictionary();
    // A null value is left out, so observers find either real data or no key at all.
    if (const PlatformValue* data = info.Find("publishinfo"))
      if (!data->IsNull()) publish.Set("publishinfo", *data);
    initiateFacebookPublish(publish);
  } else if (link == "lantrel://twitterlogin") {
    fetches.clearUrlFromCache(link);
    initiateTwitterLogin();
  } else if (LinkBeginsWith(link, "lantrel://twitterlogout")) {
    const std::string prefix = "lantrel://twitterlogout";
    std::string rest = link.substr(prefix.size());
    if (size_t next = rest.find(prefix); next != std::string::npos) rest.resize(next);
    initiateTwitterLogout(rest);
  } else if (link == "lantrel://twitterpin") {
    std::optional<std::string> pin;
    // The pin comes from the form on screen, not from the link. A field held as a number becomes
    // its decimal text, 1234 giving "1234"; without the field the pin stays unset.
    if (std::shared_ptr<PlatformValue> model = TopFormModel())
      if (const PlatformValue* code = model->Find("pinCode"))
        pin = code->IsString() ? code->StringValue() : std::to_string(code->IntegerValue());
    initiateTwitterProcessPin(pin);
  } else if (LinkBeginsWith(link, "lantrel://twitterinvite")) {
    PlatformValue invite = PlatformValue::Dictionary();
    if (inviteText) invite.Set("message", PlatformValue::String(*inviteText));
    invite.Set("viewcontroller", PlatformValue::Object("ZQNavControllerBase"));
    GetNotificationHub().Post(kLantrelTwitterInvite, this, std::move(invite));
    clearSelection();
  } else if (LinkBeginsWith(link, "lantrel://create-sms")) {
    fetches.clearUrlFromCache(link);
    if (main != nullptr)
      main->initiateSendSMSMessage(LinkStringAt(info, "sms-text"),
                                   {LinkRemoveAll(link, "lantrel://create-sms/")});
  } else if (LinkBeginsWith(link, "itms://")) {
    ZQDataStore::sharedInstance().writeToFile();
    // The system opener takes only http, https and mailto: a store link is logged and dropped.
    OpenURLExternally(link);
  } else if (LinkBeginsWith(link, "lantrel-affiliate://")) {
    // Written out before the link is handed on, as the player may leave the game from here.
    ZQDataStore::sharedInstance().writeToFile();
    if (main != nullptr)
      main->initiateAffiliateRedirect(
          URL::Parse(LinkReplaceAllCaseless(link, "lantrel-affiliate", "http")));
  } else if (LinkBeginsWith(link, "lantrel-earnvc://")) {
    EarnRedirectPost(link, info);
  } else if (LinkBeginsWith(link, "lantrel-http://")) {
    ZQDataStore::sharedInstance().writeToFile();
    const std::string converted = LinkReplaceAllCaseless(link, "lantrel-http", "http");
    if (IsAffiliateLink(link)) {
      if (main != nullptr) main->initiateAffiliateRedirect(URL::Parse(converted));
    } else {
      OpenURLExternally(converted);
    }
  } else if (link == "lantrel://gamecenterlogin") {
    if (session != nullptr)
      session->authenticateGameCenterLocalPlayer([](const std::optional<PlatformError>& error) {
        // After a failed sign-in the held data stays as it is. After a successful one it is
        // cleared before the tabs are fetched, so they are not served from what was held before.
        // The callback captures nothing and so does not depend on this controller still existing.
        if (error) return;
        ZQFetchManager& manager = ZQFetchManager::sharedInstance();
        manager.clearDataWithCompleteClean(false);
        manager.attemptToPrefetchTabs();
      });
    clearSelection();
  } else if (link == "lantrel://gamecenterachievements") {
    if (session != nullptr) session->showGameCenterAchievements();
    clearSelection();
  } else if (LinkBeginsWith(link, "lantrel://gamecenterleaderboards")) {
    std::optional<std::string> category;
    if (std::optional<URL> parsed = URL::Parse(link)) {
      const std::vector<std::string> parts = parsed->pathComponents();
      // Only a path of exactly two components names a category; any other shape passes nullopt.
      if (parts.size() == 2) category = parts.back();
    }
    if (session != nullptr) session->showGameCenterLeaderboards(category);
    clearSelection();
  } else if (link == "lantrel://gamecentersync") {
    if (session != nullptr) session->doGameCenterSync();
  } else if (link.size() < 2) {
    // Nothing to open.
  } else if (LinkBeginsWith(link, "lantrel://startchallenge")) {
    // The session turns the link into the address of a page. The field is overwritten either way,
    // so a failed link also clears the URL of an earlier challenge.
    _startChallengeUrl =
        session != nullptr ? session->notifyStartChallengeWithUrlString(link) : std::nullopt;
    if (!_startChallengeUrl) {
      // A start link without both ids names no page: nothing is pushed.
      ZQLog(ZQFormat("%sstart-challenge link without its challenge ids", kLantrelErrorPrefix));
      clearSelection();
      return;
    }
    PageLinkSteps(_startChallengeUrl->absoluteString(), info, notification);
  } else {
    PageLinkSteps(link, info, notification);
  }
}

void ZQNavControllerBase::EarnRedirectPost(const std::string& link, const PlatformValue& info) {
  // Posts the fields of the page on screen, as JSON, to the link's address over https, and pushes
  // no page itself. An address that does not parse leaves the target empty.
  const std::optional<URL> url =
      URL::Parse(LinkReplaceAllCaseless(link, "lantrel-earnvc", "https"));
  auto description = std::make_shared<ZQUIDescription>(url, 500, 0);
  _earnVCRedirectUrl = url;
  PlatformValue model = PlatformValue::Dictionary();
  if (std::shared_ptr<PlatformValue> top = TopFormModel()) model = *top;
  const std::string target = url ? url->absoluteString() : std::string();
  // The two host tests exclude each other: the service host gets the common fields added, any
  // other host gets the private ones removed. Both must be done before the JSON is written.
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
      session != nullptr && ZQPrivateSession::isServiceHostUrl(target))
    session->addCommonFieldsToFormModel(&model, target);
  if (!ZQPrivateSession::isServiceHostUrl(target)) RemovePrivateFields(model);
  const std::string json = ZQJSONWrite(model);
  description->_postData = std::vector<uint8_t>(json.begin(), json.end());
  if (std::optional<std::string> source = LinkStringAt(info, "sourceurl"))
    description->_sourceUrl = URL::Parse(*source);
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  // An answer already held for this address is dropped, so that it cannot stand in for the reply
  // to this post.
  fetches.clearUrlFromCache(target);
  fetches.queueServerDataForPost(description);
}

// Takes one of three ways: posts the current page's form, opens the image picker, or reuses or
// makes a page description. The first and third end in pushView; the picker returns early.
void ZQNavControllerBase::PageLinkSteps(const std::string& link, const PlatformValue& info,
                                        const Notification& notification) {
  ZQMainNavControllerInterface* main = mainInterface();
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::optional<URL> pageUrl = URL::Parse(link);
  // The normalised address serves as the cache key; a link that does not parse is used as it
  // stands.
  const std::string target = pageUrl ? pageUrl->absoluteString() : link;
  std::shared_ptr<ZQUIDescription> current =
      main != nullptr ? main->currentDisplayedUiDescription() : nullptr;
  std::shared_ptr<PlatformValue> model;
  if (current != nullptr && current->_url) {
    auto it = _formModelHeap.find(current->_url->absoluteString());
    if (it != _formModelHeap.end()) model = it->second;
  }
  const bool json = info.Find("formsubmit") != nullptr;
  const bool encoded = info.Find("formsubmiturlencoded") != nullptr;
  std::shared_ptr<ZQUIDescription> description;

  // A submit without a stored model is not posted but falls through to the branches below. With
  // both keys present JSON wins.
  if ((json || encoded) && model != nullptr) {
    fetches.clearUrlFromCache(target);
    // The form's own page is dropped as well, so that going back to it does not show the state
    // from before the submit.
    if (current != nullptr && current->_url)
      fetches.clearUrlFromCache(current->_url->absoluteString());
    description = std::make_shared<ZQUIDescription>(pageUrl, 10, 0);
    // The common fields and the address book go only to the player-services host over HTTPS:
    // a form a page posts anywhere else carries the fields the page itself collected.
    const bool serviceHost = ZQPrivateSession::isServiceHostUrl(target);
    // The common fields go into the stored model itself and stay there, while the removal below
    // works on sent, the value about to be written.
    if (serviceHost && session != nullptr) session->addCommonFieldsToFormModel(model.get(), target);
    PlatformValue sent = *model;
    if (!serviceHost) RemovePrivateFields(sent);
    const std::string body =
        json ? ZQJSONWrite(sent) : ZQPrivateSession::urlEncodedDictionary(sent);
    description->_postData = std::vector<uint8_t>(body.begin(), body.end());
    if (std::optional<std::string> source = LinkStringAt(info, "sourceurl"))
      description->_sourceUrl = URL::Parse(*source);
    if (json) {
      for (const char* page : {"suggest_friend_contacts.cuid?suggest=1", "invite/contacts/send",
                               "suggest_via_sms.cuid?suggest=1", "invite/sms"})
        if (LinkContains(link, page)) _createSmsUrl = pageUrl;
    }
    fetches.queueServerDataForPost(description);
  } else if (info.Find("imagesubmitlibrary") != nullptr ||
             info.Find("imagesubmitcamera") != nullptr ||
             info.Find("imagesubmitalbum") != nullptr) {
    fetches.clearUrlFromCache(target);
    if (current != nullptr && current->_url)
      fetches.clearUrlFromCache(current->_url->absoluteString());
    // The keys are ranked when several are present: library 0, then camera 1, then album 2.
    const int type = info.Find("imagesubmitlibrary") != nullptr  ? 0
                     : info.Find("imagesubmitcamera") != nullptr ? 1
                                                                 : 2;
    const std::optional<std::string> rect = LinkStringAt(info, "rect");
    if (main != nullptr)
      main->initiateImagePickerWithType(type, link, rect ? LinkRectFromString(*rect) : Rect::Null(),
                                        SenderView(notification));
    return;
  } else {
    std::shared_ptr<ZQAbstractServerData> held = fetches.serverDataForURL(pageUrl);
    description = std::dynamic_pointer_cast<ZQUIDescription>(held);
    // A held page marked no-cache is removed and replaced by a new description. Held data of
    // another class fails the cast above and is likewise replaced, though it is not cleared here.
    if (description != nullptr && description->isCacheControlNoCache()) {
      fetches.clearUrlFromCache(target);
      description = nullptr;
    }
    if (description == nullptr) description = std::make_shared<ZQUIDescription>(pageUrl, 10, 0);
  }
  // Without a main interface there was no current page and so no model: no form has been posted by
  // this point.
  if (main == nullptr) return;
  // The presence of the key decides, whatever its value.
  if (info.Find("nostackpush") != nullptr)
    main->pushView(description, std::nullopt, 0, true);
  else
    main->pushView(description, std::nullopt, 1, false);
}
