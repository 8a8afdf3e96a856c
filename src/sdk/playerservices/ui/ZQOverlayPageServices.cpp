/*
 * Runs the services a navigation controller lays over its pages: photo upload, text messages,
 * affiliate redirects, input blocking and the answers to fetch notices. An upload keeps its target
 * URL while the picker is open, then posts the shrunken picture and pushes the answering page. A
 * text message or redirect often starts from a fetch notice whose URL matches one of the base's
 * pending URLs, which is cleared once matched. Helper controllers are held in members, and a
 * member that is still set makes a second text message or redirect request a no-op. Deferred work
 * holds the controller weakly.
 */
#include "playerservices/ui/ZQOverlayPageServices.h"

#include "platform/linux/ApplicationState.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGenericTableView.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "viewkit/Window.h"

namespace {

// Null when there is no session, so callers have to be ready to go without a window.
viewkit::Window* ServicesTopWindow() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr ? session->interfaceWindow() : nullptr;
}

// A missing session counts as a phone, which selects the underlay path for the picker.
bool ServicesOnTablet() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  return session != nullptr && session->isRunningOniPad();
}

void ServicesAddToTopWindow(viewkit::ViewController& controller) {
  if (viewkit::Window* window = ServicesTopWindow()) {
    window->addSubview(controller.view());
    window->bringSubviewToFront(controller.view().get());
  } else {
    // The result is dropped: without a window the call is made just to have the controller's view
    // created.
    controller.view();
  }
}

}  // namespace

ZQOverlayPageServices::~ZQOverlayPageServices() { cleanUpPageServices(); }

// Delegates are cleared before the popover is dismissed or the redirect controller released, so
// that neither calls back into a controller that is being torn down. Members that are already
// empty are tolerated, so it can run before the destructor runs it again.
void ZQOverlayPageServices::cleanUpPageServices() {
  ZQCancelPerform(m_UnderlayTimer);
  m_UnderlayTimer = 0;
  if (_imagePickerPopover != nullptr) {
    _imagePickerPopover->delegate = nullptr;
    _imagePickerPopover->dismissPopoverAnimated(false);
  }
  _imagePickerPopover.reset();
  _imagePickerUnderlay.reset();
  _smsViewController.reset();
  if (_redirectViewController != nullptr) _redirectViewController->delegate = nullptr;
  _redirectViewController.reset();
  _blockUiViewController.reset();
}

// Photo upload --------------------------------------------------------------------------------

void ZQOverlayPageServices::initiateImagePickerWithType(int type,
                                                        const std::optional<std::string>& urlString,
                                                        const viewkit::Rect& fromRect,
                                                        viewkit::View* inView) {
  // Both values outlive this call: the type is read when the phone picker opens on a later turn,
  // the URL when a picture has been chosen. A new request overwrites the URL of an earlier one.
  _pendingUrlString = urlString;
  _pendingImagePickerType = static_cast<unsigned>(type);
  if (ServicesOnTablet()) {
    auto picker = std::make_shared<viewkit::ImagePickerController>();
    picker->mediaTypes = {"public.image"};
    picker->delegate = this;
    picker->sourceType = type;
    picker->allowsEditing = true;
    // An earlier popover is dismissed before its member is overwritten, so two are not left on
    // screen.
    if (_imagePickerPopover != nullptr) _imagePickerPopover->dismissPopoverAnimated(false);
    _imagePickerPopover = std::make_shared<viewkit::PopoverController>(picker);
    _imagePickerPopover->delegate = this;
    // The anchor keeps the left edge but loses 270 of the width: a row 320 wide gives an anchor 50
    // wide. The popover's arrow therefore points near the start of the row and not at its far end.
    const viewkit::Rect anchor(fromRect.origin.x, fromRect.origin.y, fromRect.size.width - 270,
                               fromRect.size.height);
    _imagePickerPopover->presentPopoverFromRect(anchor, inView, viewkit::kPopoverArrowLeft, true);
    return;
  }
  // Releases the old underlay first; the assignment alone would build the new one while the old
  // one still existed.
  _imagePickerUnderlay.reset();
  _imagePickerUnderlay = std::make_shared<ZQImagePickerUnderlay>();
  if (viewkit::Window* window = ServicesTopWindow()) {
    _imagePickerUnderlay->view()->setFrame(window->bounds());
    window->addSubview(_imagePickerUnderlay->view());
  }
  doInitiateImagePicker();
}

void ZQOverlayPageServices::doInitiateImagePicker() {
  // The picker is presented on a later turn of the main loop.
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  ZQPerformOnMainThread([weak] {
    if (auto self = std::dynamic_pointer_cast<ZQOverlayPageServices>(weak.lock()))
      self->doDoInitiateImagePicker();
  });
}

std::shared_ptr<ZQUIDescription> ZQOverlayPageServices::currentDisplayedUiDescription() {
  ZQGenericTableViewController* page = pageOnDisplay();
  return page != nullptr ? page->_currentUIDescription : nullptr;
}

// A missing page or table gives (0, 0), the same answer as a table scrolled to the top.
viewkit::Point ZQOverlayPageServices::getCurrentRowOffset() {
  if (ZQGenericTableViewController* page = pageOnDisplay())
    if (ZQGenericTableView* table = page->tableView()) return table->contentOffset();
  return {0, 0};
}

void ZQOverlayPageServices::doOpenUrlOnTab(const std::string& href) {
  // Raised before the work is queued, so the flag is already set in the time until the main loop
  // gets to it. The address is captured by value because the caller's string may be gone by then.
  _backgroundThreadRunning = true;
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  ZQPerformOnMainThread([weak, href] {
    if (auto self = std::static_pointer_cast<ZQOverlayPageServices>(weak.lock()))
      self->doDoOpenUrlOnTab(href);
  });
}

void ZQOverlayPageServices::doDoInitiateImagePicker() {
  // The underlay may have been released between the request and this turn of the loop; the request
  // then lapses.
  if (_imagePickerUnderlay != nullptr)
    _imagePickerUnderlay->initiateImagePickerWithType(
        static_cast<int>(_pendingImagePickerType.load()), this);
}

void ZQOverlayPageServices::closeImagePicker() {
  if (_imagePickerPopover == nullptr) return;
  // The member is emptied and the delegate cleared before the dismissal, so nothing called during
  // it can find this popover through the member. The local pointer keeps the popover alive until
  // the call returns.
  std::shared_ptr<viewkit::PopoverController> popover = std::move(_imagePickerPopover);
  _imagePickerPopover = nullptr;
  popover->delegate = nullptr;
  popover->dismissPopoverAnimated(true);
}

void ZQOverlayPageServices::DismissUnderlayLater() {
  if (_imagePickerUnderlay != nullptr)
    _imagePickerUnderlay->dismissModalViewControllerAnimated(true);
  // Replaces a countdown already running, so that one clean-up is pending at a time. The underlay
  // is kept for two more seconds because it is the one dismissing the picker and would otherwise
  // be destroyed during the animation.
  ZQCancelPerform(m_UnderlayTimer);
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  m_UnderlayTimer = ZQPerformAfterDelay(2.0, [weak] {
    if (auto self = std::dynamic_pointer_cast<ZQOverlayPageServices>(weak.lock())) {
      // The timer has fired, so its id is forgotten before the clean-up; 0 stands for no pending
      // call.
      self->m_UnderlayTimer = 0;
      self->clearUnderlayTimerMethod();
    }
  });
}

void ZQOverlayPageServices::imagePickerControllerDidFinishPickingMediaWithInfo(
    viewkit::ImagePickerController&, const viewkit::ImagePickerMediaInfo& info) {
  // Holds this controller until the method returns, since pushing the answering page could release
  // the last other reference.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // The user's crop wins over the untouched picture; with neither, nothing is posted.
  const std::shared_ptr<viewkit::Bitmap>& image =
      info.editedImage != nullptr ? info.editedImage : info.originalImage;
  if (image != nullptr) doImagePickerWithImage(image);
  // The tablet path uses a popover and creates no underlay, so there is none to take down.
  if (ServicesOnTablet()) return;
  DismissUnderlayLater();
}

void ZQOverlayPageServices::imagePickerControllerDidFinishPickingImage(
    viewkit::ImagePickerController&, const std::shared_ptr<viewkit::Bitmap>& image,
    const viewkit::ImagePickerMediaInfo& editingInfo) {
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // The order of preference is the edited picture, then the original in the info, then the picture
  // passed as the argument.
  std::shared_ptr<viewkit::Bitmap> chosen =
      editingInfo.editedImage != nullptr     ? editingInfo.editedImage
      : editingInfo.originalImage != nullptr ? editingInfo.originalImage
                                             : image;
  if (chosen != nullptr) doImagePickerWithImage(chosen);
  DismissUnderlayLater();
}

void ZQOverlayPageServices::imagePickerControllerDidCancel(viewkit::ImagePickerController&) {
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // Nothing is posted on cancel. The popover closes at once, while the phone's underlay goes
  // through the delayed clean-up.
  if (ServicesOnTablet()) {
    closeImagePicker();
    return;
  }
  DismissUnderlayLater();
}

// An empty result stands for failure at whichever step. A 640 by 480 picture is first cut to its
// central 480 by 480 square and then drawn at 114 by 114; cutting first keeps the shrinking from
// distorting it.
std::vector<uint8_t> ZQOverlayPageServices::uploadBytesForImage(
    const std::shared_ptr<viewkit::Bitmap>& image) {
  std::vector<uint8_t> jpeg;
  // A picture without pixels is no photo: there is nothing to encode.
  if (image == nullptr || image->PixelWidth() == 0 || image->PixelHeight() == 0) return jpeg;
  std::shared_ptr<viewkit::Bitmap> square = makeSquareImageFromImage(image);
  if (square == nullptr) return jpeg;
  std::shared_ptr<viewkit::Bitmap> small = makeResizedImage({114, 114}, *square, 0);
  // Bytes written before a failed encoding are thrown away, so callers can take a non-empty result
  // as a complete JPEG.
  if (small == nullptr || !small->EncodeJPEG(0.8f, &jpeg)) jpeg.clear();
  return jpeg;
}

std::shared_ptr<ZQUIDescription> ZQOverlayPageServices::postPhotoToPendingUrl(
    const std::shared_ptr<viewkit::Bitmap>& image) {
  std::vector<uint8_t> jpeg = uploadBytesForImage(image);
  if (jpeg.empty()) {
    ZQLog(ZQFormat("%s The picked photo could not be encoded", kLantrelErrorPrefix));
    return nullptr;
  }
  auto description = std::make_shared<ZQUIDescription>(
      _pendingUrlString ? URL::Parse(*_pendingUrlString) : std::nullopt, 10, 0, 1);
  // The bytes are attached before the description is queued, so the post has its body from the
  // start.
  description->_postData = std::move(jpeg);
  ZQFetchManager::sharedInstance().queueServerDataForPost(description);
  return description;
}

void ZQOverlayPageServices::doImagePickerWithImage(const std::shared_ptr<viewkit::Bitmap>& image) {
  // The description that was queued for the post is also the one pushed, so the page shown is the
  // one belonging to the upload's answer. Null means that nothing was queued, and no page is
  // pushed.
  std::shared_ptr<ZQUIDescription> description = postPhotoToPendingUrl(image);
  if (description == nullptr) return;
  if (ServicesOnTablet()) closeImagePicker();
  pushView(description, std::nullopt, 0, true);
}

void ZQOverlayPageServices::clearUnderlayTimerMethod() {
  _imagePickerUnderlay.reset();
  if (ZQGenericTableViewController* page = pageOnDisplay()) page->clearSelection();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Orientations 3 and 4 are copied to the status bar; other values leave it as it was. Without a
  // session the value 1 is used, so nothing is copied.
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  if (orientation == 3 || orientation == 4)
    GetApplicationState().statusBarOrientation = orientation;
}

void ZQOverlayPageServices::popoverControllerDidDismissPopover(
    viewkit::PopoverController& popover) {
  // Compares identity, so a late notice from a replaced popover does not release the one now open.
  if (_imagePickerPopover.get() == &popover) _imagePickerPopover.reset();
}

// Text message --------------------------------------------------------------------------------

void ZQOverlayPageServices::initiateSendSMSMessage(const std::optional<std::string>& text,
                                                   const std::vector<std::string>& recipients) {
  // A request made while a message is still open is dropped. SMSCompletedWithResult empties the
  // member and so allows the next one.
  if (_smsViewController != nullptr) return;
  _smsViewController = ZQSMSViewController::initWithDelegate(this, text.value_or(""), recipients);
  if (viewkit::Window* window = ServicesTopWindow()) {
    // The container holds the controller's view; the container's view is the one in front.
    if (ZQTestUIViewController* container = _smsViewController->testViewController())
      window->bringSubviewToFront(container->view().get());
  }
}

void ZQOverlayPageServices::SMSCompletedWithResult(int result) {
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  // A second reference, because the recipients are read further down and the object must outlast
  // the reset of the member.
  std::shared_ptr<ZQSMSViewController> sms = _smsViewController;
  ZQGenericTableViewController* page = pageOnDisplay();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (page != nullptr && page->_currentUIDescription != nullptr &&
      page->_currentUIDescription->_url && session != nullptr) {
    // The result goes to the page's own URL unless its cached data has a "createsms" dictionary
    // with a string "sms-redirect-url". The lookup uses the page's URL, so it has to come before
    // the replacement.
    std::string url = page->_currentUIDescription->_url->absoluteString();
    std::string formId;
    ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
    if (std::shared_ptr<ZQAbstractServerData> data = fetch.serverDataForURL(url)) {
      const PlatformValue* create =
          data->_mainDataDictionary ? data->_mainDataDictionary->Find("createsms") : nullptr;
      if (create != nullptr && create->IsDictionary()) {
        if (const PlatformValue* redirect = create->Find("sms-redirect-url"))
          if (redirect->IsString()) url = redirect->StringValue();
        if (const PlatformValue* form = create->Find("formId"))
          if (form->IsString()) formId = form->StringValue();
      }
    }
    std::optional<URL> target = URL::Parse(url);
    // An address that cannot be parsed skips the report, but the message controller is still
    // released below.
    if (target) {
      auto description = std::make_shared<ZQUIDescription>(target, 10, 0, 1);
      PlatformValue body = PlatformValue::Dictionary();
      // The address book, the numbers texted and the common fields go only to the service host
      // over HTTPS: the redirect address is the server's choice and may name any host, which
      // then learns the result alone.
      const bool serviceHost = ZQPrivateSession::isServiceHostUrl(target->absoluteString());
      if (serviceHost) {
        // The text is searched for anywhere in the form id. Without a form id the mask is 15; 13
        // is the same mask without the bit of value 2.
        const int mask = formId.find("submitcontactsnumbers") != std::string::npos ? 13 : 15;
        PlatformValue contacts = session->getArrayOfContactsWith(mask, 4);
        // The value may be a dictionary or an array, so both kinds of content are checked; an
        // empty one leaves the key out altogether.
        if (!contacts.GetEntries().empty() || !contacts.GetItems().empty())
          body.Set("contacts", std::move(contacts));
      }
      PlatformValue sent = PlatformValue::Dictionary();
      sent.Set("result", PlatformValue::Integer(result));
      PlatformValue recipients = PlatformValue::Array();
      // For another host the list stays empty but the key is still sent: result 1 gives
      // {"smsSent": {"result": 1, "recipients": []}}.
      if (sms != nullptr && serviceHost)
        for (const std::string& recipient : sms->smsRecipients())
          recipients.Append(PlatformValue::String(recipient));
      sent.Set("recipients", std::move(recipients));
      body.Set("smsSent", std::move(sent));
      if (serviceHost) session->addCommonFieldsToFormModel(&body, target->absoluteString());
      const std::string json = ZQJSONWrite(body);
      description->_postData = std::vector<uint8_t>(json.begin(), json.end());
      // Dropped before the push, so that the page is not filled from an answer cached before the
      // message was sent.
      fetch.clearUrlFromCache(target->absoluteString());
      pushView(description, std::nullopt, 0, true);
    }
  }
  // The message controller is still running the code that called this method, so its release waits
  // until the current event is over.
  if (sms != nullptr) ZQReleaseAfterCurrentEvent(sms);
  _smsViewController.reset();
}

// Affiliate redirect, input blocking, forwarding ----------------------------------------------

void ZQOverlayPageServices::initiateAffiliateRedirect(const std::optional<URL>& url) {
  // One redirect runs at a time; a further request is ignored until affiliateRedirectComplete has
  // emptied the member.
  if (_redirectViewController != nullptr) return;
  _redirectViewController = std::make_shared<ZQRedirectViewController>(this, url);
  std::weak_ptr<viewkit::ViewController> weak = weak_from_this();
  _redirectViewController->setRedirectDidComplete([weak] {
    if (auto self = std::dynamic_pointer_cast<ZQOverlayPageServices>(weak.lock()))
      self->affiliateRedirectComplete();
  });
  ServicesAddToTopWindow(*_redirectViewController);
}

void ZQOverlayPageServices::affiliateRedirectComplete() {
  // A repeated completion finds the member empty and does nothing. The controller is released
  // after the current event because this method runs inside its own completion callback, which an
  // immediate release would destroy in mid-call.
  if (_redirectViewController == nullptr) return;
  _redirectViewController->delegate = nullptr;
  ZQReleaseAfterCurrentEvent(std::move(_redirectViewController));
  _redirectViewController = nullptr;
  clearTopTableSelection();
}

void ZQOverlayPageServices::blockUserInput(bool block) {
  // Calls are not counted: after two blocks a single unblock releases the blocker. A further block
  // replaces the current blocker with a new one, placed in front again.
  if (!block) {
    _blockUiViewController.reset();
    return;
  }
  _blockUiViewController = std::make_shared<ZQBlockUIViewController>();
  ServicesAddToTopWindow(*_blockUiViewController);
}

void ZQOverlayPageServices::displayDialogWithUiDescription(
    std::shared_ptr<ZQUIDescription> description, ZQModalViewDelegate* delegate) {
  // Without a page on display the dialog is dropped and the delegate is not called from here.
  if (ZQGenericTableViewController* page = pageOnDisplay())
    page->displayDialogWithUiDescription(std::move(description), delegate);
}

void ZQOverlayPageServices::clearTopTableSelection() {
  if (ZQGenericTableViewController* page = pageOnDisplay()) page->clearSelection();
}

namespace {

// The pointer leads into the data object, so a caller must keep its shared pointer for as long as
// it reads the result.
const PlatformValue* OverlayMainData(const std::shared_ptr<ZQAbstractServerData>& data) {
  return data != nullptr && data->_mainDataDictionary ? &*data->_mainDataDictionary : nullptr;
}

// A null dictionary, a missing key and a value that is not a string all give nullopt, so callers
// need no checks of their own.
std::optional<std::string> OverlayStringAt(const PlatformValue* info, const char* key) {
  const PlatformValue* value = info != nullptr ? info->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

}  // namespace

// True means that the notice is used up and the caller should stop. That holds even when the
// answer names no affiliate address, because the pending URL matched and has been cleared.
bool ZQOverlayPageServices::answerEarnRedirectNotice(const std::string& url) {
  if (!_earnVCRedirectUrl || _earnVCRedirectUrl->absoluteString() != url) return false;
  std::shared_ptr<ZQAbstractServerData> data =
      ZQFetchManager::sharedInstance().serverDataForURL(url);
  // Cleared before the redirect starts, so a second notice for the same URL is not taken as
  // another answer.
  _earnVCRedirectUrl.reset();
  if (std::optional<std::string> affiliate =
          OverlayStringAt(OverlayMainData(data), "lantrel-affiliate"))
    initiateAffiliateRedirect(URL::Parse(*affiliate));
  return true;
}

bool ZQOverlayPageServices::answerCreateSmsNotice(const std::string& url) {
  if (!_createSmsUrl || _createSmsUrl->absoluteString() != url) return false;
  std::shared_ptr<ZQAbstractServerData> data =
      ZQFetchManager::sharedInstance().serverDataForURL(url);
  _createSmsUrl.reset();
  const PlatformValue* main = OverlayMainData(data);
  const PlatformValue* create = main != nullptr ? main->Find("createsms") : nullptr;
  const PlatformValue* recipients = create != nullptr ? create->Find("recipients") : nullptr;
  // The pending URL is already cleared here, yet false lets the notice go on to the caller's other
  // handling. An empty recipients list is not this case: it still opens a message, without
  // numbers.
  if (recipients == nullptr) return false;
  std::vector<std::string> numbers;
  // Items that are not strings are skipped: ["555", 7] yields the single number "555".
  for (const PlatformValue& item : recipients->GetItems())
    if (item.IsString()) numbers.push_back(item.StringValue());
  initiateSendSMSMessage(OverlayStringAt(create, "sms-text"), numbers);
  return true;
}

bool ZQOverlayPageServices::answerStartChallengeNotice(const std::string& url) {
  if (!_startChallengeUrl || _startChallengeUrl->absoluteString() != url) return false;
  std::shared_ptr<ZQAbstractServerData> data =
      ZQFetchManager::sharedInstance().serverDataForURL(url);
  _startChallengeUrl.reset();
  // A main dictionary in the answer means that there is content to handle, so the notice is passed
  // on. Without one, or with nothing cached for the URL, the challenge counts as confirmed.
  if (OverlayMainData(data) != nullptr) return false;
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    session->notifyStartChallengeConfirmed();
  return true;
}

namespace {

// Gives nullopt for a missing or non-string value, which lets the notice's URL fall back through
// value_or.
std::optional<std::string> NoticeStringAt(const PlatformValue* info, const char* key) {
  const PlatformValue* value = info != nullptr ? info->Find(key) : nullptr;
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

}  // namespace

std::shared_ptr<ZQUIDescription> ZQOverlayPageServices::pageDataForUrl(const std::string& url) {
  if (auto cached = std::dynamic_pointer_cast<ZQUIDescription>(
          ZQFetchManager::sharedInstance().serverDataForURL(url)))
    return cached;
  // The new description is neither queued nor cached here; fetching it is left to the caller.
  return std::make_shared<ZQUIDescription>(URL::Parse(url), 10, 0);
}

// The pointer is the caller's own, passed by reference: the first call fills it, and later calls
// queue the same description again with 400 in place of 1.
void ZQOverlayPageServices::loadBarsDescription(std::shared_ptr<ZQUIDescription>& current,
                                                const std::string& barsUrl) {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  if (current != nullptr) {
    fetch.queueServerDataForFetchWithPriority(current, 400, 0);
    return;
  }
  current = pageDataForUrl(barsUrl);
  // Cached bars that are not marked mutable are used as they are, without a fetch.
  if (current->dataAvailable() && !current->isCacheControlMutable()) return;
  fetch.queueServerDataForFetchWithPriority(current, 1, 0);
}

void ZQOverlayPageServices::answerTabControllerFetchNotice(
    const Notification& notification, std::shared_ptr<ZQUIDescription>& current,
    const std::string& defaultBarsUrl, bool barsShown,
    const std::function<void(const std::shared_ptr<PlatformValue>&)>& showBars) {
  // Once a bars description with a URL is held, that URL takes the place of the default. A notice
  // without a "url" string is treated as being about the bars.
  const std::string barsUrl =
      current != nullptr && current->_url ? current->_url->absoluteString() : defaultBarsUrl;
  const std::string url = NoticeStringAt(&notification.userInfo, "url").value_or(barsUrl);
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  // The pending follow-ups come first, and the first to return true ends the handling. One that
  // matched but returned false has cleared its URL, and the notice continues to the bars and the
  // redirect below.
  if (answerStartChallengeNotice(url) || answerEarnRedirectNotice(url) ||
      answerCreateSmsNotice(url))
    return;
  const PlatformValue* status = notification.userInfo.Find("status");
  if (url == barsUrl && status != nullptr && status->IntegerValue() == 1 && barsShown)
    if (auto bars = std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(url))) {
      // Replaced before the callback, so code run by showBars already sees the new description
      // through the caller's pointer.
      current = bars;
      std::shared_ptr<PlatformValue> element;
      // The element is copied, so the receiver may keep it after the description is gone. Without
      // a flat element showBars is still called, with null.
      if (const PlatformValue* flat = bars->flatUIElement())
        element = std::make_shared<PlatformValue>(*flat);
      showBars(element);
    }
  // Independent of the bars: a redirect rewrites the history if the cached data for the URL is a
  // ZQUIDescription whose cache control asks for it, whatever the status was.
  if (std::optional<std::string> redirect = NoticeStringAt(&notification.userInfo, "redirecturl"))
    if (auto data = std::dynamic_pointer_cast<ZQUIDescription>(fetch.serverDataForURL(url)))
      if (data->isCacheControlViewStackUseRedirect()) updateurlHistoryForUrl(url, *redirect);
}
