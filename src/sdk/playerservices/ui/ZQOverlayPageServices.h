// The page services that the pull tab and the embedded interface share: picking and uploading
// a photo, composing a text message and posting its result, following an affiliate redirect,
// blocking input, and forwarding dialogs and selection changes to the page on display. Each
// service keeps at most one small controller while its flow runs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playerservices/ui/ZQBlockUIViewController.h"
#include "playerservices/ui/ZQImagePickerUnderlay.h"
#include "playerservices/ui/ZQNavControllerStandIn.h"
#include "playerservices/ui/ZQRedirectViewController.h"
#include "playerservices/ui/ZQSMSViewController.h"
#include "viewkit/ImagePickerController.h"
#include "viewkit/PopoverController.h"

class ZQGenericTableViewController;

class ZQOverlayPageServices : public ZQNavControllerStandIn,
                              public viewkit::ImagePickerControllerDelegate,
                              public viewkit::PopoverControllerDelegate,
                              public ZQSMSDelegate {
 public:
  explicit ZQOverlayPageServices(std::string className)
      : ZQNavControllerStandIn(std::move(className)) {}
  ~ZQOverlayPageServices() override;

  // The page on display (the controller's primary page), or null.
  virtual ZQGenericTableViewController* pageOnDisplay() const = 0;
  // The page on display's description and its table's scroll offset (none: null and 0, 0).
  std::shared_ptr<ZQUIDescription> currentDisplayedUiDescription() override;
  viewkit::Point getCurrentRowOffset();

  // Photo upload.
  void initiateImagePickerWithType(int type, const std::optional<std::string>& urlString,
                                   const viewkit::Rect& fromRect, viewkit::View* inView) override;
  void closeImagePicker();
  void doInitiateImagePicker();
  void doDoInitiateImagePicker();
  void imagePickerControllerDidFinishPickingMediaWithInfo(
      viewkit::ImagePickerController& picker, const viewkit::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidFinishPickingImage(
      viewkit::ImagePickerController& picker, const std::shared_ptr<viewkit::Bitmap>& image,
      const viewkit::ImagePickerMediaInfo& editingInfo) override;
  void imagePickerControllerDidCancel(viewkit::ImagePickerController& picker) override;
  virtual void doImagePickerWithImage(const std::shared_ptr<viewkit::Bitmap>& image);
  // Encodes the photo and queues its post to the pending URL; null (logged) when it cannot be
  // encoded.
  std::shared_ptr<ZQUIDescription> postPhotoToPendingUrl(
      const std::shared_ptr<viewkit::Bitmap>& image);
  virtual void clearUnderlayTimerMethod();
  // A fetch notice for a side request the pages started: each answers true when it has dealt
  // with the notice (the caller then stops), and forgets the request's URL once it is answered.
  // The earn redirect goes to the answer's affiliate link; a text-message answer with recipients
  // opens the message; a start-challenge answer without content confirms the start.
  bool answerEarnRedirectNotice(const std::string& url);
  // The page data of a URL: the fetch manager's, else a new description that fetches itself.
  static std::shared_ptr<ZQUIDescription> pageDataForUrl(const std::string& url);
  // The bars' own description, which the phone's and the tablet's tab controllers keep: one held
  // is queued for fetching again at priority 400; else the one at barsUrl is taken and queued at
  // priority 1 unless its data is there and may not change.
  static void loadBarsDescription(std::shared_ptr<ZQUIDescription>& current,
                                  const std::string& barsUrl);
  // A fetch notice for a tab controller: the side requests answer first; a successful answer for
  // the bars' description (the held one's URL, else defaultBarsUrl), while barsShown, replaces the
  // held one and hands its flat UI element (or null) to showBars; a redirect that the answer's data
  // asks the view stack to use is written into the URL history.
  void answerTabControllerFetchNotice(
      const Notification& notification, std::shared_ptr<ZQUIDescription>& current,
      const std::string& defaultBarsUrl, bool barsShown,
      const std::function<void(const std::shared_ptr<PlatformValue>&)>& showBars);
  bool answerCreateSmsNotice(const std::string& url);
  bool answerStartChallengeNotice(const std::string& url);
  bool popoverControllerShouldDismissPopover(viewkit::PopoverController&) override { return true; }
  void popoverControllerDidDismissPopover(viewkit::PopoverController& popover) override;
  // The photo as it is uploaded: cropped square, 114 × 114, JPEG at quality 0.8; empty when it
  // cannot be encoded.
  static std::vector<uint8_t> uploadBytesForImage(const std::shared_ptr<viewkit::Bitmap>& image);

  // Text message.
  void initiateSendSMSMessage(const std::optional<std::string>& text,
                              const std::vector<std::string>& recipients) override;
  void SMSCompletedWithResult(int result) override;

  // Affiliate redirect, input blocking, forwarding.
  void initiateAffiliateRedirect(const std::optional<URL>& url) override;
  void affiliateRedirectComplete();
  void blockUserInput(bool block) override;
  void displayDialogWithUiDescription(std::shared_ptr<ZQUIDescription> description,
                                      ZQModalViewDelegate* delegate) override;
  void clearTopTableSelection() override;

  // Drops every service's controller (the controller's cleanUp).
  void cleanUpPageServices();

  // Opens href on the tab on a later turn of the main loop, never from a worker thread (one that
  // held the last reference would end the controller off the main thread); the bar ignores
  // presses until the controller's own opening (doDoOpenUrlOnTab) clears the flag.
  void doOpenUrlOnTab(const std::string& href);
  virtual void doDoOpenUrlOnTab(const std::string& href) = 0;
  bool backgroundThreadRunning() const { return _backgroundThreadRunning; }

  std::optional<std::string> _pendingUrlString;
  std::atomic<unsigned> _pendingImagePickerType{0};
  std::shared_ptr<viewkit::PopoverController> _imagePickerPopover;
  std::shared_ptr<ZQImagePickerUnderlay> _imagePickerUnderlay;
  std::shared_ptr<ZQSMSViewController> _smsViewController;
  std::shared_ptr<ZQRedirectViewController> _redirectViewController;
  std::shared_ptr<ZQBlockUIViewController> _blockUiViewController;
  std::atomic<bool> _backgroundThreadRunning{false};

 private:
  void DismissUnderlayLater();
  uint64_t m_UnderlayTimer = 0;
};
